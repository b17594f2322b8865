#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Opens documents and URLs and starts programs (the shell's "open" and program start).
class Launcher {
public:
    virtual ~Launcher() = default;
    // Opens a URL, a "mailto:" address or a local file with the desktop's handler. True once the
    // opening started: a handler that is missing may only show later (see open).
    virtual bool openUrl(const QString& urlOrPath) = 0;
    // The same, and failed runs (in context's thread, while context lives) when nothing could
    // open it: at once, or when the desktop's opener reports afterwards that no handler took it.
    virtual void open(const QString& urlOrPath, QObject* context, std::function<void()> failed)
    {
        Q_UNUSED(context);
        if (!openUrl(urlOrPath) && failed)
            failed();
    }
    // Starts a program without waiting for it.
    virtual bool startProgram(const QString& program, const QStringList& arguments = {}) = 0;

    static Launcher& instance();
    static void setInstance(std::shared_ptr<Launcher> launcher);
};

// On Linux the desktop's opener xdg-open runs as a program of its own; its exit code tells
// whether a handler took the URL. Without it Qt's desktop services open the URL.
class QtLauncher : public Launcher {
public:
    bool openUrl(const QString& urlOrPath) override;
    void open(const QString& urlOrPath, QObject* context, std::function<void()> failed) override;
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
