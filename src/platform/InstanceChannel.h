#pragma once
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// One running copy of a program per user and program folder, and the channel through which
// the updater asks it to close. The first copy listens on an owner-only local socket; a later
// copy finds it there. The only request accepted is the line "close".
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Listening, AlreadyRunning, Failed };

    // name: a socket name from serverName(), or a full socket path (tests).
    explicit InstanceChannel(const QString& name, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // The socket for this user and program folder, inside the user's runtime folder when that
    // is private, else inside a private folder of the user's own in the temporary folder.
    // envprint listens on it, update sends "close" to it.
    static QString serverName(const QString& programFolder);

    // Becomes the running instance, or finds that another one is. A socket left behind by a
    // crashed copy is removed and taken over. Failed where the socket's folder is not the
    // user's alone (a link, another owner, open to others).
    State start();
    State state() const { return m_state; }
    QString name() const { return m_name; }

    // Only a socket of this user in such a folder, served by a process of this user, counts.
    // Asks the copy listening on name to close; true when it accepted the request.
    static bool sendClose(const QString& name, int timeoutMs = 3000);
    // True when a copy is listening on name.
    static bool isRunning(const QString& name, int timeoutMs = 1000);

    // The exact request line.
    static constexpr const char* CloseCommand = "close";

signals:
    // A peer of this user sent "close".
    void closeRequested();

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);
    bool peerIsSameUser(QLocalSocket* socket) const;

    QString m_name;
    QLocalServer* m_server = nullptr;
    State m_state = State::Idle;
};
