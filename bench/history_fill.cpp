// history_fill [N]
// Opens the printed-envelope history window over a history of N rows (100000 unless given) and
// reports how long the list took to fill at opening, after "刷新" and after a date search.
#include "controls/Calendar.h"
#include "windows/FrmPrinted.h"
#include "windows/PrintedListModel.h"

#include "platform/Dialogs.h"
#include "platform/ScriptedDialogs.h"
#include "platform/FontSubstitution.h"
#include "shell/Database.h"
#include "shell/ModMain.h"
#include "shell/modFunction.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// Puts N rows (100000 unless given) into the prnted table in one transaction. It then times
// building the history window, showing it, a Reset and a date Search.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FontSubstitution::install();
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    auto dialogs = std::make_shared<ScriptedDialogs>();
    // Every dialog's title and text go to stderr instead of waiting for an answer, so nothing
    // blocks the run.
    dialogs->onShow = [](const ScriptedDialogs::Shown& s) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(s.title), qPrintable(s.text));
    };
    Dialogs::setInstance(dialogs);

    QTemporaryDir dir;
    ModMain& m = ModMain::get();
    m.DbConn = Database::create(dir.filePath(QStringLiteral("post.mdb")));
    {
        Database::Transaction tx(*m.DbConn);
        // Row i gets first + i % 365 days, so dates cycle through 2026. With the default N, 355
        // days carry 274 rows and 10 carry 273. Envelope kinds cycle through all EnvelopeKindCount
        // kinds, and postcodes are zero-padded to six digits.
        const QDate first(2026, 1, 1);
        for (int i = 0; i < n; ++i) {
            m.DbConn->exec(QStringLiteral("INSERT INTO prnted (printed_unit, printed_name, printed_headship, printed_tel, "
                                          "printed_code, printed_addr, printed_type, printed_date) "
                                          "VALUES (?,?,?,?,?,?,?,?)"),
                           {QStringLiteral("上海市精密机械制造有限公司%1").arg(i % 977), QStringLiteral("欧阳志强"),
                            QStringLiteral("总经理"), QStringLiteral("021-6%1").arg(1000000 + i),
                            QStringLiteral("%1").arg(100000 + i % 899999, 6, 10, QLatin1Char('0')),
                            QStringLiteral("上海市建国门外大街%1号%2室").arg(i % 999).arg(101 + i % 2000),
                            EnvelopeName(i % EnvelopeKindCount),
                            first.addDays(i % 365).toString(QStringLiteral("yyyy-MM-dd"))});
        }
        tx.commit();
    }

    QElapsedTimer timer;
    timer.start();
    // Only the constructor is timed as "open", so any filling it does at construction counts
    // there.
    FrmPrinted w;
    const double open = timer.nsecsElapsed() / 1e9;
    // Shown: the view lays out the rows in sight.
    timer.restart();
    w.show();
    QApplication::processEvents();
    const double shown = timer.nsecsElapsed() / 1e9;
    timer.restart();
    // Reset with its event loop stands for 刷新. The row count taken after it is the full list that
    // the date search narrows.
    w.Reset();
    QApplication::processEvents();
    const double reset = timer.nsecsElapsed() / 1e9;
    const int all = w.model()->rowCount();
    // The type check is cleared, so only the date range from Calendar1 to Calendar2 limits the
    // search.
    w.ChkDate->setChecked(true);
    w.ChkType->setChecked(false);
    w.Calendar1->setText(QStringLiteral("2026/01/01"));
    w.Calendar2->setText(QStringLiteral("2026/06/30"));
    timer.restart();
    w.Search();
    QApplication::processEvents();
    const double search = timer.nsecsElapsed() / 1e9;
    std::printf("rows %d: open %.3f s, shown %.3f s, 刷新 %.3f s (%d rows), 查询 by date %.3f s (%d rows)\n", n, open,
                shown, reset, all, search, w.model()->rowCount());
    // The limit applies to open plus shown together and to 刷新 alone; the date search is only
    // reported.
    const bool ok = open + shown < 0.5 && reset < 0.5;
    std::printf("%s (limit 0.5 s)\n", ok ? "within the limit" : "OVER THE LIMIT");
    return ok ? 0 : 1;
}
