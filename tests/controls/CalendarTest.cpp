/*
 * Tests the Calendar date box: how Text takes values and formats, which typed keys it keeps, what
 * its drop button sends to the pop-up and writes back, how its settings round-trip through a
 * PropertyBag, and its layout. Shown gives a real visible window with a second line edit, so focus
 * can leave the box. FakePopup swaps in a pop-up runner that records each request and the box
 * text, returns a scripted date, and removes itself when destroyed.
 */
#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "UserInput.h"
#include "controls/Calendar.h"
#include "platform/PropertyBag.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

struct Shown {
    QWidget window;
    Calendar* cal;
    QLineEdit* other;
    Shown()
    {
        window.resize(300, 100);
        cal = new Calendar(&window);
        cal->move(10, 10);
        other = new QLineEdit(&window);
        other->move(10, 50);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        // Activating the window lets setFocus move real keyboard focus, so focus leaving the box
        // reaches it.
        QApplication::setActiveWindow(&window);
    }
};

// Records what the pop-up was asked and answers as scripted.
struct FakePopup {
    std::optional<QDate> answer;
    QList<mdlCtlCalendar::CalendarRequest> requests;
    QStringList textsSeen; // the box's text while the pop-up is open
    FakePopup()
    {
        // The owner is the opening control; recording its text here shows what the box held while
        // the pop-up was open.
        Calendar::setPopupRunner([this](const mdlCtlCalendar::CalendarRequest& r, QWidget* owner) {
            requests << r;
            textsSeen << static_cast<Calendar*>(owner)->text().toString();
            return answer;
        });
    }
    // Clears the runner so later tests do not call into this destroyed object through the captured
    // this.
    ~FakePopup() { Calendar::setPopupRunner({}); }
};

} // namespace

TEST(Calendar, TextTakesDatesNullAndTheEmptyMask)
{
    struct Case { QVariant value; const char* format; const char* shown; };
    // An empty value and the unfilled mask both show as empty, and a date-time loses its time. A
    // string is parsed and rewritten in the default yyyy/mm/dd, e.g. 2024-3-5 becomes 2024/03/05,
    // while m/d/yy gives 3/5/24.
    const Case cases[] = {
        {QVariant(), nullptr, ""},
        {QVariant(QStringLiteral("  /  /    ")), nullptr, ""},
        {QVariant(QDate(2024, 3, 5)), nullptr, "2024/03/05"},
        {QVariant(QDateTime(QDate(2024, 3, 5), QTime(13, 45))), nullptr, "2024/03/05"},
        {QVariant(QStringLiteral("2024-3-5")), nullptr, "2024/03/05"},
        {QVariant(QDate(2024, 3, 5)), "m/d/yy", "3/5/24"},
        {QVariant(QDate(2024, 3, 5)), "dd.mm.yyyy", "05.03.2024"},
    };
    for (const Case& c : cases) {
        Calendar cal;
        // Setting a date first shows that each case replaces existing text.
        cal.setText(QDate(1999, 1, 1)); // something to replace
        if (c.format)
            cal.setDateFormat(QString::fromLatin1(c.format));
        cal.setText(c.value);
        EXPECT_EQ(cal.text().toString(), QString::fromLatin1(c.shown)) << c.value.toString().toStdString();
    }
}

TEST(Calendar, TextCannotBeSetAtDesignTime)
{
    // Built with the ambient flag false, the design-time case, setText is expected to raise 387
    // and leave the text empty.
    Calendar cal(nullptr, Ambient{QStringLiteral("Calendar1"), false});
    EXPECT_EQ(errorOf([&] { cal.setText(QDate(2024, 3, 5)); }), 387);
    EXPECT_EQ(cal.text().toString(), QString());
}

