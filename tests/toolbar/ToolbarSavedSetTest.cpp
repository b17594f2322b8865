#include "ToolbarFixture.h"

#include <QFile>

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
    EXPECT_EQ(out.save(), golden);

    // And the written set reads back to the same toolbar.
    const PropertyBag again = PropertyBag::load(golden, &ok);
    ASSERT_TRUE(ok);
    ovkToolbar* reread = mainWindowToolbar(host, again);
    PropertyBag out2;
    reread->WriteProperties(out2);
    EXPECT_EQ(out2.save(), golden);
    ASSERT_EQ(reread->ButtonCount(), 25);
    for (int i = 1; i <= 25; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reread->ButtonPicture(i).kind(), t->ButtonPicture(i).kind());
        EXPECT_EQ(reread->ButtonPicture(i).image(), t->ButtonPicture(i).image());
    }
}
