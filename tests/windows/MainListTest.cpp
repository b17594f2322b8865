/*
 * Drives the shown main window through real mouse, key and toolbar events on a newly created
 * address book and checks how the window responds. The fixture writes an empty option file, puts
 * one post row per given name into a new database, then loads and shows the window and pumps
 * events. One test walks a scripted chain of clicks and keys, checking the enabled state of the
 * item commands after each step. Another installs counting print steps and sends timestamped
 * presses to the toolbar, showing that a second print click inside the double-click interval is
 * dropped. The third resizes the window and checks how the columns share its width.
 */
#include <gtest/gtest.h>

#include "TempProgramFolder.h"
#include "platform/AnsiCodec.h"
#include "platform/Dialogs.h"
#include "shell/Database.h"
#include "shell/ModMain.h"
#include "windows/AddressListModel.h"
#include "windows/PrintCommands.h"
#include "windows/frmmain.h"
#include "toolbar/clsBSButton.h"
#include "toolbar/ovkToolbar.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleHints>
#include <QTableView>
#include <QTest>

namespace {

// The main window on a book of addresses, shown.
class frmmainListTest : public ::testing::Test {
protected:
    // Declared before w, so the window is destroyed before the folder that holds its files.
    TempProgramFolder folder;
    std::unique_ptr<frmmain> w;

    void open(const QStringList& names)
    {
        folder.write(QStringLiteral("option.ini"), QByteArray());
        auto db = Database::create(folder.file(QStringLiteral("post.mdb")));
        // Every row gets the same company and city, so the rows differ only by name.
        for (const QString& name : names)
            db->exec(QStringLiteral("insert into post (post_unit, post_name, post_city) values (?, ?, ?)"),
                     {QStringLiteral("某某有限公司"), name, QStringLiteral("北京")});
        w = std::make_unique<frmmain>();
        // An ASSERT in this helper returns only from open, not from the calling test.
        ASSERT_TRUE(w->Load());
        w->show();
        settle();
    }

