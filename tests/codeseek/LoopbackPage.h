#pragma once
#include <QHash>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QUrl>

// A small web server on 127.0.0.1 that answers every GET with one page. Given a certificate it
// is a proxy instead: a CONNECT opens a tunnel in which it speaks TLS and serves the same page,
// so a program that opens an https address can be shown the page through a proxy setting.
class LoopbackPage : public QTcpServer {
public:
    explicit LoopbackPage(const QByteArray& html, const QSslCertificate& certificate = QSslCertificate(),
                          const QSslKey& key = QSslKey())
        : m_html(html), m_certificate(certificate), m_key(key)
    {
        listen(QHostAddress::LocalHost, 0);
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(serverPort())); }
    // The request lines seen: "CONNECT host:port HTTP/1.1" and "GET /path HTTP/1.1".
    const QList<QByteArray>& requests() const { return m_requests; }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
    }

private:
    void answer(QSslSocket* socket)
    {
        QByteArray& pending = m_pending[socket];
        pending += socket->readAll();
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray line = pending.left(pending.indexOf("\r\n"));
        m_pending.remove(socket);
        m_requests.append(line);
        if (line.startsWith("CONNECT ") && !m_certificate.isNull()) {
            socket->write("HTTP/1.1 200 Connection established\r\n\r\n");
            socket->setLocalCertificate(m_certificate);
            socket->setPrivateKey(m_key);
            socket->startServerEncryption();
            return;
        }
        const bool page = line.startsWith("GET ") && !line.contains("favicon");
        const QByteArray body = page ? m_html : QByteArray("not found");
        socket->write((page ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n")
                      + QByteArray("Content-Type: text/html; charset=utf-8\r\nContent-Length: ")
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QByteArray m_html;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QHash<QSslSocket*, QByteArray> m_pending;
    QList<QByteArray> m_requests;
};
