#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>

#include <functional>

// A small HTTP server on 127.0.0.1 for the updater's tests; it runs on the test's event loop
// and stops with the object. As a proxy it takes absolute request lines, may ask for
// credentials and serves its own routes for any host.
class LoopbackHttp : public QObject {
    Q_OBJECT
public:
    struct Route {
        int status = 200;
        QByteArray body;
        bool sendLength = true;
        bool honourRange = true;
        QList<int> pieces;        // sizes of the writes, repeated; empty: one write
        int pieceDelayMs = 0;     // between writes
        qint64 lengthOverride = -1; // a Content-Length that lies
        QList<QPair<QByteArray, QByteArray>> headers;
    };
    struct Request {
        QByteArray line;
        QByteArray target;
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };

    explicit LoopbackHttp(QObject* parent = nullptr);
    ~LoopbackHttp() override;

    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString& path) const;
    void route(const QByteArray& path, const Route& r) { m_routes.insert(path, r); }
    void route(const QByteArray& path, const QByteArray& body);
    // Proxy mode: absolute request lines only; with a user, "Proxy-Authorization" is required.
    void actAsProxy(const QByteArray& user = {}, const QByteArray& password = {});

    QList<Request> requests;

    // A port on 127.0.0.1 where nobody listens.
    static quint16 refusedPort();

private:
    void onConnection();
    void answer(QTcpSocket* socket, const Request& request);

    QTcpServer m_server;
    QHash<QByteArray, Route> m_routes;
    bool m_proxy = false;
    QByteArray m_user;
    QByteArray m_password;
};
