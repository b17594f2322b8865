/*
 * Copies and writes files through SafeFile, after passing every path through AppPaths::normalize.
 * copyFile checks that the source is a file and treats a copy onto itself as done. It asks before
 * overwriting when the mode says Ask, creates the destination's folders, and streams the bytes in
 * 64 KiB chunks. The destination is replaced only by out.commit().
 */
#include "FileOps.h"

#include "AppPaths.h"
#include "Dialogs.h"
#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString FileOps::overwriteQuestion(const QString& dst)
{
    // The path is shown with the platform's separators.
    return QStringLiteral("文件 \"%1\" 已经存在，是否覆盖?").arg(QDir::toNativeSeparators(dst));
}

FileOps::CopyResult FileOps::copyFile(const QString& src, const QString& dst, Overwrite mode, QWidget* parent)
{
    const QString from = AppPaths::normalize(src);
    const QString to = AppPaths::normalize(dst);
    QFileInfo fromInfo(from);
    if (!fromInfo.isFile())
        return CopyResult::Failed;
    // Two names for one existing file, links included, need no copy. A missing destination has an
    // empty canonical path and never matches the source.
    if (fromInfo.canonicalFilePath() == QFileInfo(to).canonicalFilePath())
        return CopyResult::Done;
    if (QFileInfo::exists(to) && mode == Overwrite::Ask) {
        int answer = Dialogs::instance().message(parent, overwriteQuestion(to),
                                                 MsgBox::YesNo | MsgBox::Question, QStringLiteral("确认文件替换"));
        if (answer != MsgBox::Yes)
            return CopyResult::Declined;
    }
    if (!QDir().mkpath(QFileInfo(to).absolutePath()))
        return CopyResult::Failed;
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return CopyResult::Failed;
    SafeFile out(to);
    if (!out.open())
        return CopyResult::Failed;
    char buf[1 << 16];
    for (;;) {
        qint64 n = in.read(buf, sizeof buf);
        // A read error returns before commit is reached.
        if (n < 0)
            return CopyResult::Failed;
        if (n == 0)
            break;
        if (!out.write(buf, n))
            return CopyResult::Failed;
    }
    return out.commit() ? CopyResult::Done : CopyResult::Failed;
}

bool FileOps::writeFileAtomic(const QString& dst, const QByteArray& bytes)
{
    return SafeFile::writeAll(AppPaths::normalize(dst), bytes);
}
