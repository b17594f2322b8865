/*
 * Reads a compound file on demand. open() checks the header and loads the main allocation table
 * and the directory. When the root entry holds a mini stream, it also loads the mini allocation
 * table and records where that stream's sectors lie. stream() finds a name in the directory and
 * turns its chain into a list of file offsets through chain(), using the mini table and the root's
 * sector positions for streams under the cutoff. A Stream then reads its bytes from that list
 * through this object's QFile.
 */
#include "CompoundFile.h"

#include <algorithm>
#include <cstring>

namespace {
// EndOfChain ends a chain in both allocation tables. The header's mini table start may also be
// NoStream when there is no mini table.
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 NoStream = 0xFFFFFFFF;
// Sector s lies at (s + 1) * sector size, so the header takes the place of one sector; with
// 4096-byte sectors the first sector starts at 4096, not 512.
constexpr qint64 HeaderSize = 512;
constexpr qint64 EntrySize = 128;
constexpr qint64 MiniSector = 64;

// Little-endian 16-bit read with no bounds check; the caller makes sure at + 2 <= b.size().
quint32 u16(const QByteArray& b, qint64 at)
{
    return static_cast<unsigned char>(b[at]) | static_cast<quint32>(static_cast<unsigned char>(b[at + 1])) << 8;
}

// Callers check that at + 4 <= b.size().
quint32 u32(const QByteArray& b, qint64 at)
{
    return u16(b, at) | u16(b, at + 2) << 16;
}

// Lets each check end in a single return statement; why may be null when the cause is not wanted.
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

// The tables are cleared before anything is read, so when open fails no directory is left and
// every later stream() call fails with "no stream".
bool CompoundFile::open(const QString& path, QString* why)
{
    m_fat.clear();
    m_miniFat.clear();
    m_entries.clear();
    m_miniAt.clear();
    m_miniSize = 0;
    m_file.close();
    m_file.setFileName(path);
    // Unbuffered, because Stream::fill reads whole runs of sectors into its own buffer.
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return fail(why, m_file.errorString());
    m_size = m_file.size();
    if (m_size > MaxSize)
        return fail(why, QStringLiteral("compound file of %1 bytes, over the limit").arg(m_size));
    QByteArray head(HeaderSize, Qt::Uninitialized);
    // A file shorter than the header is refused before its header is read.
    if (m_size < HeaderSize || !readAt(0, head.data(), HeaderSize) || !hasSignature(head))
        return fail(why, QStringLiteral("no compound file header"));
    // A shift of 9 or 12 gives 512- or 4096-byte sectors. The value at 32 must be 6, which means
    // 64-byte mini sectors, as MiniSector assumes.
    const quint32 shift = u16(head, 30);
    if (u16(head, 28) != 0xFFFE || (shift != 9 && shift != 12) || u16(head, 32) != 6)
        return fail(why, QStringLiteral("compound file header with a bad byte order or sector size"));
    m_sectorSize = qint64(1) << shift;
    m_miniCutoff = u32(head, 56);
    // stream() picks the mini chain for streams smaller than this cutoff, so only the value it is
    // written for is accepted.
    if (m_miniCutoff != 4096)
        return fail(why, QStringLiteral("compound file mini stream cutoff %1").arg(m_miniCutoff));
    // The last sector may be cut short by the writer; what a chain needs from it is checked.
    m_sectorCount = std::max<qint64>(0, (m_size - m_sectorSize + m_sectorSize - 1) / m_sectorSize);
    // m_sectorCount rounds up the bytes after the header: 1600 bytes with 512-byte sectors give
    // (1600 - 1) / 512 = 3, and the third of these holds only 64 bytes. perSector counts the
    // 4-byte entries in one sector, 128 for 512 bytes.
    const qint64 perSector = m_sectorSize / 4;
    QByteArray sector(m_sectorSize, Qt::Uninitialized);
    const auto unreadable = [&] {
        return fail(why, QStringLiteral("compound file cannot be read: %1").arg(m_file.errorString()));
    };

    // The allocation table's own sectors: 109 in the header, the rest in a chain of their own.
    const qint64 fatCount = u32(head, 44);
    // This count bounds every loop below; a count above the file's sectors is refused before
    // anything is allocated.
    if (fatCount < 1 || fatCount > m_sectorCount)
        return fail(why, QStringLiteral("compound file claims %1 table sectors").arg(fatCount));
    std::vector<quint32> fatSectors;
    for (qint64 i = 0; i < 109 && qint64(fatSectors.size()) < fatCount; ++i)
        fatSectors.push_back(u32(head, 76 + 4 * i));
    std::vector<bool> seen(static_cast<size_t>(m_sectorCount), false);
    // Each list sector holds perSector - 1 table sector numbers, and its last slot holds the next
    // list sector: 127 numbers and a link with 512-byte sectors. EndOfChain is above any valid
    // sector number, so a list that ends before fatCount numbers fails the range check.
    for (quint32 d = u32(head, 68); qint64(fatSectors.size()) < fatCount;) {
        if (d >= m_sectorCount || seen[d])
            return fail(why, QStringLiteral("compound file table list broken at sector %1").arg(d));
        seen[d] = true;
        const qint64 at = (qint64(d) + 1) * m_sectorSize;
        if (at + m_sectorSize > m_size)
            return fail(why, QStringLiteral("compound file cut short in its table list"));
        if (!readAt(at, sector.data(), m_sectorSize))
            return unreadable();
        for (qint64 i = 0; i < perSector - 1 && qint64(fatSectors.size()) < fatCount; ++i)
            fatSectors.push_back(u32(sector, 4 * i));
        d = u32(sector, 4 * (perSector - 1));
    }
    // Entries past the file's own sectors lead nowhere: they are not kept.
    m_fat.reserve(static_cast<size_t>(std::min(fatCount * perSector, m_sectorCount)));
    // m_fat was reserved no larger than the sector count, so a large claimed count allocates no
    // more than the file could use.
    for (quint32 s : fatSectors) {
        const qint64 at = (qint64(s) + 1) * m_sectorSize;
        if (s >= m_sectorCount || at + m_sectorSize > m_size)
            return fail(why, QStringLiteral("compound file table sector %1 outside the file").arg(s));
        // Table sectors beyond what the file's sectors need are still checked to lie inside the
        // file, but they are not read.
        if (qint64(m_fat.size()) >= m_sectorCount)
            continue;
        if (!readAt(at, sector.data(), m_sectorSize))
            return unreadable();
        for (qint64 i = 0; i < perSector && qint64(m_fat.size()) < m_sectorCount; ++i)
            m_fat.push_back(u32(sector, 4 * i));
    }

    QByteArray dir;
    // The directory chain starts at the sector named at header offset 48 and is read whole,
    // including any unused entries in its last sector.
    if (!readChain(m_fat, u32(head, 48), &dir, why))
        return false;
    const bool wideSizes = shift == 12; // 512-byte files may hold junk in a size's high half
    for (qint64 at = 0; at + EntrySize <= dir.size(); at += EntrySize) {
        Entry e;
        e.type = static_cast<unsigned char>(dir[at + 66]);
        const quint32 nameBytes = u16(dir, at + 64);
        // The length counts bytes, including the terminating unit. An odd, empty or too long
        // length leaves the name empty, so the entry is never found; 12 bytes give 5 characters.
        if (nameBytes >= 2 && nameBytes <= 64 && nameBytes % 2 == 0)
            e.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(dir.constData() + at), nameBytes / 2 - 1);
        e.start = u32(dir, at + 116);
        e.size = u32(dir, at + 120) | (wideSizes ? qint64(u32(dir, at + 124)) << 32 : 0);
        m_entries.push_back(e);
    }
    // find() and the mini stream both rely on the first entry being the root.
    if (m_entries.empty() || m_entries.front().type != 5)
        return fail(why, QStringLiteral("compound file without a root entry"));

