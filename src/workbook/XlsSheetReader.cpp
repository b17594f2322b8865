#include "XlsSheetReader.h"

#include "platform/AnsiCodec.h"
#include "CompoundFile.h"
#include "NumberFormat.h"
#include "SheetReader.h"
#include "WorkbookWriter.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

namespace {
// Thrown by every check below on bytes that do not hold what they say.
struct Malformed {
    QString why;
};

[[noreturn]] void malformed(const QString& why)
{
    throw Malformed{why};
}

enum : quint16 {
    Formula = 0x0006,
    Eof = 0x000A,
    DateMode = 0x0022,
    FilePass = 0x002F,
    Continue = 0x003C,
    Window1 = 0x003D,
    CodePage = 0x0042,
    BoundSheet = 0x0085,
    MulRk = 0x00BD,
    MulBlank = 0x00BE,
    RString = 0x00D6,
    Xf = 0x00E0,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    Blank = 0x0201,
    Number = 0x0203,
    Label = 0x0204,
    BoolErr = 0x0205,
    String = 0x0207,
    Rk = 0x027E,
    Format = 0x041E,
    Bof = 0x0809,
};

quint32 le16(const char* p)
{
    return static_cast<unsigned char>(p[0]) | static_cast<quint32>(static_cast<unsigned char>(p[1])) << 8;
}

quint32 le32(const char* p)
{
    return le16(p) | le16(p + 2) << 16;
}

double le64Double(const char* p)
{
    const quint64 bits = le32(p) | static_cast<quint64>(le32(p + 4)) << 32;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

double rkValue(quint32 rk)
{
    double d;
    if (rk & 2) {
        d = static_cast<double>(static_cast<qint32>(rk) >> 2);
    } else {
        const quint64 bits = static_cast<quint64>(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&d, &bits, sizeof d);
    }
    return rk & 1 ? d / 100 : d;
}

QString errorText(quint32 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    case 0x2B: return QStringLiteral("#GETTING_DATA");
    default: malformed(QStringLiteral("error code 0x%1").arg(code, 0, 16));
    }
}

// 8-bit text of an older workbook in its code page: GBK, or Windows-1252 for any other.
QString codePageText(const QByteArray& bytes, quint32 codePage)
{
    if (codePage == 936)
        return AnsiCodec::toUnicode(bytes);
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        out[i] = QChar(c >= 0x80 && c < 0xA0 ? high[c - 0x80] : char16_t(c));
    }
    return out;
}

struct Record {
    quint16 type = 0;
    const char* body = nullptr;
    qint64 size = 0;
};

// The records of a workbook stream, from an offset on, read from the file one at a time: a
// record's body lasts until the next is read.
class Records {
public:
    Records(CompoundFile::Stream& stream, qint64 at)
        : m_stream(stream),
          m_at(at)
    {
        if (at < 0 || at > stream.size())
            malformed(QStringLiteral("sheet offset %1 outside the stream").arg(at));
    }

    qint64 at() const { return m_at; }

    // False at the end of the stream.
    bool next(Record* r)
    {
        if (m_at == m_stream.size())
            return false;
        if (m_at + 4 > m_stream.size())
            malformed(QStringLiteral("record header cut short at %1").arg(m_at));
        char head[4];
        fetch(m_at, head, 4);
        r->type = static_cast<quint16>(le16(head));
        r->size = le16(head + 2);
        if (m_at + 4 + r->size > m_stream.size())
            malformed(QStringLiteral("record 0x%1 at %2 claims %3 bytes past the end")
                          .arg(r->type, 0, 16)
                          .arg(m_at)
                          .arg(r->size));
        m_body.resize(r->size);
        fetch(m_at + 4, m_body.data(), r->size);
        r->body = m_body.constData();
        m_at += 4 + r->size;
        return true;
    }

    // Whether the next record continues the one read last.
    bool continues()
    {
        if (m_at + 4 > m_stream.size())
            return false;
        char type[2];
        fetch(m_at, type, 2);
        return le16(type) == Continue;
    }

private:
    void fetch(qint64 at, char* to, qint64 n)
    {
        if (!m_stream.read(at, to, n))
            malformed(QStringLiteral("the workbook stream cannot be read at %1").arg(at));
    }

    CompoundFile::Stream& m_stream;
    qint64 m_at;
    QByteArray m_body; // of the record read last
};

// A record's body and those of the CONTINUE records after it, read as one, each CONTINUE when
// it is reached: numbers run on across the pieces; the characters of a string start each piece
// with a flag byte of their own. Those not reached are left to the records' reader.
class Pieces {
public:
    Pieces(const Record& first, Records& records)
        : m_records(records),
          m_piece{first.body, first.size}
    {
    }

