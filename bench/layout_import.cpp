// layout_import
// Imports into the layout settings window an EMS layout padded to just under 1 MiB, and a file of
// 64 MiB that is refused, and reports how long each took.
#include "printing/FrmSetting.h"

#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/ScriptedDialogs.h"
#include "platform/FontSubstitution.h"
#include "shell/ModMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// Returns true only when the file opens, every byte is written and the flush succeeds.
bool write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FontSubstitution::install();
    auto dialogs = std::make_shared<ScriptedDialogs>();
    Dialogs::setInstance(dialogs);

    QTemporaryDir dir;
    AppPaths::setProgramFolder(dir.path());
    // The ini folder is created inside the program folder so that ini/EMS.ini can be written
    // there.
    QDir(dir.path()).mkdir(QStringLiteral("ini"));
    QByteArray layout = "[Font]\r\n";
    // Builds 18 × 12 = 216 lines under [Font]. Property 0 of each field is a font name, and every
    // other property is "1".
    for (int f = 0; f < 18; ++f)
        for (int p = 0; p < 12; ++p)
            layout += QByteArray::number(f) + '-' + QByteArray::number(p) + '=' + (p == 0 ? "宋体" : "1") + "\r\n";
    QByteArray padded = layout;
    const QByteArray line = "; " + QByteArray(78, 'x') + "\r\n";
    // Lines of 82 bytes ("; ", 78 x, CRLF) are added while the total stays within 1 MiB. The
    // padded layout therefore ends at most 1048576 bytes long and less than 82 bytes short of
    // that.
    while (padded.size() + line.size() <= 1024 * 1024)
        padded += line;
    const QString small = dir.filePath(QStringLiteral("near-limit.snf"));
    const QString large = dir.filePath(QStringLiteral("large.snf"));
    if (!write(dir.filePath(QStringLiteral("ini/EMS.ini")), layout) || !write(small, padded)
        || !write(large, padded.repeated(64))) {
        std::fprintf(stderr, "cannot write the files\n");
        return 1;
    }
    // CurrentKind is set before FrmSetting is built, which is when the window is created for a
    // kind.
    ModMain::get().CurrentKind = 0;
    FrmSetting w;

    QElapsedTimer timer;
    timer.start();
    const bool imported = w.ImportLayout(small);
    const double near = timer.nsecsElapsed() / 1e9;
    timer.restart();
    // refused is true when ImportLayout returns false for the large file.
    const bool refused = !w.ImportLayout(large);
    const double big = timer.nsecsElapsed() / 1e9;
    std::printf("%.0f KiB layout: %s in %.3f s; 64 MiB file: %s in %.3f s\n", padded.size() / 1024.0,
                imported ? "imported" : "NOT IMPORTED", near, refused ? "refused" : "NOT REFUSED", big);
    // To pass, the small layout must be imported, the large one refused, and each must take under
    // 0.5 s.
    const bool ok = imported && refused && near < 0.5 && big < 0.5;
    std::printf("%s (limit 0.5 s)\n", ok ? "within the limit" : "OVER THE LIMIT");
    return ok ? 0 : 1;
}
