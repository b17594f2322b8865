/*
 * Tests how a toolbar saves its properties into a PropertyBag and reads them back. Only values
 * that differ from the defaults are written, and a toolbar survives both the byte form and the
 * text form of the bag. Reading ignores key case, clamps the button count and depends on the
 * toolbar's alignment. The text parser rejects the whole input on any bad line. A shipped
 * main-window set loads with the expected buttons, and the inherited Qt setters act like the
 * toolbar's own.
 */
#include "ToolbarFixture.h"

#include <QApplication>
#include <QFile>

#include <functional>
#include <optional>
#include <vector>

namespace {
// The path is built from ENVPRINT_SOURCE_DIR at compile time, so the test reads the copy in the
// source tree.
QString shippedSet()
{
    return QStringLiteral(ENVPRINT_SOURCE_DIR "/data/toolbar/frmmain_ovkToolbar1.bag");
}
}

class PersistTest : public ToolbarTest {
protected:
    // Owns the toolbar made by load. Each load replaces it, so a reference returned earlier is
    // valid only until the next load.
    std::unique_ptr<ovkToolbar> loaded;
    // Size and alignment are set before ReadProperties because reading depends on them. With align
    // 1 the toolbar loads AutoSize off and keeps its 400 width.
    ovkToolbar& load(const PropertyBag& bag, int align = 0, QSize size = QSize(400, 30))
    {
        loaded = std::make_unique<ovkToolbar>();
        loaded->resize(size);
        loaded->SetAlign(align);
        loaded->ReadProperties(bag);
        return *loaded;
    }
};

// A freshly initialised toolbar writes only ButtonCount, as 0. Reading that bag must bring back
// each default checked below.
TEST_F(PersistTest, DefaultControlStoresOnlyTheCount)
{
    auto t = std::make_unique<ovkToolbar>();
    t->resize(400, 30);
    t->InitProperties();
    PropertyBag bag;
    t->WriteProperties(bag);
    EXPECT_EQ(bag.keys(), QStringList{QStringLiteral("ButtonCount")});
    EXPECT_EQ(bag.read(QStringLiteral("ButtonCount")).toInt(), 0);

    ovkToolbar& r = load(bag);
    EXPECT_EQ(r.BorderStyle(), tbbsRaised);
    EXPECT_EQ(r.BackColor(), 0x8000000Fu);
    EXPECT_EQ(r.CaptionOptions(), iftoShowLabels);
    EXPECT_EQ(r.CaptionAlignment(), ifcaCaptionOnRight);
    EXPECT_TRUE(r.DisabledText3D());
    EXPECT_TRUE(r.ShowToolTips());
    EXPECT_TRUE(r.PlaySounds());
    EXPECT_TRUE(r.Enabled());
    EXPECT_EQ(r.Font(), QApplication::font());
    EXPECT_TRUE(r.Redraw);
}