    quint32 u8() { return static_cast<unsigned char>(*take(1)); }
    quint32 u16()
    {
        char b[2];
        copy(b, 2);
        return le16(b);
    }
    quint32 u32()
    {
        char b[4];
        copy(b, 4);
        return le32(b);
    }
    void skip(qint64 n)
    {
        while (n > 0) {
            const qint64 step = std::min(n, available());
            take(step);
            n -= step;
        }
    }
    QByteArray bytes(qint64 n)
    {
        QByteArray out;
        while (n > 0) {
            const qint64 step = std::min(n, available());
            out.append(take(step), step);
            n -= step;
        }
        return out;
    }
    // count characters, 16-bit when wide, appended to out.
    void chars(qint64 count, bool wide, QString& out)
    {
        while (count > 0) {
            if (m_at == m_piece.size) {
                nextPiece();
                wide = u8() & 1;
            }
            const qint64 fit = std::min(count, (m_piece.size - m_at) / (wide ? 2 : 1));
            if (fit == 0)
                malformed(QStringLiteral("character split across records"));
            const char* p = take(fit * (wide ? 2 : 1));
            if (wide) {
                const qsizetype at = out.size();
                out.resize(at + fit);
                QChar* to = out.data() + at;
                for (qint64 i = 0; i < fit; ++i)
                    to[i] = QChar(char16_t(le16(p + 2 * i)));
            } else {
                out.append(QLatin1StringView(p, fit));
            }
            count -= fit;
        }
    }
    // Where the next byte is read, in the stream: this piece is the record read last.
    qint64 position() const { return m_records.at() - (m_piece.size - m_at); }

private:
    struct Piece {
        const char* data;
        qint64 size;
    };

    void nextPiece()
    {
        Record r;
        if (!m_records.continues() || !m_records.next(&r))
            malformed(QStringLiteral("record cut short"));
        m_piece = {r.body, r.size};
        m_at = 0;
    }
    // Bytes left in this piece, moving on to the next when none are.
    qint64 available()
    {
        while (m_at == m_piece.size)
            nextPiece();
        return m_piece.size - m_at;
    }
    const char* take(qint64 n)
    {
        if (available() < n)
            malformed(QStringLiteral("record cut short"));
        const char* p = m_piece.data + m_at;
        m_at += n;
        return p;
    }
    void copy(char* to, qint64 n)
    {
        for (qint64 i = 0; i < n; ++i)
            to[i] = *take(1);
    }

    Records& m_records;
    Piece m_piece; // the one read now
    qint64 m_at = 0;
};

// Where the shared strings sit in the grid's text pool, in little over 2 bytes a string: the
// length of each, and the place of every 64th and of each that does not follow on from the one
// before it.
class SharedStrings {
public:
    static_assert(WorkbookWriter::MaxText <= 0xFFFF);

    void reserve(qint64 count) { m_lengths.reserve(static_cast<size_t>(count)); }
    size_t size() const { return m_lengths.size(); }

    void add(TextPool::Ref text)
    {
        const size_t i = m_lengths.size();
        const quint32 at = text.length == 0 ? m_next : text.at;
        if (i % 64 == 0 || (text.length > 0 && at != m_next))
            m_starts.push_back({i, at});
        m_lengths.push_back(static_cast<quint16>(text.length));
        m_next = at + text.length;
    }

    TextPool::Ref at(size_t i) const
    {
        if (m_lengths[i] == 0)
            return TextPool::Ref();
        const auto start = std::prev(std::upper_bound(m_starts.begin(), m_starts.end(), i,
                                                      [](size_t index, const Start& s) { return index < s.index; }));
        quint32 offset = start->at;
        for (size_t j = start->index; j < i; ++j)
            offset += m_lengths[j];
        return TextPool::Ref{offset, m_lengths[i]};
    }

private:
    struct Start {
        size_t index;
        quint32 at; // in the pool
    };
    std::vector<quint16> m_lengths;
    std::vector<Start> m_starts;
    quint32 m_next = 0; // where a string that follows on from the last one starts
};

struct Sheet {
    qint64 offset;
    int kind; // 0 worksheet, 1 macro sheet, 2 chart, 6 module
};

class Biff {
public:
    Biff(CompoundFile::Stream& stream, const SheetRequest& request, SheetGrid& grid)
        : m_stream(stream),
          m_request(request),
          m_grid(grid),
          m_formats(&grid)
    {
    }

