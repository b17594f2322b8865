/*
 * Tests DbMaintenance's open, restore, compact, backup, exit backup and restart steps on a program
 * folder whose post.mdb holds three addresses. The steps work on the shared ModMain object, whose
 * DbConn and PostRs they reopen, so each test checks both the file on disk and the recordset the
 * list reads. Messages go to ScriptedDialogs, which records what was shown and gives the scripted
 * answers. setFailureHook makes a named step, such as "restore.copy", fail on purpose, and
 * TearDown clears it.
 */
#include "DatabaseFixture.h"

#include "FullDisk.h"
#include "platform/Dialogs.h"
#include "platform/ScriptedDialogs.h"
#include "platform/FileLock.h"
#include "shell/AddressRecordset.h"
#include "shell/DbMaintenance.h"
#include "shell/ErrorText.h"
#include "shell/ModMain.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace {

using DbMaintenance::Result;

// A program folder whose post.mdb holds three addresses, opened as DbConn and PostRs.
class DbMaintenanceTest : public ::testing::Test {
protected:
    // The rows are written through a temporary connection that is closed before OpenDatabase, so
    // the test opens the file as the program would; if that open fails, the ASSERT stops the test.
    void SetUp() override
    {
        auto db = fx.open();
        for (const char* name : {"张三", "李四", "王五"})
            DatabaseFixture::addAddress(*db, {QStringLiteral("单位"), QString::fromUtf8(name), QVariant(), QVariant(),
                                              QVariant(), QVariant(), QVariant()});
        db->close();
        ASSERT_TRUE(DbMaintenance::OpenDatabase());
    }
    // The failure hook is global, so it is cleared after each test to keep an injected failure
    // from reaching the next one.
    void TearDown() override { DbMaintenance::setFailureHook(nullptr); }

