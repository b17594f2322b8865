/*
 * Checks that the shipped main toolbar set survives being read into a toolbar and written out. The
 * written bytes must match a stored golden set, and re-reading that golden must write it byte for
 * byte again with the same 25 pictures. expectSameSet first compares the raw bytes. Only on a
 * mismatch does it load both sets and compare them key by key, letting PNG picture values differ
 * by one level per channel.
 */
#include "ToolbarFixture.h"

#include <QFile>
#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace {
// Declared ahead because samePicture, defined first, calls it.
bool closeImages(const QImage& ia, const QImage& ib);

// Pictures drawn from SVG may differ by a level of a channel between processors, so a picture
// compares by its pixels within one level; everything else byte for byte.
bool samePicture(const QByteArray& a, const QByteArray& b)
{
    // The first four bytes of a PNG signature, with the length given so the literal is read as
    // exactly these four bytes. Values that do not both start with them are never taken as close
    // pictures.
    const QByteArray png("\x89PNG", 4);
    return a.startsWith(png) && b.startsWith(png) && closeImages(QImage::fromData(a, "PNG"), QImage::fromData(b, "PNG"));
}

bool closeImages(const QImage& ia, const QImage& ib)
{
    // Null state, size and format must all agree before pixels are compared. Two null images pass
    // with no pixels looked at.
    if (ia.isNull() != ib.isNull() || ia.size() != ib.size() || ia.format() != ib.format())
        return false;
    for (int y = 0; y < ia.height(); ++y)
        for (int x = 0; x < ia.width(); ++x) {
            const QRgb p = ia.pixel(x, y), q = ib.pixel(x, y);
            // Fails when any of R, G, B or A differs by more than 1. A red of 10 against 11
            // passes; 10 against 12 fails.
            if (std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))}) > 1)
                return false;
        }
    return true;
}

void expectSameSet(const QByteArray& written, const QByteArray& golden)
{
    if (written == golden)
        return;
    bool ok = false;
    const PropertyBag w = PropertyBag::load(written, &ok);
    ASSERT_TRUE(ok);
    const PropertyBag g = PropertyBag::load(golden, &ok);
    ASSERT_TRUE(ok);
    // The key lists must be equal, order included, before values are compared.
    ASSERT_EQ(w.keys(), g.keys());
    for (const QString& key : g.keys()) {
        const QVariant a = w.read(key), b = g.read(key);
        if (a == b)
            continue;
        // A differing value passes only when both are byte arrays holding close PNG pictures; any
        // other difference fails, named by its key.
        EXPECT_TRUE(a.typeId() == QMetaType::QByteArray && b.typeId() == QMetaType::QByteArray
                    && samePicture(a.toByteArray(), b.toByteArray()))
            << key.toStdString();
    }
}
} // namespace

// The shipped main toolbar set, read and written back, gives the bytes it gave before.
TEST(ToolbarSavedSet, ShippedSetWritesBackAsBefore)
{
    bool ok = false;
    const PropertyBag shipped =
        ovkToolbar::LoadSavedSet(QStringLiteral(ENVPRINT_SOURCE_DIR "/data/toolbar/frmmain_ovkToolbar1.bag"), &ok);
    ASSERT_TRUE(ok);
    QWidget host;
    ovkToolbar* t = mainWindowToolbar(host, shipped);
    PropertyBag out;
    t->WriteProperties(out);

    const QString path = QStringLiteral(ENVPRINT_SOURCE_DIR "/tests/data/toolbar_frmmain_written.bin");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray golden = file.readAll();
    expectSameSet(out.save(), golden);

    // And the written set reads back to the same toolbar.
    const PropertyBag again = PropertyBag::load(golden, &ok);
    ASSERT_TRUE(ok);
    ovkToolbar* reread = mainWindowToolbar(host, again);
    PropertyBag out2;
    reread->WriteProperties(out2);
    // The second round must be byte exact, with no closeness allowed, since it writes from the
    // golden's own values.
    EXPECT_EQ(out2.save(), golden);
    ASSERT_EQ(reread->ButtonCount(), 25);
    for (int i = 1; i <= 25; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reread->ButtonPicture(i).kind(), t->ButtonPicture(i).kind());
        // The pictures themselves are compared within one level, as closeImages allows.
        EXPECT_TRUE(closeImages(reread->ButtonPicture(i).image(), t->ButtonPicture(i).image()));
    }
}
