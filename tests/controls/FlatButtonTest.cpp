/*
 * Drives FlatButton through Qt input events on a shown window. It checks the events the button
 * raises, its pressed, hover and focus state, the frames and pictures it paints, its layout and
 * size limits, its saved properties and URL opening. Host builds a fresh shown 80 x 30 button for
 * each case, so no state carries from one case to the next. EventLog turns the signals into
 * strings, so a whole sequence compares in one EXPECT_EQ. Pixel tests create a FixedPalette before
 * the Host, so each frame role has its own colour.
 */
#include <gtest/gtest.h>

#include "Golden.h"
#include "TempProgramFolder.h"
#include "controls/FlatButton.h"
#include "platform/Launcher.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Records the button's events in order, as short strings.
struct EventLog {
    QStringList events;
    explicit EventLog(FlatButton* b)
    {
        // Each lambda captures this, so the log must stay at the address it was connected from for
        // as long as the button can emit.
        QObject::connect(b, &FlatButton::Click, [this] { events << "Click"; });
        // Only the button number or key code is logged, never the shift state or coordinates, so
        // the expected lists do not depend on positions.
        QObject::connect(b, &FlatButton::MouseDown, [this](int btn, int, float, float) { events << QString("MouseDown %1").arg(btn); });
        QObject::connect(b, &FlatButton::MouseUp, [this](int btn, int, float, float) { events << QString("MouseUp %1").arg(btn); });
        QObject::connect(b, &FlatButton::KeyDown, [this](int code, int) { events << QString("KeyDown %1").arg(code); });
        QObject::connect(b, &FlatButton::KeyUp, [this](int code, int) { events << QString("KeyUp %1").arg(code); });
        QObject::connect(b, &FlatButton::KeyPress, [this](int ascii) { events << QString("KeyPress %1").arg(ascii); });
    }
    int count(const QString& what) const { return int(events.count(what)); }
};

void sendKey(QWidget* w, QEvent::Type type, Qt::Key key, const QString& text, bool autoRepeat = false)
{
    // Delivered synchronously to w, whichever widget has focus; autoRepeat marks the extra
    // release/press pairs that a held key produces.
    QKeyEvent e(type, key, Qt::NoModifier, text, autoRepeat);
    QApplication::sendEvent(w, &e);
}

// A shown host window holding one button of 80 x 30.
struct Host {
    QWidget window;
    FlatButton* button;
    Host()
    {
        window.resize(200, 100);
        // Ambient's second value is true here, the user mode; the outline golden uses false for
        // comparison.
        button = new FlatButton(&window, Ambient{QStringLiteral("FlatButton1"), true});
        button->setGeometry(10, 10, 80, 30);
        button->setCaption(QStringLiteral("确定"));
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        QTest::mouseMove(&window, QPoint(199, 99)); // the pointer starts outside the button
    }
};

} // namespace

