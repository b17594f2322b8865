/*
 * Reads a zip archive's central directory, including the zip64 forms, into m_entries keyed by
 * entry name, and streams one entry at a time. open() must succeed first. It locates the end
 * record in the file's last 64 KiB plus 22 bytes, follows a zip64 locator when a field is full,
 * and checks each entry's bounds against the directory's offset. read() then seeks to the local
 * header, passes stored or inflated bytes to a sink in 64 KiB pieces, and compares the count and
 * CRC with the directory. nameOf() resolves names case-insensitively through m_folded.
 */
#include "ZipArchive.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace {
// Little-endian: the bytes 0x34 0x12 give 0x1234.
quint16 u16(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<quint16>(b[0] | b[1] << 8);
}
quint32 u32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<quint32>(b[0]) | static_cast<quint32>(b[1]) << 8 | static_cast<quint32>(b[2]) << 16
           | static_cast<quint32>(b[3]) << 24;
}
quint64 u64(const char* p)
{
    return static_cast<quint64>(u32(p)) | static_cast<quint64>(u32(p + 4)) << 32;
}

// A 32-bit field holding this value means its real value is in a zip64 field.
constexpr quint32 Full32 = 0xFFFFFFFFu;
// No honest workbook has a directory this large.
constexpr qint64 MaxDirectory = 64 * 1024 * 1024;
// Size of each file read and each inflate output buffer.
constexpr qint64 Piece = 64 * 1024;

// Always returns false, so callers can return it directly.
bool setWhy(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return false;
}
} // namespace

