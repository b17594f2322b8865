/*
 * Checks that InstanceChannel never takes something another user could have planted for a running
 * copy of the program, and that serverName places its socket in a folder of the user's own. Each
 * plant case builds its setup in a fresh temporary folder and keeps any server it starts alive in
 * a Decoys object. It then checks isRunning, sendClose and the state that start returns. The
 * second test points XDG_RUNTIME_DIR and TMPDIR at test folders, with EnvGuard restoring them
 * afterwards, to see which folder serverName picks and how it reacts when someone made that folder
 * first.
 */
#include <gtest/gtest.h>

#include "platform/InstanceChannel.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Owner handed to planted sockets and folders. Giving a file away needs root, so the cases that
// use it are skipped otherwise.
constexpr uid_t OtherUser = 65534;

// Somebody listening: a plain server without any of the channel's checks.
struct Decoys {
    // The servers are kept here so that their sockets go on listening until the Decoys object is
    // destroyed at the end of each case.
    std::vector<std::unique_ptr<QLocalServer>> servers;
    bool listen(const QString& path)
    {
        auto server = std::make_unique<QLocalServer>();
        if (!server->listen(path))
            return false;
        servers.push_back(std::move(server));
        return true;
    }
};

// mkpath alone leaves the mode to the umask, so chmod sets the exact bits each case needs, for
// example 0750 to let the group read.
bool makeFolder(const QString& path, mode_t mode)
{
    return QDir().mkpath(path) && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

bool chownTo(const QString& path, uid_t uid)
{
    // lchown changes a link itself rather than its target, and a gid of -1 leaves the group
    // unchanged.
    return ::lchown(QFile::encodeName(path).constData(), uid, static_cast<gid_t>(-1)) == 0;
}

bool link(const QString& target, const QString& path)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0;
}

// Restores an environment variable on destruction.
struct EnvGuard {
    const char* name;
    QByteArray old;
    bool had;
    // had is recorded apart from the value because qgetenv gives an empty array both for an unset
    // variable and for an empty one, and the destructor must tell the two apart.
    explicit EnvGuard(const char* n) : name(n), old(qgetenv(n)), had(qEnvironmentVariableIsSet(n)) {}
    ~EnvGuard()
    {
        if (had)
            qputenv(name, old);
        else
            qunsetenv(name);
    }
};

struct PlantCase {
    const char* what;
    bool needsRoot;
    // Plants something under dir and returns the channel name to try.
    std::function<QString(const QString& dir, Decoys&)> plant;
    InstanceChannel::State start; // what a copy starting on that name gets
};

} // namespace

