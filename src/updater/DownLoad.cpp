/*
 * Downloads one file over HTTP or HTTPS in two calls, reporting through signals.
 * GetFileInformation sends a GET and stops at the accepted headers, keeping the size, whether
 * ranges seem allowed and the open reply, whose body waits unread; DownLoadFile streams that body
 * into the target, while DLResume drops it and requests the bytes after the existing file's end to
 * append them. m_op, m_inDL and m_reply are checked by every handler, since reply signals, queued
 * calls and the two timers can arrive after an operation ended. Failures go through failInfo or
 * failTransfer, which choose message and code.
 */
#include "DownLoad.h"

#include "platform/Dialogs.h"
#include "shell/ErrorText.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <cmath>

namespace {

// One probe shared by every DownLoad; it starts empty, and while empty CheckConnect asks the
// system instead.
DownLoad::ConnectivityProbe& probeSlot()
{
    static DownLoad::ConnectivityProbe probe;
    return probe;
}

// The system's view; without a backend (or when it does not know) the machine counts as
// connected.
DownLoad::Connectivity systemConnectivity()
{
    DownLoad::Connectivity c;
    // Loaded at most once per process; if loading fails the static keeps that result and no later
    // call tries again.
    static const bool loaded = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    QNetworkInformation* info = loaded ? QNetworkInformation::instance() : nullptr;
    if (!info)
        return c;
    c.connected = info->reachability() != QNetworkInformation::Reachability::Disconnected;
    // Only cellular sets modem and only Ethernet, Wi-Fi or Bluetooth set network, each just when
    // reachable; any other medium leaves both at their defaults while connected is still set.
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Cellular:
        c.modem = c.connected;
        break;
    case QNetworkInformation::TransportMedium::Ethernet:
    case QNetworkInformation::TransportMedium::WiFi:
    case QNetworkInformation::TransportMedium::Bluetooth:
        c.network = c.connected;
        break;
    default:
        break;
    }
    return c;
}

// Halves to even, as the number formats of the rate and time texts round.
double roundEven(double v)
{
    // nearbyint follows the current rounding mode, round-to-nearest-even unless changed: 2.5 gives
    // 2, 3.5 gives 4.
    return std::nearbyint(v);
}

// Two decimals, then trailing zeros and a bare point removed: 1.50 gives "1.5", 2.00 gives "2",
// 12.34 stays.
QString plainNumber(double v)
{
    QString s = QString::number(v, 'f', 2);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

// A decimal number and nothing else.
bool parseLength(const QByteArray& text, qint64& value)
{
    const QByteArray t = text.trimmed();
    // At most 18 digits keeps toLongLong inside qint64, whose largest value has 19; a sign, an
    // inner space or an empty value fails and leaves value untouched.
    if (t.isEmpty() || t.size() > 18)
        return false;
    for (char ch : t)
        if (ch < '0' || ch > '9')
            return false;
    value = t.toLongLong();
    return true;
}

} // namespace

DownLoad::DownLoad(QObject* parent) : QObject(parent), m_nam(new QNetworkAccessManager(this))
{
    // Starts with no proxy, so neither an application-wide nor a system proxy is used before
    // setUpProxy runs.
    m_nam->setProxy(QNetworkProxy::NoProxy);
    m_watchdog.setSingleShot(true);
    // Single-shot and restarted on every arrival by touchWatchdog, so it fires only after m_idleMs
    // of silence; m_idle is set before abort so failureCause reports the silence rather than the
    // abort.
    connect(&m_watchdog, &QTimer::timeout, this, [this] {
        // A server that sends nothing any more: the transfer fails as a broken one does.
        if (m_reply && !m_replyDone) {
            m_idle = true;
            m_reply->abort();
        }
    });
    // The rate timer repeats every window until stopped; checkRate measures the bytes of each
    // window.
    connect(&m_rateTimer, &QTimer::timeout, this, &DownLoad::checkRate);
}

DownLoad::~DownLoad()
{
    dropReply();
    closeTarget();
}

void DownLoad::setConnectivityProbe(ConnectivityProbe probe)
{
    // Replaces the probe for all instances at once, since the slot is static.
    probeSlot() = std::move(probe);
}

