/*
 * Tests that the address book post.mdb survives start-up, restore and backup without losing rows.
 * It covers a damaged or missing book, a book another program holds locked, and restores from
 * backups that are garbage, cut short or carry a -wal file. Message answers come from the scripted
 * dialogs of the program folder, and the first fixture replaces modal windows with a runner that
 * records their names and sets the restore path. After each case the tests check the book's rows,
 * the backup's bytes, the texts shown and that no scratch file is left.
 */
#include "DatabaseFixture.h"
#include "UserInput.h"

#include "platform/Dialogs.h"
#include "platform/ScriptedDialogs.h"
#include "shell/DbMaintenance.h"
#include "shell/ModMain.h"
#include "controls/FlatButton.h"
#include "windows/FrmComeback.h"
#include "windows/ModalWindows.h"
#include "windows/frmmain.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QFile>

#include <memory>

namespace {

using DbMaintenance::Result;

// Opens the file with a new connection and lists post_name in id order, so the check reads what is
// on disk.
QStringList namesIn(const QString& file)
{
    auto db = Database::open(file);
    return DatabaseFixture::column(*db, "select post_name from post order by id");
}

// One row per name, with the name as the second of seven fields and every other field Null.
void addNames(Database& db, const QStringList& names)
{
    for (const QString& n : names)
        DatabaseFixture::addAddress(db, {QVariant(), n, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
}

// Counts the pcode rows; used to show that a new book was made from the template.
qint64 pcodeRows(const QString& file)
{
    auto db = Database::open(file);
    return db->scalar("select count(*) from pcode").toLongLong();
}

// Matches temporary copies beside post.mdb, post1.mdb and its companions, and journal and wal
// files. The listing does not go into subfolders, and post-damaged-* is not matched, so a kept
// damaged copy does not count as scratch.
QStringList scratchFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("post.mdb.*"), QStringLiteral("post1.mdb*"),
                                   QStringLiteral("*-journal"), QStringLiteral("*-wal")},
                                  QDir::Files);
}

// A program folder with the exit backup on, the shipped template and a good backup in dbbackup.
class ModMainStartupBookTest : public ::testing::Test {
protected:
    // Turns the exit backup on through option.ini, copies the template from the build, and creates
    // dbbackup/post.mdb with the two backup names. Its bytes are saved so a test can show that the
    // exit backup left this file exactly as it was.
    void SetUp() override
    {
        folder.write("option.ini", "[Autosave]\r\nsave=1\r\n");
        ASSERT_TRUE(folder.copyFromBuild("template/post.mdb"));
        QDir().mkpath(folder.file("dbbackup"));
        auto db = Database::create(folder.file("dbbackup/post.mdb"));
        addNames(*db, backupNames);
        db->close();
        backupBytes = folder.read("dbbackup/post.mdb");
        // The restore window as it opens: its path is dbbackup/post.mdb.
        ModalWindows::setRunner([this](const QString& name, QWidget*) {
            // Each modal window is recorded by name, so a test can check that none opened; for the
            // restore window the runner also sets RestorePath, as confirming the window's default
            // would.
            windows << name;
            if (name == QLatin1String("FrmComeback"))
                ModMain::get().RestorePath = folder.file("dbbackup/post.mdb");
        });
    }
    // The runner captures this fixture, so it is removed before the fixture goes.
    void TearDown() override { ModalWindows::setRunner(nullptr); }

    TempProgramFolder folder;
    QStringList windows;
    QByteArray backupBytes;
    const QStringList backupNames = {QStringLiteral("张三"), QStringLiteral("李四")};
};

