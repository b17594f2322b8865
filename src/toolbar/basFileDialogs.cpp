/*
 * Fills a file request from the caller's arguments, shows it through the platform dialogs and
 * cleans up the path that comes back. In mode 4, a name that does not exist leads to a Yes/No
 * question. No shows the dialog again with that name filled in, and this repeats until the user
 * picks an existing file, answers Yes or cancels.
 */
#include "basFileDialogs.h"

#include "platform/Dialogs.h"
#include "platform/RuntimeError.h"

#include <QDir>
#include <QFileInfo>

namespace basFileDialogs {

namespace {
// Cut at the first NUL, drop the rest, and take off the blanks around it.
QString cleaned(QString path)
{
    const qsizetype nul = path.indexOf(QChar(0));
    if (nul >= 0)
        path.truncate(nul);
    qsizetype from = 0;
    qsizetype to = path.size();
    // Only spaces are trimmed; tabs and other blanks stay part of the path.
    while (from < to && path.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && path.at(to - 1) == QLatin1Char(' '))
        --to;
    return path.mid(from, to - from);
}
}

QString ShowFileDialog(QWidget* owner, const QString& Title, const QString& Filter, int FilterIndex,
                       const QString& FileName, const QString& InitDir, const QString& DefExt, int Mode)
{
    if (FileName.size() > 257)
        RuntimeError::raise(5, errorSource(QStringLiteral("ShowFileDialog")));

    FileRequest request;
    request.title = Title;
    request.filter = Filter;
    request.filterIndex = FilterIndex;
    request.defaultSuffix = DefExt;
    // An empty InitDir starts in the process's current directory at the time of the call.
    const QString folder = InitDir.isEmpty() ? QDir::currentPath() : InitDir;
    request.folder = folder;
    request.fileName = FileName;
    switch (Mode) {
    case 2:
    case 3:
        request.mode = FileRequest::Save;
        request.confirmOverwrite = Mode == 2;
        break;
    case 4:
        request.mode = FileRequest::Open;
        request.mustExist = false;
        break;
    default:
        request.mode = FileRequest::Open;
        request.mustExist = true;
        break;
    }

    for (;;) {
        const QStringList chosen = Dialogs::instance().pickFiles(owner, request);
        if (chosen.isEmpty())
            return QString();
        const QString path = cleaned(chosen.first());
        // A path made only of spaces cleans to "" and returns just like a cancel; modes other than
        // 4 do not check here whether the file exists.
        if (Mode != 4 || path.isEmpty() || QFileInfo::exists(path))
            return path;
        // A new name: create it, or choose again.
        const int answer = Dialogs::instance().message(
            owner, QStringLiteral("%1\n该文件不存在。\n要创建该文件吗？").arg(QDir::toNativeSeparators(path)),
            MsgBox::YesNo | MsgBox::Exclamation, Title);
        if (answer == MsgBox::Yes)
            return path;
        request.fileName = path;
    }
}

}
