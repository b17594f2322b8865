#pragma once
#include "platform/Picture.h"

#include <QImage>
#include <QString>

// Small helpers beside the icon record: pictures from images, temporary files, NUL-cut text.
namespace mDeclares {
// A picture that holds the icon; nothing for a null image.
Picture IconToPicture(const QImage& icon);
// A bitmap picture; nothing for a null image.
Picture BitmapToPicture(const QImage& bitmap);
// The folder for temporary files, ending in a separator.
QString TempPath();
// Creates a new empty file "<prefix>XXXXXX.tmp" (first three characters of the prefix) in the
// temporary folder and answers its path; "" when no file could be created.
QString TempFileName(const QString& prefix);
// The text up to its first NUL character.
QString StripNulls(const QString& text);
}