    ScriptedDialogs& dialogs() { return fx.folder.dialogs(); }
    QStringList names(const QString& file)
    {
        // Each call opens its own connection, so the names come from what is on disk at that
        // moment.
        auto db = Database::open(file);
        return DatabaseFixture::column(*db, "select post_name from post order by id");
    }
    QStringList liveNames() { return names(fx.folder.file("post.mdb")); }
    // A valid database elsewhere holding one address.
    QString otherDatabase(const QString& relative, const QString& name)
    {
        const QString path = fx.folder.file(relative);
        // The parent folder is created first, because paths such as backups/old.mdb do not exist
        // yet in the fixture folder.
        QDir().mkpath(QFileInfo(path).absolutePath());
        auto db = Database::create(path);
        DatabaseFixture::addAddress(*db, {QVariant(), name, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        return path;
    }

    DatabaseFixture fx;
    const QStringList three = {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")};
};

TEST_F(DbMaintenanceTest, RestoreTakesAnyNameAndRefusesWhatIsNoDatabase)
{
    struct Case {
        const char* what;
        QString path;
        Result result;
        QStringList message; // text, title
        QStringList rowsAfter;
    };
    fx.folder.write("elsewhere/post.mdb", "plain text, not a database");
    const QString old = otherDatabase("backups/old.mdb", QStringLiteral("旧记录"));
    // The cases share one folder and run in order: the three that must leave the book as it is
    // come first, and only the last replaces it with the single 旧记录 row.
    const Case cases[] = {
        {"empty choice", QString(), Result::Nothing, {}, three},
        {"text file named post.mdb", fx.folder.file("elsewhere/post.mdb"), Result::Refused,
         {QStringLiteral("没有可用的数据库!!!"), QStringLiteral("提示")}, three},
        {"missing file", fx.folder.file("nowhere/post.mdb"), Result::Refused,
         {QStringLiteral("没有可用的数据库!!!"), QStringLiteral("提示")}, three},
        {"valid database under another name", old, Result::Done,
         {QStringLiteral("数据恢复成功!"), QStringLiteral("提示")}, {QStringLiteral("旧记录")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs().shown.clear();
        // An empty choice returns Nothing and shows no message; a refused path shows one message
        // and keeps the three rows.
        EXPECT_EQ(DbMaintenance::RestoreFrom(c.path), c.result);
        if (c.message.isEmpty()) {
            EXPECT_EQ(dialogs().messageCount(), 0);
        } else {
            ASSERT_EQ(dialogs().messageCount(), 1);
            // A restore over a book goes on to say where that book was kept.
            EXPECT_EQ(dialogs().lastMessage()->text.section(QLatin1Char('\n'), 0, 0), c.message[0]);
            EXPECT_EQ(dialogs().lastMessage()->title, c.message[1]);
            EXPECT_EQ(dialogs().lastMessage()->icon(), MsgBox::Exclamation);
        }
        EXPECT_EQ(liveNames(), c.rowsAfter);
        // The database is open again and the list's recordset sees the rows in place.
        ASSERT_TRUE(ModMain::get().PostRs);
        // The recordset count must follow the file, so after the restore it is 1 and otherwise it
        // is 3.
        EXPECT_EQ(ModMain::get().PostRs->recordCount(), c.rowsAfter.size());
    }
    // Restoring reads the source and never moves or writes it: the text file keeps its bytes and
    // the old backup is still there.
    EXPECT_EQ(fx.folder.read("elsewhere/post.mdb"), QByteArray("plain text, not a database"));
    EXPECT_TRUE(QFile::exists(old));
}

TEST_F(DbMaintenanceTest, FailedRestoreCopyKeepsTheDatabaseAndSaysSo)
{
    const QString old = otherDatabase("backups/old.mdb", QStringLiteral("旧记录"));
    int restarts = 0;
    ModMain::get().OnDbRestart = [&] { ++restarts; };
    // Only the restore.copy step fails, after the database has been closed for the restore.
    DbMaintenance::setFailureHook([](const QString& step) { return step == "restore.copy"; });
    EXPECT_EQ(DbMaintenance::RestoreFrom(old), Result::Failed);
    ASSERT_EQ(dialogs().messageCount(), 1);
    EXPECT_EQ(dialogs().lastMessage()->text, QStringLiteral("操作失败"));
    EXPECT_EQ(dialogs().lastMessage()->style, MsgBox::OKOnly);
    EXPECT_EQ(liveNames(), three);
    // Even the failed restore reopens the database and calls OnDbRestart exactly once, so the list
    // sees the original three rows again.
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(ModMain::get().PostRs->recordCount(), 3);
}

TEST_F(DbMaintenanceTest, RestoreAtStartUpOnlyWhenTheDatabaseIsMissing)
{
    int asked = 0;
    const QString old = otherDatabase("dbbackup/saved.mdb", QStringLiteral("旧记录"));
    auto choose = [&] { ++asked; return old; };
    // While post.mdb exists, RestoreMissing returns Nothing and never calls the chooser.
    EXPECT_EQ(DbMaintenance::RestoreMissing(choose), Result::Nothing);
    EXPECT_EQ(asked, 0);

    DbMaintenance::CloseDatabase();
    ASSERT_TRUE(QFile::remove(fx.folder.file("post.mdb")));
    // With the file gone and an empty choice, nothing is created and no message is shown.
    EXPECT_EQ(DbMaintenance::RestoreMissing([] { return QString(); }), Result::Nothing);
    EXPECT_FALSE(QFile::exists(fx.folder.file("post.mdb")));
    EXPECT_EQ(dialogs().messageCount(), 0);

    // The chooser is only asked now, once, and the restored file becomes the live book.
    EXPECT_EQ(DbMaintenance::RestoreMissing(choose), Result::Done);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(liveNames(), QStringList{QStringLiteral("旧记录")});
    EXPECT_EQ(dialogs().lastMessage()->text, QStringLiteral("数据恢复成功!"));
}

TEST_F(DbMaintenanceTest, CompactionKeepsEveryRowAndRemovesTheScratchFile)
{
    auto db = ModMain::get().DbConn;
    {
        // Writing 300 rows of 200 characters in one transaction grows the file; deleting the even
        // ids then frees about half its pages, so compacting must make it smaller while keeping
        // the 150 remaining rows.
        Database::Transaction tx(*db);
        for (int i = 0; i < 300; ++i)
            db->exec("INSERT INTO prnted (printed_name, printed_date) VALUES (?, ?)",
                     {QString(200, QChar(u'信')), QStringLiteral("2024-01-02")});
        tx.commit();
    }
    db->exec("DELETE FROM prnted WHERE id % 2 = 0");
    const qint64 sizeBefore = QFileInfo(fx.folder.file("post.mdb")).size();

    EXPECT_EQ(DbMaintenance::CompactDatabase(), Result::Done);
    EXPECT_EQ(dialogs().lastMessage()->text, QStringLiteral("压缩数据库成功!!!"));
    EXPECT_EQ(dialogs().lastMessage()->title, QStringLiteral("提示"));
    // post1.mdb is the scratch file used while compacting, and it must be removed once compacting
    // succeeds.
    EXPECT_FALSE(QFile::exists(fx.folder.file("post1.mdb")));
    EXPECT_LT(QFileInfo(fx.folder.file("post.mdb")).size(), sizeBefore);
    EXPECT_EQ(liveNames(), three);
    ASSERT_TRUE(ModMain::get().DbConn);
    EXPECT_EQ(ModMain::get().DbConn->scalar("select count(*) from prnted").toInt(), 150);
    EXPECT_EQ(ModMain::get().DbConn->scalar("select count(*) from users").toInt(), 1);
    EXPECT_EQ(ModMain::get().PostRs->recordCount(), 3);
}

TEST_F(DbMaintenanceTest, FailedCompactionKeepsTheOriginal)
{
    // Whichever of the three steps fails, the live file keeps its exact bytes, no scratch file
    // stays behind, and the recordset is reopened on the three rows.
    for (const char* step : {"compact.vacuum", "compact.check", "compact.replace"}) {
        SCOPED_TRACE(step);
        dialogs().shown.clear();
        const QString failing = QString::fromLatin1(step);
        DbMaintenance::setFailureHook([failing](const QString& s) { return s == failing; });
        const QByteArray before = fx.folder.read("post.mdb");
        EXPECT_EQ(DbMaintenance::CompactDatabase(), Result::Failed);
        ASSERT_EQ(dialogs().messageCount(), 1);
        EXPECT_EQ(dialogs().lastMessage()->text, QStringLiteral("操作失败"));
        EXPECT_EQ(fx.folder.read("post.mdb"), before);
        EXPECT_FALSE(QFile::exists(fx.folder.file("post1.mdb")));
        ASSERT_TRUE(ModMain::get().PostRs);
        EXPECT_EQ(ModMain::get().PostRs->recordCount(), 3);
    }
}

TEST_F(DbMaintenanceTest, StaleScratchFileDoesNotStopCompaction)
{
    // A leftover post1.mdb that is not a database must not stop compaction, and it is gone
    // afterwards.
    fx.folder.write("post1.mdb", "left over from an earlier run");
    EXPECT_EQ(DbMaintenance::CompactDatabase(), Result::Done);
    EXPECT_FALSE(QFile::exists(fx.folder.file("post1.mdb")));
    EXPECT_EQ(liveNames(), three);
}

TEST_F(DbMaintenanceTest, EmptyBackupPathShowsTheMessage)
{
    // A path of only spaces is refused as if it were empty, with a Critical message titled 路径.
    EXPECT_EQ(DbMaintenance::BackupDatabase(QStringLiteral("  ")), Result::Refused);
    ASSERT_EQ(dialogs().messageCount(), 1);
    EXPECT_EQ(dialogs().lastMessage()->text, QStringLiteral("请选择或创建需要备份的路径"));
    EXPECT_EQ(dialogs().lastMessage()->title, QStringLiteral("路径"));
    EXPECT_EQ(dialogs().lastMessage()->style, MsgBox::Critical);
}

TEST_F(DbMaintenanceTest, BackupIsASnapshotWithTheLastWrittenRow)
{
    // Written through the open connection just before the backup.
    DatabaseFixture::addAddress(*ModMain::get().DbConn, {QVariant(), QStringLiteral("最后一行"), QVariant(), QVariant(),
                                                         QVariant(), QVariant(), QVariant()});
    const QString folder = fx.folder.file("new/backup folder");
    EXPECT_EQ(DbMaintenance::BackupDatabase(folder), Result::Done);
    // Said as a restore says it.
    ASSERT_EQ(dialogs().messageCount(), 1);
    EXPECT_EQ(dialogs().lastMessage()->text, QStringLiteral("数据备份成功!"));
    EXPECT_EQ(dialogs().lastMessage()->title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs().lastMessage()->icon(), int(MsgBox::Exclamation));
    EXPECT_EQ(names(folder + "/post.mdb"), three + QStringList{QStringLiteral("最后一行")});
    // The new folder, whose name contains a space, is created, and it ends up holding only
    // post.mdb, with no scratch or journal file.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"post.mdb"});
}

TEST_F(DbMaintenanceTest, ExistingBackupIsReplacedOnlyAfterYes)
{
    const QString folder = fx.folder.file("bk");
    fx.folder.write("bk/post.mdb", "older copy");
    struct Case {
        int answer;
        Result result;
        bool replaced;
    } cases[] = {{MsgBox::No, Result::Nothing, false}, {MsgBox::Yes, Result::Done, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        dialogs().shown.clear();
        dialogs().messageAnswers = {c.answer};
        EXPECT_EQ(DbMaintenance::BackupDatabase(folder), c.result);
        ASSERT_EQ(dialogs().messageCount(), c.replaced ? 2 : 1);
        // The first message shown is always the Yes/No question about replacing the existing
        // backup.
        EXPECT_EQ(dialogs().shown[0].buttons(), MsgBox::YesNo);
        if (c.replaced)
            EXPECT_EQ(dialogs().lastMessage()->text, QStringLiteral("数据备份成功!"));
        EXPECT_EQ(Database::isValidFile(folder + "/post.mdb"), c.replaced);
        if (!c.replaced)
            EXPECT_EQ(fx.folder.read("bk/post.mdb"), QByteArray("older copy"));
    }
}

TEST_F(DbMaintenanceTest, BackupFailuresSayOperationFailed)
{
    const QByteArray live = fx.folder.read("post.mdb");
    struct Case {
        const char* what;
        QString folder;
        const char* failStep;
        Result result;
        QString message;
    } cases[] = {
        {"onto the live file", fx.folder.path(), "", Result::Refused, DbMaintenance::intoProgramFolderText()},
        {"onto the live file, written another way", fx.folder.path() + QStringLiteral("/./"), "", Result::Refused,
         DbMaintenance::intoProgramFolderText()},
        {"copy fails", fx.folder.file("bk2"), "backup.copy", Result::Failed, QStringLiteral("操作失败")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs().shown.clear();
        const QString step = QString::fromLatin1(c.failStep);
        DbMaintenance::setFailureHook([step](const QString& s) { return s == step; });
        EXPECT_EQ(DbMaintenance::BackupDatabase(c.folder), c.result);
        ASSERT_EQ(dialogs().messageCount(), 1);
        EXPECT_EQ(dialogs().lastMessage()->text, c.message);
    }
    // None of the three cases touches the live file, and a failed copy leaves neither post.mdb nor
    // its .part file in the target folder.
    EXPECT_EQ(fx.folder.read("post.mdb"), live);
    EXPECT_FALSE(QFile::exists(fx.folder.file("bk2/post.mdb")));
    EXPECT_FALSE(QFile::exists(fx.folder.file("bk2/post.mdb.part")));
}

TEST_F(DbMaintenanceTest, ExitBackupReplacesSilently)
{
    fx.folder.write("dbbackup/post.mdb", "older copy");
    // ExitBackup overwrites dbbackup/post.mdb without asking and without any message.
    EXPECT_EQ(DbMaintenance::ExitBackup(), Result::Done);
    EXPECT_EQ(dialogs().messageCount(), 0);
    EXPECT_EQ(names(fx.folder.file("dbbackup/post.mdb")), three);
}

TEST_F(DbMaintenanceTest, RestoreThatCannotKeepTheBookOrInstallTheCopyChangesNothing)
{
    const QString old = otherDatabase("backups/old.mdb", QStringLiteral("旧记录"));
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* failStep;
        QString says;
    } cases[] = {
        {"dbbackup is a file", [&] { fx.folder.write("dbbackup", "not a folder"); }, "",
         QStringLiteral("恢复没有进行")},
        {"the copy fails after the book was kept", [&] { QFile::remove(fx.folder.file("dbbackup")); }, "restore.copy",
         QStringLiteral("操作失败")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs().shown.clear();
        c.arrange();
        const QString step = QString::fromLatin1(c.failStep);
        DbMaintenance::setFailureHook([step](const QString& s) { return s == step; });
        const QByteArray before = fx.folder.read("post.mdb");
        EXPECT_EQ(DbMaintenance::RestoreFrom(old), Result::Failed);
        ASSERT_EQ(dialogs().messageCount(), 1);
        EXPECT_TRUE(dialogs().lastMessage()->text.contains(c.says)) << dialogs().lastMessage()->text.toStdString();
        EXPECT_EQ(fx.folder.read("post.mdb"), before);
        // Nothing kept when nothing was replaced.
        EXPECT_TRUE(QDir(fx.folder.file("dbbackup")).entryList({QStringLiteral("post*")}, QDir::Files).isEmpty());
        EXPECT_EQ(ModMain::get().PostRs->recordCount(), 3);
    }
}

TEST_F(DbMaintenanceTest, BackupRemovesOnlyDeadScratchFilesOfOursFromItsFolder)
{
    const QString usb = fx.folder.file("usb");
    // The length is given because the text holds a NUL after "SQLite format 3", as the SQLite file
    // header does; without the length the bytes would stop at the NUL.
    const QByteArray sqliteHead("SQLite format 3\0 and then pages", 31);
    fx.folder.write("usb/post.mdb.tmpAb3dE9", sqliteHead);     // a killed backup
    fx.folder.write("usb/post.mdb.tmpAb3dE9-journal", "x");    // and its journal
    fx.folder.write("usb/post.mdb.tmpQ1w2E3", QByteArray());   // killed before it wrote
    fx.folder.write("usb/post.mdb.tmpK9k9K9-journal", "x");    // a journal whose file went
    const QStringList gone = {"post.mdb.tmpAb3dE9", "post.mdb.tmpAb3dE9-journal", "post.mdb.tmpQ1w2E3",
                              "post.mdb.tmpK9k9K9-journal"};
    // Files with our scratch names are removed only if they start with the SQLite header or are
    // empty, or are journals whose scratch file is gone; this one holds plain text, so it stays.
    fx.folder.write("usb/post.mdb.tmpUser12", "my own notes");  // the user's, whatever its name
    fx.folder.write("usb/post.mdb.old", sqliteHead);
    fx.folder.write("usb/notes.txt", "x");
    // The held lock stands for a backup still running in another copy of the program, so its
    // scratch file and journal must survive the cleanup.
    FileLock live; // another copy's backup into the same folder, in flight
    ASSERT_EQ(live.create(fx.folder.file("usb/post.mdb.tmpLive01")), FileLock::Result::Held);
    fx.folder.write("usb/post.mdb.tmpLive01-journal", "x");
    const QStringList stay = {"notes.txt", "post.mdb.old", "post.mdb.tmpLive01", "post.mdb.tmpLive01-journal",
                              "post.mdb.tmpUser12"};

    EXPECT_EQ(DbMaintenance::BackupDatabase(usb), Result::Done);
    // Hidden files are listed too, so a hidden leftover would also make the comparison fail.
    QStringList left = QDir(usb).entryList(QDir::Files | QDir::Hidden);
    QStringList want = stay + QStringList {QStringLiteral("post.mdb")};
    left.sort();
    want.sort();
    EXPECT_EQ(left, want) << left.join(' ').toStdString();
    EXPECT_EQ(names(usb + "/post.mdb"), three);
    EXPECT_EQ(fx.folder.read("usb/post.mdb.tmpUser12"), QByteArray("my own notes"));
}

TEST_F(DbMaintenanceTest, BackupOntoAFullDiskSaysSoAndLeavesNoScratchFile)
{
    // FullDisk needs a tmpfs it can fill; where none is available the test is skipped rather than
    // failed.
    if (!FullDisk::available(FullDisk::Kind::Tmpfs))
        GTEST_SKIP() << "no tmpfs here";
    FullDisk disk(FullDisk::Kind::Tmpfs);
    ASSERT_TRUE(disk.isReady());
    // Only 4096 bytes are left free, too few for the copy, so the backup fails with a disk-full
    // cause.
    ASSERT_TRUE(disk.fillLeaving(4096));
    EXPECT_EQ(DbMaintenance::BackupDatabase(disk.folder()), Result::Failed);
    ASSERT_EQ(dialogs().messageCount(), 1);
    // The message is 操作失败 followed by a blank line and the sentence ErrorText gives for a full
    // disk.
    EXPECT_EQ(dialogs().lastMessage()->text,
              QStringLiteral("操作失败。\n\n") + ErrorText::sentence(ErrorText::Cause::DiskFull));
    const QStringList left = QDir(disk.folder()).entryList({QStringLiteral("post.mdb*")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
    disk.release();
    // Once space is freed, a backup into the same folder succeeds, so the failed one left nothing
    // in its way.
    EXPECT_EQ(DbMaintenance::BackupDatabase(disk.folder()), Result::Done);
}

TEST_F(DbMaintenanceTest, RestartKeepsTheOrderReadAtLoad)
{
    ModMain& m = ModMain::get();
    // Sort value 1 with field 姓名 orders the list by name; LoadSortSettings reads these settings
    // and OpenDatabase applies them.
    m.Ini.WriteIni("sort", "value", "1", OptionIniPath());
    m.Ini.WriteIni("sort", "name", QStringLiteral("姓名"), OptionIniPath());
    DbMaintenance::LoadSortSettings();
    ASSERT_TRUE(DbMaintenance::OpenDatabase());
    auto order = [&] {
        QStringList out;
        for (m.PostRs->moveFirst(); !m.PostRs->eof(); m.PostRs->moveNext())
            out << m.PostRs->text("post_name");
        return out;
    };
    const QStringList byName = {QStringLiteral("李四"), QStringLiteral("王五"), QStringLiteral("张三")};
    // By name the order is 李四, 王五, 张三 (li, wang, zhang in pinyin), not the insertion order 张三, 李四,
    // 王五.
    EXPECT_EQ(order(), byName);
    // The INI is changed after loading, but DbRestart must keep the order read at load time,
    // because only LoadSortSettings reads these settings.
    m.Ini.WriteIni("sort", "value", "0", OptionIniPath());
    int restarts = 0;
    m.OnDbRestart = [&] { ++restarts; };
    EXPECT_TRUE(DbMaintenance::DbRestart());
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(order(), byName);
}

TEST_F(DbMaintenanceTest, UnopenableDatabaseGivesAMessageNotACrash)
{
    DbMaintenance::CloseDatabase();
    // post.mdb is overwritten only after the database is closed, so that OpenDatabase meets the
    // garbage bytes.
    fx.folder.write("post.mdb", "garbage");
    // The failed open returns false, shows one message naming post.mdb, leaves DbConn and PostRs
    // empty, and does not write to the bad file.
    EXPECT_FALSE(DbMaintenance::OpenDatabase());
    ASSERT_EQ(dialogs().messageCount(), 1);
    EXPECT_TRUE(dialogs().lastMessage()->text.contains("post.mdb"));
    EXPECT_FALSE(ModMain::get().DbConn);
    EXPECT_FALSE(ModMain::get().PostRs);
    EXPECT_EQ(fx.folder.read("post.mdb"), QByteArray("garbage"));
}

} // namespace
