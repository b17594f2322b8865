/*
 * Tests InstanceChannel, which uses a local socket named after the program folder to keep a single
 * copy running. The first copy's start returns Listening and a later copy's returns
 * AlreadyRunning. A client that sends exactly the line close gets ok and makes the listener emit
 * closeRequested once, while any other input is refused. The server answers from the thread
 * running the event loop, so clients run on other threads while this thread keeps processing
 * events. Other tests cover a socket file left by a crash, copies started at the same moment, and
 * how the socket path is built.
 */
#include <gtest/gtest.h>

#include "platform/InstanceChannel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <barrier>
#include <future>
#include <thread>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Runs the event loop until the future is ready (the server answers from this thread).
template <typename T>
T waitFor(std::future<T>& f)
{
    // Polls every 5 ms while processing events, so the server on this thread can accept and
    // answer. After 10 s it stops processing events, and f.get() then waits without them.
    QElapsedTimer t;
    t.start();
    while (f.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready && t.elapsed() < 10000)
        QCoreApplication::processEvents();
    return f.get();
}

// Sends raw bytes and returns the server's answer.
QByteArray request(const QString& name, const QByteArray& bytes)
{
    QLocalSocket s;
    s.connectToServer(name);
    // A fixed marker string is returned instead of an empty answer, so a failed connection shows
    // up in the comparison instead of looking like a refusal.
    if (!s.waitForConnected(3000))
        return "no connection";
    s.write(bytes);
    s.waitForBytesWritten(3000);
    QByteArray answer;
    // Reads until a newline arrives or 3 s pass without data, so a server that closes without
    // answering returns whatever was received.
    while (!answer.contains('\n') && s.waitForReadyRead(3000))
        answer += s.readAll();
    return answer;
}

void settle()
{
    // Twenty passes let queued socket events and signals be delivered before the spy is checked.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

class InstanceChannelTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString name() const { return dir.filePath(QStringLiteral("chan")); }
};

TEST_F(InstanceChannelTest, SecondCopyFindsTheFirst)
{
    InstanceChannel first(name());
    ASSERT_EQ(first.start(), InstanceChannel::State::Listening);
    InstanceChannel second(name());
    EXPECT_EQ(second.start(), InstanceChannel::State::AlreadyRunning);
    // The second copy's probe is no request.
    QSignalSpy spy(&first, &InstanceChannel::closeRequested);
    settle();
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(InstanceChannelTest, SocketLeftByACrashIsTakenOver)
{
    // A bound socket file whose owner is gone.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    const QByteArray path = name().toLocal8Bit();
    // The path must be shorter than sun_path, so that the zero-initialised address keeps a
    // terminating NUL.
    ASSERT_LT(static_cast<size_t>(path.size()), sizeof addr.sun_path);
    memcpy(addr.sun_path, path.constData(), path.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(name()));

    InstanceChannel channel(name());
    EXPECT_EQ(channel.start(), InstanceChannel::State::Listening);
    // start must replace the dead file and listen, and isRunning must then find this copy.
    EXPECT_TRUE(InstanceChannel::isRunning(name()));
}

TEST_F(InstanceChannelTest, CloseLineFiresOnce)
{
    InstanceChannel channel(name());
    ASSERT_EQ(channel.start(), InstanceChannel::State::Listening);
    QSignalSpy spy(&channel, &InstanceChannel::closeRequested);
    // sendClose waits for the answer, so it runs on another thread while waitFor processes events
    // here.
    auto sent = std::async(std::launch::async, [n = name()] { return InstanceChannel::sendClose(n); });
    EXPECT_TRUE(waitFor(sent));
    settle();
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(InstanceChannelTest, AnythingButTheExactLineIsRefused)
{
    InstanceChannel channel(name());
    ASSERT_EQ(channel.start(), InstanceChannel::State::Listening);
    QSignalSpy spy(&channel, &InstanceChannel::closeRequested);
    // Different case, extra spaces, extra words, an empty line, a repeated word, and 200 bytes
    // with no newline must all be refused, and none of them may emit closeRequested.
    const QList<QByteArray> bad = {"CLOSE\n", "close \n", " close\n", "close now\n", "\n", "quit\n",
                                   "closeclose\n", QByteArray(200, 'x')};
    for (const QByteArray& req : bad) {
        auto answer = std::async(std::launch::async, [n = name(), req] { return request(n, req); });
        const QByteArray got = waitFor(answer);
        EXPECT_NE(got, QByteArray("ok\n")) << req.constData();
        settle();
        EXPECT_EQ(spy.count(), 0) << req.constData();
    }
    // A line ended by CR LF is still the exact command.
    auto crlf = std::async(std::launch::async, [n = name()] { return request(n, "close\r\n"); });
    // A trailing CR is dropped before the line is compared, so close followed by CR LF still gets
    // ok and emits the signal once.
    EXPECT_EQ(waitFor(crlf), QByteArray("ok\n"));
    settle();
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(InstanceChannelTest, CopiesStartedTogetherLeaveExactlyOneRunning)
{
    // Two or more copies started at the same moment (a double click on the icon): only one
    // may listen; a later one must not replace the first one's socket.
    constexpr int Copies = 3;
    for (int round = 0; round < 5; ++round) {
        const QString n = dir.filePath(QStringLiteral("race%1").arg(round));
        // go releases all threads into start together; done keeps every channel alive until all
        // have started, so the winner's socket still exists while the others probe it.
        std::barrier go(Copies);
        std::barrier done(Copies);
        std::vector<InstanceChannel::State> states(Copies, InstanceChannel::State::Idle);
        std::vector<std::thread> threads;
        for (int i = 0; i < Copies; ++i)
            threads.emplace_back([&, i] {
                InstanceChannel c(n);
                go.arrive_and_wait();
                states[i] = c.start();
                done.arrive_and_wait(); // all copies alive until every one has started
            });
        for (std::thread& t : threads)
            t.join();
        const auto listening = std::count(states.begin(), states.end(), InstanceChannel::State::Listening);
        const auto running = std::count(states.begin(), states.end(), InstanceChannel::State::AlreadyRunning);
        // In every round exactly one copy listens and each of the others sees AlreadyRunning.
        ASSERT_EQ(listening, 1) << "round " << round;
        ASSERT_EQ(running, Copies - 1) << "round " << round;
    }
}

TEST_F(InstanceChannelTest, NoCopyRunningMeansCloseFails)
{
    EXPECT_FALSE(InstanceChannel::isRunning(name()));
    // With no listener on the name, both isRunning and sendClose return false.
    EXPECT_FALSE(InstanceChannel::sendClose(name(), 500));
}

TEST(InstanceChannelName, OnePerProgramFolderInsideAnOwnerOnlyFolder)
{
    QTemporaryDir a, b;
    const QString na = InstanceChannel::serverName(a.path());
    // A trailing slash gives the same name and another folder gives a different one. The encoded
    // name fits in 100 bytes, well within the socket path limit, and the folder holding it is not
    // writable by other users.
    EXPECT_EQ(na, InstanceChannel::serverName(a.path() + QStringLiteral("/")));
    EXPECT_NE(na, InstanceChannel::serverName(b.path()));
    EXPECT_LE(na.toLocal8Bit().size(), 100);
    QFileInfo folder(QFileInfo(na).absolutePath());
    EXPECT_FALSE(folder.permission(QFile::WriteOther)) << folder.absoluteFilePath().toStdString();
}

} // namespace
