#pragma once
#include <QString>
#include <QStringList>

#include <memory>

// Opens documents and URLs and starts programs (the shell's "open" and program start).
class Launcher {
public:
    virtual ~Launcher() = default;
    // Opens a URL, a "mailto:" address or a local file with the desktop's handler.
    virtual bool openUrl(const QString& urlOrPath) = 0;
    // Starts a program without waiting for it.
    virtual bool startProgram(const QString& program, const QStringList& arguments = {}) = 0;

    static Launcher& instance();
    static void setInstance(std::shared_ptr<Launcher> launcher);
};

class QtLauncher : public Launcher {
public:
    bool openUrl(const QString& urlOrPath) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
};

// Records what would have been opened; answers `result`.
class RecordingLauncher : public Launcher {
public:
    QStringList opened;
    QStringList started;
    bool result = true;
    bool openUrl(const QString& urlOrPath) override { opened << urlOrPath; return result; }
    bool startProgram(const QString& program, const QStringList&) override { started << program; return result; }
};