// A damaged post.mdb is answered either yes (restore from dbbackup) or no then yes (new book from
// the template). Either way the backup keeps its rows after Unload, the damaged bytes are kept
// once under post-damaged-*, and no message shows SQLite or the folder path.
TEST_F(ModMainStartupBookTest, DamagedBookThenExitBackupNeverLosesTheBackup)
{
    struct Case {
        const char* what;
        QList<int> answers; // restore?, new book?
        QStringList bookNames;
        bool templateRows;
    } cases[] = {
        {"是: restore from dbbackup", {MsgBox::Yes}, backupNames, false},
        {"否 then 是: a new book from the template", {MsgBox::No, MsgBox::Yes}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from fresh ModMain state, empty records of windows and messages, and a
        // post.mdb that is not a database.
        ModMain::reset();
        windows.clear();
        folder.dialogs().shown.clear();
        folder.write("post.mdb", "damaged, not a database");
        folder.dialogs().messageAnswers = c.answers;
        {
            // The window lives in its own scope, so it is destroyed before the files are read.
            frmmain w;
            ASSERT_TRUE(w.Load());
            // Unload runs the exit backup into dbbackup, the step that could overwrite the good
            // backup.
            w.Unload();
            w.close();
        }
        EXPECT_EQ(namesIn(folder.file("post.mdb")), c.bookNames);
        if (c.templateRows)
            EXPECT_GT(pcodeRows(folder.file("post.mdb")), 0);
        // The backup holds its rows after the exit backup.
        EXPECT_EQ(namesIn(folder.file("dbbackup/post.mdb")), backupNames);
        // The damaged file is kept under a name the restore window takes.
        const QStringList kept = QDir(folder.path()).entryList({QStringLiteral("post-damaged-*")});
        ASSERT_EQ(kept.size(), 1);
        EXPECT_TRUE(kept[0].endsWith(QLatin1String("mdb")));
        EXPECT_EQ(folder.read(kept[0]), QByteArray("damaged, not a database"));
        // Removed so that the next case again finds exactly one kept copy.
        QFile::remove(folder.file(kept[0]));
        for (const QString& text : folder.dialogs().messages())
            EXPECT_FALSE(text.contains(QLatin1String("SQLite")) || text.contains(folder.path())) << text.toStdString();
        // On failure the message lists the leftover names.
        EXPECT_TRUE(scratchFiles(folder.path()).isEmpty()) << scratchFiles(folder.path()).join(' ').toStdString();
    }
}

// With no post.mdb one question is asked, and yes makes a book holding exactly the template's
// pcode rows; the exit backup on Unload leaves dbbackup/post.mdb byte for byte as SetUp wrote it.
TEST_F(ModMainStartupBookTest, NewBookWhenMissingHasThePostalCodes)
{
    folder.dialogs().messageAnswers = {MsgBox::Yes};
    frmmain w;
    ASSERT_TRUE(w.Load());
    ASSERT_EQ(folder.dialogs().messageCount(), 1);
    EXPECT_TRUE(folder.dialogs().shown[0].text.contains(QStringLiteral("新建一个空的地址数据库")));
    EXPECT_EQ(pcodeRows(folder.file("post.mdb")), pcodeRows(folder.file("template/post.mdb")));
    EXPECT_GT(pcodeRows(folder.file("post.mdb")), 0);
    w.Unload();
    EXPECT_EQ(folder.read("dbbackup/post.mdb"), backupBytes);
}

// Without the template CreateFromTemplate throws, and it leaves neither a post.mdb nor a scratch
// file behind.
TEST_F(ModMainStartupBookTest, NoTemplateNoNewBook)
{
    QFile::remove(folder.file("template/post.mdb"));
    EXPECT_THROW(DbMaintenance::CreateFromTemplate(), std::exception);
    EXPECT_FALSE(QFile::exists(folder.file("post.mdb")));
    EXPECT_TRUE(scratchFiles(folder.path()).isEmpty());
}

// A book that another program holds in an exclusive transaction is offered only retry or cancel.
// It is never called damaged, renamed, replaced or handed to the restore window, and its bytes
// stay as they were.
TEST_F(ModMainStartupBookTest, LockedBookIsNeverOfferedForReplacement)
{
    {
        // The connection ends with the block, so later only the other program holds the file.
        auto db = Database::create(folder.file("post.mdb"));
        addNames(*db, {QStringLiteral("王五")});
    }
    struct Case {
        const char* what;
        int answer;
        bool loads;
    } cases[] = {
        {"取消 ends start-up", MsgBox::Cancel, false},
        {"重试 after the other program let go", MsgBox::Retry, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModMain::reset();
        folder.dialogs().shown.clear();
        const QByteArray before = folder.read("post.mdb");
        // Another program holds the book in a write transaction.
        auto other = std::make_unique<SqliteDb>(folder.file("post.mdb"), SqliteDb::Mode::ReadWrite);
        other->execScript("BEGIN EXCLUSIVE");
        folder.dialogs().messageAnswers = {c.answer};
        // Runs when the message shows, that is while Load waits for an answer, so on Retry the
        // lock is already gone when Load tries again.
        folder.dialogs().onShow = [&](const ScriptedDialogs::Shown&) {
            if (c.answer == MsgBox::Retry)
                other.reset(); // rolls back and lets go
        };
        bool loaded = false;
        {
            frmmain w;
            loaded = w.Load();
            w.close();
        }
        // Cleared before other is reset and before the loop moves on, since the lambda refers to
        // other and c by reference.
        folder.dialogs().onShow = nullptr;
        other.reset();
        EXPECT_EQ(loaded, c.loads);
        ASSERT_EQ(folder.dialogs().messageCount(), 1);
        const auto& shown = folder.dialogs().shown[0];
        EXPECT_EQ(shown.buttons(), MsgBox::RetryCancel);
        EXPECT_TRUE(shown.text.contains(QStringLiteral("其他程序")));
        // The text offers no new book and shows no lock text from the database engine.
        EXPECT_FALSE(shown.text.contains(QStringLiteral("新建")));
        EXPECT_FALSE(shown.text.contains(QLatin1String("locked")));
        // Whatever the answer, the book's bytes are unchanged and no post-* copy was made.
        EXPECT_EQ(folder.read("post.mdb"), before);
        EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("post-*")}).isEmpty());
        // No modal window ran, so the restore window was never offered.
        EXPECT_TRUE(windows.isEmpty());
    }
}

