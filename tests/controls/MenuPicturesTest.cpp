#include "controls/orbxImageList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>

// The main window's 18 menu pictures: listed in order in the resource file, and each one
// loads into a 16 x 16 image list as a picture with something to see.
TEST(MenuPictures, AllEighteenLoadInOrder)
{
    const QString folder = QStringLiteral(ENVPRINT_SOURCE_DIR "/src/windows/");
    QFile qrc(folder + QStringLiteral("menuicons.qrc"));
    ASSERT_TRUE(qrc.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(qrc.readAll());
    QStringList files;
    static const QRegularExpression entry(QStringLiteral(">(icons/menu/[^<]+)<"));
    for (auto it = entry.globalMatch(text); it.hasNext();)
        files << it.next().captured(1);
    ASSERT_EQ(files.size(), 18);

    orbxImageList list;
    ASSERT_TRUE(list.Create());
    for (int i = 0; i < files.size(); ++i) {
        EXPECT_TRUE(QFileInfo(files.at(i)).fileName().startsWith(QStringLiteral("%1_").arg(i + 1, 2, 10, QLatin1Char('0'))))
            << files.at(i).toStdString();
        ASSERT_TRUE(list.AddFromFile(folder + files.at(i), orbxImageList::Icon)) << files.at(i).toStdString();
        const QImage image = list.Image(i);
        int opaque = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                opaque += qAlpha(image.pixel(x, y)) > 128;
        EXPECT_GT(opaque, 40) << files.at(i).toStdString();
    }
    EXPECT_EQ(list.ItemIndex(18), 17);

    // A sheet to look at: each picture at its size and three times enlarged.
    QImage sheet(18 * 52, 72, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    for (int i = 0; i < 18; ++i) {
        list.DrawImage(i + 1, p, i * 52 + 18, 2);
        p.drawImage(QRect(i * 52 + 2, 22, 48, 48), list.Image(i));
    }
    p.end();
    sheet.save(QDir::temp().filePath(QStringLiteral("menu-pictures.png")));
}
