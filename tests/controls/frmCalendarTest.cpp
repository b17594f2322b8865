#include <gtest/gtest.h>

#include "controls/MonthGridModel.h"
#include "controls/frmCalendar.h"
#include "platform/OleColor.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using mdlCtlCalendar::CalendarRequest;

CalendarRequest requestFor(std::optional<QDate> date, bool today = true, bool none = true)
{
    CalendarRequest r;
    r.owner = QRect(100, 100, 124, 23);
    r.date = date;
    r.showToday = today;
    r.showNone = none;
    return r;
}

// Runs the pop-up modally, does `act` once it is up, and returns its exec() result.
int runWith(frmCalendar& popup, const std::function<void()>& act)
{
    QTimer::singleShot(0, &popup, [&] {
        (void)QTest::qWaitForWindowExposed(&popup);
        act();
        if (popup.isVisible())
            popup.done(-1);
    });
    return popup.exec();
}

const QColor kSilver = OleColor::toQColor(0xC0C0C0u);
const QColor kBlue = OleColor::toQColor(0xFF0000u);
const QColor kRed = OleColor::toQColor(0x0000FFu);

} // namespace

TEST(MonthGridModel, LaysOutMonths)
{
    struct Case { int year, month; Qt::DayOfWeek first; int days, firstCell, rows; };
    const Case cases[] = {
        {2024, 2, Qt::Sunday, 29, 4, 5},  // 2024-02-01 is a Thursday
        {1900, 2, Qt::Sunday, 28, 4, 5},  // 1900-02-01 is a Thursday; no leap day in 1900
        {2000, 2, Qt::Sunday, 29, 2, 5},  // 2000-02-01 is a Tuesday
        {2100, 2, Qt::Sunday, 28, 1, 5},
        {2015, 2, Qt::Sunday, 28, 0, 4},  // starts on a Sunday: four rows
        {2024, 3, Qt::Sunday, 31, 5, 6},  // six rows
        {2024, 3, Qt::Monday, 31, 4, 5},
        {2024, 9, Qt::Monday, 30, 6, 6},  // a Sunday 1st ends up in the last column
    };
    for (const Case& c : cases) {
        const MonthGridModel m(c.year, c.month, c.first);
        const std::string name = std::to_string(c.year) + "-" + std::to_string(c.month) + " first " + std::to_string(c.first);
        EXPECT_EQ(m.dayCount(), c.days) << name;
        EXPECT_EQ(m.firstCell(), c.firstCell) << name;
        EXPECT_EQ(m.rowsUsed(), c.rows) << name;
        EXPECT_EQ(m.caption(c.firstCell), QStringLiteral(" 1")) << name;
        EXPECT_EQ(m.caption(c.firstCell + c.days - 1), QLatin1Char(' ') + QString::number(c.days)) << name;
        if (c.firstCell > 0)
            EXPECT_EQ(m.caption(c.firstCell - 1), QString()) << name;
        EXPECT_EQ(m.dayAt(c.firstCell + c.days), 0) << name;
        EXPECT_EQ(m.cellOf(QDate(c.year, c.month, 10)), c.firstCell + 9) << name;
        EXPECT_EQ(m.cellOf(QDate(c.year + 1, c.month, 10)), -1) << name;
    }
    const MonthGridModel sunday(2024, 3, Qt::Sunday);
    EXPECT_TRUE(sunday.isWeekendColumn(0));
    EXPECT_TRUE(sunday.isWeekendColumn(6));
    EXPECT_FALSE(sunday.isWeekendColumn(1));
    const MonthGridModel monday(2024, 3, Qt::Monday);
    EXPECT_TRUE(monday.isWeekendColumn(5));
    EXPECT_TRUE(monday.isWeekendColumn(6));
    EXPECT_FALSE(monday.isWeekendColumn(0));
}

