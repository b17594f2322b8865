#include "LoopbackHttp.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

LoopbackHttp::LoopbackHttp(QObject* parent) : QObject(parent)
{
    // Port 0 lets the system choose a free port; the listen result is not checked.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttp::onConnection);
}

LoopbackHttp::~LoopbackHttp()
{
    m_server.close();
}

QString LoopbackHttp::url(const QString& path) const
{
    // The path is appended as given, so it should start with "/".
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void LoopbackHttp::route(const QByteArray& path, const QByteArray& body)
{
    // Only the body is set; status and the other Route fields keep their declared defaults, and an
    // existing route for the path is replaced.
    Route r;
    r.body = body;
    m_routes.insert(path, r);
}

void LoopbackHttp::actAsProxy(const QByteArray& user, const QByteArray& password)
{
    m_proxy = true;
    m_user = user;
    m_password = password;
}

// Binds a free port and closes it at once, so connecting to it is refused while nothing else takes
// it.
quint16 LoopbackHttp::refusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void LoopbackHttp::onConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Each socket deletes itself after it disconnects.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The buffer is shared with the lambda so partial reads accumulate across readyRead calls.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            // Only the header is needed; any request body is never parsed.
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            Request request;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            // Clearing drops any bytes after the header.
            buffer->clear();
            request.line = lines.value(0).trimmed();
            request.target = request.line.split(' ').value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                // Lines without a name before the colon are skipped; names are lowercased and
                // trimming also strips the trailing \r.
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            requests.append(request);
            answer(socket, request);
        });
    }
}

void LoopbackHttp::answer(QTcpSocket* socket, const Request& request)
{
    QByteArray path = request.target;
    if (m_proxy) {
        // For user "u" and password "p" this is "Basic dTpw".
        const QByteArray expected = "Basic " + (m_user + ':' + m_password).toBase64();
        if (!path.startsWith("http://")) {
            socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        // An empty user turns the credential check off.
        if (!m_user.isEmpty() && request.headers.value("proxy-authorization") != expected) {
            socket->write("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"test\"\r\n"
                          "Content-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        path = QUrl::fromEncoded(path).path(QUrl::FullyEncoded).toLatin1();
    }
    const auto it = m_routes.constFind(path);
    if (it == m_routes.constEnd()) {
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
        socket->disconnectFromHost();
        return;
    }
    const Route& r = *it;
    QByteArray body = r.body;
    int status = r.status;
    QByteArray extra;
    const QByteArray range = request.headers.value("range");
    // Only "bytes=N-" on a 200 route that honours ranges applies: for a 10-byte body, "bytes=4-"
    // gives 206, "Content-Range: bytes 4-9/10" and the last 6 bytes.
    if (r.honourRange && status == 200 && range.startsWith("bytes=") && range.endsWith('-')) {
        const qint64 from = range.mid(6, range.size() - 7).toLongLong();
        extra = "Content-Range: bytes " + QByteArray::number(from) + '-' + QByteArray::number(r.body.size() - 1) + '/'
            + QByteArray::number(r.body.size()) + "\r\n";
        body = r.body.mid(from);
        status = 206;
    }
    // The reason phrase is a fixed placeholder; clients act on the code.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nConnection: close\r\n" + extra;
    if (r.sendLength)
        head += "Content-Length: " + QByteArray::number(r.lengthOverride >= 0 ? r.lengthOverride : body.size()) + "\r\n";
    for (const auto& h : r.headers)
        head += h.first + ": " + h.second + "\r\n";
    head += "\r\n";
    socket->write(head);
    if (r.pieces.isEmpty()) {
        socket->write(body);
        socket->disconnectFromHost();
        return;
    }
    // The body in small writes, one per timer tick.
    auto* timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    auto turn = std::make_shared<qsizetype>(0);
    const QList<int> pieces = r.pieces;
    QPointer<QTcpSocket> guard(socket);
    connect(timer, &QTimer::timeout, socket, [guard, timer, body, pieces, sent, turn] {
        if (!guard)
            return;
        if (*sent >= body.size()) {
            timer->stop();
            guard->disconnectFromHost();
            return;
        }
        // Piece sizes cycle, so {3,5} writes 3, 5, 3, 5 bytes; the last write may be shorter, and
        // the next tick sees sent at or past the size and closes.
        const int n = pieces[(*turn)++ % pieces.size()];
        guard->write(body.mid(*sent, n));
        guard->flush();
        *sent += n;
    });
    // The first piece is written only after one delay.
    timer->start(r.pieceDelayMs);
}
