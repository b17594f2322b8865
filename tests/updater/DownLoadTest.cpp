/*
 * Runs the DownLoad control against a loopback HTTP server and checks its files, signals, messages
 * and error codes. Some tests add a loopback proxy, a TLS server, a nearly full disk or a memory
 * cap. The DownLoadTest fixture stubs the connectivity probe and installs scripted dialogs in
 * SetUp, and removes both in TearDown. run starts one operation and waits up to 10 s for exactly
 * one finished signal. A download takes two runs, GetFileInformation first and then DownLoadFile
 * or DLResume, which fetch chains. Events records what the control emits, in order, for the
 * assertions.
 */
#include <gtest/gtest.h>

#include "FullDisk.h"
#include "LoopbackHttp.h"
#include "platform/Dialogs.h"
#include "platform/ScriptedDialogs.h"
#include "updater/DownLoad.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// The generator is seeded with n, so a given size gives the same bytes on every run; bounded(256)
// yields 0 to 255.
QByteArray randomBytes(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator gen(n);
    for (char& c : b)
        c = static_cast<char>(gen.bounded(256));
    return b;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as "<missing>", so a compare against expected bytes fails
    // with a readable value.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // ASSERT inside a void helper returns from the helper only; the calling test carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Spins the event loop for ms milliseconds, 10 ms at a time, so network and timer events keep
// running.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Everything the control reports, in order.
struct Events {
    QStringList log;
    QList<int> codes;
    QStringList statuses;
    QList<qint64> received;
    QList<int> percents;
    int completes = 0;

    explicit Events(DownLoad& d)
    {
        QObject::connect(&d, &DownLoad::DLComplete, &d, [this] { ++completes; log << QStringLiteral("complete"); });
        QObject::connect(&d, &DownLoad::DLECode, &d, [this](int c) { codes << c; log << QStringLiteral("code %1").arg(c); });
        QObject::connect(&d, &DownLoad::StatusChange, &d, [this](const QString& s) { statuses << s; log << s; });
        QObject::connect(&d, &DownLoad::RecievedBytes, &d, [this](qint64 n) { received << n; });
        QObject::connect(&d, &DownLoad::Percent, &d, [this](int p) { percents << p; });
    }
};

class DownLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A default Connectivity for every test, so no real network check runs; the offline test
        // replaces it.
        DownLoad::setConnectivityProbe([] { return DownLoad::Connectivity{}; });
        Dialogs::setInstance(dialogs);
        d.setCHUNK(1024);
        d.setSaveLocation(dir.filePath(QStringLiteral("file.bin")));
    }
    void TearDown() override
    {
        DownLoad::setConnectivityProbe(nullptr);
        Dialogs::setInstance(nullptr);
    }

    // Runs one operation to its `finished`; false when it did not end.
    bool run(const std::function<void()>& op)
    {
        QSignalSpy spy(&d, &DownLoad::finished);
        op();
        if (spy.count() == 0)
            spy.wait(10000);
        return spy.count() == 1;
    }
    // GetFileInformation must finish before DownLoadFile runs; && skips the download when it does
    // not.
    bool fetch(const QString& url)
    {
        d.setURL(url);
        return run([this] { d.GetFileInformation(); }) && run([this] { d.DownLoadFile(); });
    }
    QString target() const { return d.SaveLocation(); }

    // Members are built in this order and destroyed in reverse, so the control goes before the
    // server and the temporary folder.
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    QTemporaryDir dir;
    LoopbackHttp server;
    DownLoad d;
};