    const Entry& root = m_entries.front();
    // The root's chain is resolved with the main table into m_miniAt. Without a root stream,
    // m_miniAt stays empty and m_miniSize stays 0, so every mini chain fails as leaving the file.
    if (root.size > 0 && root.start != EndOfChain) {
        if (root.size > m_size)
            return fail(why, QStringLiteral("compound file mini stream of %1 bytes").arg(root.size));
        if (!chain(m_fat, root.start, root.size, false, &m_miniAt, why))
            return false;
        m_miniSize = root.size;
        QByteArray table;
        const quint32 first = u32(head, 60);
        // A missing mini table leaves m_miniFat empty, which also makes every mini chain fail.
        if (first != EndOfChain && first != NoStream && !readChain(m_fat, first, &table, why))
            return false;
        for (qint64 at = 0; at + 4 <= table.size(); at += 4)
            m_miniFat.push_back(u32(table, at));
    }
    return true;
}

// Follows table from start and checks each unit for range, repeats and room in its container. With
// a size it stops once size bytes are held: for 1000 bytes in 512-byte sectors, the first unit
// gives 512 and the second 488, and the entry after the second is never read.
bool CompoundFile::chain(const std::vector<quint32>& table, quint32 start, qint64 size, bool mini,
                         std::vector<qint64>* at, QString* why) const
{
    const qint64 unit = mini ? MiniSector : m_sectorSize;
    const qint64 container = mini ? m_miniSize : m_size;
    // Only units that lie both in the table and inside the container can be reached; end markers
    // and other large numbers fail the range check.
    const qint64 sectors = mini ? std::min<qint64>(qint64(table.size()), m_miniSize / MiniSector)
                                : std::min<qint64>(qint64(table.size()), m_sectorCount);
    at->clear();
    // The reservation is bounded by the reachable units, so a huge claimed size allocates little.
    if (size > 0)
        at->reserve(static_cast<size_t>(std::min(size / unit + 1, std::max<qint64>(0, sectors))));
    std::vector<bool> seen(static_cast<size_t>(std::max<qint64>(0, sectors)), false);
    qint64 held = 0;
    quint32 s = start;
    while (size < 0 || held < size) {
        // With size -1 the end marker is the normal end; with a size it means the chain holds
        // fewer bytes than the stream claims.
        if (s == EndOfChain) {
            if (size < 0)
                return true;
            return fail(why, QStringLiteral("sector chain ends %1 bytes before its stream").arg(size - held));
        }
        if (s >= sectors)
            return fail(why, QStringLiteral("sector chain leaves the file at %1").arg(s));
        if (seen[s])
            return fail(why, QStringLiteral("sector chain loops at %1").arg(s));
        seen[s] = true;
        // Mini sector 9 with 512-byte sectors starts 576 bytes into the mini stream, that is
        // sector 1 at offset 64, so it lies at m_miniAt[1] + 64.
        const qint64 from = mini ? qint64(s) * MiniSector : (qint64(s) + 1) * m_sectorSize;
        // With size -1 every unit must fit whole in its container, so readChain never reads past
        // the file.
        const qint64 wanted = size < 0 ? unit : std::min(unit, size - held);
        if (from + wanted > container)
            return fail(why, QStringLiteral("stream cut short in sector %1").arg(s));
        // A mini sector lies inside one sector of the root entry's stream.
        at->push_back(mini ? m_miniAt[size_t(from / m_sectorSize)] + from % m_sectorSize : from);
        held += wanted;
        s = table[s];
    }
    return true;
}

