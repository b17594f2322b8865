#include "Launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {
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

bool QtLauncher::openUrl(const QString& urlOrPath)
{
    if (urlOrPath.trimmed().isEmpty())
        return false;
    QUrl url = QFileInfo::exists(urlOrPath) ? QUrl::fromLocalFile(urlOrPath) : QUrl::fromUserInput(urlOrPath);
    return url.isValid() && QDesktopServices::openUrl(url);
}

bool QtLauncher::startProgram(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}
