/*
 * Drives the updater window FrmUpdate through its three user steps (check, download, complete)
 * against a loopback HTTP server and a temporary program folder, clicking its buttons as a user
 * would. The fixture writes an option.ini naming installed version 6.05 and the server, old copies
 * of a program and a layout with known modes, and replaces the global connectivity probe and
 * secret store. Each test serves a version file listing entries, then checks the folder's files,
 * the messages recorded by the folder's dialogs, the list rows and how many close requests a fake
 * envprint received. step() is the only synchronisation: it returns once stepDone has fired, so
 * later assertions see the finished step.
 */
#include <gtest/gtest.h>

#include "LoopbackHttp.h"
#include "TempProgramFolder.h"
#include "controls/FlatButton.h"
#include "platform/Dialogs.h"
#include "platform/InstanceChannel.h"
#include "updater/DownLoad.h"
#include "updater/FrmUpdate.h"
#include "updater/SecretStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTreeWidget>

#include <atomic>
#include <sys/stat.h>

namespace {

// envprint as the updater sees it: listening on the channel of the program folder, in a
// thread of its own, counting the close requests.
class FakeEnvprint {
public:
    // The channel is built on the calling thread, moved to m_thread before that thread starts, and
    // started inside it through a blocking queued call, so m_state is already set when the
    // constructor returns and the channel serves requests on its own thread.
    explicit FakeEnvprint(const QString& programFolder)
    {
        m_channel = new InstanceChannel(InstanceChannel::serverName(programFolder));
        m_channel->moveToThread(&m_thread);
        // A direct connection runs the counter in the worker thread that emits the signal; closes
        // is atomic because the tests read it from the main thread.
        QObject::connect(m_channel, &InstanceChannel::closeRequested, m_channel, [this] { ++closes; },
                         Qt::DirectConnection);
        m_thread.start();
        // A blocking queued call must target a thread other than the caller's and one whose event
        // loop runs; m_thread was started on the line above for that reason.
        QMetaObject::invokeMethod(m_channel, [this] { m_state = m_channel->start(); }, Qt::BlockingQueuedConnection);
    }
    ~FakeEnvprint()
    {
        // The channel is deleted in the thread it lives in, and before quit(): once the worker's
        // event loop has stopped, this blocking call would never be served.
        QMetaObject::invokeMethod(m_channel, [this] { delete m_channel; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    // Tests assert this first, so a channel that failed to start cannot make a later closes == 0
    // check pass for the wrong reason.
    bool listening() const { return m_state == InstanceChannel::State::Listening; }
    std::atomic<int> closes{0};

private:
    QThread m_thread;
    InstanceChannel* m_channel = nullptr;
    InstanceChannel::State m_state = InstanceChannel::State::Idle;
};

// In-memory secret store that counts read() calls, so a test can prove no password was looked up.
// A missing key yields an engaged optional holding a default QString, never std::nullopt.
class MemorySecrets : public SecretStore {
public:
    QHash<QString, QString> values;
    int reads = 0;
    std::optional<QString> read(const QString& key) override { ++reads; return values.value(key); }
    // Overwrites any earlier secret under the same key and always reports success.
    bool write(const QString& key, const QString& secret) override { values[key] = secret; return true; }
    bool remove(const QString& key) override { values.remove(key); return true; }
};

// Polls done() while processing events in slices of up to 10 ms, for at most ms milliseconds.
// done() is evaluated once more on return, so a condition that turns true right at the deadline
// still counts.
bool waitUntil(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

QByteArray sha256Hex(const QByteArray& b)
{
    // Lowercase hex, the form written into the sha256N keys of the version files below.
    return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex();
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // The mask keeps permission, setuid, setgid and sticky bits and drops the file-type bits, so
    // the result compares directly with 0750. If stat fails the zeroed struct gives 0.
    return st.st_mode & 07777;
}

ino_t inodeOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // Used to tell a replacement by rename (new inode) from a rewrite in place (same inode); a
    // failed stat gives 0.
    return st.st_ino;
}

class FrmUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every check gets a default-constructed Connectivity, so results do not depend on the
        // machine's network.
        DownLoad::setConnectivityProbe([] { return DownLoad::Connectivity{}; });
        SecretStore::setInstance(std::make_shared<NoSecretStore>());
        // The file's last section is [update], so lines appended to option.ini later in a test
        // land in that section.
        pf.write(QStringLiteral("option.ini"),
                 "[version]\r\nver=6.05\r\n[update]\r\nserver=" + server.url(QString()).toLatin1() + "\r\n");
        pf.write(QStringLiteral("envprint.bin"), "old program");
        // The updater itself lies in the program folder under its name.
        pf.write(QStringLiteral("update"), "the updater");
        pf.write(QStringLiteral("data/C5.ini"), "old layout");
        ::chmod(QFile::encodeName(pf.file(QStringLiteral("envprint.bin"))).constData(), 0750);
        ::chmod(QFile::encodeName(pf.file(QStringLiteral("data/C5.ini"))).constData(), 0640);
    }
    void TearDown() override
    {
        // Resetting the global hooks keeps one test's probe or store from leaking into the next.
        DownLoad::setConnectivityProbe(nullptr);
        SecretStore::setInstance(nullptr);
    }

    // Serves a version file with these lines below [update].
    void serveVersion(const QByteArray& lines)
    {
        // 6.06 is one step above the installed 6.05, so a check reports an update unless a test
        // serves something else.
        server.route("/download/ver.txt", "[update]\r\nversion=6.06\r\n" + lines);
    }
    // The two usual entries: a program and a layout in a subfolder written with "\".
    QByteArray twoEntries()
    {
        // Entry 1 declares a filesize equal to the real body; entry 2 uses a backslash path and a
        // sha256; url3 has no file3, and the end-to-end test expects only two rows, so such an
        // entry is not listed.
        server.route("/f/envprint.bin", newProgram);
        server.route("/f/C5.ini", newLayout);
        return "file1=envprint.bin\r\nfilesize1=" + QByteArray::number(newProgram.size()) + "\r\nurl1="
            + server.url(QStringLiteral("/f/envprint.bin")).toLatin1() + "\r\nfile2=data\\C5.ini\r\nurl2="
            + server.url(QStringLiteral("/f/C5.ini")).toLatin1() + "\r\nsha2562=" + sha256Hex(newLayout)
            + "\r\nurl3=" + server.url(QStringLiteral("/f/ignored")).toLatin1() + "\r\n";
    }

    // Runs a step to the point where it waits for the user again: its button is clicked as a
    // user clicks it, on a shown window, and only when it can be seen and is enabled.
    bool step(FrmUpdate& w, void (FrmUpdate::*click)())
    {
        // Any member pointer other than the three step handlers maps to nullptr and is reported as
        // a failure below.
        FlatButton* button = click == &FrmUpdate::FlatBtnCheck_Click      ? w.FlatBtnCheck
                             : click == &FrmUpdate::FlatBtnDownload_Click ? w.FlatBtnDownload
                             : click == &FrmUpdate::FlatBtnComplete_Click ? w.FlatBtnComplete
                                                                          : nullptr;
        if (!w.isVisible()) {
            w.show();
            if (!QTest::qWaitForWindowExposed(&w))
                ADD_FAILURE() << "the window is not shown";
        }
        if (!button || !button->isVisible() || !button->isEnabled()) {
            ADD_FAILURE() << "the step's button cannot be clicked";
            return false;
        }
        // The spy exists before the click, so a stepDone emitted synchronously inside the click is
        // counted; checking count() first keeps wait() from waiting for a second emission.
        QSignalSpy spy(&w, &FrmUpdate::stepDone);
        QTest::mouseClick(button, Qt::LeftButton);
        return spy.count() > 0 || spy.wait(15000);
    }
    QStringList rows(FrmUpdate& w) const
    {
        QStringList r;
        for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i)
            r << w.ListView1->topLevelItem(i)->text(0) + QLatin1Char('|') + w.ListView1->topLevelItem(i)->text(2);
        return r;
    }
    bool untouched() const
    {
        return pf.read(QStringLiteral("envprint.bin")) == "old program" && pf.read(QStringLiteral("data/C5.ini")) == "old layout";
    }

