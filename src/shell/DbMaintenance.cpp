/*
 * Keeps the live post.mdb in the program folder openable and recoverable: opening at startup with
 * recovery dialogs, creating the book from the template, backup, restore and compaction. Each new
 * book file is written to a locked scratch file beside its target, then flushed and renamed over
 * the target, so the target is either the old file or the whole new one. removeDeadScratch and
 * RemoveLeftovers clear what interrupted runs left behind. The shared state is ModMain's DbConn
 * and PostRs: code that replaces the file calls CloseDatabase first and DbRestart afterwards.
 * failAt lets a hook set by setFailureHook make a named step throw.
 */
#include "DbMaintenance.h"

#include "AddressRecordset.h"
#include "Database.h"
#include "ErrorText.h"
#include "ModMain.h"
#include "clsINI.h"
#include "modFunction.h"

#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/DiskFile.h"
#include "platform/FileLock.h"
#include "platform/FileOps.h"
#include "platform/RuntimeError.h"
#include "platform/SqliteDb.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtDebug>

#include <filesystem>
#include <system_error>

namespace DbMaintenance {
namespace {

std::function<bool(const QString&)>& failureHook()
{
    // A function-local static, so the hook exists before any step consults it; it stays empty
    // until setFailureHook sets it.
    static std::function<bool(const QString&)> hook;
    return hook;
}

void failAt(const char* step)
{
    const QString name = QString::fromLatin1(step);
    // With no hook set, nothing happens; a hook that returns true for a name such as
    // "compact.vacuum" makes that step throw as a failure.
    if (failureHook() && failureHook()(name))
        throw RuntimeError(-2147467259L, QStringLiteral("DbMaintenance"), name + QStringLiteral(" failed"));
}

QString tip() { return QStringLiteral("提示"); }

void showFailed(QWidget* parent)
{
    Dialogs::instance().message(parent, QStringLiteral("操作失败"), MsgBox::OKOnly);
}

// "操作失败", and the cause when it is a known one (the technical text goes to the log).
void showFailed(QWidget* parent, const std::exception& e, const QString& what)
{
    // explain gives an empty text for an unrecognised cause, and then only the plain failure
    // message is shown.
    const QString cause = ErrorText::explain(e, what);
    if (cause.isEmpty())
        showFailed(parent);
    else
        Dialogs::instance().message(parent, QStringLiteral("操作失败。\n\n") + cause, MsgBox::OKOnly | MsgBox::Exclamation);
}

std::filesystem::path fsPath(const QString& p)
{
    // Native separators and UTF-16 keep names with non-ASCII characters intact on the way into
    // std::filesystem.
    return std::filesystem::path(QDir::toNativeSeparators(p).toStdU16String());
}

// Moves from over to, replacing to in one step.
void replaceFile(const QString& from, const QString& to)
{
    std::error_code ec;
    // The error_code overload reports failure in ec instead of throwing, so the failure becomes a
    // RuntimeError like the other steps.
    std::filesystem::rename(fsPath(from), fsPath(to), ec);
    if (ec)
        throw RuntimeError(-2147467259L, QStringLiteral("DbMaintenance"),
                           to + QStringLiteral(": ") + QString::fromStdString(ec.message()));
}

bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    // Canonical paths resolve links and ".." only for existing files; otherwise cleaned absolute
    // paths are compared, so a target that does not exist yet can still be matched against the
    // live book.
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

QString livePath() { return AppPaths::normalize(Database::defaultPath()); }

qint64 rowCount(SqliteDb& db, const char* table)
{
    SqliteStatement st = db.prepare(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)));
    // -1 when count returns no row.
    return st.step() ? st.column(0).toLongLong() : -1;
}

const char* const kJournalSuffixes[] = {"-journal", "-wal", "-shm"};

// Removes a database file and the journal files SQLite keeps beside it.
void removeWithJournals(const QString& file)
{
    // Failures are ignored; journals that are absent are the usual case.
    QFile::remove(file);
    for (const char* suffix : kJournalSuffixes)
        QFile::remove(file + QLatin1String(suffix));
}

