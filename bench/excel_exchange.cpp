// excel_exchange [N]
// Exports a book of N addresses (10000 unless given) to an .xlsx through the main window's
// export command, then imports that workbook back into the book (answered "Yes": appended)
// through the import command, and reports the time of each; both should stay under 1 s.
#include "windows/ExcelExchange.h"

#include "platform/Dialogs.h"
#include "platform/ScriptedDialogs.h"
#include "shell/Database.h"
#include "shell/ModMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressBar>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    auto dialogs = std::make_shared<ScriptedDialogs>();
    Dialogs::setInstance(dialogs);

    QTemporaryDir dir;
    ModMain& m = ModMain::get();
    m.DbConn = Database::create(dir.filePath(QStringLiteral("post.mdb")));
    {
        Database::Transaction tx(*m.DbConn);
        for (int i = 0; i < n; ++i) {
            m.DbConn->exec(QStringLiteral("INSERT INTO post (post_unit, post_name, post_headship, post_tel, post_code, "
                                          "post_addr, post_city) VALUES (?,?,?,?,?,?,?)"),
                           {QStringLiteral("上海市精密机械制造有限公司%1").arg(i % 977), QStringLiteral("欧阳志强"),
                            QStringLiteral("总经理"), QStringLiteral("021-6%1").arg(1000000 + i),
                            QStringLiteral("%1").arg(10000 + i % 899999, 6, 10, QLatin1Char('0')),
                            QStringLiteral("上海市建国门外大街%1号%2室").arg(i % 999).arg(101 + i % 2000),
                            QStringLiteral("上海")});
        }
        tx.commit();
    }
    QProgressBar bar;
    const QString file = dir.filePath(QStringLiteral("book.xlsx"));

    QElapsedTimer timer;
    dialogs->fileAnswers << file;
    timer.start();
    ExcelExchange::excelOutput(nullptr, &bar);
    const double exported = timer.nsecsElapsed() / 1e9;

    dialogs->fileAnswers << file;
    dialogs->messageAnswers = {MsgBox::OK, MsgBox::Yes};
    timer.restart();
    const bool imported = ExcelExchange::excelInput(nullptr, &bar);
    const double importTime = timer.nsecsElapsed() / 1e9;

    const qint64 rows = m.DbConn->scalar(QStringLiteral("SELECT COUNT(*) FROM post")).toLongLong();
    std::printf("export %d addresses: %.3f s (%lld bytes)\n", n, exported,
                static_cast<long long>(QFileInfo(file).size()));
    std::printf("import %d addresses: %.3f s, book now %lld rows\n", n, importTime, static_cast<long long>(rows));
    for (const auto& s : dialogs->shown)
        if (s.kind == QLatin1String("message"))
            std::printf("  %s: %s\n", qPrintable(s.title), qPrintable(s.text.section(QLatin1Char('\n'), 0, 0)));
    // With the start cell in row 1 the header row comes in as an address too.
    const bool ok = imported && rows >= 2LL * n && rows <= 2LL * n + 1 && exported < 1.0 && importTime < 1.0;
    std::printf("%s\n", ok ? "PASS (both under 1 s)" : "FAIL");
    return ok ? 0 : 1;
}
