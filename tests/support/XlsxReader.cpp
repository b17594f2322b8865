/*
 * Reads an .xlsx back for checks. The constructor walks the zip's central directory and keeps each
 * part, stored or deflated, by name; the other methods parse parts with QXmlStreamReader on
 * demand. cells() first gathers the shared strings and maps each style index to its format code,
 * then reads the sheet's rows, so every call parses those parts again. A missing part reads as
 * empty and yields empty results rather than an error.
 */
#include "XlsxReader.h"

#include <QFile>
#include <QXmlStreamReader>

#include <zlib.h>

namespace {
// These are little-endian reads at byte offset at; the caller keeps at+4 (or at+2) within b.
quint32 u32(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 u16(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
    return quint16(p[0] | p[1] << 8);
}

bool inflateRaw(const QByteArray& in, qsizetype size, QByteArray& out)
{
    // The output is sized to what the directory says, and one Z_FINISH call must fill it exactly;
    // a stream that ends early or needs more room returns false.
    out.resize(size);
    z_stream z{};
    // Negative window bits select raw deflate data with no zlib header, as zip entries hold it.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return rc == Z_STREAM_END && z.total_out == static_cast<uLong>(size);
}

// Column number from 0 of a cell reference ("C12" -> 2).
int columnOf(const QString& ref)
{
    int col = 0;
    for (QChar c : ref) {
        if (!c.isLetter())
            break;
        // Letters count base 26 with A as 1: "C12" gives 3 and "AA1" gives 26*1+1 = 27, each minus
        // 1; a reference with no leading letter, or an empty one, gives -1.
        col = col * 26 + (c.toUpper().unicode() - 'A' + 1);
    }
    return col - 1;
}

// Text of the <t> elements inside the element the reader is on.
QString textsUntilEnd(QXmlStreamReader& x)
{
    // Reading stops at the end tag named like the start tag, so the text of every <t> inside is
    // joined: "<si><r><t>a</t></r><r><t>b</t></r></si>" gives "ab".
    const QString end = x.name().toString();
    QString out;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("t"))
            out += x.readElementText();
        else if (x.isEndElement() && x.name() == end)
            break;
    }
    return out;
}
} // namespace

XlsxReader::XlsxReader(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray zip = f.readAll();
    // The last end-of-central-directory signature must leave its 22 bytes within the file; the
    // entry count sits at +10 and the directory's offset at +16.
    const qsizetype eocd = zip.lastIndexOf(QByteArrayLiteral("PK\x05\x06"));
    if (eocd < 0 || eocd + 22 > zip.size())
        return;
    const int entries = u16(zip, eocd + 10);
    qsizetype at = u32(zip, eocd + 16);
    for (int i = 0; i < entries; ++i) {
        // Each central entry must start with its signature and fit its 46 fixed bytes; any failure
        // returns with m_valid still false, keeping the parts read so far.
        if (at + 46 > zip.size() || u32(zip, at) != 0x02014b50)
            return;
        const int method = u16(zip, at + 10);
        const qsizetype packed = u32(zip, at + 20);
        const qsizetype size = u32(zip, at + 24);
        const int nameLen = u16(zip, at + 28);
        const int extraLen = u16(zip, at + 30);
        const int commentLen = u16(zip, at + 32);
        const qsizetype local = u32(zip, at + 42);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLen));
        // The next entry follows this one's name, extra field and comment.
        at += 46 + nameLen + extraLen + commentLen;
        if (local + 30 > zip.size() || u32(zip, local) != 0x04034b50)
            return;
        // The data follows the local header's own name and extra lengths, which can differ from
        // the central entry's.
        const qsizetype data = local + 30 + u16(zip, local + 26) + u16(zip, local + 28);
        const QByteArray raw = zip.mid(data, packed);
        QByteArray content;
        // Method 0 is stored and 8 is deflated; any other method fails the whole read.
        if (method == 0)
            content = raw;
        else if (method != 8 || !inflateRaw(raw, size, content))
            return;
        // For a duplicate name, the later entry replaces the earlier one.
        m_parts.insert(name, content);
    }
    m_valid = true;
}

