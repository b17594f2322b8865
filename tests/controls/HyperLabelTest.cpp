/*
 * Exercises HyperLabel: its hover colour and underline, the BeforeJump and AfterJump pair around
 * opening its URL, HyperJump's numeric results, error 380 for a bad Style or BackStyle, sizing
 * itself to its text or picture, saved properties and the About hook. Shown places a link on a
 * shown window with the pointer parked in the far corner. TempProgramFolder's launcher records
 * what a click opens.
 */
#include <gtest/gtest.h>

#include "TempProgramFolder.h"
#include "controls/HyperLabel.h"
#include "platform/Launcher.h"
#include "platform/OleColor.h"
#include "platform/RuntimeError.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

namespace {

struct Shown {
    QWidget window;
    HyperLabel* link;
    Shown()
    {
        window.resize(300, 100);
        link = new HyperLabel(&window, Ambient{QStringLiteral("HyperLabel1"), true});
        link->move(10, 10);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        QTest::mouseMove(&window, QPoint(299, 99));
    }
};

QColor textColour(const HyperLabel& l)
{
    // The colour comes from the inner label's own palette, which is where the link or normal look
    // shows.
    return l.textLabel()->palette().color(QPalette::WindowText);
}

} // namespace

TEST(HyperLabel, HoverColourAndUnderline)
{
    const QColor fore = OleColor::toQColor(OleColor::ButtonText);
    const QColor link = OleColor::toQColor(0xFF0000u); // blue
    ASSERT_NE(fore, link);
    struct Case { bool hover; bool withUrl; bool over; bool linkLook; };
    // The link look is expected when hover is off (always), or when hover is on, a URL is set and
    // the pointer is over. With hover on and no URL the normal look stays.
    const Case cases[] = {
        {true, true, false, false},
        {true, true, true, true},
        {true, false, true, false}, // no URL: no hover effect
        {false, true, false, true},
        {false, false, true, true},
    };
    for (const Case& c : cases) {
        Shown s;
        s.link->setCaption(QStringLiteral("www.example.org"));
        s.link->setHover(c.hover);
        s.link->setUrl(c.withUrl ? QStringLiteral("http://www.example.org") : QString());
        if (c.over)
            QTest::mouseMove(s.link, QPoint(2, 2));
        const QString name = QString("hover=%1 url=%2 over=%3").arg(c.hover).arg(c.withUrl).arg(c.over);
        EXPECT_EQ(textColour(*s.link), c.linkLook ? link : fore) << name.toStdString();
        EXPECT_EQ(s.link->textLabel()->font().underline(), c.linkLook) << name.toStdString();
        if (c.over) {
            QTest::mouseMove(&s.window, QPoint(299, 99));
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(s.link, &leave);
            // After Leave, hover mode goes back to the fore colour; without hover the link colour
            // stays.
            EXPECT_EQ(textColour(*s.link), c.hover ? fore : link) << name.toStdString() << " after leaving";
        }
    }
}

