/*
 * Tests the toolbar's drawing helpers: basGDI lines, boxes and fills, the ovcPaintEffects pattern,
 * picture, emboss and tile painters, ovcMemoryBitmap creation and clsLogFont's handle. Each test
 * draws on a canvas filled with a dark grey that no test colour uses, then reads pixels through
 * count() or the fixture's px(). Any pixel that is not the background was therefore written by the
 * call under test. Table tests take a fresh canvas for each case, so no case sees another's
 * pixels.
 */
#include "ToolbarFixture.h"

#include "platform/RuntimeError.h"
#include "toolbar/basGDI.h"
#include "toolbar/clsLogFont.h"
#include "toolbar/ovcMemoryBitmap.h"
#include "toolbar/ovcPaintEffects.h"

#include <QPainter>
#include <QTemporaryDir>

namespace {
// RGB32 gives every pixel a fixed opaque alpha, so comparisons only depend on the colour channels.
QImage canvas(int w, int h, QRgb c = qRgb(10, 10, 10))
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Only the low 24 bits are compared, so an opaque pixel read back matches a qRgb or QColor::rgb()
// whatever alpha either carries.
int count(const QImage& img, QRgb c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF);
    return n;
}

const QColor kRed(255, 0, 0), kBlue(0, 0, 255), kMagenta(255, 0, 255);
}

// Lines are half-open: (1,1) to (5,1) covers x 1..4, four pixels, and the end point (5,1) keeps
// the background.
TEST(BasGDI, LinesBoxesAndFillsCoverTheirPixels)
{
    QImage img = canvas(10, 10);
    basGDI::Line(img, 1, 1, 5, 1, kRed);
    EXPECT_EQ(count(img, kRed.rgb()), 4) << "end point left out";
    EXPECT_EQ(px(img, 5, 1), rgb(10, 10, 10));

    // Leftwards and upwards the start pixel is drawn and the end left out; far ends are cut.
    struct LineCase {
        // count is the number of red pixels expected, in is a pixel that must be red, and out is a
        // pixel that must stay background.
        int x1, y1, x2, y2;
        int count;
        QPoint in, out;
    };
    // Traced: the first case runs leftwards over x 5,4,3,2, which is 4 pixels. The third case is
    // cut to the ten columns of row 3, so (9,3) is red and row 4 stays clear. The diagonal from
    // (-3,-3) to (12,12) keeps only (0,0)..(9,9), so (9,8) stays clear.
    const LineCase lines[] = {
        {5, 1, 1, 1, 4, {5, 1}, {1, 1}},
        {2, 8, 2, 3, 5, {2, 8}, {2, 3}},
        {-1000000000, 3, 1000000000, 3, 10, {9, 3}, {0, 4}},
        {4, 2000000000, 4, -2000000000, 10, {4, 0}, {5, 0}},
        {-3, -3, 12, 12, 10, {9, 9}, {9, 8}},
    };
    for (const LineCase& l : lines) {
        img = canvas(10, 10);
        basGDI::Line(img, l.x1, l.y1, l.x2, l.y2, kRed);
        EXPECT_EQ(count(img, kRed.rgb()), l.count) << l.x1 << "," << l.y1;
        EXPECT_EQ(px(img, l.in.x(), l.in.y()), rgb(255, 0, 0)) << l.x1 << "," << l.y1;
        EXPECT_EQ(px(img, l.out.x(), l.out.y()), rgb(10, 10, 10)) << l.x1 << "," << l.y1;
    }

    img = canvas(10, 10);
    // Here the rectangle's right and bottom values are exclusive, so x 1..3 by y 1..2 gives 6
    // pixels.
    basGDI::FillRectColour(img, 1, 1, 4, 3, kRed);
    EXPECT_EQ(count(img, kRed.rgb()), 3 * 2) << "right column and bottom row left out";

    img = canvas(10, 10);
    basGDI::Draw3DBox(img, 0, 0, 5, 4, kRed, kBlue);
    EXPECT_EQ(count(img, kRed.rgb()), 4 + 3);   // top row from x 1, left column without its bottom pixel
    EXPECT_EQ(count(img, kBlue.rgb()), 4 + 3);  // bottom row from x 0, right column without its top pixel
    // The two corners shared by light and dark edges go one each way: bottom-left (0,3) is dark
    // and top-right (4,0) is light.
    EXPECT_EQ(px(img, 0, 3), rgb(0, 0, 255));
    EXPECT_EQ(px(img, 4, 0), rgb(255, 0, 0));
    EXPECT_EQ(px(img, 2, 2), rgb(10, 10, 10)) << "no fill given";

    img = canvas(10, 10);
    basGDI::Draw3DBox(img, 0, 0, 5, 4, kRed, kBlue, QColor(0, 255, 0));
    EXPECT_EQ(px(img, 2, 2), rgb(0, 255, 0));

    img = canvas(10, 10);
    // The outline spans (1,1)..(5,4): two rows of 5 plus two columns of 2 between them, 14 pixels.
    // The corners are counted once, and the dark edge takes the top-right corner (5,1).
    basGDI::DrawEdgeLines(img, 1, 1, 4, 3, kRed, kBlue);
    // R = 5, B = 4: top 1..5 and left 1..3 light, right 1..4 and bottom 1..5 dark.
    EXPECT_EQ(px(img, 5, 1), rgb(0, 0, 255));
    EXPECT_EQ(px(img, 1, 4), rgb(0, 0, 255));
    EXPECT_EQ(px(img, 1, 3), rgb(255, 0, 0));
    EXPECT_EQ(px(img, 4, 1), rgb(255, 0, 0));
    EXPECT_EQ(count(img, kRed.rgb()) + count(img, kBlue.rgb()), 5 + 4 + 4 + 1);

    img = canvas(10, 10);
    basGDI::Line(img, 0, 0, 5, 0, QColor());
    EXPECT_EQ(count(img, qRgb(10, 10, 10)), 100) << "an invalid colour draws nothing";
}

