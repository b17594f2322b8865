/*
 * Starts the main program: after the shared setup, a channel named for the program folder and a
 * file lock go to the startup routine. A null window ends the program at once with status 0.
 */
#include "platform/AppPaths.h"
#include "platform/FileLock.h"
#include "platform/InstanceChannel.h"
#include "windows/AppSetup.h"
#include "windows/ModMainStartup.h"
#include "windows/frmmain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    AppSetup::apply();

    FileLock copyLock; // held until the program ends
    InstanceChannel channel(InstanceChannel::serverName(AppPaths::programFolder()));
    std::unique_ptr<frmmain> window = ModMainStartup::Main(channel, copyLock);
    if (!window)
        return 0;
    return app.exec();
}
