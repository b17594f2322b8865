/*
 * Installs a release as a crash-safe transaction under an exclusive flock on the staging folder.
 * install checks each staged file against its SHA-256 and keeps a hard link or copy of each target
 * it will replace under .install-old. It then durably writes .install-plan, renames the staged
 * files over their targets, writes the version into option.ini and removes the plan. For a
 * leftover plan, recoverLocked rolls forward when every file has its planned digest at its target
 * or in staging, and otherwise rolls back from the kept copies. The step hook reports each stage.
 */
#include "InstallPlan.h"

#include "DiskFile.h"
#include "ProfileFile.h"
#include "SafeFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QUrl>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace InstallPlan {
namespace {

// The plan and the kept copies both live inside the staging folder, so clearLocked removes them
// along with the staged files.
const QString PlanName = QStringLiteral(".install-plan");
const QString OldName = QStringLiteral(".install-old");
// The first line of every plan; readPlan rejects any file whose first line differs.
const QByteArray PlanHeader = "envprint install plan 1";

std::function<void(const QString&)>& hookSlot()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

void step(const QString& name)
{
    if (hookSlot())
        hookSlot()(name);
}

// One plan entry. hadOld means a target already existed and a copy of it was kept under the old
// folder.
struct Planned {
    QString name;
    QByteArray sha256;
    bool hadOld = false;
};

struct Paths {
    QString program;
    QString staging;
    QString plan;
    QString old;
    explicit Paths(const QString& programFolder)
        : program(programFolder), staging(QDir(programFolder).filePath(QString::fromLatin1(StagingName))),
          plan(QDir(staging).filePath(PlanName)), old(QDir(staging).filePath(OldName))
    {
    }
    QString target(const QString& name) const { return QDir(program).filePath(name); }
    QString staged(const QString& name) const { return QDir(staging).filePath(name); }
    QString kept(const QString& name) const { return QDir(old).filePath(name); }
};

QByteArray enc(const QString& path)
{
    return QFile::encodeName(path);
}

// The staging folder locked against a second installer; released on destruction.
class StagingLock {
public:
    // With wait false, LOCK_NB makes the constructor return at once, with held() false, when
    // another installer holds the lock. A folder that cannot be opened also leaves held() false.
    StagingLock(const QString& staging, bool wait)
    {
        m_fd = ::open(enc(staging).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0)
            return;
        int rc;
        do
            rc = ::flock(m_fd, LOCK_EX | (wait ? 0 : LOCK_NB));
        while (rc != 0 && errno == EINTR);
        m_held = rc == 0;
    }
    ~StagingLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool held() const { return m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};

bool exists(const QString& path, struct stat* st = nullptr)
{
    struct stat s {};
    // lstat does not follow links, so a symbolic link counts as present even when what it points
    // to is missing.
    const bool found = ::lstat(enc(path).constData(), &s) == 0;
    if (st)
        *st = s;
    return found;
}

QByteArray digestOf(const QString& path)
{
    struct stat st {};
    // Only regular files are hashed. A missing file, a folder or a link gives an empty digest,
    // which does not match a 32-byte SHA-256.
    if (!exists(path, &st) || !S_ISREG(st.st_mode))
        return {};
    return fileDigest(path);
}

void syncDirOf(const QString& path)
{
    DiskFile::syncFolder(QFileInfo(path).absolutePath());
}

// The mode a new file gets: the replaced file's, else executable for a program or script.
mode_t modeFor(const QString& staged, const QString& kept, bool hadOld)
{
    struct stat st {};
    // Unlike exists, stat follows links here. Only the permission bits (07777) of the kept file
    // are reused.
    if (hadOld && ::stat(enc(kept).constData(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 07777;
    QFile f(staged);
    QByteArray head;
    if (f.open(QIODevice::ReadOnly))
        head = f.read(4);
    // The first four bytes decide: an ELF header or a leading #! gives 0755, and anything else
    // gives 0644.
    return head.startsWith("\x7f" "ELF") || head.startsWith("#!") ? 0755 : 0644;
}

bool writePlan(const Paths& p, const QList<Planned>& items, const QString& version)
{
    // The plan is a header line, a version line, one tab-separated line per file (hex digest, 1 or
    // 0 for hadOld, name), then end. Percent-encoding keeps tabs, newlines and "/" out of the
    // fields, so bin/tool is written as bin%2Ftool.
    QByteArray text = PlanHeader + '\n';
    text += "version\t" + QUrl::toPercentEncoding(version) + '\n';
    for (const Planned& i : items)
        text += "file\t" + i.sha256.toHex() + '\t' + (i.hadOld ? '1' : '0') + '\t' + QUrl::toPercentEncoding(i.name) + '\n';
    text += "end\n";
    if (!SafeFile::writeAll(p.plan, text))
        return false;
    // Syncing the folder makes the plan's directory entry durable, not only its bytes.
    DiskFile::syncFolder(p.staging);
    return true;
}

bool readPlan(const Paths& p, QList<Planned>& items, QString& version)
{
    QFile f(p.plan);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = f.readAll().split('\n');
    // Even the shortest plan, a header followed by end, splits into three pieces, because of the
    // final newline.
    if (lines.size() < 3 || lines.first() != PlanHeader)
        return false;
    bool ended = false;
    for (const QByteArray& line : lines.mid(1)) {
        const QList<QByteArray> f = line.split('\t');
        // Anything after end, including the empty piece left by the final newline, is ignored. A
        // plan without end fails the read.
        if (f.first() == "end") {
            ended = true;
            break;
        }
        if (f.size() == 2 && f[0] == "version") {
            version = QString::fromUtf8(QByteArray::fromPercentEncoding(f[1]));
        } else if (f.size() == 4 && f[0] == "file" && f[1].size() == 64) {
            Planned i;
            i.sha256 = QByteArray::fromHex(f[1]);
            i.hadOld = f[2] == "1";
            i.name = QString::fromUtf8(QByteArray::fromPercentEncoding(f[3]));
            // A name that is empty, absolute or has a .. component fails the whole read.
            if (i.name.isEmpty() || i.name.startsWith(QLatin1Char('/')) || i.name.split(QLatin1Char('/')).contains(QStringLiteral("..")))
                return false;
            items << i;
        } else {
            return false;
        }
    }
    return ended;
}

bool removePlan(const Paths& p)
{
    // A plan that is already gone counts as removed.
    if (::unlink(enc(p.plan).constData()) != 0 && errno != ENOENT)
        return false;
    DiskFile::syncFolder(p.staging);
    return true;
}

// Puts a staged file in place; errno tells why not.
bool putInPlace(const Paths& p, const Planned& i)
{
    const QString target = p.target(i.name);
    const QString staged = p.staged(i.name);
    // The mode is set on the staged file before the rename, so the target appears with its final
    // permissions.
    if (::chmod(enc(staged).constData(), modeFor(staged, p.kept(i.name), i.hadOld)) != 0)
        return false;
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        // mkpath gives no cause, so errno is set to EACCES for the caller's message.
        errno = EACCES;
        return false;
    }
    // rename swaps the new file in as one step; syncing the folder afterwards makes the new entry
    // survive a crash.
    if (::rename(enc(staged).constData(), enc(target).constData()) != 0)
        return false;
    syncDirOf(target);
    return true;
}

bool writeVersion(const Paths& p, const QString& version)
{
    return ProfileFile::writeString(QStringLiteral("version"), QStringLiteral("ver"), version,
                                    QDir(p.program).filePath(QStringLiteral("option.ini")));
}

// Back to the old release from the kept copies; the plan goes once every file is back.
bool rollBack(const Paths& p, const QList<Planned>& items)
{
    bool ok = true;
    // Items are undone in the reverse of the order they were installed.
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        const QString target = p.target(it->name);
        if (it->hadOld) {
            const QString kept = p.kept(it->name);
            if (!exists(kept))
                continue; // never moved aside, so never replaced
            if (::rename(enc(kept).constData(), enc(target).constData()) != 0) {
                qWarning("install: cannot put back %s: %s", qPrintable(target), std::strerror(errno));
                ok = false;
                continue;
            }
            syncDirOf(target);
        } else if (exists(target) && digestOf(target) == it->sha256) {
            if (::unlink(enc(target).constData()) != 0) {
                qWarning("install: cannot remove %s: %s", qPrintable(target), std::strerror(errno));
                ok = false;
            }
            syncDirOf(target);
        }
    }
    // The plan stays when any file could not be restored, so a later recover tries again.
    return ok && removePlan(p);
}

bool rollForward(const Paths& p, const QList<Planned>& items, const QString& version)
{
    for (const Planned& i : items) {
        // Files already in place are skipped, so a roll-forward can be repeated after another
        // interruption.
        if (digestOf(p.target(i.name)) == i.sha256)
            continue;
        if (digestOf(p.staged(i.name)) != i.sha256 || !putInPlace(p, i))
            return false;
    }
    // The version is written before the plan is removed, so a crash between the two only repeats
    // the roll-forward.
    return writeVersion(p, version) && removePlan(p);
}

bool canRollForward(const Paths& p, const QList<Planned>& items)
{
    return std::all_of(items.begin(), items.end(), [&p](const Planned& i) {
        // Every item must have its planned bytes either at the target or still in staging; a
        // single miss makes recovery roll back.
        return digestOf(p.target(i.name)) == i.sha256 || digestOf(p.staged(i.name)) == i.sha256;
    });
}

bool clearLocked(const Paths& p)
{
    QDir dir(p.staging);
    bool ok = true;
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& e : entries) {
        // A link to a folder is removed as a link and not followed.
        const bool removed = e.isDir() && !e.isSymLink() ? QDir(e.absoluteFilePath()).removeRecursively()
                                                        : QFile::remove(e.absoluteFilePath());
        if (!removed) {
            qWarning("install: cannot remove %s", qPrintable(e.absoluteFilePath()));
            ok = false;
        }
    }
    return ok;
}

// Temporary files of an interrupted replacement (".NAME.new-XXXXXX") beside their targets.
void removeCrashLeftovers(const Paths& p)
{
    // Matches names such as .tool.new-a1B2c3: a dot, a name, .new- and then six letters or digits.
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.new-[A-Za-z0-9]{6}$"));
    const QString staging = QFileInfo(p.staging).absoluteFilePath();
    QDirIterator it(p.program, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f = it.nextFileInfo();
        // Files under the staging folder are skipped.
        if (f.absoluteFilePath().startsWith(staging + QLatin1Char('/')) || !pattern.match(f.fileName()).hasMatch())
            continue;
        if (!QFile::remove(f.absoluteFilePath()))
            qWarning("install: cannot remove %s", qPrintable(f.absoluteFilePath()));
    }
}

Recovery recoverLocked(const Paths& p)
{
    if (!exists(p.plan))
        return Recovery::Nothing;
    QList<Planned> items;
    QString version;
    // An unreadable plan is neither finished nor undone, because nothing then says which files it
    // covers.
    if (!readPlan(p, items, version)) {
        qWarning("install: the plan %s cannot be read", qPrintable(p.plan));
        return Recovery::Failed;
    }
    if (canRollForward(p, items)) {
        if (rollForward(p, items, version))
            return Recovery::RolledForward;
        // A failed roll-forward falls through to rolling back.
        qWarning("install: cannot finish the interrupted install: %s", std::strerror(errno));
    }
    return rollBack(p, items) ? Recovery::RolledBack : Recovery::Failed;
}

Result failure(const QString& file, const QString& cause)
{
    Result r;
    r.ok = false;
    r.file = file;
    r.cause = cause;
    return r;
}

Result failure(const QString& file, int error)
{
    Result r = failure(file, QString());
    r.error = error;
    return r;
}

// A write through a temporary file failed: a full disk is named as such.
Result writeFailure(const QString& file, const QString& folder, const QString& otherwise)
{
    const QStorageInfo disk(folder);
    // Less than 256 KiB free is reported as ENOSPC, whatever else the write reported.
    if (disk.isValid() && disk.bytesAvailable() < 256 * 1024)
        return failure(file, ENOSPC);
    return failure(file, otherwise);
}

} // namespace

void setStepHook(std::function<void(const QString&)> hook)
{
    hookSlot() = std::move(hook);
}

Result install(const QString& programFolder, const QList<Item>& items, const QString& version)
{
    const Paths p(programFolder);
    // Waits for any other installer holding the lock, whereas recover gives up with Busy.
    StagingLock lock(p.staging, true);
    if (!lock.held())
        return failure(QString::fromLatin1(StagingName), QStringLiteral("升级暂存文件夹不能使用"));
    // A leftover plan is finished or undone first; only a failure to do either stops this install.
    if (recoverLocked(p) == Recovery::Failed)
        return failure(QString::fromLatin1(StagingName), QStringLiteral("上次没有完成的升级不能恢复"));

    // Each failure exit empties the staging folder, kept copies included.
    auto abandon = [&p](const Result& r) {
        qWarning("install: %s: %s", qPrintable(r.file), r.error != 0 ? std::strerror(r.error) : qPrintable(r.cause));
        clearLocked(p);
        return r;
    };

    // Every staged file whole and durable, every old file kept aside, before the plan.
    QList<Planned> planned;
    for (const Item& item : items) {
        Planned i{item.name, item.sha256, false};
        const QString staged = p.staged(i.name);
        if (digestOf(staged) != i.sha256)
            return abandon(failure(i.name, QStringLiteral("下载的文件已损坏")));
        // The staged bytes are flushed before the plan names them, so a roll-forward after a crash
        // finds them whole.
        DiskFile::sync(staged);
        const QString target = p.target(i.name);
        struct stat st {};
        if (exists(target, &st)) {
            if (S_ISDIR(st.st_mode))
                return abandon(failure(i.name, QStringLiteral("目标是一个文件夹")));
            const QString kept = p.kept(i.name);
            if (!QDir().mkpath(QFileInfo(kept).absolutePath()))
                return abandon(failure(i.name, EACCES));
            // A hard link keeps the old file without copying it. When linking fails, only a
            // regular file is copied instead, and the link's errno is reported if the copy fails
            // too.
            if (::link(enc(target).constData(), enc(kept).constData()) != 0) {
                const int error = errno;
                if (!S_ISREG(st.st_mode) || !QFile::copy(target, kept))
                    return abandon(failure(i.name, error));
                DiskFile::sync(kept);
            }
            syncDirOf(kept);
            i.hadOld = true;
        }
        planned << i;
    }
    step(QStringLiteral("old"));
    // Before this point the program folder is unchanged. After it, a crash leaves a plan that
    // recover can act on.
    if (!writePlan(p, planned, version))
        return abandon(writeFailure(PlanName, p.staging, QStringLiteral("安装计划不能写入")));
    step(QStringLiteral("plan"));

    for (int n = 0; n < planned.size(); ++n) {
        if (!putInPlace(p, planned[n])) {
            const int error = errno;
            // rollBack also walks the items not yet replaced. For those, the kept copy is the old
            // file itself, and a new file that was never placed is simply absent.
            rollBack(p, planned);
            return abandon(failure(planned[n].name, error));
        }
        step(QStringLiteral("replaced:%1").arg(n + 1));
    }
    if (!writeVersion(p, version)) {
        rollBack(p, planned);
        return abandon(writeFailure(QStringLiteral("option.ini"), p.program, QStringLiteral("设置文件不能写入")));
    }
    step(QStringLiteral("version"));
    // A plan left behind at this point only makes a later recover find every file in place and
    // roll forward again.
    if (!removePlan(p)) {
        qWarning("install: the plan cannot be removed: %s", std::strerror(errno));
    }
    step(QStringLiteral("done"));
    clearLocked(p);
    return {};
}

Recovery recover(const QString& programFolder, bool clearStaging)
{
    const Paths p(programFolder);
    if (clearStaging)
        removeCrashLeftovers(p);
    if (!QFileInfo(p.staging).isDir())
        return Recovery::Nothing;
    StagingLock lock(p.staging, false);
    if (!lock.held())
        return Recovery::Busy;
    const Recovery r = recoverLocked(p);
    // Staging is emptied after any recovery that did something. After Nothing, it is emptied only
    // when clearStaging asks. After Failed it is kept.
    if (r != Recovery::Failed && (clearStaging || r != Recovery::Nothing))
        clearLocked(p);
    return r;
}

bool clearStaging(const QString& programFolder)
{
    const Paths p(programFolder);
    if (!QFileInfo(p.staging).isDir())
        return true;
    StagingLock lock(p.staging, true);
    // A plan means an interrupted install still needs its kept copies, so nothing is removed.
    if (!lock.held() || exists(p.plan))
        return false;
    return clearLocked(p);
}

QByteArray fileDigest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A read error while hashing gives an empty result, the same as a file that cannot be opened.
    if (!hash.addData(&f))
        return {};
    return hash.result();
}

} // namespace InstallPlan
