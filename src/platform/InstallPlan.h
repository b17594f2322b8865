#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// Installs a release from the staging folder into the program folder as one transaction.
// The old files are kept aside in the staging folder and a plan naming every file is written
// durably before the first file is replaced; a run that stops at any point leaves a plan that
// recover() finishes (every staged file whole) or undoes (from the kept old files).
namespace InstallPlan {

// The staging folder's name in the program folder.
inline constexpr const char* StagingName = "update-files";

struct Item {
    QString name;      // relative to the program folder and to the staging folder, "/" separated
    QByteArray sha256; // of the staged bytes, raw
};

struct Result {
    bool ok = true;
    QString file;  // the file that failed, relative
    QString cause; // why, in Chinese, where no system call said so
    int error = 0; // else the errno of the system call that failed
};

// Replaces the files, then writes `version` as [version] ver of option.ini; on any failure
// everything is put back. The staging folder is emptied either way.
Result install(const QString& programFolder, const QList<Item>& items, const QString& version);

enum class Recovery { Nothing, RolledForward, RolledBack, Busy, Failed };
// Finishes or undoes an interrupted install. With clearStaging, also empties the staging folder
// and removes replacement files a crash left beside their targets; without it, staged files
// waiting for an install are kept.
Recovery recover(const QString& programFolder, bool clearStaging);

// Empties the staging folder unless a plan is in it.
bool clearStaging(const QString& programFolder);

// Called with the name of each step as it is passed ("old", "plan", "replaced:N", "version",
// "done"); tests stop the process there.
void setStepHook(std::function<void(const QString&)> hook);

// The SHA-256 of a file, read as a stream; empty when it cannot be read.
QByteArray fileDigest(const QString& path);

}
