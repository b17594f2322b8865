/*
 * Renders ovkToolbar widgets and checks their pixels. Button states are checked by corner pixels,
 * captions and pictures by the drawn area inside a rectangle, every look against stored golden
 * images, and the surface at device-pixel ratio 2 against ratio 1. Each test builds a toolbar from
 * the fixture's make() or from the shipped saved set. Redraw is turned off while the look and
 * buttons are set, and back on before Refresh paints. RefreshButton calls made after Refresh paint
 * hot and pressed states over the finished surface. The keep helper saves a surface to disk only
 * when ENVPRINT_SHOTS names a folder.
 */
#include "ToolbarFixture.h"

#include "Golden.h"
#include "platform/SavedPicture.h"
#include "toolbar/frmTooltip.h"

#include <QDir>
#include <QFile>

#include <functional>

// Renders whole toolbars the way users see them. With ENVPRINT_SHOTS set to a folder, the
// pictures are also saved there for a look.
namespace {
// Writes the image under name inside the folder named by ENVPRINT_SHOTS. With the variable unset
// or empty nothing is written, so no test result depends on it.
void keep(const QImage& image, const char* name)
{
    const QByteArray dir = qgetenv("ENVPRINT_SHOTS");
    if (!dir.isEmpty())
        image.save(QDir(QString::fromLocal8Bit(dir)).filePath(QLatin1String(name)));
}

// Returns the smallest rectangle holding every pixel of area whose RGB differs from back, or a
// null, empty QRect when all of them match. Alpha is masked off before the compare, so back must
// be given without alpha, as every caller does with & 0xFFFFFF. area includes its bottom and right
// edges and must lie inside img.
QRect boundsOf(const QImage& img, const QRect& area, QRgb back)
{
    QRect r;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != back)
                r = r.united(QRect(x, y, 1, 1));
    return r;
}
}

