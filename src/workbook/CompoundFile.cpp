#include "CompoundFile.h"

#include <algorithm>

namespace {
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr qint64 HeaderSize = 512;
constexpr qint64 EntrySize = 128;
constexpr qint64 MiniSector = 64;

quint32 u16(const QByteArray& b, qint64 at)
{
    return static_cast<unsigned char>(b[at]) | static_cast<quint32>(static_cast<unsigned char>(b[at + 1])) << 8;
}

// Callers check that at + 4 <= b.size().
quint32 u32(const QByteArray& b, qint64 at)
{
    return u16(b, at) | u16(b, at + 2) << 16;
}

bool fail(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return false;
}
} // namespace

bool CompoundFile::hasSignature(const QByteArray& head)
{
    return head.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1"));
}

bool CompoundFile::open(const QByteArray& data, QString* why)
{
    m_data = data;
    m_fat.clear();
    m_miniFat.clear();
    m_entries.clear();
    m_mini.clear();
    if (m_data.size() > MaxSize)
        return fail(why, QStringLiteral("compound file of %1 bytes, over the limit").arg(m_data.size()));
    if (m_data.size() < HeaderSize || !hasSignature(m_data))
        return fail(why, QStringLiteral("no compound file header"));
    const quint32 shift = u16(m_data, 30);
    if (u16(m_data, 28) != 0xFFFE || (shift != 9 && shift != 12) || u16(m_data, 32) != 6)
        return fail(why, QStringLiteral("compound file header with a bad byte order or sector size"));
    m_sectorSize = qint64(1) << shift;
    m_miniCutoff = u32(m_data, 56);
    if (m_miniCutoff != 4096)
        return fail(why, QStringLiteral("compound file mini stream cutoff %1").arg(m_miniCutoff));
    // The last sector may be cut short by the writer; what a chain needs from it is checked.
    m_sectorCount = std::max<qint64>(0, (m_data.size() - m_sectorSize + m_sectorSize - 1) / m_sectorSize);
    const qint64 perSector = m_sectorSize / 4;

    // The allocation table's own sectors: 109 in the header, the rest in a chain of their own.
    const qint64 fatCount = u32(m_data, 44);
    if (fatCount < 1 || fatCount > m_sectorCount)
        return fail(why, QStringLiteral("compound file claims %1 table sectors").arg(fatCount));
    std::vector<quint32> fatSectors;
    for (qint64 i = 0; i < 109 && qint64(fatSectors.size()) < fatCount; ++i)
        fatSectors.push_back(u32(m_data, 76 + 4 * i));
    std::vector<bool> seen(static_cast<size_t>(m_sectorCount), false);
    for (quint32 d = u32(m_data, 68); qint64(fatSectors.size()) < fatCount;) {
        if (d >= m_sectorCount || seen[d])
            return fail(why, QStringLiteral("compound file table list broken at sector %1").arg(d));
        seen[d] = true;
        const qint64 at = (qint64(d) + 1) * m_sectorSize;
        if (at + m_sectorSize > m_data.size())
            return fail(why, QStringLiteral("compound file cut short in its table list"));
        for (qint64 i = 0; i < perSector - 1 && qint64(fatSectors.size()) < fatCount; ++i)
            fatSectors.push_back(u32(m_data, at + 4 * i));
        d = u32(m_data, at + 4 * (perSector - 1));
    }
    m_fat.reserve(static_cast<size_t>(fatCount * perSector));
    for (quint32 s : fatSectors) {
        const qint64 at = (qint64(s) + 1) * m_sectorSize;
        if (s >= m_sectorCount || at + m_sectorSize > m_data.size())
            return fail(why, QStringLiteral("compound file table sector %1 outside the file").arg(s));
        for (qint64 i = 0; i < perSector; ++i)
            m_fat.push_back(u32(m_data, at + 4 * i));
    }

    QByteArray dir;
    if (!readChain(m_fat, u32(m_data, 48), -1, false, &dir, why))
        return false;
    const bool wideSizes = shift == 12; // 512-byte files may hold junk in a size's high half
    for (qint64 at = 0; at + EntrySize <= dir.size(); at += EntrySize) {
        Entry e;
        e.type = static_cast<unsigned char>(dir[at + 66]);
        const quint32 nameBytes = u16(dir, at + 64);
        if (nameBytes >= 2 && nameBytes <= 64 && nameBytes % 2 == 0)
            e.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(dir.constData() + at), nameBytes / 2 - 1);
        e.start = u32(dir, at + 116);
        e.size = u32(dir, at + 120) | (wideSizes ? qint64(u32(dir, at + 124)) << 32 : 0);
        m_entries.push_back(e);
    }
    if (m_entries.empty() || m_entries.front().type != 5)
        return fail(why, QStringLiteral("compound file without a root entry"));

    const Entry& root = m_entries.front();
    if (root.size > 0 && root.start != EndOfChain) {
        if (root.size > m_data.size())
            return fail(why, QStringLiteral("compound file mini stream of %1 bytes").arg(root.size));
        if (!readChain(m_fat, root.start, root.size, false, &m_mini, why))
            return false;
        QByteArray table;
        const quint32 first = u32(m_data, 60);
        if (first != EndOfChain && first != NoStream && !readChain(m_fat, first, -1, false, &table, why))
            return false;
        for (qint64 at = 0; at + 4 <= table.size(); at += 4)
            m_miniFat.push_back(u32(table, at));
    }
    return true;
}

