#include "XlsxSheetReader.h"

#include "NumberFormat.h"
#include "SheetReader.h"
#include "WorkbookWriter.h"
#include "XmlScanner.h"
#include "ZipArchive.h"

#include <QDateTime>
#include <QDir>
#include <QXmlStreamReader>

#include <charconv>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

namespace {
// workbook.xml, relationships: small parts.
constexpr qint64 SmallPartLimit = 64 * 1024 * 1024;
// What follows the end of the reading in a part is unpacked only to check the part, and only
// this much of it.
constexpr qint64 CheckedTail = 64 * 1024 * 1024;
constexpr int MaxRow = 1048576;
constexpr int MaxColumn = 16384;
// The most bytes of XML a cell's or shared string's text may take: each character written as
// "_xHHHH_".
constexpr size_t MaxTextBytes = 7 * size_t(WorkbookWriter::MaxText);

bool is(QStringView name, const char* literal)
{
    return name == QLatin1StringView(literal);
}

// "_xHHHH_" stands for the character HHHH; "_x005F_" is how a literal underscore before such a
// text is written. A surrogate that is not one of a pair reads as U+FFFD.
void decodeEscapes(QString& s)
{
    if (!s.contains(QLatin1StringView("_x")))
        return;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size();) {
        if (s.at(i) == QLatin1Char('_') && i + 6 < s.size() && s.at(i + 1) == QLatin1Char('x')
            && s.at(i + 6) == QLatin1Char('_')) {
            bool ok = false;
            const uint code = QStringView(s).mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(static_cast<char16_t>(code));
                i += 7;
                continue;
            }
        }
        out += s.at(i++);
    }
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out.at(i).isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate())
            ++i;
        else if (out.at(i).isSurrogate())
            out[i] = QChar::ReplacementCharacter;
    }
    s = out;
}

// "AB12" -> column 28, row 12.
bool parseReference(QStringView ref, int* row, int* column)
{
    qsizetype i = 0;
    qint64 c = 0, r = 0;
    for (; i < ref.size() && ref[i] >= QLatin1Char('A') && ref[i] <= QLatin1Char('Z') && c <= MaxColumn; ++i)
        c = c * 26 + (ref[i].unicode() - 'A' + 1);
    const qsizetype digits = i;
    for (; i < ref.size() && ref[i] >= QLatin1Char('0') && ref[i] <= QLatin1Char('9') && r <= MaxRow; ++i)
        r = r * 10 + (ref[i].unicode() - '0');
    if (i != ref.size() || digits == 0 || digits == ref.size() || c < 1 || c > MaxColumn || r < 1 || r > MaxRow)
        return false;
    *row = static_cast<int>(r);
    *column = static_cast<int>(c);
    return true;
}

// A date cell (t="d") in ISO form: as its style's date format shows it, else as a date and,
// when there is one, a time.
QString dateText(const QString& iso, const NumberFormats& formats, int style)
{
    const QDateTime t = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!t.isValid())
        return iso;
    const QDate d = t.date();
    const QTime time = t.time();
    if (formats.showsDate(style))
        return formats.text(
            NumberFormat::serial(d.year(), d.month(), d.day(), time.msecsSinceStartOfDay(), formats.date1904()), style);
    return NumberFormat::dateTimeText(d.year(), d.month(), d.day(), time.hour(), time.minute(), time.second(), false);
}

enum class Step { Go, Done, Fail };

class Reader {
public:
    Reader(const SheetRequest& request, SheetGrid& grid) : m_request(request), m_grid(grid) {}

    SheetOpen read(const QString& path)
    {
        if (!m_zip.open(path, &m_why))
            return SheetOpen::Damaged;
        m_total = std::max<qint64>(1, m_zip.fileSize());
        const QString book = workbookPart();
        if (m_cancelled)
            return cancelled();
        if (book.isEmpty()) {
            m_why = QStringLiteral("no workbook part");
            return SheetOpen::NotWorkbook;
        }
        QString sheet, strings;
        if (SheetOpen r = parts(book, &sheet, &strings); r != SheetOpen::Read)
            return m_cancelled ? cancelled() : r;
        if (m_chart) {
            m_grid.finish();
            return SheetOpen::Read;
        }
        if (!readStyles())
            return m_cancelled ? cancelled() : SheetOpen::Damaged;
        if (!strings.isEmpty()) {
            if (SheetOpen r = parse(strings, XlsxSheetReader::PartLimit, [this](XmlScanner& x, XmlScanner::Token t) {
                    return sharedString(x, t);
                });
                r != SheetOpen::Read)
                return r;
        }
        if (SheetOpen r = parse(sheet, XlsxSheetReader::PartLimit, [this](XmlScanner& x, XmlScanner::Token t) { return cell(x, t); });
            r != SheetOpen::Read)
            return r;
        m_grid.finish();
        return SheetOpen::Read;
    }