TEST_F(DownLoadTest, BodyInSmallWritesArrivesWholeWithEventsInOrder)
{
    const QByteArray body = randomBytes(5000);
    LoopbackHttp::Route r;
    r.body = body;
    // The body is sent in writes of these sizes, several of them single bytes, to test reading
    // across small writes.
    r.pieces = {1, 1, 1, 700, 1, 1500, 3};
    server.route("/f.bin", r);
    Events ev(d);

    ASSERT_TRUE(fetch(server.url(QStringLiteral("/f.bin"))));
    EXPECT_EQ(readFile(target()), body);
    EXPECT_TRUE(ev.codes.isEmpty()) << ev.log.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ev.completes, 1);
    EXPECT_EQ(d.Filesize(), 5000);
    EXPECT_FALSE(d.InDL());
    // The request asks for identity encoding, so the body arrives unchanged.
    EXPECT_EQ(server.requests.value(0).headers.value("accept-encoding"), "identity");
    ASSERT_FALSE(ev.percents.isEmpty());
    EXPECT_EQ(ev.percents.last(), 100);
    EXPECT_EQ(ev.received.last(), 5000);
    // Received counts never go down.
    EXPECT_TRUE(std::is_sorted(ev.received.begin(), ev.received.end()));
    // The steps in their order.
    const QStringList& s = ev.statuses;
    // Index of a status text, or -1 when it never came.
    const auto at = [&s](const char* text) { return s.indexOf(QString::fromUtf8(text)); };
    EXPECT_EQ(at("开始联接"), 0);
    EXPECT_LT(at("接受连接, 找回文件信息."), at("完成找回文件信息!"));
    EXPECT_LT(at("完成找回文件信息!"), at("接收文件, 输入日期到文件."));
    EXPECT_EQ(s.last(), QStringLiteral("下载完成!"));
    // complete comes just before the last entry in the log, which is the final status.
    EXPECT_EQ(ev.log.indexOf(QStringLiteral("complete")), ev.log.size() - 2);
}

