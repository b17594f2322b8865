/*
 * Tests mSaveIcon's binary icon record, which MakeIcon builds from a QImage and SerializeIcon
 * writes at a byte offset while reporting its size. The layout is a 12-byte head, then a 24-byte
 * colour bitmap header with bottom-up BGR rows, then a mask header with bottom-up 1-bit rows.
 * Golden offsets check that layout, DeserializeIcon reads records back and refuses damaged ones,
 * and IconRecordSize must agree. A last test covers mDeclares' temporary file name and
 * null-stripping helpers.
 */
#include "controls/mDeclares.h"
#include "controls/mSaveIcon.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QFile>
#include <QtEndian>

namespace {

// Reads little-endian integers at a byte offset, matching the record's byte order.
qint32 int32At(const QByteArray& b, qsizetype at) { return qFromLittleEndian<qint32>(b.constData() + at); }
qint16 int16At(const QByteArray& b, qsizetype at) { return qFromLittleEndian<qint16>(b.constData() + at); }
QByteArray bytesAt(const QByteArray& b, qsizetype at, qsizetype n) { return b.mid(at, n); }

// 16 x 16: green, with a red top-left pixel, a transparent pixel at (3, 0), a blue
// bottom-right pixel and (1, 2, 3) at the bottom-left.
QImage sample16()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(qRgb(0, 128, 0));
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(3, 0, qRgba(0, 0, 0, 0));
    image.setPixel(15, 15, qRgb(0, 0, 255));
    image.setPixel(0, 15, qRgb(1, 2, 3));
    return image;
}

// A hotspot of (-1, -1) keeps the one MakeIcon chose. The reported size must equal the whole
// buffer because writing starts at offset 0 into an empty buffer.
QByteArray record(const QImage& image, qint32 flag = 1, QPoint hotspot = QPoint(-1, -1))
{
    IconRecord icon = mSaveIcon::MakeIcon(image);
    icon.flag = flag;
    if (hotspot.x() >= 0)
        icon.hotspot = hotspot;
    QByteArray buffer;
    qsizetype size = 0;
    EXPECT_TRUE(mSaveIcon::SerializeIcon(icon, buffer, 0, size));
    EXPECT_EQ(size, buffer.size());
    return buffer;
}

// Checks the seven fields of a 24-byte bitmap header at the given offset.
void expectBitmapHeader(const QByteArray& b, qsizetype at, int w, int h, int widthBytes, int bpp)
{
    EXPECT_EQ(int32At(b, at), 0);
    EXPECT_EQ(int32At(b, at + 4), w);
    EXPECT_EQ(int32At(b, at + 8), h);
    EXPECT_EQ(int32At(b, at + 12), widthBytes);
    EXPECT_EQ(int16At(b, at + 16), 1);
    EXPECT_EQ(int16At(b, at + 18), bpp);
    EXPECT_EQ(int32At(b, at + 20), 0);
}

}

TEST(IconRecord, Golden16x16Bytes)
{
    const QByteArray b = record(sample16());
    // Trace for 940 bytes: the colour header is at 12 and rows start at 36. 17 rows of 48 bytes
    // end at 852, where the mask header starts. Mask rows start at 876, and 16 rows of 4 bytes end
    // at 940.
    ASSERT_EQ(b.size(), 940);
    EXPECT_EQ(b.left(12), QByteArray::fromHex("010000000800000008000000"));

    // Colour bitmap: header, then 16 rows of 48 bytes, bottom row first, BGR.
    expectBitmapHeader(b, 12, 16, 16, 64, 32);
    const qsizetype rows = 36;
    EXPECT_EQ(bytesAt(b, rows + 0, 3), QByteArray::fromHex("030201"));       // (0,15)
    EXPECT_EQ(bytesAt(b, rows + 3, 3), QByteArray::fromHex("008000"));       // (1,15)
    EXPECT_EQ(bytesAt(b, rows + 45, 3), QByteArray::fromHex("ff0000"));      // (15,15) blue
    EXPECT_EQ(bytesAt(b, rows + 15 * 48, 3), QByteArray::fromHex("0000ff")); // (0,0) red
    // Pixel (3, 0) is in the last stored row, 3 pixels of 3 bytes in, so its colour bytes are
    // zero.
    EXPECT_EQ(bytesAt(b, rows + 15 * 48 + 9, 3), QByteArray::fromHex("000000")); // transparent is black
    EXPECT_EQ(bytesAt(b, rows + 16 * 48, 16 * 3), QByteArray(48, '\0'));     // the unused remainder

    // Mask bitmap: header, then 16 rows of 4 bytes, bottom row first, 1 = transparent.
    expectBitmapHeader(b, 852, 16, 16, 2, 1);
    EXPECT_EQ(bytesAt(b, 876, 4), QByteArray(4, '\0'));
    // The top image row is stored last, at 876 + 60, with the bit for x = 3 set.
    EXPECT_EQ(bytesAt(b, 876 + 15 * 4, 4), QByteArray::fromHex("10000000")); // (3,0)
}

