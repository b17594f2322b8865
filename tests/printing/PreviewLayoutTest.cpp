/*
 * Tests `PreviewLayout`, which works out the preview window's geometry in twips from the client
 * size and the canvas. That covers the viewport, the canvas position, the scroll bar rectangles,
 * visibility, page steps and maxima, the size of the fitted (zoomed) view, and an invalid result
 * for a client that is empty or too small. It also checks the canvas size in twips and pixels that
 * `PreviewEnvelope` gives each kind.
 */
#include <gtest/gtest.h>

#include "printing/PreviewEnvelope.h"
#include "printing/PreviewLayout.h"

namespace {

using namespace PreviewLayout;

// These match `canvasTwips` for kind 1 (C4) and kind 5 (B6), as the last test confirms.
const QSize C4(18370, 12984);
const QSize B6(9979, 7787);

TEST(PreviewLayout, ViewportBarsAndSteps)
{
    // For a 15000 × 9000 client, the viewport is 60 twips in from each side (15000 − 120 = 14880)
    // and starts at y 600. Both bars are 255 twips thick and stop 50 short of the viewport's far
    // edges, and a page step is one viewport.
    const Result r = compute(QSize(15000, 9000), C4, C4.width(), QSize(), false);
    ASSERT_TRUE(r.valid);
    const Geometry& g = r.g;
    EXPECT_EQ(g.viewport, QRect(60, 600, 14880, 7900));
    EXPECT_EQ(g.canvasPos, QPoint(120, 120));
    EXPECT_EQ(g.fittedPos, QPoint(120, 120));
    EXPECT_EQ(g.vScroll, QRect(14880 - 255 - 50, 0, 255, 7900 - 50));
    EXPECT_EQ(g.hScroll, QRect(0, 7900 - 255 - 50, 14880 - 255 - 50, 255));
    EXPECT_EQ(g.hPageStep, 14880);
    EXPECT_EQ(g.vPageStep, 7900);
}

// Which bars a shown picture needs, and how far they scroll.
TEST(PreviewLayout, ScrollBars)
{
    const struct {
        const char* name;
        QSize client;
        QSize canvas;
        bool zoomed;
        QSize fitted;
        bool h, v;
    } cases[] = {
        {"C4 in a narrow, low viewport", {15000, 9000}, C4, false, {}, true, true},
        {"B6 in a large viewport", {25000, 15000}, B6, false, {}, false, false},
        {"C4 wide enough but low", {20000, 9000}, C4, false, {}, false, true},
        {"fitted view smaller than the viewport", {15000, 9000}, C4, true, {7000, 5000}, false, false},
        // Equal to the viewport counts as not narrower.
        {"canvas exactly the viewport's width", {9979 + 120, 15000}, B6, false, {}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The arguments are the client size, the canvas, the width the canvas is actually shown
        // at, the fitted size, and whether the zoomed view is on.
        const Result r = compute(c.client, c.canvas, c.canvas.width(), c.fitted, c.zoomed);
        ASSERT_TRUE(r.valid);
        EXPECT_EQ(r.g.hVisible, c.h);
        EXPECT_EQ(r.g.vVisible, c.v);
    }
}

TEST(PreviewLayout, AtTheBarsMaximumTheCanvasEnds580TwipsInside)
{
    const Result r = compute(QSize(15000, 9000), C4, C4.width(), QSize(), false);
    ASSERT_TRUE(r.valid);
    const int vw = r.g.viewport.width();
    // Here the maximum is 18370 − 14880 + 700 = 4190, and `canvasOffset(4190)` is −4070. The right
    // edge then falls at 14300, which is 580 twips short of the viewport's 14880.
    EXPECT_EQ(r.g.hMaximum, C4.width() - vw + 700);
    const int right = canvasOffset(r.g.hMaximum) + C4.width();
    EXPECT_EQ(vw - right, 580);
    const int bottom = canvasOffset(r.g.vMaximum) + C4.height();
    EXPECT_EQ(r.g.viewport.height() - bottom, 580);
    // A canvas well inside the viewport does not scroll.
    EXPECT_EQ(scrollMaximum(B6.width(), 20000), 0);
}

TEST(PreviewLayout, FittedView)
{
    const struct {
        const char* name;
        QSize viewport;
        int outerHeight;
        QSize canvas;
        QSize expected;
    } cases[] = {
        // Wider than the window is high, lower than the canvas: 600 less than the viewport high.
        {"wide and low", {20000, 8000}, 9500, C4, {qRound(7400 * 18370.0 / 12984), 7400}},
        // Not wider than the window is high, narrower than the canvas: 600 less than it wide.
        {"narrow and high", {9000, 14000}, 15500, C4, {8400, qRound(8400 / (18370.0 / 12984))}},
        {"wide, canvas fits", {20000, 14000}, 15500, B6, B6},
        {"narrow, canvas fits", {12000, 14000}, 15500, B6, B6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QSize s = fittedSize(c.viewport, c.outerHeight, c.canvas);
        EXPECT_EQ(s, c.expected);
        if (s != c.canvas)
            EXPECT_NEAR(double(s.width()) / s.height(), double(c.canvas.width()) / c.canvas.height(), 0.001);
    }
}

TEST(PreviewLayout, NothingWhenMinimisedOrTooSmall)
{
    // A zero width or height, as when minimised, or a client only 300 wide or 1200 high, yields no
    // geometry.
    for (const QSize client : {QSize(0, 9000), QSize(15000, 0), QSize(300, 9000), QSize(15000, 1200)}) {
        SCOPED_TRACE(testing::Message() << client.width() << "x" << client.height());
        EXPECT_FALSE(compute(client, C4, C4.width(), QSize(), false).valid);
    }
}

TEST(PreviewLayout, CanvasNotAtItsNominalWidthIsCentred)
{
    // B6 shown at 6000 instead of 9979 is centred in the width left of the vertical bar: (14880 −
    // 255 − 50 − 6000) / 2 = 4287. Y stays at 120.
    const Result r = compute(QSize(15000, 9000), B6, 6000, QSize(), false);
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.g.canvasPos, QPoint((14880 - 255 - 50 - 6000) / 2, 120));
}

TEST(PreviewLayout, CanvasSizes)
{
    const struct {
        int kind;
        QSize twips;
    } cases[] = {{0, {11800, 7144}}, {1, {18370, 12984}}, {2, {12984, 9185}},
                 {3, {13154, 6730}}, {4, {12474, 6237}},  {5, {9979, 7787}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(PreviewEnvelope::canvasTwips(c.kind), c.twips);
        EXPECT_EQ(PreviewEnvelope::canvasPixels(c.kind), QSize(qRound(c.twips.width() / 15.0), qRound(c.twips.height() / 15.0)));
    }
    EXPECT_FALSE(PreviewEnvelope::canvasTwips(6).isValid());
}

} // namespace