TEST(frmCalendar, ShowsChineseNamesAndMarksToday)
{
    const QDate today(2024, 3, 12);
    frmCalendar popup(requestFor(std::nullopt), nullptr, today);
    EXPECT_EQ(popup.monthYearCaption(), QStringLiteral("三月  2024"));
    QString row;
    for (int c = 0; c < 7; ++c)
        row += popup.weekdayCaption(c);
    EXPECT_EQ(row, QStringLiteral("日一二三四五六"));

    // Today is bold on silver and preselected in blue.
    const int cell = popup.todayCell();
    EXPECT_EQ(popup.cellLook(cell).caption, QStringLiteral(" 12"));
    EXPECT_EQ(popup.selectedCell(), cell);
    EXPECT_TRUE(popup.cellLook(cell).bold);
    EXPECT_EQ(popup.cellLook(cell).back, kSilver);
    EXPECT_EQ(popup.cellLook(cell).fore, kBlue);
    // Weekends red, other days plain.
    EXPECT_EQ(popup.cellLook(popup.grid().cellOf(QDate(2024, 3, 10))).fore, kRed);
    const auto plain = popup.cellLook(popup.grid().cellOf(QDate(2024, 3, 13)));
    EXPECT_FALSE(plain.bold);
    EXPECT_EQ(plain.fore, OleColor::toQColor(OleColor::WindowText));
    EXPECT_EQ(plain.back, OleColor::toQColor(OleColor::Window));

    // Away from today's month and back: the refill leaves no stale marks.
    popup.stepMonth(1);
    EXPECT_EQ(popup.monthYearCaption(), QStringLiteral("四月  2024"));
    EXPECT_EQ(popup.todayCell(), -1);
    for (int c = 0; c < MonthGridModel::kCells; ++c) {
        const auto look = popup.cellLook(c);
        EXPECT_FALSE(look.bold) << c;
        EXPECT_EQ(look.back, OleColor::toQColor(OleColor::Window)) << c;
        EXPECT_NE(look.fore, kBlue) << c;
    }
    popup.stepMonth(-1);
    EXPECT_EQ(popup.cellLook(cell).back, kSilver);
    EXPECT_NE(popup.cellLook(cell).fore, kBlue);
}

TEST(frmCalendar, OpensOnTheHandedMonthWithoutPreselection)
{
    frmCalendar popup(requestFor(QDate(2024, 2, 10)), nullptr, QDate(2025, 7, 1));
    EXPECT_EQ(popup.monthYearCaption(), QStringLiteral("二月  2024"));
    EXPECT_EQ(popup.grid().dayCount(), 29);
    EXPECT_EQ(popup.selectedCell(), -1);
    EXPECT_EQ(popup.todayCell(), -1);
}

TEST(frmCalendar, ArrangesItsButtons)
{
    struct Case { bool today, none; int height; int todayLeft, noneLeft; };
    const Case cases[] = {
        {true, true, 173, 8, 67},
        {true, false, 173, 38, -1},
        {false, true, 173, -1, 38},
        {false, false, 145, -1, -1},
    };
    for (const Case& c : cases) {
        CalendarRequest r = requestFor(std::nullopt, c.today, c.none);
        r.todayText = QStringLiteral("本日");
        frmCalendar popup(r);
        const std::string name = std::to_string(c.today) + std::to_string(c.none);
        EXPECT_EQ(popup.size(), QSize(126, c.height)) << name;
        EXPECT_EQ(popup.btnToday()->isVisibleTo(&popup), c.today) << name;
        EXPECT_EQ(popup.btnNone()->isVisibleTo(&popup), c.none) << name;
        if (c.today)
            EXPECT_EQ(popup.btnToday()->x(), c.todayLeft) << name;
        if (c.none)
            EXPECT_EQ(popup.btnNone()->x(), c.noneLeft) << name;
        EXPECT_EQ(popup.btnToday()->text(), QStringLiteral("本日"));
        EXPECT_EQ(popup.btnNone()->text(), QStringLiteral("取消"));
    }
}

TEST(frmCalendar, PlacesItselfUnderOrAboveTheOwnerOnTheScreen)
{
    const QRect screen(0, 0, 800, 600);
    const QSize size(126, 173);
    struct Case { QRect owner; QPoint expected; };
    const Case cases[] = {
        {QRect(100, 100, 124, 23), QPoint(162 - 63, 123)},        // upper half: under it
        {QRect(100, 400, 124, 23), QPoint(162 - 63, 423 - 193)},  // lower half: above it
        {QRect(0, 100, 60, 23), QPoint(0, 123)},                  // kept inside the left edge
        {QRect(740, 100, 60, 23), QPoint(800 - 126, 123)},        // and the right edge
        {QRect(100, 280, 124, 23), QPoint(99, 303)},              // bottom - 100 just in the upper half
    };
    for (const Case& c : cases)
        EXPECT_EQ(frmCalendar::placement(c.owner, size, screen), c.expected) << c.owner.x() << "," << c.owner.y();
}