// Used only with the main table. The result is a whole number of sectors long, so callers also see
// the unused bytes at its end.
bool CompoundFile::readChain(const std::vector<quint32>& table, quint32 start, QByteArray* out, QString* why)
{
    Stream s;
    if (!chain(table, start, -1, false, &s.m_at, why))
        return false;
    s.m_file = &m_file;
    s.m_unit = m_sectorSize;
    s.m_size = qint64(s.m_at.size()) * m_sectorSize;
    out->resize(s.m_size);
    if (!s.read(0, out->data(), s.m_size))
        return fail(why, QStringLiteral("compound file cannot be read: %1").arg(m_file.errorString()));
    return true;
}

bool CompoundFile::readAt(qint64 at, char* to, qint64 n)
{
    // A short read counts as a failure.
    return m_file.seek(at) && m_file.read(to, n) == n;
}

// Only stream entries (type 2) match, and the first in directory order wins; storages and the root
// never match.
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

bool CompoundFile::stream(const QString& name, Stream* out, QString* why)
{
    *out = Stream();
    // *out was reset first, so a failing call leaves an empty stream.
    const Entry* e = find(name);
    if (!e)
        return fail(why, QStringLiteral("no stream %1").arg(name));
    // No chain can hold more bytes than the file itself, so such a size is refused before its
    // chain is followed.
    if (e->size < 0 || e->size > m_size)
        return fail(why, QStringLiteral("stream %1 claims %2 bytes").arg(name).arg(e->size));
    out->m_file = &m_file;
    // An empty stream has no sectors; reading zero bytes from it at 0 still succeeds.
    if (e->size == 0)
        return true;
    // 4095 bytes take the mini table and 64-byte units; 4096 bytes take the main table.
    const bool mini = e->size < m_miniCutoff;
    if (!chain(mini ? m_miniFat : m_fat, e->start, e->size, mini, &out->m_at, why))
        return false;
    out->m_unit = mini ? MiniSector : m_sectorSize;
    out->m_size = e->size;
    return true;
}

bool CompoundFile::Stream::read(qint64 at, char* to, qint64 n)
{
    // Written as at > m_size - n so that at + n cannot overflow.
    if (at < 0 || n < 0 || at > m_size - n)
        return false;
    while (n > 0) {
        // Refills when at lies outside the buffered run, which includes an empty buffer after a
        // failed fill.
        if ((at < m_bufferAt || at >= m_bufferAt + m_buffer.size()) && !fill(at))
            return false;
        const qint64 from = at - m_bufferAt;
        const qint64 step = std::min(n, qint64(m_buffer.size()) - from);
        std::memcpy(to, m_buffer.constData() + from, static_cast<size_t>(step));
        to += step;
        at += step;
        n -= step;
    }
    return true;
}

// Starts at the unit that holds at and extends the run while the next unit lies right after the
// previous one in the file, up to 64 KB. Units at 1024, 1536, 2048 and 4096 give one 1536-byte
// read. The run is cut at the stream's size, so the unused end of the last unit is not read.
bool CompoundFile::Stream::fill(qint64 at)
{
    constexpr qint64 Run = 64 * 1024;
    const size_t first = static_cast<size_t>(at / m_unit);
    size_t end = first + 1;
    while (end < m_at.size() && qint64(end - first) * m_unit < Run && m_at[end] == m_at[end - 1] + m_unit)
        ++end;
    const qint64 from = qint64(first) * m_unit;
    const qint64 bytes = std::min(qint64(end - first) * m_unit, m_size - from);
    m_buffer.resize(bytes);
    m_bufferAt = from;
    if (m_file->seek(m_at[first]) && m_file->read(m_buffer.data(), bytes) == bytes)
        return true;
    // A failed read leaves no buffer, so the next read tries the file again instead of copying
    // stale bytes.
    m_buffer.clear();
    return false;
}