TEST(IconRecord, Golden32x32Bytes)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(qRgba(0, 0, 0, 0));
    image.setPixel(31, 0, qRgb(10, 20, 30));
    const QByteArray b = record(image);
    // Trace for 3484 bytes: 33 rows of 96 bytes from 36 end at 3204, where the mask header starts.
    // Mask rows start at 3228, and 32 used rows plus 128 zero bytes end at 3484.
    ASSERT_EQ(b.size(), 3484);
    EXPECT_EQ(b.left(12), QByteArray::fromHex("010000001000000010000000"));
    expectBitmapHeader(b, 12, 32, 32, 128, 32);
    EXPECT_EQ(bytesAt(b, 36 + 31 * 96 + 93, 3), QByteArray::fromHex("1e140a"));
    EXPECT_EQ(bytesAt(b, 36 + 32 * 96, 32 * 3), QByteArray(96, '\0'));
    const qsizetype mask = 12 + 3192;
    expectBitmapHeader(b, mask, 32, 32, 4, 1);
    EXPECT_EQ(bytesAt(b, mask + 24, 4), QByteArray::fromHex("ffffffff"));
    // The fully transparent mask rows are all ones. Row y = 0 is last and its final bit is clear
    // for the opaque pixel (31, 0).
    EXPECT_EQ(bytesAt(b, mask + 24 + 31 * 4, 4), QByteArray::fromHex("fffffffe"));
    EXPECT_EQ(bytesAt(b, mask + 24 + 128, 128), QByteArray(128, '\0')); // rows use 4 of 8 bytes
}

TEST(IconRecord, ReadsBackPixelsTransparencyAndHotspot)
{
    struct Case { QImage image; qint32 flag; QPoint hotspot; };
    QImage big(48, 40, QImage::Format_ARGB32);
    big.fill(qRgb(200, 100, 50));
    big.setPixel(47, 39, qRgba(0, 0, 0, 0));
    // Cases cover a cursor flag (0), which reads back as 1, and a non-square 48 x 40 image.
    // Transparent pixels need only alpha 0, and all others must come back opaque and exact.
    const Case cases[] = {
        {sample16(), 1, QPoint(8, 8)},
        {sample16(), 0, QPoint(2, 3)}, // a cursor comes back as an icon
        {big, 1, QPoint(24, 20)},
    };
    for (const Case& c : cases) {
        const QByteArray b = record(c.image, c.flag, c.hotspot);
        IconRecord icon;
        qsizetype size = 0;
        ASSERT_TRUE(mSaveIcon::DeserializeIcon(icon, b, 0, size));
        EXPECT_EQ(size, b.size());
        EXPECT_EQ(icon.flag, 1);
        EXPECT_EQ(icon.hotspot, c.hotspot);
        ASSERT_EQ(icon.image.size(), c.image.size());
        for (int y = 0; y < c.image.height(); ++y) {
            for (int x = 0; x < c.image.width(); ++x) {
                const QRgb want = c.image.pixel(x, y);
                const QRgb got = icon.image.pixel(x, y);
                if (qAlpha(want) == 0)
                    ASSERT_EQ(qAlpha(got), 0) << x << "," << y;
                else
                    ASSERT_EQ(got, want | 0xFF000000u) << x << "," << y;
            }
        }
    }
}

TEST(IconRecord, SizesFollowTheRowFormulas)
{
    // The 16 and 32 entries match the golden tests above. For each size, the record actually
    // written must have the computed length.
    const std::pair<int, qsizetype> cases[] = {{5, 170}, {13, 658}, {16, 940}, {24, 1956}, {32, 3484},
                                               {48, 7500}, {64, 13308}};
    for (const auto& [w, expected] : cases) {
        EXPECT_EQ(mSaveIcon::IconRecordSize(w, w), expected) << w;
        QImage image(w, w, QImage::Format_ARGB32);
        image.fill(qRgb(1, 2, 3));
        EXPECT_EQ(record(image).size(), expected) << w;
    }
}

