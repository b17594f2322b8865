#include "AniCursor.h"

#include <QFile>
#include <QtEndian>

namespace {
constexpr qint64 kMaxFileBytes = 16LL * 1024 * 1024;

// One icon or cursor file; a cursor's header is read as an icon's (they differ in the type
// word only, and the hotspot does not matter here).
QImage frameImage(QByteArray data)
{
    if (data.size() >= 6 && qFromLittleEndian<quint16>(data.constData() + 2) == 2)
        qToLittleEndian<quint16>(1, data.data() + 2);
    return QImage::fromData(data, "ICO");
}

// Walks the chunks of [begin, end): calls take(id, offset, size) for each whole chunk.
template <class Take>
bool chunks(const QByteArray& bytes, qsizetype begin, qsizetype end, Take take)
{
    qsizetype at = begin;
    while (at + 8 <= end) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        if (size > quint32(end - at - 8))
            return false;
        take(id, at + 8, qsizetype(size));
        at += 8 + qsizetype(size) + (size & 1);
    }
    return true;
}
}

namespace AniCursor {

QList<QImage> frames(const QByteArray& bytes)
{
    QList<QImage> out;
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "ACON")
        return out;
    const quint32 riffSize = qFromLittleEndian<quint32>(bytes.constData() + 4);
    const qsizetype end = qMin<qsizetype>(bytes.size(), 8 + qsizetype(qMin<quint32>(riffSize, quint32(bytes.size()))));
    chunks(bytes, 12, end, [&](const QByteArray& id, qsizetype offset, qsizetype size) {
        if (id != "LIST" || size < 4 || bytes.mid(offset, 4) != "fram")
            return;
        chunks(bytes, offset + 4, offset + size, [&](const QByteArray& sub, qsizetype o, qsizetype s) {
            if (sub != "icon")
                return;
            const QImage image = frameImage(bytes.mid(o, s));
            if (!image.isNull())
                out << image;
        });
    });
    return out;
}

QList<QImage> framesOfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return {};
    return frames(file.readAll());
}

}
