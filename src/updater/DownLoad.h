#pragma once
#include "platform/PlainFile.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class PropertyBag;
class QNetworkAccessManager;
class QNetworkReply;
class QWidget;

// Fetches one URL into a local file and reports through signals; it never throws. Call
// GetFileInformation, then DownLoadFile (or DLResume for a partly written file); every one of
// the three ends with one `finished` signal, after the events that report its outcome. Cancel
// and Pause may be called at any time. All work is asynchronous on the caller's event loop.
class DownLoad : public QObject {
    Q_OBJECT
public:
    // The connection check: connected or not, and the kinds of connection present.
    struct Connectivity {
        bool connected = true;
        bool modem = false;
        bool network = false;
    };
    using ConnectivityProbe = std::function<Connectivity()>;

    explicit DownLoad(QObject* parent = nullptr);
    ~DownLoad() override;

    bool InDL() const { return m_inDL; }
    bool AResume() const { return m_resumeSupported; }
    bool CPause() const { return m_pause; }
    bool CCancel() const { return m_cancel; }
    bool CProxy() const { return m_proxy; }
    void setCProxy(bool on) { m_proxy = on; emit propertyChanged(QStringLiteral("CProxy")); }
    QString CProxyUrl() const { return m_proxyUrl; }
    void setCProxyUrl(const QString& host) { m_proxyUrl = host; emit propertyChanged(QStringLiteral("CProxyUrl")); }
    QString CUserName() const { return m_userName; }
    void setCUserName(const QString& name) { m_userName = name; emit propertyChanged(QStringLiteral("CUserName")); }
    QString CPassWord() const { return m_password; }
    void setCPassWord(const QString& password) { m_password = password; emit propertyChanged(QStringLiteral("CPassWord")); }
    QString CProxyPort() const { return m_proxyPort; }
    void setCProxyPort(const QString& port) { m_proxyPort = port; emit propertyChanged(QStringLiteral("CProxyPort")); }
    int ROLLBACK() const { return m_rollback; }
    void setROLLBACK(int value) { m_rollback = value; emit propertyChanged(QStringLiteral("ROLLBACK")); }
    bool ResumeSupported() const { return m_resumeSupported; }
    bool Connected() const { return m_connected; }
    bool PromptOverwrite() const { return m_promptOverwrite; }
    void setPromptOverwrite(bool on) { m_promptOverwrite = on; emit propertyChanged(QStringLiteral("PromptOverwrite")); }
    bool OnlineCheck() const { return m_onlineCheck; }
    void setOnlineCheck(bool on) { m_onlineCheck = on; emit propertyChanged(QStringLiteral("OnlineCheck")); }
    bool KeepType() const { return m_keepType; }
    void setKeepType(bool on) { m_keepType = on; emit propertyChanged(QStringLiteral("KeepType")); }
    bool FileExists() const { return m_fileExists; }
    qint64 Filesize() const { return m_filesize; }
    QString URL() const { return m_url; }
    void setURL(const QString& url) { m_url = url; emit propertyChanged(QStringLiteral("Url")); }
    int CHUNK() const { return m_chunk; }
    void setCHUNK(int bytes) { m_chunk = bytes > 0 ? bytes : 1024; emit propertyChanged(QStringLiteral("CHUNK")); }
    QString SaveLocation() const { return m_saveLocation; }
    void setSaveLocation(const QString& path) { m_saveLocation = path; emit propertyChanged(QStringLiteral("SaveLocation")); }

    // The saved property set: the proxy, the three switches, URL, CHUNK and SaveLocation; the
    // proxy's user name and password and ROLLBACK are not kept.
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    // True from the start of an operation until its `finished`.
    bool isBusy() const { return m_op != Op::None; }
    // Parent of the message boxes.
    void setDialogParent(QWidget* parent) { m_dialogParent = parent; }
    // Milliseconds without a byte from the server before a running transfer fails.
    void setIdleTimeout(int ms) { m_idleMs = ms; }
    // A body that brings fewer than minBytes in any window of ms milliseconds fails, so a server
    // that drips cannot hold a transfer open.
    void setRateWindow(int ms, qint64 minBytes) { m_rateWindowMs = ms; m_rateMinBytes = minBytes; }