bool ZipArchive::open(const QString& path, QString* why)
{
    // State is cleared first so a failed open leaves no entries from the previous file.
    m_entries.clear();
    m_folded.clear();
    m_file.close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        return setWhy(why, QStringLiteral("cannot open: %1").arg(m_file.errorString()));
    m_fileSize = m_file.size();
    if (m_fileSize < 22)
        return setWhy(why, QStringLiteral("zip too short"));
    // The end record is 22 bytes plus a comment of at most 0xFFFF, so this tail must contain it.
    const qint64 tailSize = std::min<qint64>(m_fileSize, 22 + 0xFFFF);
    if (!m_file.seek(m_fileSize - tailSize))
        return setWhy(why, QStringLiteral("zip end not readable"));
    const QByteArray tail = m_file.read(tailSize);
    if (tail.size() != tailSize)
        return setWhy(why, QStringLiteral("zip end not readable"));
    qsizetype end = -1;
    for (qsizetype at = tail.size() - 22; at >= 0; --at) {
        const char* p = tail.constData() + at;
        // The search runs backwards from the last place a 22-byte record fits. A match is passed
        // over if its stated comment length would run past the file's end.
        if (u32(p) == 0x06054b50u && at + 22 + u16(p + 20) <= tail.size()) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return setWhy(why, QStringLiteral("no end of central directory (cut zip?)"));
    const char* e = tail.constData() + end;
    // The directory and any zip64 record must lie before this absolute position.
    const qint64 endOffset = m_fileSize - tailSize + end;
    quint64 count = u16(e + 10);
    quint64 dirSize = u32(e + 12);
    quint64 dirOffset = u32(e + 16);
    if (count == 0xFFFF || dirSize == Full32 || dirOffset == Full32) {
        // Zip64: a locator just before the end record points at the larger record.
        if (end < 20 || u32(e - 20) != 0x07064b50u)
            return setWhy(why, QStringLiteral("zip64 locator missing"));
        // The zip64 locator is 20 bytes long, and bytes 8 to 15 hold the record's position in the
        // file.
        const quint64 at = u64(e - 20 + 8);
        if (at + 56 > static_cast<quint64>(endOffset) || !m_file.seek(static_cast<qint64>(at)))
            return setWhy(why, QStringLiteral("zip64 end record out of the file"));
        const QByteArray rec = m_file.read(56);
        if (rec.size() != 56 || u32(rec.constData()) != 0x06064b50u)
            return setWhy(why, QStringLiteral("zip64 end record damaged"));
        count = u64(rec.constData() + 32);
        dirSize = u64(rec.constData() + 40);
        dirOffset = u64(rec.constData() + 48);
    }
    // Each directory entry takes at least 46 bytes, so the count is bounded by the size. For
    // example, 460 bytes allow at most 10 entries. Checking dirOffset first keeps the sum on the
    // next line from exceeding bounded values.
    if (dirSize > static_cast<quint64>(MaxDirectory) || dirOffset > static_cast<quint64>(endOffset)
        || dirOffset + dirSize > static_cast<quint64>(endOffset) || count > dirSize / 46)
        return setWhy(why, QStringLiteral("central directory out of the file"));
    if (!m_file.seek(static_cast<qint64>(dirOffset)))
        return setWhy(why, QStringLiteral("central directory not readable"));
    const QByteArray dir = m_file.read(static_cast<qint64>(dirSize));
    if (static_cast<quint64>(dir.size()) != dirSize)
        return setWhy(why, QStringLiteral("central directory not readable"));
    qsizetype at = 0;
    for (quint64 i = 0; i < count; ++i) {
        if (at + 46 > dir.size() || u32(dir.constData() + at) != 0x02014b50u)
            return setWhy(why, QStringLiteral("central directory entry %1 damaged").arg(i));
        const char* p = dir.constData() + at;
        const int nameLength = u16(p + 28), extraLength = u16(p + 30), commentLength = u16(p + 32);
        if (at + 46 + nameLength + extraLength + commentLength > dir.size())
            return setWhy(why, QStringLiteral("central directory entry %1 cut").arg(i));
        Entry entry;
        entry.flags = u16(p + 8);
        entry.method = u16(p + 10);
        entry.crc = u32(p + 16);
        quint64 packed = u32(p + 20), size = u32(p + 24), header = u32(p + 42);
        // Zip64 sizes and offset, in this order, for the fields that are full.
        const char* x = p + 46 + nameLength;
        // Extra blocks are walked by their 4-byte id and length heads. A block that runs past the
        // extra field fails.
        for (int k = 0; k + 4 <= extraLength;) {
            const int id = u16(x + k), length = u16(x + k + 2);
            if (k + 4 + length > extraLength)
                return setWhy(why, QStringLiteral("extra field of entry %1 cut").arg(i));
            if (id == 0x0001) {
                int f = k + 4;
                // Reads 8 bytes only for a field equal to Full32, in the order size, packed,
                // header. If only the header offset is full, the block's first 8 bytes are that
                // offset.
                const auto take = [&](quint64& field) {
                    if (field != Full32)
                        return true;
                    if (f + 8 > k + 4 + length)
                        return false;
                    field = u64(x + f);
                    f += 8;
                    return true;
                };
                if (!take(size) || !take(packed) || !take(header))
                    return setWhy(why, QStringLiteral("zip64 field of entry %1 cut").arg(i));
            }
            k += 4 + length;
        }
        // The 30-byte local header must end before the directory. The 2^62 cap keeps the casts to
        // qint64 and later sums positive.
        if (header + 30 > dirOffset || packed > dirOffset || size > static_cast<quint64>(1) << 62)
            return setWhy(why, QStringLiteral("entry %1 lies outside the file").arg(i));
        entry.header = static_cast<qint64>(header);
        entry.packed = static_cast<qint64>(packed);
        entry.size = static_cast<qint64>(size);
        QString name = QString::fromUtf8(p + 46, nameLength);
        // "a\\b" and "/a/b" both become "a/b".
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (name.startsWith(QLatin1Char('/')))
            name.remove(0, 1);
        // For names differing only in case, the first one listed is kept. m_entries keeps the last
        // entry under a duplicate exact name.
        if (const QString folded = name.toCaseFolded(); !m_folded.contains(folded))
            m_folded.insert(folded, name);
        m_entries.insert(name, entry);
        at += 46 + nameLength + extraLength + commentLength;
    }
    return true;
}

// Returns the exact name if present, else the first entry matching it without regard to case, else
// the name unchanged, which read() then reports as Missing.
QString ZipArchive::nameOf(const QString& name) const
{
    if (m_entries.contains(name))
        return name;
    return m_folded.value(name.toCaseFolded(), name);
}

qint64 ZipArchive::packedSize(const QString& name) const
{
    const auto it = m_entries.constFind(name);
    // Returns -1 for an unknown name, as size() does.
    return it == m_entries.constEnd() ? -1 : it->packed;
}

qint64 ZipArchive::size(const QString& name) const
{
    const auto it = m_entries.constFind(name);
    return it == m_entries.constEnd() ? -1 : it->size;
}

// Checks run before any data is read: the limit against the directory's unpacked size, then
// encryption, method and local header. Returning false from sink or consumed stops with Cancelled.
// Only Ok means the byte count and CRC matched.
ZipArchive::Result ZipArchive::read(const QString& name, qint64 limit,
                                    const std::function<bool(const char*, qsizetype)>& sink, QString* why,
                                    const std::function<bool(qint64)>& consumed)
{
    const auto it = m_entries.constFind(name);
    if (it == m_entries.constEnd()) {
        setWhy(why, QStringLiteral("part %1 missing").arg(name));
        return Result::Missing;
    }
    const Entry entry = *it;
    const auto damaged = [&](const QString& text) {
        setWhy(why, QStringLiteral("%1: %2").arg(name, text));
        return Result::Damaged;
    };
    if (entry.size > limit) {
        setWhy(why, QStringLiteral("%1: %2 bytes unpacked, more than %3").arg(name).arg(entry.size).arg(limit));
        return Result::TooLarge;
    }
    // Bit 0 of the flags marks an encrypted entry.
    if (entry.flags & 1)
        return damaged(QStringLiteral("encrypted entry"));
    if (entry.method != 0 && entry.method != 8)
        return damaged(QStringLiteral("packing method %1").arg(entry.method));
    if (!m_file.seek(entry.header))
        return damaged(QStringLiteral("local header not readable"));
    const QByteArray local = m_file.read(30);
    if (local.size() != 30 || u32(local.constData()) != 0x04034b50u)
        return damaged(QStringLiteral("local header damaged"));
    // The data offset uses the local header's own name and extra lengths, which may differ from
    // the directory's.
    const qint64 data = entry.header + 30 + u16(local.constData() + 26) + u16(local.constData() + 28);
    if (data + entry.packed > m_fileSize || !m_file.seek(data))
        return damaged(QStringLiteral("data past the end of the file"));
    if (entry.method == 0 && entry.packed != entry.size)
        return damaged(QStringLiteral("stored entry with two sizes"));

    z_stream z{};
    // Negative window bits select raw deflate with no zlib header, which is the form zip entries
    // use.
    if (entry.method == 8 && inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return damaged(QStringLiteral("inflate not ready"));
    // Ends the inflate state on every return once it has been initialised.
    struct Ender {
        z_stream* z;
        bool on;
        ~Ender()
        {
            if (on)
                inflateEnd(z);
        }
    } ender{&z, entry.method == 8};

    // At least one byte, so a stored entry of size 0 still runs the loop once and ends.
    std::vector<char> in(static_cast<size_t>(std::min<qint64>(Piece, std::max<qint64>(entry.packed, 1))));
    std::vector<char> out(static_cast<size_t>(Piece));
    qint64 readIn = 0, written = 0;
    uLong crc = crc32(0, nullptr, 0);
    bool ended = false;
    while (!ended) {
        // Never reads past the entry's packed length, so want drops to 0 once all of it is in.
        const qint64 want = std::min<qint64>(static_cast<qint64>(in.size()), entry.packed - readIn);
        qint64 got = 0;
        if (want > 0) {
            got = m_file.read(in.data(), want);
            if (got != want)
                return damaged(QStringLiteral("data not readable"));
            readIn += got;
        }
        if (entry.method == 0) {
            written += got;
            crc = crc32(crc, reinterpret_cast<const Bytef*>(in.data()), static_cast<uInt>(got));
            if (got > 0 && !sink(in.data(), got))
                return Result::Cancelled;
            if (consumed && !consumed(readIn))
                return Result::Cancelled;
            ended = readIn == entry.packed;
        } else {
            // All packed bytes were used before the deflate stream reported its end.
            if (got == 0)
                return damaged(QStringLiteral("deflated data ends early"));
            z.next_in = reinterpret_cast<Bytef*>(in.data());
            z.avail_in = static_cast<uInt>(got);
            do {
                z.next_out = reinterpret_cast<Bytef*>(out.data());
                z.avail_out = static_cast<uInt>(out.size());
                const int rc = inflate(&z, Z_NO_FLUSH);
                // No progress was possible with the input left, so another file read is needed.
                if (rc == Z_BUF_ERROR)
                    break; // wants more input
                if (rc != Z_OK && rc != Z_STREAM_END)
                    return damaged(QStringLiteral("deflated data damaged (%1)").arg(rc));
                const qint64 made = static_cast<qint64>(out.size()) - z.avail_out;
                written += made;
                // Stop as soon as the entry grows past what the directory said.
                if (written > entry.size)
                    return damaged(QStringLiteral("unpacks to more than the %1 bytes the directory says")
                                       .arg(entry.size));
                crc = crc32(crc, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(made));
                if (made > 0 && !sink(out.data(), made))
                    return Result::Cancelled;
                // Reports packed bytes inflate has taken: those read so far minus those still
                // waiting in the input buffer.
                if (consumed && !consumed(readIn - z.avail_in))
                    return Result::Cancelled;
                ended = rc == Z_STREAM_END;
            } while (!ended && (z.avail_in > 0 || z.avail_out == 0));
        }
    }
    // A stored entry whose bytes all arrive, or a stream ending early, is caught here by the byte
    // count or the CRC.
    if (written != entry.size)
        return damaged(QStringLiteral("unpacks to %1 bytes, not %2").arg(written).arg(entry.size));
    if (crc != entry.crc)
        return damaged(QStringLiteral("CRC does not match"));
    return Result::Ok;
}

ZipArchive::Result ZipArchive::readAll(const QString& name, qint64 limit, QByteArray* out, QString* why,
                                       const std::function<bool(qint64)>& consumed)
{
    out->clear();
    const qint64 expected = size(name);
    // Reserves only a positive size within the limit; read() refuses larger entries anyway.
    if (expected > 0 && expected <= limit)
        out->reserve(static_cast<qsizetype>(expected));
    return read(
        name, limit,
        [out](const char* p, qsizetype n) {
            out->append(p, n);
            return true;
        },
        why, consumed);
}