// Ten captioned flat buttons using pictures from the shipped set, shown in five states: normal (1,
// 2), hot (3, 4), pressed (5, 6), checked (7, 8) and disabled (9, 10).
TEST_F(ToolbarTest, TenCaptionedButtonsInFiveStates)
{
    bool ok = false;
    // The shipped set has slots ButtonKey1 to ButtonKey25; their order does not follow keys, so
    // each button's slot is looked up by its key below.
    const PropertyBag shipped = ovkToolbar::LoadSavedSet(QStringLiteral(ENVPRINT_SOURCE_DIR "/data/toolbar/frmmain_ovkToolbar1.bag"), &ok);
    ASSERT_TRUE(ok);
    const char* captions[] = {"新建", "修改", "删除", "打印", "预览", "查找", "邮编", "网站", "帮助", "退出"};
    const char* keys[] = {"new", "edit", "delete", "print", "preview", "find", "codefind", "web", "content", "exit"};
    ovkToolbar& t = make(900, 30);
    t.Redraw = false;
    t.SetAppearance(ifcaFlat);
    t.SetBackColor(0x8000000Fu);
    t.SetHighlightColor(0x80000014u);
    t.SetShadowColor(0x80000010u);
    t.SetTextColor(0x80000008u);
    t.SetFont(QFont(QStringLiteral("宋体"), 9));
    t.SetButtonGap(4);
    t.SetShowSeparators(true);
    for (int i = 0; i < 10; ++i) {
        // Finds the first slot j from 1 to 25 whose ButtonKey equals keys[i], or 0 when none does;
        // the ASSERT_GT then stops the test for a key the set lacks.
        const int from = [&] {
            for (int j = 1; j <= 25; ++j)
                if (shipped.read(QStringLiteral("ButtonKey%1").arg(j)).toString() == QLatin1String(keys[i]))
                    return j;
            return 0;
        }();
        ASSERT_GT(from, 0);
        QImage pic;
        // The slot's picture bytes are decoded by QImage; bytes it cannot read leave pic null.
        pic.loadFromData(shipped.read(QStringLiteral("ButtonPicture%1").arg(from)).toByteArray());
        // Buttons are numbered from 1 in the order added, so keys[i] becomes button i + 1, the
        // numbering that SetButtonChecked, RefreshButton and Button use below.
        t.AddButtonEx(QLatin1String(keys[i]), tbbsButton, Picture::bitmap(pic), QString(), 0xFF00FF, true,
                      QString::fromUtf8(captions[i]));
    }
    t.SetButtonChecked(7, true);
    t.SetButtonChecked(8, true);
    t.SetButtonEnabled(9, false);
    t.SetButtonEnabled(10, false);
    t.Redraw = true;
    // Refresh paints the whole bar once with every setting above; the RefreshButton calls after it
    // repaint single buttons on top.
    t.Refresh();
    t.RefreshButton(3, false, false); // hot, as the mouse handlers draw it
    t.RefreshButton(4, false, false);
    t.RefreshButton(5, true, false);  // pressed
    t.RefreshButton(6, true, false);
    keep(t.surface(), "toolbar-states.png");

    const QImage& s = t.surface();
    // The face colour is read 3 pixels in from the right end at row 15, a spot the ten buttons do
    // not reach in a 900-wide bar; alpha is dropped to match boundsOf.
    const QRgb face = s.pixel(s.width() - 3, 15) & 0xFFFFFF;
    // Button i's client rectangle, rounded to whole pixels.
    auto rectOf = [&](int i) {
        auto b = t.Button(i);
        return QRect(qRound(b->ClientLeft), qRound(b->ClientTop), qRound(b->ClientWidth), qRound(b->ClientHeight));
    };
    // Normal: no edge; hot and pressed: an edge on the button's corner; checked: the pattern.
    EXPECT_EQ(s.pixel(rectOf(1).topLeft()) & 0xFFFFFF, face);
    EXPECT_NE(s.pixel(rectOf(3).topLeft()) & 0xFFFFFF, face);
    EXPECT_NE(s.pixel(rectOf(3).topLeft()) & 0xFFFFFF, s.pixel(rectOf(5).topLeft()) & 0xFFFFFF);
    // In checked button 7 the two neighbouring pixels (2, 2) and (3, 2) from its corner differ, as
    // a pattern of alternating pixels gives and a flat fill would not. Here the whole pixel, alpha
    // included, is compared.
    EXPECT_NE(s.pixel(rectOf(7).topLeft() + QPoint(3, 2)), s.pixel(rectOf(7).topLeft() + QPoint(2, 2)));
    // Every caption is drawn inside its own button, right of the picture.
    for (int i = 1; i <= 10; ++i) {
        SCOPED_TRACE(i);
        const QRect r = rectOf(i);
        // Searches from 24 pixels in at the left, past the picture, and 3 in on the other sides.
        // For a 60 x 24 button that is 33 columns by 18 rows.
        const QRect caption = boundsOf(s, QRect(r.left() + 24, r.top() + 3, r.width() - 27, r.height() - 6), face);
        if (i == 7 || i == 8)
            continue; // the pattern fills the whole button
        EXPECT_FALSE(caption.isEmpty());
    }
    // Disabled pictures lose their colours.
    const QRect pic9 = QRect(rectOf(9).left() + 4, rectOf(9).top() + 5, 16, 16);
    for (int y = pic9.top(); y <= pic9.bottom(); ++y)
        for (int x = pic9.left(); x <= pic9.right(); ++x) {
            const QColor c = QColor::fromRgb(s.pixel(x, y));
            // QColor saturation runs 0 to 255; below 40 on every pixel means the picture is drawn
            // in near-greys.
            EXPECT_LT(c.saturation(), 40) << x << "," << y;
        }
}

