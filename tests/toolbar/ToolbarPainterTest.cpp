#include "ToolbarFixture.h"

#include "platform/OleColor.h"

// One plain button in a 100 x 30 toolbar: rectangle (2, 2, 26, 26).
class PainterTest : public ToolbarTest {
protected:
    ovkToolbar& one(int appearance, const Picture& picture = Picture())
    {
        ovkToolbar& t = make(100, 30);
        t.SetAppearance(appearance);
        t.AddButtonEx(QStringLiteral("a"), tbbsButton, picture);
        return t;
    }
    // The edge pixels of the button: top-left corner and bottom-right corner.
    std::pair<QRgb, QRgb> corners() const { return {at(2, 2), at(27, 27)}; }
};

TEST_F(PainterTest, EdgeOfEachState)
{
    // Flat at rest: no edge.
    one(ifcaFlat);
    EXPECT_EQ(corners(), std::make_pair(back(), back()));
    // Flat, drawn by the mouse handlers as hot: single raised edge.
    tb->RefreshButton(1, false, false);
    EXPECT_EQ(corners(), std::make_pair(high(), shadow()));
    // Standard at rest: raised double edge.
    one(ifcaStandard);
    EXPECT_EQ(corners(), std::make_pair(high(), shadowDark()));
    EXPECT_EQ(at(3, 3), highDark());
    EXPECT_EQ(at(26, 26), shadow());
    // Standard checked: sunken double edge.
    tb->SetButtonChecked(1, true);
    EXPECT_EQ(corners(), std::make_pair(shadowDark(), high()));
    EXPECT_EQ(at(3, 3), shadow());
    EXPECT_EQ(at(26, 26), highDark());
    // Flat checked: single sunken edge; double with SolidChecked.
    one(ifcaFlat);
    tb->SetButtonChecked(1, true);
    EXPECT_EQ(corners(), std::make_pair(shadow(), high()));
    tb->SetSolidChecked(true);
    EXPECT_EQ(corners(), std::make_pair(shadowDark(), high()));
    EXPECT_EQ(at(3, 3), shadow());
}

TEST_F(PainterTest, CheckedPatternAlternates)
{
    one(ifcaFlat);
    tb->SetButtonChecked(1, true);
    // Inside the edge the 8 x 8 checkerboard starts at the button's corner: (2,2) black cell.
    EXPECT_EQ(at(4, 4), back());
    EXPECT_EQ(at(5, 4), high());
    EXPECT_EQ(at(4, 5), high());
    tb->SetButtonChecked(1, false);
    EXPECT_EQ(at(5, 4), back());
}

TEST_F(PainterTest, PictureIsMaskedCentredAndShifted)
{
    one(ifcaStandard, Picture::bitmap(testPicture()));
    // Centred: x = (26 - 16) / 2 + 2 = 7, y = 7; the magenta border is transparent.
    EXPECT_EQ(at(7, 7), back());
    EXPECT_EQ(at(8, 8), rgb(255, 0, 0));
    EXPECT_EQ(at(21, 21), rgb(255, 0, 0));
    EXPECT_EQ(at(22, 22), back());
    // Mask colour off: the border is drawn.
    tb->SetButtonUseMaskColor(1, false);
    EXPECT_EQ(at(7, 7), rgb(255, 0, 255));
    // An icon is drawn plain even with the mask colour on.
    one(ifcaStandard, Picture::icon(testPicture()));
    EXPECT_EQ(at(7, 7), rgb(255, 0, 255));
    // Checked moves the content by 1.
    one(ifcaStandard, Picture::bitmap(testPicture()));
    tb->SetButtonChecked(1, true);
    EXPECT_EQ(at(9, 9), rgb(255, 0, 0));
    EXPECT_NE(at(8, 8), rgb(255, 0, 0));
    EXPECT_EQ(at(22, 22), rgb(255, 0, 0));
}