[[noreturn]] void fail(const QString& why)
{
    throw RuntimeError(-2147467259L, QStringLiteral("DbMaintenance"), why);
}

// Scratch files: target, ".tmp", six letters or digits (and SQLite's journals beside them).
const QRegularExpression& scratchName()
{
    // Matches only the names scratchBeside makes for a target called post.mdb.
    static const QRegularExpression re(QStringLiteral("^post\\.mdb\\.tmp[A-Za-z0-9]{6}$"));
    return re;
}

// A new scratch file beside target, made empty and locked for as long as it is written: the
// clean-up of another run or copy leaves a locked one alone.
FileLock scratchBeside(const QString& target)
{
    // sizeof counts the terminating NUL, hence the - 1 below: 62 choices for each of the six
    // characters.
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = target + QStringLiteral(".tmp");
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
        FileLock scratch;
        // Held means this run created the file and owns its lock.
        if (scratch.create(name) == FileLock::Result::Held)
            return scratch;
        // When the name exists but is held elsewhere, another name is tried; when no file exists
        // at all, creation itself failed, so the function stops instead of trying 100 times.
        if (!QFileInfo::exists(name))
            fail(name + QStringLiteral(": cannot create"));
    }
    // Reached only after 100 names that were all in use.
    fail(target + QStringLiteral(": no free scratch name"));
}

// Only what SQLite's copy into a scratch file can start with: nothing yet, zeros (later pages
// written first), or a database header. A user's own file of that name stays.
bool looksLikeOurScratch(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // A short file gives fewer than 16 bytes, and an empty file counts as ours because 0 zeros
    // equals size 0; the header literal includes its terminating NUL, making 16 bytes.
    const QByteArray head = f.read(16);
    return head == QByteArray("SQLite format 3", 16) || head.count('\0') == head.size();
}

void removeLeftover(const QString& path, bool removed)
{
    if (removed)
        qInfo("Removed the leftover %s", qUtf8Printable(path));
    else if (QFileInfo::exists(path))
        qWarning("Cannot remove the leftover %s", qUtf8Printable(path));
}

// Removes the scratch files in folder that an interrupted run left: those that no live run
// holds (a run writing one keeps it locked), and journals whose scratch file is gone. In a
// folder of the user's (ours false) only files whose start shows they are ours.
void removeDeadScratch(const QString& folder, bool ours)
{
    const QDir dir(folder);
    // Hidden and System files are listed too. The names are listed once, but the second pass
    // checks existence again, so it also catches journals whose scratch file the first pass just
    // removed.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!scratchName().match(name).hasMatch())
            continue;
        const QString path = dir.filePath(name);
        if (!ours && !looksLikeOurScratch(path))
            continue;
        // removeIfFree removes only a file that no run holds locked.
        removeLeftover(path, FileLock::removeIfFree(path));
    }
    for (const QString& name : names) {
        for (const char* suffix : kJournalSuffixes) {
            if (!name.endsWith(QLatin1String(suffix)))
                continue;
            // Example: "post.mdb.tmpAb12Cd-wal" gives the owner "post.mdb.tmpAb12Cd".
            const QString owner = name.chopped(int(qstrlen(suffix)));
            if (scratchName().match(owner).hasMatch() && !QFileInfo::exists(dir.filePath(owner)))
                removeLeftover(dir.filePath(name), QFile::remove(dir.filePath(name)));
        }
    }
}

// Puts the checked file scratch in place of target: journals left beside target belong to
// the old file and must not be applied to the new one.
void putInPlace(const QString& scratch, const QString& target)
{
    // The content is made durable before the rename exposes it under the target's name.
    if (!DiskFile::sync(scratch))
        fail(scratch + QStringLiteral(": cannot flush"));
    // Removed before the rename, so the new file never meets the old file's journal.
    for (const char* suffix : kJournalSuffixes)
        QFile::remove(target + QLatin1String(suffix));
    replaceFile(scratch, target);
    // Syncing the folder makes the rename itself durable.
    DiskFile::syncFolder(QFileInfo(target).absolutePath());
}

