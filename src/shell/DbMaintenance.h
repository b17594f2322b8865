#pragma once
#include <QString>

#include <functional>

class QWidget;

// Opening, reopening, restoring, compacting and backing up post.mdb. Every procedure shows its
// own messages through Dialogs and never throws.
namespace DbMaintenance {

enum class Result {
    Done,      // the work was done
    Nothing,   // nothing to do, or the user said No
    Refused,   // bad input: a message said why and nothing changed
    Failed,    // "操作失败" was shown; the database in place is unchanged
};

// The message shown when post.mdb cannot be opened.
QString openFailedText(const QString& path);

// Reads sort/value and sort/name of option.ini into ModMain (main window load).
void LoadSortSettings();

// Opens DbConn and PostRs on the program folder's post.mdb in the order of ModMain's sort values.
// When that fails, shows a message, leaves both empty and returns false.
bool OpenDatabase(QWidget* parent = nullptr);
// Releases PostRs and closes DbConn.
void CloseDatabase();
// OpenDatabase with the sort values read at load (option.ini is not read again), then
// ModMain::OnDbRestart.
bool DbRestart(QWidget* parent = nullptr);

// Checks file and copies it in as the program folder's post.mdb, whatever its own name:
// "没有可用的数据库!!!" for a file that is no database of ours, "操作失败" when the copy fails,
// "数据恢复成功!" when done. The open connection must be closed first.
Result InstallDatabase(const QString& file, QWidget* parent = nullptr);
// The restore after the restore window: nothing for an empty path; otherwise closes the
// database, installs the file and runs DbRestart (also after a failed copy).
Result RestoreFrom(const QString& restorePath, QWidget* parent = nullptr);
// At start-up: when the program folder has no post.mdb, asks choose() for a file (the restore
// window; "" for none) and installs it. Nothing when post.mdb is there.
Result RestoreMissing(const std::function<QString()>& choose, QWidget* parent = nullptr);

// Compacts the database at path into the program folder's post1.mdb, checks the copy and puts
// it in place of path; "压缩数据库成功!!!" when done. On any failure the original stays,
// post1.mdb is removed and "操作失败" is shown. Closes DbConn; the caller runs DbRestart.
// Returns 0 when done.
int CompactDb(const QString& path, QWidget* parent = nullptr);
// CompactDb on the program folder's post.mdb, then DbRestart.
Result CompactDatabase(QWidget* parent = nullptr);

// The backup window's copy: "请选择或创建需要备份的路径" for an empty folder, a message for a
// relative one; otherwise a
// consistent snapshot of post.mdb written as post.mdb into folder (created when missing),
// asking before an existing copy is replaced, and "数据备份成功!" once it is written. A backup
// onto the live file is refused (intoProgramFolderText()).
Result BackupDatabase(const QString& folder, QWidget* parent = nullptr);
// The backup when the main window closes: into dbbackup, replacing the old copy silently;
// nothing when post.mdb was made new in this run and dbbackup holds an older copy.
Result ExitBackup(QWidget* parent = nullptr);

// Start-up: removes the scratch files an interrupted backup, compaction or restore left in
// the program folder and in dbbackup (never post.mdb's own journal, nor a scratch file a live
// backup is writing). A backup removes those in its own folder the same way.
void RemoveLeftovers();

// What a backup into the program folder itself is told.
QString intoProgramFolderText();

// Start-up: opens the program folder's post.mdb as DbConn. A book another program holds is
// told, then retried or given up; a damaged book is offered the restore (choose() shows the
// restore window and returns the chosen file, "" for none) and then a new book from the
// template, the damaged file kept under a name ending in ".mdb"; a missing book is offered a
// new one. A read-only book or program folder is told. False when start-up should end.
bool OpenAtStartup(const std::function<QString()>& choose, QWidget* parent = nullptr);
// Makes the program folder's post.mdb (which must not exist) from the shipped template.
// Throws RuntimeError when that fails; nothing is left behind then.
void CreateFromTemplate();

// Tests: fail(step) returning true makes that step fail. Steps: "restore.copy" (after the
// copy is written, before it is checked),
// "compact.vacuum", "compact.check", "compact.replace", "backup.copy". nullptr clears it.
void setFailureHook(std::function<bool(const QString& step)> fail);

} // namespace DbMaintenance