TEST(FlatButton, InputRaisesEventsInOrder)
{
    struct Case {
        const char* name;
        std::function<void(FlatButton*)> drive;
        QStringList expected;
    };
    // in lies inside the 80 x 30 button; out has x = 150, past the right edge, so a release there
    // lands outside.
    const QPoint in(20, 10);
    const QPoint out(150, 10);
    // The test expects these orders. A left or middle click raises Click between MouseDown and
    // MouseUp; the right button and a release outside raise no Click. Enter and Space put Click
    // before every key event. Holding Space clicks only once: auto-repeated presses add
    // KeyDown/KeyPress pairs, and auto-repeated releases add no KeyUp. With A held, the first
    // Enter does not click, but after Enter is released a second Enter clicks even though A was
    // never released. KeyDown reports 65 for A, while KeyPress reports the character 97.
    const Case cases[] = {
        {"left inside",
         [&](FlatButton* b) { QTest::mousePress(b, Qt::LeftButton, {}, in); QTest::mouseRelease(b, Qt::LeftButton, {}, in); },
         {"MouseDown 1", "Click", "MouseUp 1"}},
        {"released outside",
         [&](FlatButton* b) { QTest::mousePress(b, Qt::LeftButton, {}, in); QTest::mouseRelease(b, Qt::LeftButton, {}, out); },
         {"MouseDown 1", "MouseUp 1"}},
        {"right button",
         [&](FlatButton* b) { QTest::mousePress(b, Qt::RightButton, {}, in); QTest::mouseRelease(b, Qt::RightButton, {}, in); },
         {"MouseDown 2", "MouseUp 2"}},
        {"middle button",
         [&](FlatButton* b) { QTest::mousePress(b, Qt::MiddleButton, {}, in); QTest::mouseRelease(b, Qt::MiddleButton, {}, in); },
         {"MouseDown 4", "Click", "MouseUp 4"}},
        {"enter",
         [](FlatButton* b) { sendKey(b, QEvent::KeyPress, Qt::Key_Return, "\r"); sendKey(b, QEvent::KeyRelease, Qt::Key_Return, "\r"); },
         {"Click", "KeyDown 13", "KeyPress 13", "KeyUp 13"}},
        {"space held with auto-repeat",
         [](FlatButton* b) {
             sendKey(b, QEvent::KeyPress, Qt::Key_Space, " ");
             for (int i = 0; i < 2; ++i) {
                 sendKey(b, QEvent::KeyRelease, Qt::Key_Space, " ", true);
                 sendKey(b, QEvent::KeyPress, Qt::Key_Space, " ", true);
             }
             sendKey(b, QEvent::KeyRelease, Qt::Key_Space, " ");
         },
         {"Click", "KeyDown 32", "KeyPress 32", "KeyDown 32", "KeyPress 32", "KeyDown 32", "KeyPress 32", "KeyUp 32"}},
        {"enter while another key is held",
         [](FlatButton* b) {
             sendKey(b, QEvent::KeyPress, Qt::Key_A, "a");
             sendKey(b, QEvent::KeyPress, Qt::Key_Return, "\r");
             sendKey(b, QEvent::KeyRelease, Qt::Key_Return, "\r");
             sendKey(b, QEvent::KeyPress, Qt::Key_Return, "\r");
         },
         {"KeyDown 65", "KeyPress 97", "KeyDown 13", "KeyPress 13", "KeyUp 13", "Click", "KeyDown 13", "KeyPress 13"}},
    };
    for (const Case& c : cases) {
        Host host;
        EventLog log(host.button);
        c.drive(host.button);
        EXPECT_EQ(log.events, c.expected) << c.name << ": " << log.events.join(", ").toStdString();
        // The face must never stay pressed, not even in the last case, whose final Enter is never
        // released.
        EXPECT_FALSE(host.button->isPressed()) << c.name;
    }
}

TEST(FlatButton, RightButtonDoesNotPressTheFaceButSpaceDoes)
{
    Host host;
    QTest::mousePress(host.button, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_FALSE(host.button->isPressed());
    QTest::mouseRelease(host.button, Qt::RightButton, {}, QPoint(5, 5));
    // Unlike the right button, Space shows the pressed face while it is held and clears it on
    // key-up.
    sendKey(host.button, QEvent::KeyPress, Qt::Key_Space, " ");
    EXPECT_TRUE(host.button->isPressed());
    sendKey(host.button, QEvent::KeyRelease, Qt::Key_Space, " ");
    EXPECT_FALSE(host.button->isPressed());
}

TEST(FlatButton, EnterClicksAgainAfterTheKeyUpWentElsewhere)
{
    // Enter opens a window that takes the focus and the key-up; back here, Enter clicks again.
    Host host;
    auto* other = new QLineEdit(&host.window);
    other->setGeometry(100, 60, 80, 20);
    other->show();
    host.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window));
    host.button->setFocus();
    EventLog log(host.button);
    sendKey(host.button, QEvent::KeyPress, Qt::Key_Return, "\r");
    other->setFocus();
    // The Enter key-up is sent to the line edit, so the button never sees it; a count of two
    // clicks shows that the next Enter does not wait for the button's own key-up.
    sendKey(other, QEvent::KeyRelease, Qt::Key_Return, "\r");
    host.button->setFocus();
    sendKey(host.button, QEvent::KeyPress, Qt::Key_Return, "\r");
    EXPECT_EQ(log.count("Click"), 2);
}

