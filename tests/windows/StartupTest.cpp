/*
 * Tests that drive ModMainStartup::Main through its start-up paths in a temporary program folder:
 * a second copy stopped by the instance channel or by the folder lock, a first copy that records
 * the version and shows the main window, an interrupted install finished before the database
 * opens, and a missing database restored or left out. Each fixture test swaps the modal-window
 * runner for one that only records window names, so restore windows never block, and TearDown
 * clears it again. Main takes an InstanceChannel named inside a per-test temporary folder and the
 * fixture's copyLock, and returns the main window, or null when start-up ends. The about box and
 * the splash window are tested on their own at the end.
 */
#include <gtest/gtest.h>

#include "TempProgramFolder.h"
#include "platform/Dialogs.h"
#include "platform/InstallPlan.h"
#include "platform/FileLock.h"
#include "platform/InstanceChannel.h"
#include "shell/AddressRecordset.h"
#include "shell/Database.h"
#include "shell/ModMain.h"
#include "windows/FrmAbout.h"
#include "windows/Contacts.h"
#include "controls/HyperLabel.h"
#include "windows/FrmSplash.h"
#include "windows/ModMainStartup.h"
#include "windows/ModalWindows.h"
#include "windows/frmmain.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

class ModMainStartupTest : public ::testing::Test {
protected:
    TempProgramFolder folder;
    // A fresh temporary folder per test, so each test's channel name differs from every other
    // test's and from any earlier run's.
    QTemporaryDir sockets;
    QStringList opened; // windows the runner was asked for
    FileLock copyLock;  // the program folder's lock of the copy under test

    void SetUp() override
    {
        // Start-up asks the runner for windows such as FrmComeback; recording the name instead of
        // showing the window lets the tests see which windows were requested, with nothing waiting
        // for a user.
        ModalWindows::setRunner([this](const QString& name, QWidget*) { opened << name; });
    }
    // The runner is global, so it is cleared here; otherwise a later test would still append to
    // this test's destroyed list.
    void TearDown() override { ModalWindows::setRunner(nullptr); }

    QString channelName() const { return sockets.filePath(QStringLiteral("envprint")); }
    // Reads ver from the [version] section of the folder's option.ini, which start-up overwrites
    // on the first copy; the tests compare it with the value they wrote to tell whether start-up
    // got that far.
    QString ver() const
    {
        return ModMain::get().Ini.ReadIni(QStringLiteral("version"), QStringLiteral("ver"),
                                          folder.file(QStringLiteral("option.ini")));
    }
};

// A channel already listening under the same name makes Main return null after a single
// exclamation message, before it writes anything to option.ini or asks for any window.
TEST_F(ModMainStartupTest, SecondCopyShowsTheMessageAndStops)
{
    InstanceChannel first(channelName());
    ASSERT_EQ(first.start(), InstanceChannel::State::Listening);
    folder.write(QStringLiteral("option.ini"), "[version]\r\nver=1.00\r\n");

    InstanceChannel second(channelName());
    // Main uses the second channel to find the first one listening and ends there.
    auto window = ModMainStartup::Main(second, copyLock);
    EXPECT_EQ(window, nullptr);
    ASSERT_EQ(folder.dialogs().messageCount(), 1);
    const auto* m = folder.dialogs().lastMessage();
    EXPECT_EQ(m->text, QStringLiteral("程序已经运行!!!"));
    EXPECT_EQ(m->title, QStringLiteral("提醒"));
    EXPECT_EQ(m->style, MsgBox::Exclamation);
    EXPECT_EQ(ver(), QStringLiteral("1.00")); // nothing else ran
    EXPECT_TRUE(opened.isEmpty());
}

// With post.mdb present, start-up does not ask for the restore window. It resets IsAdding from 1
// to 0, sets CurrentKind to 4 from printstate/key, and writes 6.05 over the 1.00 in option.ini.
TEST_F(ModMainStartupTest, FirstCopyRecordsTheVersionAndShowsTheMainWindow)
{
    Database::create(folder.file(QStringLiteral("post.mdb")));
    folder.write(QStringLiteral("option.ini"), "[version]\r\nver=1.00\r\n[printstate]\r\nkey=4\r\n");
    ModMain::get().IsAdding = 1;

    InstanceChannel channel(channelName());
    auto window = ModMainStartup::Main(channel, copyLock);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(ver(), QStringLiteral("6.05"));
    EXPECT_EQ(ModMain::get().IsAdding, 0);
    EXPECT_EQ(ModMain::get().CurrentKind, 4); // from printstate/key, after the reset to 0
    EXPECT_TRUE(opened.isEmpty());             // post.mdb was there: no restore window
    EXPECT_EQ(folder.dialogs().messageCount(), 0);
    // No splash is left behind.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<FrmSplash*>(w) && w->isVisible());
    // The first copy keeps listening on its channel after start-up, which is how a later copy
    // under the same name is turned away.
    EXPECT_TRUE(InstanceChannel::isRunning(channelName()));
    window->close();
}

