/*
 * Tests the tooltip window managed by basTovanIFceComp: its place below the pointer and clamping
 * to the primary screen, one tip at a time with its font and two-colour frame, and dismissal when
 * the pointer enters it or another window becomes active. The rest covers path-text helpers, the
 * toolbar's transparent mask, double-click events and resource sounds. Tips are reached only
 * through currentToolTip(), which returns null once the tip is gone.
 */
#include "ToolbarFixture.h"

#include "toolbar/basTovanIFceComp.h"
#include "toolbar/frmTooltip.h"
#include "platform/OleColor.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QScreen>
#include <QTest>

class ToolTipTest : public ::testing::Test {
protected:
    // Hiding after each test keeps a tip left by one test from showing up as currentToolTip() in
    // the next.
    void TearDown() override { basTovanIFceComp::HideToolTip(); }
};

TEST_F(ToolTipTest, PlacedBelowThePointerAndKeptOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    struct Case {
        const char* name;
        QPoint cursor;
        std::function<QPoint(QSize)> expected;
    };
    // A free tip sits 2 pixels left of and 18 below the pointer, as in (100,100) to (98,118). At
    // an edge it is pushed back: because QRect::right() is width minus 1, right()+1-width puts the
    // tip's last column on the screen's last column. The third case clamps only x and keeps y at
    // 50+18.
    const Case cases[] = {
        {"inside", screen.topLeft() + QPoint(100, 100), [&](QSize) { return screen.topLeft() + QPoint(98, 118); }},
        {"bottom-right corner", screen.bottomRight(),
         [&](QSize s) { return QPoint(screen.right() + 1 - s.width(), screen.bottom() + 1 - s.height()); }},
        {"right edge only", QPoint(screen.right() - 2, screen.top() + 50),
         [&](QSize s) { return QPoint(screen.right() + 1 - s.width(), screen.top() + 68); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(basTovanIFceComp::ShowToolTip(QStringLiteral("添加一条记录"), c.cursor, nullptr, nullptr));
        frmTooltip* tip = basTovanIFceComp::currentToolTip();
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->pos(), c.expected(tip->size()));
        EXPECT_TRUE(screen.contains(tip->geometry()));
        // The label sits at (3,2), and the tip is the label size plus 8 by 5, so the tests check
        // the frame margins on every placement.
        EXPECT_EQ(tip->lblTip()->pos(), QPoint(3, 2));
        EXPECT_EQ(tip->size(), tip->lblTip()->size() + QSize(8, 5));
    }
}

TEST_F(ToolTipTest, OneTipAtATimeWithItsFrame)
{
    QFont f(QStringLiteral("宋体"), 9);
    basTovanIFceComp::ShowToolTip(QStringLiteral("first"), QPoint(10, 10), nullptr, &f);
    QPointer<frmTooltip> first = basTovanIFceComp::currentToolTip();
    // Showing a second tip must create a new window, not reuse the first, and the second must
    // apply the font it is given.
    basTovanIFceComp::ShowToolTip(QStringLiteral("second"), QPoint(10, 10), nullptr, &f);
    frmTooltip* second = basTovanIFceComp::currentToolTip();
    EXPECT_NE(first.data(), second);
    EXPECT_EQ(second->lblTip()->text(), QStringLiteral("second"));
    EXPECT_EQ(second->lblTip()->font().family(), QStringLiteral("宋体"));
    // Pending events get a chance to run, so the first tip may be deleted or only hidden; either
    // state passes.
    QApplication::processEvents();
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    const QImage img = second->grab().toImage();
    // Both colours are converted from OLE system colours. The top-left pixel must be light, while
    // the right column and the bottom row must be dark.
    const QColor light = OleColor::toQColor(0x80000016u), dark = OleColor::toQColor(0x80000015u);
    EXPECT_EQ(img.pixelColor(0, 0).rgb(), light.rgb());
    EXPECT_EQ(img.pixelColor(img.width() - 1, 3).rgb(), dark.rgb());
    EXPECT_EQ(img.pixelColor(3, img.height() - 1).rgb(), dark.rgb());
}

TEST_F(ToolTipTest, GoesWhenThePointerTouchesItOrTheActiveWindowChanges)
{
    QWidget a, b;
    a.setGeometry(0, 0, 200, 100);
    b.setGeometry(300, 300, 200, 100);
    a.show();
    b.show();
    a.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&a));

    basTovanIFceComp::ShowToolTip(QStringLiteral("tip"), QPoint(50, 50), &a, nullptr);
    // The tip stays at least 250 ms while its owner window a is active. Activating b must then
    // remove it within one second, which QTRY checks by polling.
    QTest::qWait(250);
    EXPECT_NE(basTovanIFceComp::currentToolTip(), nullptr) << "stays while its window is active";
    b.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&b));
    QTRY_COMPARE_WITH_TIMEOUT(basTovanIFceComp::currentToolTip(), static_cast<frmTooltip*>(nullptr), 1000);

    a.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&a));
    basTovanIFceComp::ShowToolTip(QStringLiteral("tip"), QPoint(50, 50), &a, nullptr);
    frmTooltip* tip = basTovanIFceComp::currentToolTip();
    ASSERT_NE(tip, nullptr);
    QEvent enter(QEvent::Enter);
    // sendEvent delivers the Enter event synchronously, so the tip must already be gone when the
    // next line checks.
    QApplication::sendEvent(tip->lblTip(), &enter);
    EXPECT_EQ(basTovanIFceComp::currentToolTip(), nullptr);
}

