/*
 * Checks the toolbar's geometry and painting: button rectangles per style and orientation,
 * AutoSize, caption widths, separator lines, border pixels and insets, setter rules, hit testing,
 * deferred drawing under Redraw, and very large fixed sizes. Most cases build a toolbar with make,
 * turn Redraw off while adding buttons and options, then turn it on and call Refresh once, so the
 * rectangles read afterwards come from one layout pass. Positions are read from each button's
 * Client fields and colours through at on the surface.
 */
#include "ToolbarFixture.h"

#include "platform/RuntimeError.h"

#include <QElapsedTimer>
#include <QFontMetricsF>

namespace {
struct Rect {
    float l, t, w, h;
};

// Collects the client rectangles of buttons 1 through ButtonCount in order, so entry 0 of the
// result is button 1.
std::vector<Rect> rects(ovkToolbar& tb)
{
    std::vector<Rect> out;
    for (int i = 1; i <= tb.ButtonCount(); ++i) {
        auto b = tb.Button(i);
        out.push_back({b->ClientLeft, b->ClientTop, b->ClientWidth, b->ClientHeight});
    }
    return out;
}
}

TEST_F(ToolbarTest, LayoutTable)
{
    struct Case {
        const char* name;
        int w, h;
        std::vector<int> styles;      // button styles
        std::vector<float> widths;    // placeholder widths
        int toolbarStyle;
        float fixedSize;
        std::vector<Rect> expected;
    };
    // In a 30-high bar a button is 26 square (30 minus a 2-pixel inset on each side). A row steps
    // by 26 (2, 28, 54), while a column steps by 28 because each later button also gets the top
    // inset (2, 30, 58). Per the case names, style 2 gives a 6-wide separator and style 0 a
    // placeholder that is square at width 0 or keeps 110. Under tbtsFixed every style takes the
    // fixed width of 20.
    const std::vector<Case> cases = {
        {"horizontal row", 400, 30, {1, 1, 1}, {0, 0, 0}, tbtsVariable, 0,
         {{2, 2, 26, 26}, {28, 2, 26, 26}, {54, 2, 26, 26}}},
        {"vertical column, top inset between buttons", 30, 400, {1, 1, 1}, {0, 0, 0}, tbtsVariable, 0,
         {{2, 2, 26, 26}, {2, 30, 26, 26}, {2, 58, 26, 26}}},
        {"separator 6, placeholder 0 square, placeholder 110", 400, 30, {1, 2, 0, 0}, {0, 0, 0, 110},
         tbtsVariable, 0, {{2, 2, 26, 26}, {28, 2, 6, 26}, {34, 2, 26, 26}, {60, 2, 110, 26}}},
        {"fixed size applies to every style", 400, 30, {1, 2, 0}, {0, 0, 110}, tbtsFixed, 20,
         {{2, 2, 20, 26}, {22, 2, 20, 26}, {42, 2, 20, 26}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ovkToolbar& t = make(c.w, c.h);
        // Redraw stays off while the buttons and options go in, so the layout checked below comes
        // from the single Refresh.
        t.Redraw = false;
        for (size_t i = 0; i < c.styles.size(); ++i)
            t.AddButtonEx(QString(), c.styles[i], Picture(), QString(), 0xFF00FF, true, QString(), false, true,
                          c.widths[i]);
        // The variable cases pass a fixed size of 0, which only matters when the style is
        // tbtsFixed.
        t.SetStyle(c.toolbarStyle);
        t.SetFixedSize(c.fixedSize);
        t.Redraw = true;
        t.Refresh();
        const auto got = rects(t);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].l, c.expected[i].l) << "button " << i + 1;
            EXPECT_EQ(got[i].t, c.expected[i].t) << "button " << i + 1;
            EXPECT_EQ(got[i].w, c.expected[i].w) << "button " << i + 1;
            EXPECT_EQ(got[i].h, c.expected[i].h) << "button " << i + 1;
        }
    }
}