// Reads the shipped set into a bare toolbar and checks that each plain button shows pixels of its
// picture.
TEST_F(ToolbarTest, ShippedToolbarRendersItsPictures)
{
    bool ok = false;
    const PropertyBag bag = ovkToolbar::LoadSavedSet(QStringLiteral(ENVPRINT_SOURCE_DIR "/data/toolbar/frmmain_ovkToolbar1.bag"), &ok);
    ASSERT_TRUE(ok);
    ovkToolbar t;
    t.resize(900, 30);
    t.ReadProperties(bag);
    keep(t.surface(), "toolbar-main.png");
    // After ReadProperties the width is 558, not the 900 given to resize just before, so the set's
    // own size wins.
    ASSERT_EQ(t.width(), 558);
    const QImage& s = t.surface();
    // Each plain button shows its picture in the middle of its square.
    for (int i = 1; i <= 25; ++i) {
        // Separators and any other style are skipped; all 25 slots are visited.
        if (t.ButtonStyle(i) != tbbsButton)
            continue;
        SCOPED_TRACE(i);
        auto b = t.Button(i);
        // The picture square starts 5 pixels right of the button's left at row 7. The background
        // is sampled 3 pixels left of that square at row 4.
        const QRect pic(qRound(b->ClientLeft) + 5, 7, 16, 16);
        EXPECT_FALSE(boundsOf(s, pic, s.pixel(pic.left() - 3, 4) & 0xFFFFFF).isEmpty());
    }
}

// Borders, edges, patterns and pictures of every look, pixel for pixel as they were drawn before
// the edge and emboss helpers were shared (no captions: their pixels are the fonts').
TEST_F(ToolbarTest, LooksMatchTheirGoldens)
{
    // Each case names its golden image, gives the surface size and adds the buttons and look in
    // setup.
    struct Case {
        const char* name;
        int width, height;
        std::function<void(ovkToolbar&)> setup;
    };
    // Eight buttons: a bitmap, one with the flag after the caption true, a separator at 3, a
    // bitmap and an icon with the last two flags false, a bitmap with the flag after the mask
    // colour false, an icon, and a button with no picture at 8.
    auto buttons = [](ovkToolbar& t) {
        t.AddButtonEx(QStringLiteral("a"), tbbsButton, Picture::bitmap(goldenPicture()));
        t.AddButtonEx(QStringLiteral("b"), tbbsButton, Picture::bitmap(goldenPicture()), QString(), 0xFF00FF, true,
                      QString(), true);
        t.AddButtonEx(QStringLiteral("c"), tbbsSeparator);
        t.AddButtonEx(QStringLiteral("d"), tbbsButton, Picture::bitmap(goldenPicture()), QString(), 0xFF00FF, true,
                      QString(), false, false);
        t.AddButtonEx(QStringLiteral("e"), tbbsButton, Picture::icon(goldenPicture()), QString(), 0xFF00FF, true,
                      QString(), false, false);
        t.AddButtonEx(QStringLiteral("f"), tbbsButton, Picture::bitmap(goldenPicture()), QString(), 0xFF00FF, false);
        t.AddButtonEx(QStringLiteral("g"), tbbsButton, Picture::icon(goldenPicture()));
        t.AddButtonEx(QStringLiteral("h"), tbbsButton);
    };
    // Applied after Refresh in every case: button 1 drawn hot, button 8 drawn pressed.
    auto states = [](ovkToolbar& t) {
        t.RefreshButton(1, false, false); // hot
        t.RefreshButton(8, true, false);  // pressed
    };
    // Seven looks. The vertical case is 30 wide and 260 tall, so its buttons stack.
    const Case cases[] = {
        {"standard-raised", 260, 30, [&](ovkToolbar& t) { buttons(t); t.SetAppearance(ifcaStandard); }},
        {"flat-inset", 260, 30, [&](ovkToolbar& t) { buttons(t); t.SetBorderStyle(tbbsInset); }},
        {"flat-frame-solid", 260, 30, [&](ovkToolbar& t) {
             buttons(t); t.SetBorderStyle(tbbsFrame); t.SetSolidChecked(true); }},
        {"flat-double-separators", 300, 32, [&](ovkToolbar& t) {
             buttons(t); t.SetDoubleTopBorder(true); t.SetDoubleBottomBorder(true); t.SetButtonGap(6);
             t.SetShowSeparators(true); }},
        {"inset-button", 260, 30, [&](ovkToolbar& t) { buttons(t); t.SetBorderStyle(tbbsInsetButton); }},
        {"raised-button", 260, 30, [&](ovkToolbar& t) { buttons(t); t.SetBorderStyle(tbbsRaisedButton); }},
        {"vertical", 30, 260, [&](ovkToolbar& t) { buttons(t); t.SetShowSeparators(true); t.SetButtonGap(4); }},
    };
    for (const Case& c : cases) {
        ovkToolbar& t = make(c.width, c.height);
        // Flat is set before setup, so a case such as standard-raised overrides it and the rest
        // keep it.
        t.SetAppearance(ifcaFlat);
        c.setup(t);
        t.Refresh();
        states(t);
        // compareWithGolden gives an empty string on a match, so any text it returns is the
        // failure shown with the case name.
        EXPECT_EQ(compareWithGolden(t.surface(), QStringLiteral("toolbar-") + QLatin1String(c.name)), "") << c.name;
    }

    // A lone tooltip is compared too; the region passed is its label's geometry, the part holding
    // font-drawn text.
    frmTooltip tip(QStringLiteral("tip"), nullptr);
    EXPECT_EQ(compareWithGolden(tip.grab().toImage(), QStringLiteral("toolbar-tooltip"),
                                QRegion(tip.lblTip()->geometry())), "");
}

