/*
 * A three-step online upgrade window. Check fetches the server's version file through DownLoad:
 * first its header, then its body, into the staging folder. It reads the [update] section,
 * compares versions and lists up to ten numbered entries, each vetted by checkEntry. Next
 * downloads the entries one at a time, header then body, and checks each against its listed size
 * and SHA-256. Complete hands the staged names and digests to InstallPlan::install. Each DownLoad
 * operation ends in `finished`, which schedules onFinished; that dispatches on m_phase, while
 * m_code, m_error and m_complete collect that operation's signals. Cancel and close set
 * m_cancelled and wait for the running transfer to stop.
 */
#include "FrmUpdate.h"

#include "DownLoad.h"
#include "Frmproxy.h"
#include "ProxySettings.h"
#include "BuildInfo.h"
#include "controls/FlatButton.h"
#include "platform/Twips.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/AnsiCodec.h"
#include "platform/InstallPlan.h"
#include "platform/InstanceChannel.h"
#include "shell/ErrorText.h"
#include "shell/clsINI.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>

namespace {

using Twips::px;
// The highest entry number read: keys file1 to file10.
constexpr int Entries = 10;
// A version file whose header reports more than this ends the check before its body is read.
constexpr qint64 VersionFileCap = 64 * 1024;
// Used when [update] maxsize in the option file is missing, not a number, or not positive.
constexpr qint64 DefaultMaxFileSize = 256LL * 1024 * 1024;

// Any single value in the version file longer than this refuses the whole list.
constexpr qsizetype ValueCap = 2048;

const QString Caption = QStringLiteral("在线升级");
constexpr const char* StagingFolder = InstallPlan::StagingName;

// The version file as it came: [update] read without the settings reader's 127-byte buffer.
// Keys match without regard to case and the first of a repeated key counts; values are trimmed
// of blanks and one pair of quotes and kept as the file's GBK bytes.
QHash<QString, QByteArray> readVersionFile(const QString& path)
{
    QHash<QString, QByteArray> values;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return values;
    bool inSection = false;
    QByteArray text = f.readAll();
    // Without this, a UTF-8 byte order mark would stay glued to the first line, and a leading
    // "[update]" would not start with '['.
    if (text.startsWith("\xef\xbb\xbf"))
        text.remove(0, 3);
    for (QByteArray line : text.split('\n')) {
        // Trimming also drops the '\r' of CRLF line ends.
        line = line.trimmed();
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            // Any section header ends or starts the section; "[ Update ]" matches, while "[" with
            // no ']' (close is -1) or "[]" (close is 0) ends it.
            inSection = close > 0 && line.mid(1, close - 1).trimmed().toLower() == "update";
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        // Lines with no '=' and lines whose key would be empty (the '=' comes first) are skipped.
        if (!inSection || eq <= 0)
            continue;
        const QString key = QString::fromLatin1(line.left(eq).trimmed()).toLower();
        QByteArray value = line.mid(eq + 1).trimmed();
        // Only a matching pair is stripped: "\"abc\"" becomes abc, but "\"abc'" is kept as it
        // stands.
        if (value.size() >= 2 && ((value.startsWith('"') && value.endsWith('"')) || (value.startsWith('\'') && value.endsWith('\''))))
            value = value.mid(1, value.size() - 2);
        // The first occurrence wins, so a repeated key later in the file cannot override it.
        if (!values.contains(key))
            values.insert(key, value);
    }
    return values;
}

// GBK bytes that decode to characters and back to the same bytes.
bool isGbk(const QByteArray& bytes, QString& text)
{
    // The round trip rejects bytes that the codec would only map lossily, as well as undecodable
    // ones. The decoded text is written to `text` either way.
    text = AnsiCodec::toUnicode(bytes);
    return !text.contains(QChar::ReplacementCharacter) && AnsiCodec::fromUnicode(text) == bytes;
}

QString cleanName(const QString& raw)
{
    // With backslashes turned into slashes, "bin\..\x" meets the same ".." and absolute-path
    // checks as "bin/../x".
    QString name = raw;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name;
}

bool isPlainNumber(const QString& s)
{
    // At most 18 digits keeps toLongLong inside qint64, whose largest value has 19 digits, so a
    // listed size can never overflow.
    if (s.isEmpty() || s.size() > 18)
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The deepest existing folder on the way to path, resolved.
QString existingAncestor(const QString& path)
{
    // The loop climbs while the folder is missing and stops at the filesystem root, where
    // absolutePath returns itself. For example, "C:/app/new/sub/a.dll" with only C:/app present
    // gives C:/app, resolved through links by canonicalFilePath.
    QString p = QFileInfo(path).absolutePath();
    while (!QFileInfo::exists(p)) {
        const QString up = QFileInfo(p).absolutePath();
        if (up == p)
            break;
        p = up;
    }
    return QFileInfo(p).canonicalFilePath();
}

} // namespace

FrmUpdate::FrmUpdate(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmUpdate"));
    setWindowTitle(Caption);
    // Sizes are given in twips and converted to pixels by px, as is every geometry below.
    setFixedSize(px(4830), px(4140));

    LblTitle = new QLabel(QStringLiteral("检查升级文件"), this);
    LblTitle->setObjectName(QStringLiteral("LblTitle"));
    QFont title(QStringLiteral("楷体_GB2312"));
    title.setPointSize(14);
    title.setBold(true);
    LblTitle->setFont(title);
    LblTitle->setGeometry(px(240), px(120), px(4350), px(420));

    Label3 = new QLabel(QStringLiteral("按「版本检查」检验是否有可升级版本"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(px(240), px(600), px(4350), px(300));

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHeaderLabels({QStringLiteral("文件"), QStringLiteral("大小"), QStringLiteral("进度")});
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setGeometry(px(240), px(960), px(4350), px(1920));
    ListView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListView1->header()->resizeSection(0, px(1950));
    ListView1->header()->resizeSection(1, px(1050));

    Label2 = new QLabel(QStringLiteral("下载进度"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(px(240), px(3030), px(900), px(300));
    Label1 = new QFrame(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Label1->setGeometry(px(1140), px(3060), px(3450), px(255));
    Shape1 = new QFrame(Label1);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setAutoFillBackground(true);
    QPalette fill = Shape1->palette();
    fill.setColor(QPalette::Window, palette().color(QPalette::Highlight));
    Shape1->setPalette(fill);
    // The fill starts at zero width inside the sunken frame; setProgress widens it.
    Shape1->setGeometry(1, 1, 0, Label1->height() - 2);

    auto button = [this](const char* name, const QString& caption, int left) {
        auto* b = new FlatButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setCaption(caption);
        b->setGeometry(px(left), px(3600), px(1095), px(375));
        return b;
    };
    FlatBtnProxy = button("FlatBtnProxy", QStringLiteral("代理设置"), 1080);
    FlatBtnCheck = button("FlatBtnCheck", QStringLiteral("版本检查"), 2280);
    // Check, Next and Complete share one position; only one of them is shown at a time.
    FlatBtnDownload = button("FlatBtnDownload", QStringLiteral("下一步"), 2280);
    FlatBtnComplete = button("FlatBtnComplete", QStringLiteral("完成"), 2280);
    FlatBtnCancel = button("FlatBtnCancel", QStringLiteral("取消"), 3480);
    FlatBtnDownload->hide();
    FlatBtnComplete->hide();
    connect(FlatBtnProxy, &FlatButton::Click, this, &FrmUpdate::FlatBtnProxy_Click);
    connect(FlatBtnCheck, &FlatButton::Click, this, &FrmUpdate::FlatBtnCheck_Click);
    connect(FlatBtnDownload, &FlatButton::Click, this, &FrmUpdate::FlatBtnDownload_Click);
    connect(FlatBtnComplete, &FlatButton::Click, this, &FrmUpdate::FlatBtnComplete_Click);
    connect(FlatBtnCancel, &FlatButton::Click, this, &FrmUpdate::FlatBtnCancel_Click);

    DownLoad1 = new DownLoad(this);
    DownLoad1->setObjectName(QStringLiteral("DownLoad1"));
    DownLoad1->setDialogParent(this);
    // These three handlers only record results; onFinished reads them once the operation has
    // ended.
    connect(DownLoad1, &DownLoad::DLECode, this, [this](int code) { m_code = code; });
    connect(DownLoad1, &DownLoad::DLError, this, [this](const QString& text) { m_error = text; });
    connect(DownLoad1, &DownLoad::DLComplete, this, [this] { m_complete = true; });
    connect(DownLoad1, &DownLoad::Percent, this, &FrmUpdate::setProgress);
    connect(DownLoad1, &DownLoad::finished, this, [this] {
        // The next step starts once the control has unwound.
        QTimer::singleShot(0, this, &FrmUpdate::onFinished);
    });
}

FrmUpdate::~FrmUpdate() = default;

QString FrmUpdate::optionIni() const
{
    return OptionIniPath();
}

QString FrmUpdate::stagingFolder() const
{
    // Not "update": that is the name of this program in the same folder.
    return AppPaths::file(QString::fromLatin1(StagingFolder));
}

QString FrmUpdate::stagedPath(const Entry& e) const
{
    return QDir(stagingFolder()).filePath(e.name);
}

qint64 FrmUpdate::maxFileSize() const
{
    bool ok = false;
    // The value is re-read on every call, so an edit to the option file applies from the next
    // entry on.
    const qint64 v = clsINI().ReadIni(QStringLiteral("update"), QStringLiteral("maxsize"), optionIni()).toLongLong(&ok);
    return ok && v > 0 ? v : DefaultMaxFileSize;
}

// Equal strings are not newer, so an identical version counts as up to date.
bool FrmUpdate::isNewer(const QString& server, const QString& installed)
{
    // Code unit by code unit; a prefix sorts first ("6.10" is older than "6.9").
    return QString::compare(server, installed, Qt::CaseSensitive) > 0;
}

QString FrmUpdate::versionFileUrl(const QString& server)
{
    QString base = server.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/download/ver.txt");
}

// The checks run in order, and the first one that fails sets e.problem and returns. Only a fully
// passing entry gets its name replaced by the cleaned relative path, its sha256 lowercased, and
// expectedSize set.
void FrmUpdate::checkEntry(const QString& programFolder, Entry& e, qint64 maxSize)
{
    e.problem.clear();
    const QString raw = cleanName(e.name);
    for (QChar c : raw) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            e.problem = QStringLiteral("文件名含有控制字符");
            return;
        }
    }
    // This refuses "/x" as well as drive forms such as "C:x" or "C:/x".
    if (raw.startsWith(QLatin1Char('/')) || (raw.size() >= 2 && raw.at(1) == QLatin1Char(':'))) {
        e.problem = QStringLiteral("文件名不能是绝对路径");
        return;
    }
    // ".." is checked on the raw name before cleanPath, which would fold "a/../b" into "b" and
    // hide it.
    if (raw.split(QLatin1Char('/')).contains(QStringLiteral(".."))) {
        e.problem = QStringLiteral("文件名不能含有“..”");
        return;
    }
    const QString name = QDir::cleanPath(raw);
    // This catches names that clean to nothing or to "." (such as "./").
    if (name.isEmpty() || name == QLatin1String(".") || name.endsWith(QLatin1Char('/'))) {
        e.problem = QStringLiteral("文件名无效");
        return;
    }
    e.name = name;
    const QString lower = name.toLower();
    const QString first = lower.section(QLatin1Char('/'), 0, 0);
    // The book and every file made beside it (damaged and restore copies), the settings, the
    // user's layouts and the backups.
    static const QRegularExpression book(QStringLiteral("^post[^/]*\\.mdb[^/]*$"));
    // Matching is on the lowercased name. The book pattern allows no '/', so it covers top-level
    // names such as "post.mdb" or "Post2.mdb.bak" only.
    if (book.match(lower).hasMatch() || lower == QLatin1String("option.ini") || first == QLatin1String("ini")
        || first == QLatin1String("dbbackup")) {
        e.problem = QStringLiteral("不能替换用户的数据");
        return;
    }
    if (first == QLatin1String(StagingFolder) || first.startsWith(QLatin1String(".install"))) {
        e.problem = QStringLiteral("不能写入升级暂存文件夹");
        return;
    }
    // Inside the program folder also after links are followed.
    const QString root = QFileInfo(programFolder).canonicalFilePath();
    const QString target = QDir(programFolder).filePath(name);
    const QString ancestor = existingAncestor(target);
    // The ancestor must be the root itself or lie under root plus '/'. For example, "C:/app2" does
    // not pass for root "C:/app".
    if (root.isEmpty() || ancestor.isEmpty() || (ancestor != root && !ancestor.startsWith(root + QLatin1Char('/')))) {
        e.problem = QStringLiteral("文件不在程序文件夹内");
        return;
    }
    // A link to a folder is not refused here.
    if (QFileInfo(target).isDir() && !QFileInfo(target).isSymLink()) {
        e.problem = QStringLiteral("目标是一个文件夹");
        return;
    }
    const QUrl url(e.url, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        e.problem = QStringLiteral("下载地址无效（只接受 http 或 https）");
        return;
    }
    // A size that is not a plain number becomes -1, which skips both size comparisons against the
    // listed size later on.
    e.expectedSize = isPlainNumber(e.sizeText) ? e.sizeText.toLongLong() : -1;
    if (e.expectedSize > maxSize) {
        e.problem = QStringLiteral("文件太大");
        return;
    }
    // An empty value means no digest check. Otherwise it must be 64 hex digits in any case, and it
    // is stored lowercase to compare with the hex of the staged file's digest.
    if (!e.sha256.isEmpty()) {
        const QString h = e.sha256.toLower();
        const bool hex = h.size() == 64 && std::all_of(h.begin(), h.end(), [](QChar c) {
            return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
        });
        if (!hex) {
            e.problem = QStringLiteral("校验值无效");
            return;
        }
        e.sha256 = h;
    }
}

// This must run before each DownLoad call, so a previous operation's code, error or completion is
// never read as this one's.
void FrmUpdate::startOperation(Phase phase)
{
    m_phase = phase;
    m_code = 0;
    m_error.clear();
    m_complete = false;
}

// ---- check ----

void FrmUpdate::FlatBtnCheck_Click()
{
    // Ignored while any check or download step is running.
    if (m_phase != Phase::Idle)
        return;
    const QString ini = optionIni();
    clsINI settings;
    m_installed = settings.ReadIni(QStringLiteral("version"), QStringLiteral("ver"), ini);

    // The full load (default second argument), whose credentials are passed on, runs only when the
    // proxy state is on.
    ProxySettings proxy = ProxySettings::load(ini, false);
    DownLoad1->setCProxy(proxy.state != 0);
    if (proxy.state != 0) {
        proxy = ProxySettings::load(ini);
        DownLoad1->setCProxyUrl(proxy.url);
        DownLoad1->setCProxyPort(proxy.port);
        DownLoad1->setCPassWord(proxy.password);
        DownLoad1->setCUserName(proxy.name);
    }

    // A version file of an earlier check is never read again.
    if (!QDir().mkpath(stagingFolder()) || !InstallPlan::clearStaging(AppPaths::programFolder())) {
        checkFailed(QStringLiteral("升级暂存文件夹不能写入：") + QDir::toNativeSeparators(stagingFolder()));
        return;
    }
    // The built-in server is used when the option file names none.
    QString server = settings.ReadIni(QStringLiteral("update"), QStringLiteral("server"), ini);
    if (server.isEmpty())
        server = QString::fromUtf8(BuildInfo::UpdateServer);

    FlatBtnCheck->setEnabled(false);
    DownLoad1->setOnlineCheck(true);
    DownLoad1->setURL(versionFileUrl(server));
    // The phase is set before the request, so the `finished` it brings dispatches to the header
    // step.
    startOperation(Phase::CheckInfo);
    DownLoad1->GetFileInformation();
}

void FrmUpdate::onFinished()
{
    const Phase phase = m_phase;
    // A cancel wins over whatever phase has ended: staging is emptied and the window closes.
    if (m_cancelled) {
        m_phase = Phase::Idle;
        clearStaging();
        unloadWindow();
        return;
    }
    switch (phase) {
    case Phase::CheckInfo:
        if (m_code != 0) {
            checkFailed(m_error);
        } else if (DownLoad1->Filesize() > VersionFileCap) {
            // Cancel drops the request whose header was just read, so its body is never fetched.
            DownLoad1->Cancel();
            checkFailed(QStringLiteral("版本文件太大"));
        } else {
            startOperation(Phase::CheckBody);
            DownLoad1->setSaveLocation(QDir(stagingFolder()).filePath(QStringLiteral("ver.ini")));
            // The same DownLoad object reads the body of the request its header step sent.
            DownLoad1->DownLoadFile();
        }
        break;
    case Phase::CheckBody:
        checkFetched();
        break;
    case Phase::EntryInfo: {
        Entry& e = m_entries[m_current];
        const qint64 size = DownLoad1->Filesize();
        if (m_code != 0) {
            entryFailed(e, m_error);
        } else if (size > maxFileSize()) {
            DownLoad1->Cancel();
            entryFailed(e, QStringLiteral("文件太大"));
        } else if (e.expectedSize >= 0 && size != e.expectedSize) {
            DownLoad1->Cancel();
            entryFailed(e, QStringLiteral("文件大小不符（应为 %1 字节，服务器给出 %2 字节）").arg(e.expectedSize).arg(size));
        } else {
            startOperation(Phase::EntryBody);
            DownLoad1->setSaveLocation(stagedPath(e));
            DownLoad1->DownLoadFile();
        }
        break;
    }
    case Phase::EntryBody:
        entryFetched();
        break;
    case Phase::Idle:
        break;
    }
}

// Returns to the idle start with Check enabled again. A non-empty reason goes on a second line of
// the message.
void FrmUpdate::checkFailed(const QString& reason)
{
    m_phase = Phase::Idle;
    clearStaging();
    QString text = QStringLiteral("版本检查失败，没有取得升级信息！");
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    Dialogs::instance().message(this, text, MsgBox::OKOnly | MsgBox::Exclamation, Caption);
    FlatBtnCheck->setEnabled(true);
    emit stepDone();
}

void FrmUpdate::checkFetched()
{
    const QString verIni = QDir(stagingFolder()).filePath(QStringLiteral("ver.ini"));
    // Both the completion signal and the file on disk are required.
    if (!m_complete || !QFileInfo::exists(verIni)) {
        checkFailed(m_error);
        return;
    }
    m_phase = Phase::Idle;
    ListView1->clear();
    const QHash<QString, QByteArray> values = readVersionFile(verIni);
    // The version is decoded from GBK and trimmed; a missing key gives an empty string.
    const QString server = AnsiCodec::toUnicode(values.value(QStringLiteral("version"))).trimmed();
    if (server.isEmpty()) {
        checkFailed(QStringLiteral("版本文件中没有版本号"));
        return;
    }
    // Up to date: m_finished is set, so closing does not count as a cancel.
    if (!isNewer(server, m_installed)) {
        clearStaging();
        Dialogs::instance().message(this, QStringLiteral("你使用的是最新版本！！！"), MsgBox::OKOnly | MsgBox::Exclamation,
                                    Caption);
        m_finished = true;
        emit stepDone();
        unloadWindow();
        return;
    }
    m_serverVersion = server;
    Dialogs::instance().message(this, QStringLiteral("有新版本可升级！！！") + QStringLiteral("版本：") + server,
                                MsgBox::OKOnly | MsgBox::Exclamation, Caption);
    listEntries(values);
}

void FrmUpdate::listEntries(const QHash<QString, QByteArray>& values)
{
    const qint64 cap = maxFileSize();
    m_entries.clear();
    QStringList problems;
    QStringList names;
    // Entries the list cannot hold are not dropped without a word.
    static const QRegularExpression numbered(QStringLiteral("^file(\\d+)$"));
    // Any key like "file0" or "file11" with a value refuses the list. Only the first such key is
    // reported, because of the break.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QRegularExpressionMatch m = numbered.match(it.key());
        if (m.hasMatch() && !it.value().isEmpty() && (m.captured(1).toInt() < 1 || m.captured(1).toInt() > Entries)) {
            problems << QStringLiteral("清单超过 %1 个文件（%2）").arg(Entries).arg(it.key());
            break;
        }
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.value().size() > ValueCap) {
            problems << QStringLiteral("%1 的值太长").arg(it.key());
            break;
        }
    }
    // Gaps are allowed: a missing or empty fileN is simply skipped.
    for (int n = 1; n <= Entries; ++n) {
        Entry e;
        e.index = n;
        const QByteArray rawName = values.value(QStringLiteral("file%1").arg(n));
        if (rawName.isEmpty())
            continue;
        const bool gbkName = isGbk(rawName, e.name);
        e.sizeText = AnsiCodec::toUnicode(values.value(QStringLiteral("filesize%1").arg(n)));
        e.url = AnsiCodec::toUnicode(values.value(QStringLiteral("url%1").arg(n)));
        e.sha256 = AnsiCodec::toUnicode(values.value(QStringLiteral("sha256%1").arg(n)));
        // Keeps the name as written, for the list and the messages, before checkEntry replaces it
        // with the cleaned path.
        const QString shown = e.name;
        if (gbkName)
            checkEntry(AppPaths::programFolder(), e, cap);
        else
            e.problem = QStringLiteral("文件名不是有效的 GBK 文字");
        // Duplicates are compared after cleaning, so "a\b" and "a/b" collide. Names of refused
        // entries are still recorded.
        if (e.problem.isEmpty() && names.contains(e.name))
            e.problem = QStringLiteral("文件重复");
        names << e.name;

        auto* item = new QTreeWidgetItem(ListView1, {shown, e.sizeText, QString()});
        item->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
        // The row is stored so that setRowState can find the item later.
        e.row = ListView1->indexOfTopLevelItem(item);
        if (!e.problem.isEmpty()) {
            problems << QStringLiteral("%1：%2").arg(shown, e.problem);
            item->setText(2, QStringLiteral("不能升级"));
        }
        m_entries.append(e);
    }
    // An empty list with no other problem is itself refused.
    if (m_entries.isEmpty() && problems.isEmpty())
        problems << QStringLiteral("清单中没有升级文件");
    FlatBtnCheck->hide();
    FlatBtnComplete->hide();
    setProgress(0);
    // This removes the downloaded ver.ini.
    clearStaging();
    // On refusal, Check is already hidden and Next is never shown, so only Cancel and the proxy
    // button remain.
    if (!problems.isEmpty()) {
        // A version file that asks for anything unsafe is not followed at all.
        LblTitle->setText(QStringLiteral("升级文件下载"));
        Label3->setText(QStringLiteral("升级文件清单有误，不能升级"));
        Dialogs::instance().message(this, QStringLiteral("升级文件清单有误，本次不能升级：\n") + problems.join(QLatin1Char('\n')),
                                    MsgBox::OKOnly | MsgBox::Critical, Caption);
        emit stepDone();
        return;
    }
    FlatBtnDownload->show();
    FlatBtnDownload->setEnabled(true);
    LblTitle->setText(QStringLiteral("升级文件下载"));
    Label3->setText(QStringLiteral("按「下一步」下载升级文件"));
    emit stepDone();
}

// ---- download ----

void FrmUpdate::FlatBtnDownload_Click()
{
    // Refused entries would also keep Next hidden; this guard holds even if it is clicked anyway.
    const bool refused = std::any_of(m_entries.begin(), m_entries.end(), [](const Entry& e) { return !e.problem.isEmpty(); });
    if (m_phase != Phase::Idle || refused || m_cancelled)
        return;
    FlatBtnDownload->setEnabled(false);
    for (Entry& e : m_entries) {
        e.staged = false;
        e.digest.clear();
        setRowState(e, QString(), 2);
    }
    // Starting at -1 makes downloadNext begin with entry 0.
    m_current = -1;
    downloadNext();
}

void FrmUpdate::downloadNext()
{
    ++m_current;
    // Past the last entry, every entry has been staged and checked.
    if (m_current >= m_entries.size()) {
        m_phase = Phase::Idle;
        downloadsDone();
        return;
    }
    Entry& e = m_entries[m_current];
    setProgress(0);
    // Creates any subfolders an entry name carries, as in "bin/x.dll".
    if (!QDir().mkpath(QFileInfo(stagedPath(e)).absolutePath())) {
        entryFailed(e, QStringLiteral("升级暂存文件夹不能写入"));
        return;
    }
    DownLoad1->setURL(e.url);
    DownLoad1->setSaveLocation(stagedPath(e));
    startOperation(Phase::EntryInfo);
    DownLoad1->GetFileInformation();
}

void FrmUpdate::entryFetched()
{
    Entry& e = m_entries[m_current];
    if (!m_complete) {
        entryFailed(e, m_error.isEmpty() ? QStringLiteral("下载没有完成") : m_error);
        return;
    }
    const QString staged = stagedPath(e);
    const qint64 size = QFileInfo(staged).size();
    // The staged file must match both the header's length and, when known, the listed size.
    if (size != DownLoad1->Filesize() || (e.expectedSize >= 0 && size != e.expectedSize)) {
        entryFailed(e, QStringLiteral("文件大小不符"));
        return;
    }
    // An empty digest is treated as a read failure.
    e.digest = InstallPlan::fileDigest(staged);
    if (e.digest.isEmpty()) {
        entryFailed(e, QStringLiteral("下载的文件不能读取"));
        return;
    }
    // The digest's hex is lowercase, the same case checkEntry stored.
    if (!e.sha256.isEmpty() && QString::fromLatin1(e.digest.toHex()) != e.sha256) {
        entryFailed(e, QStringLiteral("文件校验值不符"));
        return;
    }
    e.staged = true;
    setRowState(e, QStringLiteral("完成"), 1);
    downloadNext();
}

void FrmUpdate::entryFailed(Entry& e, const QString& reason)
{
    // Staging is emptied, so a retry starts again from the first entry.
    m_phase = Phase::Idle;
    setRowState(e, QStringLiteral("失败"), 2);
    clearStaging();
    Dialogs::instance().message(this, QStringLiteral("下载失败：%1\n%2").arg(e.name, reason),
                                MsgBox::OKOnly | MsgBox::Exclamation, Caption);
    // Another try downloads everything again.
    FlatBtnDownload->setEnabled(true);
    emit stepDone();
}

void FrmUpdate::downloadsDone()
{
    FlatBtnDownload->hide();
    LblTitle->setText(QStringLiteral("配置升级文件"));
    Label3->setText(QStringLiteral("按「完成」配置升级文件"));
    FlatBtnComplete->show();
    FlatBtnComplete->setEnabled(true);
    // The main program is asked to close before Complete replaces its files.
    CloseMainProgram();
    emit stepDone();
}

void FrmUpdate::CloseMainProgram()
{
    // The channel name comes from the program folder. When no instance is running, nothing is
    // sent; a failed send is reported and the step still completes.
    const QString name = InstanceChannel::serverName(AppPaths::programFolder());
    if (!InstanceChannel::isRunning(name))
        return;
    if (!InstanceChannel::sendClose(name))
        Dialogs::instance().message(this, QStringLiteral("置入消息错误！"), MsgBox::OKOnly);
}

// ---- install ----

void FrmUpdate::FlatBtnComplete_Click()
{
    // Only once every entry has arrived and been checked.
    const bool allStaged = std::all_of(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.staged; });
    // Hidden Complete also refuses, so a stale click after backToCheck does nothing.
    if (m_phase != Phase::Idle || m_entries.isEmpty() || !allStaged || m_cancelled || FlatBtnComplete->isHidden())
        return;
    QList<InstallPlan::Item> items;
    for (const Entry& e : m_entries)
        items.append({e.name, e.digest});
    // The bytes installed are the bytes that were checked: the plan re-reads every staged file.
    const InstallPlan::Result result = InstallPlan::install(AppPaths::programFolder(), items, m_serverVersion);
    if (!result.ok) {
        // A nonzero error number gives the system's write-failure text; otherwise the plan's own
        // cause is shown with the file's native path.
        const QString why = result.error != 0
                                ? ErrorText::fileWriteFailure(result.file, result.error)
                                : QStringLiteral("%1：%2。").arg(QDir::toNativeSeparators(result.file), result.cause);
        Dialogs::instance().message(
            this, QStringLiteral("操作失败。\n%1\n原来的版本没有改变，请重新检查升级。").arg(why), MsgBox::OKOnly);
        // Returns to the first step; the list rows stay until the next check clears them.
        backToCheck();
        emit stepDone();
        return;
    }
    for (Entry& e : m_entries)
        e.installed = true;
    Dialogs::instance().message(this, QStringLiteral("升级完成！！！"), MsgBox::OKOnly | MsgBox::Exclamation,
                                QStringLiteral("升级"));
    m_finished = true;
    emit stepDone();
    unloadWindow();
}

void FrmUpdate::backToCheck()
{
    // Rows are reset before the entries are cleared, because setRowState finds rows through the
    // entries.
    for (const Entry& e : m_entries)
        setRowState(e, QString(), 2);
    m_entries.clear();
    FlatBtnComplete->hide();
    FlatBtnDownload->hide();
    FlatBtnCheck->show();
    FlatBtnCheck->setEnabled(true);
    LblTitle->setText(QStringLiteral("检查升级文件"));
    Label3->setText(QStringLiteral("按「版本检查」检验是否有可升级版本"));
    setProgress(0);
}

void FrmUpdate::clearStaging()
{
    // A failure is only logged; the step in progress carries on.
    if (!InstallPlan::clearStaging(AppPaths::programFolder()))
        qWarning("update: the staging folder %s could not be emptied", qPrintable(stagingFolder()));
}

// ---- the rest ----

void FrmUpdate::FlatBtnProxy_Click()
{
    // This stops a second dialog from opening while the first one's exec is running.
    if (m_proxyWindow)
        return;
    Frmproxy dialog(optionIni(), this);
    m_proxyWindow = &dialog;
    dialog.exec();
}

void FrmUpdate::FlatBtnCancel_Click()
{
    // If a transfer runs, it is stopped and onFinished closes the window. If a step is between
    // operations, its pending onFinished does. Only when idle does the window close at once.
    m_cancelled = true;
    if (DownLoad1->isBusy()) {
        // The window goes once the transfer has stopped.
        DownLoad1->Cancel();
        return;
    }
    if (m_phase != Phase::Idle)
        return; // the finished step is on its way and unloads the window
    unloadWindow();
}

void FrmUpdate::setProgress(int percent)
{
    // For example, an inner width of 200 pixels at 37 percent gives 74 pixels, by integer
    // division. Percentages outside 0–100 are clamped.
    const int inner = Label1->width() - 2;
    Shape1->setGeometry(1, 1, inner * qBound(0, percent, 100) / 100, Label1->height() - 2);
}

void FrmUpdate::setRowState(const Entry& e, const QString& text, int image)
{
    QTreeWidgetItem* item = ListView1->topLevelItem(e.row);
    if (!item)
        return;
    item->setText(2, text);
    // Image 1 shows the done mark; any other value shows the plain file icon.
    item->setIcon(0, style()->standardIcon(image == 1 ? QStyle::SP_DialogApplyButton : QStyle::SP_FileIcon));
}

void FrmUpdate::closeEvent(QCloseEvent* e)
{
    // m_unloaded lets the close() from unloadWindow through even while a phase is set.
    if (!m_unloaded && (DownLoad1->isBusy() || m_phase != Phase::Idle)) {
        // A close while a transfer runs is a cancel: the window goes once it has stopped.
        m_cancelled = true;
        if (DownLoad1->isBusy())
            DownLoad1->Cancel();
        e->ignore();
        return;
    }
    Form_Unload();
    e->accept();
}

void FrmUpdate::Form_Unload()
{
    // It runs once only, whether reached from a close or from unloadWindow.
    if (m_unloaded)
        return;
    m_unloaded = true;
    // Cancelled or closed: nothing staged stays behind.
    if (!m_finished)
        clearStaging();
    // After a finished upgrade, a proxy dialog still open is dismissed.
    if (m_finished && m_proxyWindow)
        m_proxyWindow->reject();
    emit unloaded();
}

void FrmUpdate::unloadWindow()
{
    // Form_Unload goes first, so the closeEvent raised by close() finds m_unloaded set and
    // accepts.
    Form_Unload();
    close();
}