// A program folder whose post.mdb holds three addresses, opened.
class DbMaintenanceRestoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The three addresses are written and the connection closed before OpenDatabase, so the
        // book a restore replaces has known rows.
        auto db = fx.open();
        addNames(*db, three);
        db->close();
        ASSERT_TRUE(DbMaintenance::OpenDatabase());
    }
    // Clears any failure hook a test set, so it cannot fire in the next test.
    void TearDown() override { DbMaintenance::setFailureHook(nullptr); }

    DatabaseFixture fx;
    const QStringList three = {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")};
};

TEST_F(DbMaintenanceRestoreTest, BackupWithAWalKeepsTheWalRows)
{
    // A backup copied while its program still had rows in the -wal.
    QDir().mkpath(fx.folder.file("live"));
    QDir().mkpath(fx.folder.file("copied"));
    {
        auto db = Database::create(fx.folder.file("live/post.mdb"));
        db->exec("PRAGMA journal_mode=WAL");
        // With automatic checkpoints off, the two new rows stay in the -wal instead of moving into
        // the main file.
        db->exec("PRAGMA wal_autocheckpoint=0");
        addNames(*db, {QStringLiteral("甲"), QStringLiteral("乙")});
        // Both files are copied while the connection is still open, since closing it would
        // checkpoint the rows and remove the -wal.
        ASSERT_TRUE(QFile::exists(fx.folder.file("live/post.mdb-wal")));
        ASSERT_TRUE(QFile::copy(fx.folder.file("live/post.mdb"), fx.folder.file("copied/post.mdb")));
        ASSERT_TRUE(QFile::copy(fx.folder.file("live/post.mdb-wal"), fx.folder.file("copied/post.mdb-wal")));
    }
    EXPECT_EQ(DbMaintenance::RestoreFrom(fx.folder.file("copied/post.mdb")), Result::Done);
    EXPECT_EQ(namesIn(fx.folder.file("post.mdb")), (QStringList {QStringLiteral("甲"), QStringLiteral("乙")}));
    EXPECT_FALSE(QFile::exists(fx.folder.file("post.mdb-wal")));
}

