/*
 * Holds the one process-wide Launcher: setInstance swaps it, and instance() makes a QtLauncher
 * when none is installed. QtLauncher turns the text into a URL with toUrl. It then either hands
 * the URL to QDesktopServices or runs xdg-open without waiting, and xdg-open's exit code decides
 * whether failed runs.
 */
#include "Launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QDebug>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>

namespace {
// A function-local static, so it exists on first use; setInstance(nullptr) leaves it empty and the
// next instance() builds a new QtLauncher.
std::shared_ptr<Launcher>& current()
{
    static std::shared_ptr<Launcher> l;
    return l;
}
}

Launcher& Launcher::instance()
{
    if (!current())
        current() = std::make_shared<QtLauncher>();
    return *current();
}

void Launcher::setInstance(std::shared_ptr<Launcher> launcher)
{
    current() = std::move(launcher);
}

namespace {
QUrl toUrl(const QString& urlOrPath)
{
    if (urlOrPath.trimmed().isEmpty())
        return {};
    // An existing path becomes a file URL, so characters like '#' stay part of the name; anything
    // else goes through fromUserInput. A blank text gives an invalid URL, which both open paths
    // treat as failure.
    return QFileInfo::exists(urlOrPath) ? QUrl::fromLocalFile(urlOrPath) : QUrl::fromUserInput(urlOrPath);
}
}

bool QtLauncher::openUrl(const QString& urlOrPath)
{
    const QUrl url = toUrl(urlOrPath);
    return url.isValid() && QDesktopServices::openUrl(url);
}

void QtLauncher::open(const QString& urlOrPath, QObject* context, std::function<void()> failed)
{
    const QUrl url = toUrl(urlOrPath);
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!url.isValid() || opener.isEmpty()) {
        if (!(url.isValid() && QDesktopServices::openUrl(url)) && failed)
            failed();
        return;
    }
    // The opener may stay until the handler it started ends, so it is never waited for; it
    // deletes itself when it ends.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // With a null context, failed always runs; a context that was given but has since been
    // destroyed leaves the QPointer null and suppresses the call.
    auto report = [failed, guard = QPointer<QObject>(context), hasContext = context != nullptr, what = urlOrPath](
                      const QString& why) {
        qWarning() << "no handler opened" << what << why;
        if (failed && (!hasContext || guard))
            failed();
    };
    QObject::connect(process, &QProcess::finished, process,
                     [process, report](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || code != 0)
                             report(QStringLiteral("xdg-open ended with %1").arg(code));
                         process->deleteLater();
                     });
    // A process that never started emits no finished, so it is deleted here.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, report](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            report(QStringLiteral("xdg-open did not start"));
            process->deleteLater();
        }
    });
    process->start();
}

bool QtLauncher::startProgram(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}
