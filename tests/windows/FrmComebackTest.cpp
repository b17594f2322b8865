/*
 * Drives the database restore and backup windows through their buttons, text box and keys over a
 * temporary program folder. The tests check what each action leaves in ModMain::get().RestorePath,
 * which dialogs the folder recorded and whether the window closed. Each FrmComeback case builds
 * its own TempProgramFolder. The FrmDbBackup tests use a DatabaseFixture whose folder holds a
 * database to copy. File and folder pickers take their answers in order from the fixture's
 * fileAnswers list.
 */
#include "DatabaseFixture.h"
#include "UserInput.h"

#include "controls/FlatButton.h"
#include "platform/Dialogs.h"
#include "shell/ModMain.h"
#include "windows/FrmComeback.h"
#include "windows/FrmDbBackup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace {

// Finds the button by object name among the window's descendants. ASSERT_TRUE in a void helper
// only returns from the helper, so a missing button is reported with its name while the calling
// test goes on.
void click(QWidget* window, const char* button)
{
    auto* b = window->findChild<FlatButton*>(QString::fromLatin1(button));
    ASSERT_TRUE(b) << button;
    ::click(b);
}

TEST(FrmComebackTest, OpensOnTheBackupCopyWithNothingChosen)
{
    TempProgramFolder folder;
    // A stale value is planted so the check below shows that constructing the window clears
    // RestorePath.
    ModMain::get().RestorePath = "left over";
    FrmComeback w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("数据库恢复"));
    EXPECT_EQ(ModMain::get().RestorePath, "");
    // fromNativeSeparators lets the comparison hold where the box shows backslashes; the box
    // starts on post.mdb in the dbbackup directory.
    EXPECT_EQ(QDir::fromNativeSeparators(w.Text1->text()), folder.file("dbbackup/post.mdb"));
}

TEST(FrmComebackTest, OkChecksThePathAndAlwaysCloses)
{
    // Each case gives the typed path, the RestorePath expected afterwards, and whether the
    // exclamation message appears. An empty box chooses nothing and shows nothing. An upper-case
    // .MDB is refused like .txt. Surrounding spaces are trimmed before the path is kept.
    struct Case {
        const char* text;
        QString restorePath;
        bool message;
    } cases[] = {
        {"", "", false},
        {"/backups/x.MDB", "", true},
        {"/backups/post.txt", "", true},
        {"  /backups/old.mdb  ", "/backups/old.mdb", false},
        {"/backups/old.mdb", "/backups/old.mdb", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TempProgramFolder folder;
        FrmComeback w;
        w.show();
        typeInto(w.Text1, QString::fromUtf8(c.text));
        click(&w, "ctBtnOK");
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(ModMain::get().RestorePath, c.restorePath);
        // ASSERT rather than EXPECT, so lastMessage is never dereferenced when no message was
        // recorded.
        ASSERT_EQ(folder.dialogs().messageCount(), c.message ? 1 : 0);
        if (c.message) {
            EXPECT_EQ(folder.dialogs().lastMessage()->text, QStringLiteral("没有可用的数据库!!!"));
            EXPECT_EQ(folder.dialogs().lastMessage()->title, QStringLiteral("提示"));
            EXPECT_EQ(folder.dialogs().lastMessage()->style, MsgBox::Exclamation);
        }
    }
}

TEST(FrmComebackTest, BrowseFillsTheBoxAndCancelChoosesNothing)
{
    TempProgramFolder folder;
    FrmComeback w;
    w.show();
    // One answer is taken per picker. The first browse returns a padded path, which reaches the
    // box trimmed. The second returns an empty string, the cancelled picker.
    folder.dialogs().fileAnswers = {" /media/usb/post.mdb ", ""};
    click(&w, "ctBtnBrown");
    ASSERT_EQ(folder.dialogs().shown.size(), 1);
    EXPECT_EQ(folder.dialogs().shown[0].kind, "open");
    EXPECT_EQ(folder.dialogs().shown[0].title, QStringLiteral("恢复数据库..."));
    EXPECT_EQ(folder.dialogs().shown[0].filter, QStringLiteral("函印坊数据库 (*.mdb)|*.mdb|All Files (*.*)|*.*"));
    EXPECT_EQ(w.Text1->text(), "/media/usb/post.mdb");
    click(&w, "ctBtnBrown"); // cancelled: the box keeps its text
    EXPECT_EQ(w.Text1->text(), "/media/usb/post.mdb");
    click(&w, "ctBtnCancel");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(ModMain::get().RestorePath, "");
}

TEST(FrmDbBackupTest, EmptyPathShowsTheMessageAndCloses)
{
    DatabaseFixture fx;
    FrmDbBackup w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("备份数据库"));
    EXPECT_EQ(QDir::fromNativeSeparators(w.Text1->text()), fx.folder.file("dbbackup"));
    w.show();
    w.Text1->clear();
    click(&w, "ctBtnOK");
    // Even the error path closes the window.
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(fx.folder.dialogs().messageCount(), 1);
    EXPECT_EQ(fx.folder.dialogs().lastMessage()->text, QStringLiteral("请选择或创建需要备份的路径"));
    EXPECT_EQ(fx.folder.dialogs().lastMessage()->style, MsgBox::Critical);
}

TEST(FrmDbBackupTest, BrowsedFolderGetsTheCopy)
{
    DatabaseFixture fx;
    FrmDbBackup w;
    w.show();
    const QString target = fx.folder.file("usb/backups");
    fx.folder.dialogs().fileAnswers = {target};
    click(&w, "ctBtnBrown");
    ASSERT_EQ(fx.folder.dialogs().shown.size(), 1);
    EXPECT_EQ(fx.folder.dialogs().shown[0].kind, "folder");
    EXPECT_EQ(fx.folder.dialogs().shown[0].text, QStringLiteral("选择备份文件所在位置"));
    click(&w, "ctBtnOK");
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(Database::isValidFile(target + "/post.mdb"));
    EXPECT_EQ(fx.folder.dialogs().messages(), QStringList{QStringLiteral("数据备份成功!")});
}

} // namespace

namespace {

TEST(FrmComebackTest, EnterChoosesAndEscCancels)
{
    struct Case {
        Qt::Key key;
        QString restorePath;
    } cases[] = {{Qt::Key_Return, "/backups/old.mdb"}, {Qt::Key_Escape, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TempProgramFolder folder;
        FrmComeback w;
        w.show();
        w.activateWindow();
        // Key events reach the focus widget only in an active window, so activation is awaited and
        // asserted before any key is sent.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        typeInto(w.Text1, QStringLiteral("/backups/old.mdb"));
        w.Text1->setFocus();
        QTest::keyClick(w.Text1, c.key);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(ModMain::get().RestorePath, c.restorePath);
    }
}

} // namespace