TEST(IconRecord, RecordsFollowEachOtherInOneBuffer)
{
    // The "xyz" prefix shows that writing at offset 3 leaves earlier bytes alone and that the
    // second record goes straight after the first.
    QByteArray buffer("xyz");
    qsizetype first = 0;
    qsizetype second = 0;
    ASSERT_TRUE(mSaveIcon::SerializeIcon(mSaveIcon::MakeIcon(sample16()), buffer, 3, first));
    QImage other(32, 32, QImage::Format_ARGB32);
    other.fill(qRgb(9, 9, 9));
    ASSERT_TRUE(mSaveIcon::SerializeIcon(mSaveIcon::MakeIcon(other), buffer, 3 + first, second));
    EXPECT_EQ(buffer.left(3), QByteArray("xyz"));
    EXPECT_EQ(buffer.size(), 3 + 940 + 3484);
    IconRecord a;
    IconRecord b;
    qsizetype size = 0;
    ASSERT_TRUE(mSaveIcon::DeserializeIcon(a, buffer, 3, size));
    // 3 + size is evaluated before the call overwrites size, so the second read starts where the
    // first ended.
    ASSERT_TRUE(mSaveIcon::DeserializeIcon(b, buffer, 3 + size, size));
    EXPECT_EQ(b.image.size(), QSize(32, 32));
}

TEST(IconRecord, DamagedRecordsAreRefusedWithoutReadingPastTheBuffer)
{
    const QByteArray good = record(sample16());
    // Patches one 32-bit field of a good record: 16 and 20 are the colour header's width and
    // height, and 852 + 8 is the mask header's height.
    auto withInt = [&](qsizetype at, qint32 value) {
        QByteArray b = good;
        qToLittleEndian<qint32>(value, b.data() + at);
        return b;
    };
    struct Case { const char* name; QByteArray bytes; qsizetype offset; };
    // Each cut stops one byte short of a part boundary (12, 36, 852, 876, 940), so every part is
    // tested when incomplete.
    const Case cases[] = {
        {"empty", QByteArray(), 0},
        {"icon header cut", good.left(11), 0},
        {"colour header cut", good.left(35), 0},
        {"colour rows cut", good.left(851), 0},
        {"mask header cut", good.left(875), 0},
        {"mask rows cut", good.left(939), 0},
        {"offset past the end", good, good.size() + 1},
        {"negative offset", good, -1},
        {"width 0", withInt(16, 0), 0},
        {"negative height", withInt(20, -16), 0},
        {"huge width", withInt(16, 100000), 0},
        {"mask of another size", withInt(852 + 8, 15), 0},
    };
    // The sentinel values show that a refused read changes neither the record nor the reported
    // size.
    for (const Case& c : cases) {
        IconRecord icon;
        icon.flag = 7;
        qsizetype size = 12345;
        EXPECT_FALSE(mSaveIcon::DeserializeIcon(icon, c.bytes, c.offset, size)) << c.name;
        EXPECT_EQ(size, 12345) << c.name;
        EXPECT_EQ(icon.flag, 7) << c.name;
    }
}

TEST(IconRecord, RefusesToWriteWhatCannotBeReadBack)
{
    QByteArray buffer;
    qsizetype size = 0;
    // A default record and a 300-wide image are both refused, and the buffer is not extended.
    EXPECT_FALSE(mSaveIcon::SerializeIcon(IconRecord{}, buffer, 0, size));
    EXPECT_FALSE(mSaveIcon::SerializeIcon(mSaveIcon::MakeIcon(QImage(300, 16, QImage::Format_ARGB32)), buffer,
                                          0, size));
    EXPECT_TRUE(buffer.isEmpty());
}

TEST(Declares, TempFileNameCreatesDistinctFilesWithThePrefix)
{
    // The fourth character is one the random part never holds, so its absence shows the cut.
    const QString a = mDeclares::TempFileName(QStringLiteral("ILS-"));
    const QString b = mDeclares::TempFileName(QStringLiteral("ILS-"));
    ASSERT_FALSE(a.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith(QLatin1String("ILS")));
    EXPECT_FALSE(QFileInfo(a).fileName().startsWith(QLatin1String("ILS-")));
    EXPECT_TRUE(a.endsWith(QLatin1String(".tmp")));
    EXPECT_TRUE(QFileInfo::exists(a));
    QFile::remove(a);
    QFile::remove(b);
    // StripNulls keeps only the text before the first null character.
    EXPECT_EQ(mDeclares::StripNulls(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")), QStringLiteral("ab"));
}
