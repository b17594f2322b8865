/*
 * Drives the property pages as a user would. ButtonProperty edits FlatButton settings through a
 * PropertyPageHost with Apply, OK and Cancel, while ppgControl and ppgImages edit an
 * orbxImageList's size, colour depth, images and keys. Message boxes go through ScriptedDialogs,
 * whose queued answers decide each Yes/No question and whose record of shown messages is checked
 * afterwards. Helpers build icon and animated-cursor files in memory.
 */
#include <gtest/gtest.h>

#include "TempProgramFolder.h"
#include "UserInput.h"
#include "controls/AniCursor.h"
#include "controls/ButtonProperty.h"
#include "controls/FlatButton.h"
#include "controls/PropertyPageHost.h"
#include "controls/orbxImageList.h"
#include "controls/ppgControl.h"
#include "controls/ppgImages.h"
#include "platform/Dialogs.h"
#include "platform/ScriptedDialogs.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtEndian>

namespace {

QImage solid(QRgb colour, int w = 16, int h = 16)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Keys are read with 1-based indices, 1 through ImageCount().
QStringList keysOf(const orbxImageList& list)
{
    QStringList out;
    for (int i = 1; i <= list.ImageCount(); ++i)
        out << list.ItemKey(i);
    return out;
}

QByteArray icoBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "ICO");
    return bytes;
}

// Builds a RIFF chunk: a four-byte id, the little-endian 32-bit data length, then the data. One
// zero byte is added when the length is odd so the next chunk starts on an even offset; a 3-byte
// payload gives 4 + 4 + 3 + 1 = 12 bytes.
QByteArray chunk(const QByteArray& id, const QByteArray& data)
{
    QByteArray out = id;
    QByteArray size(4, '\0');
    qToLittleEndian<quint32>(quint32(data.size()), size.data());
    out += size + data;
    if (data.size() & 1)
        out += '\0';
    return out;
}

// An animated cursor of the given frames.
QByteArray aniBytes(const QList<QImage>& frames)
{
    // Each frame is a whole ICO file in an "icon" chunk inside a LIST of type "fram". That list
    // follows a 36-byte "anih" chunk filled with zeros, and the whole is wrapped as RIFF form
    // "ACON".
    QByteArray list = "fram";
    for (const QImage& frame : frames)
        list += chunk("icon", icoBytes(frame));
    const QByteArray body = "ACON" + chunk("anih", QByteArray(36, '\0')) + chunk("LIST", list);
    return chunk("RIFF", body);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // ASSERT_TRUE here ends only this helper, not the calling test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct ListPages : ::testing::Test {
    TempProgramFolder folder;
    ScriptedDialogs& dialogs = folder.dialogs();
    orbxImageList list;

    // Every test starts with three 16x16 icons keyed k1, k2 and k3. Their red channels are 40, 80
    // and 120, which later checks use to tell the images apart after resizing or moving.
    void SetUp() override
    {
        ASSERT_TRUE(list.Create());
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(list.AddFromHandle(solid(qRgb(40 * (i + 1), 100, 200)), orbxImageList::Icon,
                                           QStringLiteral("k%1").arg(i + 1)));
    }
};

}

