#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/FontSubstitution.h"
#include "platform/InstallPlan.h"
#include "platform/UiLocale.h"
#include "updater/FrmUpdate.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("update"));
    Dialogs::setDefaultTitle(QStringLiteral("update"));
    FontSubstitution::install();
    UiLocale::install();

    // An install that a crash interrupted is finished or undone, and its leftovers go.
    InstallPlan::recover(AppPaths::programFolder(), true);

    // envprint starts the updater minimized; the flag is not passed on to anything it starts.
    const bool minimized = qEnvironmentVariableIntValue("ENVPRINT_UPDATE_MINIMIZED") == 1;
    qunsetenv("ENVPRINT_UPDATE_MINIMIZED");

    FrmUpdate window;
    if (minimized)
        window.showMinimized();
    else
        window.show();
    window.activateWindow();
    return app.exec();
}