// The step hook throws right after the first file is replaced, so envprint.bin is new and
// readme.txt was never copied; Main must then finish the install from update-files and leave that
// folder empty.
TEST_F(ModMainStartupTest, AnUpdateCutShortIsFinishedBeforeTheBookOpens)
{
    Database::create(folder.file(QStringLiteral("post.mdb")));
    folder.write(QStringLiteral("envprint.bin"), "old program");
    folder.write(QStringLiteral("update-files/envprint.bin"), "new program");
    folder.write(QStringLiteral("update-files/readme.txt"), "new readme");
    // Each item pairs a file name with the SHA-256 of the content it should end up with.
    const QList<InstallPlan::Item> items = {
        {QStringLiteral("envprint.bin"), QCryptographicHash::hash("new program", QCryptographicHash::Sha256)},
        {QStringLiteral("readme.txt"), QCryptographicHash::hash("new readme", QCryptographicHash::Sha256)},
    };
    // The updater stops after the first file, as a crash would stop it.
    struct Stop {};
    InstallPlan::setStepHook([](const QString& step) {
        if (step == QLatin1String("replaced:1"))
            throw Stop{};
    });
    // The exception escapes install, so the install stops partway, as the comment above describes.
    EXPECT_THROW(InstallPlan::install(folder.path(), items, QStringLiteral("6.06")), Stop);
    InstallPlan::setStepHook(nullptr);
    // Confirms that the second file really was left uninstalled before start-up runs.
    ASSERT_FALSE(QFile::exists(folder.file(QStringLiteral("readme.txt"))));

    InstanceChannel channel(channelName());
    auto window = ModMainStartup::Main(channel, copyLock);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(folder.read(QStringLiteral("envprint.bin")), "new program");
    EXPECT_EQ(folder.read(QStringLiteral("readme.txt")), "new readme");
    EXPECT_TRUE(QDir(folder.file(QStringLiteral("update-files"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    window->close();
}

// The backup database holds one post row and lies outside the program folder. When FrmComeback is
// requested, the runner sets RestorePath to it; Main then copies it in as post.mdb, shows the
// success message and opens it with one record.
TEST_F(ModMainStartupTest, MissingDatabaseShowsTheRestoreWindowAndInstallsTheChoice)
{
    const QString backup = folder.file(QStringLiteral("elsewhere/old.mdb"));
    QDir().mkpath(folder.file(QStringLiteral("elsewhere")));
    {
        auto db = Database::create(backup);
        db->exec(QStringLiteral("insert into post (post_name) values (?)"), {QStringLiteral("张三")});
    }
    // This runner replaces the one from SetUp for this test only, but keeps appending names so
    // that the order of requests can still be checked.
    ModalWindows::setRunner([this, backup](const QString& name, QWidget*) {
        opened << name;
        if (name == QLatin1String("FrmComeback"))
            ModMain::get().RestorePath = backup;
    });

    InstanceChannel channel(channelName());
    auto window = ModMainStartup::Main(channel, copyLock);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(opened, QStringList {QStringLiteral("FrmComeback")});
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("post.mdb"))));
    EXPECT_TRUE(folder.dialogs().messages().contains(QStringLiteral("数据恢复成功!")));
    EXPECT_EQ(ModMain::get().PostRs->recordCount(), 1);
    window->close();
}

// The SetUp runner never sets RestorePath, which Main treats as a cancelled restore.
TEST_F(ModMainStartupTest, MissingDatabaseWithTheRestoreCancelledGoesOn)
{
    // Cancelled: nothing copied and no restore message; the main window then offers a new
    // book, and No ends start-up cleanly.
    folder.dialogs().messageAnswers = {MsgBox::No};
    InstanceChannel channel(channelName());
    auto window = ModMainStartup::Main(channel, copyLock);
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(opened, QStringList {QStringLiteral("FrmComeback")});
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("post.mdb"))));
    ASSERT_EQ(folder.dialogs().messageCount(), 1);
    EXPECT_FALSE(folder.dialogs().messages().contains(QStringLiteral("数据恢复成功!")));
    EXPECT_FALSE(folder.dialogs().messages().contains(QStringLiteral("操作失败")));
}