TEST(HyperLabel, ClickRunsBeforeJumpOpenAndAfterJump)
{
    TempProgramFolder folder;
    struct Case { QString url; bool cancel; QStringList opened; };
    const Case cases[] = {
        {QStringLiteral("mailto:a@example.org"), false, {QStringLiteral("mailto:a@example.org")}},
        {QStringLiteral("http://example.org"), true, {}},
        {QString(), false, {}},
        {QStringLiteral("www.example.org"), false, {QStringLiteral("http://www.example.org")}},
        {QStringLiteral("/bin/sh"), false, {}}, // not a web or mail address: not opened
    };
    for (const Case& c : cases) {
        folder.launcher().opened.clear();
        Shown s;
        s.link->setCaption(QStringLiteral("联系我们"));
        s.link->setUrl(c.url);
        QStringList events;
        QObject::connect(s.link, &HyperLabel::BeforeJump, [&](bool& cancel) {
            events << "BeforeJump";
            // cancel is passed by reference; the value set here is what the label reads after
            // BeforeJump.
            cancel = c.cancel;
        });
        QObject::connect(s.link, &HyperLabel::AfterJump, [&] { events << "AfterJump"; });
        QTest::mouseClick(s.link, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_EQ(events, (QStringList{"BeforeJump", "AfterJump"})) << c.url.toStdString();
        EXPECT_EQ(folder.launcher().opened, c.opened) << c.url.toStdString();
    }
}

TEST(HyperLabel, HyperJumpAnswers)
{
    TempProgramFolder folder;
    HyperLabel l;
    // 0 for an empty address, above 32 on success, 32 or less when the file: address is refused or
    // the launcher fails.
    EXPECT_EQ(l.HyperJump(QString()), 0);
    EXPECT_GT(l.HyperJump(QStringLiteral("https://example.org")), 32);
    EXPECT_LE(l.HyperJump(QStringLiteral("file:///etc/passwd")), 32);
    // Setting result to false makes the launcher report failure.
    folder.launcher().result = false;
    EXPECT_LE(l.HyperJump(QStringLiteral("https://example.org")), 32);
}

TEST(HyperLabel, BadStyleOrBackStyleRaises380AndKeepsTheValue)
{
    struct Case { const char* source; std::function<void(HyperLabel&, int)> set; std::function<int(const HyperLabel&)> get; int good; };
    const Case cases[] = {
        {"HyperLabel.Style", [](HyperLabel& l, int v) { l.setStyle(v); }, [](const HyperLabel& l) { return l.style(); }, 1},
        {"HyperLabel.BackStyle", [](HyperLabel& l, int v) { l.setBackStyle(v); }, [](const HyperLabel& l) { return l.backStyle(); }, 0},
    };
    for (const Case& c : cases) {
        HyperLabel l;
        c.set(l, c.good);
        // Both 2 and -1 must throw RuntimeError 380 with the property's source name and leave the
        // good value set before in place.
        for (int bad : {2, -1}) {
            try {
                c.set(l, bad);
                ADD_FAILURE() << c.source << " took " << bad;
            } catch (const RuntimeError& e) {
                EXPECT_EQ(e.number(), 380);
                EXPECT_EQ(e.source(), QString::fromLatin1(c.source));
                EXPECT_EQ(e.description(), QStringLiteral("Illegal Property Value"));
            }
            EXPECT_EQ(c.get(l), c.good) << c.source;
        }
    }
}

TEST(HyperLabel, SizesItselfToTheShownPartAndReportsChanges)
{
    HyperLabel l(nullptr, Ambient{QStringLiteral("HyperLabel1"), true});
    int changes = 0, resized = 0;
    QObject::connect(&l, &HyperLabel::Change, [&] { ++changes; });
    QObject::connect(&l, &HyperLabel::Resized, [&] { ++resized; });
    l.setCaption(QStringLiteral("一段比较长的链接文字"));
    EXPECT_EQ(changes, 1);
    EXPECT_GE(resized, 1);
    // Style 0 sizes the control to the text label. Style 1 sizes it to the picture, and with no
    // picture it is 16 x 16.
    EXPECT_EQ(l.size(), l.textLabel()->size());

    l.setStyle(1);
    EXPECT_EQ(l.size(), QSize(16, 16)) << "nothing set shows the default picture";
    QImage img(40, 24, QImage::Format_ARGB32);
    img.fill(Qt::red);
    l.setPicture(Picture::bitmap(img));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(l.size(), QSize(40, 24));
    l.setPicture(Picture());
    EXPECT_EQ(l.size(), QSize(16, 16));
    // scaleWidth is the width times 15: 16 pixels give 240.
    EXPECT_EQ(l.scaleWidth(), 16 * 15);
}

TEST(HyperLabel, SavedKeysRoundTripWithoutDefaults)
{
    QWidget parent;
    HyperLabel fresh(&parent, Ambient{QStringLiteral("HyperLabel1"), true});
    PropertyBag bag;
    fresh.writeProperties(bag);
    // A new label stores no keys, because all its values equal the bag defaults.
    EXPECT_EQ(bag.size(), 0) << bag.keys().join(",").toStdString();

    HyperLabel set(&parent, Ambient{QStringLiteral("HyperLabel1"), true});
    set.setCaption(QStringLiteral("网站"));
    set.setUrl(QStringLiteral("http://example.org"));
    set.setHover(false);
    set.setLinkColor(0x0000FFu);
    set.setBackStyle(0);
    set.writeProperties(bag);
    HyperLabel back(&parent, Ambient{QStringLiteral("HyperLabel1"), true});
    back.readProperties(PropertyBag::load(bag.save()));
    EXPECT_EQ(back.caption(), QStringLiteral("网站"));
    EXPECT_EQ(back.url(), QStringLiteral("http://example.org"));
    EXPECT_FALSE(back.hover());
    EXPECT_EQ(back.linkColor(), 0x0000FFu);
    EXPECT_EQ(back.backStyle(), 0);
    // Enabled was never changed and reads back true, unlike FlatButton, where a missing Enabled
    // key means disabled.
    EXPECT_TRUE(back.isEnabled());
}

TEST(HyperLabel, AboutGoesThroughTheHook)
{
    HyperLabel l;
    l.About(); // no hook: nothing happens
    int shown = 0;
    HyperLabel::setAboutHandler([&] { ++shown; });
    l.About();
    // Reset to nullptr so the static handler, which captures the local counter, does not outlive
    // this test.
    HyperLabel::setAboutHandler(nullptr);
    EXPECT_EQ(shown, 1);
}

TEST(HyperLabel, SettingAPropertyAnnouncesIt)
{
    QWidget parent;
    HyperLabel l(&parent);
    QStringList names;
    int resized = 0;
    QObject::connect(&l, &HyperLabel::propertyChanged, [&](const QString& n) { names << n; });
    QObject::connect(&l, &HyperLabel::Resized, [&] { ++resized; });
    l.setStyle(0); // the current value: no layout, still announced
    EXPECT_EQ(resized, 0);
    parent.setEnabled(false); // the parent's state is not the control's
    parent.setEnabled(true);
    l.setEnabled(false);
    l.setEnabled(true);
    l.setUrl(QStringLiteral("http://example.org"));
    // Four names only: toggling the parent adds none, and each setEnabled adds one, even the one
    // that restores the starting value.
    EXPECT_EQ(names, (QStringList{"Style", "Enabled", "Enabled", "URL"}));
}
