#include "codeseek/CenterTopmost.h"
#include "codeseek/frmMain.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QScreen>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebEngineView>

namespace {
// A page served once per request on 127.0.0.1; anything but "/" is not found.
class LoopbackPage : public QObject {
public:
    explicit LoopbackPage(const QByteArray& html) : m_html(html)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            }
        });
    }
    bool listening() const { return m_server.isListening(); }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort())); }
    int pageRequests() const { return m_pageRequests; }

private:
    void answer(QTcpSocket* socket)
    {
        QByteArray& request = m_requests[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const bool page = request.startsWith("GET / ");
        m_requests.remove(socket);
        m_pageRequests += page;
        const QByteArray body = page ? m_html : QByteArray("not found");
        socket->write((page ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n")
                      + QByteArray("Content-Type: text/html; charset=utf-8\r\nContent-Length: ")
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_html;
    QHash<QTcpSocket*, QByteArray> m_requests;
    int m_pageRequests = 0;
};

const QByteArray kPage = QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\">"
                                        "<title>邮编查询 测试页</title></head>"
                                        "<body><h1>邮政编码</h1><input name=\"q\"></body></html>")
                             .toUtf8();
}

TEST(frmMain, LoadShowsTheWindowCentredOnTopAtItsClientSize)
{
    LoopbackPage page(kPage);
    ASSERT_TRUE(page.listening());
    frmMain window(page.url(), QStringLiteral("邮政编码查询"));
    QSignalSpy loaded(window.Web(), &QWebEngineView::loadFinished);
    window.Form_Load();

    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("邮政编码查询"));
    EXPECT_EQ(window.size(), QSize(406, 405));
    EXPECT_EQ(window.Web()->geometry(), window.rect());
    ASSERT_NE(window.screen(), nullptr);
    EXPECT_EQ(window.pos(), centredPosition(window.screen()->geometry(), window.frameGeometry().size()));

    if (loaded.isEmpty())
        loaded.wait(30000); // not torn down in the middle of a load
}

TEST(frmMain, LoadsTheLoopbackPage)
{
    LoopbackPage page(kPage);
    ASSERT_TRUE(page.listening());
    frmMain window(page.url(), QStringLiteral("邮政编码查询"));
    QSignalSpy loaded(window.Web(), &QWebEngineView::loadFinished);
    window.Form_Load();

    ASSERT_TRUE(loaded.wait(30000) || !loaded.isEmpty()) << "the page did not finish loading";
    EXPECT_TRUE(loaded.first().first().toBool());
    EXPECT_EQ(page.pageRequests(), 1);
    EXPECT_EQ(window.Web()->url(), page.url());
    EXPECT_EQ(window.Web()->title(), QStringLiteral("邮编查询 测试页"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("邮政编码查询")) << "the caption is the program's";
}
