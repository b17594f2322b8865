/*
 * Checks three drawing helpers: cNCMetrics font weights and bold fonts, cMemDC's backing image
 * that only grows, and cDottedBrush's checkerboard, its origin arithmetic and the pixels its
 * rectangles cover.
 */
#include "controls/cDottedBrush.h"
#include "controls/cMemDC.h"
#include "controls/cNCMetrics.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QSet>

TEST(NCMetrics, BoldenedWeights)
{
    // Any weight below 700 becomes 700, and 700 or more becomes 900.
    const std::pair<int, int> cases[] = {{100, 700}, {400, 700}, {699, 700}, {700, 900}, {900, 900}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(cNCMetrics::BoldenedWeight(in), out) << in;
    cNCMetrics metrics;
    ASSERT_TRUE(metrics.GetMetrics());
    // Index 9 is outside the font slots, yet it still yields a bold font rather than failing.
    EXPECT_EQ(metrics.BoldenedFontHandle(9).weight(), QFont::Bold); // outside 1..6
    EXPECT_EQ(metrics.BoldenedFontHandle(cNCMetrics::MenuFont).weight(), QFont::Bold);
    const QFont menu = metrics.Font(cNCMetrics::MenuFont);
    EXPECT_EQ(menu.family(), metrics.FontHandle(cNCMetrics::MenuFont).family());
    EXPECT_GT(menu.pointSizeF(), 0);
    EXPECT_FALSE(menu.bold());
}

TEST(MemDC, OnlyGrowsAndGrowingClears)
{
    cMemDC dc;
    dc.setWidth(200);
    dc.setHeight(24);
    ASSERT_NE(dc.hDC(), nullptr);
    EXPECT_EQ(dc.image().size(), QSize(200, 24));
    dc.hDC()->setPixel(5, 5, qRgb(255, 0, 0));
    // Smaller sizes are ignored, so the image keeps its size and its pixels.
    dc.setWidth(100);
    dc.setHeight(10);
    EXPECT_EQ(dc.image().size(), QSize(200, 24));
    EXPECT_EQ(dc.image().pixel(5, 5), qRgb(255, 0, 0));
    // Growing even one dimension reallocates and clears the whole image, so the red pixel reads
    // black.
    dc.setHeight(30);
    EXPECT_EQ(dc.image().size(), QSize(200, 30));
    EXPECT_EQ(dc.image().pixel(5, 5), qRgb(0, 0, 0));
}

TEST(DottedBrush, BrushOrigin)
{
    // The pairs fit (8 - n mod 8) mod 8 with a non-negative remainder: 3 gives 5, 1 gives 7, -2
    // gives 2, and multiples of 8 give 0.
    const std::pair<int, int> cases[] = {{3, 5}, {8, 0}, {0, 0}, {1, 7}, {-2, 2}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(cDottedBrush::BrushOrigin(in, in), QPoint(out, out)) << in;
}

TEST(DottedBrush, RectangleBandsAndFill)
{
    cDottedBrush brush;
    brush.Create();
    const QRgb white = qRgb(255, 255, 255);
    const QRgb fore = qRgb(0, 0, 255);
    const QRgb back = qRgb(255, 0, 0);
    auto painted = [&](bool fill) {
        QImage image(12, 12, QImage::Format_RGB32);
        image.fill(white);
        QPainter p(&image);
        // Every painted pixel must alternate between the two colours by (x + y) parity, so the
        // pattern is anchored to image coordinates rather than to the rectangle's corner.
        brush.Rectangle(p, 2, 2, 5, 4, 1, cDottedBrush::PATCOPY, fill, 0x0000FFu, 0xFF0000u);
        p.end();
        QSet<std::pair<int, int>> out;
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 12; ++x) {
                const QRgb px = image.pixel(x, y);
                if (px == white)
                    continue;
                EXPECT_EQ(px, (x + y) % 2 == 0 ? fore : back) << x << "," << y;
                out.insert({x, y});
            }
        }
        return out;
    };
    // Without fill, exactly the frame pixels are painted. With fill, the area x 2..6, y 2..5 is
    // painted, with no outline beyond it.
    QSet<std::pair<int, int>> frame;
    for (int x = 2; x <= 6; ++x)
        frame << std::pair(x, 2) << std::pair(x, 6); // top, and bottom at y + height
    for (int y = 2; y <= 5; ++y)
        frame << std::pair(2, y) << std::pair(7, y); // left, and right at x + width
    EXPECT_EQ(painted(false), frame);

    QSet<std::pair<int, int>> filled;
    for (int y = 2; y <= 5; ++y)
        for (int x = 2; x <= 6; ++x)
            filled << std::pair(x, y);
    EXPECT_EQ(painted(true), filled);
}
