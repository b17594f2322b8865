/*
 * Reads the active worksheet of a binary .xls workbook into a SheetGrid as text. freexl opens the
 * file and supplies the cells, but the sheet to read is found by parsing the compound file
 * directly. workbookStream follows sector chains to the workbook stream, tabs scans its global
 * records for sheet names and the active tab, and activeSheet maps that name onto freexl's sheet
 * index. Any inconsistency in that parse throws Malformed, which activeSheet turns into sheet 0.
 */
#include "XlsSheetReader.h"

#include "SheetReader.h"

#include <QFile>
#include <QStringList>

#include <freexl.h>

namespace {
struct Handle {
    const void* h = nullptr;
    ~Handle()
    {
        if (h)
            freexl_close(h);
    }
};

QString reason(int code)
{
    return QStringLiteral("freexl %1").arg(code);
}

// Raised by the bounds checks below on a file that does not hold what it says.
struct Malformed {};

// Little-endian 16-bit read that throws Malformed rather than reading past either end of b: bytes
// 0x34 0x12 give 0x1234.
quint32 u16(const QByteArray& b, qint64 at)
{
    if (at < 0 || at + 2 > b.size())
        throw Malformed();
    return static_cast<unsigned char>(b.at(at)) | static_cast<quint32>(static_cast<unsigned char>(b.at(at + 1))) << 8;
}

quint32 u32(const QByteArray& b, qint64 at)
{
    if (at < 0 || at + 4 > b.size())
        throw Malformed();
    return u16(b, at) | u16(b, at + 2) << 16;
}

constexpr quint32 LastSector = 0xFFFFFFFA; // sector numbers from here on mark ends and free sectors

// The workbook stream of a compound file ("Workbook", or "Book" in older files).
QByteArray workbookStream(const QByteArray& file)
{
    // The header field at 30 is the sector shift, and only 9 (512-byte sectors) or 12 (4096-byte)
    // is accepted. Sector n begins at (n + 1) * sector because the header fills the first block,
    // so with shift 9 sector 3 starts at byte 2048.
    const quint32 shift = u16(file, 30);
    if (shift != 9 && shift != 12)
        throw Malformed();
    const qint64 sector = qint64(1) << shift;
    QList<quint32> fatSectors;
    for (int i = 0; i < 109; ++i) {
        const quint32 s = u32(file, 76 + 4 * i);
        if (s < LastSector)
            fatSectors << s;
    }
    int guard = 0;
    // More FAT sector numbers come from the DIFAT chain, which starts at header offset 68. Each
    // DIFAT sector holds sector / 4 - 1 entries, and its last four bytes name the next one. guard
    // stops a looping chain after 100000 sectors.
    for (quint32 d = u32(file, 68); d < LastSector; d = u32(file, (qint64(d) + 1) * sector + sector - 4)) {
        if (++guard > 100000)
            throw Malformed();
        for (qint64 i = 0; i < sector / 4 - 1; ++i) {
            const quint32 s = u32(file, (qint64(d) + 1) * sector + 4 * i);
            if (s < LastSector)
                fatSectors << s;
        }
    }
    // Finds the FAT entry that follows sector s. With 512-byte sectors each FAT sector has 128
    // entries, so s = 300 is entry 44 of FAT sector index 2.
    const auto next = [&](quint32 s) {
        const qint64 perSector = sector / 4;
        const qint64 index = s / perSector;
        if (index >= fatSectors.size())
            throw Malformed();
        return u32(file, (qint64(fatSectors[index]) + 1) * sector + (s % perSector) * 4);
    };
    // Joins whole sectors along a FAT chain until it ends or size bytes are gathered, so the
    // result can overshoot by up to one sector. steps and the end-of-file check throw on a cyclic
    // or out-of-range chain.
    const auto chain = [&](quint32 start, qint64 size) {
        QByteArray out;
        int steps = 0;
        for (quint32 s = start; s < LastSector && out.size() < size; s = next(s)) {
            const qint64 at = (qint64(s) + 1) * sector;
            if (++steps > 4000000 || at + sector > file.size())
                throw Malformed();
            out += file.mid(at, sector);
        }
        return out;
    };

    const QByteArray dir = chain(u32(file, 48), file.size());
    quint32 rootStart = LastSector, bookStart = LastSector;
    qint64 rootSize = 0, bookSize = -1;
    for (qint64 at = 0; at + 128 <= dir.size(); at += 128) {
        // Offset 64 is the name length in bytes, counting the UTF-16 terminator, so halving it and
        // dropping one gives the characters. Entries with a length outside 2..64 are skipped.
        const quint32 nameBytes = u16(dir, at + 64);
        if (nameBytes < 2 || nameBytes > 64)
            continue;
        const QString name = QString::fromUtf16(reinterpret_cast<const char16_t*>(dir.constData() + at),
                                                nameBytes / 2 - 1);
        const int type = static_cast<unsigned char>(dir.at(at + 66));
        // Type 5 is the root entry, whose start and size locate the mini stream. Type 2 is a
        // stream, and the first one named Workbook or Book is kept because bookSize then stops
        // being negative.
        if (type == 5) {
            rootStart = u32(dir, at + 116);
            rootSize = u32(dir, at + 120);
        } else if (type == 2 && bookSize < 0 && (name == QLatin1String("Workbook") || name == QLatin1String("Book"))) {
            bookStart = u32(dir, at + 116);
            bookSize = u32(dir, at + 120);
        }
    }
    if (bookSize < 0)
        throw Malformed();
    // bookSize is compared with the cutoff at header offset 56. At or above it, the stream is an
    // ordinary FAT chain, trimmed to its exact size.
    if (bookSize >= u32(file, 56))
        return chain(bookStart, bookSize).left(bookSize);
    // A small stream lives in the mini stream, in sectors of 64 bytes.
    const QByteArray mini = chain(rootStart, rootSize);
    // The mini FAT starts at the sector named at header offset 60, and the mini sector size comes
    // from the shift at offset 32. Mini sector s lies at s * miniSector inside the root's stream,
    // so with 64-byte mini sectors sector 5 starts at byte 320.
    const QByteArray miniFat = chain(u32(file, 60), file.size());
    const qint64 miniSector = qint64(1) << u16(file, 32);
    QByteArray out;
    int steps = 0;
    for (quint32 s = bookStart; s < LastSector && out.size() < bookSize; s = u32(miniFat, qint64(s) * 4)) {
        if (++steps > 4000000 || (qint64(s) + 1) * miniSector > mini.size())
            throw Malformed();
        out += mini.mid(qint64(s) * miniSector, miniSector);
    }
    return out.left(bookSize);
}

// The sheets named in the workbook's globals, in order, and the index of the one shown when it
// was saved (its window record).
struct Tabs {
    QStringList names;
    int active = 0;
};

Tabs tabs(const QByteArray& stream)
{
    Tabs t;
    // Walks records, each a 2-byte type and a 2-byte length followed by the body, until the
    // end-of-globals record or the end of the stream.
    for (qint64 at = 0; at + 4 <= stream.size();) {
        const quint32 type = u16(stream, at);
        const quint32 size = u16(stream, at + 2);
        const qint64 body = at + 4;
        // Window record: the 16-bit value 10 bytes into the body is the active tab. A later window
        // record overwrites an earlier one.
        if (type == 0x003D && size >= 12) {
            t.active = static_cast<int>(u16(stream, body + 10));
        } else if (type == 0x0085 && size >= 8) {
            const int chars = static_cast<unsigned char>(stream.at(body + 6));
            const bool wide = static_cast<unsigned char>(stream.at(body + 7)) & 1;
            if (body + 8 + chars * (wide ? 2 : 1) > stream.size())
                throw Malformed();
            t.names << (wide ? QString::fromUtf16(reinterpret_cast<const char16_t*>(stream.constData() + body + 8), chars)
                             : QString::fromLatin1(stream.constData() + body + 8, chars));
        } else if (type == 0x000A) {
            break; // the end of the globals
        }
        at = body + size;
    }
    return t;
}

// The library's index of the sheet that was active, 0 when that cannot be told.
unsigned short activeSheet(const void* book, const QString& path, unsigned int sheets)
{
    try {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        const Tabs t = tabs(workbookStream(f.readAll()));
        if (t.active < 0 || t.active >= t.names.size())
            return 0;
        // First tries to match freexl's sheet names against the active tab's name. Only when none
        // matches does the tab index itself serve, and only if it is below the sheet count.
        for (unsigned int i = 0; i < sheets; ++i) {
            const char* name = nullptr;
            if (freexl_get_worksheet_name(book, static_cast<unsigned short>(i), &name) == FREEXL_OK && name
                && QString::fromUtf8(name) == t.names.at(t.active))
                return static_cast<unsigned short>(i);
        }
        return static_cast<unsigned int>(t.active) < sheets ? static_cast<unsigned short>(t.active) : 0;
    } catch (const Malformed&) {
        return 0;
    }
}
} // namespace