TEST(PaintEffects, CheckedPatternBlocksAreCutAtTheEdge)
{
    // A pattern whose first column is white and the rest black shows where each block starts.
    QImage pattern(8, 8, QImage::Format_RGB32);
    pattern.fill(Qt::black);
    for (int y = 0; y < 8; ++y)
        pattern.setPixel(0, y, qRgb(255, 255, 255));
    // The 20-pixel area from x 2 takes blocks starting at 2, 10 and 18, and the last block is cut
    // to 4 pixels. Each block's white first column shows red and the black columns show blue. Rows
    // 0 and 9 lie outside the 8-row area.
    QImage img = canvas(30, 10);
    ovcPaintEffects::PaintCheckedPattern(img, pattern, 2, 1, 20, 8, kRed, kBlue);
    std::vector<int> starts;
    for (int x = 0; x < 30; ++x)
        if (px(img, x, 1) == rgb(255, 0, 0))
            starts.push_back(x);
    EXPECT_EQ(starts, (std::vector<int>{2, 10, 18}));  // blocks 8, 8, 4
    EXPECT_EQ(px(img, 21, 1), rgb(0, 0, 255));
    EXPECT_EQ(px(img, 22, 1), rgb(10, 10, 10));
    EXPECT_EQ(px(img, 5, 0), rgb(10, 10, 10));
    EXPECT_EQ(px(img, 5, 9), rgb(10, 10, 10));
}