// Sources that are not a whole database are refused with one message, and a copy cut short after
// writing fails with another. In every case the book's bytes stay as they were and no scratch file
// is left; afterwards the good source still restores.
TEST_F(DbMaintenanceRestoreTest, ShortOrGarbageSourceLeavesTheBookIdentical)
{
    QDir().mkpath(fx.folder.file("good"));
    auto good = Database::create(fx.folder.file("good/post.mdb"));
    addNames(*good, {QStringLiteral("新")});
    // Three hundred rows of 200 characters make the file large, so its first half, used for the
    // short source, is a real database start with rows missing.
    for (int i = 0; i < 300; ++i)
        addNames(*good, {QString(200, QChar(u'字'))});
    good->close();
    const QByteArray goodBytes = fx.folder.read("good/post.mdb");
    fx.folder.write("garbage/post.mdb", QByteArray(4096, '\x5a'));
    fx.folder.write("short/post.mdb", goodBytes.left(goodBytes.size() / 2));
    fx.folder.write("empty/post.mdb", QByteArray());

    // Cuts the copy short as a full disk would, after it was written.
    const auto shortCopy = [this](const QString& step) {
        // Only the step named restore.copy is touched.
        if (step != QLatin1String("restore.copy"))
            return false;
        // Each temporary copy beside post.mdb is cut to a third of its size, for example 300000
        // bytes to 100000.
        for (const QString& f : QDir(fx.folder.path()).entryList({QStringLiteral("post.mdb.tmp*")})) {
            QFile file(fx.folder.file(f));
            if (file.open(QIODevice::ReadWrite))
                file.resize(file.size() / 3);
        }
        return false;
    };
    struct Case {
        const char* what;
        QString source;
        std::function<bool(const QString&)> hook;
        Result result;
        QString message;
    } cases[] = {
        {"garbage", fx.folder.file("garbage/post.mdb"), nullptr, Result::Refused, QStringLiteral("没有可用的数据库!!!")},
        {"empty file", fx.folder.file("empty/post.mdb"), nullptr, Result::Refused, QStringLiteral("没有可用的数据库!!!")},
        {"half a database", fx.folder.file("short/post.mdb"), nullptr, Result::Refused,
         QStringLiteral("没有可用的数据库!!!")},
        {"copy cut short", fx.folder.file("good/post.mdb"), shortCopy, Result::Failed, QStringLiteral("操作失败")},
    };
    // Taken once before the loop, so a case that changed the book would also fail every case after
    // it.
    const QByteArray before = fx.folder.read("post.mdb");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fx.folder.dialogs().shown.clear();
        DbMaintenance::setFailureHook(c.hook);
        EXPECT_EQ(DbMaintenance::RestoreFrom(c.source), c.result);
        ASSERT_EQ(fx.folder.dialogs().messageCount(), 1);
        EXPECT_EQ(fx.folder.dialogs().lastMessage()->text, c.message);
        EXPECT_EQ(fx.folder.read("post.mdb"), before);
        EXPECT_TRUE(scratchFiles(fx.folder.path()).isEmpty()) << scratchFiles(fx.folder.path()).join(' ').toStdString();
    }
    // With the hook cleared the good source restores, so the failures came from the sources and
    // the hook rather than from the book.
    DbMaintenance::setFailureHook(nullptr);
    EXPECT_EQ(DbMaintenance::RestoreFrom(fx.folder.file("good/post.mdb")), Result::Done);
    EXPECT_EQ(namesIn(fx.folder.file("post.mdb")).first(), QStringLiteral("新"));
}

// With the book closed, RemoveLeftovers deletes the scratch names of an interrupted run, in
// dbbackup too, and keeps the book, its journal, post.mdb.backup, the backup and other numbered
// books.
TEST_F(DbMaintenanceRestoreTest, LeftoversOfAnInterruptedRunGoAtStart)
{
    const QStringList leftovers = {"post.mdb.tmpAb3dE9", "post.mdb.tmpAb3dE9-journal", "post.mdb.Xy7Zq1",
                                   "post1.mdb", "post1.mdb-journal", "dbbackup/post.mdb.tmpQ1w2E3"};
    const QStringList kept = {"post.mdb", "post.mdb-journal", "post.mdb.backup", "dbbackup/post.mdb", "post2.mdb"};
    // The book is closed before files beside it are written and removed.
    DbMaintenance::CloseDatabase();
    // Only missing files are written, so an existing file keeps its contents.
    for (const QString& f : leftovers + kept)
        if (!QFile::exists(fx.folder.file(f)))
            fx.folder.write(f, "x");
    DbMaintenance::RemoveLeftovers();
    for (const QString& f : leftovers)
        EXPECT_FALSE(QFile::exists(fx.folder.file(f))) << f.toStdString();
    for (const QString& f : kept)
        EXPECT_TRUE(QFile::exists(fx.folder.file(f))) << f.toStdString();
}