TEST_F(DownLoadTest, StatusTable)
{
    struct Case {
        const char* what;
        int status;
        bool length;
        int code;
    };
    // The expected codes: 401, 403 and 500 pass through, 404 gives 2, a 407 from the server gives
    // 401, and a missing length or a refused port gives 3. Status 0 marks the refused-port case.
    const Case cases[] = {
        {"401", 401, true, 401}, {"403", 403, true, 403}, {"404", 404, true, 2},
        {"407 from the server", 407, true, 401}, {"500", 500, true, 500}, {"no length", 200, false, 3},
        {"refused port", 0, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackHttp::Route r;
        r.status = c.status;
        r.body = "<html>error page</html>";
        r.sendLength = c.length;
        server.route("/s", r);
        const QString url = c.status == 0 ? QStringLiteral("http://127.0.0.1:%1/s").arg(LoopbackHttp::refusedPort())
                                          : server.url(QStringLiteral("/s"));
        // "old" is written before each case to prove it survives a failed fetch.
        writeFile(target(), "old");
        Events ev(d);
        d.setURL(url);
        ASSERT_TRUE(run([this] { d.GetFileInformation(); }));
        EXPECT_EQ(ev.codes, QList<int>{c.code});
        EXPECT_EQ(d.Filesize(), 0);
        // Nothing to read afterwards: the error page never becomes the file.
        Events after(d);
        ASSERT_TRUE(run([this] { d.DownLoadFile(); }));
        // DownLoadFile after failed information reports 1 and touches nothing.
        EXPECT_EQ(after.codes, QList<int>{1});
        EXPECT_EQ(after.completes, 0);
        EXPECT_EQ(readFile(target()), "old");
        EXPECT_FALSE(d.InDL());
        QObject::disconnect(&d, nullptr, &d, nullptr);
    }
}

TEST_F(DownLoadTest, FollowsARedirectToTheFile)
{
    server.route("/real", QByteArray("the real file"));
    LoopbackHttp::Route moved;
    moved.status = 302;
    moved.body = "moved";
    moved.headers = {{"Location", server.url(QStringLiteral("/real")).toLatin1()}};
    server.route("/moved", moved);
    Events ev(d);
    ASSERT_TRUE(fetch(server.url(QStringLiteral("/moved"))));
    EXPECT_TRUE(ev.codes.isEmpty()) << ev.log.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(readFile(target()), "the real file");
}

TEST_F(DownLoadTest, ResumeTable)
{
    const QByteArray body = randomBytes(3000);
    LoopbackHttp::Route ranges;
    ranges.body = body;
    server.route("/r", ranges);
    // The same body, but the server ignores Range headers.
    LoopbackHttp::Route noRanges = ranges;
    noRanges.honourRange = false;
    server.route("/norange", noRanges);

    {
        SCOPED_TRACE("partial file");
        writeFile(target(), body.left(1000));
        d.setURL(server.url(QStringLiteral("/r")));
        ASSERT_TRUE(run([this] { d.GetFileInformation(); }));
        Events ev(d);
        ASSERT_TRUE(run([this] { d.DLResume(); }));
        // The Range start equals the length of the partial file, 1000.
        EXPECT_EQ(server.requests.last().headers.value("range"), "bytes=1000-");
        EXPECT_EQ(readFile(target()), body);
        EXPECT_EQ(ev.completes, 1);
        ASSERT_FALSE(ev.received.isEmpty());
        // Received counts include the bytes already on disk, so the first exceeds 1000, and the
        // first percent is at least 1000 / 3000 = 33.
        EXPECT_GT(ev.received.first(), 1000);
        EXPECT_EQ(ev.received.last(), 3000);
        EXPECT_GE(ev.percents.first(), 33);
        EXPECT_EQ(ev.percents.last(), 100);
        QObject::disconnect(&d, nullptr, &d, nullptr);
    }
    {
        SCOPED_TRACE("server ignores the range");
        writeFile(target(), body.left(1000));
        d.setURL(server.url(QStringLiteral("/norange")));
        ASSERT_TRUE(run([this] { d.GetFileInformation(); }));
        Events ev(d);
        ASSERT_TRUE(run([this] { d.DLResume(); }));
        // When the range is not honoured, code 7 is reported and the partial file keeps its 1000
        // bytes.
        EXPECT_EQ(ev.codes, QList<int>{7});
        EXPECT_EQ(readFile(target()), body.left(1000));
        QObject::disconnect(&d, nullptr, &d, nullptr);
    }
    {
        SCOPED_TRACE("no partial file");
        QFile::remove(target());
        d.setURL(server.url(QStringLiteral("/r")));
        ASSERT_TRUE(run([this] { d.GetFileInformation(); }));
        Events ev(d);
        ASSERT_TRUE(run([this] { d.DLResume(); }));
        // Without a partial file DLResume reports 6 and creates none.
        EXPECT_EQ(ev.codes, QList<int>{6});
        EXPECT_FALSE(QFileInfo::exists(target()));
    }
}

TEST_F(DownLoadTest, ProxyGetsAbsoluteRequestAndCredentials)
{
    LoopbackHttp proxy;
    proxy.actAsProxy("u", "p");
    proxy.route("/via", QByteArray("through the proxy"));
    // The origin itself does not listen: only the proxy can answer.
    const QString url = QStringLiteral("http://127.0.0.1:%1/via").arg(LoopbackHttp::refusedPort());
    d.setCProxy(true);
    d.setCProxyUrl(QStringLiteral("127.0.0.1"));
    d.setCProxyPort(QString::number(proxy.port()));
    d.setCUserName(QStringLiteral("u"));
    d.setCPassWord(QStringLiteral("p"));

    ASSERT_TRUE(fetch(url));
    EXPECT_EQ(readFile(target()), "through the proxy");
    ASSERT_FALSE(proxy.requests.isEmpty());
    // Through a proxy the request line carries the absolute URL.
    EXPECT_EQ(proxy.requests.last().line, "GET " + url.toLatin1() + " HTTP/1.1");
    // Basic credentials: base64 of "u:p".
    EXPECT_EQ(proxy.requests.last().headers.value("proxy-authorization"), "Basic " + QByteArray("u:p").toBase64());

    // Wrong credentials end on the not-authorised path.
    DownLoad wrong;
    wrong.setCProxy(true);
    wrong.setCProxyUrl(QStringLiteral("127.0.0.1"));
    wrong.setCProxyPort(QString::number(proxy.port()));
    wrong.setCUserName(QStringLiteral("u"));
    wrong.setCPassWord(QStringLiteral("nope"));
    wrong.setURL(url);
    QList<int> codes;
    QObject::connect(&wrong, &DownLoad::DLECode, &wrong, [&codes](int c) { codes << c; });
    QSignalSpy spy(&wrong, &DownLoad::finished);
    wrong.GetFileInformation();
    // A finished emitted during the call counts; otherwise it is waited for.
    ASSERT_TRUE(spy.count() == 1 || spy.wait(10000));
    // A wrong proxy password ends with code 401.
    EXPECT_EQ(codes, QList<int>{401});
}

TEST_F(DownLoadTest, NoProxyUnlessSetEvenWithProxyEnvironment)
{
    LoopbackHttp proxy;
    proxy.actAsProxy();
    proxy.route("/direct", QByteArray("from the proxy"));
    server.route("/direct", QByteArray("direct"));
    const QByteArray proxyUrl = "http://127.0.0.1:" + QByteArray::number(proxy.port());
    // isNull tells an unset variable from an empty one, so each is restored as it was.
    const QByteArray saved = qgetenv("http_proxy");
    const QByteArray savedUpper = qgetenv("HTTP_PROXY");
    qputenv("http_proxy", proxyUrl);
    qputenv("HTTP_PROXY", proxyUrl);
    // The result is kept, not asserted, so the environment is restored before an ASSERT can leave
    // the test.
    const bool ok = fetch(server.url(QStringLiteral("/direct")));
    saved.isNull() ? qunsetenv("http_proxy") : qputenv("http_proxy", saved);
    savedUpper.isNull() ? qunsetenv("HTTP_PROXY") : qputenv("HTTP_PROXY", savedUpper);
    ASSERT_TRUE(ok);
    EXPECT_EQ(readFile(target()), "direct");
    EXPECT_TRUE(proxy.requests.isEmpty());
}

TEST_F(DownLoadTest, CancelStopsAndKeepsThePartialFile)
{
    const QByteArray body = randomBytes(40000);
    LoopbackHttp::Route r;
    r.body = body;
    // 40000 bytes at 500 per write, one write every 5 ms, take about 400 ms, leaving time to
    // cancel mid-body.
    r.pieces = {500};
    r.pieceDelayMs = 5;
    server.route("/slow", r);
    d.setURL(server.url(QStringLiteral("/slow")));
    ASSERT_TRUE(run([this] { d.GetFileInformation(); }));
    Events ev(d);
    // Cancel is called once, at the first count of 2048 or more; CCancel keeps later reports from
    // calling it again.
    QObject::connect(&d, &DownLoad::RecievedBytes, &d, [this](qint64 n) {
        if (n >= 2048 && !d.CCancel())
            d.Cancel();
    });
    ASSERT_TRUE(run([this] { d.DownLoadFile(); }));
    EXPECT_EQ(ev.codes, QList<int>{4});
    EXPECT_EQ(ev.statuses.last(), QStringLiteral("Cancelled."));
    EXPECT_EQ(ev.completes, 0);
    EXPECT_FALSE(d.InDL());
    const qint64 kept = QFileInfo(target()).size();
    // The kept file holds at least 2048 bytes, less than the whole body, and is the body's exact
    // prefix.
    EXPECT_GE(kept, 2048);
    EXPECT_LT(kept, body.size());
    EXPECT_EQ(readFile(target()), body.left(kept));
    QObject::disconnect(&d, nullptr, &d, nullptr);

    // A cancel while nothing runs holds until the next GetFileInformation.
    Events idle(d);
    // A cancel while idle makes both later transfers finish with no code and no change to the
    // file. CCancel stays set until GetFileInformation clears it.
    d.Cancel();
    ASSERT_TRUE(run([this] { d.DownLoadFile(); }));
    ASSERT_TRUE(run([this] { d.DLResume(); }));
    EXPECT_TRUE(idle.codes.isEmpty());
    EXPECT_EQ(QFileInfo(target()).size(), kept);
    EXPECT_TRUE(d.CCancel());
    ASSERT_TRUE(run([this] { d.GetFileInformation(); }));
    EXPECT_FALSE(d.CCancel());
}

TEST_F(DownLoadTest, PauseHoldsTheCountUntilResumed)
{
    const QByteArray body = randomBytes(60000);
    LoopbackHttp::Route r;
    r.body = body;
    r.pieces = {1000};
    r.pieceDelayMs = 2;
    server.route("/slow", r);
    d.setURL(server.url(QStringLiteral("/slow")));
    ASSERT_TRUE(run([this] { d.GetFileInformation(); }));
    Events ev(d);
    // Pause(true) is called only from a count within [4096, 5120), not from every later report.
    QObject::connect(&d, &DownLoad::RecievedBytes, &d, [this](qint64 n) {
        if (n >= 4096 && n < 5120)
            d.Pause(true);
    });
    QSignalSpy spy(&d, &DownLoad::finished);
    d.DownLoadFile();
    QElapsedTimer t;
    t.start();
    // Waits up to 10 s for the pause to take hold.
    while (!d.CPause() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(d.CPause());
    settle(300);
    const qsizetype seen = ev.received.size();
    // After a 300 ms settle, no new received report arrives in the next 300 ms.
    settle(300);
    EXPECT_EQ(ev.received.size(), seen);
    // Pausing reports its status exactly once and does not finish the transfer.
    EXPECT_EQ(ev.statuses.count(QStringLiteral("暂停")), 1);
    EXPECT_EQ(spy.count(), 0);
    d.Pause(false);
    ASSERT_TRUE(spy.count() == 1 || spy.wait(10000));
    EXPECT_TRUE(ev.statuses.contains(QStringLiteral("取消暂停")));
    EXPECT_EQ(ev.completes, 1);
    EXPECT_EQ(readFile(target()), body);
}

TEST_F(DownLoadTest, PromptOverwriteAsksBeforeReplacing)
{
    server.route("/f", QByteArray("fresh"));
    d.setPromptOverwrite(true);
    const QString other = dir.filePath(QStringLiteral("other.bin"));
    // answers script the message boxes in turn, and names the input box. toOther says which file
    // must get the body, and messages is the number of message boxes asked.
    const struct {
        const char* what;
        QList<int> answers;
        QList<std::optional<QString>> names;
        bool toOther;
        int messages;
    } cases[] = {
        {"yes replaces", {MsgBox::Yes}, {}, false, 1},
        // An empty name is refused and asked for again.
        {"no, then another name", {MsgBox::No, MsgBox::OK}, {QString(), other}, true, 2},
        {"no, the same name, and keep it", {MsgBox::No, MsgBox::No}, {target()}, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(other);
        writeFile(target(), "old content");
        // The scripted dialogs are reset for each case.
        dialogs->shown.clear();
        dialogs->messageAnswers = c.answers;
        dialogs->inputAnswers = c.names;
        Events ev(d);
        ASSERT_TRUE(fetch(server.url(QStringLiteral("/f"))));
        EXPECT_EQ(ev.completes, 1);
        EXPECT_EQ(readFile(c.toOther ? other : target()), "fresh");
        if (c.toOther)
            EXPECT_EQ(readFile(target()), "old content");
        EXPECT_EQ(dialogs->messageCount(), c.messages);
        // The first message names the target path.
        EXPECT_EQ(dialogs->shown.first().text, QStringLiteral("覆盖文件在: ") + target() + QStringLiteral(" ?"));
        QObject::disconnect(&d, nullptr, &d, nullptr);
    }
}

TEST(DownLoadTexts, RateTimeAndExtension)
{
    // An empty text marks rates that give no text: 1023.5, 1048576 and -1. Worked value: 12636.16
    // / 1024 = 12.34 KB/S.
    const std::pair<double, const char*> rates[] = {
        {512, "512 Bytes/S"}, {1023.5, ""}, {1024, "1 KB/S"}, {1536, "1.5 KB/S"},
        {2048, "2 KB/S"}, {12636.16, "12.34 KB/S"}, {1048576, ""}, {-1, ""},
    };
    for (const auto& [rate, text] : rates)
        EXPECT_EQ(DownLoad::GetRateText(rate), QString::fromUtf8(text)) << rate;

    // Worked values: 125 s is 2 min 5 sec, 59.5 s gives 0 hr 1 min, a half second gives 0 sec, and
    // a negative time gives 0 hr 0 min.
    const std::pair<float, const char*> times[] = {
        {42, "42 sec"}, {59.5f, "0 hr 1 min"}, {61, "1 min 1 sec"}, {125, "2 min 5 sec"},
        {3600, "1 hr 0 min"}, {3660, "1 hr 1 min"}, {-5, "0 hr 0 min"}, {0.5f, "0 sec"}, {2.5f, "2 sec"},
    };
    for (const auto& [seconds, text] : times)
        EXPECT_EQ(DownLoad::GetTimeText(seconds), QString::fromUtf8(text)) << seconds;

    // The save path takes the URL's extension only when both the URL and the path have one.
    EXPECT_EQ(DownLoad::GetUrlExt(QStringLiteral("http://h/setup.exe"), QStringLiteral("C:/File1.tmp")),
              QStringLiteral("C:/File1.exe"));
    EXPECT_EQ(DownLoad::GetUrlExt(QStringLiteral("http://h/download"), QStringLiteral("C:/File1.tmp")),
              QStringLiteral("C:/File1.tmp"));
    EXPECT_EQ(DownLoad::GetUrlExt(QStringLiteral("http://h/a.zip"), QStringLiteral("/tmp/noext")),
              QStringLiteral("/tmp/noext"));
}

TEST_F(DownLoadTest, OfflineMachineStopsBeforeAnyRequest)
{
    // The probe reports all three flags false, as for a machine with no connection.
    DownLoad::setConnectivityProbe([] { return DownLoad::Connectivity{false, false, false}; });
    server.route("/f", QByteArray("x"));
    d.setOnlineCheck(true);
    d.setURL(server.url(QStringLiteral("/f")));
    Events ev(d);
    ASSERT_TRUE(run([this] { d.GetFileInformation(); }));
    EXPECT_EQ(ev.codes, QList<int>{5});
    EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("你没有正确连接到因特网!\n下载被中止!")});
    EXPECT_FALSE(d.Connected());
    // The check stops the fetch before any request reaches the server.
    EXPECT_TRUE(server.requests.isEmpty());
}

// A large CHUNK (a page lets one type up to 2^31 - 1) reads what has arrived, never reserving
// the whole chunk: with the address space held to 512 MiB above its use, the file still arrives.
TEST_F(DownLoadTest, AHugeChunkReservesNoMemoryAhead)
{
    // The threadsafe style runs the death test in a fresh copy of the test program, so the child
    // starts without the parent's threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QByteArray body = randomBytes(5000);
    server.route("/f.bin", body);
    d.setCHUNK(INT_MAX);
    const auto fetchCapped = [&] {
        QFile statm(QStringLiteral("/proc/self/statm"));
        const bool opened = statm.open(QIODevice::ReadOnly);
        // The first field of /proc/self/statm is the process's total size in pages; the cap is
        // that size plus 512 MiB.
        const qint64 pages = opened ? statm.readAll().split(' ').value(0).toLongLong() : 0;
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(512) << 20);
        const rlimit cap{limit, limit};
        if (pages <= 0 || setrlimit(RLIMIT_AS, &cap) != 0)
            std::_Exit(2);
        const bool whole = fetch(server.url(QStringLiteral("/f.bin"))) && readFile(target()) == body;
        // _Exit skips destructors and exit handlers, so the child's code alone carries the result.
        std::_Exit(whole ? 0 : 1);
    };
    EXPECT_EXIT(fetchCapped(), ::testing::ExitedWithCode(0), "");
}

} // namespace