// Copies the database source through SQLite (rows still in a -wal beside it come along) into
// a scratch file beside target, checks the copy and puts it in place of target. On failure
// target is untouched and the scratch file is gone.
void installCopy(const QString& source, const QString& target, const char* step)
{
    // held keeps the scratch file locked until this function returns, so a clean-up running
    // meanwhile leaves it alone.
    const FileLock held = scratchBeside(target);
    const QString scratch = held.path();
    try {
        {
            // The inner scope closes the source connection before the copy is checked.
            SqliteDb from(source, SqliteDb::Mode::ReadOnly);
            from.backupTo(scratch);
        }
        failAt(step);
        QString why;
        if (QFileInfo(scratch).size() <= 0)
            fail(scratch + QStringLiteral(": empty copy"));
        // The copy passes the full schema and page check before it can replace target; replaceFile
        // is the last step, so any earlier throw leaves target as it was.
        if (!Database::isValidFile(scratch, &why))
            fail(scratch + QStringLiteral(": ") + why);
        putInPlace(scratch, target);
    } catch (...) {
        removeWithJournals(scratch);
        throw;
    }
}

// Writes a snapshot of the live database to target through a scratch file beside it.
void snapshotTo(const QString& target)
{
    const FileLock held = scratchBeside(target);
    const QString scratch = held.path();
    try {
        failAt("backup.copy");
        ModMain& m = ModMain::get();
        // When the open connection is on the live book, the snapshot is read through that
        // connection; otherwise a separate read-only connection reads the file.
        if (m.DbConn && m.DbConn->isOpen() && sameFile(m.DbConn->path(), livePath())) {
            m.DbConn->backupTo(scratch);
        } else {
            SqliteDb source(livePath(), SqliteDb::Mode::ReadOnly);
            source.backupTo(scratch);
        }
        if (!DiskFile::sync(scratch))
            fail(scratch + QStringLiteral(": cannot flush"));
        replaceFile(scratch, target);
        DiskFile::syncFolder(QFileInfo(target).absolutePath());
    } catch (...) {
        removeWithJournals(scratch);
        throw;
    }
}

Result backupInto(const QString& folderText, FileOps::Overwrite mode, QWidget* parent)
{
    // Trimmed before normalising, so surrounding spaces do not become part of the folder name.
    const QString folder = AppPaths::normalize(folderText.trimmed());
    const QString target = QDir(folder).filePath(QStringLiteral("post.mdb"));
    try {
        // A backup into the program folder would land on the live book itself.
        if (sameFile(target, livePath())) {
            qWarning("Backup into %s refused: that is the book itself", qUtf8Printable(folder));
            Dialogs::instance().message(parent, intoProgramFolderText(), MsgBox::OKOnly | MsgBox::Exclamation, tip());
            return Result::Refused;
        }
        if (!QFileInfo(livePath()).isFile()) {
            qWarning("Backup into %s: no %s", qUtf8Printable(folder), qUtf8Printable(livePath()));
            showFailed(parent);
            return Result::Failed;
        }
        // Silent mode (the exit backup) replaces an existing post.mdb without asking.
        if (QFileInfo::exists(target) && mode == FileOps::Overwrite::Ask) {
            const int answer = Dialogs::instance().message(parent, FileOps::overwriteQuestion(target),
                                                           MsgBox::YesNo | MsgBox::Question,
                                                           QStringLiteral("确认文件替换"));
            if (answer != MsgBox::Yes)
                return Result::Nothing;
        }
        // mkpath also returns true when the folder already exists.
        if (!QDir().mkpath(folder))
            throw RuntimeError(-2147467259L, QStringLiteral("DbMaintenance"), folder);
        // What an interrupted backup into this folder left.
        removeDeadScratch(folder, false);
        snapshotTo(target);
        return Result::Done;
    } catch (const std::exception& e) {
        showFailed(parent, e, QStringLiteral("Backup into ") + folder);
        return Result::Failed;
    }
}

