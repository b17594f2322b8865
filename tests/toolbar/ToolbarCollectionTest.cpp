/*
 * Tests ovkToolbar's button collection: adding, deleting and moving buttons, error numbers with
 * their source names, live button records, the 32767-button limit, and check groups with
 * ForceClick. It also checks which setters repaint which buttons, redraw the whole control or send
 * property notices. The CollectionTest fixture builds five buttons with keys A..E. Its stale()
 * switches the back colour to kStale without drawing, so the buttons a call repaints show kStale.
 * events records ButtonClick and propertyChanged signals, and the fixture's notices list gets each
 * case's notices.
 */
#include "ToolbarFixture.h"

#include "platform/RuntimeError.h"

namespace {
// This is a back colour no other drawing here produces, so a pixel holding it was painted after
// stale().
const QRgb kStale = rgb(1, 2, 3);
}

// Five buttons A..E with captions; `stale()` changes the back colour without drawing, so the
// pixels tell which parts a later call repainted.
class CollectionTest : public ToolbarTest {
protected:
    QStringList events;

    ovkToolbar& five()
    {
        // Redraw is off while the buttons are added, so the toolbar draws once, at the Refresh.
        // Clearing notices afterwards keeps the five adds' notices out of every test.
        ovkToolbar& t = make(400, 30);
        t.Redraw = false;
        for (const char* k : {"A", "B", "C", "D", "E"})
            t.AddButtonEx(QString::fromLatin1(k), tbbsButton, Picture(), QString(), 0xFF00FF, true,
                          QString::fromLatin1(k));
        t.Redraw = true;
        t.Refresh();
        QObject::connect(&t, &ovkToolbar::ButtonClick, [this](int i, const QString& k) {
            events << QStringLiteral("ButtonClick:%1:%2").arg(i).arg(k);
        });
        QObject::connect(&t, &ovkToolbar::propertyChanged, [this](const QString& n) { events << n; });
        notices.clear();
        return t;
    }
    QString keys()
    {
        // Positions are 1-based, so the result reads as the keys in button order, as in "ABCDE".
        QString s;
        for (int i = 1; i <= tb->ButtonCount(); ++i)
            s += tb->ButtonKey(i);
        return s;
    }
    void stale()
    {
        // With Redraw off the back colour changes without painting, so no pixel holds kStale until
        // a later call repaints. Events and notices are cleared so that only the call under test
        // is recorded.
        tb->Redraw = false;
        tb->SetBackColor(ole(1, 2, 3));
        tb->Redraw = true;
        notices.clear();
        events.clear();
    }
    // Which buttons (by the pixel just inside their edge) were repainted since stale().
    QString repainted()
    {
        QString s;
        for (int i = 1; i <= tb->ButtonCount(); ++i) {
            auto b = tb->Button(i);
            if (!b->Visible)
                continue;
            // Three pixels in from the button's top-left corner lies inside its face, which a
            // repaint of the button covers. The result lists repainted positions as digits, such
            // as "1345".
            const int x = qRound(b->ClientLeft) + 3, y = qRound(b->ClientTop) + 3;
            if (at(x, y) == kStale)
                s += QString::number(i);
        }
        return s;
    }
    // The empty end of the toolbar is drawn only by a full refresh.
    bool fullRefresh() { return at(390, 10) == kStale; }
};

