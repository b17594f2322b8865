/*
 * Drives frmMain directly against a local LoopbackPage over plain HTTP. One test checks the window
 * that Form_Load shows: visible, on top, at a 406 by 405 client size filled by the web view, and
 * centred on its screen by centredPosition. The other checks that the view loads the served page
 * while the caption stays the program's.
 */
#include "codeseek/CenterTopmost.h"
#include "codeseek/frmMain.h"
#include "LoopbackPage.h"

#include <gtest/gtest.h>

#include <QScreen>
#include <QSignalSpy>
#include <QWebEngineView>

namespace {
const QByteArray kPage = QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\">"
                                        "<title>邮编查询 测试页</title></head>"
                                        "<body><h1>邮政编码</h1><input name=\"q\"></body></html>")
                             .toUtf8();
}

TEST(frmMain, LoadShowsTheWindowCentredOnTopAtItsClientSize)
{
    LoopbackPage page(kPage);
    ASSERT_TRUE(page.isListening());
    frmMain window(page.url(), QStringLiteral("邮政编码查询"));
    QSignalSpy loaded(window.Web(), &QWebEngineView::loadFinished);
    window.Form_Load();

    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("邮政编码查询"));
    EXPECT_EQ(window.size(), QSize(406, 405));
    EXPECT_EQ(window.Web()->geometry(), window.rect());
    ASSERT_NE(window.screen(), nullptr);
    // Centring works on the frame size, so the title bar and borders are part of what is centred.
    EXPECT_EQ(window.pos(), centredPosition(window.screen()->geometry(), window.frameGeometry().size()));

    if (loaded.isEmpty())
        loaded.wait(30000); // not torn down in the middle of a load
}

TEST(frmMain, LoadsTheLoopbackPage)
{
    LoopbackPage page(kPage);
    ASSERT_TRUE(page.isListening());
    frmMain window(page.url(), QStringLiteral("邮政编码查询"));
    QSignalSpy loaded(window.Web(), &QWebEngineView::loadFinished);
    window.Form_Load();

    // wait returns false when loadFinished fired before it was called, so a signal already
    // recorded also counts.
    ASSERT_TRUE(loaded.wait(30000) || !loaded.isEmpty()) << "the page did not finish loading";
    EXPECT_TRUE(loaded.first().first().toBool());
    EXPECT_EQ(page.requests().value(0), "GET / HTTP/1.1");
    EXPECT_EQ(window.Web()->url(), page.url());
    EXPECT_EQ(window.Web()->title(), QStringLiteral("邮编查询 测试页"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("邮政编码查询")) << "the caption is the program's";
}