// Copies the book at source to target through a scratch file beside it: through SQLite, or
// byte for byte when SQLite cannot read it (a damaged book is kept as it is).
void copyBookTo(const QString& source, const QString& target)
{
    const FileLock held = scratchBeside(target);
    const QString scratch = held.path();
    try {
        try {
            SqliteDb from(source, SqliteDb::Mode::ReadOnly);
            from.backupTo(scratch);
        } catch (const SqliteError& e) {
            // A full disk is rethrown, because a byte copy into the same folder needs the same
            // space.
            if (ErrorText::causeOf(e) == ErrorText::Cause::DiskFull)
                throw;
            qWarning("%s read byte for byte: %s", qUtf8Printable(source), qUtf8Printable(e.description()));
            QFile in(source), out(scratch);
            if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                fail(scratch + QStringLiteral(": cannot copy"));
            while (!in.atEnd()) {
                // Copied in chunks of 1 MiB.
                const QByteArray chunk = in.read(1 << 20);
                // An empty chunk before the end of the file means the read failed.
                if (chunk.isEmpty() || out.write(chunk) != chunk.size())
                    fail(scratch + QStringLiteral(": ") + (chunk.isEmpty() ? in.errorString() : out.errorString()));
            }
            // Comparing sizes catches a write that stopped short.
            if (!out.flush() || out.size() != in.size())
                fail(scratch + QStringLiteral(": short copy"));
        }
        // Unlike installCopy, no validity check runs here: a damaged book is kept as it was read.
        putInPlace(scratch, target);
    } catch (...) {
        removeWithJournals(scratch);
        throw;
    }
}