TEST_F(CollectionTest, AddDeleteSwapTable)
{
    struct Case {
        const char* name;
        std::function<int(ovkToolbar&)> op;
        QString keys;
        int result;
    };
    // A swap moves one button and shifts the ones between, and it returns the destination. For
    // swap 2 to 4, B leaves position 2, C and D move up, and "ACDBE" results. Keys match
    // case-insensitively, so "e" finds E. Delete returns the new count, and add returns the new
    // position.
    const std::vector<Case> cases = {
        {"swap 2 to 4", [](ovkToolbar& t) { return t.SwapButton(2, 4); }, "ACDBE", 4},
        {"swap 4 to 2", [](ovkToolbar& t) { return t.SwapButton(4, 2); }, "ADBCE", 2},
        {"swap 3 with 3", [](ovkToolbar& t) { return t.SwapButton(3, 3); }, "ABCDE", 3},
        {"swap by key", [](ovkToolbar& t) { return t.SwapButton(QStringLiteral("e"), 1); }, "EABCD", 1},
        {"delete 2", [](ovkToolbar& t) { return t.DeleteButton(2); }, "ACDE", 4},
        {"delete by key", [](ovkToolbar& t) { return t.DeleteButton(QStringLiteral("e")); }, "ABCD", 4},
        {"add", [](ovkToolbar& t) { return t.AddButtonEx(QStringLiteral("F")); }, "ABCDEF", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        five();
        EXPECT_EQ(c.op(*tb), c.result);
        EXPECT_EQ(keys(), c.keys);
        EXPECT_EQ(tb->ButtonCaption(1), QString(c.keys[0])) << "records move whole";
    }
    // Deleting sends the count notice; swapping sends none.
    five();
    // Moving buttons keeps the count and sends no notice, while deleting sends "ButtonCount".
    tb->SwapButton(1, 2);
    EXPECT_TRUE(notices.isEmpty());
    tb->DeleteButton(1);
    EXPECT_EQ(notices, QStringList{QStringLiteral("ButtonCount")});
}

TEST_F(CollectionTest, ErrorTable)
{
    struct Case {
        const char* name;
        std::function<void(ovkToolbar&)> op;
        long number;
        const char* proc;
    };
    // Positions outside 1..5 give 380 for delete and swap, and 9 for reads and ForceClick. An
    // unknown key gives 35601 from KeyToIndex, and 70000 gives overflow 6 from KeyToIndex as well.
    // The source must end with "ovkToolbar:" and the procedure name.
    const std::vector<Case> cases = {
        {"delete 0", [](ovkToolbar& t) { t.DeleteButton(0); }, 380, "DeleteButton"},
        {"delete past the end", [](ovkToolbar& t) { t.DeleteButton(6); }, 380, "DeleteButton"},
        {"swap from 0", [](ovkToolbar& t) { t.SwapButton(0, 2); }, 380, "SwapButton"},
        {"swap past the end", [](ovkToolbar& t) { t.SwapButton(1, 6); }, 380, "SwapButton"},
        {"unknown key", [](ovkToolbar& t) { t.SetButtonEnabled(QStringLiteral("zz"), false); }, 35601, "KeyToIndex"},
        {"caption past the end", [](ovkToolbar& t) { t.ButtonCaption(6); }, 9, "ButtonCaption"},
        {"record past the end", [](ovkToolbar& t) { t.Button(6); }, 9, "Button"},
        {"index overflow", [](ovkToolbar& t) { t.ButtonCaption(70000); }, 6, "KeyToIndex"},
        {"force click outside", [](ovkToolbar& t) { t.ForceClick(9); }, 9, "ForceClick"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        five();
        try {
            c.op(*tb);
            ADD_FAILURE() << "no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_TRUE(e.source().endsWith(QStringLiteral("ovkToolbar:") + QLatin1String(c.proc)))
                << e.source().toStdString();
        }
        // A failing call must leave the order as it was and send no count notice.
        EXPECT_EQ(keys(), QStringLiteral("ABCDE")) << "nothing changed";
        EXPECT_FALSE(notices.contains(QStringLiteral("ButtonCount")));
    }
}

TEST_F(CollectionTest, RecordsAndGeometry)
{
    ovkToolbar& t = make(400, 28);
    EXPECT_EQ(t.AddButtonEx(QStringLiteral("print")), 1);
    EXPECT_EQ(t.KeyToIndex(QStringLiteral("PRINT")), 1);
    // 24 pixels at 15 twips a pixel is 360, and the left edge of 30 twips is 2 pixels.
    EXPECT_EQ(t.ButtonClientWidth(1), 360.0f) << "24 px at 15 twips a pixel";
    EXPECT_EQ(t.ButtonClientLeft(1), 30.0f);
    t.AddButtonEx(QStringLiteral("exit"));
    // A record taken earlier stays usable after its button is deleted.
    auto kept = t.Button(QStringLiteral("exit"));
    t.DeleteButton(2);
    EXPECT_EQ(kept->Key, QStringLiteral("exit"));
    // The button record is live, and quiet.
    notices.clear();
    // Writing through the record changes what ButtonCaption reads, but it sends no notice.
    t.Button(1)->Caption = QStringLiteral("x");
    EXPECT_EQ(t.ButtonCaption(1), QStringLiteral("x"));
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(CollectionTest, AddingPastTheLimitOverflows)
{
    ovkToolbar& t = make(400, 30);
    // Redraw stays off, so the 32767 adds draw nothing. The 32768th add must fail with overflow 6
    // and leave the count at 32767.
    t.Redraw = false;
    for (int i = 0; i < 32767; ++i)
        t.AddButtonEx();
    try {
        t.AddButtonEx();
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 6);
    }
    EXPECT_EQ(t.ButtonCount(), 32767);
}

TEST_F(CollectionTest, PerButtonLetsRepaintAndNotify)
{
    struct Case {
        const char* name;
        std::function<void(ovkToolbar&)> op;
        QString repainted;   // buttons repainted one by one
        bool relayout;       // the whole control drawn again
        QStringList notices;
    };
    // Picture and state changes repaint only their own button, and "unchanged" cases send nothing.
    // Caption, style, always-show-caption and visibility relayout the whole control. Key, group,
    // tip and description repaint nothing. For visible, button 2 is hidden, so repainted() skips
    // it and reads "1345". The checked and over/down picture notices carry the button's position.
    const std::vector<Case> cases = {
        {"enabled off", [](ovkToolbar& t) { t.SetButtonEnabled(3, false); }, "3", false, {"ButtonEnabled"}},
        {"enabled unchanged", [](ovkToolbar& t) { t.SetButtonEnabled(3, true); }, "", false, {}},
        {"checked sends its position", [](ovkToolbar& t) { t.SetButtonChecked(2, true); }, "2", false, {"ButtonChecked2"}},
        {"mask colour", [](ovkToolbar& t) { t.SetButtonMaskColor(4, 0xFF); }, "4", false, {"ButtonMaskColor"}},
        {"mask colour unchanged", [](ovkToolbar& t) { t.SetButtonMaskColor(4, 0xFF00FF); }, "", false, {}},
        {"use mask colour", [](ovkToolbar& t) { t.SetButtonUseMaskColor(1, false); }, "1", false, {"ButtonUseMaskColor"}},
        {"picture over", [](ovkToolbar& t) { t.SetButtonPictureOver(3, Picture()); }, "3", false, {"ButtonPictureOver3"}},
        {"picture down", [](ovkToolbar& t) { t.SetButtonPictureDown(5, Picture()); }, "5", false, {"ButtonPictureDown5"}},
        {"picture", [](ovkToolbar& t) { t.SetButtonPicture(5, Picture()); }, "5", false, {"ButtonPicture"}},
        {"caption", [](ovkToolbar& t) { t.SetButtonCaption(1, QStringLiteral("AA")); }, "12345", true, {"ButtonCaption"}},
        {"style", [](ovkToolbar& t) { t.SetButtonStyle(2, tbbsButton); }, "12345", true, {"ButtonStyle"}},
        {"key", [](ovkToolbar& t) { t.SetButtonKey(2, QStringLiteral("k")); }, "", false, {"ButtonKey"}},
        {"group", [](ovkToolbar& t) { t.SetButtonGroupID(2, 3); }, "", false, {"ButtonGroupID"}},
        {"tip", [](ovkToolbar& t) { t.SetButtonToolTipText(2, QStringLiteral("t")); }, "", false, {"ButtonToolTipText"}},
        {"description", [](ovkToolbar& t) { t.SetButtonDescription(2, QStringLiteral("d")); }, "", false, {"ButtonDescription"}},
        {"always show caption", [](ovkToolbar& t) { t.SetButtonAlwaysShowCaption(2, true); }, "12345", true,
         {"ButtonAlwaysShowCaption"}},
        {"visible", [](ovkToolbar& t) { t.SetButtonVisible(2, false); }, "1345", true, {"ButtonVisible"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        five();
        stale();
        c.op(*tb);
        EXPECT_EQ(repainted(), c.repainted);
        EXPECT_EQ(fullRefresh(), c.relayout);
        EXPECT_EQ(notices, c.notices);
    }
}

TEST_F(CollectionTest, InvisibleButtonStoresWithoutLayout)
{
    five();
    // Button 2 is hidden before the changes, so its style and width are stored and noticed without
    // a relayout.
    tb->SetButtonVisible(2, false);
    stale();
    tb->SetButtonStyle(2, tbbsSeparator);
    tb->SetButtonPlaceholderWidth(2, 50);
    EXPECT_FALSE(fullRefresh());
    EXPECT_EQ(notices, (QStringList{"ButtonStyle", "ButtonPlaceholderWidth"}));
    EXPECT_EQ(tb->ButtonStyle(2), tbbsSeparator);
    EXPECT_EQ(tb->ButtonPlaceholderWidth(2), 50.0f);
}

TEST_F(CollectionTest, CheckingLeavesTheGroupAlone)
{
    five();
    tb->SetButtonGroupID(2, 1);
    tb->SetButtonGroupID(4, 1);
    tb->SetButtonChecked(4, true);
    // Checking 2 after 4 in group 1 leaves 4 checked too. The group reports 4, the later position,
    // even though 2 was checked after it. A group no button belongs to reports 0.
    tb->SetButtonChecked(2, true);
    EXPECT_TRUE(tb->ButtonChecked(4));
    EXPECT_EQ(tb->CurrentGroupID(1), 4) << "the last checked position wins";
    EXPECT_EQ(tb->CurrentGroupID(7), 0);
}

TEST_F(CollectionTest, ControlWideLetsNoticeAndRedraw)
{
    struct Case {
        const char* name;
        std::function<void(ovkToolbar&)> op;
        QString repainted;
        bool full;
        QStringList notices;
    };
    // With 2 checked, 3 disabled and 4 without a caption, text colour repaints the captioned
    // buttons 1, 2, 3 and 5. Disabled colour repaints only 3, and solid checked only 2. Every font
    // property sends the single notice "Font". Separators on the standard look draw nothing.
    const std::vector<Case> cases = {
        {"caption options", [](ovkToolbar& t) { t.SetCaptionOptions(iftoNoLabels); }, "12345", true, {"TextOptions"}},
        {"enabled", [](ovkToolbar& t) { t.SetEnabled(false); }, "12345", true, {"State"}},
        {"font name", [](ovkToolbar& t) { t.SetFontName(QStringLiteral("Sans")); }, "12345", true, {"Font"}},
        {"font bold", [](ovkToolbar& t) { t.SetFontBold(true); }, "12345", true, {"Font"}},
        {"font italic", [](ovkToolbar& t) { t.SetFontItalic(true); }, "12345", true, {"Font"}},
        {"font underline", [](ovkToolbar& t) { t.SetFontUnderline(true); }, "12345", true, {"Font"}},
        {"font strikethrough", [](ovkToolbar& t) { t.SetFontStrikethru(true); }, "12345", true, {"Font"}},
        {"font size", [](ovkToolbar& t) { t.SetFontSize(12); }, "12345", true, {"Font"}},
        {"separators, standard look", [](ovkToolbar& t) { t.SetShowSeparators(true); }, "", false, {"ShowSeparators"}},
        {"tips", [](ovkToolbar& t) { t.SetShowToolTips(false); }, "", false, {"ShowToolTips"}},
        {"hot tracking", [](ovkToolbar& t) { t.SetHotTracking(true); }, "", false, {"HotTracking"}},
        {"hot tracking colour", [](ovkToolbar& t) { t.SetHotTrackingColor(0xFF); }, "", false, {"HotTrackingColor"}},
        {"text colour: every captioned button", [](ovkToolbar& t) { t.SetTextColor(0xFF); }, "1235", false, {"TextColor"}},
        {"disabled colour: disabled captioned buttons", [](ovkToolbar& t) { t.SetTextDisabledColor(0xFF); }, "3", false,
         {"TextDisabledColor"}},
        {"solid checked: checked buttons", [](ovkToolbar& t) { t.SetSolidChecked(true); }, "2", false, {"SolidChecked"}},
        {"gap", [](ovkToolbar& t) { t.SetButtonGap(2); }, "12345", true, {"ButtonGap"}},
        {"bold on checked", [](ovkToolbar& t) { t.SetBoldOnChecked(true); }, "12345", true, {"BoldOnChecked"}},
        {"alignment", [](ovkToolbar& t) { t.SetCaptionAlignment(ifcaCaptionOnBottom); }, "12345", true, {"CaptionAlignment"}},
        {"disabled 3-D", [](ovkToolbar& t) { t.SetDisabledText3D(false); }, "12345", true, {"DisabledText3D"}},
        {"appearance", [](ovkToolbar& t) { t.SetAppearance(ifcaFlat); }, "12345", true, {"Appearance"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        five();
        // 2 checked, 3 disabled, 4 without caption
        tb->SetButtonChecked(2, true);
        tb->SetButtonEnabled(3, false);
        tb->SetButtonCaption(4, QString());
        stale();
        c.op(*tb);
        EXPECT_EQ(repainted(), c.repainted);
        EXPECT_EQ(fullRefresh(), c.full);
        EXPECT_EQ(notices, c.notices);
    }
    // Separators redraw on a flat toolbar.
    five();
    tb->SetAppearance(ifcaFlat);
    stale();
    tb->SetShowSeparators(true);
    EXPECT_TRUE(fullRefresh());
}

TEST_F(CollectionTest, ForceClickTable)
{
    struct Case {
        const char* name;
        QVariant index;
        QStringList expected;
    };
    // 1 and 3 in group 4, 3 checked; 2 disabled in group 4; 5 in no group.
    const std::vector<Case> cases = {
        {"grouped: click first, then the group", 1, {"ButtonClick:1:A", "ButtonChecked3", "ButtonChecked1"}},
        {"already checked: no notice", 3, {"ButtonClick:3:C"}},
        {"disabled still clicks and checks", QStringLiteral("b"), {"ButtonClick:2:B", "ButtonChecked3", "ButtonChecked2"}},
        {"no group", 5, {"ButtonClick:5:E"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        five();
        tb->SetButtonGroupID(1, 4);
        tb->SetButtonGroupID(2, 4);
        tb->SetButtonGroupID(3, 4);
        tb->SetButtonEnabled(2, false);
        tb->SetButtonChecked(3, true);
        events.clear();
        tb->ForceClick(c.index);
        EXPECT_EQ(events, c.expected);
    }
}

TEST_F(CollectionTest, PictureSizes)
{
    five();
    QImage wide(24, 10, QImage::Format_RGB32);
    wide.fill(Qt::red);
    tb->SetButtonPicture(1, Picture::bitmap(testPicture()));
    tb->SetButtonPicture(3, Picture::bitmap(wide));
    tb->SetButtonVisible(3, false);
    // Index 0 takes the largest width and height over all buttons, hidden ones included. That
    // gives 24 from the wide picture and 16 from the fixture picture, over wide's 10. Here 1 and 7
    // both report 0.
    EXPECT_EQ(tb->PictureWidth(0), 24.0f) << "invisible buttons count";
    EXPECT_EQ(tb->PictureHeight(0), 16.0f);
    EXPECT_EQ(tb->PictureWidth(1), 0.0f);
    EXPECT_EQ(tb->PictureWidth(7), 0.0f);
}