// Every file below root with its bytes and last change.
QMap<QString, QPair<QByteArray, QDateTime>> filesBelow(const QString& root)
{
    // Keyed by the path relative to root, so two snapshots of the same folder compare entry by
    // entry, content and modification time together.
    QMap<QString, QPair<QByteArray, QDateTime>> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        // Includes the last modification time, so a file rewritten with the same bytes still shows
        // as a change.
        files.insert(QDir(root).relativeFilePath(path), {f.readAll(), QFileInfo(path).lastModified()});
    }
    return files;
}

// The second copy runs as a separate process whose runtime folder is empty, so it cannot find the
// first copy's channel. It must still stop through the folder lock, print the message and "ended",
// exit with 0, and leave every file unchanged, including the running copy's half-written scratch
// files.
TEST_F(ModMainStartupTest, CopyFromAnotherSessionEndsBeforeItTouchesAFile)
{
    Database::create(folder.file(QStringLiteral("post.mdb")));
    folder.write(QStringLiteral("option.ini"), "[version]\r\nver=1.00\r\n[Autosave]\r\nsave=1\r\n");
    InstanceChannel channel(channelName());
    auto window = ModMainStartup::Main(channel, copyLock);
    ASSERT_NE(window, nullptr);
    // The running copy is in the middle of a backup and a restore.
    folder.write(QStringLiteral("dbbackup/post.mdb.tmpQ7x2Lk"), "half a backup");
    folder.write(QStringLiteral("dbbackup/post.mdb.tmpQ7x2Lk-journal"), "its journal");
    folder.write(QStringLiteral("post.mdb.tmpZ9y8Wv"), "half a restore");
    // Snapshot taken after the scratch files are written and before the second process starts; it
    // must match exactly afterwards.
    const auto before = filesBelow(folder.path());

    // Another session (su, ssh, cron): its runtime folder has no socket of the first copy.
    QTemporaryDir otherRuntime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A fresh XDG_RUNTIME_DIR is what makes the child behave like a copy from another session.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), otherRuntime.path());
    // The offscreen platform lets the child create its widgets without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess second;
    second.setProcessEnvironment(env);
    // The helper program named by ENVPRINT_STARTCOPY gets the program folder as its argument and
    // reports its dialogs on standard output.
    second.start(QStringLiteral(ENVPRINT_STARTCOPY), {folder.path()});
    // Allows the child up to 30 seconds, so a child that hangs fails this test instead of blocking
    // the run.
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(second.readAllStandardOutput()),
              QStringLiteral("message: 程序已经运行!!!\nended\n"));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(filesBelow(folder.path()), before);
    // The first copy still holds the folder lock after the second copy has come and gone.
    EXPECT_FALSE(FileLock::isFree(folder.file(ModMainStartup::copyLockName())));
    window->close();
}

// A lock file with text in it but no live holder is taken over by Main. The killed copy's scratch
// backup goes, while a scratch file whose lock is held at that moment survives.
TEST_F(ModMainStartupTest, LockOfAnEndedCopyIsTakenOverAndOnlyScratchFilesNobodyHoldsGo)
{
    Database::create(folder.file(QStringLiteral("post.mdb")));
    // The file exists, but nothing holds a lock on it, so FileLock treats it as free.
    folder.write(ModMainStartup::copyLockName(), "4242\n"); // left by a copy that was killed
    folder.write(QStringLiteral("dbbackup/post.mdb.tmpQ7x2Lk"), "left by the killed copy");
    // Another program folder's copy backing up into this dbbackup right now.
    FileLock inFlight;
    // create both makes this scratch file and holds a lock on it, the way a copy in the middle of
    // a backup would.
    ASSERT_EQ(inFlight.create(folder.file(QStringLiteral("dbbackup/post.mdb.tmpR4t5Y6"))), FileLock::Result::Held);

    InstanceChannel channel(channelName());
    auto window = ModMainStartup::Main(channel, copyLock);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(copyLock.held());
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("dbbackup/post.mdb.tmpQ7x2Lk"))));
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("dbbackup/post.mdb.tmpR4t5Y6"))));
    window->close();
    // Released only after the window is closed, so the lock stays held through the whole of
    // start-up.
    inFlight.release();
}