SheetOpen XlsSheetReader::read(const QString& path, const SheetRequest&, SheetGrid& grid, QString* why)
{
    Handle book;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &book.h);
    // A damaged file can come back as success without a handle.
    if (opened != FREEXL_OK || !book.h) {
        if (why)
            *why = reason(opened);
        return SheetOpen::Damaged;
    }
    unsigned int sheets = 0;
    int rc = freexl_get_info(book.h, FREEXL_BIFF_SHEET_COUNT, &sheets);
    if (rc != FREEXL_OK || sheets == 0) {
        if (why)
            *why = rc != FREEXL_OK ? reason(rc) : QStringLiteral("no worksheet");
        return SheetOpen::Damaged;
    }
    // A failed selection skips the dimension query and ends in the same Damaged return.
    rc = freexl_select_active_worksheet(book.h, activeSheet(book.h, path, sheets));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (rc == FREEXL_OK)
        rc = freexl_worksheet_dimensions(book.h, &rows, &columns);
    if (rc != FREEXL_OK) {
        if (why)
            *why = reason(rc);
        return SheetOpen::Damaged;
    }
    // Every cell within the dimensions is written at 1-based grid coordinates, empty ones
    // included. Any failed cell read abandons the whole sheet as Damaged.
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            rc = freexl_get_cell_value(book.h, r, c, &cell);
            if (rc != FREEXL_OK) {
                if (why)
                    *why = reason(rc);
                return SheetOpen::Damaged;
            }
            QString text;
            // Text, shared-string, date and time cells all arrive from freexl as UTF-8 text. Any
            // other type leaves text empty.
            switch (cell.type) {
            case FREEXL_CELL_INT: text = QString::number(cell.value.int_value); break;
            case FREEXL_CELL_DOUBLE: text = SheetReader::numberText(cell.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                text = QString::fromUtf8(cell.value.text_value);
                break;
            default: break;
            }
            grid.setText(static_cast<int>(r) + 1, c + 1, text);
        }
    }
    grid.finish();
    return SheetOpen::Read;
}