TEST(FlatButton, EnterClicksAgainAfterAModalWindow)
{
    // The click opens a modal window, which gets the focus and the key-up; closed again, the
    // next Enter on the button clicks.
    Host host;
    int modalRuns = 0;
    // exec runs a nested event loop inside the Click handler. The zero-delay timer fires within
    // that loop, sends the Enter release to the dialog side and accepts the dialog, so exec
    // returns and the count goes up.
    QObject::connect(host.button, &FlatButton::Click, [&] {
        QDialog dialog(&host.window);
        QTimer::singleShot(0, &dialog, [&dialog] {
            if (!QTest::qWaitForWindowActive(&dialog))
                ADD_FAILURE() << "the modal window did not become active";
            // If nothing has focus yet, the release goes to the dialog itself.
            sendKey(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog,
                    QEvent::KeyRelease, Qt::Key_Return, "\r");
            dialog.accept();
        });
        dialog.exec();
        ++modalRuns;
    });
    for (int i = 0; i < 2; ++i) {
        // Each pass makes the host active again and gives the button focus again, so the second
        // Enter reaches the button after the dialog has closed; two runs of the dialog give
        // modalRuns 2.
        host.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window));
        host.button->setFocus();
        sendKey(host.button, QEvent::KeyPress, Qt::Key_Return, "\r");
    }
    EXPECT_EQ(modalRuns, 2);
}

TEST(FlatButton, DisabledButtonRaisesNothing)
{
    Host host;
    host.button->setEnabled(false);
    EventLog log(host.button);
    // Mouse, Enter and Space all go straight to the disabled button; none of them may raise any
    // signal, not even MouseDown or KeyDown.
    QTest::mouseClick(host.button, Qt::LeftButton, {}, QPoint(5, 5));
    sendKey(host.button, QEvent::KeyPress, Qt::Key_Return, "\r");
    sendKey(host.button, QEvent::KeyPress, Qt::Key_Space, " ");
    EXPECT_TRUE(log.events.isEmpty()) << log.events.join(", ").toStdString();
}

TEST(FlatButton, DefaultAndCancelKeysOfTheWindow)
{
    QDialog dialog;
    dialog.resize(300, 120);
    auto* edit = new QLineEdit(&dialog);
    edit->setGeometry(5, 5, 100, 20);
    auto* ok = new FlatButton(&dialog);
    ok->setGeometry(5, 40, 80, 30);
    auto* cancel = new FlatButton(&dialog);
    cancel->setGeometry(100, 40, 80, 30);
    auto* other = new FlatButton(&dialog);
    other->setGeometry(200, 40, 80, 30);
    // ok becomes the dialog's default button and cancel its cancel button; other is neither.
    ok->setDefault(true);
    cancel->setCancel(true);
    EventLog okLog(ok), cancelLog(cancel), otherLog(other);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    edit->setFocus();
    // Return and keypad Enter pressed in the line edit both reach the default button, so ok counts
    // two clicks.
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(okLog.count("Click"), 2);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(cancelLog.count("Click"), 1);
    EXPECT_TRUE(dialog.isVisible()) << "Esc goes to the cancel button, the host decides";

    // A focused button takes Enter itself.
    other->setFocus();
    QTest::keyClick(other, Qt::Key_Return);
    EXPECT_EQ(otherLog.count("Click"), 1);
    // The focused button's Return does not also click the default one.
    EXPECT_EQ(okLog.count("Click"), 2);

    // A disabled default button does not click; marking another takes the mark away.
    ok->setEnabled(false);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(okLog.count("Click"), 2);
    // Marking other as default takes the mark from ok, so the dialog has one default button;
    // Return from the edit then gives other its second click.
    other->setDefault(true);
    EXPECT_FALSE(ok->isDefault());
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(otherLog.count("Click"), 2);
}

TEST(FlatButton, TakesFocusOnClick)
{
    Host host;
    auto* edit = new QLineEdit(&host.window);
    edit->setGeometry(100, 10, 80, 20);
    edit->show();
    host.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window));
    edit->setFocus();
    // Focus starts in the edit; a left click must move it to the button.
    QTest::mouseClick(host.button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(host.button->hasFocus());
}

