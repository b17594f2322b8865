#include "ModMainStartup.h"

#include "FrmAbout.h"
#include "FrmSplash.h"
#include "ModalWindows.h"
#include "frmmain.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/InstallPlan.h"
#include "platform/FileLock.h"
#include "platform/InstanceChannel.h"
#include "shell/AppVersion.h"
#include "shell/DbMaintenance.h"
#include "shell/ModMain.h"
#include "shell/modFunction.h"

#include <QApplication>

namespace {
std::function<void(QWidget*)>& missingHandler()
{
    static std::function<void(QWidget*)> h;
    return h;
}

void defaultMissingDatabase(QWidget* parent)
{
    DbMaintenance::RestoreMissing(
        [parent] {
            ModMain::get().RestorePath.clear();
            ModalWindows::show(QStringLiteral("FrmComeback"), parent);
            return ModMain::get().RestorePath;
        },
        parent);
}
}

void ModMainStartup::setMissingDatabaseHandler(std::function<void(QWidget*)> handler)
{
    missingHandler() = std::move(handler);
}

bool ModMainStartup::RestoreMissingDatabase(QWidget* parent)
{
    if (FileInFolder(AppPaths::programFolder(), QStringLiteral("post.mdb")))
        return false;
    if (missingHandler())
        missingHandler()(parent);
    else
        defaultMissingDatabase(parent);
    return true;
}

void ModMainStartup::WriteVersion()
{
    ModMain::get().Ini.WriteIni(QStringLiteral("version"), QStringLiteral("ver"), AppVersion::text(), OptionIniPath());
}

bool ModMainStartup::TakeCopyLock(FileLock& lock)
{
    const QString path = AppPaths::file(copyLockName());
    switch (lock.tryLock(path)) {
    case FileLock::Result::Held:
        return true;
    case FileLock::Result::Busy:
        return false;
    case FileLock::Result::Failed:
        break;
    }
    // No lock file and no right to make one: no copy can hold it, and this one can write
    // nothing here either; the socket still finds a copy of this session.
    qWarning("Cannot lock %s: %s", qUtf8Printable(path), qUtf8Printable(qt_error_string()));
    return true;
}

std::unique_ptr<frmmain> ModMainStartup::Main(InstanceChannel& channel, FileLock& copyLock)
{
    // 1. One copy only: per program folder whatever the session (the lock), and per session
    // (the socket the updater's close request comes through). Nothing is touched before.
    if (!TakeCopyLock(copyLock) || channel.start() == InstanceChannel::State::AlreadyRunning) {
        Dialogs::instance().message(nullptr, alreadyRunningText(), MsgBox::OKOnly | MsgBox::Exclamation,
                                    QStringLiteral("提醒"));
        return nullptr;
    }
    // 2. An interrupted program update finished or undone; scratch files of an interrupted
    // backup, compaction or restore (no other copy of this folder runs now); a missing database.
    InstallPlan::recover(AppPaths::programFolder(), false);
    DbMaintenance::RemoveLeftovers();
    RestoreMissingDatabase(nullptr);
    // 3. and 4. Settings and the version for the updater.
    ModMain& mm = ModMain::get();
    WriteVersion();
    // 5. Shared state.
    mm.CurrentKind = 0;
    mm.IsAdding = 0;
    FrmAbout::installAboutHandler();
    // 6. The splash while the main window loads.
    auto splash = std::make_unique<FrmSplash>();
    splash->showAndPaint();
    auto main = std::make_unique<frmmain>();
    const bool loaded = main->Load();
    splash->hide();
    splash.reset();
    if (!loaded)
        return nullptr;
    // 7. The main window; the updater's close request takes the ordinary way out.
    QObject::connect(&channel, &InstanceChannel::closeRequested, main.get(), &frmmain::closeRequest);
    main->show();
    return main;
}