void DownLoad::setUpProxy()
{
    if (m_proxy) {
        // The port text is trimmed and read as an unsigned 16-bit number: " 8080 " gives 8080,
        // while "abc" or "70000" gives 0.
        QNetworkProxy proxy(QNetworkProxy::HttpProxy, m_proxyUrl, m_proxyPort.trimmed().toUShort());
        // Basic credentials go out as UTF-8 (the tunnel of an https request carries them too).
        if (!m_userName.isEmpty() || !m_password.isEmpty())
            proxy.setRawHeader("Proxy-Authorization", proxyCredentials());
        m_nam->setProxy(proxy);
    } else {
        // Direct, whatever the environment says.
        m_nam->setProxy(QNetworkProxy::NoProxy);
    }
}

bool DownLoad::CheckConnect()
{
    // Each flag is announced separately, so a cellular connection through a proxy emits two
    // messages; only connected decides the result.
    const Connectivity c = probeSlot() ? probeSlot()() : systemConnectivity();
    if (c.modem)
        emit ConnectionState(QStringLiteral("解调器连接."));
    if (c.network)
        emit ConnectionState(QStringLiteral("网卡连接."));
    if (c.connected && m_proxy)
        emit ConnectionState(QStringLiteral("通过代理服务器连接."));
    return c.connected;
}

void DownLoad::touchWatchdog()
{
    // Runs only while an operation is active and not paused, so a finished or paused transfer is
    // never aborted as idle.
    if (m_op != Op::None && !m_pause)
        m_watchdog.start(m_idleMs);
    else
        m_watchdog.stop();
}

void DownLoad::sendRequest(const QByteArray& range)
{
    QNetworkRequest request{QUrl(m_url)};
    // Identity encoding keeps the body bytes equal to Content-Length, which pump and complete
    // count exactly.
    request.setRawHeader("Accept-Encoding", "identity");
    if (m_proxy && (!m_userName.isEmpty() || !m_password.isEmpty()))
        request.setRawHeader("Proxy-Authorization", proxyCredentials());
    if (!range.isEmpty())
        request.setRawHeader("Range", range);
    // The flags of a previous reply are reset before the new one can raise any signal.
    m_replyDone = false;
    m_headersSeen = false;
    m_idle = false;
    m_tooSlow = false;
    // The buffer set below is 16 blocks with a 16384-byte floor: a 4096-byte block gives 65536, a
    // 100-byte block 16384; the product is taken in 64 bits so a large block cannot overflow int.
    m_reply = m_nam->get(request);
    // A few chunks at most wait in memory; a pause holds the server back.
    m_reply->setReadBufferSize(qMax<qint64>(16 * qint64(m_chunk), 16384));
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &DownLoad::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        touchWatchdog();
        // During the info request, and in a resume before writing starts, arriving bytes stay in
        // the reply's buffer.
        if (m_op == Op::Download || (m_op == Op::Resume && m_inDL))
            pump();
    });
    connect(m_reply, &QNetworkReply::finished, this, &DownLoad::onReplyFinished);
    touchWatchdog();
}

void DownLoad::dropReply()
{
    // m_reply is cleared and the signals disconnected first, so no later signal of this reply
    // reaches the object and code reading m_reply sees none.
    if (m_reply) {
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        // Aborted outside whatever signal of it is being handled.
        QMetaObject::invokeMethod(
            reply,
            [reply] {
                if (!reply->isFinished())
                    reply->abort();
                reply->deleteLater();
            },
            Qt::QueuedConnection);
    }
    m_replyDone = false;
    m_headersSeen = false;
}

void DownLoad::finish()
{
    // State is cleared before finished is emitted, so a handler of finished sees no operation
    // running and can start the next call.
    m_op = Op::None;
    m_watchdog.stop();
    m_rateTimer.stop();
    emit finished();
}

