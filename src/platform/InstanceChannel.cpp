#include "InstanceChannel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QTimer>

#if defined(Q_OS_UNIX)
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace {
constexpr int MaxRequestBytes = 64;
constexpr int PeerTimeoutMs = 5000;

QString userTag()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    if (user.isEmpty())
        user = QDir::home().dirName();
    QString tag;
    for (QChar c : user) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            tag += c;
        else if (c == QLatin1Char('-') || c == QLatin1Char('_'))
            tag += c;
    }
    return tag.isEmpty() ? QStringLiteral("user") : tag.left(24);
}

// A folder fit for the socket: a real folder (no link) of this user that nobody else may
// enter, read or write.
bool isPrivateFolder(const QString& folder)
{
#if defined(Q_OS_UNIX)
    struct stat st {};
    if (folder.isEmpty() || ::lstat(QFile::encodeName(folder).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
#else
    return !folder.isEmpty() && QFileInfo(folder).isDir();
#endif
}

bool isPrivateSocketFolder(const QString& socketPath)
{
    return isPrivateFolder(QFileInfo(socketPath).absolutePath());
}

// The socket file itself: a socket (no link, no planted file) of this user.
bool isOwnSocket(const QString& socketPath)
{
#if defined(Q_OS_UNIX)
    struct stat st {};
    if (::lstat(QFile::encodeName(socketPath).constData(), &st) != 0)
        return false;
    return S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid();
#else
    Q_UNUSED(socketPath);
    return true;
#endif
}

// The process at the other end runs as this user.
bool peerIsUser(const QLocalSocket& socket)
{
#if defined(Q_OS_LINUX)
    struct ucred cred {};
    socklen_t len = sizeof cred;
    const int fd = static_cast<int>(socket.socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::geteuid();
#elif defined(Q_OS_UNIX)
    uid_t uid = 0;
    gid_t gid = 0;
    const int fd = static_cast<int>(socket.socketDescriptor());
    return fd >= 0 && getpeereid(fd, &uid, &gid) == 0 && uid == ::geteuid();
#else
    Q_UNUSED(socket);
    return true; // the server is created with owner-only access
#endif
}

QString fallbackFolder()
{
#if defined(Q_OS_UNIX)
    const QString folder =
        QDir(QDir::tempPath()).filePath(QStringLiteral("envprint-%1").arg(static_cast<qulonglong>(::geteuid())));
    // An existing one is checked (owner, mode, no link) wherever it is used.
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return folder;
#else
    return QDir::tempPath();
#endif
}

// The user's runtime folder when it is private, else a private folder of the user's own in
// the temporary folder (made here; an existing one of the wrong owner or mode is refused later).
QString socketFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime))
        return runtime;
    return fallbackFolder();
}

// Connects to name only where a socket of this user lies in a private folder, and only to a
// server of this user.
bool connectToOwn(QLocalSocket& socket, const QString& name, int timeoutMs)
{
    if (!isPrivateSocketFolder(name) || !isOwnSocket(name))
        return false;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    if (!peerIsUser(socket)) {
        socket.abort();
        return false;
    }
    return true;
}
} // namespace

InstanceChannel::InstanceChannel(const QString& name, QObject* parent) : QObject(parent), m_name(name) {}

InstanceChannel::~InstanceChannel()
{
    if (m_server)
        m_server->close();
}

QString InstanceChannel::serverName(const QString& programFolder)
{
    QFileInfo info(programFolder);
    const QString folder = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    const QString leaf = QStringLiteral("envprint-%1-%2").arg(userTag(), QString::fromLatin1(hash));

    // The folder belongs to the user alone; the socket itself is owner-only too.
    QString path = QDir(socketFolder()).filePath(leaf);
    if (QFile::encodeName(path).size() > 100) // sun_path limit
        path = QDir(fallbackFolder()).filePath(leaf);
    return path;
}

bool InstanceChannel::isRunning(const QString& name, int timeoutMs)
{
    QLocalSocket probe;
    const bool up = connectToOwn(probe, name, timeoutMs);
    if (up)
        probe.disconnectFromServer();
    return up;
}

InstanceChannel::State InstanceChannel::start()
{
    if (m_state == State::Listening || m_state == State::AlreadyRunning)
        return m_state;
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        m_server->setMaxPendingConnections(8);
        connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::onNewConnection);
    }
    // Anywhere others may write, a socket could be planted or replaced: no channel there.
    if (!isPrivateSocketFolder(m_name)) {
        m_state = State::Failed;
        return m_state;
    }
    // Copies started together take turns: otherwise each finds nobody listening and the later
    // one replaces the earlier one's socket. A lock left by a crashed copy is taken over.
    QLockFile lock(m_name + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    lock.tryLock(5000); // without it (an unwritable folder) the probe below still decides
    // Ask first: an owner-only listen replaces an existing socket file without failing.
    if (isRunning(m_name, 500)) {
        m_state = State::AlreadyRunning;
        return m_state;
    }
    // Nobody of this user answers: no socket, one left by a copy that crashed, or something
    // else under the name; the folder is the user's own, so it goes.
    QLocalServer::removeServer(m_name);
    m_state = m_server->listen(m_name) ? State::Listening : State::Failed;
    return m_state;
}

bool InstanceChannel::sendClose(const QString& name, int timeoutMs)
{
    QLocalSocket socket;
    if (!connectToOwn(socket, name, timeoutMs))
        return false;
    socket.write(CloseCommand);
    socket.write("\n");
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(timeoutMs))
        answer += socket.readAll();
    socket.disconnectFromServer();
    return answer.startsWith("ok\n");
}

bool InstanceChannel::peerIsSameUser(QLocalSocket* socket) const
{
    return peerIsUser(*socket);
}

void InstanceChannel::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // A peer that says nothing useful is dropped.
        QPointer<QLocalSocket> guard(socket);
        QTimer::singleShot(PeerTimeoutMs, this, [guard] {
            if (guard)
                guard->abort();
        });
    }
}

void InstanceChannel::onReadyRead(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > MaxRequestBytes)
            socket->abort();
        return;
    }
    QByteArray line = socket->readLine(MaxRequestBytes + 1);
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    const bool accepted = line == CloseCommand;
    socket->write(accepted ? "ok\n" : "refused\n");
    socket->flush();
    socket->disconnectFromServer();
    if (accepted) {
        // Let the peer's answer go out before the window starts closing.
        QMetaObject::invokeMethod(this, &InstanceChannel::closeRequested, Qt::QueuedConnection);
    }
}
