#pragma once
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// Animated cursor files: a RIFF "ACON" file whose "fram" list holds one icon or cursor file
// per frame.
namespace AniCursor {
// The frames in file order; empty when the bytes are not an animated cursor.
QList<QImage> frames(const QByteArray& bytes);
QList<QImage> framesOfFile(const QString& path);
}
