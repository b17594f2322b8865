/*
 * Tests orbxImageList, a list of equally sized image cells where each cell has an optional text
 * key and is reached by one-based position or exact key. The fixture creates a fresh list for each
 * test. Helpers build solid images whose red channel tells them apart, so after inserts, removals,
 * swaps and loads a test can check both the key order and which pixels moved with each key. Other
 * tests cover cutting bitmaps into cells, the binary file and its damaged forms, a saved property
 * set, drawing, picture strips, adding from files and picture boxes, and cell sizes that stay
 * fixed until Create runs again.
 */
#include "controls/mSaveIcon.h"
#include "controls/orbxImageList.h"
#include "platform/RuntimeError.h"

#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "FullDisk.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

// ARGB32 keeps an alpha channel, so later checks with qAlpha can see which pixels the list turned
// transparent.
QImage solid(QRgb colour, int w = 16, int h = 16)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Each image of the list is one solid colour; the red channel tells them apart.
QRgb shade(int n) { return qRgb(10 * n, 100, 200); }

// Each test gets its own created list and a temporary folder that is removed with the fixture, so
// files from one test never reach another.
struct ImageList : ::testing::Test {
    orbxImageList list;
    QTemporaryDir dir;

    // ASSERT_TRUE in SetUp ends the test when Create fails, so no test body runs against a list
    // that has no handle.
    void SetUp() override { ASSERT_TRUE(list.Create()); }

