// print_envelopes N KIND OUT.pdf [ORIENTATION [RUNS]]
// Prints N generated addresses on envelope kind KIND (EMS, C4, C5, ZL, DL, B6) through the
// print engine and the PDF printer, then reports the time, envelopes per second and peak memory.
// Then, in the same process, a bare loop draws the same texts with the same fonts straight
// onto a QPrinter writing OUT.pdf's sibling OUT.bare.pdf (fonts and positions made once, no
// measuring, no text layer), and the ratio of the two times is printed. With RUNS > 1 the pair
// is run that many times and the medians are printed too.
#include "printing/AppPrinter.h"
#include "printing/ModPreviewPrint.h"
#include "printing/PrintField.h"

#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/ScriptedDialogs.h"
#include "platform/FontSubstitution.h"
#include "shell/Database.h"
#include "shell/ModMain.h"
#include "shell/SenderStore.h"
#include "shell/modFunction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPrinter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {
// The fixed seed makes every run build the same addresses. Each row holds a unit, a name, a title,
// a telephone, a postcode, an address and a city, and one picked city starts the unit, the address
// and the last text alike. Area codes run 10..98, numbers 60000000..99999998, postcodes
// 100000..999998, houses 1..999 and rooms 101..2100.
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
    // Picks a uniformly random element of the list.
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

