/*
 * Builds zip packages in memory for the reader's tests. add() and addRepeated() append entries
 * holding their name, sizes, CRC-32 and packed bytes. bytes() lays them out as local headers with
 * data, then the central directory and its end record, in zip64 form when zip64 is set. workbook()
 * gives a minimal package of one sheet, and relateStyles() rewrites its workbook relationships to
 * take a styles part. LargeWorkbook::all() builds the large or malformed packages the import is
 * tried on, each with its expected outcome; addRepeated() lets a part of gigabytes be packed from
 * one packed piece without ever holding its unpacked bytes.
 */
#include "ZipBuilder.h"

#include "XlsBuilder.h"

#include <QFile>
#include <QStringList>

#include <functional>

#include <zlib.h>

namespace {
// Little-endian, like XlsBuilder's helpers.
void put16(QByteArray& b, quint32 v)
{
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}
void put32(QByteArray& b, quint32 v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
quint32 clamp32(qint64 v)
{
    // A size that does not fit 32 bits, or a negative one, becomes 0xFFFFFFFF.
    return v > 0xFFFFFFFFLL || v < 0 ? 0xFFFFFFFFu : static_cast<quint32>(v);
}

// Deflates data (raw, no header) with flush; the stream is ended when finish.
QByteArray deflated(z_stream& z, const QByteArray& data, int flush)
{
    // deflate is called again whenever it fills the 64 KiB buffer entirely, since a full buffer
    // may mean more output is waiting; the loop ends on the first call that leaves room. The
    // z_stream keeps its state between calls, so successive calls continue one stream.
    QByteArray out;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = static_cast<uInt>(data.size());
    char buf[65536];
    do {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        deflate(&z, flush);
        out.append(buf, static_cast<qsizetype>(sizeof buf - z.avail_out));
    } while (z.avail_out == 0);
    return out;
}
} // namespace

ZipBuilder::Entry& ZipBuilder::add(const QString& name, const QByteArray& data, bool deflate)
{
    Entry e;
    e.name = name;
    e.size = data.size();
    // The CRC-32 of the unpacked data goes into the headers whether the entry is stored or
    // deflated.
    e.crc = static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size())));
    if (deflate) {
        z_stream z{};
        // Level 9, raw deflate (negative window bits, so no zlib header), memory level 8.
        deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        e.packed = deflated(z, data, Z_FINISH);
        deflateEnd(&z);
    } else {
        // Stored entries set method 0; deflated ones keep the Entry's own method.
        e.method = 0;
        e.packed = data;
    }
    entries << e;
    // Returns a reference into entries, valid until entries next changes.
    return entries.last();
}

ZipBuilder::Entry& ZipBuilder::addRepeated(const QString& name, const QByteArray& head, const QByteArray& piece,
                                           qint64 times, const QByteArray& tail)
{
    Entry e;
    e.name = name;
    // The unpacked size comes from the parts' lengths and is never built: for example, head and
    // tail plus 60 pieces of 1 MiB.
    e.size = head.size() + piece.size() * times + tail.size();
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // After a full flush the compressor starts afresh, so every piece packs to the same bytes.
    e.packed = deflated(z, head, Z_FULL_FLUSH);
    // The piece is packed once and appended times over; since each copy ends in a full flush, the
    // copies join into one valid stream, which the tail's Z_FINISH ends.
    const QByteArray packedPiece = deflated(z, piece, Z_FULL_FLUSH);
    e.packed.reserve(e.packed.size() + packedPiece.size() * times + 1024);
    for (qint64 i = 0; i < times; ++i)
        e.packed += packedPiece;
    e.packed += deflated(z, tail, Z_FINISH);
    deflateEnd(&z);
    const auto crcOf = [](const QByteArray& b) {
        return crc32(0, reinterpret_cast<const Bytef*>(b.constData()), static_cast<uInt>(b.size()));
    };
    // The CRC of head, piece repeated times, and tail comes from the piece's CRC alone:
    // crc32_combine joins a CRC with the next part's CRC and length, once per repetition, so 1900
    // pieces take 1900 combines and no data.
    uLong crc = crcOf(head);
    const uLong one = crcOf(piece);
    for (qint64 i = 0; i < times; ++i)
        crc = crc32_combine(crc, one, piece.size());
    e.crc = static_cast<quint32>(crc32_combine(crc, crcOf(tail), tail.size()));
    entries << e;
    return entries.last();
}