// Keeps the book a restore replaces as dbbackup/post-before-restore-<time>.mdb (a name the
// restore window takes); returns that path.
QString keepReplacedBook(const QString& live)
{
    const QString folder = AppPaths::file(QStringLiteral("dbbackup"));
    if (!QDir().mkpath(folder))
        fail(folder + QStringLiteral(": cannot create"));
    const QString stem = QDir(folder).filePath(
        QStringLiteral("post-before-restore-%1").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"))));
    QString kept = stem + QStringLiteral(".mdb");
    // Two runs within the same second give "...-2.mdb", then "-3", and so on.
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = stem + QStringLiteral("-%1.mdb").arg(n);
    // A failure throws here, before anything touches the live book.
    copyBookTo(live, kept);
    return kept;
}

// The name a damaged post.mdb is kept under: the restore window takes it (it ends in "mdb").
QString keptName()
{
    // The name carries the time to the second, e.g. post-damaged-<yyyyMMddhhmmss>.mdb in the
    // program folder.
    return AppPaths::file(QStringLiteral("post-damaged-%1.mdb")
                              .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"))));
}

// Moves the damaged book (and a journal of it) aside under kept.
bool keepDamaged(const QString& path, const QString& kept, QWidget* parent)
{
    // QFile::rename fails when kept already exists, so an existing file is never replaced.
    if (QFile::rename(path, kept)) {
        if (QFileInfo::exists(path + QStringLiteral("-journal")))
            QFile::rename(path + QStringLiteral("-journal"), kept + QStringLiteral("-journal"));
        return true;
    }
    qWarning("Cannot rename %s to %s", qUtf8Printable(path), qUtf8Printable(kept));
    Dialogs::instance().message(parent, QStringLiteral("无法给损坏的地址数据库 post.mdb 改名，程序将退出。"),
                                MsgBox::OKOnly | MsgBox::Critical, tip());
    return false;
}

void putBack(const QString& kept, const QString& path)
{
    // Only when path is free again, so a book already in its place is never overwritten; the
    // journal follows only when the book itself moved back.
    if (!QFileInfo::exists(path) && QFile::rename(kept, path) && QFileInfo::exists(kept + QStringLiteral("-journal")))
        QFile::rename(kept + QStringLiteral("-journal"), path + QStringLiteral("-journal"));
}

bool newBook(QWidget* parent)
{
    try {
        // CreateFromTemplate refuses when post.mdb exists and throws on any failed step.
        CreateFromTemplate();
        return true;
    } catch (const std::exception& e) {
        qWarning("Cannot make a new post.mdb: %s", e.what());
        Dialogs::instance().message(parent, QStringLiteral("无法新建地址数据库，程序将退出。"),
                                    MsgBox::OKOnly | MsgBox::Critical, tip());
        return false;
    }
}

void warnReadOnly(QWidget* parent)
{
    // Both must be writable: the folder also holds the settings file and SQLite's journal files.
    const QFileInfo book(livePath()), folder(AppPaths::programFolder());
    if (book.isWritable() && folder.isWritable())
        return;
    // Names the first read-only one: the book when it is read-only, otherwise the folder.
    qWarning("Read-only: %s %s", qUtf8Printable(book.isWritable() ? folder.absoluteFilePath() : book.absoluteFilePath()),
             book.isWritable() ? "(folder)" : "(book)");
    Dialogs::instance().message(parent,
                                QStringLiteral("程序目录或地址数据库 post.mdb 是只读的，对地址和设置的修改将无法保存。\n\n"
                                               "请检查程序目录的写入权限。"),
                                MsgBox::OKOnly | MsgBox::Exclamation, tip());
}

} // namespace

void CreateFromTemplate()
{
    const QString live = livePath();
    // An existing book is never overwritten by the template.
    if (QFileInfo::exists(live))
        fail(live + QStringLiteral(": file exists"));
    const QString shipped = Database::templatePath();
    if (!QFileInfo(shipped).isFile())
        fail(shipped + QStringLiteral(": no template"));
    // installCopy validates the copy before it becomes post.mdb.
    installCopy(shipped, live, "create.copy");
    // ExitBackup reads this flag so the fresh, empty book does not replace an older backup.
    ModMain::get().BookCreatedThisRun = true;
}

bool OpenAtStartup(const std::function<QString()>& choose, QWidget* parent)
{
    ModMain& m = ModMain::get();
    const QString path = livePath();
    // Each repair attempt loops back to open; the loop leaves only with true after a successful
    // open, or false when the user declines or a step fails.
    for (;;) {
        try {
            m.DbConn = Database::open(path);
            warnReadOnly(parent);
            return true;
        } catch (const std::exception& e) {
            qWarning("Cannot open %s: %s", qUtf8Printable(path), e.what());
        }
        QString why;
        // The file is examined again to tell why open threw.
        const Database::OpenFault fault = Database::openFault(path, &why);
        qWarning("%s", qUtf8Printable(why));
        Dialogs& d = Dialogs::instance();
        if (fault == Database::OpenFault::Locked) {
            const int answer = d.message(parent,
                                         QStringLiteral("地址数据库 post.mdb 正被其他程序使用，暂时无法打开。\n\n"
                                                        "请关闭使用它的程序后点“重试”，或点“取消”退出本程序。"),
                                         MsgBox::RetryCancel | MsgBox::Exclamation, tip());
            if (answer == MsgBox::Retry)
                continue;
            return false;
        }
        if (fault == Database::OpenFault::Missing) {
            if (d.message(parent, QStringLiteral("程序目录中没有地址数据库 post.mdb。\n\n是否新建一个空的地址数据库？"),
                          MsgBox::YesNo | MsgBox::Exclamation, tip()) != MsgBox::Yes
                || !newBook(parent))
                return false;
            // After a new book is made, the next pass opens it.
            continue;
        }
        // Computed once, so the name shown in the dialog is the name used.
        const QString kept = keptName();
        if (d.message(parent, QStringLiteral("地址数据库 post.mdb 已损坏，无法打开。\n\n是否从备份恢复？"),
                      MsgBox::YesNo | MsgBox::Exclamation, tip()) == MsgBox::Yes) {
            // An empty choice or no chooser falls through to the offer of a new book.
            const QString chosen = AppPaths::normalize((choose ? choose() : QString()).trimmed());
            if (!chosen.isEmpty()) {
                // Checked before the damaged file is moved, so a refused choice changes nothing
                // and the loop asks again.
                if (!Database::isValidFile(chosen)) {
                    d.message(parent, QStringLiteral("没有可用的数据库!!!"), MsgBox::Exclamation, tip());
                    continue;
                }
                if (!keepDamaged(path, kept, parent))
                    return false;
                // The live file was moved aside, so InstallDatabase keeps no copy; on failure the
                // damaged file returns and the next pass reports it again.
                if (InstallDatabase(chosen, parent) != Result::Done)
                    putBack(kept, path);
                continue;
            }
        }
        if (d.message(parent,
                      QStringLiteral("是否新建一个空的地址数据库？损坏的文件将改名为 %1 保留。")
                          .arg(QFileInfo(kept).fileName()),
                      MsgBox::YesNo | MsgBox::Exclamation, tip()) != MsgBox::Yes)
            return false;
        if (!keepDamaged(path, kept, parent))
            return false;
        // On failure the damaged book is put back under its own name before quitting.
        if (!newBook(parent)) {
            putBack(kept, path);
            return false;
        }
    }
}

void setFailureHook(std::function<bool(const QString& step)> fail)
{
    failureHook() = std::move(fail);
}

QString openFailedText(const QString& path)
{
    return QStringLiteral("无法打开数据库文件 %1 ，请从备份恢复数据库。").arg(QDir::toNativeSeparators(path));
}

void LoadSortSettings()
{
    ModMain& m = ModMain::get();
    // 0 when the key is absent.
    m.SortByColumn = m.Ini.ReadInt(QStringLiteral("sort"), QStringLiteral("value"), OptionIniPath(), 0);
    m.SortColumnName = m.Ini.ReadIni(QStringLiteral("sort"), QStringLiteral("name"), OptionIniPath());
}

void CloseDatabase()
{
    ModMain& m = ModMain::get();
    // The recordset was built on this connection, so it is released before the connection is
    // closed.
    m.PostRs.reset();
    if (m.DbConn)
        m.DbConn->close();
    m.DbConn.reset();
}

bool OpenDatabase(QWidget* parent)
{
    ModMain& m = ModMain::get();
    // Any old connection is closed before the file is reopened.
    CloseDatabase();
    const QString path = livePath();
    try {
        auto db = Database::open(path);
        // Both objects are built before either member is set, so a throw leaves DbConn and PostRs
        // both empty instead of half set.
        auto rs = std::make_shared<AddressRecordset>(db, m.SortByColumn, m.SortColumnName);
        m.DbConn = std::move(db);
        m.PostRs = std::move(rs);
        return true;
    } catch (const std::exception&) {
        Dialogs::instance().message(parent, openFailedText(path), MsgBox::Exclamation, tip());
        return false;
    }
}

bool DbRestart(QWidget* parent)
{
    const bool ok = OpenDatabase(parent);
    // Exceptions from the callback are swallowed, so the result reflects only the reopen.
    if (ModMain::get().OnDbRestart) {
        try {
            ModMain::get().OnDbRestart();
        } catch (const std::exception&) {
        }
    }
    return ok;
}

Result InstallDatabase(const QString& file, QWidget* parent)
{
    const QString source = AppPaths::normalize(file.trimmed());
    // Validated before anything touches the live book.
    if (!Database::isValidFile(source)) {
        Dialogs::instance().message(parent, QStringLiteral("没有可用的数据库!!!"), MsgBox::Exclamation, tip());
        return Result::Refused;
    }
    const QString live = livePath();
    QString kept;
    // When the source is the live book itself, no copy is made and success is still reported.
    if (!sameFile(source, live)) {
        if (QFileInfo::exists(live)) {
            try {
                kept = keepReplacedBook(live);
            } catch (const std::exception& e) {
                const QString cause = ErrorText::explain(e, QStringLiteral("Keeping ") + live + QStringLiteral(" before the restore"));
                Dialogs::instance().message(
                    parent, QStringLiteral("操作失败。\n\n无法在 dbbackup 中保留当前的地址数据库，恢复没有进行。") +
                                (cause.isEmpty() ? QString() : QStringLiteral("\n") + cause),
                    MsgBox::OKOnly | MsgBox::Exclamation);
                return Result::Failed;
            }
        }
        try {
            installCopy(source, live, "restore.copy");
        } catch (const std::exception& e) {
            if (!kept.isEmpty())
                QFile::remove(kept); // the book in place is the one it kept
            showFailed(parent, e, QStringLiteral("Restore from ") + source);
            return Result::Failed;
        }
    }
    QString text = QStringLiteral("数据恢复成功!");
    if (!kept.isEmpty())
        text += QStringLiteral("\n\n原来的地址数据库已保存为：\n") + QDir::toNativeSeparators(kept);
    Dialogs::instance().message(parent, text, MsgBox::Exclamation, tip());
    return Result::Done;
}

Result RestoreFrom(const QString& restorePath, QWidget* parent)
{
    if (restorePath.trimmed().isEmpty())
        return Result::Nothing;
    // Checked before anything is closed: a refused file changes nothing.
    if (!Database::isValidFile(AppPaths::normalize(restorePath.trimmed()))) {
        Dialogs::instance().message(parent, QStringLiteral("没有可用的数据库!!!"), MsgBox::Exclamation, tip());
        return Result::Refused;
    }
    // The live book is closed while it is replaced, and DbRestart reopens it even after a failure,
    // so the program is back on either the new book or the untouched old one.
    CloseDatabase();
    const Result r = InstallDatabase(restorePath, parent);
    DbRestart(parent);
    return r;
}

Result RestoreMissing(const std::function<QString()>& choose, QWidget* parent)
{
    if (FileInFolder(AppPaths::programFolder(), QStringLiteral("post.mdb")))
        return Result::Nothing;
    const QString chosen = choose ? choose() : QString();
    if (chosen.trimmed().isEmpty())
        return Result::Nothing;
    return InstallDatabase(chosen, parent);
}

int CompactDb(const QString& path, QWidget* parent)
{
    const QString target = AppPaths::normalize(path);
    // A fixed scratch name in the program folder; any earlier file of that name is removed first.
    const QString scratch = AppPaths::file(QStringLiteral("post1.mdb"));
    CloseDatabase();
    try {
        removeWithJournals(scratch);
        // Row counts of the four tables before compaction, compared with the copy afterwards.
        qint64 before[4] = {};
        const char* tables[4] = {"post", "users", "pcode", "prnted"};
        {
            if (!QFileInfo(target).isFile())
                throw RuntimeError(-2147467259L, QStringLiteral("DbMaintenance"), target);
            SqliteDb source(target, SqliteDb::Mode::ReadWrite);
            for (int i = 0; i < 4; ++i)
                before[i] = rowCount(source, tables[i]);
            failAt("compact.vacuum");
            // VACUUM INTO writes a compacted copy to the bound file name and leaves the source
            // unchanged; that file must not exist, hence the earlier removal.
            source.exec(QStringLiteral("VACUUM INTO ?"), {scratch});
        }
        {
            failAt("compact.check");
            SqliteDb copy(scratch, SqliteDb::Mode::ReadOnly);
            QString why;
            if (!Database::hasValidSchema(copy, &why))
                throw RuntimeError(-2147467259L, QStringLiteral("DbMaintenance"), why);
            // A copy that differs from the source in any table's count is refused before it can
            // replace target.
            for (int i = 0; i < 4; ++i)
                if (rowCount(copy, tables[i]) != before[i])
                    throw RuntimeError(-2147467259L, QStringLiteral("DbMaintenance"),
                                       QStringLiteral("rows lost in %1").arg(QLatin1String(tables[i])));
        }
        failAt("compact.replace");
        putInPlace(scratch, target);
    } catch (const std::exception& e) {
        qWarning("Compaction of %s failed: %s", qUtf8Printable(target), e.what());
        removeWithJournals(scratch);
        showFailed(parent);
        // 1 for failure, 0 for success; CompactDatabase maps these to Failed and Done.
        return 1;
    }
    Dialogs::instance().message(parent, QStringLiteral("压缩数据库成功!!!"), MsgBox::Exclamation, tip());
    return 0;
}

Result CompactDatabase(QWidget* parent)
{
    const int rc = CompactDb(livePath(), parent);
    // Reopens after both success and failure, because CompactDb closed the book.
    DbRestart(parent);
    return rc == 0 ? Result::Done : Result::Failed;
}

Result BackupDatabase(const QString& folder, QWidget* parent)
{
    if (folder.trimmed().isEmpty()) {
        Dialogs::instance().message(parent, QStringLiteral("请选择或创建需要备份的路径"), MsgBox::Critical,
                                    QStringLiteral("路径"));
        return Result::Refused;
    }
    // A relative folder is refused after normalising.
    if (QDir::isRelativePath(AppPaths::normalize(folder.trimmed()))) {
        Dialogs::instance().message(parent,
                                    QStringLiteral("备份路径必须是完整的文件夹路径（以 / 开头），请重新选择。"),
                                    MsgBox::Critical, QStringLiteral("路径"));
        return Result::Refused;
    }
    const Result r = backupInto(folder, FileOps::Overwrite::Ask, parent);
    if (r == Result::Done)
        Dialogs::instance().message(parent, QStringLiteral("数据备份成功!"), MsgBox::Exclamation, tip());
    return r;
}

Result ExitBackup(QWidget* parent)
{
    const QString folder = AppPaths::file(QStringLiteral("dbbackup"));
    // Skipped when the book was made new in this run and a backup exists, so an empty book never
    // replaces an older backup.
    if (ModMain::get().BookCreatedThisRun && QFileInfo::exists(QDir(folder).filePath(QStringLiteral("post.mdb")))) {
        qWarning("Exit backup skipped: post.mdb was made new in this run; the older backup stays");
        return Result::Nothing;
    }
    return backupInto(folder, FileOps::Overwrite::Silent, parent);
}

QString intoProgramFolderText()
{
    return QStringLiteral("不能备份到程序目录：那里的 post.mdb 就是正在使用的地址数据库。\n\n请选择其他文件夹（例如程序目录下的 dbbackup）。");
}

void RemoveLeftovers()
{
    // Scratch files of this program: post.mdb.tmpXXXXXX that no live run holds (another
    // program folder's copy may be backing up into dbbackup), post1.mdb (only this folder's
    // compaction, and no other copy of this folder runs), and earlier versions' file copies
    // (post.mdb.XXXXXX); six lower-case letters are a user's own name ("post.mdb.backup") and stay.
    static const QRegularExpression older(
        QStringLiteral("^(post\\.mdb\\.[A-Za-z0-9]{6}|post1\\.mdb)(-journal|-wal|-shm)?$"));
    static const QRegularExpression word(QStringLiteral("^post\\.mdb\\.[a-z]{6}$"));
    for (const QString& folder : {AppPaths::programFolder(), AppPaths::file(QStringLiteral("dbbackup"))}) {
        // ours is true here: every matching scratch file that no run holds is removed, whatever it
        // starts with.
        removeDeadScratch(folder, true);
        const QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
            // Example: "post.mdb.Ab12cd" and "post1.mdb-wal" are removed, while "post.mdb.backup"
            // also matches word and stays.
            if (!older.match(name).hasMatch() || word.match(name).hasMatch())
                continue;
            removeLeftover(dir.filePath(name), QFile::remove(dir.filePath(name)));
        }
    }
}

} // namespace DbMaintenance