TEST_F(ToolbarTest, AutoSizeSetsOnlyTheLengthOnceAndNeverWhenDocked)
{
    ovkToolbar& t = make(400, 30);
    for (int i = 0; i < 3; ++i)
        t.AddButton();
    t.SetAutoSize(true);
    // Three 26-wide buttons end at 2 + 78 = 80, and the 2-pixel far inset makes 82. Only the
    // length along the row changes; the height stays 30.
    EXPECT_EQ(t.width(), 82);
    EXPECT_EQ(t.height(), 30);

    ovkToolbar& v = make(30, 400);
    for (int i = 0; i < 3; ++i)
        v.AddButton();
    v.SetAutoSize(true);
    EXPECT_EQ(v.width(), 30);
    EXPECT_EQ(v.height(), 86); // 58 + 26 + the top inset

    // Docked after sizing: later changes never resize it; AutoSize cannot be turned on again.
    ovkToolbar& d = make(400, 30);
    d.AddButton();
    d.SetAutoSize(true);
    // One button needs 2 + 26 + 2 = 30.
    EXPECT_EQ(d.width(), 30);
    d.SetAlign(1);
    d.AddButton();
    // After SetAlign, adding a button leaves the width where AutoSize put it.
    EXPECT_EQ(d.width(), 30);
    d.SetAutoSize(false);
    try {
        d.SetAutoSize(true);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        // Turning AutoSize back on while aligned is refused with kObjectError + 1 and this
        // message, and the property stays false.
        EXPECT_EQ(e.number(), RuntimeError::kObjectError + 1);
        EXPECT_EQ(e.description(), QStringLiteral("AutoSize property cannot be set to True when Align property is set."));
    }
    EXPECT_FALSE(d.AutoSize());

    // No visible button: shrinks to nothing once.
    ovkToolbar& e = make(400, 30);
    e.AddButton();
    e.SetButtonVisible(1, false);
    e.SetAutoSize(true);
    // With its only button hidden, the toolbar's length drops to 0.
    EXPECT_EQ(e.width(), 0);
}

TEST_F(ToolbarTest, CaptionWidthsFollowOptionsAndBold)
{
    ovkToolbar& t = make(600, 30);
    t.Redraw = false;
    t.AddButtonEx("a", tbbsButton, Picture(), QString(), 0xFF00FF, true, QStringLiteral("打印"));
    t.AddButtonEx("b", tbbsButton, Picture(), QString(), 0xFF00FF, true, QStringLiteral("Wide caption"));
    t.AddButtonEx("c", tbbsButton, Picture(), QString(), 0xFF00FF, true, QString());
    t.SetButtonAlwaysShowCaption(2, true);
    t.Redraw = true;
    t.Refresh();
    const QFont plain = t.font();
    QFont bold = plain;
    bold.setBold(true);
    const QImage& s = t.surface();
    // Expected width of a captioned horizontal button: the 26-pixel square, plus the caption's
    // advance measured for the surface device, plus 5.
    auto width = [&](const QFont& f, const QString& text) { return 26 + float(QFontMetricsF(f, &s).horizontalAdvance(text)) + 5; };

    EXPECT_FLOAT_EQ(t.Button(1)->ClientWidth, width(plain, QStringLiteral("打印")));
    // Button 3 has no caption, so it stays square.
    EXPECT_FLOAT_EQ(t.Button(3)->ClientWidth, 26);

    // iftoNoLabels hides every caption, even on button 2, which has AlwaysShowCaption set.
    t.SetCaptionOptions(iftoNoLabels);
    EXPECT_FLOAT_EQ(t.Button(1)->ClientWidth, 26);
    EXPECT_FLOAT_EQ(t.Button(2)->ClientWidth, 26);

    // iftoSelectedLabels shows only the captions of buttons with AlwaysShowCaption, so button 2 is
    // wide and button 1 is square.
    t.SetCaptionOptions(iftoSelectedLabels);
    EXPECT_FLOAT_EQ(t.Button(1)->ClientWidth, 26);
    EXPECT_FLOAT_EQ(t.Button(2)->ClientWidth, width(plain, QStringLiteral("Wide caption")));

    // Bold measuring: an unchecked button is already as wide as it will be when checked.
    t.SetCaptionOptions(iftoShowLabels);
    t.SetBoldOnChecked(true);
    const float unchecked = t.Button(2)->ClientWidth;
    // With BoldOnChecked, an unchecked button is already measured in bold, so checking it later
    // does not shift the buttons after it.
    EXPECT_FLOAT_EQ(unchecked, width(bold, QStringLiteral("Wide caption")));
    t.SetButtonChecked(2, true);
    t.Refresh();
    EXPECT_FLOAT_EQ(t.Button(2)->ClientWidth, unchecked);

    // Vertical: caption width + 3 along the column.
    ovkToolbar& v = make(30, 600);
    v.AddButtonEx("a", tbbsButton, Picture(), QString(), 0xFF00FF, true, QStringLiteral("查找"));
    // In a column the caption lengthens the button downwards by its advance plus 3, while the
    // width stays at the column's 26.
    EXPECT_FLOAT_EQ(v.Button(1)->ClientHeight, 26 + float(QFontMetricsF(v.font(), &v.surface()).horizontalAdvance(QStringLiteral("查找"))) + 3);
    EXPECT_GT(v.Button(1)->ClientHeight, v.Button(1)->ClientWidth);
}

