/*
 * Tests Line3D, a line control whose short side snaps to its line thickness. Its LineType picks
 * how many one-pixel coloured lines are drawn and in what order, and its properties round-trip
 * through a PropertyBag, with defaults for missing or unreadable keys.
 */
#include <gtest/gtest.h>

#include "controls/Line3D.h"
#include "platform/OleColor.h"

#include <QTest>

TEST(Line3D, OrientationAndTypeGiveSizeAndColours)
{
    const QColor hi(255, 255, 0), sh(128, 0, 0);
    struct Case { QSize asked; int type; QSize snapped; std::vector<QColor> lines; };
    // Type 1 paints shadow then highlight, type 2 the reverse, and any other type (0 or 7 here) a
    // single shadow line, so the thickness is 2 or 1. For 100x40 with type 1, the height snaps to
    // 2 and the width stays 100.
    const Case cases[] = {
        {{100, 40}, 1, {100, 2}, {sh, hi}},
        {{100, 40}, 2, {100, 2}, {hi, sh}},
        {{100, 40}, 0, {100, 1}, {sh}},
        {{30, 30}, 1, {30, 2}, {sh, hi}}, // a square counts as horizontal
        {{20, 80}, 1, {2, 80}, {sh, hi}},
        {{20, 80}, 2, {2, 80}, {hi, sh}},
        {{20, 80}, 7, {1, 80}, {sh}},
    };
    for (const Case& c : cases) {
        // Each case builds its own host, so sizes and colours from one case cannot carry into the
        // next.
        QWidget host;
        host.resize(200, 200);
        auto* line = new Line3D(&host);
        line->setBorder3DHighlight(OleColor::rgb(255, 255, 0));
        line->setBorder3DShadow(OleColor::rgb(128, 0, 0));
        line->setLineTypes(c.type);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        line->resize(c.asked);
        EXPECT_EQ(line->size(), c.snapped) << c.asked.width() << "x" << c.asked.height() << " type " << c.type;
        const QImage img = line->grab().toImage();
        const bool horizontal = c.snapped.width() > c.snapped.height();
        for (int i = 0; i < int(c.lines.size()); ++i) {
            // Line i is row i, or column i when vertical, sampled at the middle of the long side.
            const QPoint mid = horizontal ? QPoint(img.width() / 2, i) : QPoint(i, img.height() / 2);
            EXPECT_EQ(img.pixelColor(mid), c.lines[i]) << "line " << i << " type " << c.type;
        }
        // Stretching it again snaps back.
        line->resize(horizontal ? QSize(150, 50) : QSize(50, 150));
        // A later resize to 150x50 or 50x150 must collapse the short side to thickness() again
        // rather than keep the requested 50.
        EXPECT_EQ(horizontal ? line->height() : line->width(), line->thickness());
    }
}

TEST(Line3D, SavedKeysAreAlwaysWrittenAndBadOnesSkipped)
{
    Line3D line;
    PropertyBag bag;
    line.writeProperties(bag);
    // Every key is written even when unchanged, in this fixed order, and the default shadow is
    // stored as 0x80000010.
    EXPECT_EQ(bag.keys(), (QStringList{"LineType", "3DHighlight", "3DShadow", "DrawStyle"}));
    EXPECT_EQ(bag.read("3DShadow").toUInt(), 0x80000010u);

    line.setDrawStyle(2);
    PropertyBag partial;
    partial.write("LineType", 2);
    partial.write("3DHighlight", QStringLiteral("not a colour"));
    // In this partial bag, LineType is applied. The unreadable 3DHighlight leaves the default
    // highlight, and the absent DrawStyle leaves the style set just before.
    line.readProperties(partial);
    EXPECT_EQ(line.lineTypes(), 2);
    EXPECT_EQ(line.border3DHighlight(), 0x80000014u) << "an unreadable key keeps the value";
    EXPECT_EQ(line.drawStyle(), 2) << "no DrawStyle keeps the current style";
}

TEST(Line3D, LineTypeChangeIsAnnouncedAsLineType)
{
    Line3D line;
    QStringList names;
    QObject::connect(&line, &Line3D::propertyChanged, [&](const QString& n) { names << n; });
    line.setLineTypes(2);
    line.setDrawStyle(1);
    // A line type change is announced under "LineType", the same name used as the bag key.
    EXPECT_EQ(names, (QStringList{"LineType", "DrawStyle"}));
}

TEST(Line3D, MissingKeysReadAsTheirDefaults)
{
    Line3D line;
    line.setLineTypes(0);
    line.setBorder3DHighlight(OleColor::rgb(1, 2, 3));
    line.setBorder3DShadow(OleColor::rgb(4, 5, 6));
    line.setDrawStyle(3);
    // An empty bag resets LineType and both colours to their defaults but leaves DrawStyle as it
    // was.
    line.readProperties(PropertyBag());
    EXPECT_EQ(line.lineTypes(), 1);
    EXPECT_EQ(line.border3DHighlight(), 0x80000014u);
    EXPECT_EQ(line.border3DShadow(), 0x80000010u);
    EXPECT_EQ(line.drawStyle(), 3) << "DrawStyle falls back to the current style";

    // A value saved as a signed number is the same system colour.
    PropertyBag signedColours;
    // The colour is written as a signed 32-bit number with the top bit set, and reading must treat
    // it as the same unsigned value.
    signedColours.write("3DShadow", qint32(0x80000015u));
    line.readProperties(signedColours);
    EXPECT_EQ(line.border3DShadow(), 0x80000015u);
}