TEST(frmCalendar, HeldArrowRepeatsUntilReleased)
{
    frmCalendar popup(requestFor(QDate(2024, 10, 31)), nullptr, QDate(2024, 1, 1));
    popup.show();
    (void)QTest::qWaitForWindowExposed(&popup);
    const QPoint up = popup.monthUpRect().center();
    QTest::mousePress(&popup, Qt::LeftButton, {}, up);
    EXPECT_EQ(popup.displayedDate(), QDate(2024, 11, 30)); // one step at once, day kept in the month
    EXPECT_TRUE(popup.isRepeating());
    for (int i = 0; i < 4; ++i)
        popup.repeatTick();
    EXPECT_EQ(popup.displayedDate().month(), 3); // December rolled over into 2025
    EXPECT_EQ(popup.displayedDate().year(), 2025);
    EXPECT_EQ(popup.monthYearCaption(), QStringLiteral("三月  2025"));
    QTest::mouseRelease(&popup, Qt::LeftButton, {}, up);
    EXPECT_FALSE(popup.isRepeating());
    popup.repeatTick();
    EXPECT_EQ(popup.displayedDate().month(), 3);

    QTest::mousePress(&popup, Qt::LeftButton, {}, popup.monthDnRect().center());
    QTest::mouseRelease(&popup, Qt::LeftButton, {}, popup.monthDnRect().center());
    EXPECT_EQ(popup.displayedDate().month(), 2);
}

TEST(frmCalendar, StaysWithinItsYears)
{
    frmCalendar first(requestFor(QDate(1899, 1, 15)));
    first.stepMonth(-1);
    EXPECT_EQ(first.displayedDate(), QDate(1899, 1, 15));
    frmCalendar last(requestFor(QDate(2101, 12, 15)));
    last.stepMonth(1);
    EXPECT_EQ(last.displayedDate(), QDate(2101, 12, 15));
    frmCalendar beyond(requestFor(QDate(2300, 5, 1)));
    EXPECT_EQ(beyond.displayedDate().year(), 2101);
}

TEST(frmCalendar, ClosesWithADayTodayOrNothing)
{
    const QDate today(2024, 3, 12);
    {
        frmCalendar popup(requestFor(QDate(2024, 5, 1)), nullptr, today);
        const QPoint at = popup.cellRect(popup.grid().cellOf(QDate(2024, 5, 15))).center();
        EXPECT_EQ(runWith(popup, [&] { QTest::mouseClick(&popup, Qt::LeftButton, {}, at); }), QDialog::Accepted);
        EXPECT_EQ(popup.picked(), QDate(2024, 5, 15));
    }
    {
        // A click on a hidden cell picks nothing.
        frmCalendar popup(requestFor(QDate(2024, 5, 1)), nullptr, today);
        const QPoint at = popup.cellRect(0).center(); // May 2024 starts on a Wednesday
        EXPECT_EQ(runWith(popup, [&] { QTest::mouseClick(&popup, Qt::LeftButton, {}, at); }), -1);
        EXPECT_FALSE(popup.picked().has_value());
    }
    {
        frmCalendar popup(requestFor(QDate(2024, 5, 1)), nullptr, today);
        EXPECT_EQ(runWith(popup, [&] { QTest::mouseClick(popup.btnToday(), Qt::LeftButton); }), QDialog::Accepted);
        EXPECT_EQ(popup.picked(), today);
    }
    {
        frmCalendar popup(requestFor(QDate(2024, 5, 1)), nullptr, today);
        EXPECT_EQ(runWith(popup, [&] { QTest::mouseClick(popup.btnNone(), Qt::LeftButton); }), QDialog::Rejected);
        EXPECT_FALSE(popup.picked().has_value());
    }
    {
        frmCalendar popup(requestFor(QDate(2024, 5, 1)), nullptr, today);
        EXPECT_EQ(runWith(popup, [&] { QTest::keyClick(&popup, Qt::Key_Escape); }), QDialog::Rejected);
        EXPECT_FALSE(popup.picked().has_value());
    }
}