// Folders given without a full path are refused with one message asking for a complete one, and
// nothing is created relative to the working folder.
TEST_F(DbMaintenanceRestoreTest, RelativeBackupFolderIsRefused)
{
    for (const QString& text : {QStringLiteral("dbbackup"), QStringLiteral("备份/今天"), QStringLiteral("./x")}) {
        SCOPED_TRACE(text.toStdString());
        fx.folder.dialogs().shown.clear();
        EXPECT_EQ(DbMaintenance::BackupDatabase(text), Result::Refused);
        ASSERT_EQ(fx.folder.dialogs().messageCount(), 1);
        EXPECT_TRUE(fx.folder.dialogs().lastMessage()->text.contains(QStringLiteral("完整")));
        EXPECT_FALSE(QDir(text).exists());
    }
}

// The book a restore replaces is kept where the restore window takes it back from.
TEST_F(DbMaintenanceRestoreTest, RestoreKeepsTheBookItReplacesWhereTheRestoreWindowTakesIt)
{
    // A one-row book outside dbbackup, the source of the first restore.
    const QString old = fx.folder.file("backups/old.mdb");
    QDir().mkpath(fx.folder.file("backups"));
    {
        auto db = Database::create(old);
        addNames(*db, {QStringLiteral("旧记录")});
    }
    const QDir backups(fx.folder.file("dbbackup"));
    // Lists the books kept in dbbackup by restores; it is called again after each restore, so it
    // always reflects the folder as it is.
    const auto keptBooks = [&] { return backups.entryList({QStringLiteral("post-before-restore-*.mdb")}, QDir::Files); };

    EXPECT_EQ(DbMaintenance::RestoreFrom(old), Result::Done);
    EXPECT_EQ(namesIn(fx.folder.file("post.mdb")), QStringList {QStringLiteral("旧记录")});
    ASSERT_EQ(keptBooks().size(), 1);
    const QString kept = backups.filePath(keptBooks().first());
    EXPECT_EQ(namesIn(kept), three);
    // The message names the kept copy with the platform's separators.
    EXPECT_TRUE(fx.folder.dialogs().lastMessage()->text.contains(QDir::toNativeSeparators(kept)));

    // Back again through the restore window, the kept name pasted into its box; the book
    // replaced now is kept beside the first.
    {
        // The real restore window, with no runner: the box is emptied, the kept path pasted from
        // the clipboard and OK clicked, which must store the path as RestorePath.
        FrmComeback w;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        ASSERT_TRUE(typeInto(w.Text1, QString()));
        QApplication::clipboard()->setText(kept);
        QTest::keySequence(w.Text1, QKeySequence::Paste);
        ASSERT_TRUE(click(w.ctBtnOK));
        EXPECT_EQ(ModMain::get().RestorePath, kept);
    }
    // Restoring from the kept copy brings back the three names and keeps the one-row book it
    // replaces as a second copy.
    EXPECT_EQ(DbMaintenance::RestoreFrom(ModMain::get().RestorePath), Result::Done);
    EXPECT_EQ(namesIn(fx.folder.file("post.mdb")), three);
    ASSERT_EQ(keptBooks().size(), 2);
    // The copy that is not the first must be the one-row book.
    for (const QString& k : keptBooks())
        if (backups.filePath(k) != kept)
            EXPECT_EQ(namesIn(backups.filePath(k)), QStringList {QStringLiteral("旧记录")});

    // The restore window still opens on dbbackup/post.mdb.
    FrmComeback w;
    EXPECT_EQ(QDir::fromNativeSeparators(w.Text1->text()), fx.folder.file("dbbackup/post.mdb"));
}

} // namespace