    LoopbackHttp server;
    TempProgramFolder pf;
    // The literal is split so the hex escape ends after 7f; written as one string, the E would be
    // read as another hex digit of the escape.
    const QByteArray newProgram = "\x7f" "ELF new program";
    const QByteArray newLayout = "new layout";
};

// The cases show a character-by-character comparison, not a numeric one: "6.10" is not newer than
// "6.9" because '1' < '9', "6.1" beats "6.05" because '1' > '0', and "6.051" beats "6.05" by being
// longer with an equal prefix.
TEST(FrmUpdateVersions, ComparedCharacterByCharacter)
{
    const struct {
        const char* server;
        const char* installed;
        bool newer;
    } cases[] = {{"6.05", "6.05", false}, {"6.1", "6.05", true}, {"6.10", "6.9", false}, {"6.06", "6.05", true},
                 {"6.05", "6.1", false}, {"6.051", "6.05", true}};
    for (const auto& c : cases)
        EXPECT_EQ(FrmUpdate::isNewer(QString::fromLatin1(c.server), QString::fromLatin1(c.installed)), c.newer)
            << c.server << " vs " << c.installed;
}

TEST_F(FrmUpdateTest, EndToEndReplacesTheFilesAndClosesEnvprintOnce)
{
    FakeEnvprint envprint(pf.path());
    ASSERT_TRUE(envprint.listening());
    serveVersion(twoEntries());
    // A program that runs keeps its old file open.
    QFile running(pf.file(QStringLiteral("envprint.bin")));
    ASSERT_TRUE(running.open(QIODevice::ReadOnly));
    // Inode of the file as it was opened, compared after the install to show a rename instead of a
    // rewrite in place.
    const ino_t oldInode = inodeOf(running.fileName());

    FrmUpdate w;
    ASSERT_TRUE(step(w, &FrmUpdate::FlatBtnCheck_Click));
    EXPECT_EQ(pf.dialogs().messages(), QStringList{QStringLiteral("有新版本可升级！！！版本：6.06")});
    // The stored name keeps its backslash in the list, while the download on disk goes to a data/
    // subfolder.
    EXPECT_EQ(rows(w), (QStringList{QStringLiteral("envprint.bin|"), QStringLiteral("data\\C5.ini|")}));
    // The version file fetched by the check is not left in the staging folder.
    EXPECT_FALSE(QFileInfo::exists(pf.file(QStringLiteral("update-files/ver.ini"))));
    EXPECT_FALSE(w.FlatBtnDownload->isHidden());
    EXPECT_EQ(w.LblTitle->text(), QStringLiteral("升级文件下载"));

    ASSERT_TRUE(step(w, &FrmUpdate::FlatBtnDownload_Click));
    EXPECT_EQ(pf.read(QStringLiteral("update-files/envprint.bin")), newProgram);
    EXPECT_EQ(pf.read(QStringLiteral("update-files/data/C5.ini")), newLayout);
    EXPECT_EQ(rows(w), (QStringList{QStringLiteral("envprint.bin|完成"), QStringLiteral("data\\C5.ini|完成")}));
    EXPECT_EQ(w.LblTitle->text(), QStringLiteral("配置升级文件"));
    // The download only stages into update-files; the installed files stay as they were until the
    // complete step.
    EXPECT_TRUE(untouched());
    // Exactly one close request reaches envprint, and it comes after the download and before the
    // install.
    EXPECT_TRUE(waitUntil([&envprint] { return envprint.closes.load() == 1; }));

    QSignalSpy gone(&w, &FrmUpdate::unloaded);
    ASSERT_TRUE(step(w, &FrmUpdate::FlatBtnComplete_Click));
    EXPECT_EQ(pf.read(QStringLiteral("envprint.bin")), newProgram);
    EXPECT_EQ(pf.read(QStringLiteral("data/C5.ini")), newLayout);
    // The modes set in SetUp survive replacement.
    EXPECT_EQ(modeOf(pf.file(QStringLiteral("envprint.bin"))), 0750u);
    EXPECT_EQ(modeOf(pf.file(QStringLiteral("data/C5.ini"))), 0640u);
    // Replaced by a rename: the running copy still reads its own file.
    EXPECT_NE(inodeOf(pf.file(QStringLiteral("envprint.bin"))), oldInode);
    // The handle opened before the install still reads the old contents, because the old inode
    // remains alive under that handle.
    EXPECT_EQ(running.readAll(), "old program");
    EXPECT_FALSE(QFileInfo::exists(pf.file(QStringLiteral("update-files/envprint.bin"))));
    EXPECT_FALSE(QFileInfo::exists(pf.file(QStringLiteral("update-files/data/C5.ini"))));
    ASSERT_NE(pf.dialogs().lastMessage(), nullptr);
    EXPECT_EQ(pf.dialogs().lastMessage()->text, QStringLiteral("升级完成！！！"));
    EXPECT_EQ(pf.dialogs().lastMessage()->title, QStringLiteral("升级"));
    EXPECT_EQ(gone.count(), 1);
    EXPECT_EQ(envprint.closes.load(), 1);
    // No hidden temporary files matching .*.new-* remain in the program folder.
    EXPECT_TRUE(QDir(pf.path()).entryList(QStringList{QStringLiteral(".*.new-*")}, QDir::Hidden | QDir::Files).isEmpty());
    // The installed version is recorded by the install itself, and nothing stays staged.
    EXPECT_TRUE(pf.read(QStringLiteral("option.ini")).contains("ver=6.06"));
    EXPECT_TRUE(QDir(pf.file(QStringLiteral("update-files"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST_F(FrmUpdateTest, AnInstallThatFailsPutsTheOldReleaseBackAndCanBeRepeated)
{
    serveVersion(twoEntries());
    FrmUpdate w;
    ASSERT_TRUE(step(w, &FrmUpdate::FlatBtnCheck_Click));
    ASSERT_TRUE(step(w, &FrmUpdate::FlatBtnDownload_Click));
    // Something takes the second file's place before the install: the first, already
    // replaced, goes back.
    ASSERT_TRUE(QFile::remove(pf.file(QStringLiteral("data/C5.ini"))));
    ASSERT_TRUE(QDir().mkpath(pf.file(QStringLiteral("data/C5.ini/busy"))));
    // Clearing the recorded dialogs makes the count of 1 below mean the failure message alone.
    pf.dialogs().shown.clear();
    QSignalSpy gone(&w, &FrmUpdate::unloaded);
    ASSERT_TRUE(step(w, &FrmUpdate::FlatBtnComplete_Click));
    ASSERT_EQ(pf.dialogs().messageCount(), 1);
    EXPECT_EQ(pf.dialogs().lastMessage()->text,
              QStringLiteral("操作失败。\ndata/C5.ini：目标是一个文件夹。\n原来的版本没有改变，请重新检查升级。"));
    // The already replaced program is put back to its old contents.
    EXPECT_EQ(pf.read(QStringLiteral("envprint.bin")), "old program");
    EXPECT_EQ(gone.count(), 0);
    EXPECT_TRUE(QDir(pf.file(QStringLiteral("update-files"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // option.ini still names 6.05, so a later check offers the update again.
    EXPECT_TRUE(pf.read(QStringLiteral("option.ini")).contains("ver=6.05"));
    // The window returns to its check step instead of closing.
    EXPECT_FALSE(w.FlatBtnCheck->isHidden());
    EXPECT_TRUE(w.FlatBtnComplete->isHidden());

    // With the obstacle gone, the same window runs all three steps again and succeeds.
    ASSERT_TRUE(QDir(pf.file(QStringLiteral("data/C5.ini"))).removeRecursively());
    ASSERT_TRUE(step(w, &FrmUpdate::FlatBtnCheck_Click));
    ASSERT_TRUE(step(w, &FrmUpdate::FlatBtnDownload_Click));
    ASSERT_TRUE(step(w, &FrmUpdate::FlatBtnComplete_Click));
    EXPECT_EQ(pf.read(QStringLiteral("envprint.bin")), newProgram);
    EXPECT_EQ(pf.read(QStringLiteral("data/C5.ini")), newLayout);
    EXPECT_TRUE(pf.read(QStringLiteral("option.ini")).contains("ver=6.06"));
    EXPECT_EQ(pf.dialogs().lastMessage()->text, QStringLiteral("升级完成！！！"));
    EXPECT_EQ(gone.count(), 1);
}

TEST_F(FrmUpdateTest, UnsafeEntriesAreReportedAndNothingIsInstalled)
{
    // Parent of the program folder, where a path climbing with ".." would land.
    const QString outside = QFileInfo(pf.path()).absolutePath();
    const QString url = server.url(QStringLiteral("/f/x"));
    server.route("/f/x", QByteArray("payload"));
    const struct {
        const char* what;
        QByteArray entry;
        // Cases with false are refused only at download, after the list was accepted.
        bool atCheck; // refused before anything is fetched
    } cases[] = {
        {"parent", "file1=../updater-escape-x\r\nurl1=" + url.toLatin1(), true},
        {"absolute", "file1=/etc/updater-test-x\r\nurl1=" + url.toLatin1(), true},
        {"backslashes up", "file1=a\\..\\..\\updater-escape-b\r\nurl1=" + url.toLatin1(), true},
        {"only a dot", "file1=.\r\nurl1=" + url.toLatin1(), true},
        {"user data", "file1=post.mdb\r\nurl1=" + url.toLatin1(), true},
        {"backup folder", "file1=dbbackup/a.mdb\r\nurl1=" + url.toLatin1(), true},
        {"damaged book", "file1=post-damaged-20260101-120000.mdb\r\nurl1=" + url.toLatin1(), true},
        {"book backup", "file1=Post.mdb.backup\r\nurl1=" + url.toLatin1(), true},
        {"user layout", "file1=ini\\C5.ini\r\nurl1=" + url.toLatin1(), true},
        {"settings", "file1=OPTION.INI\r\nurl1=" + url.toLatin1(), true},
        {"staging", "file1=update-files/x\r\nurl1=" + url.toLatin1(), true},
        {"file url", "file1=x\r\nurl1=file:///etc/hostname", true},
        {"oversized", "file1=x\r\nfilesize1=100000\r\nurl1=" + url.toLatin1(), true},
        {"wrong sha256", "file1=x\r\nurl1=" + url.toLatin1() + "\r\nsha2561=" + sha256Hex("other"), false},
    };
    // A maxsize of 1000 is what makes the "oversized" entry, which declares 100000, fail the
    // check.
    pf.write(QStringLiteral("option.ini"), pf.read(QStringLiteral("option.ini")) + "maxsize=1000\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeEnvprint envprint(pf.path());
        QByteArray entry = c.entry;
        // The replace works on the copy and renumbers every key ending in "1=", including sha2561,
        // to index 5, so the bad entry follows valid entries 1, 2 and 4 and must reject the whole
        // list.
        serveVersion(twoEntries() + "file4=ok.txt\r\nurl4=" + url.toLatin1() + "\r\n" + entry.replace("1=", "5=") + "\r\n");
        pf.dialogs().shown.clear();
        FrmUpdate w;
        ASSERT_TRUE(step(w, &FrmUpdate::FlatBtnCheck_Click));
        if (c.atCheck) {
            EXPECT_TRUE(w.FlatBtnDownload->isHidden());
            ASSERT_NE(pf.dialogs().lastMessage(), nullptr);
            EXPECT_TRUE(pf.dialogs().lastMessage()->text.startsWith(QStringLiteral("升级文件清单有误")));
            // The buttons of the later steps do nothing either.
            w.FlatBtnDownload_Click();
            w.FlatBtnComplete_Click();
        } else {
            // A wrong hash passes the check and fails only once the body is downloaded and hashed.
            ASSERT_TRUE(step(w, &FrmUpdate::FlatBtnDownload_Click));
            EXPECT_TRUE(pf.dialogs().lastMessage()->text.startsWith(QStringLiteral("下载失败")));
            EXPECT_TRUE(w.FlatBtnComplete->isHidden());
            w.FlatBtnComplete_Click();
        }
        // Lets queued work of the window run before the close count and files are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(envprint.closes.load(), 0);
        EXPECT_TRUE(untouched());
        EXPECT_FALSE(QFileInfo::exists(pf.file(QStringLiteral("x"))));
        EXPECT_FALSE(QFileInfo::exists(pf.file(QStringLiteral("ok.txt"))));
        EXPECT_FALSE(QFileInfo::exists(QDir(outside).filePath(QStringLiteral("updater-escape-x"))));
        EXPECT_FALSE(QFileInfo::exists(QDir(outside).filePath(QStringLiteral("updater-escape-b"))));
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/etc/updater-test-x")));
        EXPECT_FALSE(QFileInfo::exists(pf.file(QStringLiteral("post.mdb"))));
    }
}

TEST_F(FrmUpdateTest, FailedDownloadsCloseNothingAndInstallNothing)
{
    LoopbackHttp::Route slow;
    slow.body = QByteArray(200000, 'z');
    slow.pieces = {1000};
    slow.pieceDelayMs = 2;
    server.route("/f/slow", slow);
    LoopbackHttp::Route gz;
    // The length is passed explicitly because the bytes include zeros, and without it construction
    // from a char pointer stops at the first zero byte.
    gz.body = QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xcb\xc8\x04\x00\xac\x2a\x93\xd8\x02\x00\x00\x00", 24);
    gz.headers = {{"Content-Encoding", "gzip"}};
    server.route("/f/gz", gz);
    const struct {
        const char* what;
        QByteArray second;
        // true makes the case cancel partway through instead of waiting for a failure message.
        bool cancel;
    } cases[] = {
        {"404 on one entry", "file2=data/C5.ini\r\nurl2=" + server.url(QStringLiteral("/f/missing")).toLatin1(), false},
        {"size mismatch", "file2=data/C5.ini\r\nfilesize2=3\r\nurl2=" + server.url(QStringLiteral("/f/C5.ini")).toLatin1(), false},
        {"cancel mid-download", "file2=data/C5.ini\r\nurl2=" + server.url(QStringLiteral("/f/slow")).toLatin1(), true},
        {"compressed answer", "file2=data/C5.ini\r\nurl2=" + server.url(QStringLiteral("/f/gz")).toLatin1(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeEnvprint envprint(pf.path());
        server.route("/f/envprint.bin", newProgram);
        server.route("/f/C5.ini", newLayout);
        serveVersion("file1=envprint.bin\r\nurl1=" + server.url(QStringLiteral("/f/envprint.bin")).toLatin1() + "\r\n"
                     + c.second + "\r\n");
        FrmUpdate w;
        ASSERT_TRUE(step(w, &FrmUpdate::FlatBtnCheck_Click));
        QSignalSpy gone(&w, &FrmUpdate::unloaded);
        if (c.cancel) {
            // Fires on each progress signal; once more than 5000 bytes have arrived it clicks
            // cancel, and the !CCancel() guard keeps it from clicking again on the following
            // signals.
            QObject::connect(w.DownLoad1, &DownLoad::RecievedBytes, &w, [&w](qint64 n) {
                if (n > 5000 && !w.DownLoad1->CCancel())
                    w.FlatBtnCancel_Click();
            });
            // Called directly and awaited through unloaded, since a cancel closes the window
            // instead of ending a step.
            w.FlatBtnDownload_Click();
            ASSERT_TRUE(gone.count() > 0 || gone.wait(15000));
            // Whatever the button's step would do now, nothing is installed.
            w.FlatBtnComplete_Click();
        } else {
            ASSERT_TRUE(step(w, &FrmUpdate::FlatBtnDownload_Click));
            EXPECT_TRUE(pf.dialogs().lastMessage()->text.startsWith(QStringLiteral("下载失败")));
            // The failing second entry is not marked done, even if the first one finished.
            EXPECT_FALSE(rows(w).value(1).endsWith(QStringLiteral("完成")));
            EXPECT_TRUE(w.FlatBtnComplete->isHidden());
            w.FlatBtnComplete_Click();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(envprint.closes.load(), 0);
        EXPECT_TRUE(untouched());
        EXPECT_FALSE(QFileInfo::exists(pf.file(QStringLiteral("update-files/envprint.bin"))));
        EXPECT_TRUE(QDir(pf.file(QStringLiteral("update-files"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
}

TEST_F(FrmUpdateTest, AListThatCannotBeInstalledWholeIsRefusedBeforeEnvprintCloses)
{
    const QByteArray url = server.url(QStringLiteral("/f/x")).toLatin1();
    server.route("/f/x", QByteArray("payload"));
    const QByteArray head = "[update]\r\nversion=6.06\r\n";
    QByteArray eleven = head;
    for (int n = 1; n <= 11; ++n)
        eleven += QStringLiteral("file%1=f%1.txt\r\nurl%1=").arg(n).toLatin1() + url + "\r\n";
    const QByteArray entry = "file1=f1.txt\r\nurl1=" + url + "\r\n";
    const struct {
        const char* what;
        QByteArray body;
        // A Content-Length of head.size() makes the body end after the version line, so the entry
        // sent after it must not count.
        qint64 length; // a lying Content-Length, or -1
        const char* reason;
    } cases[] = {
        {"no entries", head, -1, "清单中没有升级文件"},
        {"cut after the version by its length", head + entry, head.size(), "清单中没有升级文件"},
        {"eleven entries", eleven, -1, "清单超过 10 个文件（file11）"},
        {"a name that is not GBK", head + "file1=f\xff\x30.txt\r\nurl1=" + url + "\r\n", -1, "不是有效的 GBK 文字"},
        {"a value too long to be meant", head + entry + "sha2561=" + QByteArray(3000, 'a') + "\r\n", -1, "sha2561 的值太长"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeEnvprint envprint(pf.path());
        LoopbackHttp::Route r;
        r.body = c.body;
        r.lengthOverride = c.length;
        server.route("/download/ver.txt", r);
        pf.dialogs().shown.clear();
        FrmUpdate w;
        ASSERT_TRUE(step(w, &FrmUpdate::FlatBtnCheck_Click));
        ASSERT_NE(pf.dialogs().lastMessage(), nullptr);
        const QString text = pf.dialogs().lastMessage()->text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("升级文件清单有误，本次不能升级："))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.reason))) << text.toStdString();
        EXPECT_TRUE(w.FlatBtnDownload->isHidden());
        QCoreApplication::processEvents();
        EXPECT_EQ(envprint.closes.load(), 0);
        EXPECT_TRUE(untouched());
        EXPECT_TRUE(QDir(pf.file(QStringLiteral("update-files"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
}

TEST_F(FrmUpdateTest, AnAddressLongerThanTheSettingsBufferIsFetchedWhole)
{
    QString path = QStringLiteral("/f/");
    const QString base = server.url(QString());
    // The filler makes the whole address exactly 146 characters: with a 22-character base, 146 -
    // 22 - 3 gives 121 letters.
    path += QString(146 - base.size() - path.size(), QLatin1Char('a'));
    const QString url = base + path;
    ASSERT_EQ(url.size(), 146);
    server.route(path.toLatin1(), QByteArray("long way"));
    serveVersion("file1=long.txt\r\nurl1=" + url.toLatin1() + "\r\n");
    FrmUpdate w;
    ASSERT_TRUE(step(w, &FrmUpdate::FlatBtnCheck_Click));
    ASSERT_TRUE(step(w, &FrmUpdate::FlatBtnDownload_Click));
    ASSERT_TRUE(step(w, &FrmUpdate::FlatBtnComplete_Click));
    // The server saw the whole path, not one cut short.
    EXPECT_EQ(server.requests.last().target, path.toLatin1());
    EXPECT_EQ(pf.read(QStringLiteral("long.txt")), "long way");
}

TEST_F(FrmUpdateTest, AFailedCheckIsNeverReportedAsTheLatestVersion)
{
    const struct {
        const char* what;
        QByteArray versionFile; // empty: none on the server
        QString server; // empty: the loopback one
        // An empty string skips the second-line check, because *c.reason is then the terminating
        // zero.
        const char* reason; // the message's second line, "" unchecked
    } cases[] = {
        {"no version file", {}, {}, ""},
        {"no version in it", "[update]\r\nfile1=x\r\n", {}, ""},
        {"server down", {}, QStringLiteral("http://127.0.0.1:%1").arg(LoopbackHttp::refusedPort()), ""},
        {"unknown server",
         {},
         QStringLiteral("http://envprint-update.invalid"),
         "联接服务器失败：找不到服务器 envprint-update.invalid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh server per case, so a route set for one case cannot answer another.
        LoopbackHttp own;
        if (!c.versionFile.isEmpty())
            own.route("/download/ver.txt", c.versionFile);
        const QString base = c.server.isEmpty() ? own.url(QString()) : c.server;
        pf.write(QStringLiteral("option.ini"), "[version]\r\nver=6.05\r\n[update]\r\nserver=" + base.toLatin1() + "\r\n");
        // A version file left by an earlier check that would announce a newer version.
        pf.write(QStringLiteral("update-files/ver.ini"), "[update]\r\nversion=9.99\r\nfile1=x\r\nurl1=http://127.0.0.1/x\r\n");
        pf.dialogs().shown.clear();
        FrmUpdate w;
        ASSERT_TRUE(step(w, &FrmUpdate::FlatBtnCheck_Click));
        ASSERT_EQ(pf.dialogs().messageCount(), 1);
        const QString text = pf.dialogs().lastMessage()->text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("版本检查失败")));
        if (*c.reason)
            EXPECT_EQ(text.section(QLatin1Char('\n'), 1), QString::fromUtf8(c.reason));
        EXPECT_EQ(w.ListView1->topLevelItemCount(), 0);
        EXPECT_FALSE(QFileInfo::exists(pf.file(QStringLiteral("update-files/ver.ini"))));
        // The check button stays enabled, so the user can try again.
        EXPECT_TRUE(w.FlatBtnCheck->isEnabled());
    }
}

TEST_F(FrmUpdateTest, NoNewerVersionEndsTheProgram)
{
    server.route("/download/ver.txt", QByteArray("[update]\r\nversion=6.05\r\n"));
    FrmUpdate w;
    QSignalSpy gone(&w, &FrmUpdate::unloaded);
    ASSERT_TRUE(step(w, &FrmUpdate::FlatBtnCheck_Click));
    EXPECT_EQ(pf.dialogs().messages(), QStringList{QStringLiteral("你使用的是最新版本！！！")});
    // With no newer version the window closes, emitting unloaded exactly once.
    EXPECT_EQ(gone.count(), 1);
}

TEST_F(FrmUpdateTest, ProxySettingsDecideTheRoute)
{
    auto secrets = std::make_shared<MemorySecrets>();
    SecretStore::setInstance(secrets);
    LoopbackHttp proxy;
    // The proxy accepts only user "u" with password "secret".
    proxy.actAsProxy("u", "secret");
    proxy.route("/download/ver.txt", QByteArray("[update]\r\nversion=6.05\r\n"));
    server.route("/download/ver.txt", QByteArray("[update]\r\nversion=6.05\r\n"));
    {
        SCOPED_TRACE("no proxy section: direct");
        FrmUpdate w;
        ASSERT_TRUE(step(w, &FrmUpdate::FlatBtnCheck_Click));
        EXPECT_EQ(server.requests.size(), 1);
        EXPECT_TRUE(proxy.requests.isEmpty());
        // A locked secret store never holds up a check that needs no password.
        EXPECT_EQ(secrets->reads, 0);
    }
    {
        SCOPED_TRACE("proxystate=1: through the proxy, password from the secret store");
        pf.write(QStringLiteral("option.ini"), pf.read(QStringLiteral("option.ini")) + "[proxy]\r\nproxystate=1\r\nProxyUrl=127.0.0.1\r\nProxyport="
                     + QByteArray::number(proxy.port()) + "\r\nProxyname=u\r\n");
        // The key holds the canonical path, with symbolic links resolved, so it matches however
        // the program folder was reached.
        secrets->values.insert(QStringLiteral("proxy@") + QFileInfo(pf.path()).canonicalFilePath(), QStringLiteral("secret"));
        FrmUpdate w;
        ASSERT_TRUE(step(w, &FrmUpdate::FlatBtnCheck_Click));
        EXPECT_EQ(pf.dialogs().lastMessage()->text, QStringLiteral("你使用的是最新版本！！！"));
        // The server's count stays at 1 from the first block: this second check went only through
        // the proxy.
        EXPECT_EQ(server.requests.size(), 1);
        ASSERT_FALSE(proxy.requests.isEmpty());
        // Basic authorization carries "user:password" in Base64, the password coming from the
        // secret store, not from option.ini.
        EXPECT_EQ(proxy.requests.last().headers.value("proxy-authorization"), "Basic " + QByteArray("u:secret").toBase64());
    }
}

} // namespace