TEST(PaintEffects, TransparentAndStandardPictures)
{
    struct Case {
        const char* name;
        Picture picture;
        bool transparent;
        int expectedChanged;
    };
    QImage allMask(16, 16, QImage::Format_RGB32);
    allMask.fill(qRgb(255, 0, 255));
    QImage icon32(32, 32, QImage::Format_ARGB32);
    icon32.fill(qRgb(0, 200, 0));
    // Each case draws into the 16×16 rectangle at (4,4). The 14×14 count expects the fixture
    // picture to carry a one-pixel border in the mask colour. The 32-pixel icon must be scaled to
    // fill all 256 destination pixels.
    const Case cases[] = {
        {"all mask colour leaves the destination", Picture::bitmap(allMask), true, 0},
        {"magenta border left out", Picture::bitmap(testPicture()), true, 14 * 14},
        {"standard copy draws everything", Picture::bitmap(testPicture()), false, 16 * 16},
        {"icon 32 shrunk to 16", Picture::icon(icon32), false, 16 * 16},
        {"nothing draws nothing", Picture(), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage img = canvas(40, 40);
        if (c.transparent)
            ovcPaintEffects::PaintTransparentPicture(img, c.picture, 4, 4, 16, 16, 0, 0, kMagenta);
        else
            ovcPaintEffects::PaintStandardPicture(img, c.picture, 4, 4, 16, 16, 0, 0);
        // Changed pixels are counted as everything that is not the background, so a drawn pixel
        // equal to the background would go uncounted.
        EXPECT_EQ(40 * 40 - count(img, qRgb(10, 10, 10)), c.expectedChanged);
    }
}

TEST(PaintEffects, EmbossTable)
{
    // Source: dark pixel at (1,1), magenta at (3,3), mid-light grey at (5,5), white elsewhere.
    QImage src(8, 8, QImage::Format_RGB32);
    src.fill(Qt::white);
    src.setPixel(1, 1, qRgb(30, 30, 30));
    src.setPixel(3, 3, qRgb(255, 0, 255));
    src.setPixel(5, 5, qRgb(180, 180, 180));
    src.setPixel(7, 7, qRgb(0, 0, 0)); // dark in the last corner: its highlight falls outside
    const QColor hl(250, 250, 250), sh(60, 60, 60);
    struct Case {
        const char* name;
        QColor mask;
        int x, y;
        QRgb expected;
    };
    // Dark source pixels take the shadow colour and cast the highlight one pixel down and to the
    // right. Magenta is skipped only while it is the mask colour. With a white mask, magenta is
    // judged light and leaves the background.
    const Case cases[] = {
        {"dark pixel in shadow", kMagenta, 1, 1, rgb(60, 60, 60)},
        {"highlight one right and down", kMagenta, 2, 2, rgb(250, 250, 250)},
        {"magenta leaves no trace", kMagenta, 3, 3, rgb(10, 10, 10)},
        {"magenta casts no highlight", kMagenta, 4, 4, rgb(10, 10, 10)},
        {"light pixel leaves the background", kMagenta, 5, 5, rgb(10, 10, 10)},
        {"white mask copies directly", QColor(255, 255, 255), 1, 1, rgb(60, 60, 60)},
        {"magenta is nearer white without the mask", QColor(255, 255, 255), 3, 3, rgb(10, 10, 10)},
        {"clipped at the area", kMagenta, 7, 7, rgb(60, 60, 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage img = canvas(9, 9);
        // The area is 8×8 at the origin of a 9×9 canvas, so (8,8) is the one pixel outside it. The
        // dark pixel at (7,7) would cast its highlight exactly there.
        ovcPaintEffects::PaintDisabledDC(img, 0, 0, 8, 8, src, 0, 0, c.mask, hl, sh);
        EXPECT_EQ(px(img, c.x, c.y), c.expected);
        EXPECT_EQ(px(img, 8, 8), rgb(10, 10, 10)) << "nothing outside the area";
    }
}

TEST(PaintEffects, TileNeedsABitmap)
{
    QImage img = canvas(20, 20);
    try {
        // An icon is refused with runtime error 481, and no tiling is expected.
        ovcPaintEffects::TileBitmapToHDC(img, Picture::icon(testPicture()), 8, 8, 0, 0, 20, 20);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 481);
    }
    ovcPaintEffects::TileBitmapToHDC(img, Picture::bitmap(testPicture()), 4, 4, 0, 0, 10, 10);
    // The tiles cover the 10×10 area from the origin. (4,4) is a tile's first pixel, (5,5) lies
    // inside a tile, and (10,10) lies past the area.
    EXPECT_EQ(px(img, 4, 4), rgb(255, 0, 255));  // each tile starts with the picture's corner
    EXPECT_EQ(px(img, 5, 5), rgb(255, 0, 0));
    EXPECT_EQ(px(img, 10, 10), rgb(10, 10, 10));
}

TEST(MemoryBitmap, CreateTable)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.png"));
    // The saved PNG gives CreateByFile a real file to load.
    ASSERT_TRUE(testPicture().save(file));
    QImage big(20, 10, QImage::Format_RGB32);
    big.fill(Qt::red);

    ovcMemoryBitmap m;
    EXPECT_TRUE(m.Picture().isNothing());
    EXPECT_TRUE(m.CreateByPicture(Picture::bitmap(testPicture())));
    EXPECT_EQ(m.Width(), 16);
    EXPECT_TRUE(m.CreateByPicture(Picture::bitmap(big))) << "a second create replaces the first";
    EXPECT_EQ(m.Width(), 20);
    EXPECT_EQ(m.image().size(), QSize(20, 10));

    struct Case {
        const char* name;
        std::function<bool(ovcMemoryBitmap&)> create;
    };
    // Each failure below runs on a bitmap already holding the 20×10 copy. Every failure must empty
    // the bitmap while Width keeps reporting 20.
    const Case failures[] = {
        {"missing resource", [](ovcMemoryBitmap& b) { return b.CreateByResource(QStringLiteral("NO_SUCH")); }},
        {"icon", [](ovcMemoryBitmap& b) { return b.CreateByPicture(Picture::icon(testPicture())); }},
        {"empty picture", [](ovcMemoryBitmap& b) { return b.CreateByPicture(Picture::empty()); }},
        {"nothing", [](ovcMemoryBitmap& b) { return b.CreateByPicture(Picture()); }},
        {"missing file", [&](ovcMemoryBitmap& b) { return b.CreateByFile(dir.filePath(QStringLiteral("x.png"))); }},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.name);
        ovcMemoryBitmap b;
        ASSERT_TRUE(b.CreateByPicture(Picture::bitmap(big)));
        EXPECT_FALSE(c.create(b));
        EXPECT_TRUE(b.isEmpty());
        EXPECT_EQ(b.Width(), 20) << "the size of the last copy stays";
    }
    ovcMemoryBitmap f;
    EXPECT_TRUE(f.CreateByFile(file));
    // A second ClearUp on an already empty bitmap is expected to be harmless, and Height still
    // reports the 16 of the loaded file.
    f.ClearUp();
    f.ClearUp();
    EXPECT_TRUE(f.isEmpty());
    EXPECT_EQ(f.Height(), 16);
}

TEST(LogFont, RotationAndHandle)
{
    // Setting a rotation with no font yields handle 0. Once a font exists, repeating the same
    // angle must return the same handle, while a new angle or clearing the font changes it.
    clsLogFont lf;
    lf.setRotation(90);
    EXPECT_EQ(lf.handle(), 0u) << "no font, no handle";
    lf.setLOGFONT(QFont(QStringLiteral("Sans"), 9));
    const quint64 h = lf.handle();
    EXPECT_NE(h, 0u);
    lf.setRotation(90);
    EXPECT_EQ(lf.handle(), h) << "same angle keeps the handle";
    lf.setRotation(0);
    EXPECT_NE(lf.handle(), h);
    lf.setLOGFONT(std::nullopt);
    EXPECT_EQ(lf.handle(), 0u);
}
