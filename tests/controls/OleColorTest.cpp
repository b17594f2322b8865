#include <gtest/gtest.h>

#include "platform/OleColor.h"

#include <QApplication>
#include <QPalette>

TEST(OleColor, TranslateColorTable)
{
    const QPalette saved = QApplication::palette();
    QPalette p = saved;
    p.setColor(QPalette::Button, QColor(0x10, 0x20, 0x30));
    p.setColor(QPalette::ButtonText, QColor(0x01, 0x02, 0x03));
    p.setColor(QPalette::Base, QColor(0xFE, 0xFD, 0xFC));
    p.setColor(QPalette::Dark, QColor(0x80, 0x81, 0x82));
    QApplication::setPalette(p);
    struct Case { quint32 in; qint32 out; };
    const Case cases[] = {
        {0x000000FFu, 0x0000FF},       // red, as RGB(255, 0, 0)
        {0x00FF0000u, 0xFF0000},       // blue
        {0x00000000u, 0},
        {0x00FFFFFFu, 0xFFFFFF},
        {0x02123456u, 0x123456},       // palette-relative RGB
        {0x8000000Fu, 0x302010},       // button face from the palette, red in the low byte
        {0x80000012u, 0x030201},       // button text
        {0x80000005u, 0xFCFDFE},       // window
        {0x80000010u, 0x828180},       // button shadow
        {0x8000001Fu, -1},             // past the last system colour
        {0x80FFFFFFu, -1},
        {0x01000003u, -1},             // palette index: no palette here
        {0xFF000000u, -1},
        {0x12345678u, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OleColor::TranslateColor(c.in), c.out) << std::hex << c.in;
    EXPECT_EQ(OleColor::toQColor(0x8000000Fu), QColor(0x10, 0x20, 0x30));
    EXPECT_FALSE(OleColor::toQColor(0xFF000000u).isValid());
    EXPECT_EQ(OleColor::fromQColor(QColor(1, 2, 3)), 0x030201u);
    QApplication::setPalette(saved);
}