TEST(ButtonPropertyPage, WithTwoButtonsSelectedOnlyTheFirstIsReadAndChanged)
{
    TempProgramFolder folder;
    FlatButton first(nullptr, Ambient{QStringLiteral("First"), true});
    FlatButton second(nullptr, Ambient{QStringLiteral("Second"), true});
    PropertyPageHost host;
    auto* page = new ButtonProperty;
    host.addPage(page);
    // Both buttons are selected, but the page loads only the first, and Apply stays disabled until
    // something is edited.
    host.setSelectedControls({&first, &second});
    EXPECT_EQ(page->txtCaption->text(), QStringLiteral("First"));
    EXPECT_FALSE(host.applyButton()->isEnabled());

    host.show();
    typeInto(page->txtCaption, QStringLiteral("新标题"));
    typeInto(page->txtURL, QStringLiteral("https://example.org/"));
    typeInto(page->txtPictureWidth, QStringLiteral("24"));
    typeInto(page->txtPictureHeight, QStringLiteral("20"));
    tick(page->chkRaised, false);
    tick(page->chkBorderEdged, true);
    tick(page->chkEnabled, false);
    EXPECT_TRUE(host.applyButton()->isEnabled());
    // Only the first button takes the edits. The second keeps every value, and Apply is disabled
    // again after a successful apply.
    click(host.applyButton());

    EXPECT_EQ(first.caption(), QStringLiteral("新标题"));
    EXPECT_EQ(first.url(), QStringLiteral("https://example.org/"));
    EXPECT_EQ(first.pictureWidth(), 24);
    EXPECT_EQ(first.pictureHeight(), 20);
    EXPECT_FALSE(first.raised());
    EXPECT_TRUE(first.borderEdged());
    EXPECT_FALSE(first.isEnabled());
    EXPECT_EQ(second.caption(), QStringLiteral("Second"));
    EXPECT_TRUE(second.url().isEmpty());
    EXPECT_EQ(second.pictureWidth(), 16);
    EXPECT_TRUE(second.raised());
    EXPECT_FALSE(second.borderEdged());
    EXPECT_TRUE(second.isEnabled());
    EXPECT_FALSE(host.applyButton()->isEnabled());
}

TEST(ButtonPropertyPage, AnEmptySizeWritesNothingAndSaysWhy)
{
    TempProgramFolder folder;
    FlatButton button(nullptr, Ambient{QStringLiteral("B"), true});
    PropertyPageHost host;
    auto* page = new ButtonProperty;
    host.addPage(page);
    host.setSelectedControls({&button});
    host.show();
    typeInto(page->txtCaption, QStringLiteral("changed"));
    typeInto(page->txtPictureWidth, QString());
    // An empty picture width fails validation. apply returns false, the valid caption edit is not
    // written either, one message is shown and the page stays marked changed.
    EXPECT_FALSE(host.apply());
    EXPECT_EQ(button.caption(), QStringLiteral("B"));
    EXPECT_EQ(folder.dialogs().messageCount(), 1);
    EXPECT_TRUE(page->Changed());
}

TEST(PropertyPageHost, CancelPutsTheControlsValuesBack)
{
    TempProgramFolder folder;
    QWidget window;
    FlatButton button(nullptr, Ambient{QStringLiteral("B"), true});
    auto* host = new PropertyPageHost(&window);
    host->setWindowFlags(Qt::Widget);
    auto* page = new ButtonProperty;
    host->addPage(page);
    host->setSelectedControls({&button});
    window.show();
    typeInto(page->txtCaption, QStringLiteral("edited"));
    // Cancel restores the control's values, reloads them into the page and clears the changed
    // flag. OK afterwards writes new edits.
    click(host->cancelButton());
    EXPECT_EQ(button.caption(), QStringLiteral("B"));
    EXPECT_EQ(page->txtCaption->text(), QStringLiteral("B"));
    EXPECT_FALSE(page->Changed());

    typeInto(page->txtCaption, QStringLiteral("kept"));
    click(host->okButton());
    EXPECT_EQ(button.caption(), QStringLiteral("kept"));
}

