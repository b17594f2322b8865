/*
 * Runs the built CodeSeek program unchanged as a child process and checks that its browser asks
 * for its page over HTTPS. A throwaway certificate from openssl lets LoopbackPage act as a proxy
 * that speaks TLS inside CONNECT tunnels, and Qt WebEngine's Chromium flags send the child's
 * browser through it. The test waits for a GET inside a tunnel or for the child to exit. It then
 * checks that the first request was a CONNECT to port 443, and stops the child.
 */
#include "LoopbackPage.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Gives an empty array when the file cannot be opened, which then shows up as a null certificate
// or key in the asserts below.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}

// The program itself, unchanged: its browser is sent through the test's proxy, which answers
// the lookup address with a local page. CODESEEK_SCREENSHOT=file.png keeps a picture of the screen.
TEST(CodeSeekProgram, OpensItsLookupPageOverHttps)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    const QString certPath = dir.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=lookup.test", "-days",
                   "2", "-keyout", keyPath, "-out", certPath});
    // Skips rather than fails when openssl is absent or fails, since the proxy cannot speak TLS
    // without these files.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        GTEST_SKIP() << "no openssl to make the tunnel's certificate";
    const QSslCertificate certificate(readFile(certPath));
    const QSslKey key(readFile(keyPath), QSsl::Rsa);
    ASSERT_FALSE(certificate.isNull());
    ASSERT_FALSE(key.isNull());

    const QByteArray html = QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\">"
                                           "<title>本地查询页</title></head><body style=\"background:#eef\">"
                                           "<h2>邮政编码查询</h2><p>地址：<input value=\"北京市东城区\"></p>"
                                           "<p>邮编：<b>100010</b></p></body></html>")
                                .toUtf8();
    LoopbackPage proxy(html, certificate, key);
    ASSERT_TRUE(proxy.isListening());

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Appends to flags already in the environment. The certificate is self-signed, so without
    // ignoring certificate errors the browser would not send its GET.
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
               env.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"))
                   + QStringLiteral(" --proxy-server=http://127.0.0.1:%1 --ignore-certificate-errors")
                         .arg(proxy.serverPort()));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(ENVPRINT_BIN_DIR "/CodeSeek"), {});
    ASSERT_TRUE(program.waitForStarted(10000)) << qPrintable(program.errorString());

    // The browser may open more than one tunnel before it asks for the page in one of them.
    const auto pageAsked = [&] {
        return std::any_of(proxy.requests().begin(), proxy.requests().end(),
                           [](const QByteArray& line) { return line.startsWith("GET /"); });
    };
    (void)QTest::qWaitFor([&] { return pageAsked() || program.state() == QProcess::NotRunning; }, 60000);
    ASSERT_TRUE(pageAsked()) << "no page asked for; the program said:\n"
                             << program.readAllStandardError().toStdString();
    // For a proxied https address the first line seen is the tunnel request, whose target must end
    // in port 443.
    const QByteArray tunnel = proxy.requests().first();
    EXPECT_TRUE(tunnel.startsWith("CONNECT ") && tunnel.endsWith(":443 HTTP/1.1")) << tunnel.toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);

    const QString shot = qEnvironmentVariable("CODESEEK_SCREENSHOT");
    if (!shot.isEmpty()) {
        QTest::qWait(3000);
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(shot));
    }
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(10000);
    }
}