void DownLoad::GetFileInformation()
{
    // A call while busy is ignored without any signal.
    if (isBusy())
        return;
    // A cancel left from an earlier run is forgotten here, whereas DownLoadFile and DLResume obey
    // it.
    m_cancel = false;
    dropReply();
    setUpProxy();
    if (m_onlineCheck) {
        if (!CheckConnect()) {
            Dialogs::instance().message(m_dialogParent, QStringLiteral("你没有正确连接到因特网!\n下载被中止!"));
            m_connected = false;
            emit DLECode(5);
            emit DLError(QStringLiteral("没发现可用的联接!"));
            emit StatusChange(QStringLiteral("下载中断, 目前没有可用的联接!"));
            // finished is emitted directly rather than through finish, since no operation was
            // started.
            emit finished();
            return;
        }
        // Kept for DownLoadFile and DLResume, which test m_connected instead of probing again.
        m_connected = true;
    }
    m_op = Op::Info;
    const QUrl url(m_url);
    const QString scheme = url.scheme().toLower();
    // Only an http or https URL with a host is sent; anything else fails as a header error, code
    // 3, without touching the network.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        emit StatusChange(QStringLiteral("开始联接"));
        emit DLError(QStringLiteral("文件头读写错误"));
        emit StatusChange(QStringLiteral("文件头读写错误!"));
        emit DLECode(3);
        finish();
        return;
    }
    sendRequest({});
    emit StatusChange(QStringLiteral("开始联接"));
}

void DownLoad::onMetaData()
{
    // metaDataChanged can come more than once, for instance on each redirect; m_headersSeen lets
    // only the final answer through.
    if (!m_reply || m_headersSeen)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    // A redirect that the manager follows is not the answer yet.
    if (status.toInt() >= 300 && status.toInt() < 400 && m_reply->hasRawHeader("Location"))
        return;
    m_headersSeen = true;
    touchWatchdog();
    if (m_op == Op::Info)
        handleInfoStatus();
    else if (m_op == Op::Resume)
        handleResumeStatus();
}

void DownLoad::handleInfoStatus()
{
    emit StatusChange(QStringLiteral("接受连接, 找回文件信息."));
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Refused authorization, 401 from the server or 407 from the proxy, reports code 401 and, like
    // 403, marks the file as existing with size 0.
    if (status == 401 || status == 407) {
        emit StatusChange(QStringLiteral("没有受权入口,下载中断!"));
        emit DLECode(401);
        emit DLError(QStringLiteral("没有受权入口!"));
        m_resumeSupported = false;
        dropReply();
        m_fileExists = true;
        m_filesize = 0;
        finish();
        return;
    }
    if (status == 403) {
        emit StatusChange(QStringLiteral("拒绝入口, 下载终止!"));
        emit DLECode(403);
        emit DLError(QStringLiteral("拒绝入口!"));
        m_resumeSupported = false;
        m_fileExists = true;
        m_filesize = 0;
        dropReply();
        finish();
        return;
    }
    if (status == 404) {
        emit DLError(QStringLiteral("没有找到文件!"));
        emit StatusChange(QStringLiteral("没有找到文件!"));
        emit DLECode(2);
        m_fileExists = false;
        m_filesize = 0;
        dropReply();
        finish();
        return;
    }
    // Any other status outside 200 to 299 is passed on as its own code, so a 500 reports code 500.
    if (status < 200 || status > 299) {
        // An error page is never taken for the file.
        emit DLError(QStringLiteral("服务器返回错误 %1!").arg(status));
        emit StatusChange(QStringLiteral("服务器返回错误, 下载中断!"));
        emit DLECode(status);
        m_fileExists = false;
        m_filesize = 0;
        dropReply();
        finish();
        return;
    }
    // Only the bytes themselves are taken: a compressed body is refused, not unpacked.
    const QByteArray encoding = m_reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity") {
        failInfo(QStringLiteral("服务器发来的是压缩的数据（%1），不能使用").arg(QString::fromLatin1(encoding)));
        return;
    }
    qint64 length = 0;
    // A body without a plain length, such as a chunked one, cannot be checked for completeness and
    // is refused.
    if (!m_reply->hasRawHeader("Content-Length") || !parseLength(m_reply->rawHeader("Content-Length"), length)) {
        failInfo(QStringLiteral("服务器没有给出文件的长度"));
        return;
    }
    // The protocol version is not known here: a server that does not refuse ranges counts as
    // one that takes them; DLResume checks the answer.
    m_resumeSupported = m_reply->rawHeader("Accept-Ranges").trimmed().toLower() != "none";
    m_fileExists = true;
    // The clock that pump uses for the rate starts here, when the headers are accepted.
    m_clock.start();
    m_filesize = length;
    emit StatusChange(QStringLiteral("完成找回文件信息!"));
    // The body waits in the reply for DownLoadFile.
    m_op = Op::None;
    // The watchdog stops so the unread body is not aborted as idle while the caller decides; the
    // reply stays open and is not dropped.
    m_watchdog.stop();
    emit finished();
}

