/*
 * Checks that the saved property set of a flat button stays stable. A button with every saved
 * property set is written and compared byte for byte with a stored binary file. That file is then
 * loaded into a fresh button and written back. A second test sends the same button through the
 * text form. Both tests build the button with setUp, so changing setUp or what writeProperties
 * emits means the stored file must be regenerated to match.
 */
#include <gtest/gtest.h>

#include "controls/FlatButton.h"
#include "platform/PropertyBag.h"
#include "platform/SavedPicture.h"

#include <QFile>
#include <QImage>
#include <QWidget>

namespace {

QString goldenPath()
{
    // ENVPRINT_SOURCE_DIR is placed next to a string literal, so it must expand to one, and the
    // path resolves against the source tree rather than the working directory.
    return QStringLiteral(ENVPRINT_SOURCE_DIR "/tests/data/flatbutton_saved_set.bin");
}

QImage squares(QImage::Format format)
{
    // A magenta field with a block (x 2..13, y 4..11) whose colour changes per pixel, so a shifted
    // or altered picture cannot compare equal.
    QImage img(16, 16, format);
    img.fill(qRgb(255, 0, 255));
    for (int y = 4; y < 12; ++y)
        for (int x = 2; x < 14; ++x)
            img.setPixel(x, y, qRgb(20 * x, 10 * y, 200));
    return img;
}

// A button with every saved property away from its default, pictures of each kind included.
void setUp(FlatButton& b)
{
    b.setCaption(QStringLiteral("确定(&O)"));
    b.setPicturePosition(0);
    // The same pixels go in as a bitmap and as an icon, beside an empty mouse icon, so all three
    // Picture kinds pass through the saved form.
    b.setPicture(Picture::bitmap(squares(QImage::Format_RGB32)));
    b.setPictureHover(Picture::icon(squares(QImage::Format_ARGB32)));
    b.setMouseIcon(Picture::empty());
    b.setPictureSize(2);
    b.setButtonFont(QFont(QStringLiteral("宋体"), 10, QFont::Bold));
    b.setShowBorderOnFocus(false);
    b.setShowFocusRect(false);
    b.setRaised(true);
    b.setBorderEdged(true);
    b.setUrl(QStringLiteral("mailto:post@example.com"));
    b.setBackColor(0x00C0C0C0u);
    b.setForeColor(0x80000008u);
    b.setMousePointer(2);
    b.setEnabled(false);
}

// Writes into a fresh bag and returns its binary save() bytes; the tests compare these bytes
// directly.
QByteArray written(const FlatButton& b)
{
    PropertyBag bag;
    b.writeProperties(bag);
    return bag.save();
}

} // namespace

TEST(FlatButtonSavedSet, ASetWrittenEarlierReadsAndWritesBackTheSame)
{
    QWidget host;
    FlatButton made(&host, Ambient{QStringLiteral("FlatButton1"), true});
    setUp(made);

    QFile file(goldenPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << goldenPath().toStdString();
    const QByteArray golden = file.readAll();
    // A mismatch means the binary layout of the saved set differs from the stored file.
    EXPECT_EQ(written(made), golden) << "the saved form of a button has changed";

    bool ok = false;
    const PropertyBag bag = PropertyBag::load(golden, &ok);
    ASSERT_TRUE(ok);
    FlatButton loaded(&host, Ambient{QStringLiteral("FlatButton1"), true});
    // Reading and then writing must give back the same bytes, so readProperties must restore every
    // key that writeProperties emits, with no extra defaults.
    loaded.readProperties(bag);
    EXPECT_EQ(written(loaded), golden);
    EXPECT_EQ(loaded.caption(), made.caption());
    EXPECT_EQ(loaded.picture().kind(), Picture::Kind::Bitmap);
    // Converting to RGB32 first makes the comparison depend only on the pixels, not on the format
    // the loaded image comes back in.
    EXPECT_EQ(loaded.picture().image().convertToFormat(QImage::Format_RGB32), squares(QImage::Format_RGB32));
    EXPECT_EQ(loaded.pictureHover().kind(), Picture::Kind::Icon);
    EXPECT_EQ(loaded.mouseIcon().kind(), Picture::Kind::Empty);
    EXPECT_EQ(loaded.buttonFont(), made.buttonFont());
    EXPECT_FALSE(loaded.isEnabled());
    EXPECT_EQ(loaded.backColor(), 0x00C0C0C0u);
    EXPECT_EQ(loaded.url(), made.url());
}

// The text form (.bag) holds the pictures as image files and gives the same button back.
TEST(FlatButtonSavedSet, TheTextFormKeepsEveryPictureKind)
{
    QWidget host;
    FlatButton made(&host, Ambient{QStringLiteral("FlatButton1"), true});
    setUp(made);
    PropertyBag bag;
    made.writeProperties(bag);
    // Runs before saveText. The bag written later from the loaded button does not go through this
    // step, yet its keys must equal these, so the conversion keeps the key set.
    SavedPicture::mapsToImageBytes(bag);
    bool ok = false;
    const PropertyBag back = PropertyBag::loadText(bag.saveText(), QString(), &ok);
    // On failure the first 400 characters of the text are printed to help find the problem.
    ASSERT_TRUE(ok) << bag.saveText().left(400).toStdString();
    FlatButton loaded(&host, Ambient{QStringLiteral("FlatButton1"), true});
    loaded.readProperties(back);
    PropertyBag again;
    loaded.writeProperties(again);
    EXPECT_EQ(again.keys(), bag.keys());
    EXPECT_EQ(loaded.picture().kind(), Picture::Kind::Bitmap);
    EXPECT_EQ(loaded.picture().image().convertToFormat(QImage::Format_RGB32), squares(QImage::Format_RGB32));
    EXPECT_EQ(loaded.pictureHover().kind(), Picture::Kind::Icon);
    EXPECT_EQ(loaded.mouseIcon().kind(), Picture::Kind::Empty);
    EXPECT_EQ(loaded.caption(), made.caption());
    EXPECT_EQ(loaded.buttonFont(), made.buttonFont());
    EXPECT_EQ(loaded.url(), made.url());
    EXPECT_EQ(loaded.foreColor(), made.foreColor());
    EXPECT_FALSE(loaded.isEnabled());
}
