#include "platform/AppPaths.h"
#include "platform/FontSubstitution.h"
#include "platform/InstanceChannel.h"
#include "shell/windows/ModMainStartup.h"
#include "shell/windows/frmmain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("envprint"));
    FontSubstitution::install();

    InstanceChannel channel(InstanceChannel::serverName(AppPaths::programFolder()));
    std::unique_ptr<frmmain> window = ModMainStartup::Main(channel);
    if (!window)
        return 0;
    return app.exec();
}
