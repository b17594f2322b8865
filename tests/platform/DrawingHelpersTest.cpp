#include "platform/DrawState.h"
#include "platform/Edges.h"

#include <gtest/gtest.h>

#include <QPainter>

TEST(DrawState, DarkRulesAndMaskTable)
{
    struct Case {
        QRgb pixel;
        bool darkByLuminance, darkByNearerBlack;
    };
    const Case cases[] = {
        {qRgb(0, 0, 0), true, true},
        {qRgb(255, 255, 255), false, false},
        {qRgb(255, 100, 0), false, true},   // grey 137, but nearer to black
        {qRgb(0, 0, 200), true, true},       // the mask colour below
        {qRgb(127, 127, 128), true, true},
        {qRgb(128, 128, 128), false, false}, // a tie of distances is light
        {qRgba(0, 0, 0, 127), false, false}, // transparent enough to be light
        {qRgb(0, 128, 0), true, true},
        {qRgb(255, 0, 255), true, false},    // grey 127, but nearer to white
    };
    const QColor ink(1, 2, 3);
    for (const Case& c : cases) {
        QImage one(1, 1, QImage::Format_ARGB32);
        one.setPixel(0, 0, c.pixel);
        EXPECT_EQ(DrawState::silhouette(one, ink).pixel(0, 0) == ink.rgba(), c.darkByLuminance) << std::hex << c.pixel;
        EXPECT_EQ(DrawState::silhouette(one, ink, DrawState::Dark::NearerBlack).pixel(0, 0) == ink.rgba(),
                  c.darkByNearerBlack) << std::hex << c.pixel;
        EXPECT_EQ(DrawState::silhouette(one, ink, DrawState::Dark::NearerBlack, QColor(0, 0, 200)).pixel(0, 0)
                      == ink.rgba(),
                  c.darkByNearerBlack && c.pixel != qRgb(0, 0, 200)) << std::hex << c.pixel;
    }
}

TEST(Edges, RingCornersAndRatioTwoThickness)
{
    const QRgb back = qRgb(9, 9, 9), light = qRgb(255, 255, 255), dark = qRgb(0, 0, 0);
    QImage img(6, 5, QImage::Format_RGB32);
    img.fill(back);
    {
        QPainter p(&img);
        Edges::ring(p, 1, 1, 5, 4, Edges::AllSides, QColor(light), QColor(dark));
    }
    // Top and left light; the bottom and right sides, with the top-right and bottom-left corners, dark.
    const char* expected[] = {"......", ".LLLD.", ".L..D.", ".DDDD.", "......"};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const char e = expected[y][x];
            EXPECT_EQ(img.pixel(x, y), e == 'L' ? light : e == 'D' ? dark : back) << x << "," << y;
        }

    // On a surface of ratio 2 a one-pixel line is two device pixels thick, in the same place.
    QImage two(20, 20, QImage::Format_RGB32);
    two.fill(back);
    two.setDevicePixelRatio(2);
    {
        QPainter p(&two);
        Edges::line(p, 1, 3, 6, 3, QColor(dark));
        Edges::box(p, 8, 0, 9, 1, QColor(light));
    }
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool onLine = x >= 2 && x < 12 && y >= 6 && y < 8;
            const bool inBox = x >= 16 && x < 20 && y < 4;
            EXPECT_EQ(two.pixel(x, y), onLine ? dark : inBox ? light : back) << x << "," << y;
        }
}