QByteArray ZipBuilder::bytes() const
{
    QByteArray out, dir;
    for (const Entry& e : entries) {
        const QByteArray name = e.name.toUtf8();
        // The offset of this local header, which the central entry points to.
        const quint32 offset = static_cast<quint32>(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0x0800); // names in UTF-8
        // The local header holds version 20, the flags, the method, zero time and date, the CRC,
        // clamped packed and unpacked sizes, the name length and no extra field, followed by the
        // name and data.
        put16(out, static_cast<quint32>(e.method));
        put32(out, 0);
        put32(out, e.crc);
        put32(out, clamp32(e.packed.size()));
        put32(out, clamp32(e.size));
        put16(out, static_cast<quint32>(name.size()));
        put16(out, 0);
        out += name;
        out += e.packed;

        // The central entry holds versions made by and needed, flags, method, time and date, CRC,
        // sizes and name length, then an extra length of 28 for zip64 (a 4-byte header and three
        // 8-byte values), no comment, disk 0, zero attributes, and the local offset or 0xFFFFFFFF.
        put32(dir, 0x02014b50);
        put16(dir, 20);
        put16(dir, 20);
        put16(dir, 0x0800);
        put16(dir, static_cast<quint32>(e.method));
        put32(dir, 0);
        put32(dir, e.crc);
        put32(dir, clamp32(e.packed.size()));
        put32(dir, clamp32(e.size));
        put16(dir, static_cast<quint32>(name.size()));
        put16(dir, zip64 ? 28 : 0);
        put16(dir, 0);
        put16(dir, 0);
        put16(dir, 0);
        put32(dir, 0);
        put32(dir, zip64 ? 0xFFFFFFFFu : offset);
        dir += name;
        if (zip64) {
            // Unpacked size, packed size, offset.
            put16(dir, 0x0001);
            put16(dir, 24);
            put32(dir, static_cast<quint32>(e.size)), put32(dir, static_cast<quint32>(e.size >> 32));
            put32(dir, static_cast<quint32>(e.packed.size())), put32(dir, 0);
            put32(dir, offset), put32(dir, 0);
        }
    }
    if (zip64) {
        // The central directory entries say "see the extra field" for all three.
        for (qsizetype at = 0; at + 46 <= dir.size();) {
            if (dir.mid(at, 4) != QByteArray("PK\x01\x02", 4))
                break;
            const auto u16 = [&](qsizetype i) { return quint8(dir[i]) | quint8(dir[i + 1]) << 8; };
            for (int f : {20, 24})
                dir.replace(at + f, 4, QByteArray(4, char(0xFF)));
            at += 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
        }
    }
    // The directory offset is kept as 32 bits even in zip64 form, where it is also written as a
    // 64-bit value with a zero high word.
    const quint32 dirOffset = static_cast<quint32>(out.size());
    out += dir;
    if (zip64) {
        // The zip64 end record gives its size as 44 (the bytes after the size field: two versions,
        // two disk numbers and four 8-byte values), versions 45, disks 0, entry counts, directory
        // size and offset. Then comes the locator pointing at this record on disk 0 of 1, and a
        // classic end record whose counts, size and offset are all ones, sending readers to the
        // zip64 one.
        const quint32 record = static_cast<quint32>(out.size());
        put32(out, 0x06064b50);
        put32(out, 44), put32(out, 0);
        put16(out, 45);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        put32(out, static_cast<quint32>(entries.size())), put32(out, 0);
        put32(out, static_cast<quint32>(entries.size())), put32(out, 0);
        put32(out, static_cast<quint32>(dir.size())), put32(out, 0);
        put32(out, dirOffset), put32(out, 0);
        put32(out, 0x07064b50);
        put32(out, 0);
        put32(out, record), put32(out, 0);
        put32(out, 1);
        put32(out, 0x06054b50);
        put16(out, 0);
        put16(out, 0);
        put16(out, 0xFFFF);
        put16(out, 0xFFFF);
        put32(out, 0xFFFFFFFFu);
        put32(out, 0xFFFFFFFFu);
        put16(out, 0);
        return out;
    }
    // The classic end record holds disks 0, 16-bit entry counts for this disk and in all, the
    // directory size and offset, and no comment.
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<quint32>(entries.size()));
    put16(out, static_cast<quint32>(entries.size()));
    put32(out, static_cast<quint32>(dir.size()));
    put32(out, dirOffset);
    put16(out, 0);
    return out;
}

bool ZipBuilder::write(const QString& path) const
{
    QFile f(path);
    const QByteArray b = bytes();
    // Opens with truncation, writes all bytes and flushes; returns false when any step fails, and
    // the later steps are then skipped.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(b) == b.size() && f.flush();
}