    // Key i gets shade(i + 1), so fill({"a", "b", "c"}) gives images with red 10, 20 and 30 in
    // that order.
    void fill(const QStringList& keys)
    {
        for (int i = 0; i < keys.size(); ++i)
            ASSERT_TRUE(list.AddFromHandle(solid(shade(i + 1)), orbxImageList::Icon, keys.at(i)));
    }
    // ItemKey is one-based, so the loop runs from 1 through ImageCount inclusive.
    QStringList keys(const orbxImageList& l) const
    {
        QStringList out;
        for (int i = 1; i <= l.ImageCount(); ++i)
            out << l.ItemKey(i);
        return out;
    }
    // Takes a one-based position like ItemKey, while Image is zero-based, hence the minus one;
    // pixel (5, 5) lies inside every cell size used here.
    int redAt(const orbxImageList& l, int position) const { return qRed(l.Image(position - 1).pixel(5, 5)); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // The QFile closes when it leaves this scope, so the bytes are on disk before the caller loads
    // them.
    QByteArray write(const char* name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return bytes;
    }
    static QByteArray readAll(const QString& p)
    {
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
};

// Builds the four little-endian bytes used for the count and key-length fields, so damaged files
// can be put together by hand; int32(940) gives AC 03 00 00.
QByteArray int32(qint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<qint32>(v, b.data());
    return b;
}

}

// Numbers, and text that parses as a number after trimming, are one-based positions turned into
// zero-based indexes; any other text must match a key exactly. Anything out of range or unmatched
// raises error 9 from the list's own source, including "nan" and "1e300".
TEST_F(ImageList, ItemIndexResolvesPositionsAndExactKeys)
{
    fill({"a", "b", "c"});
    struct Case { QVariant arg; long index; long error; };
    const Case cases[] = {
        {1, 0, 0},
        {3, 2, 0},
        {0, -1, 9},
        {4, -1, 9},
        {-1, -1, 9},
        {QStringLiteral("2"), 1, 0},   // text that reads as a number is a position
        {QStringLiteral(" 3 "), 2, 0},
        {2.0, 1, 0},
        {QStringLiteral("b"), 1, 0},
        {QStringLiteral("B"), -1, 9},  // keys are case-sensitive
        {QStringLiteral("zz"), -1, 9},
        {QStringLiteral("nan"), -1, 9},
        {QStringLiteral("1e300"), -1, 9},
    };
    // errorOf runs the lambda and returns the error it raised, or 0 if none, and reports the
    // raising source through the second argument.
    for (const Case& c : cases) {
        long got = -1;
        QString source;
        // got keeps -1 when the call raises, so the index is compared only in the cases that
        // expect no error.
        const long error = errorOf([&] { got = list.ItemIndex(c.arg); }, &source);
        EXPECT_EQ(error, c.error) << c.arg.toString().toStdString();
        if (c.error == 0)
            EXPECT_EQ(got, c.index) << c.arg.toString().toStdString();
        else
            EXPECT_EQ(source, QStringLiteral("envprint.orbxImageList"));
    }
}

// The fifth argument of AddFromHandle names the slot to insert before, as a position or a key;
// images from that slot onward shift one place right and keep their keys.
TEST_F(ImageList, BeforeKeyInsertsAtItsPlaceAndKeysMoveWithImages)
{
    fill({"k1", "k2", "k3", "k4"});
    // Before position 3 in k1..k4: "new" (red 90) takes position 3 and k3 (red 30) moves to 4.
    ASSERT_TRUE(list.AddFromHandle(solid(shade(9)), orbxImageList::Icon, QStringLiteral("new"), -1, 3));
    EXPECT_EQ(keys(list), QStringList({"k1", "k2", "new", "k3", "k4"}));
    EXPECT_EQ(redAt(list, 3), 90);
    EXPECT_EQ(redAt(list, 4), 30);
    EXPECT_EQ(redAt(list, 5), 40);

    // Inserting before key "k1" makes "first" index 0 and pushes the red-10 image to position 2.
    ASSERT_TRUE(list.AddFromHandle(solid(shade(8)), orbxImageList::Icon, QStringLiteral("first"), -1,
                                   QStringLiteral("k1")));
    EXPECT_EQ(list.ItemIndex(QStringLiteral("first")), 0);
    EXPECT_EQ(redAt(list, 2), 10);

    // A before-key not in the list adds nothing.
    EXPECT_EQ(errorOf([&] { list.AddFromHandle(solid(shade(7)), orbxImageList::Icon, "x", -1, "nope"); }), 9);
    // The four filled images plus "new" and "first" give 6; the refused add left the count as it
    // was.
    EXPECT_EQ(list.ImageCount(), 6);
}

// setItemKey and AddFromHandle both raise 457 on a key already held by another slot, and neither
// changes the list.
TEST_F(ImageList, DuplicateKeyIsRefusedAndNothingChanges)
{
    fill({"k1", "k2"});
    EXPECT_EQ(errorOf([&] { list.setItemKey(2, QStringLiteral("k1")); }), 457);
    EXPECT_EQ(list.ItemKey(2), QStringLiteral("k2"));
    EXPECT_EQ(errorOf([&] { list.AddFromHandle(solid(shade(3)), orbxImageList::Icon, "k2"); }), 457);
    EXPECT_EQ(list.ImageCount(), 2);
    // Blank keys may repeat; setting a slot to its own key is no clash.
    list.setItemKey(1, QString());
    list.setItemKey(2, QString());
    list.setItemKey(2, QStringLiteral("k2"));
    list.setItemKey(2, QStringLiteral("k2"));
    EXPECT_EQ(keys(list), QStringList({"", "k2"}));
}

TEST_F(ImageList, RemovingAndSwappingMoveKeysWithImages)
{
    fill({"k1", "k2", "k3"});
    list.RemoveImage(1);
    EXPECT_EQ(keys(list), QStringList({"k2", "k3"}));
    EXPECT_EQ(redAt(list, 1), 20);

    // Swapping positions 1 and 2 moves both the images and their keys.
    list.SwapOrCopyImage(1, 2);
    EXPECT_EQ(keys(list), QStringList({"k3", "k2"}));
    EXPECT_EQ(redAt(list, 1), 30);
    EXPECT_EQ(redAt(list, 2), 20);

    // With 0 as the third argument, the keys still trade places (k3, k2 becomes k2, k3), but both
    // slots end up showing the red-20 image.
    list.SwapOrCopyImage(QStringLiteral("k3"), QStringLiteral("k2"), 0); // copy B onto A
    EXPECT_EQ(keys(list), QStringList({"k2", "k3"}));
    EXPECT_EQ(redAt(list, 1), 20);
    EXPECT_EQ(redAt(list, 2), 20);
}

// A Bitmap is cut into whole cells only: 40 pixels wide over 16-pixel cells gives two cells, and
// the last 8 columns are dropped. Only the first cell takes the key. The magenta background
// becomes transparent, and other pixels keep their colour, so strip pixel (20, 4) shows up as (4,
// 4) of the second cell.
TEST_F(ImageList, BitmapsAreCutIntoCellsWithTheirMaskColour)
{
    QImage strip = solid(qRgb(255, 0, 255), 40, 16); // two whole cells and a part
    strip.setPixel(3, 3, qRgb(1, 2, 3));
    strip.setPixel(20, 4, qRgb(4, 5, 6));
    ASSERT_TRUE(list.AddFromHandle(strip, orbxImageList::Bitmap, QStringLiteral("s")));
    ASSERT_EQ(list.ImageCount(), 2);
    EXPECT_EQ(keys(list), QStringList({"s", ""}));
    EXPECT_EQ(qAlpha(list.Image(0).pixel(0, 0)), 0);
    EXPECT_EQ(list.Image(0).pixel(3, 3), qRgb(1, 2, 3));
    EXPECT_EQ(list.Image(1).pixel(4, 4), qRgb(4, 5, 6));

    // An explicit mask colour; a small bitmap still gives one image.
    QImage small = solid(qRgb(0, 255, 0), 8, 8);
    small.setPixel(0, 0, qRgb(9, 9, 9));
    // The mask colour 0x00FF00 matches the green fill. The 8x8 bitmap still gives one 16x16 image,
    // and its area beyond the bitmap, such as (12, 12), is transparent too.
    ASSERT_TRUE(list.AddFromHandle(small, orbxImageList::Bitmap, QString(), 0x00FF00));
    EXPECT_EQ(list.Image(2).pixel(0, 0), qRgb(9, 9, 9));
    EXPECT_EQ(qAlpha(list.Image(2).pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(list.Image(2).pixel(12, 12)), 0);
}

// The file is an int32 byte count of the image records, the records (940 bytes each for 16x16
// cells), an int32 key-text length, then each key followed by FF and one final FF. For "ab" and
// "cd" that is 1880 bytes of records and 7 bytes of keys.
TEST_F(ImageList, FileHasGoldenLayoutAndRoundTripsKeys)
{
    fill({"ab", "cd"});
    ASSERT_TRUE(list.SaveToFile(path("two.bin")));
    const QByteArray b = readAll(path("two.bin"));
    ASSERT_EQ(b.size(), 4 + 2 * 940 + 4 + 7);
    EXPECT_EQ(qFromLittleEndian<qint32>(b.constData()), 1880);
    EXPECT_EQ(b.mid(4, 12), QByteArray::fromHex("010000000800000008000000"));
    EXPECT_EQ(qFromLittleEndian<qint32>(b.constData() + 4 + 1880), 7);
    EXPECT_EQ(b.right(7), QByteArray("ab\xFF" "cd\xFF\xFF"));

    orbxImageList empty;
    ASSERT_TRUE(empty.Create());
    // Loading needs a created list; the images read must equal the saved ones pixel for pixel.
    ASSERT_TRUE(empty.LoadFromFile(path("two.bin")));
    EXPECT_EQ(keys(empty), QStringList({"ab", "cd"}));
    EXPECT_EQ(empty.Image(1), list.Image(1));

    // Loading appends, keys aligned with the images read.
    orbxImageList one;
    ASSERT_TRUE(one.Create());
    ASSERT_TRUE(one.AddFromHandle(solid(shade(5)), orbxImageList::Icon, QStringLiteral("x")));
    // The loaded images go after the existing "x", so the old second image (red 20) sits at
    // position 3.
    ASSERT_TRUE(one.LoadFromFile(path("two.bin")));
    EXPECT_EQ(keys(one), QStringList({"x", "ab", "cd"}));
    EXPECT_EQ(redAt(one, 3), 20);
}

// With 64x64 cells each record is 13308 bytes. The blank key stores only its FF, and the Chinese
// key takes 4 GBK bytes: 1+1 + 1 + 4+1 + 1 gives 9.
TEST_F(ImageList, ShortAndChineseKeysAndLargeIconsSurviveAFile)
{
    orbxImageList big;
    big.setIconSizeX(64);
    big.setIconSizeY(64);
    // The cell size set before Create is the one the list uses.
    ASSERT_TRUE(big.Create());
    for (const QString& key : {QStringLiteral("a"), QString(), QStringLiteral("打印")})
        ASSERT_TRUE(big.AddFromHandle(solid(qRgb(1, 2, 3), 64, 64), orbxImageList::Icon, key));
    ASSERT_TRUE(big.SaveToFile(path("big.bin")));
    EXPECT_EQ(readAll(path("big.bin")).size(), 4 + 3 * 13308 + 4 + 9); // a FF, FF, 打印 (4 GBK bytes) FF, FF

    orbxImageList back;
    // The reading list is given the same cell size as the saved one before it is created.
    back.setIconSizeX(64);
    back.setIconSizeY(64);
    ASSERT_TRUE(back.Create());
    ASSERT_TRUE(back.LoadFromFile(path("big.bin")));
    EXPECT_EQ(keys(back), QStringList({"a", "", "打印"}));
}

// Each damaged file makes LoadFromFile return false and leaves the one image and its key
// untouched, so no case appends part of a file. The "huge image" case writes 5000 into the record
// at byte 16.
TEST_F(ImageList, DamagedFilesAreRefusedAndTheListStaysAsItWas)
{
    fill({"ab"});
    ASSERT_TRUE(list.SaveToFile(path("good.bin")));
    const QByteArray good = readAll(path("good.bin"));
    const QByteArray rec = good.mid(4, 940);
    struct Case { const char* name; QByteArray bytes; };
    const Case cases[] = {
        {"empty file", QByteArray()},
        {"count cut", good.left(3)},
        {"count past the end", int32(941) + rec},
        {"negative count", int32(-1) + rec},
        {"record cut", int32(940) + rec.left(900)},
        {"record longer than the count", int32(930) + rec + int32(0)},
        {"key length past the end", int32(940) + rec + int32(50) + QByteArray("ab\xFF\xFF")},
        {"negative key length", int32(940) + rec + int32(-5)},
        {"key length cut", int32(940) + rec + QByteArray("\x04\x00", 2)},
        {"huge image", int32(940) + [&] { QByteArray r = rec; qToLittleEndian<qint32>(5000, r.data() + 16); return r; }()},
    };
    // write overwrites bad.bin for each case, so each load sees only that case's bytes.
    for (const Case& c : cases) {
        write("bad.bin", c.bytes);
        EXPECT_FALSE(list.LoadFromFile(path("bad.bin"))) << c.name;
        EXPECT_EQ(list.ImageCount(), 1) << c.name;
        EXPECT_EQ(keys(list), QStringList({"ab"})) << c.name;
    }
    // A file without key text loads its images without keys.
    write("nokeys.bin", int32(940) + rec);
    EXPECT_TRUE(list.LoadFromFile(path("nokeys.bin")));
    EXPECT_EQ(keys(list), QStringList({"ab", ""}));
}

// On a disk that runs full the save raises the file error and the old file stays as it was.
TEST_F(ImageList, SaveOnAFullDiskKeepsTheOldFile)
{
    fill({"ab", "cd", "ef"});
    // FullDisk uses a tmpfs when one is available and otherwise a size-limited store; the name
    // goes into the failure message.
    const FullDisk::Kind kind = FullDisk::available(FullDisk::Kind::Tmpfs) ? FullDisk::Kind::Tmpfs
                                                                           : FullDisk::Kind::SizeLimit;
    FullDisk disk(kind);
    ASSERT_TRUE(disk.isReady());
    const QString file = disk.filePath(QStringLiteral("toolbar.bin"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write("old"), 3);
    }
    // After filling to zero free bytes, any write of the new file fails partway.
    ASSERT_TRUE(disk.fillLeaving(0));
    const long error = errorOf([&] { list.SaveToFile(file); });
    // The disk is released before the checks so that reading the file and listing the folder work.
    disk.release();
    EXPECT_EQ(error, 75) << FullDisk::name(kind);
    EXPECT_EQ(readAll(file), QByteArray("old"));
    // Hidden is included so that a leftover dot-file from the save would show up next to
    // toolbar.bin.
    EXPECT_EQ(QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("toolbar.bin")});
}

TEST_F(ImageList, FileErrorsAreRaisedAndNoListDoesNothing)
{
    QString source;
    // A missing file raises 53 from the list's source, and saving into a folder that does not
    // exist raises 75.
    EXPECT_EQ(errorOf([&] { list.LoadFromFile(path("missing.bin")); }, &source), 53);
    EXPECT_EQ(source, QStringLiteral("envprint.orbxImageList"));
    EXPECT_EQ(errorOf([&] { list.SaveToFile(path("no/such/folder/x.bin")); }), 75);

    // Without Create, the list counts 0; saving and adding return false without raising and write
    // no file, while ItemKey raises 9.
    orbxImageList none; // never created
    EXPECT_EQ(none.ImageCount(), 0);
    EXPECT_FALSE(none.SaveToFile(path("none.bin")));
    EXPECT_FALSE(QFile::exists(path("none.bin")));
    EXPECT_FALSE(none.AddFromHandle(solid(1), orbxImageList::Icon));
    EXPECT_EQ(errorOf([&] { none.ItemKey(1); }), 9);
}

TEST_F(ImageList, SavedPropertySetRoundTrip)
{
    fill({"ab", "", "c"});
    // The change signal fires once even though 16 is the value the list already had.
    QSignalSpy changed(&list, &orbxImageList::PropertyChanged);
    list.setIconSizeX(16);
    EXPECT_EQ(changed.count(), 1);

    PropertyBag bag;
    // Size holds the image byte count, which is 940 per 16x16 image. Keys are joined by FF with no
    // final FF, unlike the file, so "ab", "", "c" gives "ab FF FF c". Values equal to their
    // default, such as IconSizeX, are not written.
    list.WriteProperties(bag);
    EXPECT_EQ(bag.read("Size").toInt(), 3 * 940);
    EXPECT_EQ(bag.read("KeyCount").toInt(), 3);
    EXPECT_EQ(bag.read("Keys").toByteArray(), QByteArray("ab\xFF\xFF" "c"));
    EXPECT_FALSE(bag.contains("IconSizeX")); // equal to its default

    orbxImageList back;
    // ReadProperties needs no Create first; the list builds itself from the bag.
    back.ReadProperties(bag);
    EXPECT_EQ(back.ImageCount(), 3);
    EXPECT_EQ(keys(back), QStringList({"ab", "", "c"}));
    EXPECT_EQ(back.Image(2), list.Image(2));

    // "Size" 0 gives an empty list whatever else is stored; KeyCount is not read.
    PropertyBag empty = bag;
    empty.write("Size", 0);
    empty.write("KeyCount", 99);
    orbxImageList none;
    none.ReadProperties(empty);
    EXPECT_NE(none.hIml(), nullptr);
    EXPECT_EQ(none.ImageCount(), 0);

    // A damaged record ends the reading; the images before it stay.
    PropertyBag damaged = bag;
    QByteArray images = bag.read("Images").toByteArray();
    // Zeroing four bytes at byte 16 of the second record makes that record unreadable, so reading
    // stops after the first image and keeps only its key.
    qToLittleEndian<qint32>(0, images.data() + 940 + 16);
    damaged.write("Images", images);
    orbxImageList part;
    part.ReadProperties(damaged);
    EXPECT_EQ(part.ImageCount(), 1);
    EXPECT_EQ(keys(part), QStringList({"ab"}));
}

// The black 16x16 icon has one transparent corner. The second draw uses the sixth flag with colour
// 0x0000FF, so the black becomes about half red with green 0. The transparent corner leaves the
// white canvas showing in both draws.
TEST_F(ImageList, DrawsPlainSelectedAndDisabled)
{
    QImage icon = solid(qRgb(0, 0, 0));
    icon.setPixel(0, 0, qRgba(0, 0, 0, 0));
    ASSERT_TRUE(list.AddFromHandle(icon, orbxImageList::Icon));
    QImage canvas = solid(qRgb(255, 255, 255), 40, 20);
    QPainter p(&canvas);
    list.DrawImage(1, p, 0, 0);
    list.DrawImage(1, p, 20, 0, false, true, false, 0x0000FFu); // cut, red
    p.end();
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(255, 255, 255)); // transparent stays
    EXPECT_EQ(canvas.pixel(5, 5), qRgb(0, 0, 0));
    const QRgb cut = canvas.pixel(25, 5);
    EXPECT_NEAR(qRed(cut), 128, 2);
    EXPECT_EQ(qGreen(cut), 0);
    EXPECT_EQ(canvas.pixel(20, 0), qRgb(255, 255, 255));
}

