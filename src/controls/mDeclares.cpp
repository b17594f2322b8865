/*
 * Wraps non-null images in Picture objects, and gives small text and temporary-file helpers built
 * on QDir and QTemporaryFile.
 */
#include "mDeclares.h"

#include <QDir>
#include <QTemporaryFile>

namespace mDeclares {

Picture IconToPicture(const QImage& icon)
{
    return icon.isNull() ? Picture() : Picture::icon(icon);
}

Picture BitmapToPicture(const QImage& bitmap)
{
    return bitmap.isNull() ? Picture() : Picture::bitmap(bitmap);
}

QString TempPath()
{
    QString path = QDir::tempPath();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString TempFileName(const QString& prefix)
{
    QTemporaryFile file(TempPath() + prefix.left(3) + QStringLiteral("XXXXXX.tmp"));
    // Without this the file would be deleted when `file` goes out of scope; the caller gets the
    // path of an existing empty file.
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    return file.fileName();
}

QString StripNulls(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

}