ZipBuilder ZipBuilder::workbook(const QByteArray& sheetData, const QByteArray& sharedStrings, bool deflate)
{
    ZipBuilder zip;
    // The content types part is an empty Types element.
    zip.add(QStringLiteral("[Content_Types].xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    zip.add(QStringLiteral("_rels/.rels"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    zip.add(QStringLiteral("xl/workbook.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
            "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                      "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    // A null sharedStrings leaves out both the relationship and the part, while an empty but
    // non-null one still adds them. The shared strings and the sheet use the deflate given; the
    // other parts use add()'s default.
    if (!sharedStrings.isNull())
        rels += "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships/sharedStrings\" Target=\"/xl/sharedStrings.xml\"/>";
    zip.add(QStringLiteral("xl/_rels/workbook.xml.rels"), rels + "</Relationships>");
    if (!sharedStrings.isNull())
        zip.add(QStringLiteral("xl/sharedStrings.xml"),
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                    + sharedStrings + "</sst>",
                deflate);
    zip.add(QStringLiteral("xl/worksheets/sheet1.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                + sheetData + "</sheetData></worksheet>",
            deflate);
    return zip;
}

void ZipBuilder::relateStyles()
{
    // Whether a shared strings part exists decides if rId2 is related.
    bool strings = false;
    for (const Entry& e : entries)
        strings = strings || e.name == QLatin1StringView("xl/sharedStrings.xml");
    const QByteArray type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // The relationships list the sheet as rId1 and styles.xml as rId3, with no XML declaration;
    // the styles part itself is not added, so the caller adds xl/styles.xml.
    QByteArray rels = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                      R"(<Relationship Id="rId1" Type=")"
                      + type
                      + R"(worksheet" Target="worksheets/sheet1.xml"/>)"
                        R"(<Relationship Id="rId3" Type=")"
                      + type + R"(styles" Target="styles.xml"/>)";
    if (strings)
        rels += R"(<Relationship Id="rId2" Type=")" + type + R"(sharedStrings" Target="sharedStrings.xml"/>)";
    // The rels entry is replaced in place, keeping its position; the temporary builder lives to
    // the end of the statement, so its entry is copied before it goes away. Without such an entry,
    // nothing changes.
    for (Entry& e : entries)
        if (e.name == QLatin1StringView("xl/_rels/workbook.xml.rels"))
            e = ZipBuilder().add(e.name, rels + "</Relationships>");
}

bool LargeWorkbook::write(const QString& path) const
{
    // An empty xls means a zip case; write() and suffix() both follow whichever is set.
    if (xls.isEmpty())
        return zip.write(path);
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(xls) == xls.size() && f.flush();
}

QString LargeWorkbook::suffix() const
{
    return xls.isEmpty() ? QStringLiteral(".xlsx") : QStringLiteral(".xls");
}

// The fields of one address are separated by |: A and B are text, C and D are empty, E is a
// number, and F and G are text; the XML row in all() and the .xls sheet both follow it.
const char* const LargeWorkbook::Address = "北京大学|张三|||100871|海淀路5号|北京";

