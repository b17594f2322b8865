/*
 * Points the program folder, ModMain, the dialogs and the launcher at per-test state on
 * construction and undoes it on destruction. It also reads, writes and copies files below the
 * temporary folder.
 */
#include "TempProgramFolder.h"

#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Launcher.h"
#include "shell/ModMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef ENVPRINT_BIN_DIR
// When the macro is empty, QDir("") means the current directory.
#define ENVPRINT_BIN_DIR ""
#endif
#ifndef ENVPRINT_SHIPPED_DIR
#define ENVPRINT_SHIPPED_DIR ""
#endif

TempProgramFolder::TempProgramFolder()
    : m_dialogs(std::make_shared<ScriptedDialogs>()), m_launcher(std::make_shared<RecordingLauncher>())
{
    AppPaths::setProgramFolder(m_dir.path());
    // ModMain is reset again in the destructor, so no test sees what another one left.
    ModMain::reset();
    Dialogs::setInstance(m_dialogs);
    Launcher::setInstance(m_launcher);
}

TempProgramFolder::~TempProgramFolder()
{
    Dialogs::setInstance(nullptr);
    Launcher::setInstance(nullptr);
    ModMain::reset();
    AppPaths::setProgramFolder(QString());
}

QString TempProgramFolder::file(const QString& relative) const
{
    return QDir(m_dir.path()).filePath(relative);
}

void TempProgramFolder::write(const QString& relative, const QByteArray& bytes) const
{
    const QString p = file(relative);
    // The parent folders are created first, so "ini/C5.ini" works in an empty folder.
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    // If the file cannot be opened, nothing is written and nothing is reported.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QByteArray TempProgramFolder::read(const QString& relative) const
{
    QFile f(file(relative));
    // A missing file reads as empty, just like an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool TempProgramFolder::copyFromBuild(const QString& relative) const
{
    // The shipped files as the build made them, not the program folder a user may have changed.
    QString src = QDir(QStringLiteral(ENVPRINT_SHIPPED_DIR)).filePath(relative);
    if (!QFileInfo::exists(src))
        src = QDir(QStringLiteral(ENVPRINT_BIN_DIR)).filePath(relative);
    const QString dst = file(relative);
    QDir().mkpath(QFileInfo(dst).absolutePath());
    // QFile::copy does not overwrite, so any old copy is removed first.
    QFile::remove(dst);
    return QFile::copy(src, dst);
}
