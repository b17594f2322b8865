/*
 * Builds BIFF8 workbook records as little-endian byte strings and wraps them in a compound file.
 * The static helpers each return one record, or a piece of one, for a test to append to globals or
 * sheet. stream() frames those two buffers with BOF and EOF records and the sheet's BOUNDSHEET.
 * bytes() lays the stream out in 4096-byte sectors behind a header, an allocation table and a
 * two-entry directory, in chain order or, when scattered, with its halves swapped.
 */
#include "XlsBuilder.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
// Record types passed to record(), which writes the value as the record's first two bytes.
enum : quint16 {
    Eof = 0x000A,
    Window1 = 0x003D,
    BoundSheet = 0x0085,
    Xf = 0x00E0,
    Number = 0x0203,
    Label = 0x0204,
    Format = 0x041E,
    Bof = 0x0809,
};

// The body of a BIFF8 BOF record of the substream kind: 0x0005 the globals, 0x0010 a worksheet.
QByteArray bof(quint32 kind)
{
    // Four 16-bit fields with kind second, then two 32-bit ones, make a 16-byte body.
    QByteArray b;
    for (quint32 v : {0x0600u, kind, 0x0DBBu, 0x07CCu})
        XlsBuilder::put16(b, v);
    XlsBuilder::put32(b, 0);
    XlsBuilder::put32(b, 6);
    return b;
}

// Row, column and style index as 16-bit fields are the six bytes that LABEL and NUMBER bodies
// start with; values over 0xFFFF keep only their low 16 bits.
QByteArray cell(int row, int column, int style)
{
    QByteArray b;
    for (int v : {row, column, style})
        XlsBuilder::put16(b, static_cast<quint32>(v));
    return b;
}
} // namespace

void XlsBuilder::put16(QByteArray& out, quint32 v)
{
    // The low byte goes first, so put16(b, 0x1234) appends 0x34 then 0x12; bits above the low 16
    // are dropped.
    out.append(char(v & 0xFF)).append(char(v >> 8 & 0xFF));
}