void DownLoad::onReplyFinished()
{
    if (!m_reply)
        return;
    // A reply can finish before its headers were handled; handling them here first may drop the
    // reply, hence the second check.
    if (!m_headersSeen && m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        onMetaData();
    if (!m_reply)
        return;
    m_replyDone = true;
    switch (m_op) {
    // A handled answer always ends or leaves Info, so reaching here means no usable answer came.
    case Op::Info:
        // No answer at all: refused, unknown host, broken connection.
        failInfo();
        break;
    case Op::Download:
        pump();
        break;
    // In Resume, m_inDL is still false only when no range answer was accepted and writing never
    // started.
    case Op::Resume:
        if (m_inDL)
            pump();
        else
            failTransfer();
        break;
    case Op::None:
        break;
    }
}

bool DownLoad::chooseTarget(QString& target)
{
    // Returns false to abort the download; target may come back changed.
    if (!QFileInfo::exists(target))
        return true;
    // Without prompting an existing file is deleted; a failed delete records the error for
    // failTransfer's message.
    if (!m_promptOverwrite)
        return removeTarget(target);
    Dialogs& d = Dialogs::instance();
    if (d.message(m_dialogParent, QStringLiteral("覆盖文件在: ") + target + QStringLiteral(" ?"),
                  MsgBox::YesNo | MsgBox::Information, QStringLiteral("覆盖？")) == MsgBox::Yes)
        return removeTarget(target);
    for (;;) {
        const std::optional<QString> answer = d.input(
            m_dialogParent, QStringLiteral("请输入新的路径和文件名\n如: C:\\File2.txt"), QStringLiteral("新文件..."), target);
        // Cancelling the input box aborts; an empty name or one starting with a space is refused
        // and asked for again.
        if (!answer)
            return false;
        const QString name = *answer;
        if (name.isEmpty() || name.startsWith(QLatin1Char(' '))) {
            d.message(m_dialogParent, QStringLiteral("你没有指定一个文件"), MsgBox::OKOnly | MsgBox::Exclamation,
                      QStringLiteral("错误!"));
            continue;
        }
        if (name == target) {
            if (d.message(m_dialogParent, QStringLiteral("你输入一个相同的文件名! 是否输入一个不同的文件名?"),
                          MsgBox::YesNo | MsgBox::Critical, QStringLiteral("再试一次?")) == MsgBox::Yes)
                continue;
            return true; // kept; written over from the start
        }
        // A new name is used as given, without asking again whether it exists.
        target = name;
        return true;
    }
}

void DownLoad::DownLoadFile()
{
    if (isBusy())
        return;
    // A cancel after the info request ends here with only finished; Cancel already dropped the
    // waiting reply.
    if (m_cancel) {
        emit finished();
        return;
    }
    setUpProxy();
    // m_connected holds the result of the last GetFileInformation that ran with the online check
    // on.
    if (m_onlineCheck && !m_connected) {
        emit DLECode(5);
        emit DLError(QStringLiteral("没有发现可用的联接"));
        emit StatusChange(QStringLiteral("下载中止, 目前没有可用的联接!"));
        dropReply();
        emit finished();
        return;
    }
    // m_op is set before any failure below, so failTransfer picks the download texts and finish
    // resets it.
    m_op = Op::Download;
    m_received = 0;
    m_base = 0;
    m_fileError = 0;
    QString target = m_saveLocation;
    if (m_keepType)
        target = GetUrlExt(m_url, target);
    // Without a request that announced the file there is nothing to read.
    if (!m_reply || !m_headersSeen || !chooseTarget(target)) {
        failTransfer();
        return;
    }
    m_pauseAnnounced = false;
    // The watchdog restarts here, having been stopped when the headers were accepted.
    touchWatchdog();
    startWriting(target, false);
}

void DownLoad::DLResume()
{
    if (isBusy())
        return;
    if (m_cancel) {
        emit finished();
        return;
    }
    // A resume appends to m_saveLocation itself; unlike DownLoadFile, KeepType plays no part.
    if (m_onlineCheck && !m_connected) {
        emit DLECode(5);
        emit DLError(QStringLiteral("没有连接!"));
        emit StatusChange(QStringLiteral("下载中断，目前没有连接!"));
        dropReply();
        emit finished();
        return;
    }
    if (!QFileInfo(m_saveLocation).isFile()) {
        emit DLError(QStringLiteral("重新下载文件没有找到!"));
        emit DLECode(6);
        emit StatusChange(QStringLiteral("重新下载文件没有找到!, 停止下载!"));
        emit finished();
        return;
    }
    // The flag comes from the Accept-Ranges header of the last accepted info request.
    if (!m_resumeSupported) {
        emit DLError(QStringLiteral("不支持断点续传!"));
        emit DLECode(7);
        emit StatusChange(QStringLiteral("不支持断点续传, 停止下载!"));
        emit finished();
        return;
    }
    m_op = Op::Resume;
    m_fileError = 0;
    // The existing file's size is where the server must start: a 1000-byte file asks for
    // "bytes=1000-".
    m_base = QFileInfo(m_saveLocation).size();
    m_received = 0;
    m_pauseAnnounced = false;
    // The info reply's unread body is not needed any more; the range request replaces it.
    dropReply();
    sendRequest("bytes=" + QByteArray::number(m_base) + "-");
}

void DownLoad::handleResumeStatus()
{
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Only the rest of this very file is appended: "bytes E-last/total" starting at E.
    bool accepted = false;
    if (status == 206) {
        const QByteArray range = m_reply->rawHeader("Content-Range").trimmed();
        const QByteArray prefix = "bytes " + QByteArray::number(m_base) + "-";
        if (range.startsWith(prefix)) {
            const qsizetype slash = range.indexOf('/');
            qint64 total = 0;
            accepted = slash < 0 || range.mid(slash + 1) == "*"
                || (parseLength(range.mid(slash + 1), total) && (m_filesize <= 0 || total == m_filesize));
        }
    }
    if (!accepted) {
        emit DLError(QStringLiteral("不支持断点续传!"));
        emit DLECode(7);
        emit StatusChange(QStringLiteral("不支持断点续传, 停止下载!"));
        dropReply();
        finish();
        return;
    }
    startWriting(m_saveLocation, true);
}

bool DownLoad::openTarget(const QString& target, bool append)
{
    // The name is recorded even when opening fails, so failTransfer's message can name it.
    m_target = target;
    if (m_out.open(target, append))
        return true;
    m_fileError = m_out.error();
    return false;
}

bool DownLoad::writeTarget(const QByteArray& bytes)
{
    if (m_out.write(bytes))
        return true;
    m_fileError = m_out.error();
    return false;
}

bool DownLoad::closeTarget()
{
    if (m_out.close())
        return true;
    // An earlier write error is kept; a close error is recorded only when nothing failed before.
    if (m_fileError == 0)
        m_fileError = m_out.error();
    return false;
}

bool DownLoad::removeTarget(const QString& target)
{
    // A nonzero result is an error code; it and the path are kept for failTransfer's message.
    if (const int error = PlainFile::remove(target)) {
        m_target = target;
        m_fileError = error;
        return false;
    }
    return true;
}

void DownLoad::startWriting(const QString& target, bool append)
{
    if (!openTarget(target, append)) {
        failTransfer();
        return;
    }
    emit StatusChange(QStringLiteral("Opening ") + target + QStringLiteral(" For DATA Input."));
    m_inDL = true;
    startRateWindow();
    // Queued, not called: the body may already sit whole in the reply after the info request, with
    // no readyRead or finished left to come, so this call drains it and, with m_replyDone set,
    // completes.
    QMetaObject::invokeMethod(this, &DownLoad::pump, Qt::QueuedConnection);
}

void DownLoad::pump()
{
    // Stray readyRead or queued calls after a transfer ended, or before writing started, do
    // nothing.
    if ((m_op != Op::Download && m_op != Op::Resume) || !m_inDL || !m_reply)
        return;
    const bool resume = m_op == Op::Resume;
    for (;;) {
        if (m_cancel) {
            honourCancel();
            return;
        }
        // Cancel and pause are checked before each chunk; a pause leaves the rest in the reply and
        // is announced once per pause.
        if (m_pause) {
            if (!m_pauseAnnounced) {
                m_pauseAnnounced = true;
                m_watchdog.stop();
                emit StatusChange(resume ? QStringLiteral("Paused.") : QStringLiteral("暂停"));
            }
            return;
        }
        if (m_reply->bytesAvailable() <= 0)
            break;
        // What has arrived, at most a chunk: a large CHUNK reserves no memory ahead.
        const QByteArray chunk = m_reply->read(qMin<qint64>(m_chunk, m_reply->bytesAvailable()));
        if (chunk.isEmpty())
            break;
        if (!writeTarget(chunk)) {
            failTransfer();
            return;
        }
        m_received += chunk.size();
        const qint64 total = m_base + m_received;
        // More bytes than announced, or any byte when the announced size was 0, fails at once.
        if (m_filesize <= 0 || total > m_filesize) {
            failTransfer();
            return;
        }
        // One second is added so the first chunk never divides by zero: 2048 bytes after 1000 ms
        // give 1024 bytes a second, shown as "1 KB/S"; with 5000 bytes in all and 2048 received,
        // 2.88 seconds remain, shown as "3 sec".
        const double seconds = m_clock.isValid() ? m_clock.elapsed() / 1000.0 + 1.0 : 1.0;
        const double rate = m_received / seconds;
        const double left = rate > 0 ? (m_filesize - total) / rate : 0.0;
        emit Rate(GetRateText(rate));
        emit TimeLeft(GetTimeText(static_cast<float>(left)));
        emit RecievedBytes(total);
        // Rounds half to even: 2500 of 5000 gives 50, 1 of 200 gives 0.
        emit Percent(static_cast<int>(roundEven(total * 100.0 / m_filesize)));
        emit StatusChange(resume ? QStringLiteral("Recieving File, Inputting DATA to File.")
                                 : QStringLiteral("接收文件, 输入日期到文件."));
        // A handler may have ended the transfer.
        if (!m_inDL || !m_reply)
            return;
    }
    // The file is finished only once the reply has ended and its buffer is empty; otherwise the
    // next readyRead or finished continues.
    if (m_replyDone)
        complete();
}

void DownLoad::complete()
{
    // Both the network result and the exact count must hold: a resume from 1000 that received 4000
    // of a 5000-byte file passes.
    if (m_reply->error() != QNetworkReply::NoError || m_base + m_received != m_filesize) {
        failTransfer();
        return;
    }
    const bool resume = m_op == Op::Resume;
    // The size is read from the file itself after closing and must match the announced one.
    if (!closeTarget() || QFileInfo(m_target).size() != m_filesize) {
        failTransfer();
        return;
    }
    m_inDL = false;
    dropReply();
    emit DLComplete();
    emit StatusChange(resume ? QStringLiteral("Download Successful!") : QStringLiteral("下载完成!"));
    finish();
}

void DownLoad::startRateWindow()
{
    // Each window counts from the bytes held when it starts; a window of 0 or a pause turns the
    // check off.
    m_rateMark = m_received;
    if (m_rateWindowMs > 0 && !m_pause)
        m_rateTimer.start(m_rateWindowMs);
    else
        m_rateTimer.stop();
}

void DownLoad::checkRate()
{
    // Paused, ended or not yet writing transfers are not measured; after m_replyDone the rest is
    // already in memory.
    if ((m_op != Op::Download && m_op != Op::Resume) || !m_inDL || m_pause || !m_reply || m_replyDone)
        return;
    // With a 10000 ms window and a 1024-byte minimum, 500 bytes in a window abort the reply; its
    // finished then runs pump, complete fails on the error, and failTransfer reports the slow
    // speed.
    if (m_received - m_rateMark < m_rateMinBytes) {
        m_tooSlow = true;
        m_reply->abort();
        return;
    }
    m_rateMark = m_received;
}

QByteArray DownLoad::proxyCredentials() const
{
    // "user:password" in UTF-8, then Base64: user "a" with password "b" gives "Basic YTpi".
    return "Basic " + (m_userName + QLatin1Char(':') + m_password).toUtf8().toBase64();
}

QString DownLoad::failureCause() const
{
    // A slow or idle abort outranks the reply's own error, which after abort reads only as a
    // cancelled operation; the seconds are whole, so a 1500 ms window shows 1.
    if (m_tooSlow)
        return QStringLiteral("下载速度太慢（%1 秒内不到 %2 字节）").arg(m_rateWindowMs / 1000).arg(m_rateMinBytes);
    if (m_idle)
        return QStringLiteral("服务器长时间没有响应");
    // An empty result makes the callers fall back to their general texts.
    if (!m_reply)
        return {};
    switch (m_reply->error()) {
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("服务器的证书不受信任");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return QStringLiteral("代理服务器连接不上");
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("代理服务器不接受用户名或密码");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("重定向次数太多（可能是循环）");
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::ProtocolUnknownError:
        return QStringLiteral("重定向被拒绝（只接受 http 或 https）");
    case QNetworkReply::ConnectionRefusedError:
        // Through a proxy the one connection made is to the proxy.
        return m_proxy ? QStringLiteral("代理服务器连接不上") : QStringLiteral("服务器拒绝连接");
    case QNetworkReply::HostNotFoundError:
        return m_proxy ? QStringLiteral("代理服务器连接不上") : QStringLiteral("找不到服务器 ") + QUrl(m_url).host();
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("服务器中断了连接");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("服务器长时间没有响应");
    default:
        return {};
    }
}

bool DownLoad::unreachable() const
{
    // True for errors where no HTTP answer came back; failInfo uses it to report that the server
    // was not reached.
    if (!m_reply)
        return false;
    switch (m_reply->error()) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError: return true;
    default: return false;
    }
}

