#include "InstanceChannel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#if defined(Q_OS_UNIX)
#include <sys/socket.h>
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

    // The runtime folder belongs to the user alone; the socket itself is owner-only too.
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty() || !QDir(base).exists())
        base = QDir::tempPath();
    QString path = QDir(base).filePath(leaf);
    if (path.toLocal8Bit().size() > 100) // sun_path limit
        path = QDir(QDir::tempPath()).filePath(leaf);
    return path;
}

bool InstanceChannel::isRunning(const QString& name, int timeoutMs)
{
    QLocalSocket probe;
    probe.connectToServer(name);
    const bool up = probe.waitForConnected(timeoutMs);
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
    // Nobody answers: no socket, or one left by a copy that crashed.
    QLocalServer::removeServer(m_name);
    m_state = m_server->listen(m_name) ? State::Listening : State::Failed;
    return m_state;
}

bool InstanceChannel::sendClose(const QString& name, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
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
#if defined(Q_OS_LINUX)
    struct ucred cred {};
    socklen_t len = sizeof cred;
    const int fd = static_cast<int>(socket->socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == getuid();
#elif defined(Q_OS_UNIX)
    uid_t uid = 0;
    gid_t gid = 0;
    const int fd = static_cast<int>(socket->socketDescriptor());
    return fd >= 0 && getpeereid(fd, &uid, &gid) == 0 && uid == getuid();
#else
    Q_UNUSED(socket);
    return true; // the server is created with owner-only access
#endif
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
