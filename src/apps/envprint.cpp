#include "platform/AppPaths.h"
#include "platform/InstanceChannel.h"
#include "shell/windows/AppSetup.h"
#include "shell/windows/ModMainStartup.h"
#include "shell/windows/frmmain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    AppSetup::apply();

    InstanceChannel channel(InstanceChannel::serverName(AppPaths::programFolder()));
    std::unique_ptr<frmmain> window = ModMainStartup::Main(channel);
    if (!window)
        return 0;
    return app.exec();
}