    SheetOpen read()
    {
        if (const SheetOpen globals = readGlobals(); globals != SheetOpen::Read)
            return globals;
        if (m_sheets.empty())
            malformed(QStringLiteral("no sheet"));
        if (m_active >= m_sheets.size())
            malformed(QStringLiteral("active tab %1 of %2 sheets").arg(m_active).arg(m_sheets.size()));
        const Sheet& sheet = m_sheets[m_active];
        switch (sheet.kind) {
        case 0:
            if (!readSheet(sheet.offset))
                return SheetOpen::Cancelled;
            break;
        case 1: // a macro sheet, a chart or a module: no cells of a worksheet
        case 2:
        case 6: break;
        default: malformed(QStringLiteral("the active sheet is of kind %1").arg(sheet.kind));
        }
        m_grid.finish();
        return SheetOpen::Read;
    }

private:
    static void checkLength(qint64 length)
    {
        if (length > WorkbookWriter::MaxText)
            malformed(QStringLiteral("a string of %1 characters").arg(length));
    }

    // A string of an older workbook: 8-bit in its code page after a count of 8 or 16 bits.
    QString ansiString(Pieces& p, bool shortCount)
    {
        const quint32 count = shortCount ? p.u8() : p.u16();
        QString s = codePageText(p.bytes(count), m_codePage);
        checkLength(s.size());
        return s;
    }

    // A string of a BIFF8 workbook into out: count, flags, run and phonetic sizes, characters,
    // then the runs and phonetic block, which are passed over.
    static void unicodeString(Pieces& p, bool shortCount, QString& out)
    {
        const quint32 count = shortCount ? p.u8() : p.u16();
        checkLength(count);
        const quint32 flags = p.u8();
        const quint32 runs = flags & 0x08 ? p.u16() : 0;
        const quint32 phonetic = flags & 0x04 ? p.u32() : 0;
        out.resize(0);
        p.chars(count, flags & 0x01, out);
        p.skip(qint64(runs) * 4);
        p.skip(phonetic);
    }
    static QString unicodeString(Pieces& p, bool shortCount)
    {
        QString s;
        unicodeString(p, shortCount, s);
        return s;
    }

    QString string(Pieces& p, bool shortCount) { return m_biff8 ? unicodeString(p, shortCount) : ansiString(p, shortCount); }

    void checkBof(const Record& r, quint32 kind)
    {
        if (r.type != Bof || r.size < 8)
            malformed(QStringLiteral("substream without its BOF record"));
        const quint32 version = le16(r.body);
        if (kind == 0x0005) {
            if (version != 0x0600 && version != 0x0500)
                malformed(QStringLiteral("BIFF version 0x%1").arg(version, 0, 16));
            m_biff8 = version == 0x0600;
        }
        if (le16(r.body + 2) != kind)
            malformed(QStringLiteral("substream of kind 0x%1, not 0x%2").arg(le16(r.body + 2), 0, 16).arg(kind, 0, 16));
    }

    // The request's progress at the byte at of the stream; false once cancelled.
    bool goOn(qint64 at)
    {
        if (!m_request.progress)
            return true;
        m_permille = std::max(m_permille, static_cast<int>(at * 1000 / std::max<qint64>(1, m_stream.size())));
        return m_request.progress(m_permille);
    }

    // Password for a password-protected workbook.
    SheetOpen readGlobals()
    {
        Records records(m_stream, 0);
        Record r;
        if (!records.next(&r))
            malformed(QStringLiteral("empty workbook stream"));
        checkBof(r, 0x0005);
        if (!goOn(0))
            return SheetOpen::Cancelled;
        bool window = false;
        int depth = 0;
        qint64 count = 0;
        while (true) {
            if (!records.next(&r))
                malformed(QStringLiteral("workbook globals cut short"));
            if (++count % 4096 == 0 && !goOn(records.at()))
                return SheetOpen::Cancelled;
            if (r.type == Bof) {
                ++depth;
                continue;
            }
            if (r.type == Eof) {
                if (depth-- == 0)
                    return m_formats.finish([&] { return goOn(records.at()); }) ? SheetOpen::Read
                                                                                : SheetOpen::Cancelled;
                continue;
            }
            if (depth > 0)
                continue;
            switch (r.type) {
            case DateMode:
                if (r.size >= 2)
                    m_formats.setDate1904(le16(r.body) == 1);
                break;
            case Format: {
                // The format's id, then its code; a code longer than a format takes is not kept.
                Pieces p(r, records);
                const int id = static_cast<int>(p.u16());
                m_formats.setCode(id, string(p, !m_biff8));
                break;
            }
            case Xf:
                // Cell and style records alike take an index in this list; the font, then the format.
                if (r.size >= 4)
                    m_formats.addStyle(static_cast<int>(le16(r.body + 2)));
                break;
            case FilePass: return SheetOpen::Password;
            case CodePage:
                if (r.size >= 2)
                    m_codePage = le16(r.body);
                break;
            case Window1:
                // The first window is the one the workbook opens in.
                if (r.size >= 12 && !window)
                    m_active = le16(r.body + 10);
                window = true;
                break;
            case BoundSheet: {
                if (r.size < 7)
                    malformed(QStringLiteral("short BOUNDSHEET record"));
                m_sheets.push_back({le32(r.body), static_cast<unsigned char>(r.body[5])});
                break;
            }
            case Sst:
                if (!readSst(r, records))
                    return SheetOpen::Cancelled;
                break;
            default:
                break;
            }
        }
    }