namespace {

TEST_F(DownLoadTest, AFailedRequestNamesItsCause)
{
    LoopbackHttp::Route noLength;
    noLength.body = "body";
    noLength.sendLength = false;
    server.route("/nolength", noLength);
    LoopbackHttp::Route toFile;
    toFile.status = 302;
    // A redirect from HTTP to a file URL.
    toFile.headers = {{"Location", "file:///etc/hostname"}};
    server.route("/tofile", toFile);
    LoopbackHttp::Route loop;
    loop.status = 302;
    loop.headers = {{"Location", server.url(QStringLiteral("/loop")).toLatin1()}};
    server.route("/loop", loop);
    LoopbackHttp::Route gz;
    // The gzip magic bytes start the body, and the header says gzip.
    gz.body = "\x1f\x8b compressed";
    gz.headers = {{"Content-Encoding", "gzip"}};
    server.route("/gz", gz);
    // An answer that cannot be used is the file header's fault; a server never reached is not.
    const char* header = "文件头读写错误：";
    const char* unreached = "联接服务器失败：";
    const struct {
        const char* what;
        QString url;
        bool viaDeadProxy;
        const char* start;
        const char* cause;
    } cases[] = {
        {"no length", server.url(QStringLiteral("/nolength")), false, header, "服务器没有给出文件的长度"},
        {"redirect to a local file", server.url(QStringLiteral("/tofile")), false, header, "重定向被拒绝"},
        {"redirect loop", server.url(QStringLiteral("/loop")), false, header, "重定向次数太多"},
        {"compressed body", server.url(QStringLiteral("/gz")), false, header, "压缩"},
        {"proxy down", server.url(QStringLiteral("/nolength")), true, unreached, "代理服务器连接不上"},
        // A reserved name: the resolver refuses it at once, with or without a network.
        {"unknown host", QStringLiteral("http://envprint-update.invalid/download/ver.txt"), false, unreached,
         "找不到服务器 envprint-update.invalid"},
        {"refused", QStringLiteral("http://127.0.0.1:%1/f").arg(LoopbackHttp::refusedPort()), false, unreached,
         "服务器拒绝连接"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DownLoad one;
        // The proxy is turned on only in the dead-proxy case; its address points at the refused
        // port either way.
        one.setCProxy(c.viaDeadProxy);
        one.setCProxyUrl(QStringLiteral("127.0.0.1"));
        one.setCProxyPort(QString::number(LoopbackHttp::refusedPort()));
        one.setURL(c.url);
        QStringList errors;
        QStringList statuses;
        QList<int> codes;
        QObject::connect(&one, &DownLoad::DLError, &one, [&errors](const QString& e) { errors << e; });
        QObject::connect(&one, &DownLoad::StatusChange, &one, [&statuses](const QString& e) { statuses << e; });
        QObject::connect(&one, &DownLoad::DLECode, &one, [&codes](int code) { codes << code; });
        QSignalSpy spy(&one, &DownLoad::finished);
        one.GetFileInformation();
        ASSERT_TRUE(spy.count() == 1 || spy.wait(10000));
        // Every cause ends with code 3 and exactly one error, starting with its prefix and naming
        // the cause.
        EXPECT_EQ(codes, QList<int>{3});
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().startsWith(QString::fromUtf8(c.start))) << errors.first().toStdString();
        EXPECT_TRUE(errors.first().contains(QString::fromUtf8(c.cause))) << errors.first().toStdString();
        const bool blamesHeader = c.start == header;
        EXPECT_EQ(statuses.last(),
                  blamesHeader ? QStringLiteral("文件头读写错误!") : QStringLiteral("联接服务器失败!"));
    }
}

// A target that cannot take the body: the message names the file and the disk's fault, and
// what reached the disk stays.
TEST_F(DownLoadTest, AWriteThatFailsNamesTheFileAndTheCause)
{
    const QByteArray body = randomBytes(64 * 1024);
    server.route("/big.bin", body);
    const QString url = server.url(QStringLiteral("/big.bin"));
    const char* full = "文件 %1：磁盘已满（或超出了文件大小的限制），无法写入。请清理磁盘空间后再试。";
    const struct {
        const char* what;
        FullDisk::Kind kind;
        bool readOnly;
        const char* cause; // %1 the file
    } cases[] = {
        {"tmpfs with 8 KiB left", FullDisk::Kind::Tmpfs, false, full},
        {"file size limit of 8 KiB", FullDisk::Kind::SizeLimit, false, full},
        {"read-only disk", FullDisk::Kind::Tmpfs, true,
         "文件 %1 所在的磁盘是只读的，无法写入。请换一个可以写入的磁盘。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A kind of full disk that cannot be made on this machine is skipped with a note.
        if (!FullDisk::available(c.kind)) {
            std::printf("[ note     ] no %s here\n", FullDisk::name(c.kind));
            continue;
        }
        FullDisk disk(c.kind);
        ASSERT_TRUE(disk.isReady());
        const QString file = disk.filePath(QStringLiteral("envprint.bin"));
        // The disk is made read-only, or filled to leave 8 KiB.
        ASSERT_TRUE(c.readOnly ? disk.makeReadOnly() : disk.fillLeaving(8 * 1024));
        d.setSaveLocation(file);
        QStringList errors;
        Events ev(d);
        QObject::connect(&d, &DownLoad::DLError, &d, [&errors](const QString& e) { errors << e; });
        const bool ended = fetch(url);
        // The disk is released before the assertions, so it is freed even when one of them leaves
        // the test.
        disk.release();
        QObject::disconnect(&d, nullptr, &d, nullptr);
        ASSERT_TRUE(ended);
        EXPECT_EQ(ev.codes, QList<int>{1});
        EXPECT_EQ(ev.completes, 0);
        EXPECT_FALSE(d.InDL());
        EXPECT_EQ(ev.statuses.last(), QStringLiteral("下载中止错误!"));
        ASSERT_EQ(errors.size(), 1);
        // The error is the URL line followed by the cause with the file path filled in.
        EXPECT_EQ(errors.first(),
                  QStringLiteral("文件下载错误 : %1\n").arg(url) + QString::fromUtf8(c.cause).arg(file));
        if (!c.readOnly)
            EXPECT_EQ(readFile(file), body.left(8 * 1024));
    }
}

TEST_F(DownLoadTest, ADripFailsWithinTheRateWindowWhileASteadyBodyPasses)
{
    // One byte every 200 ms gives about 2 bytes per 400 ms window, far below 100. The steady case
    // sends 200 bytes every 20 ms, about 4000 per window.
    const struct {
        const char* what;
        int piece;
        int delayMs;
        int bytes;
        bool fails;
    } cases[] = {
        {"one byte every 0.2 s", 1, 200, 400, true},
        {"steady", 200, 20, 6000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackHttp::Route r;
        r.body = randomBytes(c.bytes);
        r.pieces = {c.piece};
        r.pieceDelayMs = c.delayMs;
        server.route("/r", r);
        // At least 100 bytes in every 0.4 s.
        d.setRateWindow(400, 100);
        QStringList errors;
        // The connection handle lets only this connection be removed after the fetch.
        auto conn = QObject::connect(&d, &DownLoad::DLError, &d, [&errors](const QString& e) { errors << e; });
        QElapsedTimer t;
        t.start();
        const bool ended = fetch(server.url(QStringLiteral("/r")));
        QObject::disconnect(conn);
        ASSERT_TRUE(ended);
        if (c.fails) {
            // The slow case fails within 3 s, long before the drip could finish.
            EXPECT_LT(t.elapsed(), 3000);
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors.first().contains(QStringLiteral("下载速度太慢"))) << errors.first().toStdString();
            EXPECT_NE(readFile(target()), r.body);
        } else {
            EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(readFile(target()), r.body);
        }
    }
}

TEST_F(DownLoadTest, AProxyPasswordIsSentAsUtf8)
{
    // A password with a space and a non-ASCII character.
    const QString password = QStringLiteral("pa ss密");
    LoopbackHttp proxy;
    proxy.actAsProxy("u", password.toUtf8());
    proxy.route("/via", QByteArray("through the proxy"));
    d.setCProxy(true);
    d.setCProxyUrl(QStringLiteral("127.0.0.1"));
    d.setCProxyPort(QString::number(proxy.port()));
    d.setCUserName(QStringLiteral("u"));
    d.setCPassWord(password);
    ASSERT_TRUE(fetch(QStringLiteral("http://127.0.0.1:%1/via").arg(LoopbackHttp::refusedPort())));
    EXPECT_EQ(readFile(target()), "through the proxy");
    ASSERT_FALSE(proxy.requests.isEmpty());
    EXPECT_EQ(proxy.requests.last().headers.value("proxy-authorization"),
              "Basic " + QByteArray("u:pa ss\xe5\xaf\x86").toBase64());
}

TEST(DownLoadNotices, EverySetSendsOneNoticeUnderItsName)
{
    DownLoad d;
    QStringList names;
    QObject::connect(&d, &DownLoad::propertyChanged, &d, [&names](const QString& n) { names << n; });
    // Each setter paired with the name its notice carries; the URL setter's notice is named Url.
    const QList<QPair<const char*, std::function<void()>>> sets = {
        {"CProxy", [&d] { d.setCProxy(true); }},
        {"CProxyUrl", [&d] { d.setCProxyUrl(QStringLiteral("h")); }},
        {"CUserName", [&d] { d.setCUserName(QStringLiteral("u")); }},
        {"CPassWord", [&d] { d.setCPassWord(QStringLiteral("p")); }},
        {"CProxyPort", [&d] { d.setCProxyPort(QStringLiteral("8080")); }},
        {"ROLLBACK", [&d] { d.setROLLBACK(2); }},
        {"PromptOverwrite", [&d] { d.setPromptOverwrite(true); }},
        {"OnlineCheck", [&d] { d.setOnlineCheck(true); }},
        {"KeepType", [&d] { d.setKeepType(true); }},
        {"SaveLocation", [&d] { d.setSaveLocation(QStringLiteral("a.bin")); }},
        {"CHUNK", [&d] { d.setCHUNK(0); }},
        {"Url", [&d] { d.setURL(QStringLiteral("http://127.0.0.1/")); }},
    };
    for (const auto& s : sets) {
        names.clear();
        s.second();
        s.second(); // the same value again is still a set
        // Two calls with the same value give two notices, each carrying the property name.
        EXPECT_EQ(names, QStringList(2, QString::fromLatin1(s.first)));
    }
}

} // namespace

namespace {

TEST_F(DownLoadTest, AnUntrustedCertificateIsNamedAsSuch)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    // A server whose certificate nobody signed.
    QTemporaryDir keys;
    const QString key = keys.filePath(QStringLiteral("key.pem"));
    const QString cert = keys.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                              QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
                                              QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("1"),
                                              QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        GTEST_SKIP() << "openssl could not make a certificate";
    QFile keyFile(key);
    QFile certFile(cert);
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly) && certFile.open(QIODevice::ReadOnly));
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(certFile.readAll()));
    config.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    QSslServer tls;
    tls.setSslConfiguration(config);
    // Listens on the loopback address at any free port, read back by serverPort.
    ASSERT_TRUE(tls.listen(QHostAddress::LocalHost));

    QStringList errors;
    QObject::connect(&d, &DownLoad::DLError, &d, [&errors](const QString& e) { errors << e; });
    d.setURL(QStringLiteral("https://127.0.0.1:%1/f").arg(tls.serverPort()));
    ASSERT_TRUE(run([this] { d.GetFileInformation(); }));
    ASSERT_EQ(errors.size(), 1);
    // The certificate error is reported as exactly this one message.
    EXPECT_EQ(errors.first(), QStringLiteral("联接服务器失败：服务器的证书不受信任"));
}

} // namespace
