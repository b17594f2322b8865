/*
 * Drives a shown toolbar with real mouse events through QTest. It checks the order of signals,
 * sounds and beeps, check groups, the hover look, the pressed offset, tooltips and what happens
 * when host handlers throw. MouseTest replaces the sound player and beeper with recorders, and
 * record connects the toolbar's signals, so everything lands in one events list in the order it
 * happened. build lays out four buttons, shows the window at (50, 50) and waits until it is
 * exposed before any pointer input. Tests move the pointer first and clear events before the
 * action they check.
 */
#include "ToolbarFixture.h"

#include "toolbar/basTovanIFceComp.h"
#include "toolbar/frmTooltip.h"
#include "platform/Dialogs.h"
#include "platform/ScriptedDialogs.h"
#include "platform/RuntimeError.h"

#include <QApplication>
#include <QCursor>
#include <QTest>

// A shown toolbar of 300 x 30: 1 "a", 2 "b" (disabled), 3 separator, 4 "d"; buttons are 26 wide.
class MouseTest : public ToolbarTest {
protected:
    QStringList events;

    void SetUp() override
    {
        QCursor::setPos(0, 0); // away from where the last test left the pointer
        QApplication::processEvents();
        // Sounds and beeps are recorded in events instead of played, so their order relative to
        // the signals can be checked.
        basTovanIFceComp::setSoundPlayer([this](const QString& name) { events << QStringLiteral("Sound:") + name; });
        basTovanIFceComp::setBeeper([this] { events << QStringLiteral("Beep"); });
    }
    void TearDown() override
    {
        basTovanIFceComp::setSoundPlayer({});
        basTovanIFceComp::setBeeper({});
        basTovanIFceComp::HideToolTip();
        // tb lives in the base fixture and would be destroyed after this class's events and flags.
        // Resetting it here makes the toolbar, whose connections capture this, go first.
        tb.reset();
    }

    ovkToolbar& build(int appearance = ifcaStandard)
    {
        ovkToolbar& t = make(300, 30);
        t.SetAppearance(appearance);
        // Per the class comment, button "b" is added disabled; "d" and the separator have no tip
        // text.
        t.AddButtonEx(QStringLiteral("a"), tbbsButton, Picture(), QStringLiteral("tip a"));
        t.AddButtonEx(QStringLiteral("b"), tbbsButton, Picture(), QStringLiteral("tip b"), 0xFF00FF, true, QString(),
                      false, false);
        t.AddButtonEx(QString(), tbbsSeparator);
        t.AddButtonEx(QStringLiteral("d"));
        record(t);
        t.move(50, 50);
        t.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&t));
        return t;
    }
    void record(ovkToolbar& t)
    {
        QObject::connect(&t, &ovkToolbar::ButtonClick, [this](int i, const QString& k) {
            events << QStringLiteral("ButtonClick:%1:%2").arg(i).arg(k);
        });
        QObject::connect(&t, &ovkToolbar::ButtonMouseOver, [this](int i, const QString&) {
            events << QStringLiteral("ButtonMouseOver:%1").arg(i);
        });
        // The handler copies cancelClick into the toolbar's cancel flag, so a test vetoes the
        // click by setting cancelClick beforehand.
        QObject::connect(&t, &ovkToolbar::BeforeButtonClick, [this](int i, const QString&, bool* cancel) {
            events << QStringLiteral("BeforeButtonClick:%1").arg(i);
            *cancel = cancelClick;
        });
        // In the same way, cancelBeep_ decides whether the beep after a right click is suppressed.
        QObject::connect(&t, &ovkToolbar::ButtonRightClick, [this](int i, const QString&, bool* cancelBeep) {
            events << QStringLiteral("ButtonRightClick:%1").arg(i);
            *cancelBeep = cancelBeep_;
        });
        QObject::connect(&t, &ovkToolbar::Click, [this] { events << QStringLiteral("Click"); });
        QObject::connect(&t, &ovkToolbar::DblClick, [this] { events << QStringLiteral("DblClick"); });
        QObject::connect(&t, &ovkToolbar::RightClick, [this] { events << QStringLiteral("RightClick"); });
        QObject::connect(&t, &ovkToolbar::MouseDown, [this](int b, int, float, float) {
            events << QStringLiteral("MouseDown:%1").arg(b);
        });
        QObject::connect(&t, &ovkToolbar::MouseUp, [this](int b, int, float, float) {
            events << QStringLiteral("MouseUp:%1").arg(b);
        });
        QObject::connect(&t, &ovkToolbar::MouseMove, [this](int, int, float, float) { events << QStringLiteral("MouseMove"); });
    }
    void moveTo(const QPoint& p) { QTest::mouseMove(tb.get(), p); }
    void click(Qt::MouseButton b, const QPoint& p)
    {
        // Moving first lets hover handling raise ButtonMouseOver before the press, as a real
        // pointer would.
        moveTo(p);
        QTest::mouseClick(tb.get(), b, {}, p);
    }
    bool cancelClick = false;
    bool cancelBeep_ = false;
};

