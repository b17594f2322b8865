// print_envelopes N KIND OUT.pdf [ORIENTATION]
// Prints N generated addresses on envelope kind KIND (EMS, C4, C5, ZL, DL, B6) through the
// print engine and the PDF printer, then reports the time, envelopes per second and peak memory.
#include "printing/AppPrinter.h"
#include "printing/ModPreviewPrint.h"

#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/FontSubstitution.h"
#include "shell/Database.h"
#include "shell/ModMain.h"
#include "shell/SenderStore.h"
#include "shell/modFunction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {
PrintRows makeAddresses(int n)
{
    const QStringList cities = {QStringLiteral("北京市"), QStringLiteral("上海市"), QStringLiteral("广州市"),
                                QStringLiteral("成都市"), QStringLiteral("杭州市"), QStringLiteral("武汉市")};
    const QStringList streets = {QStringLiteral("中山路"), QStringLiteral("人民大道"), QStringLiteral("解放西路"),
                                 QStringLiteral("建国门外大街"), QStringLiteral("科技园南区高新三道")};
    const QStringList trades = {QStringLiteral("电子科技"), QStringLiteral("精密机械制造"), QStringLiteral("国际贸易"),
                                QStringLiteral("文化传媒"), QStringLiteral("生物医药研究")};
    const QStringList surnames = {QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("张"), QStringLiteral("刘"),
                                  QStringLiteral("陈"), QStringLiteral("欧阳")};
    const QStringList given = {QStringLiteral("伟"), QStringLiteral("秀英"), QStringLiteral("建国"), QStringLiteral("敏"),
                               QStringLiteral("志强"), QStringLiteral("丽娟")};
    const QStringList titles = {QStringLiteral("经理"), QStringLiteral("总经理"), QStringLiteral("先生"),
                                QStringLiteral("女士"), QStringLiteral("主任")};
    QRandomGenerator rng(20240305);
    auto pick = [&](const QStringList& l) { return l.at(rng.bounded(static_cast<int>(l.size()))); };
    PrintRows rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QString city = pick(cities);
        rows.append({city + pick(trades) + QStringLiteral("有限公司"), pick(surnames) + pick(given), pick(titles),
                     QStringLiteral("0%1-%2").arg(10 + rng.bounded(89)).arg(60000000 + rng.bounded(39999999)),
                     QStringLiteral("%1").arg(100000 + rng.bounded(899999)),
                     city + pick(streets) + QStringLiteral("%1号%2室").arg(1 + rng.bounded(999)).arg(101 + rng.bounded(2000)),
                     city});
    }
    return rows;
}

long peakKilobytes()
{
#ifdef Q_OS_UNIX
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
#else
    return 0;
#endif
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: print_envelopes N KIND OUT.pdf [ORIENTATION 1|2]\n");
        return 2;
    }
    const int n = std::atoi(argv[1]);
    const QString code = QString::fromLocal8Bit(argv[2]).toUpper();
    const QString out = QString::fromLocal8Bit(argv[3]);
    int kind = -1;
    for (int k = 0; k < EnvelopeKindCount; ++k) {
        if (EnvelopeCode(k) == code)
            kind = k;
    }
    if (n < 0 || kind < 0) {
        std::fprintf(stderr, "N must be 0 or more and KIND one of EMS C4 C5 ZL DL B6\n");
        return 2;
    }
    FontSubstitution::install();
    // Messages go to the terminal; a message box would wait for a click that never comes.
    auto dialogs = std::make_shared<ScriptedDialogs>();
    dialogs->onShow = [](const ScriptedDialogs::Shown& s) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(s.title), qPrintable(s.text));
    };
    Dialogs::setInstance(dialogs);
    AppPaths::setProgramFolder(QString::fromLocal8Bit(ENVPRINT_BIN_DIR));
    ModMain& m = ModMain::get();
    m.CurrentKind = kind;
    m.PaperOrientation = argc > 4 ? std::atoi(argv[4]) : m.Ini.ReadInt(QStringLiteral("Autosave"),
                                                                         QStringLiteral("PrintOrientation"), OptionIniPath(), 1);
    // A database of our own with one sender row, so the sender block is printed too.
    QTemporaryDir dbDir;
    m.DbConn = Database::create(dbDir.filePath(QStringLiteral("post.mdb")));
    SenderStore(m.DbConn).save({QStringLiteral("深圳市南山区科技园南区高新三道9号"), QStringLiteral("深圳市远航信息技术有限公司"),
                                QStringLiteral("赵立新"), QStringLiteral("518057"), QStringLiteral("0755-26000000"),
                                QStringLiteral("赵立新")});
    m.FillPrintJob(makeAddresses(n));
    if (n == 0)
        m.PrintCount = 0;

    auto backend = std::make_shared<QtPrinterBackend>();
    backend->setPdfFile(out);
    AppPrinter::setBackend(backend);
    AppPrinter::instance().setCurrentPrinter(AppPrinter::PdfPrinterName());

    QElapsedTimer timer;
    timer.start();
    const bool printed = ModPreviewPrint::PrintEnvelopes();
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%d %s envelopes %s in %.3f s, %.0f envelopes/s, peak memory %.1f MB\n", n, qPrintable(code),
                printed ? "printed" : "NOT printed", seconds, seconds > 0 ? n / seconds : 0.0, peakKilobytes() / 1024.0);
    return printed ? 0 : 1;
}