namespace {

// Distinct frame colours, so a probed pixel tells which outline painted it.
struct FixedPalette {
    // The palette is saved at construction and restored in the destructor, so the change lasts as
    // long as the object. Tests create it before Host, so the button paints with these colours.
    QPalette saved = QApplication::palette();
    FixedPalette()
    {
        QPalette p = saved;
        p.setColor(QPalette::Button, QColor(200, 200, 200));    // face
        p.setColor(QPalette::Dark, QColor(128, 0, 0));          // shadow
        p.setColor(QPalette::Light, QColor(255, 255, 0));       // highlight
        p.setColor(QPalette::Shadow, QColor(0, 0, 128));        // dark shadow
        p.setColor(QPalette::Midlight, QColor(0, 255, 0));      // light
        QApplication::setPalette(p);
    }
    ~FixedPalette() { QApplication::setPalette(saved); }
};

// The same colours FixedPalette sets, named for the frame role that each probe expects.
const QColor kFace(200, 200, 200), kShadow(128, 0, 0), kHigh(255, 255, 0), kDark(0, 0, 128), kLight(0, 255, 0);

} // namespace

TEST(FlatButton, FramesOnRenderedPixels)
{
    FixedPalette palette;
    struct Probe { int x, y; QColor colour; };
    struct Case {
        const char* name;
        std::function<void(FlatButton*)> setup;
        std::vector<Probe> probes; // negative coordinates count from the right or bottom edge
    };
    // Probes read the outer ring (0 or -1) and the rings inside it (1, -2, ...) at x = 20 or y =
    // 15, away from the corners. Raised: highlight top-left, shadow bottom-right. Flat at rest:
    // face only; hovered: the raised frame. Pressed: dark shadow then shadow top-left, highlight
    // then light bottom-right. Default: dark shadow on the outer bottom-right ring. Etched: shadow
    // and highlight rings that alternate.
    const Case cases[] = {
        {"raised", [](FlatButton*) {},
         {{20, 0, kHigh}, {0, 15, kHigh}, {-1, 15, kShadow}, {20, -1, kShadow}, {1, 1, kFace}, {-2, 15, kFace}}},
        {"flat, resting", [](FlatButton* b) { b->setRaised(false); },
         {{20, 0, kFace}, {0, 15, kFace}, {-1, 15, kFace}, {20, -1, kFace}}},
        {"flat, hovered", [](FlatButton* b) { b->setRaised(false); QTest::mouseMove(b, QPoint(20, 10)); },
         {{20, 0, kHigh}, {0, 15, kHigh}, {-1, 15, kShadow}, {20, -1, kShadow}}},
        {"pressed", [](FlatButton* b) { QTest::mousePress(b, Qt::LeftButton, {}, QPoint(20, 10)); },
         {{20, 0, kDark}, {0, 15, kDark}, {20, 1, kShadow}, {1, 15, kShadow},
          {-1, 15, kHigh}, {20, -1, kHigh}, {-2, 15, kLight}, {20, -2, kLight}}},
        {"default", [](FlatButton* b) { b->setDefault(true); },
         {{20, 0, kHigh}, {0, 15, kHigh}, {-1, 15, kDark}, {20, -1, kDark}, {-2, 15, kShadow}, {20, -2, kShadow}}},
        {"etched", [](FlatButton* b) { b->setBorderEdged(true); b->clearFocus(); },
         {{20, 0, kShadow}, {0, 15, kShadow}, {-1, 15, kHigh}, {20, -1, kHigh}, {-2, 15, kShadow}, {1, 15, kHigh}}},
        {"etched, hovered", [](FlatButton* b) { b->setBorderEdged(true); b->clearFocus(); QTest::mouseMove(b, QPoint(20, 10)); },
         {{-3, 15, kDark}, {20, -3, kDark}, {20, 2, kHigh}, {2, 15, kHigh}, {20, 0, kDark}}},
        {"etched, focused", [](FlatButton* b) { b->setBorderEdged(true); b->setFocus(); },
         {{-3, 15, kDark}, {20, -3, kDark}, {20, 2, kHigh}, {2, 15, kHigh}}},
        {"etched, pressed", [](FlatButton* b) { b->setBorderEdged(true); QTest::mousePress(b, Qt::LeftButton, {}, QPoint(20, 10)); },
         {{20, 0, kDark}, {0, 15, kDark}, {-1, 15, kHigh}, {20, -1, kHigh}, {20, 2, kDark}, {-2, 15, kDark}, {20, 1, kShadow}}},
    };
    for (const Case& c : cases) {
        Host host;
        // The caption is cleared so no text pixels fall on probed points.
        host.button->setCaption(QString());
        c.setup(host.button);
        const QImage img = host.button->grab().toImage();
        // grab renders the widget at its own size, so the image must be exactly 80 x 30 for the
        // edge offsets to hit the frame.
        ASSERT_EQ(img.size(), QSize(80, 30));
        for (const Probe& pr : c.probes) {
            // Example: x = -1 on the 80-wide image gives column 79, the last one; y = -2 on the
            // 30-high image gives row 28.
            const int x = pr.x < 0 ? img.width() + pr.x : pr.x;
            const int y = pr.y < 0 ? img.height() + pr.y : pr.y;
            EXPECT_EQ(img.pixelColor(x, y), pr.colour)
                << c.name << " at (" << x << "," << y << "): got " << img.pixelColor(x, y).name().toStdString()
                << " want " << pr.colour.name().toStdString();
        }
    }
}

