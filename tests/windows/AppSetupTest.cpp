/*
 * Checks what AppSetup::apply sets up for the application: a default title for message boxes given
 * none, Chinese texts for Qt's own widgets whatever the system locale, and a CJK sans font for
 * menus, lists and headers. SetUp runs apply() before each test, and TearDown puts back the font,
 * locale and dialog title saved when the fixture was built, so no test leaks its setup into the
 * next.
 */
#include <gtest/gtest.h>

#include "platform/Dialogs.h"
#include "platform/FontSubstitution.h"
#include "windows/AppSetup.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLocale>
#include <QTimer>

namespace {

// True as soon as one character belongs to the Han script; an empty string gives false.
bool hasHan(const QString& text)
{
    for (QChar c : text)
        if (c.script() == QChar::Script_Han)
            return true;
    return false;
}

// The application as envprint sets it up, put back afterwards.
class AppSetupTest : public ::testing::Test {
protected:
    // Member initialisers run before SetUp, so this is the font as it was before apply() changed
    // it.
    QFont savedFont = QApplication::font();
    QLocale savedLocale;
    void SetUp() override { AppSetup::apply(); }
    void TearDown() override
    {
        QApplication::setFont(savedFont);
        QLocale::setDefault(savedLocale);
        Dialogs::setDefaultTitle(QString());
    }
};

TEST_F(AppSetupTest, MessageBoxesWithoutATitleShowTheApplicationTitle)
{
    QtDialogs dialogs;
    QString shownTitle;
    // Queued for the event loop, so it runs only once message() has opened its modal box, whose
    // title is read before the box is closed.
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            shownTitle = box->windowTitle();
            box->close();
        }
    });
    EXPECT_EQ(dialogs.message(nullptr, QStringLiteral("操作失败")), MsgBox::OK);
    EXPECT_EQ(shownTitle, QStringLiteral("post"));
    EXPECT_EQ(QApplication::applicationName(), QStringLiteral("envprint"));
}

TEST_F(AppSetupTest, QtsOwnTextsAreChineseWhateverTheLocale)
{
    EXPECT_EQ(QLocale().language(), QLocale::Chinese);
    QFileDialog dialog(nullptr, QStringLiteral("打印到PDF"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(hasHan(label->text())) << label->text().toStdString();
    EXPECT_TRUE(hasHan(QCoreApplication::translate("QPlatformTheme", "Cancel")));
}

TEST_F(AppSetupTest, InterfaceFontIsACjkSansForMenusListsAndHeaders)
{
    const QStringList sans = FontSubstitution::sansFamilies();
    for (const char* cls : {"QMenu", "QMenuBar", "QHeaderView", "QTableView", "QLabel"}) {
        const QFontInfo info(QApplication::font(cls));
        EXPECT_TRUE(sans.contains(info.family())) << cls << " " << info.family().toStdString();
    }
}

} // namespace