// At a device-pixel ratio of 2 the surface holds twice the pixels each way. Borders, edges and
// fills become 2 x 2 blocks of what ratio 1 draws, while captions and scalable pictures use
// every device pixel: pixel-doubled, no 2 x 2 block in them would hold two colours.
TEST_F(ToolbarTest, SurfaceFollowsTheDevicePixelRatio)
{
    // Loads a scalable picture from its SVG file; the ASSERT fixes its logical size at 16 x 16,
    // which the square positions below rely on.
    QFile svg(QStringLiteral(ENVPRINT_SOURCE_DIR "/data/toolbar/pictures/print.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const Picture picture = SavedPicture::fromImageBytes(svg.readAll());
    ASSERT_EQ(picture.size(), QSize(16, 16));
    ovkToolbar& t = make(220, 30);
    // Redraw stays off while the buttons are added and is switched on before the first surface is
    // taken.
    t.Redraw = false;
    t.SetAppearance(ifcaStandard);
    t.SetFont(QFont(QStringLiteral("宋体"), 9));
    t.AddButtonEx(QStringLiteral("print"), tbbsButton, picture, QString(), 0xFF00FF, true, QStringLiteral("打印"));
    t.AddButtonEx(QStringLiteral("off"), tbbsButton, picture, QString(), 0xFF00FF, true, QStringLiteral("预览"),
                  false, false);
    // The third button has no picture and the flag after the caption true, giving the checked
    // pattern the comparison below expects doubled.
    t.AddButtonEx(QStringLiteral("on"), tbbsButton, Picture(), QString(), 0xFF00FF, true, QString(), true);
    t.Redraw = true;
    t.setSurfaceRatio(1);
    // copy() is needed because surface() returns a reference that the later setSurfaceRatio(2)
    // changes.
    const QImage one = t.surface().copy();
    // The button rectangles at ratio 1, in logical pixels, to prove that ratio 2 moves none of
    // them.
    std::vector<QRectF> layout;
    for (int i = 1; i <= 3; ++i)
        layout.emplace_back(t.Button(i)->ClientLeft, t.Button(i)->ClientTop, t.Button(i)->ClientWidth,
                            t.Button(i)->ClientHeight);

    t.setSurfaceRatio(2);
    const QImage& two = t.surface();
    keep(two, "toolbar-ratio2.png");
    ASSERT_EQ(two.size(), one.size() * 2);
    EXPECT_EQ(two.devicePixelRatio(), 2.0);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(QRectF(t.Button(i)->ClientLeft, t.Button(i)->ClientTop, t.Button(i)->ClientWidth,
                         t.Button(i)->ClientHeight), layout[size_t(i - 1)]) << "the layout keeps its pixels";

    // Pictures and captions: the picture square and the caption right of it, in buttons 1 and 2.
    QRegion content;
    std::vector<QRect> pictures, captions;
    for (int i = 1; i <= 2; ++i) {
        const auto b = t.Button(i);
        const int L = qRound(b->ClientLeft), T = qRound(b->ClientTop), H = qRound(b->ClientHeight);
        // The picture square starts BorderInset(0) + 4 in from the button's left and is centred
        // vertically: for H = 24 the top is T + (24 - 16) / 2 = T + 4.
        const QRect pic(L + t.BorderInset(0) + 4, T + (H - 16) / 2, 16, 16);
        // The caption box starts past the picture, 16 + 5 + BorderInset(0) + 2 in from the left,
        // and keeps 2 pixels off the top and bottom.
        const QRect cap(L + 16 + 5 + t.BorderInset(0) + 2, T + 2, qRound(b->ClientWidth) - 16 - 5 - t.BorderInset(0) - 4,
                        H - 4);
        pictures.push_back(pic);
        captions.push_back(cap);
        content += pic.adjusted(0, 0, 1, 1); // the embossed copy reaches one pixel further
        content += cap.adjusted(0, 0, 1, 1);
    }
    // Counts device pixels at ratio 2 that differ from their logical pixel at ratio 1. d runs 0 to
    // 3 over the 2 x 2 block: d % 2 is the x offset and d / 2 the y offset, so d = 3 is (1, 1).
    int outside = 0;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x) {
            if (content.contains(QPoint(x, y)))
                continue;
            for (int d = 0; d < 4; ++d)
                if (two.pixel(2 * x + d % 2, 2 * y + d / 2) != one.pixel(x, y))
                    ++outside;
        }
    EXPECT_EQ(outside, 0) << "borders, edges, fills and the checked pattern are the ratio-1 pixels, doubled";

    // Counts the logical pixels of r whose 2 x 2 block at ratio 2 holds more than one colour; a
    // pixel-doubled area gives 0.
    auto mixedBlocks = [&](const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb c = two.pixel(2 * x, 2 * y);
                if (two.pixel(2 * x + 1, 2 * y) != c || two.pixel(2 * x, 2 * y + 1) != c
                    || two.pixel(2 * x + 1, 2 * y + 1) != c)
                    ++n;
            }
        return n;
    };
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i + 1);
        // More than 10 mixed blocks per caption; a doubled ratio-1 caption would give none.
        EXPECT_GT(mixedBlocks(captions[i]), 10) << "the caption is drawn at full resolution";
        // The picture keeps to whole pixels mostly; its small square and short lines do not.
        EXPECT_GT(mixedBlocks(pictures[i]), 0) << "the picture is drawn from its file at full resolution";
    }

    // The transparent background's mask stays in the widget's own pixels.
    t.SetBackStyle(tbbkTransparent);
    // A border pixel near the corner stays in the mask while the face at the right end is cut out,
    // and the mask's bounds are in logical, not device, pixels.
    EXPECT_TRUE(t.mask().contains(QPoint(2, 2)));
    EXPECT_FALSE(t.mask().contains(QPoint(t.width() - 3, 15)));
    EXPECT_EQ(t.mask().boundingRect(), QRect(0, 0, t.width(), t.height()));

    // Ratio 0 takes the surface back to the widget's own devicePixelRatioF.
    t.setSurfaceRatio(0);
    EXPECT_EQ(t.surface().devicePixelRatio(), t.devicePixelRatioF()) << "0 follows the screen again";
}