// Whatever another user could have put in the way is never taken for a running copy (no
// "already running", no close request sent to it).
TEST(InstanceChannelFolder, PlantedThingsDoNotCountAsRunning)
{
    using State = InstanceChannel::State;
    // The three cases about the folder and the case with another user's folder expect Failed,
    // because the folder around the name is not private to the user. The cases with a file, a link
    // or another user's socket under the name expect start to end Listening, after which isRunning
    // must see the channel's own server.
    const QList<PlantCase> cases = {
        {"folder open to others", false,
         [](const QString& dir, Decoys& d) {
             const QString f = dir + QStringLiteral("/open");
             return makeFolder(f, 0777) && d.listen(f + QStringLiteral("/chan")) ? f + QStringLiteral("/chan")
                                                                                  : QString();
         },
         State::Failed},
        {"folder the group may read", false,
         [](const QString& dir, Decoys& d) {
             const QString f = dir + QStringLiteral("/group");
             return makeFolder(f, 0750) && d.listen(f + QStringLiteral("/chan")) ? f + QStringLiteral("/chan")
                                                                                  : QString();
         },
         State::Failed},
        {"folder is a link", false,
         [](const QString& dir, Decoys& d) {
             const QString f = dir + QStringLiteral("/real");
             // The decoy listens in a real 0700 folder, but the channel only gets the path through
             // the link. So a folder that looks private must still be refused when it is reached
             // by a link.
             return makeFolder(f, 0700) && d.listen(f + QStringLiteral("/chan")) &&
                            link(f, dir + QStringLiteral("/linked"))
                        ? dir + QStringLiteral("/linked/chan")
                        : QString();
         },
         State::Failed},
        {"a plain file under the name", false,
         [](const QString& dir, Decoys&) {
             const QString name = dir + QStringLiteral("/chan");
             QFile f(name);
             // Returns the name only when the one byte was written, so an empty name signals a
             // setup failure to the ASSERT below.
             return f.open(QIODevice::WriteOnly) && f.write("x") == 1 ? name : QString();
         },
         State::Listening},
        {"the name is a link to a listening socket", false,
         [](const QString& dir, Decoys& d) {
             const QString name = dir + QStringLiteral("/chan");
             return d.listen(dir + QStringLiteral("/elsewhere")) && link(dir + QStringLiteral("/elsewhere"), name)
                        ? name
                        : QString();
         },
         State::Listening},
        {"a socket of another user", true,
         [](const QString& dir, Decoys& d) {
             const QString name = dir + QStringLiteral("/chan");
             return d.listen(name) && chownTo(name, OtherUser) ? name : QString();
         },
         State::Listening},
        {"a folder of another user", true,
         [](const QString& dir, Decoys& d) {
             const QString f = dir + QStringLiteral("/theirs");
             return makeFolder(f, 0700) && d.listen(f + QStringLiteral("/chan")) && chownTo(f, OtherUser)
                        ? f + QStringLiteral("/chan")
                        : QString();
         },
         State::Failed},
    };
    for (const PlantCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Only these root-only cases are skipped; every other case runs for any user.
        if (c.needsRoot && ::geteuid() != 0)
            continue; // only root can give a file away
        QTemporaryDir dir;
        Decoys decoys;
        const QString name = c.plant(dir.path(), decoys);
        ASSERT_FALSE(name.isEmpty());

        // Neither the isRunning check nor the close request may treat the planted thing as a
        // running copy.
        EXPECT_FALSE(InstanceChannel::isRunning(name));
        EXPECT_FALSE(InstanceChannel::sendClose(name, 300));
        InstanceChannel channel(name);
        EXPECT_EQ(channel.start(), c.start);
        // Once the channel itself listens, isRunning must be true. This shows that the false
        // results above came from the plant and not from a name that can never be used.
        if (c.start == State::Listening)
            EXPECT_TRUE(InstanceChannel::isRunning(name));
    }
}

TEST(InstanceChannelFolder, WithoutARuntimeFolderAPrivateFolderOfTheUsersOwn)
{
    QTemporaryDir tmp;
    EnvGuard runtime("XDG_RUNTIME_DIR");
    EnvGuard tmpdir("TMPDIR");
    // With no runtime folder, serverName has to fall back to a folder under TMPDIR, which now
    // points into this test's temporary folder.
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    QTemporaryDir programFolder;

    // Made on first use: the user's, 0700.
    const QString name = InstanceChannel::serverName(programFolder.path());
    // The folder is checked with lstat, so a link in its place would not pass as a directory; its
    // mode must be exactly 0700 and its owner the effective user.
    const QString folder = QFileInfo(name).absolutePath();
    EXPECT_TRUE(folder.startsWith(tmp.path() + QLatin1Char('/'))) << name.toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    {
        // A second channel on the same name gets AlreadyRunning. This is the genuine case that the
        // planted cases must never look like.
        InstanceChannel first(name);
        ASSERT_EQ(first.start(), InstanceChannel::State::Listening);
        InstanceChannel second(name);
        EXPECT_EQ(second.start(), InstanceChannel::State::AlreadyRunning);
    }

    // Somebody made the folder first, open to all, and listens in it.
    QDir(folder).removeRecursively();
    // The same folder is made again, open to all, with a decoy listening in it. serverName still
    // returns the same name, but isRunning and start must refuse it.
    ASSERT_TRUE(makeFolder(folder, 0777));
    Decoys decoys;
    ASSERT_TRUE(decoys.listen(name));
    EXPECT_EQ(InstanceChannel::serverName(programFolder.path()), name);
    EXPECT_FALSE(InstanceChannel::isRunning(name));
    InstanceChannel channel(name);
    EXPECT_EQ(channel.start(), InstanceChannel::State::Failed);

    // A runtime folder open to others is not used.
    const QString open = tmp.filePath(QStringLiteral("run"));
    // A runtime folder with mode 0777 is passed over in favour of the TMPDIR folder. After chmod
    // to 0700 the same path is used.
    ASSERT_TRUE(makeFolder(open, 0777));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open));
    EXPECT_EQ(QFileInfo(InstanceChannel::serverName(programFolder.path())).absolutePath(), folder);
    ASSERT_TRUE(makeFolder(open, 0700));
    EXPECT_EQ(QFileInfo(InstanceChannel::serverName(programFolder.path())).absolutePath(), open);
}