    QString why() const { return m_why; }

private:
    // Tells the request's progress that at packed bytes of the file are read; false once it
    // said stop.
    bool report(qint64 at)
    {
        if (!m_cancelled && m_request.progress)
            m_cancelled = !m_request.progress(static_cast<int>(std::min<qint64>(1000, at * 1000 / m_total)));
        return !m_cancelled;
    }
    SheetOpen cancelled()
    {
        m_why.clear();
        return SheetOpen::Cancelled;
    }

    QByteArray small(const QString& name)
    {
        QByteArray bytes;
        const qint64 before = m_done;
        const ZipArchive::Result r = m_zip.readAll(name, SmallPartLimit, &bytes, &m_why,
                                                   [&](qint64 consumed) { return report(before + consumed); });
        m_done = before + std::max<qint64>(0, m_zip.packedSize(name));
        return r == ZipArchive::Result::Ok ? bytes : QByteArray();
    }

    // Relationship targets of a part that the zip holds: Id -> (Type, part name).
    struct Relation {
        QString id, type, target;
    };
    std::vector<Relation> relations(const QString& part)
    {
        const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
        const QString folder = part.left(slash + 1);
        const QString relsName =
            m_zip.nameOf(folder + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels"));
        std::vector<Relation> out;
        if (!m_zip.contains(relsName))
            return out;
        QXmlStreamReader x(small(relsName));
        for (int n = 1; !x.atEnd(); ++n) {
            if (n % 1024 == 0 && !report(m_done))
                break;
            if (x.readNext() != QXmlStreamReader::StartElement || !is(x.name(), "Relationship"))
                continue;
            const QXmlStreamAttributes a = x.attributes();
            if (a.value(QLatin1StringView("TargetMode")) == QLatin1StringView("External"))
                continue;
            QString target = a.value(QLatin1StringView("Target")).toString();
            target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QDir::cleanPath(folder + target);
            target = m_zip.nameOf(target);
            // Relationships to parts the zip does not hold are passed over, as a part would be.
            if (target.startsWith(QLatin1StringView("../")) || !m_zip.contains(target))
                continue;
            out.push_back(
                {a.value(QLatin1StringView("Id")).toString(), a.value(QLatin1StringView("Type")).toString(), target});
        }
        return out;
    }

    QString workbookPart()
    {
        for (const Relation& r : relations(QString()))
            if (r.type.endsWith(QLatin1StringView("/officeDocument")) && m_zip.contains(r.target))
                return r.target;
        const QString book = m_zip.nameOf(QStringLiteral("xl/workbook.xml"));
        return m_zip.contains(book) ? book : QString();
    }

    // The active sheet's part and the shared strings' part ("" when there are none); m_chart when
    // the active sheet is a chart, which holds no cells.
    SheetOpen parts(const QString& book, QString* sheet, QString* strings)
    {
        QXmlStreamReader x(small(book));
        int active = 0;
        bool viewSeen = false;
        QStringList ids;
        for (int n = 1; !x.atEnd(); ++n) {
            if (n % 1024 == 0 && !report(m_done))
                return SheetOpen::Cancelled;
            if (x.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (is(x.name(), "workbookPr")) {
                const QStringView on = x.attributes().value(QLatin1StringView("date1904"));
                m_formats.setDate1904(on == QLatin1StringView("1") || on == QLatin1StringView("true"));
            } else if (is(x.name(), "workbookView") && !viewSeen) {
                viewSeen = true;
                active = x.attributes().value(QLatin1StringView("activeTab")).toInt();
            } else if (is(x.name(), "sheet")) {
                QString id;
                for (const QXmlStreamAttribute& a : x.attributes())
                    if (is(a.name(), "id") && !a.namespaceUri().isEmpty())
                        id = a.value().toString();
                ids << id;
            }
        }
        if (x.hasError()) {
            m_why = QStringLiteral("%1: %2").arg(book, x.errorString());
            return SheetOpen::Damaged;
        }
        if (ids.isEmpty()) {
            m_why = QStringLiteral("no worksheet");
            return SheetOpen::Damaged;
        }
        if (active < 0 || active >= ids.size())
            active = 0;
        const std::vector<Relation> related = relations(book);
        if (m_cancelled)
            return SheetOpen::Cancelled;
        for (const Relation& r : related) {
            if (r.id == ids.at(active)) {
                *sheet = r.target;
                m_chart = r.type.endsWith(QLatin1StringView("/chartsheet"));
            } else if (r.type.endsWith(QLatin1StringView("/sharedStrings")))
                *strings = r.target;
            else if (r.type.endsWith(QLatin1StringView("/styles")))
                m_styles = r.target;
        }
        if (sheet->isEmpty() || !m_zip.contains(*sheet)) {
            m_why = QStringLiteral("sheet %1 (%2) missing").arg(active + 1).arg(*sheet);
            return SheetOpen::Damaged;
        }
        if (!strings->isEmpty() && !m_zip.contains(*strings)) {
            m_why = QStringLiteral("shared strings %1 missing").arg(*strings);
            return SheetOpen::Damaged;
        }
        return SheetOpen::Read;
    }

    // The number formats of the cell styles; a workbook without styles shows every number in
    // the general form. False when the part is damaged or the progress said stop.
    bool readStyles()
    {
        if (!m_styles.isEmpty() && m_zip.contains(m_styles)) {
            QXmlStreamReader x(small(m_styles));
            bool inCellStyles = false;
            int entries = 0;
            for (int n = 1; !x.atEnd(); ++n) {
                if (n % 1024 == 0 && !report(m_done))
                    return false;
                const QXmlStreamReader::TokenType token = x.readNext();
                if (token == QXmlStreamReader::EndElement && is(x.name(), "cellXfs"))
                    inCellStyles = false;
                if (token != QXmlStreamReader::StartElement)
                    continue;
                const bool code = is(x.name(), "numFmt"), style = inCellStyles && is(x.name(), "xf");
                // A spreadsheet keeps at most 64,000 styles; more are a workbook made to be large.
                if ((code || style) && ++entries > 2 * 65536) {
                    m_why = QStringLiteral("%1: more than %2 styles and formats").arg(m_styles).arg(2 * 65536);
                    return false;
                }
                const QXmlStreamAttributes a = x.attributes();
                if (code)
                    m_formats.setCode(a.value(QLatin1StringView("numFmtId")).toInt(),
                                      a.value(QLatin1StringView("formatCode")).toString());
                else if (is(x.name(), "cellXfs"))
                    inCellStyles = true;
                else if (style)
                    m_formats.addStyle(a.value(QLatin1StringView("numFmtId")).toInt());
            }
            if (x.hasError()) {
                m_why = QStringLiteral("%1: %2").arg(m_styles, x.errorString());
                return false;
            }
        }
        m_formats.finish();
        return true;
    }

    // Streams the XML of part through handle, which may end the reading early.
    template <typename Handler>
    SheetOpen parse(const QString& part, qint64 limit, Handler handle)
    {
        XmlScanner x;
        Step step = Step::Go;
        bool ended = false;
        qint64 tail = 0;
        const auto drain = [&]() {
            for (;;) {
                const XmlScanner::Token token = x.next();
                switch (token) {
                case XmlScanner::Token::More: return true;
                case XmlScanner::Token::Done: ended = true; return true;
                case XmlScanner::Token::Error:
                    m_why = QStringLiteral("%1 line %2: %3").arg(part).arg(x.line()).arg(x.errorString());
                    step = Step::Fail;
                    return false;
                default:
                    step = handle(x, token);
                    if (step != Step::Go)
                        return false;
                }
            }
        };
        const qint64 before = m_done;
        const ZipArchive::Result r = m_zip.read(
            part, limit,
            [&](const char* p, qsizetype n) {
                if (step == Step::Done) {
                    tail += n;
                    return tail <= CheckedTail;
                }
                if (ended)
                    return true;
                x.feed(p, n);
                return drain() || step == Step::Done;
            },
            &m_why, [&](qint64 consumed) { return report(before + consumed); });
        m_done = before + std::max<qint64>(0, m_zip.packedSize(part));
        if (m_cancelled)
            return cancelled();
        if (step == Step::Fail)
            return SheetOpen::Damaged;
        if (step == Step::Done)
            return r == ZipArchive::Result::Ok || tail > CheckedTail ? SheetOpen::Read : SheetOpen::Damaged;
        if (r != ZipArchive::Result::Ok)
            return SheetOpen::Damaged;
        if (!ended) {
            x.finish();
            drain();
            if (step == Step::Fail)
                return SheetOpen::Damaged;
            if (step == Step::Done)
                return SheetOpen::Read;
            if (!ended) {
                m_why = QStringLiteral("%1 ends before its XML does").arg(part);
                return SheetOpen::Damaged;
            }
        }
        return SheetOpen::Read;
    }

    Step fail(const QString& why)
    {
        m_why = why;
        return Step::Fail;
    }

    // <si> entries: plain text, rich text runs joined, phonetic runs left out, empty ones "".
    Step sharedString(XmlScanner& x, XmlScanner::Token token)
    {
        switch (token) {
        case XmlScanner::Token::Start:
            if (x.name() == "si") {
                m_inItem = true;
                m_phonetic = 0;
                m_text.clear();
            } else if (x.name() == "rPh") {
                ++m_phonetic;
            } else if (x.name() == "t") {
                m_inText = m_inItem && m_phonetic == 0;
            }
            break;
        case XmlScanner::Token::Text:
            if (m_inText)
                return append(m_text, x.text());
            break;
        case XmlScanner::Token::End:
            if (x.name() == "t") {
                m_inText = false;
            } else if (x.name() == "rPh") {
                --m_phonetic;
            } else if (x.name() == "si") {
                m_inItem = false;
                QString text = QString::fromUtf8(m_text.data(), static_cast<qsizetype>(m_text.size()));
                decodeEscapes(text);
                m_strings.push_back(m_grid.addShared(text));
            }
            break;
        default: break;
        }
        return Step::Go;
    }

    enum class Type { Number, Shared, Formula, Inline, Boolean, Error, Date };

    Step cell(XmlScanner& x, XmlScanner::Token token)
    {
        switch (token) {
        case XmlScanner::Token::Start: {
            const std::string_view name = x.name();
            if (name == "c") {
                return startCell(x);
            } else if (name == "row") {
                bool has = false;
                const std::string_view r = x.attribute("r", &has);
                int row = m_row + 1;
                if (has && !whole(r, &row))
                    return fail(QStringLiteral("row number %1").arg(QString::fromUtf8(r.data(), qsizetype(r.size()))));
                if (row < 1 || row > MaxRow)
                    return fail(QStringLiteral("row number %1").arg(row));
                m_row = row;
                m_column = 0;
                if (!m_grid.rowsBefore(row))
                    return Step::Done;
            } else if (m_inCell && m_keep) {
                if (name == "v")
                    m_inValue = true;
                else if (name == "is")
                    m_inInline = m_hasInline = true;
                else if (name == "rPh")
                    ++m_phonetic;
                else if (name == "t")
                    m_inText = m_inInline && m_phonetic == 0;
            }
            break;
        }
        case XmlScanner::Token::Text:
            if (m_inValue)
                return append(m_value, x.text());
            if (m_inText)
                return append(m_text, x.text());
            break;
        case XmlScanner::Token::End: {
            const std::string_view name = x.name();
            if (name == "c")
                return endCell();
            if (name == "sheetData")
                return Step::Done; // what follows holds no cell
            if (name == "v")
                m_inValue = false;
            else if (name == "t")
                m_inText = false;
            else if (name == "is")
                m_inInline = false;
            else if (name == "rPh")
                --m_phonetic;
            break;
        }
        default: break;
        }
        return Step::Go;
    }

    // A piece of a text; one too long for any cell fails at once.
    Step append(std::string& to, std::string_view piece)
    {
        if (to.size() + piece.size() > MaxTextBytes)
            return fail(QStringLiteral("a text of more than %1 bytes").arg(MaxTextBytes));
        to += piece;
        return Step::Go;
    }

    static std::string_view trimmed(std::string_view s)
    {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
            s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
            s.remove_suffix(1);
        return s;
    }
    template <typename T>
    static bool whole(std::string_view s, T* value)
    {
        s = trimmed(s);
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *value);
        return ec == std::errc() && end == s.data() + s.size() && !s.empty();
    }
    static QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

    Step startCell(XmlScanner& x)
    {
        bool has = false;
        const std::string_view r = x.attribute("r", &has);
        int row = m_row, column = m_column + 1;
        if (has && !parseReference(qs(r), &row, &column))
            return fail(QStringLiteral("cell reference %1").arg(qs(r)));
        if (row < 1 || column > MaxColumn)
            return fail(QStringLiteral("cell outside a row or past the last column"));
        m_row = row;
        m_column = column;
        const std::string_view t = x.attribute("t");
        if (t.empty() || t == "n")
            m_type = Type::Number;
        else if (t == "s")
            m_type = Type::Shared;
        else if (t == "str")
            m_type = Type::Formula;
        else if (t == "inlineStr")
            m_type = Type::Inline;
        else if (t == "b")
            m_type = Type::Boolean;
        else if (t == "e")
            m_type = Type::Error;
        else if (t == "d")
            m_type = Type::Date;
        else
            return fail(QStringLiteral("cell %1 of type %2").arg(qs(r), qs(t)));
        int style = 0;
        m_style = whole(x.attribute("s"), &style) ? style : 0;
        m_inCell = true;
        m_keep = row >= m_request.firstRow && column >= m_request.firstColumn
                 && qint64(column) < qint64(m_request.firstColumn) + m_request.columnCount;
        m_hasInline = m_inInline = m_inValue = m_inText = false;
        m_phonetic = 0;
        m_value.clear();
        m_text.clear();
        return Step::Go;
    }

    Step endCell()
    {
        m_inCell = false;
        if (!m_keep)
            return Step::Go;
        if (m_hasInline) {
            QString text = qs(m_text);
            decodeEscapes(text);
            m_grid.setText(m_row, m_column, text);
            return Step::Go;
        }
        if (m_value.empty())
            return Step::Go;
        const auto where = [this] { return QStringLiteral("row %1 column %2").arg(m_row).arg(m_column); };
        switch (m_type) {
        case Type::Shared: {
            unsigned long long index = 0;
            if (!whole(m_value, &index) || index >= m_strings.size())
                return fail(
                    QStringLiteral("shared string %1 of %2 at %3").arg(qs(m_value)).arg(m_strings.size()).arg(where()));
            m_grid.setShared(m_row, m_column, m_strings[static_cast<size_t>(index)]);
            break;
        }
        case Type::Number: {
            double v = 0;
            if (!whole(m_value, &v) || !std::isfinite(v))
                return fail(QStringLiteral("number %1 at %2").arg(qs(m_value), where()));
            m_grid.setText(m_row, m_column, m_formats.text(v, m_style));
            break;
        }
        case Type::Boolean: {
            const QString v = qs(trimmed(m_value));
            const bool yes = v == QLatin1StringView("1") || v.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0;
            m_grid.setText(m_row, m_column, yes ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            break;
        }
        case Type::Date: m_grid.setText(m_row, m_column, dateText(qs(trimmed(m_value)), m_formats, m_style)); break;
        case Type::Formula:
        case Type::Inline: {
            QString text = qs(m_value);
            decodeEscapes(text);
            m_grid.setText(m_row, m_column, text);
            break;
        }
        case Type::Error:
            m_grid.setText(m_row, m_column, qs(m_value));
            break;
        }
        return Step::Go;
    }

    const SheetRequest& m_request;
    SheetGrid& m_grid;
    ZipArchive m_zip;
    QString m_why;
    qint64 m_total = 1;
    qint64 m_done = 0;
    bool m_chart = false;
    QString m_styles; // the styles part, "" when there is none
    NumberFormats m_formats;

    bool m_cancelled = false;

    std::deque<TextPool::Ref> m_strings;
    bool m_inItem = false;

    int m_row = 0;
    int m_column = 0;
    int m_style = 0;
    Type m_type = Type::Number;
    bool m_inCell = false, m_keep = false, m_hasInline = false, m_inInline = false, m_inValue = false,
         m_inText = false;
    int m_phonetic = 0;
    std::string m_value;
    std::string m_text;
};
} // namespace

SheetOpen XlsxSheetReader::read(const QString& path, const SheetRequest& request, SheetGrid& grid, QString* why)
{
    Reader reader(request, grid);
    const SheetOpen result = reader.read(path);
    if (why)
        *why = reader.why();
    return result;
}