TEST_F(ListPages, ASizeChangeKeepsImagesAndKeys)
{
    struct Case {
        int answer;
        int expectedSize;
    };
    // Yes to the size question resizes to 32x32, and No keeps 16x16. The colour depth from index 5
    // applies either way, and keys, order and pixel colours survive.
    for (const Case& c : {Case{MsgBox::Yes, 32}, Case{MsgBox::No, 16}}) {
        list.setIconSizeX(16);
        list.setIconSizeY(16);
        list.Clear();
        for (int i = 0; i < 3; ++i)
            list.AddFromHandle(solid(qRgb(40 * (i + 1), 100, 200)), orbxImageList::Icon, QStringLiteral("k%1").arg(i + 1));
        // Each round restarts at 16x16 with three fresh images and an empty message record, so the
        // single expected question belongs to this round.
        dialogs.shown.clear();
        dialogs.messageAnswers = {c.answer};

        ppgControl page;
        page.setSelectedControls({&list});
        page.show();
        typeInto(page.txtIconSize[0], QStringLiteral("32"));
        typeInto(page.txtIconSize[1], QStringLiteral("32"));
        choose(page.cboColourDepth, 5);
        page.ApplyChanges();

        ASSERT_EQ(dialogs.messageCount(), 1);
        EXPECT_TRUE(dialogs.messages().first().startsWith(QStringLiteral("Changing size of the image list")));
        EXPECT_EQ(list.IconSizeX(), c.expectedSize);
        EXPECT_EQ(list.IconSizeY(), c.expectedSize);
        EXPECT_EQ(list.ColourDepth(), 32);
        EXPECT_EQ(keysOf(list), (QStringList{"k1", "k2", "k3"}));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(list.Image(i).size(), QSize(c.expectedSize, c.expectedSize));
            EXPECT_EQ(qRed(list.Image(i).pixel(4, 4)), 40 * (i + 1));
        }
        EXPECT_EQ(page.txtIconSize[0]->text(), QString::number(c.expectedSize));
    }
}

TEST_F(ListPages, AnUnusableSizeChangesNothing)
{
    // Empty, zero and 999 all get the same refusal message, and the list keeps size 16 and its
    // three images.
    for (const char* text : {"", "0", "999"}) {
        dialogs.shown.clear();
        PropertyPageHost host;
        auto* page = new ppgControl;
        host.addPage(page);
        host.setSelectedControls({&list});
        host.show();
        typeInto(page->txtIconSize[0], QString::fromLatin1(text));
        EXPECT_FALSE(host.apply());
        EXPECT_TRUE(page->Changed());
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Please enter a valid icon size.")}) << text;
        EXPECT_EQ(list.IconSizeX(), 16);
        EXPECT_EQ(list.ImageCount(), 3);
    }
}

TEST_F(ListPages, ALowerColourDepthAnsweredNoKeepsTheChoice)
{
    list.setColourDepth(24);
    ppgControl page;
    page.setSelectedControls({&list});
    // Index 4 of the colour-depth list is 24 bits. Choosing index 2 lowers the depth and asks
    // first; on No the combo goes back without marking the page changed.
    ASSERT_EQ(page.cboColourDepth->currentIndex(), 4);
    dialogs.messageAnswers = {MsgBox::No};
    page.show();
    choose(page.cboColourDepth, 2);
    EXPECT_EQ(page.cboColourDepth->currentIndex(), 4);
    EXPECT_FALSE(page.Changed());
    EXPECT_TRUE(dialogs.messages().first().startsWith(QStringLiteral("Warning - decreasing the colour depth")));
}

TEST_F(ListPages, AddedImagesGetUniqueKeysFromTheFileName)
{
    const QString icon = folder.file(QStringLiteral("pic.ico"));
    writeFile(icon, icoBytes(solid(qRgb(255, 0, 0))));
    list.setItemKey(2, QStringLiteral("pic:1")); // taken already: the sequence skips it
    ppgImages page;
    page.setSelectedControls({&list});
    // Keys come from the file's base name. The first copy gets the bare name and later ones a ":n"
    // suffix, so the three copies become pic, pic:2 and pic:3 with no message.
    page.addFiles({icon, icon, icon});
    EXPECT_EQ(keysOf(list), (QStringList{"k1", "pic:1", "k3", "pic", "pic:2", "pic:3"}));
    EXPECT_EQ(dialogs.messageCount(), 0);

    // With chkSetKeys off, an added image gets an empty key.
    page.chkSetKeys->setChecked(false);
    page.addFiles({icon});
    EXPECT_EQ(list.ItemKey(7), QString());
}