// Returns ru_maxrss, which Linux reports in kilobytes, and 0 where getrusage is not used.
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
// What a hand-written program would do: one QFont and one position per field, made before
// the loop, and each text drawn where the layout puts it.
double bareLoop(const PrintRows& rows, const PrintSettings& settings, int kind, const QPageLayout& page,
                const QString& out)
{
    // The timer starts before the printer is made, so setting up the PDF is part of the bare time.
    QElapsedTimer timer;
    timer.start();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out);
    // With full page on, painter coordinates start at the paper's corner rather than the printable
    // area's, matching layout positions measured from the paper's edge.
    printer.setFullPage(true);
    printer.setPageLayout(page);
    QPainter p;
    // The caller treats -1 as a failed write.
    if (!p.begin(&printer))
        return -1;
    // logicalDpi / 1440 gives device pixels per twip, and multiplying by TwipsPerMm makes layout
    // numbers count in millimetres. At 1200 dpi, for example, one twip is 0.833 pixels.
    const double px = printer.logicalDpiX() / 1440.0 * TwipsPerMm;
    const double py = printer.logicalDpiY() / 1440.0 * TwipsPerMm;
    struct Field {
        QFont font;
        QPointF at;
        double wrap = 0;
        double pitch = 0;
        double charPitch = 0;
        bool print = false;
    };
    QList<Field> fields;
    for (int f = 0; f < settings.Layout.fieldCount(); ++f) {
        // A layout cell as a number, or 0 when it holds no number.
        auto cell = [&](int prop) { return CellNumber(settings.Layout.at(f, prop)).value_or(0.0); };
        Field fl;
        // An empty font name falls back to 宋体, and the size never drops below 1 point.
        fl.font = QFont(settings.Layout.at(f, Fld::FldFont).isEmpty() ? QStringLiteral("宋体")
                                                                     : settings.Layout.at(f, Fld::FldFont));
        fl.font.setPointSizeF(std::max(1.0, cell(Fld::FldSize)));
        fl.font.setBold(cell(Fld::FldBold) != 0);
        fl.font.setItalic(cell(Fld::FldItalic) != 0);
        // The ascent is added because drawText at a point places the baseline there, while the
        // layout gives the top of the text.
        fl.at = QPointF((cell(Fld::FldLeft) + settings.LeftOffset) * px,
                        (cell(Fld::FldTop) + settings.TopOffset) * py + QFontMetricsF(fl.font, &printer).ascent());
        fl.wrap = cell(Fld::FldWrapLen) * px;
        fl.pitch = cell(Fld::FldDigitPitch) * px;
        fl.charPitch = cell(Fld::FldCharPitch) * px;
        fl.print = cell(Fld::FldPrint) != 0;
        fields << fl;
    }
    // Fields not marked to print and empty texts are skipped. A field with a wrap length is drawn
    // in a box of that width from the text's top, breaking anywhere; other fields are drawn at
    // their baseline point, moved right by dx.
    auto text = [&](int f, const QString& s, double dx = 0) {
        const Field& fl = fields.at(f);
        if (!fl.print || s.isEmpty())
            return;
        p.setFont(fl.font);
        if (fl.wrap > 0) {
            const QRectF box(fl.at.x() + dx, fl.at.y() - QFontMetricsF(fl.font, &printer).ascent(), fl.wrap, 1e5);
            p.drawText(box, Qt::TextWrapAnywhere, s);
        } else {
            p.drawText(fl.at + QPointF(dx, 0), s);
        }
    };
    // Draws at most the first six characters, one per box and each a pitch further right. "518057"
    // lands at 0 to 5 pitches, and a seventh character would be dropped.
    auto boxes = [&](int f, const QString& s) {
        for (int k = 0; k < std::min<qsizetype>(6, s.size()); ++k)
            text(f, s.mid(k, 1), fields.at(f).pitch * k);
    };
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // A new page comes before every row but the first, so each address gets exactly one page.
        if (i > 0)
            printer.newPage();
        const QStringList& r = rows.at(i);
        // Fields 1 and 4 are drawn for every kind; the other fields depend on the kind.
        text(1, r.at(JobColumn::Addr));
        boxes(4, r.at(JobColumn::Code));
        if (kind == 0) {
            text(EmsField::RcptUnit, r.at(JobColumn::Unit));
            text(EmsField::RcptName, r.at(JobColumn::Name));
            // The title starts after the name: field 2's character pitch times the number of
            // characters in the name.
            text(EmsField::RcptTitle, r.at(JobColumn::Headship), fields.at(2).charPitch * r.at(JobColumn::Name).size());
            text(EmsField::RcptTel, r.at(JobColumn::Tel));
            text(EmsField::SendUnit, settings.Sender[1]);
            text(EmsField::SendAddr, settings.Sender[0]);
            boxes(EmsField::SendCode, settings.Sender[3]);
            text(EmsField::SendName, settings.Sender[2]);
            text(EmsField::SendTel, settings.Sender[4]);
            text(EmsField::RcptCity, r.at(JobColumn::City));
            text(EmsField::Contents, QStringLiteral("√"));
        } else {
            const QString& name = r.at(JobColumn::Name);
            // Other kinds draw the name one character at a time. 欧阳志强 becomes four draws, at 0 to
            // 3 times the name field's character pitch.
            for (int k = 0; k < name.size(); ++k)
                text(StdField::RcptName, name.mid(k, 1), fields.at(StdField::RcptName).charPitch * k);
            text(StdField::RcptTitle, r.at(JobColumn::Headship), fields.at(2).charPitch * name.size());
            text(StdField::RcptUnit, r.at(JobColumn::Unit));
            text(StdField::SendUnit, settings.Sender[1]);
            text(StdField::SendAddr, settings.Sender[0]);
            boxes(StdField::SendCode, settings.Sender[3]);
        }
    }
    // end() finishes the PDF, so its result decides success and the closing of the file is inside
    // the time.
    const bool ok = p.end();
    return ok ? timer.nsecsElapsed() / 1e9 : -1;
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: print_envelopes N KIND OUT.pdf [ORIENTATION 1|2 [RUNS]]\n");
        return 2;
    }
    // The kind is the index whose EnvelopeCode equals the upper-cased argument; it stays -1 when
    // no code matches.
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
    // The program folder is the directory named by ENVPRINT_BIN_DIR, so files found through
    // AppPaths come from there.
    AppPaths::setProgramFolder(QString::fromLocal8Bit(ENVPRINT_BIN_DIR));
    ModMain& m = ModMain::get();
    m.CurrentKind = kind;
    // An orientation argument wins. Otherwise the saved PrintOrientation under Autosave in the
    // option file is used, defaulting to 1.
    m.PaperOrientation = argc > 4 ? std::atoi(argv[4]) : m.Ini.ReadInt(QStringLiteral("Autosave"),
                                                                         QStringLiteral("PrintOrientation"), OptionIniPath(), 1);
    // A database of our own with one sender row, so the sender block is printed too.
    QTemporaryDir dbDir;
    // The database lives in a temporary directory, so the sender saved here leaves no trace after
    // the run.
    m.DbConn = Database::create(dbDir.filePath(QStringLiteral("post.mdb")));
    SenderStore(m.DbConn).save({QStringLiteral("深圳市南山区科技园南区高新三道9号"), QStringLiteral("深圳市远航信息技术有限公司"),
                                QStringLiteral("赵立新"), QStringLiteral("518057"), QStringLiteral("0755-26000000"),
                                QStringLiteral("赵立新")});
    // When N is 0, PrintCount is set to 0 explicitly after the job is filled.
    m.FillPrintJob(makeAddresses(n));
    if (n == 0)
        m.PrintCount = 0;

    auto backend = std::make_shared<QtPrinterBackend>();
    backend->setPdfFile(out);
    AppPrinter::setBackend(backend);
    AppPrinter::instance().setCurrentPrinter(AppPrinter::PdfPrinterName());

    // Fonts found and loaded once before either is timed.
    {
        QTemporaryDir warm;
        // The warm-up uses the first 50 rows and a default page layout, written to a file that is
        // deleted with warm.
        bareLoop(m.PrintJob.mid(0, 50), ModPreviewPrint::LoadPrintSettings(), kind, QPageLayout(),
                 warm.filePath(QStringLiteral("warm.pdf")));
    }
    // RUNS below 1 counts as one run.
    const int runs = argc > 5 ? std::max(1, std::atoi(argv[5])) : 1;
    // A trailing ".pdf" in any case is cut off before ".bare.pdf" is added: "a.PDF" and "a" both
    // give "a.bare.pdf".
    const QString bareOut = (out.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? out.chopped(4) : out)
                            + QStringLiteral(".bare.pdf");
    QList<double> ours, bares, ratios;
    for (int run = 0; run < runs; ++run) {
        // What the process holds before the job: the program, the fonts and the job's addresses.
        const long before = peakKilobytes();
        QElapsedTimer timer;
        timer.start();
        const bool printed = ModPreviewPrint::PrintEnvelopes();
        const double seconds = timer.nsecsElapsed() / 1e9;
        const long peak = peakKilobytes();
        std::printf("envprint: %d %s envelopes %s in %.3f s, %.0f envelopes/s, peak memory %.1f MB "
                    "(%.1f MB before the job, the print path adds %.1f MB)\n",
                    n, qPrintable(code), printed ? "printed" : "NOT printed", seconds, seconds > 0 ? n / seconds : 0.0,
                    peak / 1024.0, before / 1024.0, (peak - before) / 1024.0);
        // The first failed print ends the program with 1, before the bare loop and the medians.
        if (!printed)
            return 1;

        // The same texts through a bare QPainter loop, on the page set-up the job used.
        const double bare = bareLoop(m.PrintJob.mid(0, m.PrintCount), ModPreviewPrint::LoadPrintSettings(), kind,
                                     AppPrinter::instance().pageLayout(), bareOut);
        if (bare < 0) {
            std::fprintf(stderr, "the bare loop could not write %s\n", qPrintable(bareOut));
            return 1;
        }
        std::printf("bare QPainter loop: %.3f s; envprint takes %.2f times as long\n", bare,
                    bare > 0 ? seconds / bare : 0.0);
        ours << seconds;
        bares << bare;
        // A bare time of 0 records a ratio of 0 rather than dividing by zero.
        ratios << (bare > 0 ? seconds / bare : 0.0);
    }
    if (runs > 1) {
        // Sorts a copy of the values. An odd count gives the middle value, {2,1,3} → 2; an even
        // count gives the mean of the two middle values, {1,2,3,4} → 2.5.
        auto median = [](QList<double> v) {
            std::sort(v.begin(), v.end());
            return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
        };
        std::printf("median of %d runs: envprint %.3f s, bare loop %.3f s, ratio of paired runs %.2f\n", runs,
                    median(ours), median(bares), median(ratios));
    }
    // The exit status is 0 whenever every print succeeded; no time limit is checked here.
    return 0;
}