TEST(Calendar, TypingKeepsDigitsAndTurnsSeparatorsIntoSlashes)
{
    Shown s;
    QLineEdit* box = s.cal->textBox();
    box->setFocus();
    // Digits stay, letters and the space are dropped, and the separators leave three slashes:
    // 2024/3/5/.
    QTest::keyClicks(box, QStringLiteral("2024.3:5\\a b-x"));
    EXPECT_EQ(box->text(), QStringLiteral("2024/3/5/"));
    QKeyEvent wide(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("年"));
    QApplication::sendEvent(box, &wide);
    EXPECT_EQ(box->text(), QStringLiteral("2024/3/5/"));

    // Editing keys still work: Backspace, Home, arrows, Delete.
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), QStringLiteral("2024/3/5"));
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_Right);
    QTest::keyClick(box, Qt::Key_Right);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClick(box, Qt::Key_Delete);
    // Home and two Rights put the cursor after 20, so the two Deletes remove 24.
    EXPECT_EQ(box->text(), QStringLiteral("20/3/5"));
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Left);
    QTest::keyClicks(box, QStringLiteral("1"));
    EXPECT_EQ(box->text(), QStringLiteral("20/3/15"));
}

// A mistyped date is kept for its host to report and the user to correct.
TEST(Calendar, LeavingTheBoxKeepsWhatWasTyped)
{
    struct Case { const char* typed; const char* kept; };
    // Impossible dates, a 29 February in a non-leap year, a partial date and an empty box all
    // survive focus-out unchanged.
    const Case cases[] = {
        {"2024/13/40", "2024/13/40"},
        {"2023/2/29", "2023/2/29"},
        {"2024/2/29", "2024/2/29"},
        {"2024/", "2024/"},
        {"", ""},
    };
    for (const Case& c : cases) {
        Shown s;
        s.cal->textBox()->setFocus();
        QTest::keyClicks(s.cal->textBox(), QString::fromLatin1(c.typed));
        s.other->setFocus();
        EXPECT_EQ(s.cal->text().toString(), QString::fromLatin1(c.kept)) << c.typed;
    }
}

TEST(Calendar, DropButtonWritesThePickedDateBackAndCancelLeavesTheBox)
{
    // Clears the last picked date kept between pop-ups, so the second picker's start depends only
    // on this test.
    mdlCtlCalendar::CalDate.reset();
    Shown s;
    FakePopup popup;

    // A picked date is written back with the format and handed to the next pop-up. The first
    // date is the host's, through the Text property.
    s.cal->setText(QDate(2024, 3, 5));
    popup.answer = QDate(2024, 5, 15);
    QTest::mouseClick(s.cal->dropButton(), Qt::LeftButton);
    ASSERT_EQ(popup.requests.size(), 1);
    EXPECT_EQ(popup.requests[0].date, QDate(2024, 3, 5));
    EXPECT_EQ(s.cal->text().toString(), QStringLiteral("2024/05/15"));
    EXPECT_TRUE(s.cal->textBox()->hasFocus());

    // A second picker with an empty box opens on that date; cancelling leaves it empty.
    auto* second = new Calendar(&s.window);
    second->move(150, 10);
    second->show();
    popup.answer.reset();
    QTest::mouseClick(second->dropButton(), Qt::LeftButton);
    ASSERT_EQ(popup.requests.size(), 2);
    // The empty second box opens on 2024-05-15, which was picked in the first box, and the
    // cancelled answer writes nothing.
    EXPECT_EQ(popup.requests[1].date, QDate(2024, 5, 15));
    EXPECT_EQ(second->text().toString(), QString());

    // Cancel on a box holding a date keeps its own text as it was typed.
    typeInto(s.cal->textBox(), QStringLiteral("2024/6/1"));
    QTest::mouseClick(s.cal->dropButton(), Qt::LeftButton);
    EXPECT_EQ(s.cal->text().toString(), QStringLiteral("2024/6/1"));

    // A non-date is cleared before the pop-up opens, which then starts on the last date.
    typeInto(s.cal->textBox(), QStringLiteral("2024/13/40"));
    QTest::mouseClick(s.cal->dropButton(), Qt::LeftButton);
    // The invalid 2024/13/40 was already emptied when the pop-up opened. The pop-up starts on
    // 2024-06-01, the last date, not on anything parsed from the bad text.
    EXPECT_EQ(popup.textsSeen.last(), QString());
    EXPECT_EQ(popup.requests.last().date, QDate(2024, 6, 1));
    EXPECT_EQ(s.cal->text().toString(), QString());
}