    // The shared strings, kept in the grid's text pool. False when the request's progress cancelled.
    bool readSst(const Record& r, Records& records)
    {
        Pieces p(r, records);
        p.u32(); // references
        const quint32 unique = p.u32();
        // Each string takes 3 bytes at least: no count can make more room than the rest of the stream.
        m_sst.reserve(static_cast<qint64>(m_sst.size())
                      + std::min<qint64>(unique, (r.size + m_stream.size() - records.at()) / 3));
        QString text;
        qint64 nextReport = 0;
        for (quint32 i = 0; i < unique; ++i) {
            if (const qint64 at = p.position(); at >= nextReport) {
                if (!goOn(at))
                    return false;
                nextReport = at + 16 * 1024;
            }
            unicodeString(p, false, text);
            m_sst.add(m_grid.addShared(text));
        }
        return true;
    }

    // A cell's column (from 1); past the format's 256 columns the workbook is damaged.
    static int columnOf(quint32 column)
    {
        if (column > 255)
            malformed(QStringLiteral("cell in column %1").arg(column + 1));
        return static_cast<int>(column) + 1;
    }
    void set(quint32 row, quint32 column, const QString& text)
    {
        m_grid.setText(static_cast<int>(row) + 1, columnOf(column), text);
    }

    // A cell record's style index.
    static int style(const char* at) { return static_cast<int>(le16(at)); }

    static void need(const Record& r, qint64 size)
    {
        if (r.size < size)
            malformed(QStringLiteral("record 0x%1 of %2 bytes, short of %3").arg(r.type, 0, 16).arg(r.size).arg(size));
    }