// Ten buttons make indices 1 and 10 both present, so keys such as "ButtonCaption1" and
// "ButtonCaption10" must stay separate entries on both write and read.
TEST_F(PersistTest, RoundTripKeepsButtonsApart)
{
    ovkToolbar& t = make(600, 30);
    t.Redraw = false;
    for (int i = 1; i <= 10; ++i)
        t.AddButtonEx(QStringLiteral("k%1").arg(i), tbbsButton, Picture(), QString(), 0xFF00FF, true,
                      QStringLiteral("c%1").arg(i));
    t.SetButtonStyle(2, tbbsPlaceholder);
    t.SetButtonPlaceholderWidth(2, 12.5f);
    t.SetButtonMaskColor(3, 0x00FF00);
    t.SetButtonPicture(4, Picture::bitmap(testPicture()));
    t.SetButtonPictureOver(4, Picture::icon(testPicture()));
    t.SetButtonPictureDown(4, Picture::empty());
    t.SetButtonGroupID(5, 3);
    t.SetButtonChecked(5, true);
    t.SetButtonEnabled(6, false);
    t.SetButtonVisible(7, false);
    t.SetButtonAlwaysShowCaption(8, true);
    t.SetButtonDescription(9, QStringLiteral("说明"));
    t.SetButtonToolTipText(10, QStringLiteral("提示"));
    t.SetFixedSize(20.5f);
    t.SetBorderStyle(tbbsFrame);
    t.SetHotTracking(true);
    QFont f(QStringLiteral("宋体"), 9);
    t.SetFont(f);
    t.SetToolTipFont(f);
    t.Redraw = true;
    PropertyBag bag;
    t.WriteProperties(bag);

    // Button 1 keeps the magenta default and has no picture, so neither key is written, while
    // button 3's green mask is.
    EXPECT_FALSE(bag.contains(QStringLiteral("ButtonMaskColor1"))) << "magenta is the default";
    EXPECT_TRUE(bag.contains(QStringLiteral("ButtonMaskColor3")));
    EXPECT_EQ(bag.read(QStringLiteral("ButtonCaption1")).toString(), QStringLiteral("c1"));
    EXPECT_EQ(bag.read(QStringLiteral("ButtonCaption10")).toString(), QStringLiteral("c10"));
    EXPECT_FALSE(bag.contains(QStringLiteral("ButtonPicture1")));

    // Through the byte form and through the text form alike.
    bool ok = false;
    // The same bag goes through save and load as bytes, and through saveText and loadText as text.
    // Each must load without error.
    const PropertyBag viaBytes = PropertyBag::load(bag.save(), &ok);
    ASSERT_TRUE(ok);
    const PropertyBag viaText = PropertyBag::loadText(bag.saveText(), QString(), &ok);
    ASSERT_TRUE(ok);
    for (const PropertyBag* b : {&viaBytes, &viaText}) {
        ovkToolbar& r = load(*b);
        EXPECT_EQ(r.ButtonCount(), 10);
        EXPECT_EQ(r.ButtonCaption(1), QStringLiteral("c1"));
        EXPECT_EQ(r.ButtonCaption(10), QStringLiteral("c10"));
        EXPECT_EQ(r.ButtonKey(10), QStringLiteral("k10"));
        EXPECT_EQ(r.ButtonStyle(2), tbbsPlaceholder);
        EXPECT_EQ(r.ButtonPlaceholderWidth(2), 12.5f);
        EXPECT_EQ(r.ButtonMaskColor(1), 0xFF00FFu);
        EXPECT_EQ(r.ButtonMaskColor(3), 0x00FF00u);
        EXPECT_EQ(r.ButtonPicture(4).kind(), Picture::Kind::Bitmap);
        EXPECT_EQ(r.ButtonPicture(4).image().convertToFormat(QImage::Format_RGB32), testPicture());
        EXPECT_EQ(r.ButtonPictureOver(4).kind(), Picture::Kind::Icon);
        EXPECT_EQ(r.ButtonPictureDown(4).kind(), Picture::Kind::Empty);
        EXPECT_TRUE(r.ButtonPicture(1).isNothing());
        EXPECT_EQ(r.ButtonGroupID(5), 3);
        EXPECT_TRUE(r.ButtonChecked(5));
        EXPECT_FALSE(r.ButtonEnabled(6));
        EXPECT_FALSE(r.ButtonVisible(7));
        EXPECT_TRUE(r.ButtonAlwaysShowCaption(8));
        EXPECT_EQ(r.ButtonDescription(9), QStringLiteral("说明"));
        EXPECT_EQ(r.ButtonToolTipText(10), QStringLiteral("提示"));
        EXPECT_EQ(r.FixedSize(), 20.5f);
        EXPECT_EQ(r.BorderStyle(), tbbsFrame);
        EXPECT_TRUE(r.HotTracking());
        EXPECT_EQ(r.FontName(), QStringLiteral("宋体"));
        EXPECT_EQ(r.ToolTipFont().family(), QStringLiteral("宋体"));
        // Writing the reloaded toolbar again must give exactly the original keys, so one read and
        // write adds and drops nothing.
        PropertyBag again;
        r.WriteProperties(again);
        EXPECT_EQ(again.keys(), bag.keys());
    }
}