TEST_F(ToolbarTest, SeparatorLinesInGaps)
{
    struct Case {
        int gap;
        int appearance;
        bool show;
        bool lines;
    };
    const Case cases[] = {
        {3, ifcaFlat, true, false},
        {4, ifcaFlat, true, true},
        {4, ifcaStandard, true, false},
        {4, ifcaFlat, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gap " << c.gap << " appearance " << c.appearance << " show " << c.show);
        ovkToolbar& t = make(400, 30);
        t.AddButton();
        t.AddButton();
        t.SetAppearance(c.appearance);
        t.SetButtonGap(static_cast<qint16>(c.gap));
        t.SetShowSeparators(c.show);
        // button 1 spans x 2..27; m = gap/2 - 1 past its edge
        const int m = c.gap / 2 - 1;
        // m is gap / 2 - 1, so a gap of 4 puts the shadow at x 29 and the highlight at 30, and a
        // gap of 3 gives m = 0. Lines are expected only with a gap of at least 4, the flat
        // appearance and ShowSeparators on.
        if (c.lines) {
            // The shadow line runs the full button height, from y 2 down to y 27.
            EXPECT_EQ(at(28 + m, 2), shadow());
            EXPECT_EQ(at(28 + m + 1, 2), high());
            EXPECT_EQ(at(28 + m, 27), shadow());
        } else {
            // Without lines, both columns just past button 1's edge show the background at mid
            // height.
            EXPECT_EQ(at(28 + std::max(m, 0), 10), back());
            EXPECT_EQ(at(28 + std::max(m, 0) + 1, 10), back());
        }
    }
}

TEST_F(ToolbarTest, BorderPixelsPerStyle)
{
    // W = 40, H = 20; (x, y, expected) per style.
    struct Px {
        int x, y;
        QRgb c;
    };
    struct Case {
        int style;
        std::vector<Px> pixels;
    };
    // Raised puts the highlight on the top and left and the shadow on the bottom and right, with
    // the shadow taking the top-right and bottom-left corners. Frame is a shadow rectangle at
    // 0..38 with a highlight rectangle one pixel further in and down. The button styles add a
    // second ring of highDark and shadow inside an outer ring of highlight and shadowDark.
    const std::vector<Case> cases = {
        {tbbsNone, {{0, 0, back()}, {39, 19, back()}}},
        {tbbsRaised, {{0, 0, high()}, {38, 0, high()}, {39, 0, shadow()}, {0, 19, shadow()}, {39, 19, shadow()},
                      {0, 18, high()}, {1, 1, back()}}},
        {tbbsInset, {{0, 0, shadow()}, {39, 0, high()}, {0, 19, high()}, {39, 19, high()}, {0, 18, shadow()}}},
        {tbbsFrame, {{0, 0, shadow()}, {38, 0, shadow()}, {39, 0, back()}, {39, 1, high()}, {1, 1, high()}, {38, 18, shadow()},
                     {39, 19, high()}, {2, 2, back()}}},
        {tbbsRaisedButton, {{0, 0, high()}, {0, 18, high()}, {0, 19, shadowDark()}, {39, 1, shadowDark()},
                            {39, 0, high()}, {1, 1, highDark()}, {38, 18, shadow()}, {2, 2, back()}}},
        {tbbsInsetButton, {{0, 0, shadow()}, {39, 19, high()}, {1, 1, shadowDark()}, {38, 18, highDark()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "border style " << c.style);
        ovkToolbar& t = make(40, 20);
        // Pixels are read straight after the setter without a Refresh, so setting the border style
        // repaints on its own.
        t.SetBorderStyle(c.style);
        for (const Px& p : c.pixels)
            EXPECT_EQ(at(p.x, p.y), p.c) << "at " << p.x << "," << p.y;
    }
    // Insets: 2 by default and for style 0; 3 with the button-style borders and a doubled top.
    ovkToolbar& t = make(40, 20);
    t.SetBorderStyle(tbbsNone);
    // With a doubled top border, BorderInset(1) grows to 3 while BorderInset(3) stays 2.
    EXPECT_EQ(t.BorderInset(0), 2);
    t.SetBorderStyle(tbbsRaisedButton);
    EXPECT_EQ(t.BorderInset(0), 3);
    t.SetBorderStyle(tbbsRaised);
    t.SetDoubleTopBorder(true);
    EXPECT_EQ(t.BorderInset(1), 3);
    EXPECT_EQ(t.BorderInset(3), 2);
}

TEST_F(ToolbarTest, BorderStyleSetterRules)
{
    ovkToolbar& t = make(40, 20);
    t.SetBorderLeft(false);
    t.SetDoubleBottomBorder(true);
    notices.clear();
    try {
        // 6 is outside the styles, so the setter raises error 380 with the member as source. The
        // style keeps its value from make, tbbsRaised, yet a BorderStyle notice is still sent.
        t.SetBorderStyle(6);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 380);
        EXPECT_TRUE(e.source().endsWith(QStringLiteral("ovkToolbar:BorderStyle")));
    }
    EXPECT_EQ(t.BorderStyle(), tbbsRaised);
    EXPECT_TRUE(notices.contains(QStringLiteral("BorderStyle")));

    // The frame style turns the left border on and clears DoubleBottomBorder. After that, setters
    // cannot switch the left or top border off or double the top.
    t.SetBorderStyle(tbbsFrame);
    EXPECT_TRUE(t.BorderLeft());
    EXPECT_FALSE(t.DoubleBottomBorder());
    t.SetBorderLeft(false);
    EXPECT_TRUE(t.BorderLeft()); // forced on under the frame style
    t.SetBorderTop(false);
    t.SetDoubleTopBorder(true);
    EXPECT_FALSE(t.DoubleTopBorder());
    EXPECT_TRUE(t.BorderTop());

    // A BackStyle of 2 is rejected and the value stays 1.
    EXPECT_THROW(t.SetBackStyle(2), RuntimeError);
    EXPECT_EQ(t.BackStyle(), 1);
}

TEST_F(ToolbarTest, HitTestIsInclusiveAndSkipsInvisible)
{
    ovkToolbar& t = make(400, 30);
    t.AddButton();
    t.AddButton();
    t.AddButton();
    // Button 1 covers x 2..27 inclusive, so x 27 hits button 1 and x 28 hits button 2. x 1 lies in
    // the inset and y 28 lies below the buttons, which end at y 27.
    EXPECT_EQ(t.IsWithinButton(2 + 25, 10), 1);
    EXPECT_EQ(t.IsWithinButton(2 + 26, 10), 2);
    EXPECT_EQ(t.IsWithinButton(1, 10), 0);
    EXPECT_EQ(t.IsWithinButton(10, 28), 0);
    t.SetButtonVisible(2, false);
    // Hiding button 2 lays the row out again, so button 3 now spans x 28..53 and x 60 hits
    // nothing.
    EXPECT_EQ(t.IsWithinButton(30, 10), 3); // button 3 moved into the gap
    EXPECT_EQ(t.IsWithinButton(60, 10), 0);
}

TEST_F(ToolbarTest, RefreshWithoutRedrawLeavesTheSurface)
{
    ovkToolbar& t = make(100, 30);
    // The image is copied, so the comparison is against the pixels as they were at this point.
    const QImage before = t.surface().copy();
    t.Redraw = false;
    // Neither the colour setter nor AddButton paints while Redraw is false; only the later Refresh
    // shows the new background.
    t.SetBackColor(ole(10, 20, 30));
    t.AddButton();
    EXPECT_EQ(t.surface(), before);
    t.Redraw = true;
    t.Refresh();
    EXPECT_EQ(at(10, 10), rgb(10, 20, 30));
}

// Any length is stored as given; drawing walks only what lies on the surface, so even absurd
// lengths refresh at once.
TEST_F(ToolbarTest, HugeLengthsRefreshAtOnce)
{
    struct Case {
        const char* name;
        float fixedSize;
        bool topEdgeAcross; // the first button's raised edge runs on to the right end
    };
    // The fixed width is stored unchanged as a float, even 3e9, which lies past the int range, or
    // a negative value. With a huge positive width, button 1's top highlight and bottom dark
    // shadow cross x 300 at y 2 and y 27; with a negative width nothing is drawn there.
    const std::vector<Case> cases = {
        {"1e8", 1e8f, true},
        {"3e9, past the int range", 3e9f, true},
        {"-3e9", -3e9f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ovkToolbar& t = make(400, 30);
        t.Redraw = false;
        t.AddButton();
        t.AddButton();
        t.SetStyle(tbtsFixed);
        t.SetFixedSize(c.fixedSize);
        t.Redraw = true;
        QElapsedTimer timer;
        timer.start();
        t.Refresh();
        // The 500 ms bound requires drawing time to stay independent of the button's length.
        EXPECT_LT(timer.elapsed(), 500);
        EXPECT_EQ(t.Button(1)->ClientWidth, c.fixedSize);
        EXPECT_EQ(at(300, 2), c.topEdgeAcross ? high() : back());
        EXPECT_EQ(at(300, 27), c.topEdgeAcross ? shadowDark() : back());
    }
}
