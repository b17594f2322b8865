#pragma once
#include "platform/ScriptedDialogs.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class RecordingLauncher;

// A fresh program folder for one test: AppPaths points at it, ModMain is reset, and the
// dialogs and the launcher are scripted. Everything returns to normal on destruction.
class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();

    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const;
    // Writes a file below the folder (folders are created).
    void write(const QString& relative, const QByteArray& bytes) const;
    QByteArray read(const QString& relative) const;
    // Copies a shipped file in as the build made it (build/shipped, else build/bin), e.g.
    // "post.mdb", "template/post.mdb" or "ini/C5.ini".
    bool copyFromBuild(const QString& relative) const;

    ScriptedDialogs& dialogs() { return *m_dialogs; }
    RecordingLauncher& launcher() { return *m_launcher; }

private:
    QTemporaryDir m_dir;
    std::shared_ptr<ScriptedDialogs> m_dialogs;
    std::shared_ptr<RecordingLauncher> m_launcher;
};
