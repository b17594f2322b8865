/*
 * Covers several platform helpers. It checks PropertyBag storage with keys that ignore case and
 * its save and load round trip, the states of Picture and its pixel-to-himetric conversion, and
 * the number, source and text a RuntimeError carries. It also checks which installed faces the CJK
 * family names resolve to, which depends on the fonts present on the machine.
 */
#include <gtest/gtest.h>

#include "platform/Picture.h"
#include "platform/PropertyBag.h"
#include "platform/RuntimeError.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>

TEST(PropertyBag, KeysIgnoreCaseAndDefaultsAreNotStored)
{
    PropertyBag bag;
    // The third argument is the default. Writing a value equal to it stores nothing, and writing
    // it again later removes the entry that was there.
    bag.write("Enabled", true, true);
    EXPECT_FALSE(bag.contains("enabled"));
    bag.write("Enabled", false, true);
    EXPECT_TRUE(bag.contains("ENABLED"));
    EXPECT_EQ(bag.read("enabled", true).toBool(), false);
    EXPECT_EQ(bag.read("missing", 42).toInt(), 42);
    bag.write("ENABLED", true, true); // back to the default: removed
    EXPECT_EQ(bag.size(), 0);
}

TEST(PropertyBag, SavesAndLoadsImagesFontsAndColours)
{
    PropertyBag bag;
    QImage img(4, 3, QImage::Format_ARGB32);
    img.fill(Qt::red);
    bag.write("Picture", img);
    bag.write("Font", QFont("Tahoma", 9));
    bag.write("BackColor", QColor(1, 2, 3));
    bag.write("Caption", QStringLiteral("打印"));
    bool ok = false;
    // Images, fonts, colours and non-ASCII text survive save and load. The reads use lower-case
    // keys to show that case is still ignored after loading.
    PropertyBag back = PropertyBag::load(bag.save(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(back.read("picture").value<QImage>().pixel(1, 1), img.pixel(1, 1));
    EXPECT_EQ(back.read("font").value<QFont>().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(back.read("backcolor").value<QColor>(), QColor(1, 2, 3));
    EXPECT_EQ(back.read("caption").toString(), QStringLiteral("打印"));
    PropertyBag::load(QByteArray("garbage"), &ok);
    EXPECT_FALSE(ok);
}

TEST(Picture, NothingAndEmptyAreTwoStates)
{
    EXPECT_TRUE(Picture().isNothing());
    EXPECT_FALSE(Picture::empty().isNothing());
    EXPECT_FALSE(Picture::empty().hasImage());
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::blue);
    EXPECT_TRUE(Picture::icon(img).isIcon());
    EXPECT_TRUE(Picture::bitmap(img).hasImage());
    EXPECT_EQ(Picture::pixelsToHimetric(96), 2540);
    // 423 times 96 divided by 2540 is about 15.99, so the expected 16 means the conversion rounds
    // rather than truncates.
    EXPECT_EQ(Picture::himetricToPixels(423), 16);
}

TEST(RuntimeError, CarriesNumberSourceAndText)
{
    try {
        RuntimeError::raise(9, "envprint.orbxImageList");
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 9);
        EXPECT_EQ(e.source(), QStringLiteral("envprint.orbxImageList"));
        EXPECT_EQ(e.description(), QStringLiteral("Subscript out of range"));
    }
    EXPECT_EQ(RuntimeError::kObjectError + 13082, -2147208422L);
}

TEST(FontSubstitution, SongTiResolvesToASerifCjkFace)
{
    QFont f(QStringLiteral("宋体"), 12);
    const QString family = QFontInfo(f).family();
    EXPECT_TRUE(family.contains("Serif CJK") || family.contains("UMing")) << family.toStdString();
    QFont hei(QStringLiteral("黑体"), 12);
    EXPECT_TRUE(QFontInfo(hei).family().contains("Sans CJK")) << QFontInfo(hei).family().toStdString();
}