TEST(FlatButton, PressedLookLeavesWithThePointerAndComesBack)
{
    FixedPalette palette;
    Host host;
    host.button->setCaption(QString());
    QTest::mousePress(host.button, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(host.button->grab().toImage().pixelColor(20, 0), kDark);
    // Moving the held button's pointer to x = 150 clears isMouseOver and brings back the raised
    // highlight at (20, 0); moving back shows the dark pressed edge again without a new press.
    QTest::mouseMove(host.button, QPoint(150, 10));
    EXPECT_FALSE(host.button->isMouseOver());
    EXPECT_EQ(host.button->grab().toImage().pixelColor(20, 0), kHigh) << "raised again while outside";
    QTest::mouseMove(host.button, QPoint(20, 10));
    EXPECT_EQ(host.button->grab().toImage().pixelColor(20, 0), kDark);
    // Released inside so the button ends unpressed.
    QTest::mouseRelease(host.button, Qt::LeftButton, {}, QPoint(20, 10));
}

TEST(FlatButton, HoverPictureAndTheEmptyOneOfANewInstance)
{
    Host host;
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QImage blue(16, 16, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    host.button->setPicture(Picture::bitmap(red));
    QTest::mouseMove(host.button, QPoint(20, 10));
    ASSERT_TRUE(host.button->isMouseOver());
    EXPECT_EQ(host.button->picture(), Picture::bitmap(red)) << "an empty hover picture counts as none";
    const QImage shown = host.button->grab().toImage();
    // pictureRect is where the picture was drawn; its centre pixel shows which image is on screen.
    const QRect pr = host.button->pictureRect();
    EXPECT_EQ(shown.pixelColor(pr.center()), QColor(Qt::red));

    // The pointer is parked outside, the hover picture is set, and a Leave is sent by hand, so the
    // next move is a fresh entry. picture() then returns the hover picture while the pointer is
    // over and the normal one after Leave.
    QTest::mouseMove(&host.window, QPoint(190, 90));
    host.button->setPictureHover(Picture::bitmap(blue));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(host.button, &leave);
    QTest::mouseMove(host.button, QPoint(20, 10));
    EXPECT_EQ(host.button->picture(), Picture::bitmap(blue));
    QApplication::sendEvent(host.button, &leave);
    EXPECT_FALSE(host.button->isMouseOver());
    EXPECT_EQ(host.button->picture(), Picture::bitmap(red));
}

TEST(FlatButton, PictureIsDrawnOnTheWindowColourAndMovesWhenPressed)
{
    FixedPalette palette;
    QPalette p = QApplication::palette();
    p.setColor(QPalette::Base, QColor(0, 200, 200)); // window colour behind icons
    // Base is set on top of FixedPalette's colours; FixedPalette's destructor restores the palette
    // saved before both changes.
    QApplication::setPalette(p);
    Host host;
    host.button->setCaption(QString());
    // An 8 x 8 icon: black left half, transparent right half, drawn stretched to 16 x 16.
    QImage icon(8, 8, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x)
            icon.setPixelColor(x, y, Qt::black);
    // Picture size 0 gives a 16 x 16 rect, so the 8 x 8 icon doubles. Rect pixel (7, 15) maps to
    // icon pixel (3, 7), which is still black.
    host.button->setPictureSize(0);
    host.button->setPicture(Picture::icon(icon));
    QImage img = host.button->grab().toImage();
    const QRect r = host.button->pictureRect();
    ASSERT_EQ(r.size(), QSize(16, 16));
    EXPECT_EQ(img.pixelColor(r.left(), r.top()), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(r.left() + 7, r.top() + 15), QColor(Qt::black)) << "stretched without smoothing";
    // Rect column 8 maps to icon column 4, which is transparent, so the Base colour shows through
    // instead of the face.
    EXPECT_EQ(img.pixelColor(r.left() + 8, r.top()), QColor(0, 200, 200));
    EXPECT_EQ(img.pixelColor(r.right() + 1, r.top()), kFace) << "nothing outside the picture";

    // Pressed, the picture moves one pixel right and down: its old top-left shows face, and black
    // starts at (left + 1, top + 1).
    QTest::mousePress(host.button, Qt::LeftButton, {}, QPoint(2, 2));
    img = host.button->grab().toImage();
    EXPECT_EQ(img.pixelColor(r.left(), r.top()), kFace);
    EXPECT_EQ(img.pixelColor(r.left() + 1, r.top() + 1), QColor(Qt::black));
    QTest::mouseRelease(host.button, Qt::LeftButton, {}, QPoint(2, 2));

    host.button->setEnabled(false);
    img = host.button->grab().toImage();
    // The top-left pixel, black in the icon, must now be drawn in the shadow colour.
    EXPECT_EQ(img.pixelColor(r.left(), r.top()), kShadow) << "disabled: the embossed silhouette";
}

// Every frame and the disabled picture, pixel for pixel as they were drawn before the edge and
// emboss helpers were shared.
TEST(FlatButton, FramesAndDisabledPictureMatchTheirGoldens)
{
    FixedPalette palette;
    struct Case {
        const char* name;
        std::function<void(FlatButton*)> setup;
    };
    const Case cases[] = {
        {"raised", [](FlatButton*) {}},
        {"flat-hovered", [](FlatButton* b) { b->setRaised(false); QTest::mouseMove(b, QPoint(20, 10)); }},
        {"pressed", [](FlatButton* b) { QTest::mousePress(b, Qt::LeftButton, {}, QPoint(20, 10)); }},
        {"default", [](FlatButton* b) { b->setDefault(true); }},
        {"focused", [](FlatButton* b) { b->setFocus(); }},
        {"etched", [](FlatButton* b) { b->setBorderEdged(true); b->clearFocus(); }},
        {"etched-hovered", [](FlatButton* b) { b->setBorderEdged(true); b->clearFocus(); QTest::mouseMove(b, QPoint(20, 10)); }},
        {"etched-pressed", [](FlatButton* b) { b->setBorderEdged(true); QTest::mousePress(b, Qt::LeftButton, {}, QPoint(20, 10)); }},
        {"disabled-picture", [](FlatButton* b) { b->setPicture(Picture::bitmap(goldenPicture())); b->setEnabled(false); }},
        {"disabled-icon", [](FlatButton* b) { b->setPicture(Picture::icon(goldenPicture())); b->setEnabled(false); }},
    };
    for (const Case& c : cases) {
        Host host;
        host.button->setCaption(QString());
        c.setup(host.button);
        // A match gives an empty string, otherwise a message; each golden is named flatbutton-
        // plus the case name.
        EXPECT_EQ(compareWithGolden(host.button->grab().toImage(), QStringLiteral("flatbutton-") + QLatin1String(c.name)), "")
            << c.name;
    }
    // Not in user mode the button shows its outline.
    QWidget window;
    window.resize(100, 50);
    // false as the second Ambient value gives the mode that the comment above calls not user mode.
    auto* design = new FlatButton(&window, Ambient{QStringLiteral("FlatButton1"), false});
    design->setGeometry(0, 0, 80, 30);
    design->setCaption(QString());
    design->setRaised(false);
    EXPECT_EQ(compareWithGolden(design->grab().toImage(), QStringLiteral("flatbutton-design")), "");
}

TEST(FlatButton, SavedKeysRoundTripWithoutDefaults)
{
    QWidget parent;
    FlatButton fresh(&parent, Ambient{QStringLiteral("FlatButton1"), true});
    PropertyBag bag;
    fresh.writeProperties(bag);
    // The new-instance values that differ from the bag defaults are stored, the rest not.
    QStringList keys = bag.keys();
    keys.sort(Qt::CaseInsensitive);
    // Sorted case-insensitively so the check does not depend on the order of the bag's keys.
    EXPECT_EQ(keys, (QStringList{"Enabled", "PictureHeight", "PictureHover", "PictureWidth", "Raised",
                                 "ShowBorderOnFocus", "ShowFocusRect"}));

    FlatButton set(&parent, Ambient{QStringLiteral("FlatButton2"), true});
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(Qt::green);
    set.setCaption(QStringLiteral("打印(&P)"));
    set.setPicturePosition(3);
    set.setPictureSize(2);
    set.setPicture(Picture::icon(img));
    set.setUrl(QStringLiteral("mailto:a@b.c"));
    set.setBorderEdged(true);
    set.setForeColor(0x0000FFu);
    set.setEnabled(false);
    PropertyBag saved;
    set.writeProperties(saved);
    bool ok = false;
    const PropertyBag loaded = PropertyBag::load(saved.save(), &ok);
    ASSERT_TRUE(ok);
    FlatButton back(&parent, Ambient{QStringLiteral("FlatButton2"), true});
    back.readProperties(loaded);
    EXPECT_EQ(back.caption(), QStringLiteral("打印(&P)"));
    EXPECT_EQ(back.picturePosition(), 3);
    EXPECT_EQ(back.pictureSize(), 2);
    // With PictureSize 2 and a picture set, the icon's own 8 x 8 size is reported.
    EXPECT_EQ(back.pictureWidth(), 8);
    EXPECT_EQ(back.pictureHeight(), 8);
    EXPECT_EQ(back.picture(), Picture::icon(img));
    EXPECT_EQ(back.url(), QStringLiteral("mailto:a@b.c"));
    EXPECT_TRUE(back.borderEdged());
    EXPECT_EQ(back.foreColor(), 0x0000FFu);
    EXPECT_FALSE(back.isEnabled());
    PropertyBag again;
    back.writeProperties(again);
    // Writing the read-back button must give the same keys, so nothing read is lost and no default
    // is added.
    EXPECT_EQ(again.keys(), saved.keys());

    // A bag with nothing in it: bag defaults, and no "Enabled" means disabled.
    FlatButton empty(&parent, Ambient{QStringLiteral("FlatButton3"), true});
    empty.readProperties(PropertyBag());
    EXPECT_FALSE(empty.isEnabled());
    // The caption falls back to the Ambient name. Width 32 and raised false are bag defaults that
    // differ from a new instance, which is why a fresh button stores PictureWidth and Raised.
    EXPECT_EQ(empty.caption(), QStringLiteral("FlatButton3"));
    EXPECT_EQ(empty.pictureWidth(), 32);
    EXPECT_FALSE(empty.raised());
    EXPECT_TRUE(empty.showFocusRect());
    EXPECT_TRUE(empty.showBorderOnFocus());
    EXPECT_TRUE(empty.picture().isNothing());
}

TEST(FlatButton, SettingASavedPropertyAnnouncesIt)
{
    FlatButton b;
    QStringList names;
    QObject::connect(&b, &FlatButton::propertyChanged, [&](const QString& n) { names << n; });
    b.setCaption("x");
    b.setEnabled(false);
    b.setRaised(false);
    b.setPictureSize(0);
    // Each setter announces its saved key once, in call order; setPictureSize announces only
    // PictureSize, not the width or height it changes.
    EXPECT_EQ(names, (QStringList{"Caption", "Enabled", "Raised", "PictureSize"}));
}

TEST(FlatButton, PictureSizes)
{
    FlatButton b;
    b.setPictureSize(2);
    // Size 2 with no picture gives 32 x 32. With a 24 x 20 bitmap it gives the bitmap's size, and
    // clearing the picture keeps that last size.
    EXPECT_EQ(QSize(b.pictureWidth(), b.pictureHeight()), QSize(32, 32)) << "no picture";
    QImage img(24, 20, QImage::Format_ARGB32);
    img.fill(Qt::black);
    b.setPicture(Picture::bitmap(img));
    EXPECT_EQ(QSize(b.pictureWidth(), b.pictureHeight()), QSize(24, 20));
    b.setPicture(Picture());
    EXPECT_EQ(QSize(b.pictureWidth(), b.pictureHeight()), QSize(24, 20)) << "nothing keeps the sizes";
    // Size 0 and the out-of-range 7 both give 16 x 16; 7 is still stored and read back as given.
    b.setPictureSize(0);
    EXPECT_EQ(QSize(b.pictureWidth(), b.pictureHeight()), QSize(16, 16));
    b.setPictureSize(7);
    EXPECT_EQ(b.pictureSize(), 7);
    EXPECT_EQ(QSize(b.pictureWidth(), b.pictureHeight()), QSize(16, 16));
}

TEST(FlatButton, LayoutOfPictureAndCaption)
{
    FlatButton b;
    b.resize(120, 60);
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::black);
    b.setPicture(Picture::bitmap(img));
    b.setPictureSize(0);
    // The content area is the 120 x 60 button inset by 4 on each side: 112 x 52 at (4, 4).
    const QRect content(4, 4, 112, 52);

    b.setCaption(QString());
    b.layoutButton();
    // Example: with no caption the picture is centred, at left 4 + 48 = 52 and top 4 + 18 = 22.
    EXPECT_EQ(b.pictureRect(), QRect(4 + (112 - 16) / 2, 4 + (52 - 16) / 2, 16, 16));

    b.setCaption(QStringLiteral("取消"));
    for (int pos = 0; pos <= 3; ++pos) {
        b.setPicturePosition(pos);
        b.layoutButton();
        const QRect p = b.pictureRect();
        const QRect c = b.captionRect();
        ASSERT_GT(c.width(), 0);
        const int tw = c.width(), th = c.height();
        // Position 0 puts the picture above the caption, 1 to its left, 2 to its right and 3 below
        // it. A 4-pixel gap separates them, and the pair is centred in the content area along the
        // stacking direction.
        switch (pos) {
        case 0:
            EXPECT_EQ(p.top(), 4 + (52 - (th + 4 + 16)) / 2);
            EXPECT_EQ(c.top(), p.top() + 16 + 4);
            EXPECT_EQ(c.left(), 4 + (112 - tw) / 2);
            break;
        case 1:
            EXPECT_EQ(p.left(), 4 + (112 - (tw + 4 + 16)) / 2);
            EXPECT_EQ(c.left(), p.left() + 16 + 4);
            EXPECT_EQ(c.top(), 4 + (52 - th) / 2);
            break;
        case 2:
            EXPECT_EQ(c.left(), 4 + (112 - (tw + 4 + 16)) / 2);
            EXPECT_EQ(p.left(), c.left() + tw + 4);
            break;
        case 3:
            EXPECT_EQ(c.top(), 4 + (52 - (th + 4 + 16)) / 2);
            EXPECT_EQ(p.top(), c.top() + th + 4);
            break;
        }
        EXPECT_TRUE(content.contains(p)) << pos;
    }
    // A long caption wraps within the content width.
    b.setPicture(Picture());
    b.setCaption(QStringLiteral("这是一个很长很长很长很长很长很长很长的按钮标题"));
    b.layoutButton();
    EXPECT_LE(b.captionRect().width(), content.width());
    // A height greater than one line of the font shows the caption wrapped.
    EXPECT_GT(b.captionRect().height(), QFontMetrics(b.font()).height());
}

TEST(FlatButton, GrowsBackToTenPixels)
{
    FlatButton b;
    b.resize(5, 40);
    // A dimension below 10 grows to 10; the other dimension keeps its value.
    EXPECT_EQ(b.size(), QSize(10, 40));
    b.resize(40, 3);
    EXPECT_EQ(b.size(), QSize(40, 10));
}

TEST(FlatButton, ClickOpensTheUrl)
{
    TempProgramFolder folder;
    struct Case { QString url; QStringList opened; };
    const Case cases[] = {
        {QStringLiteral("mailto:someone@example.org"), {QStringLiteral("mailto:someone@example.org")}},
        {QStringLiteral("http://example.org/"), {QStringLiteral("http://example.org/")}},
        {QString(), {}},
    };
    for (const Case& c : cases) {
        // The launcher from TempProgramFolder records each opened address; it is cleared per case,
        // and an empty URL must open nothing.
        folder.launcher().opened.clear();
        Host host;
        host.button->setUrl(c.url);
        QTest::mouseClick(host.button, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(folder.launcher().opened, c.opened) << c.url.toStdString();
    }
}
