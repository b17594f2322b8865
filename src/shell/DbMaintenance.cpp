#include "DbMaintenance.h"

#include "AddressRecordset.h"
#include "Database.h"
#include "ModMain.h"
#include "clsINI.h"
#include "modFunction.h"

#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/RuntimeError.h"
#include "platform/SqliteDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace DbMaintenance {
namespace {

std::function<bool(const QString&)>& failureHook()
{
    static std::function<bool(const QString&)> hook;
    return hook;
}

void failAt(const char* step)
{
    const QString name = QString::fromLatin1(step);
    if (failureHook() && failureHook()(name))
        throw RuntimeError(-2147467259L, QStringLiteral("DbMaintenance"), name + QStringLiteral(" failed"));
}

QString tip() { return QStringLiteral("提示"); }

void showFailed(QWidget* parent)
{
    Dialogs::instance().message(parent, QStringLiteral("操作失败"), MsgBox::OKOnly);
}

std::filesystem::path fsPath(const QString& p)
{
    return std::filesystem::path(QDir::toNativeSeparators(p).toStdU16String());
}

// Moves from over to, replacing to in one step.
void replaceFile(const QString& from, const QString& to)
{
    std::error_code ec;
    std::filesystem::rename(fsPath(from), fsPath(to), ec);
    if (ec)
        throw RuntimeError(-2147467259L, QStringLiteral("DbMaintenance"),
                           to + QStringLiteral(": ") + QString::fromStdString(ec.message()));
}

bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

QString livePath() { return AppPaths::normalize(Database::defaultPath()); }

qint64 rowCount(SqliteDb& db, const char* table)
{
    SqliteStatement st = db.prepare(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)));
    return st.step() ? st.column(0).toLongLong() : -1;
}

// Writes a snapshot of the live database to target through a scratch file beside it.
void snapshotTo(const QString& target)
{
    const QString scratch = target + QStringLiteral(".part");
    try {
        failAt("backup.copy");
        ModMain& m = ModMain::get();
        if (m.DbConn && m.DbConn->isOpen() && sameFile(m.DbConn->path(), livePath())) {
            m.DbConn->backupTo(scratch);
        } else {
            SqliteDb source(livePath(), SqliteDb::Mode::ReadOnly);
            source.backupTo(scratch);
        }
        replaceFile(scratch, target);
    } catch (...) {
        QFile::remove(scratch);
        throw;
    }
}

Result backupInto(const QString& folderText, FileOps::Overwrite mode, QWidget* parent)
{
    const QString folder = AppPaths::normalize(folderText.trimmed());
    const QString target = QDir(folder).filePath(QStringLiteral("post.mdb"));
    try {
        if (!QFileInfo(livePath()).isFile() || sameFile(target, livePath())) {
            showFailed(parent);
            return Result::Failed;
        }
        if (QFileInfo::exists(target) && mode == FileOps::Overwrite::Ask) {
            const int answer = Dialogs::instance().message(parent, FileOps::overwriteQuestion(target),
                                                           MsgBox::YesNo | MsgBox::Question,
                                                           QStringLiteral("确认文件替换"));
            if (answer != MsgBox::Yes)
                return Result::Nothing;
        }
        if (!QDir().mkpath(folder))
            throw RuntimeError(-2147467259L, QStringLiteral("DbMaintenance"), folder);
        snapshotTo(target);
        return Result::Done;
    } catch (const std::exception&) {
        showFailed(parent);
        return Result::Failed;
    }
}

} // namespace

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
    m.SortByColumn = m.Ini.ReadInt(QStringLiteral("sort"), QStringLiteral("value"), OptionIniPath(), 0);
    m.SortColumnName = m.Ini.ReadIni(QStringLiteral("sort"), QStringLiteral("name"), OptionIniPath());
}

void CloseDatabase()
{
    ModMain& m = ModMain::get();
    m.PostRs.reset();
    if (m.DbConn)
        m.DbConn->close();
    m.DbConn.reset();
}

bool OpenDatabase(QWidget* parent)
{
    ModMain& m = ModMain::get();
    CloseDatabase();
    const QString path = livePath();
    try {
        auto db = Database::open(path);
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
    if (!Database::isValidFile(source)) {
        Dialogs::instance().message(parent, QStringLiteral("没有可用的数据库!!!"), MsgBox::Exclamation, tip());
        return Result::Refused;
    }
    const QString live = livePath();
    if (!sameFile(source, live)) {
        try {
            failAt("restore.copy");
            // A journal left beside the old file must not be applied to the new one.
            QFile::remove(live + QStringLiteral("-journal"));
            if (FileOps::copyFile(source, live, FileOps::Overwrite::Silent, parent) != FileOps::CopyResult::Done)
                throw RuntimeError(-2147467259L, QStringLiteral("DbMaintenance"), live);
        } catch (const std::exception&) {
            showFailed(parent);
            return Result::Failed;
        }
    }
    Dialogs::instance().message(parent, QStringLiteral("数据恢复成功!"), MsgBox::Exclamation, tip());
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
    const QString scratch = AppPaths::file(QStringLiteral("post1.mdb"));
    CloseDatabase();
    try {
        QFile::remove(scratch);
        qint64 before[4] = {};
        const char* tables[4] = {"post", "users", "pcode", "prnted"};
        {
            if (!QFileInfo(target).isFile())
                throw RuntimeError(-2147467259L, QStringLiteral("DbMaintenance"), target);
            SqliteDb source(target, SqliteDb::Mode::ReadWrite);
            for (int i = 0; i < 4; ++i)
                before[i] = rowCount(source, tables[i]);
            failAt("compact.vacuum");
            source.exec(QStringLiteral("VACUUM INTO ?"), {scratch});
        }
        {
            failAt("compact.check");
            SqliteDb copy(scratch, SqliteDb::Mode::ReadOnly);
            QString why;
            if (!Database::hasValidSchema(copy, &why))
                throw RuntimeError(-2147467259L, QStringLiteral("DbMaintenance"), why);
            for (int i = 0; i < 4; ++i)
                if (rowCount(copy, tables[i]) != before[i])
                    throw RuntimeError(-2147467259L, QStringLiteral("DbMaintenance"),
                                       QStringLiteral("rows lost in %1").arg(QLatin1String(tables[i])));
        }
        failAt("compact.replace");
        replaceFile(scratch, target);
    } catch (const std::exception&) {
        QFile::remove(scratch);
        showFailed(parent);
        return 1;
    }
    Dialogs::instance().message(parent, QStringLiteral("压缩数据库成功!!!"), MsgBox::Exclamation, tip());
    return 0;
}

Result CompactDatabase(QWidget* parent)
{
    const int rc = CompactDb(livePath(), parent);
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
    return backupInto(folder, FileOps::Overwrite::Ask, parent);
}

Result ExitBackup(QWidget* parent)
{
    return backupInto(AppPaths::file(QStringLiteral("dbbackup")), FileOps::Overwrite::Silent, parent);
}

} // namespace DbMaintenance