    static void settle()
    {
        // Runs a fixed twenty rounds rather than one, so that events posted while earlier ones are
        // handled (layout, queued selection changes) also arrive before the checks.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    QPoint rowCentre(int row) const
    {
        // Centre of the row's Unit cell in viewport coordinates, which is what a click sent to the
        // viewport expects.
        return w->listView()->visualRect(w->listModel()->index(row, AddressListModel::Unit)).center();
    }

    // The item commands of the list's click: pop-up items 0, 4, 7, 8, toolbar buttons 1, 4, 5, 8, 9.
    // Returns "on", "off" or "mixed".
    std::string itemCommands() const
    {
        // Tallies nine commands: "on" only if all nine are enabled, "off" only if none are, so any
        // single stray state shows up as "mixed".
        int on = 0, off = 0;
        for (int i : {0, 4, 7, 8})
            (w->menuItem(QStringLiteral("popmenu"), i)->isEnabled() ? on : off)++;
        for (int b : {1, 4, 5, 8, 9})
            (w->ButtonEnabled(b) ? on : off)++;
        return off == 0 ? "on" : on == 0 ? "off" : "mixed";
    }
};

TEST_F(frmmainListTest, LeftClicksAndKeysEnableTheItemCommandsByTheCurrentItem)
{
    open({QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")});
    QTableView* list = w->listView();
    ASSERT_EQ(itemCommands(), "mixed"); // at start only edit is on
    EXPECT_FALSE(w->ButtonEnabled(9));

    const auto click = [&](Qt::KeyboardModifiers mods, int row) {
        // The point is computed when the step runs, so it reflects the layout left by the earlier
        // steps.
        return [=, this] { QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, rowCentre(row)); };
    };
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        return [=] { QTest::keyClick(list, k, mods); };
    };
    // Steps build on one another, so their order matters. For example, the fifth step ctrl-clicks
    // row 3 off and expects "off" even though rows 1 and 2 stay selected: the commands follow
    // whether the current item is selected, not whether anything is.
    const struct Step {
        const char* what;
        std::function<void()> run;
        const char* commands;
    } steps[] = {
        {"click row 1", click({}, 0), "on"},
        {"ctrl-click the current row off", click(Qt::ControlModifier, 0), "off"},
        {"ctrl-click row 2", click(Qt::ControlModifier, 1), "on"},
        {"shift-click row 3", click(Qt::ShiftModifier, 2), "on"},
        {"ctrl-click row 3 off, rows 1 and 2 stay selected", click(Qt::ControlModifier, 2), "off"},
        {"arrow up selects row 2", key(Qt::Key_Up), "on"},
        {"ctrl+space takes it off", key(Qt::Key_Space, Qt::ControlModifier), "off"},
        {"shift+arrow down", key(Qt::Key_Down, Qt::ShiftModifier), "on"},
    };
    for (const Step& s : steps) {
        s.run();
        settle();
        EXPECT_EQ(itemCommands(), s.commands) << s.what;
    }
    // Commands the click does not govern keep their state.
    EXPECT_TRUE(w->menuItem(QStringLiteral("popmenu"), 2)->isEnabled());
    EXPECT_TRUE(w->ButtonEnabled(11));
    // The last step's shift+down leaves at least one row selected.
    EXPECT_GE(list->selectionModel()->selectedRows().size(), 1);
}

// The print engine and history, counted.
class CountingSteps : public PrintSteps {
public:
    int prints = 0;
    bool PrintEnvelopes(QWidget*) override
    {
        ++prints;
        return true;
    }
    bool SavePrinted(QWidget*) override { return true; }
};

TEST_F(frmmainListTest, ASecondPrintClickWithinTheDoubleClickIntervalIsIgnored)
{
    open({QStringLiteral("张三"), QStringLiteral("李四")});
    QTest::mouseClick(w->listView()->viewport(), Qt::LeftButton, {}, rowCentre(1));
    settle();
    ASSERT_TRUE(w->ButtonEnabled(9));
    // Replaces the print engine for this test; Restore's destructor clears it again, even when an
    // ASSERT leaves early.
    auto steps = std::make_shared<CountingSteps>();
    PrintCommands::setSteps(steps);
    struct Restore {
        ~Restore() { PrintCommands::setSteps(nullptr); }
    } restore;

    ovkToolbar* bar = w->toolbar();
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // A margin above 2 keeps the "interval - 2" gap positive and below the interval.
    ASSERT_GT(interval, 2);
    // Starts high and grows by 100000 per case, so each case's first click is far from any earlier
    // one.
    quint64 clock = 1000000;
    // Press and release on a button at clock + at; a double click adds the event Qt sends
    // between its two presses.
    const auto send = [&](int button, QEvent::Type type, quint64 at) {
        const auto b = bar->Button(button);
        const QPointF p(b->ClientLeft + b->ClientWidth / 2, b->ClientTop + b->ClientHeight / 2);
        QMouseEvent e(type, p, bar->mapToGlobal(p), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        e.setTimestamp(clock + at);
        QApplication::sendEvent(bar, &e);
    };
    const auto clickAt = [&](int button, quint64 at, bool second) {
        send(button, second ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, at);
        send(button, QEvent::MouseButtonRelease, at + 1);
    };

    const struct Case {
        const char* what;
        int button;
        int gap;        // ms between the two presses
        bool dblClick;  // Qt reports the second press as a double click
        int prints;
    } cases[] = {
        {"double click on print", 9, interval / 2, true, 1},
        {"second click just inside the interval", 9, interval - 2, false, 1},
        {"two clicks further apart", 9, interval + 50, false, 2},
        {"double click on print-all", 11, interval / 2, true, 1},
        {"two print-all clicks further apart", 11, interval * 2, false, 2},
    };
    for (const Case& c : cases) {
        clock += 100000; // well past any earlier click
        steps->prints = 0;
        QSignalSpy raised(bar, &ovkToolbar::ButtonClick);
        clickAt(c.button, 0, false);
        clickAt(c.button, quint64(c.gap), c.dblClick);
        settle();
        EXPECT_EQ(steps->prints, c.prints) << c.what;
        EXPECT_EQ(raised.count(), 2) << c.what; // the toolbar itself still raises both
    }
    // A click after the ignored one, past the interval from the first, prints again.
    clock += 100000;
    steps->prints = 0;
    clickAt(9, 0, false);
    clickAt(9, 10, true);
    // With a 400 ms interval the clicks land at 0, 10 and 420: the dropped click at 10 does not
    // restart the window, so 420 is measured from 0 and prints.
    clickAt(9, quint64(interval) + 20, false);
    EXPECT_EQ(steps->prints, 2);
}

TEST_F(frmmainListTest, ColumnsFollowTheWindowWidthAndFitFourCharacterNames)
{
    open({QStringLiteral("欧阳晓明"), QStringLiteral("次仁多吉"), QStringLiteral("李四")});
    QTableView* list = w->listView();
    // The focus-frame margin plus one pixel, on each side. For a metric of 2, a name needs its
    // text width plus 6 pixels.
    const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    int lastUnit = 0;
    // The widths increase, so the Unit column must grow strictly at each one.
    for (int width : {640, 900, 1280, 1600}) {
        w->resize(width, 600);
        settle();
        int sum = 0;
        for (int c = 0; c < AddressListModel::ColumnCount; ++c)
            if (!list->isColumnHidden(c))
                sum += list->columnWidth(c);
        // The visible columns together fill the viewport exactly and leave no horizontal scroll
        // range.
        EXPECT_EQ(sum, list->viewport()->width()) << width;
        EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << width;
        for (int row = 0; row < 3; ++row) {
            const QString name = w->listModel()->text(row, AddressListModel::Name);
            EXPECT_LE(list->fontMetrics().horizontalAdvance(name) + margin, list->columnWidth(AddressListModel::Name))
                << width << " " << name.toStdString();
        }
        // The list stands inside the window's width with its small margins.
        EXPECT_GE(list->width(), w->width() - 12) << width;
        EXPECT_GT(list->columnWidth(AddressListModel::Unit), lastUnit) << width;
        lastUnit = list->columnWidth(AddressListModel::Unit);
    }
    // The address column keeps its proportion to the company column.
    const double ratio = double(list->columnWidth(AddressListModel::Addr)) / list->columnWidth(AddressListModel::Unit);
    EXPECT_NEAR(ratio, 5292.0 / 4410.0, 0.05);
}

} // namespace