    // Sends the request and reads the status and the length.
    void GetFileInformation();
    // Reads the body of the request GetFileInformation sent into SaveLocation (the control's
    // DownLoad method; a member cannot carry the class's name).
    void DownLoadFile();
    void Cancel();
    // Appends the rest of the file to a partly written SaveLocation.
    void DLResume();
    void Pause(bool blnPause);

    // "512 Bytes/S", "1.5 KB/S"; "" from 1 MB/s on.
    static QString GetRateText(double bytesPerSecond);
    // "42 sec", "2 min 5 sec", "1 hr 1 min".
    static QString GetTimeText(float seconds);
    // The path with the address's extension ("…/setup.exe", "C:/File1.tmp" -> "C:/File1.exe").
    static QString GetUrlExt(const QString& address, const QString& path);

    // Replaces the connection check (nullptr: the system's network information).
    static void setConnectivityProbe(ConnectivityProbe probe);

signals:
    void DLComplete();
    void DLError(const QString& text);
    void DLECode(int code);
    void RecievedBytes(qint64 bytes);
    void Percent(int percent);
    void StatusChange(const QString& text);
    void Rate(const QString& text);
    void TimeLeft(const QString& text);
    void ConnectionState(const QString& kind);
    // An operation has ended, whichever way.
    void finished();
    // A property was set (its name as the saved property set and the pages know it).
    void propertyChanged(const QString& name);

private:
    enum class Op { None, Info, Download, Resume };

    void setUpProxy();
    bool CheckConnect();
    void sendRequest(const QByteArray& range);
    void dropReply();
    void finish();
    void onMetaData();
    void onReplyFinished();
    void handleInfoStatus();
    void handleResumeStatus();
    void pump();
    // Opens the file the body goes to (emptied or appended to) and starts reading into it.
    void startWriting(const QString& target, bool append);
    // The target file; each keeps the errno of a failed call for the message.
    bool openTarget(const QString& target, bool append);
    bool writeTarget(const QByteArray& bytes);
    bool closeTarget();
    bool removeTarget(const QString& target);
    void complete();
    void failTransfer();
    // The file's header could not be read: reported, and the request dropped.
    void failInfo(const QString& cause = {});
    // Why the reply failed, in Chinese; empty when nothing particular is known.
    QString failureCause() const;
    // The reply failed before any server (or proxy) answered: not found, refused, untrusted.
    bool unreachable() const;
    void startRateWindow();
    QByteArray proxyCredentials() const;
    void checkRate();
    void honourCancel();
    bool chooseTarget(QString& target);
    void touchWatchdog();

    Op m_op = Op::None;
    QNetworkAccessManager* m_nam = nullptr;
    QPointer<QNetworkReply> m_reply;
    bool m_replyDone = false;
    bool m_headersSeen = false;
    // The file the body goes to, its path, and the errno of the call on it that failed (0: none).
    PlainFile m_out;
    QString m_target;
    int m_fileError = 0;
    qint64 m_received = 0;
    qint64 m_base = 0;
    QElapsedTimer m_clock;
    QTimer m_watchdog;
    int m_idleMs = 60000;
    QTimer m_rateTimer;
    int m_rateWindowMs = 60000;
    qint64 m_rateMinBytes = 60 * 1024;
    qint64 m_rateMark = 0;
    bool m_tooSlow = false;
    bool m_idle = false;
    bool m_pauseAnnounced = false;
    QWidget* m_dialogParent = nullptr;

    bool m_inDL = false;
    bool m_pause = false;
    bool m_cancel = false;
    bool m_proxy = false;
    QString m_proxyUrl = QStringLiteral("192.168.0.1");
    QString m_userName;
    QString m_password;
    QString m_proxyPort = QStringLiteral("1080");
    int m_rollback = 0;
    bool m_resumeSupported = false;
    bool m_connected = false;
    bool m_promptOverwrite = false;
    bool m_onlineCheck = false;
    bool m_keepType = false;
    bool m_fileExists = false;
    qint64 m_filesize = 0;
    QString m_url = QStringLiteral("http://localhost/");
    int m_chunk = 1024;
    QString m_saveLocation = QStringLiteral("File1.tmp");
};