    // False when the request's progress cancelled.
    bool readSheet(qint64 offset)
    {
        Records records(m_stream, offset);
        Record r;
        if (!records.next(&r))
            malformed(QStringLiteral("sheet offset at the end of the stream"));
        checkBof(r, 0x0010);
        if (!goOn(records.at()))
            return false;
        int depth = 0;
        qint64 count = 0;
        bool pending = false; // a formula's text result comes in the STRING record after it
        quint32 pendingRow = 0, pendingColumn = 0;
        while (true) {
            if (!records.next(&r))
                malformed(QStringLiteral("sheet cut short before its end"));
            if (++count % 4096 == 0 && !goOn(records.at()))
                return false;
            if (r.type == Bof) {
                ++depth; // an embedded chart, up to its own EOF
                continue;
            }
            if (r.type == Eof) {
                if (depth-- > 0)
                    continue;
                if (pending)
                    malformed(QStringLiteral("formula without its text result"));
                return true;
            }
            if (depth > 0)
                continue;
            const quint32 row = r.size >= 4 ? le16(r.body) : 0;
            const quint32 column = r.size >= 4 ? le16(r.body + 2) : 0;
            switch (r.type) {
            case LabelSst:
            case Label:
            case RString:
            case Number:
            case Rk:
            case MulRk:
            case BoolErr:
            case Formula:
            case Blank:
            case MulBlank:
                if (pending)
                    malformed(QStringLiteral("formula without its text result"));
                break;
            default:
                break;
            }
            switch (r.type) {
            case LabelSst: {
                need(r, 10);
                const quint32 index = le32(r.body + 6);
                if (!m_biff8 || index >= m_sst.size())
                    malformed(QStringLiteral("shared string %1 of %2").arg(index).arg(m_sst.size()));
                m_grid.setShared(static_cast<int>(row) + 1, columnOf(column), m_sst.at(index));
                break;
            }
            case Label:
            case RString: {
                // Rich text: the string, then its runs, which are not needed.
                need(r, 8);
                Pieces p(r, records);
                p.skip(6);
                set(row, column, string(p, false));
                break;
            }
            case Number:
                need(r, 14);
                set(row, column, m_formats.text(le64Double(r.body + 6), style(r.body + 4)));
                break;
            case Rk:
                need(r, 10);
                set(row, column, m_formats.text(rkValue(le32(r.body + 6)), style(r.body + 4)));
                break;
            case MulRk: {
                need(r, 6);
                const qint64 cells = (r.size - 6) / 6;
                if ((r.size - 6) % 6 != 0 || cells < 1 || le16(r.body + r.size - 2) != column + cells - 1)
                    malformed(QStringLiteral("MULRK record of %1 bytes from column %2").arg(r.size).arg(column));
                for (qint64 i = 0; i < cells; ++i)
                    set(row, column + static_cast<quint32>(i),
                        m_formats.text(rkValue(le32(r.body + 6 + 6 * i)), style(r.body + 4 + 6 * i)));
                break;
            }
            case BoolErr: {
                need(r, 8);
                const quint32 value = static_cast<unsigned char>(r.body[6]);
                if (r.body[7] == 0)
                    set(row, column, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
                else
                    set(row, column, errorText(value));
                break;
            }
            case Formula: {
                need(r, 20);
                const char* v = r.body + 6;
                if (le16(v + 6) != 0xFFFF) {
                    set(row, column, m_formats.text(le64Double(v), style(r.body + 4)));
                    break;
                }
                switch (static_cast<unsigned char>(v[0])) {
                case 0:
                    pending = true;
                    pendingRow = row;
                    pendingColumn = column;
                    break;
                case 1: set(row, column, v[2] ? QStringLiteral("TRUE") : QStringLiteral("FALSE")); break;
                case 2: set(row, column, errorText(static_cast<unsigned char>(v[2]))); break;
                case 3: set(row, column, QString()); break;
                default: malformed(QStringLiteral("formula result of kind %1").arg(static_cast<unsigned char>(v[0])));
                }
                break;
            }
            case String:
                if (pending) {
                    Pieces p(r, records);
                    set(pendingRow, pendingColumn, string(p, false));
                    pending = false;
                }
                break;
            case Blank:
                need(r, 6);
                set(row, column, QString());
                break;
            case MulBlank: {
                need(r, 6);
                const qint64 cells = (r.size - 6) / 2;
                if (r.size % 2 != 0 || cells < 1 || le16(r.body + r.size - 2) != column + cells - 1)
                    malformed(QStringLiteral("MULBLANK record of %1 bytes from column %2").arg(r.size).arg(column));
                if (column + cells - 1 > 255)
                    malformed(QStringLiteral("cell in column %1").arg(column + cells));
                break;
            }
            default:
                break;
            }
        }
    }

    CompoundFile::Stream& m_stream;
    const SheetRequest& m_request;
    SheetGrid& m_grid;
    bool m_biff8 = true;
    quint32 m_codePage = 1252;
    size_t m_active = 0;
    std::vector<Sheet> m_sheets;
    SharedStrings m_sst;
    int m_permille = 0;
    NumberFormats m_formats;
};

SheetOpen damaged(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return SheetOpen::Damaged;
}

SheetOpen readBook(const QString& path, const SheetRequest& request, SheetGrid& grid, QString* why);
} // namespace

SheetOpen XlsSheetReader::read(const QString& path, const SheetRequest& request, SheetGrid& grid, QString* why)
{
    try {
        return readBook(path, request, grid, why);
    } catch (const Malformed& m) {
        return damaged(why, m.why);
    } catch (const std::bad_alloc&) {
        if (why)
            *why = QStringLiteral("out of memory");
        return SheetOpen::TooLarge;
    }
}

namespace {
SheetOpen readBook(const QString& path, const SheetRequest& request, SheetGrid& grid, QString* why)
{
    // Only the allocation tables and the directory are held: the workbook stream is read from
    // the file as its records are.
    CompoundFile file;
    QString cause;
    if (!file.open(path, &cause))
        return damaged(why, cause);
    // An .xlsx protected by a password is stored encrypted in a compound file.
    if (file.hasStream(QStringLiteral("EncryptedPackage")) || file.hasStream(QStringLiteral("EncryptionInfo"))) {
        if (why)
            *why = QStringLiteral("encrypted package");
        return SheetOpen::Password;
    }
    const QString name = file.hasStream(QStringLiteral("Workbook")) ? QStringLiteral("Workbook")
                                                                    : QStringLiteral("Book");
    CompoundFile::Stream stream;
    if (!file.stream(name, &stream, &cause))
        return damaged(why, cause);
    const SheetOpen result = Biff(stream, request, grid).read();
    if (result == SheetOpen::Password && why)
        *why = QStringLiteral("FILEPASS record");
    return result;
}
} // namespace