void DownLoad::failInfo(const QString& given)
{
    // A given cause comes from a header the server sent, so it always reads as a header error.
    const QString cause = given.isEmpty() ? failureCause() : given;
    if (m_reply && m_reply->error() != QNetworkReply::NoError)
        qWarning("DownLoad: %s: %s", qPrintable(m_url), qPrintable(m_reply->errorString()));
    if (given.isEmpty() && unreachable()) {
        // No header came that could be misread: the server itself was not reached.
        emit DLError(QStringLiteral("联接服务器失败：") + cause);
        emit StatusChange(QStringLiteral("联接服务器失败!"));
    } else {
        emit DLError(cause.isEmpty() ? QStringLiteral("文件头读写错误") : QStringLiteral("文件头读写错误：") + cause);
        emit StatusChange(QStringLiteral("文件头读写错误!"));
    }
    emit DLECode(3);
    m_filesize = 0;
    dropReply();
    finish();
}

void DownLoad::failTransfer()
{
    // resume and cause are read first: finish resets m_op, and failureCause reads m_reply, which
    // dropReply clears.
    const bool resume = m_op == Op::Resume;
    const QString cause = failureCause();
    if (m_reply && m_reply->error() != QNetworkReply::NoError)
        qWarning("DownLoad: %s: %s", qPrintable(m_url), qPrintable(m_reply->errorString()));
    // The partial file is closed before the reply goes and is left on disk.
    closeTarget();
    m_inDL = false;
    dropReply();
    // The file that could not be written, and why, come first; else what failed on the wire.
    QString why;
    if (m_fileError != 0)
        why = QLatin1Char('\n') + ErrorText::fileWriteFailure(m_target, m_fileError);
    else if (!cause.isEmpty())
        why = QStringLiteral("（%1）").arg(cause);
    if (resume) {
        emit DLError(QStringLiteral("Error Downloading File from : ") + m_url + why);
        emit StatusChange(QStringLiteral("Download Aborted Due To Error In Download!"));
    } else {
        emit DLError(QStringLiteral("文件下载错误 : ") + m_url + why);
        emit StatusChange(QStringLiteral("下载中止错误!"));
    }
    emit DLECode(1);
    finish();
}

