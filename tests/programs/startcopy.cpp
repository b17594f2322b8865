// envprint's start-up as its main() runs it, on the program folder named by the argument, with
// every message written to the output instead of shown:
//
//   startcopy <program folder>
//
// prints "message: <text>" per message, then "ended" when start-up ended or "started" when the
// main window came up (the program then ends at once).
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/ScriptedDialogs.h"
#include "platform/FileLock.h"
#include "platform/InstanceChannel.h"
#include "windows/AppSetup.h"
#include "windows/ModMainStartup.h"
#include "windows/frmmain.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: startcopy <program folder>\n");
        return 2;
    }
    AppSetup::apply();
    AppPaths::setProgramFolder(QString::fromLocal8Bit(argv[1]));
    auto dialogs = std::make_shared<ScriptedDialogs>();
    dialogs->onShow = [](const ScriptedDialogs::Shown& s) {
        std::printf("%s: %s\n", qPrintable(s.kind), s.text.toUtf8().constData());
        std::fflush(stdout);
    };
    Dialogs::setInstance(dialogs);

    FileLock copyLock;
    InstanceChannel channel(InstanceChannel::serverName(AppPaths::programFolder()));
    const auto window = ModMainStartup::Main(channel, copyLock);
    std::printf("%s\n", window ? "started" : "ended");
    return 0;
}