QStringList XlsxReader::sheetNames() const
{
    QStringList out;
    // Collects the name attribute of every <sheet> element in document order; with no workbook
    // part, the list is empty.
    QXmlStreamReader x(part(QStringLiteral("xl/workbook.xml")));
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("sheet"))
            out << x.attributes().value(QLatin1String("name")).toString();
    }
    return out;
}

QList<QList<XlsxReader::Cell>> XlsxReader::cells(int sheet) const
{
    QStringList shared;
    {
        QXmlStreamReader x(part(QStringLiteral("xl/sharedStrings.xml")));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si"))
                shared << textsUntilEnd(x);
        }
    }
    // Style index -> format code.
    QHash<int, QString> codes{{49, QStringLiteral("@")}};
    // Maps style index to numFmtId in cellXfs order; xf elements outside cellXfs, such as
    // cellStyleXfs, are left out. codes maps id 49 to "@" even when no numFmt lists it, and a
    // numFmt with id 49 replaces that entry.
    QList<int> styleFormats;
    {
        QXmlStreamReader x(part(QStringLiteral("xl/styles.xml")));
        bool inXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("numFmt"))
                codes.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                             x.attributes().value(QLatin1String("formatCode")).toString());
            else if (x.isStartElement() && x.name() == QLatin1String("cellXfs"))
                inXfs = true;
            else if (x.isEndElement() && x.name() == QLatin1String("cellXfs"))
                inXfs = false;
            else if (inXfs && x.isStartElement() && x.name() == QLatin1String("xf"))
                styleFormats << x.attributes().value(QLatin1String("numFmtId")).toInt();
        }
    }
    QList<QList<Cell>> rows;
    QXmlStreamReader x(part(QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet)));
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("row")) {
            // r counts from 1; rows grows so that row r-1 exists, with empty rows for any skipped;
            // a row without r gives -1 and adds nothing.
            const int r = x.attributes().value(QLatin1String("r")).toInt() - 1;
            while (rows.size() <= r)
                rows.append(QList<Cell>());
        } else if (x.isStartElement() && x.name() == QLatin1String("c")) {
            const auto a = x.attributes();
            const int col = columnOf(a.value(QLatin1String("r")).toString());
            // A cell goes into the last row in the list, not into its row's r: after row 1048576,
            // a row r="5" adds no row, and its cells land in the last one.
            const int r = static_cast<int>(rows.size()) - 1;
            Cell cell;
            cell.type = a.value(QLatin1String("t")).toString();
            // A missing s means style 0, an index past cellXfs gives numFmtId 0, and an id with no
            // code gives "", so general cells read "".
            cell.numberFormat = codes.value(styleFormats.value(a.value(QLatin1String("s")).toInt()));
            QString value;
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == QLatin1String("v"))
                    value = x.readElementText();
                else if (x.isStartElement() && x.name() == QLatin1String("is"))
                    value = textsUntilEnd(x);
                else if (x.isEndElement() && x.name() == QLatin1String("c"))
                    break;
            }
            // For t="s" the value indexes the shared strings, and a bad index gives ""; otherwise
            // the <v> or inline text is kept as is.
            cell.text = cell.type == QLatin1String("s") ? shared.value(value.toInt()) : value;
            // A cell before any row, or one whose reference gives no column (a <c> without r), is
            // dropped; gaps before col are filled with empty cells.
            if (r >= 0 && col >= 0) {
                while (rows[r].size() <= col)
                    rows[r].append(Cell{});
                rows[r][col] = cell;
            }
        }
    }
    return rows;
}

QList<QStringList> XlsxReader::texts(int sheet) const
{
    QList<QStringList> out;
    // Takes the texts of cells() row by row, with the same gaps.
    for (const auto& row : cells(sheet)) {
        QStringList r;
        for (const auto& c : row)
            r << c.text;
        out << r;
    }
    return out;
}

QHash<int, double> XlsxReader::columnWidths(int sheet) const
{
    QHash<int, double> out;
    QXmlStreamReader x(part(QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet)));
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("col")) {
            const auto a = x.attributes();
            // Widths are keyed by min only, so <col min="2" max="5"> stores its width under 1
            // alone.
            out.insert(a.value(QLatin1String("min")).toInt() - 1, a.value(QLatin1String("width")).toDouble());
        }
    }
    return out;
}