void DownLoad::Cancel()
{
    // The flag stays set: after an info request it makes the next DownLoadFile or DLResume end at
    // once, until GetFileInformation clears it.
    m_cancel = true;
    emit StatusChange(QStringLiteral("正在取消.."));
    if (m_op == Op::None) {
        // Nothing runs; the announced body is not wanted any more.
        dropReply();
        return;
    }
    // A stalled server sends no next chunk: the cancel does not wait for one.
    QMetaObject::invokeMethod(this, &DownLoad::honourCancel, Qt::QueuedConnection);
}

void DownLoad::honourCancel()
{
    // m_cancel is cleared below, so whichever of pump's check or this queued call comes second
    // finds nothing to do.
    if (!m_cancel || m_op == Op::None)
        return;
    // The operation is kept to pick the status text after finish has reset it.
    const Op op = m_op;
    m_cancel = false;
    closeTarget();
    m_inDL = false;
    dropReply();
    emit DLECode(4);
    emit StatusChange(op == Op::Info ? QStringLiteral("取消.")
                      : op == Op::Download ? QStringLiteral("Cancelled.")
                                           : QStringLiteral("取消"));
    finish();
}

void DownLoad::Pause(bool blnPause)
{
    // A pause only stops the timers here; pump sees the flag before its next chunk.
    m_pause = blnPause;
    if (blnPause) {
        m_watchdog.stop();
        m_rateTimer.stop();
        return;
    }
    emit StatusChange(QStringLiteral("取消暂停"));
    m_pauseAnnounced = false;
    if (m_inDL) {
        touchWatchdog();
        startRateWindow();
        // Queued because data buffered during the pause may raise no further readyRead; the fresh
        // rate window keeps the paused time from counting as slow.
        QMetaObject::invokeMethod(this, &DownLoad::pump, Qt::QueuedConnection);
    }
}