void XlsBuilder::put32(QByteArray& out, quint32 v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

QByteArray XlsBuilder::record(quint16 type, const QByteArray& body)
{
    QByteArray out;
    out.reserve(4 + body.size());
    put16(out, type);
    // The size field holds 16 bits, so a body must stay within 0xFFFF bytes for it to be right;
    // record(Eof) with no body is 4 bytes.
    put16(out, static_cast<quint32>(body.size()));
    return out + body;
}

QByteArray XlsBuilder::string(const QString& text, bool shortCount, bool wide)
{
    // Any character above 0xFF forces 16-bit characters, whatever wide says.
    for (const QChar c : text)
        wide = wide || c.unicode() > 0xFF;
    QByteArray out;
    // The count is in UTF-16 units and, with shortCount, must fit 8 bits; "Sheet1" short and
    // narrow is 8 bytes: count 6, flag 0, then six characters.
    if (shortCount)
        out.append(char(text.size()));
    else
        put16(out, static_cast<quint32>(text.size()));
    out.append(char(wide ? 1 : 0));
    for (const QChar c : text)
        if (wide)
            put16(out, c.unicode());
        else
            out.append(char(c.unicode()));
    return out;
}

QByteArray XlsBuilder::label(int row, int column, const QString& text, int style)
{
    return record(Label, cell(row, column, style) + string(text));
}

QByteArray XlsBuilder::number(int row, int column, double value, int style)
{
    quint64 bits;
    // The double's IEEE bits, low 32 bits first, follow the six cell bytes to make a 14-byte body.
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray body = cell(row, column, style);
    put32(body, static_cast<quint32>(bits));
    put32(body, static_cast<quint32>(bits >> 32));
    return record(Number, body);
}

QByteArray XlsBuilder::format(int id, const QString& code, bool wide)
{
    QByteArray body;
    put16(body, static_cast<quint32>(id));
    // A 255-character code written wide takes an id of 2 bytes, a count of 2, a flag of 1 and 510
    // bytes of characters, a 515-byte body.
    return record(Format, body + string(code, false, wide));
}

QByteArray XlsBuilder::xf(int formatId)
{
    QByteArray body;
    put16(body, 0); // the font
    put16(body, static_cast<quint32>(formatId));
    // Font 0, the format id, then 16 zero bytes make a 20-byte body.
    return record(Xf, body + QByteArray(16, '\0'));
}

QByteArray XlsBuilder::stream() const
{
    // head's size does not depend on sheetAt, which fills a fixed 32-bit field of BOUNDSHEET, so
    // head(0) measures it.
    const auto head = [&](quint32 sheetAt) {
        QByteArray g = record(Bof, bof(0x0005));
        QByteArray window;
        for (quint32 v : {0u, 0u, 0x3000u, 0x2000u, 0x38u, 0u, 0u, 1u, 600u})
            put16(window, v);
        g += record(Window1, window);
        QByteArray bound;
        put32(bound, sheetAt);
        bound.append('\0').append('\0'); // visible, a worksheet
        return g + record(BoundSheet, bound + string(QStringLiteral("Sheet1"), true));
    };
    // The sheet's BOF starts after the head, the globals and the globals' 4-byte EOF; head is then
    // built again with that offset.
    const qsizetype globalsSize = head(0).size() + globals.size() + 4;
    return head(static_cast<quint32>(globalsSize)) + globals + record(Eof) + record(Bof, bof(0x0010)) + sheet
           + record(Eof);
}

QByteArray XlsBuilder::bytes() const
{
    QByteArray data = stream();
    // A stream under 4096 bytes would belong in the mini stream: padding keeps it in big sectors.
    if (data.size() < 4096)
        data += QByteArray(4096 - data.size(), '\0');
    constexpr qint64 Sector = 4096, PerSector = Sector / 4;
    const qint64 size = data.size();
    // The stream is rounded up to whole sectors: 10000 bytes become 3 sectors, padded to 12288.
    const qint64 sectors = (size + Sector - 1) / Sector;
    data += QByteArray(sectors * Sector - size, '\0');
    qint64 fats = 1;
    // This finds the smallest table count whose 1024 entries per sector cover the table's own
    // sectors, the directory and the stream's; for example, 2046 stream sectors need 3 table
    // sectors (2050 entries), not 2.
    while ((fats + 1 + sectors + PerSector - 1) / PerSector > fats)
        ++fats;
    // Sectors: the allocation table, the directory, then the workbook stream's; when scattered,
    // its first half (an odd count, so no reader's run of 2^n sectors ends where it does) last.
    const qint64 half = scattered ? std::min(sectors, sectors / 2 | 1) : 0;
    // place(k) gives stream sector k's place: with 5 sectors, half is 3, so sectors 0–2 go to
    // places 2–4 after the directory and sectors 3–4 go to places 0–1; unscattered, half is 0 and
    // every sector keeps its place.
    const auto place = [&](qint64 k) { return fats + 1 + (k < half ? sectors - half + k : k - half); };
    // Every entry starts unused; the table's sectors and the directory's one-sector chain get
    // their markers, then each stream sector points at the place of the next, and the last one
    // ends the chain.
    std::vector<quint32> fat(size_t(fats * PerSector), 0xFFFFFFFFu);
    for (qint64 i = 0; i < fats; ++i)
        fat[size_t(i)] = 0xFFFFFFFDu;
    fat[size_t(fats)] = 0xFFFFFFFEu;
    for (qint64 k = 0; k < sectors; ++k)
        fat[size_t(place(k))] = k + 1 < sectors ? quint32(place(k + 1)) : 0xFFFFFFFEu;

    // The 512-byte header holds the signature, 16 zero bytes, five 16-bit fields, 6 reserved
    // bytes, nine 32-bit fields and 109 table-sector slots; it is then padded to the first
    // 4096-byte sector.
    QByteArray out("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    out += QByteArray(16, '\0');
    for (quint32 v : {0x003Eu, 0x0004u, 0xFFFEu, 12u, 6u})
        put16(out, v);
    out += QByteArray(6, '\0');
    // The table's sector count and the directory's first sector are both fats, since the directory
    // sits right after table sectors 0 to fats-1.
    for (quint32 v : {0u, quint32(fats), quint32(fats), 0u, 4096u, 0xFFFFFFFEu, 0u, 0xFFFFFFFEu, 0u})
        put32(out, v);
    for (qint64 i = 0; i < 109; ++i)
        put32(out, i < fats ? quint32(i) : 0xFFFFFFFFu);
    out += QByteArray(Sector - out.size(), '\0');
    out.reserve(out.size() + (fats + 1 + sectors) * Sector);
    for (quint32 v : fat)
        put32(out, v);
    // Each directory entry is 128 bytes: the UTF-16 name in 64 bytes, its byte length with the
    // terminator, the kind, one flag byte, two sibling links set to none, the child, 36 zero
    // bytes, the first sector and a 64-bit size.
    const auto entry = [&](const QString& name, int kind, quint32 start, quint32 size, quint32 child) {
        QByteArray e(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
        e += QByteArray(64 - e.size(), '\0');
        put16(e, name.isEmpty() ? 0 : quint32(name.size() + 1) * 2);
        e.append(char(kind)).append('\1');
        for (quint32 v : {0xFFFFFFFFu, 0xFFFFFFFFu, child})
            put32(e, v);
        e += QByteArray(36, '\0');
        put32(e, start);
        put32(e, size);
        put32(e, 0);
        return e;
    };
    // The root points at entry 1, the workbook stream, as its only child, and owns no sectors.
    out += entry(QStringLiteral("Root Entry"), 5, 0xFFFFFFFE, 0, 1);
    out += entry(QStringLiteral("Workbook"), 2, quint32(place(0)), quint32(size), 0xFFFFFFFF);
    // The two entries fill 256 bytes of the directory's sector.
    out += QByteArray(Sector - 256, '\0');
    for (qint64 at = 0; at < sectors; ++at) {
        // The stream's sector that lies here.
        const qint64 k = at < sectors - half ? at + half : at - (sectors - half);
        out.append(data.constData() + k * Sector, Sector);
    }
    return out;
}
