#pragma once
#include <QString>

#include <functional>
#include <memory>

class FileLock;
class InstanceChannel;
class QWidget;
class frmmain;

// The start-up of envprint (Main): one copy only, a missing database brought back, the version
// recorded, the splash while the main window loads, then the main window.
namespace ModMainStartup {

// Step 2: when post.mdb is missing, the restore window and the copy of the chosen file.
// True when the database was missing.
bool RestoreMissingDatabase(QWidget* parent = nullptr);
// Replaces what step 2 runs when post.mdb is missing (tests); nullptr restores the default.
void setMissingDatabaseHandler(std::function<void(QWidget*)> handler);

// Step 4: version/ver of option.ini.
void WriteVersion();

// The lock file in the program folder that the running copy holds for its life.
inline QString copyLockName() { return QStringLiteral("envprint.lock"); }
// Takes copyLockName() in lock; false when another copy holds it. Where the file can neither
// be opened nor made, goes on without it (true).
bool TakeCopyLock(FileLock& lock);

// Steps 1 to 7. Returns the shown main window, or nullptr when start-up ends (another copy
// runs, or the database could not be opened). copyLock takes the program folder's lock and
// must outlive the window; the channel's close request closes the window.
std::unique_ptr<frmmain> Main(InstanceChannel& channel, FileLock& copyLock);

// The message a second copy shows.
inline QString alreadyRunningText() { return QStringLiteral("程序已经运行!!!"); }
}