QString DownLoad::GetRateText(double r)
{
    // Under 1024 bytes a second the rate is whole bytes, 1000.4 giving "1000 Bytes/S"; up to
    // 1048575 it is kilobytes to two places, 1536 giving "1.5 KB/S". Between 1023 and 1024, at
    // 1048576 or more, or when negative, the text is empty.
    if (r >= 0 && r <= 1023)
        return QString::number(static_cast<qint64>(roundEven(r))) + QStringLiteral(" Bytes/S");
    if (r >= 1024 && r <= 1048575)
        return plainNumber(roundEven(r / 1024.0 * 100.0) / 100.0) + QStringLiteral(" KB/S");
    return {};
}

QString DownLoad::GetTimeText(float seconds)
{
    const double s = seconds;
    // 150 seconds give "2 min 30 sec" and 7265 give "2 hr 1 min"; in the middle range minutes are
    // truncated and seconds rounded, so 119.6 gives "1 min 0 sec". Infinity or NaN give empty
    // text.
    if (s >= 0 && s <= 59)
        return QString::number(static_cast<qint64>(roundEven(s))) + QStringLiteral(" sec");
    if (s >= 60 && s <= 3599) {
        const qint64 minutes = static_cast<qint64>(s / 60);
        const qint64 rest = static_cast<qint64>(roundEven(s)) % 60;
        return QStringLiteral("%1 min %2 sec").arg(minutes).arg(rest);
    }
    if (!std::isfinite(s))
        return {};
    const qint64 hours = static_cast<qint64>(std::trunc(s / 3600));
    const qint64 minutes = static_cast<qint64>(roundEven(s / 60)) % 60;
    return QStringLiteral("%1 hr %2 min").arg(hours).arg(minutes);
}

QString DownLoad::GetUrlExt(const QString& address, const QString& path)
{
    // The first "." within the last six characters of each.
    const auto dotNearEnd = [](const QString& s) -> qsizetype {
        // Strings under six characters have no such dot; with no dot in either, the path is
        // returned unchanged.
        if (s.size() < 6)
            return -1;
        return s.indexOf(QLatin1Char('.'), s.size() - 6);
    };
    const qsizetype a = dotNearEnd(address);
    const qsizetype p = dotNearEnd(path);
    if (a < 0 || p < 0)
        return path;
    return path.left(p + 1) + address.mid(a + 1);
}