// ImagePictureStrip gives nothing with fewer than two images, or when first and last are the same.
// For (2, 3) the strip is three cells wide (48), cell 1 is left in the back colour, and the second
// fill restarted the shades, so image 3 ("c") has red 20.
TEST_F(ImageList, PictureStripNeedsTwoImages)
{
    fill({"a"});
    EXPECT_TRUE(list.ImagePictureStrip().isNothing());
    fill({"b", "c"});
    EXPECT_TRUE(list.ImagePictureStrip(2, 2).isNothing());
    const Picture strip = list.ImagePictureStrip(2, 3, 0x000000u);
    ASSERT_TRUE(strip.hasImage());
    EXPECT_EQ(strip.size(), QSize(48, 16));
    EXPECT_EQ(strip.image().pixel(5, 5), qRgb(0, 0, 0)); // cell 1 not drawn: back colour
    EXPECT_EQ(qRed(strip.image().pixel(40, 5)), 20);     // image 3 ("c" was the second filled)
}

TEST_F(ImageList, AddsFromFilesAndPictureBoxes)
{
    // A bitmap file: the greys of 3-D pictures take the current 3-D colours when asked.
    QImage bmp = solid(qRgb(255, 0, 255), 16, 16);
    bmp.setPixel(4, 4, qRgb(192, 192, 192));
    ASSERT_TRUE(bmp.save(path("pic.bmp")));
    // With the fourth argument true, the grey (192, 192, 192) becomes the palette's Button colour;
    // without it the grey stays. The magenta background is transparent either way.
    ASSERT_TRUE(list.AddFromFile(path("pic.bmp"), orbxImageList::Bitmap, QStringLiteral("plain")));
    ASSERT_TRUE(list.AddFromFile(path("pic.bmp"), orbxImageList::Bitmap, QStringLiteral("mapped"), true));
    EXPECT_EQ(list.Image(0).pixel(4, 4), qRgb(192, 192, 192));
    EXPECT_EQ(list.Image(1).pixel(4, 4), QGuiApplication::palette().color(QPalette::Button).rgb());
    EXPECT_EQ(qAlpha(list.Image(1).pixel(0, 0)), 0);

    // An icon file is scaled to the cell.
    ASSERT_TRUE(solid(qRgb(0, 200, 0), 32, 32).save(path("pic.ico")));
    // The 32x32 icon is scaled to the 16x16 cell. A missing file returns false and adds nothing,
    // so the count stays 3.
    ASSERT_TRUE(list.AddFromFile(path("pic.ico"), orbxImageList::Icon));
    EXPECT_EQ(list.Image(2).size(), QSize(16, 16));
    EXPECT_EQ(list.Image(2).pixel(8, 8), qRgb(0, 200, 0));
    EXPECT_FALSE(list.AddFromFile(path("missing.ico"), orbxImageList::Icon));
    EXPECT_EQ(list.ImageCount(), 3);

    // A picture box cell past the picture's edge is cut; its back colour becomes transparent.
    QImage box = solid(qRgb(1, 1, 1), 20, 20);
    box.setPixel(10, 10, qRgb(7, 8, 9));
    // AddFromPictureBox returns the new one-based position. Offset (8, 8) makes the cell cover
    // pixels 8..23 of a 20x20 picture, so (10, 10) lands at (2, 2), the back colour at (0, 0)
    // turns transparent, and (14, 14) falls past the edge.
    EXPECT_EQ(list.AddFromPictureBox(box, QStringLiteral("box"), 8, 8), 4);
    const QImage cell = list.Image(3);
    EXPECT_EQ(cell.pixel(2, 2), qRgb(7, 8, 9));
    EXPECT_EQ(qAlpha(cell.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(cell.pixel(14, 14)), 0); // outside the picture: filled with the back colour
    EXPECT_EQ(list.ItemKey(4), QStringLiteral("box"));

    // A picture with a transparent corner keeps its own transparency and its black pixels.
    QImage drawn(16, 16, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    drawn.setPixel(5, 5, qRgb(0, 0, 0));
    // Because the picture has its own transparency, black (5, 5) stays opaque instead of being
    // taken as the back colour.
    EXPECT_EQ(list.AddFromPictureBox(drawn), 5);
    EXPECT_EQ(list.Image(4).pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_EQ(qAlpha(list.Image(4).pixel(6, 6)), 0);
}

TEST_F(ImageList, SizesSetAfterCreatingDoNotChangeTheCells)
{
    // The list keeps the cell size it was created with until it is created again.
    fill({"a"});
    struct Case { int x; int y; };
    // After Create, even a zero, negative or huge size leaves every new image at 16x16, whichever
    // add path is used.
    for (const Case& c : {Case{0, 0}, Case{-4, 16}, Case{100000, 100000}}) {
        list.setIconSizeX(c.x);
        list.setIconSizeY(c.y);
        ASSERT_TRUE(list.AddFromHandle(solid(shade(2), 40, 16), orbxImageList::Bitmap)) << c.x;
        ASSERT_TRUE(list.AddFromHandle(solid(shade(3), 32, 32), orbxImageList::Icon)) << c.x;
        const long added = list.AddFromPictureBox(solid(shade(4), 20, 20));
        // A picture box image is appended, so its returned position equals the new count.
        EXPECT_EQ(added, list.ImageCount()) << c.x;
        for (int i = 0; i < list.ImageCount(); ++i)
            EXPECT_EQ(list.Image(i).size(), QSize(16, 16)) << c.x << " image " << i;
    }
    ASSERT_TRUE(list.SaveToFile(path("cells.bin")));
    ASSERT_TRUE(list.LoadFromFile(path("cells.bin")));
    EXPECT_EQ(list.Image(list.ImageCount() - 1).size(), QSize(16, 16));
    // With default arguments the strip covers every image at 16 pixels each.
    EXPECT_EQ(list.ImagePictureStrip().size(), QSize(16 * list.ImageCount(), 16));
    list.setIconSizeX(32);
    list.setIconSizeY(32);
    // Create starts over with the new size; the added image is index 0 and 32x32, so the old
    // images are gone.
    ASSERT_TRUE(list.Create());
    ASSERT_TRUE(list.AddFromHandle(solid(shade(3)), orbxImageList::Icon));
    EXPECT_EQ(list.Image(0).size(), QSize(32, 32));
}