TEST_F(ListPages, AFileThatIsNoImageIsReported)
{
    const QString bad = folder.file(QStringLiteral("bad.ico"));
    writeFile(bad, "not an icon");
    ppgImages page;
    page.setSelectedControls({&list});
    // An unreadable file adds nothing, and the report names only the file, not its full path.
    page.addFiles({bad});
    EXPECT_EQ(list.ImageCount(), 3);
    EXPECT_EQ(dialogs.messages(),
              QStringList{"The file 'bad.ico' could not be loaded.  Please check whether this is a valid image."});
}

TEST_F(ListPages, AnAnimatedCursorAddsAllFramesOrTheFirst)
{
    const QString ani = folder.file(QStringLiteral("wait.ani"));
    writeFile(ani, aniBytes({solid(qRgb(10, 0, 0)), solid(qRgb(20, 0, 0)), solid(qRgb(30, 0, 0))}));
    ASSERT_EQ(AniCursor::framesOfFile(ani).size(), 3);

    ppgImages page;
    page.setSelectedControls({&list});
    // The first add, answered Yes, loads all frames keyed wait, wait:1 and wait:2; the third frame
    // lands at 0-based image 5. The second add, answered No, adds only one frame, giving 7 images.
    dialogs.messageAnswers = {MsgBox::Yes, MsgBox::No};
    page.addFiles({ani});
    EXPECT_EQ(keysOf(list).mid(3), (QStringList{"wait", "wait:1", "wait:2"}));
    EXPECT_EQ(qRed(list.Image(5).pixel(8, 8)), 30);
    page.addFiles({ani});
    EXPECT_EQ(list.ImageCount(), 7);
    EXPECT_TRUE(dialogs.messages().first().startsWith(
        QStringLiteral("Do you want to load all frames of the animated cursor file 'wait.ani'?")));
}

TEST(AniCursor, DamagedFilesGiveNoFrames)
{
    const QByteArray good = aniBytes({solid(qRgb(1, 2, 3))});
    EXPECT_EQ(AniCursor::frames(good).size(), 1);
    // Rejected inputs: an empty buffer, a bare "RIFF", a copy missing its last 10 bytes, and one
    // whose form type at offset 8 is "WAVE" instead of "ACON".
    for (const QByteArray& bad : {QByteArray(), QByteArray("RIFF"), good.left(good.size() - 10),
                                  QByteArray(good).replace(8, 4, "WAVE")})
        EXPECT_TRUE(AniCursor::frames(bad).isEmpty());
}

TEST_F(ListPages, MovingSwapsNeighboursWithTheirKeys)
{
    ppgImages page;
    page.setSelectedControls({&list});
    // select and selected use 1-based positions. Moving past either end does nothing, and a move
    // carries the selection with the image.
    page.select(1);
    page.move(-1); // already first: nothing
    EXPECT_EQ(keysOf(list), (QStringList{"k1", "k2", "k3"}));
    page.move(1);
    EXPECT_EQ(keysOf(list), (QStringList{"k2", "k1", "k3"}));
    EXPECT_EQ(page.selected(), 2);
    page.select(3);
    page.move(1);
    EXPECT_EQ(keysOf(list), (QStringList{"k2", "k1", "k3"}));

    // An edited key goes to the image that was selected; a taken key is refused with a message.
    page.show();
    // Position 3 (k3) is selected. Asking it to take k1, which the image at position 2 already
    // holds, is refused with one message, and k3 is kept.
    typeInto(page.txtKey, QStringLiteral("k1"));
    page.ApplyChanges();
    EXPECT_EQ(list.ItemKey(3), QStringLiteral("k3"));
    EXPECT_EQ(dialogs.messageCount(), 1);

    // The first clear is answered No and keeps all images. The second, answered Yes, empties the
    // list and leaves no selection.
    dialogs.messageAnswers = {MsgBox::No, MsgBox::Yes};
    page.clear();
    EXPECT_EQ(list.ImageCount(), 3);
    page.clear();
    EXPECT_EQ(list.ImageCount(), 0);
    EXPECT_EQ(page.selected(), 0);
}