bool CompoundFile::readChain(const std::vector<quint32>& table, quint32 start, qint64 size, bool mini,
                             QByteArray* out, QString* why) const
{
    const QByteArray& container = mini ? m_mini : m_data;
    const qint64 unit = mini ? MiniSector : m_sectorSize;
    const qint64 sectors = mini ? std::min<qint64>(qint64(table.size()), container.size() / MiniSector)
                                : std::min<qint64>(qint64(table.size()), m_sectorCount);
    out->clear();
    if (size > 0)
        out->reserve(size);
    std::vector<bool> seen(static_cast<size_t>(std::max<qint64>(0, sectors)), false);
    quint32 s = start;
    while (size < 0 || out->size() < size) {
        if (s == EndOfChain) {
            if (size < 0)
                return true;
            return fail(why, QStringLiteral("sector chain ends %1 bytes before its stream").arg(size - out->size()));
        }
        if (s >= sectors)
            return fail(why, QStringLiteral("sector chain leaves the file at %1").arg(s));
        if (seen[s])
            return fail(why, QStringLiteral("sector chain loops at %1").arg(s));
        seen[s] = true;
        const qint64 at = mini ? qint64(s) * MiniSector : (qint64(s) + 1) * m_sectorSize;
        const qint64 wanted = size < 0 ? unit : std::min(unit, size - out->size());
        if (at + wanted > container.size())
            return fail(why, QStringLiteral("stream cut short in sector %1").arg(s));
        out->append(container.constData() + at, wanted);
        s = table[s];
    }
    return true;
}

const CompoundFile::Entry* CompoundFile::find(const QString& name) const
{
    for (const Entry& e : m_entries)
        if (e.type == 2 && e.name.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

bool CompoundFile::hasStream(const QString& name) const
{
    return find(name) != nullptr;
}

bool CompoundFile::stream(const QString& name, QByteArray* out, QString* why) const
{
    const Entry* e = find(name);
    if (!e)
        return fail(why, QStringLiteral("no stream %1").arg(name));
    if (e->size < 0 || e->size > m_data.size())
        return fail(why, QStringLiteral("stream %1 claims %2 bytes").arg(name).arg(e->size));
    if (e->size == 0) {
        out->clear();
        return true;
    }
    if (e->size < m_miniCutoff)
        return readChain(m_miniFat, e->start, e->size, true, out, why);
    return readChain(m_fat, e->start, e->size, false, out, why);
}