TEST(TipHelpers, TextHelpers)
{
    // Only the part after the last dot is cut, and a name without a dot comes back unchanged.
    // LastPathPart accepts backslash and slash separators and keeps an empty string empty.
    EXPECT_EQ(basTovanIFceComp::StripExtension(QStringLiteral("a.b.c")), QStringLiteral("a.b"));
    EXPECT_EQ(basTovanIFceComp::StripExtension(QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(basTovanIFceComp::LastPathPart(QStringLiteral("C:\\pics\\open.bmp")), QStringLiteral("open.bmp"));
    EXPECT_EQ(basTovanIFceComp::LastPathPart(QStringLiteral("pics/open.bmp")), QStringLiteral("open.bmp"));
    EXPECT_EQ(basTovanIFceComp::LastPathPart(QStringLiteral("open.bmp")), QStringLiteral("open.bmp"));
    EXPECT_EQ(basTovanIFceComp::LastPathPart(QString()), QString());
}

TEST_F(ToolbarTest, TransparentBackStyleMasksTheBackColour)
{
    ovkToolbar& t = make(100, 30);
    t.AddButton();
    t.SetBackStyle(tbbkTransparent);
    // A transparent toolbar is expected to mask out the bare back colour, as at (60,15), while the
    // button's edge at (2,2) stays inside the mask. Opaque clears the mask.
    EXPECT_FALSE(t.mask().isEmpty());
    EXPECT_FALSE(t.mask().contains(QPoint(60, 15))) << "empty toolbar area shows through";
    EXPECT_TRUE(t.mask().contains(QPoint(2, 2))) << "button edge stays";
    t.SetBackStyle(tbbkOpaque);
    EXPECT_TRUE(t.mask().isEmpty());
}

TEST_F(ToolbarTest, DoubleClickRaisesDblClickAndNoSecondSurfaceClick)
{
    ovkToolbar& t = make(200, 30);
    t.move(40, 40);
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    QStringList events;
    QObject::connect(&t, &ovkToolbar::Click, [&] { events << QStringLiteral("Click"); });
    QObject::connect(&t, &ovkToolbar::DblClick, [&] { events << QStringLiteral("DblClick"); });
    const QPoint p(150, 15);
    QTest::mouseMove(&t, p);
    QTest::mouseClick(&t, Qt::LeftButton, {}, p);
    // On a toolbar with no buttons, a click then a double click must give exactly one Click and
    // one DblClick. The second press of the double click must raise no extra Click.
    QTest::mouseDClick(&t, Qt::LeftButton, {}, p);
    QTest::mouseRelease(&t, Qt::LeftButton, {}, p);
    EXPECT_EQ(events, (QStringList{"Click", "DblClick"}));
}

TEST(ClickSound, PlaysOrStaysSilentWithoutFailing)
{
    // Building a toolbar makes the sound resource available, which the next line checks.
    ovkToolbar keepResources; // the control registers its resources
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/sounds/BUTTON_CLICK.wav")));
    // A repeated sound, an unknown name and the other flag value must all return without throwing.
    // The wait gives playback time to start before the test ends.
    basTovanIFceComp::PlayResourceSound(QStringLiteral("BUTTON_CLICK"), true);
    basTovanIFceComp::PlayResourceSound(QStringLiteral("BUTTON_CLICK"), true);
    basTovanIFceComp::PlayResourceSound(QStringLiteral("NO_SUCH_SOUND"), true);
    basTovanIFceComp::PlayResourceSound(QStringLiteral("BUTTON_CLICK"), false);
    QTest::qWait(100);
}