TEST(Calendar, PopupGetsTheOpeningControlsOwnButtonsAndPlace)
{
    Shown s;
    FakePopup popup;
    auto* second = new Calendar(&s.window);
    second->setButtonToday(false);
    second->setButtonNoneText(QStringLiteral("关闭"));
    QTest::mouseClick(s.cal->dropButton(), Qt::LeftButton);
    ASSERT_EQ(popup.requests.size(), 1);
    EXPECT_TRUE(popup.requests[0].showToday);
    EXPECT_TRUE(popup.requests[0].showNone);
    EXPECT_EQ(popup.requests[0].noneText, QString());
    // owner is the control's rectangle in global coordinates, taken from the calendar that opened
    // the pop-up rather than the other one.
    EXPECT_EQ(popup.requests[0].owner, QRect(s.cal->mapToGlobal(QPoint(0, 0)), s.cal->size()));
    QTest::mouseClick(second->dropButton(), Qt::LeftButton);
    EXPECT_FALSE(popup.requests[1].showToday);
    EXPECT_EQ(popup.requests[1].noneText, QStringLiteral("关闭"));
}

TEST(Calendar, SavedSetRoundTripsAndLoadsDisabledWithoutTheKey)
{
    Calendar empty;
    // An empty bag is expected to load the control disabled, with the drop button shown and the
    // yyyy/mm/dd format.
    empty.readProperties(PropertyBag());
    EXPECT_FALSE(empty.isEnabled());
    EXPECT_TRUE(empty.dropButton()->isVisibleTo(&empty));
    EXPECT_EQ(empty.dateFormat().toString(), QStringLiteral("yyyy/mm/dd"));

    Calendar cal;
    cal.setEnabled(false);
    cal.setCalendar(false);
    cal.setButtonToday(false);
    cal.setButtonNoneText(QStringLiteral("关闭"));
    cal.setDateFormat(QStringLiteral("yyyy-mm-dd"));
    cal.setBackColor(0xC0C0C0u);
    cal.setBorderStyle(0);
    PropertyBag bag;
    cal.writeProperties(bag);
    Calendar back;
    back.readProperties(bag);
    EXPECT_FALSE(back.isEnabled());
    EXPECT_FALSE(back.calendarShown());
    EXPECT_FALSE(back.dropButton()->isVisibleTo(&back));
    EXPECT_FALSE(back.buttonToday());
    EXPECT_TRUE(back.buttonNone());
    EXPECT_EQ(back.buttonNoneText(), QStringLiteral("关闭"));
    EXPECT_EQ(back.dateFormat().toString(), QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(back.backColor(), 0xC0C0C0u);
    EXPECT_EQ(back.borderStyle(), 0);
    EXPECT_FALSE(back.textBox()->hasFrame());
    // The loaded text stays out of the box.
    EXPECT_EQ(back.text().toString(), QString());
}

TEST(Calendar, KeepsItsMinimumWidthAndTheButtonAtTheRight)
{
    Calendar cal;
    cal.show();
    cal.resize(60, 23);
    EXPECT_EQ(cal.width(), Calendar::kMinimumWidth);
    cal.resize(150, 25);
    // At 150 by 25 the 16 by 21 button sits 18 from the right and 2 from the top, over a text box
    // that fills the whole control.
    EXPECT_EQ(cal.dropButton()->geometry(), QRect(150 - 18, 2, 16, 21));
    EXPECT_EQ(cal.textBox()->geometry(), QRect(0, 0, 150, 25));
}