QList<LargeWorkbook> LargeWorkbook::all()
{
    // The same address as an XML row of inline strings and one number, in columns A, B, E, F and
    // G.
    const QByteArray address =
        R"(<row r="1"><c r="A1" t="inlineStr"><is><t>北京大学</t></is></c><c r="B1" t="inlineStr"><is><t>张三</t></is></c>)"
        R"(<c r="E1"><v>100871</v></c><c r="F1" t="inlineStr"><is><t>海淀路5号</t></is></c>)"
        R"(<c r="G1" t="inlineStr"><is><t>北京</t></is></c></row>)";
    const QByteArray sheetHead = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                 "<sheetData>";
    // 1 MiB of 'x', the unit of the tens-of-megabytes cases.
    const QByteArray mega(1 << 20, 'x');
    // The workbook of sheetData with one part made of head, piece times times, and tail.
    const auto with = [](const QByteArray& sheetData, const char* part, const QByteArray& head, const QByteArray& piece,
                         qint64 times, const QByteArray& tail) {
        // Every such package has a shared strings part "<si/>"; the named part is then removed and
        // added again from head, piece times over and tail through addRepeated. removeAt(i--)
        // keeps the index on the entry that slid into place.
        ZipBuilder zip = ZipBuilder::workbook(sheetData, "<si/>");
        for (qsizetype i = 0; i < zip.entries.size(); ++i)
            if (zip.entries.at(i).name == QLatin1StringView(part))
                zip.entries.removeAt(i--);
        zip.addRepeated(QString::fromLatin1(part), head, piece, times, tail);
        return zip;
    };
    const char* strings = "xl/sharedStrings.xml";
    const char* sheet = "xl/worksheets/sheet1.xml";
    // Besides rId1 to the sheet, the workbook relationships hold 100,000 more (100 per piece,
    // 1,000 pieces) to a part the package lacks.
    ZipBuilder manyEntries = with(
        address, "xl/_rels/workbook.xml.rels",
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/)"
        R"(2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)",
        QByteArray(R"(<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/)"
                   R"(2006/relationships/worksheet" Target="worksheets/Missing.xml"/>)")
            .repeated(100),
        1000, "</Relationships>");
    // Adds 10,000 stored one-byte images.
    for (int i = 0; i < 10000; ++i)
        manyEntries.add(QStringLiteral("xl/media/image%1.png").arg(i), "x", false);
    // With a styles part: its first style general, as the address's cells use it.
    const auto styled = [&](const std::function<void(ZipBuilder&, const QString&)>& addStyles) {
        // A workbook of the address row with no shared strings part, whose relationships take
        // styles; addStyles then adds the styles part.
        ZipBuilder zip = ZipBuilder::workbook(address);
        zip.relateStyles();
        addStyles(zip, QStringLiteral("xl/styles.xml"));
        return zip;
    };
    const QByteArray styleSheet = R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
    // The code of format id among 65,535 of 255 characters: "0-0-…-0", or, unless alike, the id
    // quoted and then that.
    const auto formatCode = [](int id, bool alike) {
        // Pads each code to 255 characters: id 7 quoted is 3 characters, leaving 252, an even
        // count, so 125 "0-" and then "00"; alike, all 255 remain, an odd count, so 127 "0-" and
        // then "0".
        const QByteArray quoted = alike ? QByteArray() : "\"" + QByteArray::number(id) + "\"";
        const qsizetype rest = 255 - quoted.size();
        return quoted + QByteArray("0-").repeated(rest / 2 - (rest % 2 ? 0 : 1)) + (rest % 2 ? "0" : "00");
    };
    // 65,535 formats of 255 characters, each of its own style; alike or each a code of its own.
    const auto manyFormats = [&](bool alike) {
        return styled([&](ZipBuilder& zip, const QString& name) {
            // Style 0 is general for the address's cells, which carry no s, and styles 1 to 65535
            // each show the format of their own id. The code's quotes are escaped as &quot; inside
            // the attribute.
            QByteArray codes = styleSheet + "<numFmts>", styles = R"(<cellXfs><xf numFmtId="0"/>)";
            for (int id = 1; id <= 65535; ++id) {
                const QByteArray number = QByteArray::number(id);
                codes += R"(<numFmt numFmtId=")" + number + R"(" formatCode=")"
                         + formatCode(id, alike).replace("\"", "&quot;") + R"("/>)";
                styles += R"(<xf numFmtId=")" + number + R"("/>)";
            }
            zip.add(name, codes + "</numFmts>" + styles + "</cellXfs></styleSheet>");
        });
    };
    // The same as an .xls: FORMAT records of 16-bit characters, an XF record for each after the
    // general one, which the address's cells show.
    const auto manyFormatsXls = [&] {
        XlsBuilder xls;
        // Each id needs a FORMAT record of 519 bytes (255 wide characters) and an XF record of 24,
        // 543 bytes in all, within the 550 reserved.
        xls.globals.reserve(65535 * 550);
        for (int id = 1; id <= 65535; ++id)
            xls.globals += XlsBuilder::format(id, QString::fromLatin1(formatCode(id, false)), true);
        xls.globals += XlsBuilder::xf(0);
        for (int id = 1; id <= 65535; ++id)
            xls.globals += XlsBuilder::xf(id);
        // Each non-empty field becomes one cell in its own column; "100871" parses as a number and
        // becomes a NUMBER record, the others become LABELs, and C and D get none.
        const QStringList fields = QString::fromUtf8(Address).split(QLatin1Char('|'));
        for (int column = 0; column < fields.size(); ++column) {
            bool number = false;
            const double value = fields[column].toDouble(&number);
            if (number)
                xls.sheet += XlsBuilder::number(0, column, value);
            else if (!fields[column].isEmpty())
                xls.sheet += XlsBuilder::label(0, column, fields[column]);
        }
        return xls.bytes();
    };
    // Closes numFmts and gives style 1 format 164, the id the 60 MB code uses.
    const QByteArray oneStyle = R"(</numFmts><cellXfs><xf numFmtId="0"/><xf numFmtId="164"/></cellXfs></styleSheet>)";
    const auto withWorkbook = [&](const QByteArray& head, const QByteArray& piece, qint64 times,
                                  const QByteArray& tail) {
        // Like with(), but for the workbook part.
        ZipBuilder zip = ZipBuilder::workbook(address, "<si/>");
        for (qsizetype i = 0; i < zip.entries.size(); ++i)
            if (zip.entries.at(i).name == QLatin1StringView("xl/workbook.xml"))
                zip.entries.removeAt(i--);
        zip.addRepeated(QStringLiteral("xl/workbook.xml"), head, piece, times, tail);
        return zip;
    };
    // Two addresses, a blank row 3, then 1,048,573 rows of an address of 30 more characters, to
    // the last row a sheet has; with a row going back below the blank one at its end, or not.
    const auto tail = [&](bool back) {
        // The address row, then a copy moved to row 2 by turning every 1" into 2" (r="1", A1" and
        // so on), then row 4 opened; its cells carry no r.
        const QByteArray rows = address + QByteArray(address).replace("1\"", "2\"") + R"(<row r="4">)";
        const QByteArray more = R"(<c t="inlineStr"><is><t>北京市海淀区颐和园路5号北京大学燕园</t></is></c>)"
                                R"(<c t="inlineStr"><is><t>张三</t></is></c><c/><c/><c><v>100871</v></c>)"
                                R"(<c t="inlineStr"><is><t>海淀路5号，邮政编码一〇〇八七一，北京市</t></is></c>)";
        const QByteArray end = back ? R"(<row r="5"><c r="A5" t="inlineStr"><is><t>回</t></is></c></row>)" : "";
        // Row 4 ends in the head, and 1,048,572 more rows without r follow, so rows 4 to 1,048,576
        // in all; with back, a row numbered 5 comes after them.
        return with(address, sheet, sheetHead + rows + more + "</row>", "<row>" + more + "</row>", 1048572,
                    end + "</sheetData></worksheet>");
    };
    // Each case gives a name, the package, the expected outcome, .xls bytes when it is not a zip,
    // and, in the last two, a further number. Sizes are piece times count: 200,000 "<si/>" of 5
    // bytes make 1,000,000 bytes, and 537 pieces about 512 MiB; 2^18 "&amp;" of 5 bytes make
    // 1,310,720 bytes, and 48 pieces 60 MiB.
    return {
        {"a shared string of 60 MB",
         with(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)", strings, "<sst><si><t>", mega, 60, "</t></si></sst>"),
         Outcome::Damaged},
        {"512 MB of empty shared strings",
         with(address, strings, "<sst>", QByteArray("<si/>").repeated(200000), 537, "</sst>"), Outcome::TooLarge},
        {"an & and 60 MB of text", with(address, strings, "<sst><si><t>&", mega, 60, "</t></si></sst>"),
         Outcome::Damaged},
        {"an unclosed comment of 15 MB", with(address, sheet, sheetHead + address + "<!--", mega, 15, ""),
         Outcome::Damaged},
        {"three comments of 15 MB",
         with(address, sheet, sheetHead + address, "<!--" + mega.repeated(15) + "-->", 3, "</sheetData></worksheet>"),
         Outcome::Imported},
        {"10,000 entries, 100,000 targets not among them", manyEntries, Outcome::Imported},
        {"a sheet of 1.9 GB, rows then filler",
         with(address, sheet, sheetHead + address + "</sheetData>", QByteArray(1 << 20, ' '), 1900, "</worksheet>"),
         Outcome::Imported},
        {"65,535 styles of one 255-character format", manyFormats(true), Outcome::Imported},
        {"65,535 styles of 255-character formats, each its own", manyFormats(false), Outcome::TooLarge},
        {"65,535 number formats of 255 characters, each its own, as an .xls", {}, Outcome::TooLarge, manyFormatsXls()},
        {"a format code of 60 MB", styled([&](ZipBuilder& zip, const QString& name) {
             // The formatCode attribute is 60 MiB of 'x' between the head's opening quote and the
             // tail's closing one, and the tail then gives style 1 that format.
             zip.addRepeated(name, styleSheet + R"(<numFmts><numFmt numFmtId="164" formatCode=")", mega, 60,
                             "\"/>" + oneStyle);
         }),
         Outcome::Damaged},
        {"a workbook attribute of 60 MB of &amp;",
         withWorkbook(R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                      R"(<workbookPr codeName=")",
                      QByteArray("&amp;").repeated(1 << 18), 48,
                      R"("/><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)"),
         Outcome::Damaged},
        {"1,048,573 rows below a blank row", tail(false), Outcome::Imported, {}, 2},
        {"1,048,573 rows below a blank row, then a row going back", tail(true), Outcome::Imported, {}, 2},
    };
}