TEST_F(PainterTest, PictureChoice)
{
    QImage blue = testPicture(), green = testPicture();
    blue.fill(qRgb(0, 0, 255));
    green.fill(qRgb(0, 255, 0));
    struct Case {
        const char* name;
        bool over, down, checked;
        QRgb expected;
    };
    const Case cases[] = {
        {"normal", false, false, false, rgb(255, 0, 0)},
        {"down picture when checked", false, true, true, rgb(0, 255, 0)},
        {"no down picture: normal when checked", false, false, true, rgb(255, 0, 0)},
        {"over picture needs the pointer", true, false, false, rgb(255, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        one(ifcaStandard, Picture::bitmap(testPicture()));
        if (c.over)
            tb->SetButtonPictureOver(1, Picture::bitmap(blue));
        if (c.down)
            tb->SetButtonPictureDown(1, Picture::bitmap(green));
        tb->SetButtonChecked(1, c.checked);
        const int o = c.checked ? 1 : 0;
        EXPECT_EQ(at(12 + o, 12 + o), c.expected);
    }
}

TEST_F(PainterTest, DisabledPictureIsEmbossed)
{
    QImage pic(16, 16, QImage::Format_RGB32);
    pic.fill(qRgb(255, 0, 255));
    for (int y = 4; y < 8; ++y)
        for (int x = 4; x < 8; ++x)
            pic.setPixel(x, y, qRgb(0, 0, 0)); // dark square 4..7
    pic.setPixel(10, 10, qRgb(255, 255, 0)); // light pixel: no trace
    one(ifcaStandard, Picture::bitmap(pic));
    tb->SetButtonEnabled(1, false);
    const QRgb sysHigh = OleColor::toQColor(0x80000014u).rgb() & 0xFFFFFF;
    const QRgb sysShadow = OleColor::toQColor(0x80000010u).rgb() & 0xFFFFFF;
    // Picture at (7, 7): dark square at 11..14; highlight one pixel right and down.
    EXPECT_EQ(at(11, 11), sysShadow);
    EXPECT_EQ(at(14, 14), sysShadow);
    EXPECT_EQ(at(15, 15), sysHigh);
    EXPECT_EQ(at(15, 12), sysHigh);
    EXPECT_EQ(at(10, 10), back());
    EXPECT_EQ(at(17, 17), back()); // the yellow pixel
    EXPECT_EQ(at(7, 7), back());   // magenta leaves nothing
}

TEST_F(PainterTest, DisabledCaptionIn3D)
{
    ovkToolbar& t = make(200, 30);
    QFont f = t.font();
    f.setStyleStrategy(QFont::NoAntialias);
    t.SetFont(f);
    t.AddButtonEx(QStringLiteral("a"), tbbsButton, Picture(), QString(), 0xFF00FF, true, QStringLiteral("■■"));
    t.SetButtonEnabled(1, false);
    // The caption area lies inside the button's inner edges.
    const int right = 2 + int(t.Button(1)->ClientWidth) - 3;
    auto box = [&](QRgb c) {
        QRect r;
        for (int y = 4; y < 26; ++y)
            for (int x = 8; x < right; ++x)
                if (px(t.surface(), x, y) == c)
                    r = r.united(QRect(x, y, 1, 1));
        return r;
    };
    const QRect s = box(shadow()), h = box(high());
    ASSERT_FALSE(s.isEmpty());
    ASSERT_FALSE(h.isEmpty());
    EXPECT_EQ(h.right(), s.right() + 1);
    EXPECT_EQ(h.bottom(), s.bottom() + 1);
    EXPECT_GT(h.left(), s.left());

    // With the 3-D look off: the grey-text colour, no highlight copy.
    t.SetTextDisabledColor(ole(255, 0, 0));
    t.SetDisabledText3D(false);
    EXPECT_FALSE(box(rgb(255, 0, 0)).isEmpty());
    EXPECT_TRUE(box(high()).isEmpty());
}

TEST_F(PainterTest, SeparatorMarkOnlyWhenFlatAndHot)
{
    ovkToolbar& t = make(100, 30);
    t.SetAppearance(ifcaFlat);
    t.AddButtonEx(QString(), tbbsSeparator);
    // Flat, painted hot by the mouse handlers: lines at L+2 and L+3.
    t.RefreshButton(1, false, false);
    EXPECT_EQ(at(4, 10), shadow());
    EXPECT_EQ(at(5, 10), high());
    t.SetAppearance(ifcaStandard);
    t.RefreshButton(1, false, false);
    EXPECT_EQ(at(4, 10), back());
}

TEST_F(PainterTest, VerticalCaptionIsTurned)
{
    ovkToolbar& t = make(30, 300);
    QFont f = t.font();
    f.setStyleStrategy(QFont::NoAntialias);
    t.SetFont(f);
    t.AddButtonEx(QStringLiteral("a"), tbbsButton, Picture(), QString(), 0xFF00FF, true, QStringLiteral("WWWWWW"));
    const QImage& s = t.surface();
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    const QRgb text = rgb(0, 0, 128);
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (px(s, x, y) == text) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0);
    EXPECT_GT(maxY - minY, 2 * (maxX - minX));
}

// A flat button drawn pressed: sunken unless the caller asks for no border; SolidChecked
// always draws its double sunken edge.
TEST_F(PainterTest, FlatPressedEdge)
{
    struct Case {
        const char* name;
        bool forceNoBorder, solid;
        QRgb topLeft, bottomRight;
    };
    const Case cases[] = {
        {"pressed", false, false, shadow(), high()},
        {"pressed, no border asked", true, false, back(), back()},
        {"pressed, solid", true, true, shadowDark(), high()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        one(ifcaFlat);
        tb->SetSolidChecked(c.solid);
        tb->RefreshButton(1, true, c.forceNoBorder);
        EXPECT_EQ(corners(), std::make_pair(c.topLeft, c.bottomRight));
    }
}