// The test holds the folder lock itself and never starts a listener, so Main has only the lock to
// go on.
TEST_F(ModMainStartupTest, SecondCopyOfTheSameSessionStillEndsWhenTheFolderLockIsHeld)
{
    // The lock alone stops it: its socket name is a fresh one.
    FileLock first;
    ASSERT_EQ(first.tryLock(folder.file(ModMainStartup::copyLockName())), FileLock::Result::Held);
    folder.write(QStringLiteral("option.ini"), "[version]\r\nver=1.00\r\n");
    InstanceChannel second(channelName());
    EXPECT_EQ(ModMainStartup::Main(second, copyLock), nullptr);
    // Exactly one message, the already-running text, and nothing else was shown.
    EXPECT_EQ(folder.dialogs().messages(), QStringList {ModMainStartup::alreadyRunningText()});
    EXPECT_EQ(ver(), QStringLiteral("1.00"));
    // The refused copy did not start listening on its own channel either.
    EXPECT_FALSE(InstanceChannel::isRunning(channelName()));
}

// versionLabel appends the minor and patch numbers after the dot with no padding: 6, 0, 5 gives
// "6.05" and 6, 0, 12 gives "6.012". A new about box shows the first of these in Label3.
TEST(FrmAboutTest, VersionLabel)
{
    EXPECT_EQ(FrmAbout::versionLabel(6, 0, 5), QStringLiteral("版本：6.05"));
    EXPECT_EQ(FrmAbout::versionLabel(6, 0, 12), QStringLiteral("版本：6.012"));
    FrmAbout about;
    auto* label = about.findChild<QLabel*>(QStringLiteral("Label3"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("版本：6.05"));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("关于..."));
}

// Only the contacts that are set have a line; no placeholder stands in for the others.
TEST(FrmAboutTest, ShowsOnlyTheContactsThatAreSet)
{
    // Contacts::current() is shared by every test, so it is saved here and put back once all cases
    // have run.
    const Contacts saved = Contacts::current();
    const struct {
        const char* what;
        Contacts contacts;
        QStringList links; // captions of the hyperlink labels, in order
    } cases[] = {
        {"none set", {}, {}},
        {"mail only", {QString(), QStringLiteral("help@post.cn"), QString()}, {QStringLiteral("help@post.cn")}},
        {"web and messenger", {QStringLiteral("https://post.cn/"), QString(), QStringLiteral("im@post.cn")},
         {QStringLiteral("https://post.cn/"), QStringLiteral("im@post.cn")}},
        {"blank counts as unset", {QStringLiteral("  "), QStringLiteral("a@post.cn"), QString()}, {QStringLiteral("a@post.cn")}},
    };
    // A new about box per case, built after the contacts are set, so each one lays out only that
    // case's lines.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Contacts::current() = c.contacts;
        FrmAbout about;
        QStringList links;
        for (HyperLabel* l : about.findChildren<HyperLabel*>())
            links << l->caption();
        EXPECT_EQ(links, c.links);
        QStringList captions;
        // Caption labels are picked out by the full-width colon at the end and an empty object
        // name; their count must equal the number of links, so no caption stands without a link.
        for (QLabel* l : about.findChildren<QLabel*>())
            if (l->text().endsWith(QStringLiteral("：")) && l->objectName().isEmpty())
                captions << l->text();
        EXPECT_EQ(captions.size(), c.links.size()) << captions.join(' ').toStdString();
    }
    Contacts::current() = saved;
}

// With WA_QuitOnClose off, hiding the splash on a key press does not count as closing the last
// window, so the program keeps running.
TEST(FrmSplashTest, KeyPressClosesItWithoutEndingTheProgram)
{
    FrmSplash splash;
    splash.showAndPaint();
    ASSERT_TRUE(splash.isVisible());
    EXPECT_FALSE(splash.testAttribute(Qt::WA_QuitOnClose));
    QTest::keyClick(&splash, Qt::Key_Space);
    EXPECT_FALSE(splash.isVisible());
}

// A plain window leaves the splash up, but a modal dialog hides it, so questions asked during
// start-up stay visible.
TEST(FrmSplashTest, AQuestionDuringStartupIsNotHiddenUnderIt)
{
    FrmSplash splash;
    splash.showAndPaint();
    ASSERT_TRUE(splash.isVisible());
    QWidget plain; // an ordinary window leaves it up
    plain.show();
    EXPECT_TRUE(splash.isVisible());
    QDialog question;
    question.setModal(true);
    question.show();
    EXPECT_FALSE(splash.isVisible());
}

} // namespace