// Keys are written in mixed case, and ButtonCount says 3 while only buttons 1 and 2 have entries.
TEST_F(PersistTest, ReadingRules)
{
    PropertyBag bag;
    bag.write(QStringLiteral("buttoncount"), 3);
    bag.write(QStringLiteral("AUTOSIZE"), true);
    bag.write(QStringLiteral("buttonkey2"), QStringLiteral("two"));
    bag.write(QStringLiteral("ButtonCaption1"), QStringLiteral("one"));

    ovkToolbar& r = load(bag);
    EXPECT_TRUE(r.AutoSize()) << "key case ignored";
    EXPECT_EQ(r.ButtonKey(2), QStringLiteral("two"));
    // Buttons missing from the set get every default.
    EXPECT_EQ(r.ButtonCount(), 3);
    EXPECT_TRUE(r.ButtonEnabled(3));
    EXPECT_TRUE(r.ButtonVisible(3));
    EXPECT_TRUE(r.ButtonUseMaskColor(3));
    EXPECT_EQ(r.ButtonStyle(3), tbbsButton);
    EXPECT_EQ(r.ButtonMaskColor(3), 0xFF00FFu);
    EXPECT_EQ(r.ButtonCaption(3), QString());

    // Loading the same bag with align 1 turns AutoSize off and leaves the width at 400.
    ovkToolbar& docked = load(bag, 1);
    EXPECT_FALSE(docked.AutoSize()) << "a docked control loads AutoSize off";
    EXPECT_EQ(docked.width(), 400);

    // A count of 99999 is clamped to 32767, and -4 to 0.
    PropertyBag huge;
    huge.write(QStringLiteral("ButtonCount"), 99999);
    EXPECT_EQ(load(huge).ButtonCount(), 32767);
    PropertyBag negative;
    negative.write(QStringLiteral("ButtonCount"), -4);
    EXPECT_EQ(load(negative).ButtonCount(), 0);
}