// Button 3 is the separator (6 wide at x 54..59); button 4 starts at 60.
TEST_F(MouseTest, EventOrderTable)
{
    struct Case {
        const char* name;
        Qt::MouseButton button;
        QPoint at;
        bool cancel;
        QStringList expected;
    };
    // b1 lies in button 1 (x 2..27), b2 in button 2 (28..53), sep inside the separator and empty
    // past all buttons.
    const QPoint b1(15, 15), b2(41, 15), sep(56, 15), empty(250, 15);
    // A left click on a button raises BeforeButtonClick, then the click sound, then ButtonClick; a
    // cancelled one falls back to Click. Right and middle clicks raise ButtonRightClick and a
    // beep, and MouseDown numbers the buttons 1, 2 and 4. Over empty space the first entry is
    // MouseMove and the click is plain; a disabled button raises ButtonMouseOver but gives only
    // Click; the separator raises no hover event.
    const std::vector<Case> cases = {
        {"left click", Qt::LeftButton, b1, false,
         {"ButtonMouseOver:1", "MouseDown:1", "MouseUp:1", "BeforeButtonClick:1", "Sound:BUTTON_CLICK",
          "ButtonClick:1:a"}},
        {"cancelled click", Qt::LeftButton, b1, true,
         {"ButtonMouseOver:1", "MouseDown:1", "MouseUp:1", "BeforeButtonClick:1", "Click"}},
        {"right click", Qt::RightButton, b1, false,
         {"ButtonMouseOver:1", "MouseDown:2", "MouseUp:2", "ButtonRightClick:1", "Beep"}},
        {"middle click", Qt::MiddleButton, b1, false,
         {"ButtonMouseOver:1", "MouseDown:4", "MouseUp:4", "ButtonRightClick:1", "Beep"}},
        {"right on empty space", Qt::RightButton, empty, false, {"MouseMove", "MouseDown:2", "MouseUp:2", "RightClick"}},
        {"left on empty space", Qt::LeftButton, empty, false, {"MouseMove", "MouseDown:1", "MouseUp:1", "Click"}},
        {"disabled button", Qt::LeftButton, b2, false, {"ButtonMouseOver:2", "MouseDown:1", "MouseUp:1", "Click"}},
        {"separator", Qt::LeftButton, sep, false, {"MouseDown:1", "MouseUp:1", "Click"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds a new toolbar through make, which discards the previous one.
        build();
        cancelClick = c.cancel;
        moveTo(c.at);
        // events is cleared after the move, so the list holds only what the click raises.
        events.clear();
        QTest::mouseClick(tb.get(), c.button, {}, c.at);
        EXPECT_EQ(events, c.expected);
    }
}

TEST_F(MouseTest, PressOnAButtonRaisesMouseOverFirstAndReleaseOutsideClicksNothing)
{
    build();
    moveTo(QPoint(250, 15));
    events.clear();
    QTest::mousePress(tb.get(), Qt::LeftButton, {}, QPoint(15, 15));
    // A press over button 1, without an earlier hover, raises ButtonMouseOver before MouseDown.
    EXPECT_EQ(events, (QStringList{"ButtonMouseOver:1", "MouseDown:1"}));
    events.clear();
    // Releasing at y 60, below the 30-high window, raises only MouseUp and no click of any kind.
    QTest::mouseRelease(tb.get(), Qt::LeftButton, {}, QPoint(15, 60));
    EXPECT_EQ(events, (QStringList{"MouseUp:1"}));
    // The next surface click is raised normally.
    events.clear();
    click(Qt::LeftButton, QPoint(250, 15));
    EXPECT_TRUE(events.contains(QStringLiteral("Click")));
}

TEST_F(MouseTest, CancelBeepSilences)
{
    build();
    cancelBeep_ = true;
    click(Qt::RightButton, QPoint(15, 15));
    EXPECT_TRUE(events.contains(QStringLiteral("ButtonRightClick:1")));
    EXPECT_FALSE(events.contains(QStringLiteral("Beep")));
}

TEST_F(MouseTest, PlaySoundsOffIsSilent)
{
    build();
    tb->SetPlaySounds(false);
    click(Qt::LeftButton, QPoint(15, 15));
    EXPECT_TRUE(events.contains(QStringLiteral("ButtonClick:1:a")));
    EXPECT_FALSE(events.join(',').contains(QStringLiteral("Sound")));
}

TEST_F(MouseTest, CheckGroupsActLikeOptionButtons)
{
    ovkToolbar& t = build();
    // 1 and 4 in group 2, 2 in group 5 (enabled here), 4 checked; a fifth button without a group.
    t.SetButtonEnabled(2, true);
    t.SetButtonGroupID(1, 2);
    t.SetButtonGroupID(4, 2);
    t.SetButtonGroupID(2, 5);
    t.SetButtonChecked(2, true);
    t.SetButtonChecked(4, true);
    t.AddButtonEx(QStringLiteral("e"));
    auto states = [&] {
        QString s;
        for (int i = 1; i <= t.ButtonCount(); ++i)
            s += t.ButtonChecked(i) ? QLatin1Char('x') : QLatin1Char('.');
        return s;
    };
    ASSERT_EQ(states(), QStringLiteral(".x.x."));
    // Clicking button 1 checks it and unchecks button 4 in the same group; button 2 in group 5
    // stays checked.
    click(Qt::LeftButton, QPoint(15, 15));
    EXPECT_EQ(states(), QStringLiteral("xx..."));
    // A second click does not uncheck a grouped button.
    click(Qt::LeftButton, QPoint(15, 15));
    EXPECT_EQ(states(), QStringLiteral("xx...")) << "a grouped button stays checked";
    // Button 5's centre lies past three 26-wide buttons and the 6-wide separator: 2 + 26 + 26 + 6
    // + 26 = 86, plus 13 is 99.
    const QPoint b5(2 + 26 + 26 + 6 + 26 + 13, 15);
    click(Qt::LeftButton, b5);
    EXPECT_EQ(states(), QStringLiteral("xx...")) << "group 0 checks nothing";
    // CurrentGroupID reports the checked member of a group: button 1 for group 2 and button 2 for
    // group 5.
    EXPECT_EQ(t.CurrentGroupID(2), 1);
    EXPECT_EQ(t.CurrentGroupID(5), 2);
}

TEST_F(MouseTest, HoverLookAndMouseOverEvents)
{
    ovkToolbar& t = build(ifcaFlat);
    events.clear();
    moveTo(QPoint(10, 15));
    moveTo(QPoint(20, 15));
    // Two moves inside one button raise a single event.
    EXPECT_EQ(events, (QStringList{"ButtonMouseOver:1"})) << "one event per entry";
    EXPECT_EQ(at(2, 2), high()) << "hot button shows the raised edge";
    EXPECT_EQ(at(27, 27), shadow());

    events.clear();
    moveTo(QPoint(41, 15));  // disabled button: the event, no hot look
    EXPECT_EQ(events, (QStringList{"ButtonMouseOver:2"}));
    // A disabled button gets no raised look, and the previous hot button returns to rest.
    EXPECT_EQ(at(28, 2), back());
    EXPECT_EQ(at(2, 2), back()) << "the old hot button went back to rest";

    events.clear();
    moveTo(QPoint(56, 15));  // separator: no event
    EXPECT_TRUE(events.isEmpty());

    moveTo(QPoint(70, 15));
    EXPECT_EQ(at(60, 2), high());
    EXPECT_EQ(t.HotButton(), 4);
    // Leaving the window resets the hot button and the pointer position.
    QTest::mouseMove(&t, QPoint(70, 200));
    QApplication::processEvents();
    EXPECT_EQ(t.HotButton(), 0);
    EXPECT_EQ(t.MouseX(), 0);
    EXPECT_EQ(t.MouseY(), 0);
    EXPECT_EQ(at(60, 2), back());
}

TEST_F(MouseTest, CheckedAndPressedMovesTheContentByTwo)
{
    ovkToolbar& t = make(100, 30);
    t.AddButtonEx(QStringLiteral("a"), tbbsButton, Picture::bitmap(testPicture()));
    t.SetButtonChecked(1, true);
    t.move(50, 50);
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    moveTo(QPoint(15, 15));
    QTest::mousePress(&t, Qt::LeftButton, {}, QPoint(15, 15));
    // Checked (1) and pressed (1): the picture's red starts at 7 + 2 + 1.
    EXPECT_EQ(at(10, 10), rgb(255, 0, 0));
    // (9, 9) is not red, which shows the picture moved by exactly two and no further.
    EXPECT_NE(at(9, 9), rgb(255, 0, 0));
    // Releasing here keeps the button from still being held when the test ends.
    QTest::mouseRelease(&t, Qt::LeftButton, {}, QPoint(15, 15));
}

TEST_F(MouseTest, TipsArmOnlyWithTextAndWhenShown)
{
    ovkToolbar& t = build();
    moveTo(QPoint(15, 15));
    EXPECT_TRUE(t.tipArmed());
    EXPECT_EQ(t.tipText(), QStringLiteral("tip a"));
    // Button "d" has no tip text, so moving onto it disarms the tip.
    moveTo(QPoint(70, 15));  // "d" has no tip
    EXPECT_FALSE(t.tipArmed());
    // Moving off first makes the next move onto button 1 a fresh entry, made after the option has
    // changed.
    moveTo(QPoint(250, 15));
    t.SetShowToolTips(false);
    moveTo(QPoint(15, 15));
    EXPECT_FALSE(t.tipArmed());
    // With tips off, neither the extender text nor the widget's own tooltip is set.
    EXPECT_TRUE(t.ExtenderToolTipText().isEmpty());
    EXPECT_TRUE(t.toolTip().isEmpty());

    t.SetShowToolTips(true);
    moveTo(QPoint(250, 15));
    moveTo(QPoint(15, 15));
    ASSERT_TRUE(t.tipArmed());
    // The tip only appears after a delay, so the check polls for up to 3 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(basTovanIFceComp::currentToolTip() != nullptr, 3000);
    frmTooltip* tip = basTovanIFceComp::currentToolTip();
    EXPECT_EQ(tip->lblTip()->text(), QStringLiteral("tip a"));
    // The tip window is its label plus 8 pixels across and 5 down.
    EXPECT_EQ(tip->size(), tip->lblTip()->size() + QSize(8, 5));
    moveTo(QPoint(250, 15));
    EXPECT_EQ(basTovanIFceComp::currentToolTip(), nullptr) << "moving off the buttons hides the tip";
}

TEST_F(MouseTest, AHostHandlerThatThrowsStaysInsideTheToolbar)
{
    // ScriptedDialogs records messages instead of showing them. Restore puts the instance back on
    // scope exit, including when an ASSERT returns early.
    auto dialogs = std::make_shared<ScriptedDialogs>();
    Dialogs::setInstance(dialogs);
    struct Restore {
        ~Restore() { Dialogs::setInstance(nullptr); }
    } restore;
    ovkToolbar& t = build();
    // Every connected handler throws RuntimeError 5, and each throw must be contained inside the
    // toolbar.
    auto fail = [] { throw RuntimeError(5, QStringLiteral("host"), QStringLiteral("boom")); };
    QObject::connect(&t, &ovkToolbar::Click, fail);
    QObject::connect(&t, &ovkToolbar::DblClick, fail);
    QObject::connect(&t, &ovkToolbar::ButtonClick, fail);
    const QPoint empty(250, 15), b1(15, 15);
    moveTo(empty);
    // EXPECT_NO_THROW checks that the error does not escape the toolbar's event handling into
    // QTest.
    EXPECT_NO_THROW(QTest::mouseClick(&t, Qt::LeftButton, {}, empty));
    EXPECT_NO_THROW(QTest::mouseDClick(&t, Qt::LeftButton, {}, empty));
    moveTo(b1);
    EXPECT_NO_THROW(QTest::mouseClick(&t, Qt::LeftButton, {}, b1));
    events.clear();
    click(Qt::LeftButton, empty);
    EXPECT_TRUE(events.contains(QStringLiteral("Click"))) << "the next click is raised as usual";
    // Each error is shown, as the flat button shows it: click, double-click (with the click of
    // its first release), the button click and the last click.
    const QString shownText = QStringLiteral("运行时错误 '5':\n\nboom");
    ASSERT_GE(dialogs->messageCount(), 4);
    for (const ScriptedDialogs::Shown& shown : dialogs->shown) {
        // Every recorded message must carry the same text, built from the error number and
        // description, together with the critical icon.
        EXPECT_EQ(shown.text, shownText);
        EXPECT_EQ(shown.icon(), int(MsgBox::Critical));
    }
}
