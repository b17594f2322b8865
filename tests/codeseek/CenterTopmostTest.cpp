#include "codeseek/CenterTopmost.h"

#include <gtest/gtest.h>

namespace {
struct Case {
    const char* name;
    QRect screen;
    QSize window;
    QPoint expected;
};
}

// Worked in twips (15 a pixel) with halves to even: half a pixel is 7.5 twips, which goes to 8
// (one pixel) or 22.5 to 22 (one pixel again) and so on.
TEST(CenterTopmost, CentredPositionTable)
{
    const Case cases[] = {
        {"smaller", QRect(0, 0, 1024, 768), QSize(406, 405), QPoint(309, 181)},
        {"same size", QRect(0, 0, 1024, 768), QSize(1024, 768), QPoint(0, 0)},
        {"larger: negative", QRect(0, 0, 800, 600), QSize(1000, 700), QPoint(-100, -50)},
        {"one pixel over", QRect(0, 0, 100, 100), QSize(99, 101), QPoint(1, -1)},
        {"three over", QRect(0, 0, 100, 100), QSize(97, 103), QPoint(1, -1)},
        {"five over", QRect(0, 0, 100, 100), QSize(95, 105), QPoint(3, -3)},
        {"seven over", QRect(0, 0, 100, 100), QSize(93, 107), QPoint(3, -3)},
        {"second screen", QRect(1920, 0, 1280, 1024), QSize(406, 405), QPoint(1920 + 437, 309)},
        {"screen above", QRect(0, -768, 1024, 768), QSize(1200, 405), QPoint(-88, -768 + 181)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(centredPosition(c.screen, c.window), c.expected) << c.name;
}