// Each line breaks one rule: no "=", an unknown type, a bad integer, a bad boolean or a bad
// escape. The Bytes lines name a missing file, a file reached through ".." outside the given base
// folder, or an absolute path. Any one such line fails the whole load and leaves the bag empty.
TEST_F(PersistTest, TextFormRejectsBrokenLines)
{
    const char* broken[] = {"Key String:x", "Key = Nope:1", "Key = Int:x", "Key = Bool:maybe", "Key = String:\\q",
                            "Key = Bytes:@no-such-file", "Key = Bytes:@../toolbar/frmmain_ovkToolbar1.bag",
                            "Key = Bytes:@/etc/hostname"};
    for (const char* line : broken) {
        bool ok = true;
        const PropertyBag bag = PropertyBag::loadText(QByteArray(line) + '\n',
                                                      QStringLiteral(ENVPRINT_SOURCE_DIR "/data/toolbar/pictures"), &ok);
        EXPECT_FALSE(ok) << line;
        EXPECT_EQ(bag.size(), 0) << line;
    }
    bool ok = false;
    // Comment lines, blank lines and CRLF endings are accepted. The space after the colon is
    // dropped, the inner double space stays, and \n becomes a newline. A UInt takes a 0x hex
    // value, and the lookup with "a" finds key "A".
    const PropertyBag bag = PropertyBag::loadText("# note\r\n\r\nA = String: two  words\\n\r\nB = UInt:0x8000000F\n", QString(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(bag.read(QStringLiteral("a")).toString(), QStringLiteral("two  words\n"));
    EXPECT_EQ(bag.read(QStringLiteral("B")).toUInt(), 0x8000000Fu);
}

// Loads the shipped file and builds the main-window toolbar from it inside host.
TEST_F(PersistTest, ShippedMainWindowSet)
{
    bool ok = false;
    const PropertyBag bag = ovkToolbar::LoadSavedSet(shippedSet(), &ok);
    ASSERT_TRUE(ok);
    QWidget host;
    ovkToolbar* t = mainWindowToolbar(host, bag);

    const QStringList keys = {"View", "", "new", "edit", "delete", "", "printset", "preview", "print", "",
                              "printAll", "", "printed", "", "find", "codefind", "", "", "", "web",
                              "mail", "", "content", "", "exit"};
    ASSERT_EQ(t->ButtonCount(), 25);
    for (int i = 1; i <= 25; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t->ButtonKey(i), keys[i - 1]);
        // Button 18 has an empty key but is a placeholder, while the other empty keys are
        // separators.
        const int style = i == 18 ? tbbsPlaceholder : keys[i - 1].isEmpty() ? tbbsSeparator : tbbsButton;
        EXPECT_EQ(t->ButtonStyle(i), style);
        if (style == tbbsButton) {
            EXPECT_EQ(t->ButtonPicture(i).size(), QSize(16, 16));
            EXPECT_FALSE(t->ButtonToolTipText(i).isEmpty());
        }
        // Buttons 1, 5, 8 and 9 start disabled, and every other button starts enabled.
        const bool enabledAtStart = !(i == 1 || i == 5 || i == 8 || i == 9);
        EXPECT_EQ(t->ButtonEnabled(i), enabledAtStart);
    }
    EXPECT_EQ(t->ButtonPlaceholderWidth(18), 110.0f);
    EXPECT_EQ(t->ButtonToolTipText(16), QStringLiteral("邮政编码、区号查询"));
    EXPECT_EQ(t->ButtonToolTipText(8), QStringLiteral("preview"));
    EXPECT_EQ(t->Appearance(), ifcaFlat);
    EXPECT_EQ(t->BorderStyle(), tbbsNone);
    EXPECT_EQ(t->FontName(), QStringLiteral("宋体"));
    EXPECT_EQ(t->FontSize(), 9.0f);
    EXPECT_EQ(t->ToolTipFont().family(), QStringLiteral("宋体"));
    EXPECT_FALSE(t->AutoSize()) << "docked at the top of the main window";
    EXPECT_FALSE(t->PlaySounds()) << "clicks are silent";
    // The key lookup ignores case, so "EXIT" finds "exit" at 25.
    EXPECT_EQ(t->KeyToIndex(QStringLiteral("EXIT")), 25);

    // Undocked, it sizes itself to its buttons.
    auto* free = new ovkToolbar(&host);
    free->resize(900, 30);
    free->ReadProperties(bag);
    EXPECT_TRUE(free->AutoSize());
    // 15 buttons of 26, 9 separators of 6, a placeholder of 110, insets 2 + 2.
    EXPECT_EQ(free->width(), 15 * 26 + 9 * 6 + 110 + 4);
}

// Disabling the parent leaves Enabled true, and the true default is not written. After
// SetEnabled(false) the value is written. Reading it with a default of true and getting false
// proves the entry is present.
TEST_F(PersistTest, EnabledIsTheControlsOwnState)
{
    QWidget host;
    auto* t = new ovkToolbar(&host);
    t->resize(100, 30);
    t->InitProperties();
    host.setEnabled(false);
    EXPECT_TRUE(t->Enabled());
    PropertyBag bag;
    t->WriteProperties(bag);
    EXPECT_FALSE(bag.contains(QStringLiteral("Enabled")));
    t->SetEnabled(false);
    bag.clear();
    t->WriteProperties(bag);
    EXPECT_EQ(bag.read(QStringLiteral("Enabled"), true).toBool(), false);
    EXPECT_FALSE(load(bag).Enabled());
}

// The cases come in pairs with the same notice. The first of each pair stores its redrawn surface,
// and the second must match it pixel for pixel. Each change must raise exactly one notice.
TEST_F(PersistTest, InheritedSettersActAsTheToolbarsOwn)
{
    // Either setter redraws and tells the host; the caption's pixels follow the new state.
    struct Case {
        const char* name;
        std::function<void(ovkToolbar&)> change;
        QString notice;
    };
    const QFont big(QStringLiteral("宋体"), 20, QFont::Bold);
    const std::vector<Case> cases = {
        {"setFont", [&](ovkToolbar& t) { t.setFont(big); }, QStringLiteral("Font")},
        {"SetFont", [&](ovkToolbar& t) { t.SetFont(big); }, QStringLiteral("Font")},
        {"setEnabled", [](ovkToolbar& t) { t.setEnabled(false); }, QStringLiteral("State")},
        {"SetEnabled", [](ovkToolbar& t) { t.SetEnabled(false); }, QStringLiteral("State")},
    };
    std::optional<QImage> fontSurface, enabledSurface;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ovkToolbar& t = make(300, 40);
        t.AddButtonEx(QStringLiteral("a"), tbbsButton, Picture(), QString(), 0xFF00FF, true, QStringLiteral("查找"));
        const QImage before = t.surface().copy();
        notices.clear();
        c.change(t);
        EXPECT_EQ(notices, QStringList{c.notice});
        EXPECT_NE(t.surface(), before) << "redrawn";
        std::optional<QImage>& same = c.notice == QStringLiteral("Font") ? fontSurface : enabledSurface;
        if (same)
            EXPECT_EQ(t.surface(), *same) << "both setters draw the same";
        else
            same = t.surface().copy();
    }
}
