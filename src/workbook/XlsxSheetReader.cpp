#include "XlsxSheetReader.h"

#include "NumberFormat.h"
#include "SheetReader.h"
#include "WorkbookWriter.h"
#include "XmlScanner.h"
#include "ZipArchive.h"

#include "platform/StreamDecoder.h"

#include <QDateTime>
#include <QDir>

#include <charconv>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

namespace {
// workbook.xml, the relationships and the styles: small parts, streamed all the same.
constexpr qint64 SmallPartLimit = 64 * 1024 * 1024;
// What follows the end of the reading in a part is unpacked only to check the part, and only
// this much of it.
constexpr qint64 CheckedTail = 64 * 1024 * 1024;
constexpr int MaxRow = 1048576;
constexpr int MaxColumn = 16384;
// The most bytes of XML a cell's or shared string's text may take: each character written as
// "_xHHHH_".
constexpr size_t MaxTextBytes = 7 * size_t(WorkbookWriter::MaxText);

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
    Reader(const SheetRequest& request, SheetGrid& grid)
        : m_request(request),
          m_grid(grid),
          m_formats(&grid)
    {
    }

    SheetOpen read(const QString& path)
    {
        if (!m_zip.open(path, &m_why))
            return SheetOpen::Damaged;
        m_total = std::max<qint64>(1, m_zip.fileSize());
        QString book;
        if (SheetOpen r = workbookPart(&book); r != SheetOpen::Read)
            return r;
        if (book.isEmpty()) {
            m_why = QStringLiteral("no workbook part");
            return SheetOpen::NotWorkbook;
        }
        QString sheet, strings;
        if (SheetOpen r = parts(book, &sheet, &strings); r != SheetOpen::Read)
            return r;
        if (m_chart) {
            m_grid.finish();
            return SheetOpen::Read;
        }
        if (SheetOpen r = readStyles(); r != SheetOpen::Read)
            return r;
        if (!strings.isEmpty()) {
            if (SheetOpen r = parse(strings, XlsxSheetReader::PartLimit, [this](XmlScanner& x, XmlScanner::Token t) {
                    return sharedString(x, t);
                });
                r != SheetOpen::Read)
                return r;
        }
        if (m_request.stopColumns > 0) {
            // Which rows hold something in the stop columns, however the rows are ordered.
            m_grid.charge(MaxRow / 8);
            m_filled.assign(MaxRow + 1, false);
        }
        const qint64 sheetFrom = m_done;
        const auto readSheet = [&] {
            return parse(sheet, XlsxSheetReader::PartLimit,
                         [this](XmlScanner& x, XmlScanner::Token t) { return cell(x, t); });
        };
        if (SheetOpen r = readSheet(); r != SheetOpen::Read)
            return r;
        if (const int stop = m_grid.stopRow(); stop > 0 && m_filled[size_t(stop)]) {
            // A row written after a later one filled the row the reading stopped at: the sheet
            // is read again, keeping the rows before the first row that nothing filled, and the
            // rows are picked once every cell is in.
            int below = stop;
            while (below <= MaxRow && m_filled[size_t(below)])
                ++below;
            std::vector<bool>().swap(m_filled);
            m_grid.readWhole(below);
            m_total += std::max<qint64>(0, m_zip.packedSize(sheet)); // the bar goes on over the second read
            m_done = sheetFrom;
            m_permille = 0;
            m_row = m_column = 0;
            m_skipping = false;
            if (SheetOpen r = readSheet(); r != SheetOpen::Read)
                return r;
        }
        return m_grid.finish([this] { return report(m_done); }) ? SheetOpen::Read : cancelled();
    }

    QString why() const { return m_why; }

private:
    // Tells the request's progress that at packed bytes of the file are read; false once it
    // said stop.
    bool report(qint64 at)
    {
        // Never back within a read.
        m_permille = std::max(m_permille, static_cast<int>(std::min<qint64>(1000, at * 1000 / m_total)));
        if (!m_cancelled && m_request.progress)
            m_cancelled = !m_request.progress(m_permille);
        return !m_cancelled;
    }
    SheetOpen cancelled()
    {
        m_why.clear();
        return SheetOpen::Cancelled;
    }

    // Resolves a relationship's target from the folder of its part to the name the zip holds it
    // under; "" for one outside the zip or not in it, which is passed over as a part would be.
    QString target(const QString& folder, std::string_view written) const
    {
        QString target = qs(written);
        target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QDir::cleanPath(folder + target);
        target = m_zip.nameOf(target);
        return target.startsWith(QLatin1StringView("../")) || !m_zip.contains(target) ? QString() : target;
    }

    // Streams the relationships of part through each(id, type, target) for those whose target
    // the zip holds.
    template <typename Each>
    SheetOpen relations(const QString& part, Each each)
    {
        const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
        const QString folder = part.left(slash + 1);
        const QString relsName = m_zip.nameOf(folder + QStringLiteral("_rels/") + part.mid(slash + 1)
                                              + QStringLiteral(".rels"));
        if (!m_zip.contains(relsName))
            return SheetOpen::Read;
        return parse(relsName, SmallPartLimit, [&](XmlScanner& x, XmlScanner::Token token) {
            if (token != XmlScanner::Token::Start || x.name() != "Relationship"
                || x.attribute("TargetMode") == "External")
                return Step::Go;
            const QString to = target(folder, x.attribute("Target"));
            if (!to.isEmpty())
                each(x.attribute("Id"), x.attribute("Type"), to);
            return Step::Go;
        });
    }

    // The workbook part, "" when there is none.
    SheetOpen workbookPart(QString* book)
    {
        const SheetOpen r = relations(QString(), [&](std::string_view, std::string_view type, const QString& to) {
            if (book->isEmpty() && type.ends_with("/officeDocument"))
                *book = to;
        });
        if (r != SheetOpen::Read)
            return r;
        if (book->isEmpty()) {
            const QString fallback = m_zip.nameOf(QStringLiteral("xl/workbook.xml"));
            if (m_zip.contains(fallback))
                *book = fallback;
        }
        return SheetOpen::Read;
    }

    // The active sheet's part and the shared strings' part ("" when there are none); m_chart when
    // the active sheet is a chart, which holds no cells.
    SheetOpen parts(const QString& book, QString* sheet, QString* strings)
    {
        int active = 0;
        bool viewSeen = false;
        std::vector<std::string> ids; // of the sheets, in their order
        SheetOpen r = parse(book, SmallPartLimit, [&](XmlScanner& x, XmlScanner::Token token) {
            if (token != XmlScanner::Token::Start)
                return Step::Go;
            if (x.name() == "workbookPr") {
                const std::string_view on = x.attribute("date1904");
                m_formats.setDate1904(on == "1" || on == "true");
            } else if (x.name() == "workbookView" && !viewSeen) {
                viewSeen = true;
                if (!whole(x.attribute("activeTab"), &active))
                    active = 0;
            } else if (x.name() == "sheet") {
                const std::string_view id = x.prefixedAttribute("id");
                m_grid.charge(qint64(sizeof(std::string) + id.size()));
                ids.emplace_back(id);
            }
            return Step::Go;
        });
        if (r != SheetOpen::Read)
            return r;
        if (ids.empty()) {
            m_why = QStringLiteral("no worksheet");
            return SheetOpen::Damaged;
        }
        if (active < 0 || size_t(active) >= ids.size())
            active = 0;
        const std::string& activeId = ids[size_t(active)];
        // Of each, the last relationship that names it.
        r = relations(book, [&](std::string_view id, std::string_view type, const QString& to) {
            if (id == activeId) {
                *sheet = to;
                m_chart = type.ends_with("/chartsheet");
            } else if (type.ends_with("/sharedStrings")) {
                *strings = to;
            } else if (type.ends_with("/styles")) {
                m_styles = to;
            }
        });
        if (r != SheetOpen::Read)
            return r;
        if (sheet->isEmpty()) {
            m_why = QStringLiteral("sheet %1 missing").arg(active + 1);
            return SheetOpen::Damaged;
        }
        return SheetOpen::Read;
    }

    // The number formats of the cell styles; a workbook without styles shows every number in
    // the general form.
    SheetOpen readStyles()
    {
        if (!m_styles.isEmpty()) {
            bool inCellStyles = false;
            int entries = 0;
            const SheetOpen r = parse(m_styles, SmallPartLimit, [&](XmlScanner& x, XmlScanner::Token token) {
                if (token == XmlScanner::Token::End && x.name() == "cellXfs")
                    inCellStyles = false;
                if (token != XmlScanner::Token::Start)
                    return Step::Go;
                const bool code = x.name() == "numFmt", style = inCellStyles && x.name() == "xf";
                // A spreadsheet keeps at most 64,000 styles; more are a workbook made to be large.
                if ((code || style) && ++entries > 2 * 65536)
                    return fail(QStringLiteral("%1: more than %2 styles and formats").arg(m_styles).arg(2 * 65536));
                int id = 0;
                if ((code || style) && !whole(x.attribute("numFmtId"), &id))
                    id = 0;
                if (code) {
                    // Past the longest code a format takes, its text need not be looked at.
                    const std::string_view text = x.attribute("formatCode");
                    if (text.size() > 4 * size_t(NumberFormats::MaxCode))
                        m_formats.dropCode(id);
                    else
                        m_formats.setCode(id, qs(text));
                } else if (x.name() == "cellXfs") {
                    inCellStyles = true;
                } else if (style) {
                    m_formats.addStyle(id);
                }
                return Step::Go;
            });
            if (r != SheetOpen::Read)
                return r;
        }
        return m_formats.finish([this] { return report(m_done); }) ? SheetOpen::Read : cancelled();
    }

    // Streams the XML of part through handle, which may end the reading early. A part in another
    // encoding than UTF-8 reaches the scanner as UTF-8.
    template <typename Handler>
    SheetOpen parse(const QString& part, qint64 limit, Handler handle)
    {
        XmlScanner x;
        StreamDecoder decoder;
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
                if (!decoder.feed(p, n)) {
                    step = undecodable(part, decoder);
                    return false;
                }
                const std::string_view utf8 = decoder.output();
                if (!utf8.empty())
                    x.feed(utf8.data(), static_cast<qsizetype>(utf8.size()));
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
            if (!decoder.finish()) {
                undecodable(part, decoder);
                return SheetOpen::Damaged;
            }
            if (const std::string_view utf8 = decoder.output(); !utf8.empty())
                x.feed(utf8.data(), static_cast<qsizetype>(utf8.size()));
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

    // A part whose encoding is unknown, or whose bytes are not valid in it.
    Step undecodable(const QString& part, const StreamDecoder& decoder)
    {
        return fail(QStringLiteral("%1: %2").arg(part, decoder.error()));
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
                // Past the request's stop row the rest is only looked through: for cells of the
                // rows before it, and for what fills the stop columns of each row.
                if (!m_skipping && !m_grid.rowsBefore(row))
                    m_skipping = true;
            } else if (m_inCell && (m_keep || m_look)) {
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
        const bool kept = row >= m_request.firstRow && column >= m_request.firstColumn
                          && qint64(column) < qint64(m_request.firstColumn) + m_request.columnCount;
        // Past the stop row only the rows before it are kept, and the stop columns looked at.
        m_keep = kept && (!m_skipping || row < m_grid.stopRow());
        m_look = kept && !m_filled.empty() && !m_filled[size_t(row)]
                 && qint64(column) < qint64(m_request.firstColumn) + m_request.stopColumns;
        m_hasInline = m_inInline = m_inValue = m_inText = false;
        m_phonetic = 0;
        m_value.clear();
        m_text.clear();
        return Step::Go;
    }

    // Notes whether a cell's text fills its row's stop columns.
    void note(QStringView text)
    {
        if (m_look && !text.trimmed().isEmpty())
            m_filled[size_t(m_row)] = true;
    }
    // Keeps a cell's text where it is kept, and notes it.
    void setText(const QString& text)
    {
        if (m_keep)
            m_grid.setText(m_row, m_column, text);
        note(text);
    }

    Step endCell()
    {
        m_inCell = false;
        if (!m_keep && !m_look)
            return Step::Go;
        if (m_hasInline) {
            QString text = qs(m_text);
            decodeEscapes(text);
            setText(text);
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
            const TextPool::Ref text = m_strings[static_cast<size_t>(index)];
            if (m_keep)
                m_grid.setShared(m_row, m_column, text);
            note(m_grid.shared(text));
            break;
        }
        case Type::Number: {
            double v = 0;
            if (!whole(m_value, &v) || !std::isfinite(v))
                return fail(QStringLiteral("number %1 at %2").arg(qs(m_value), where()));
            setText(m_formats.text(v, m_style));
            break;
        }
        case Type::Boolean: {
            const QString v = qs(trimmed(m_value));
            const bool yes = v == QLatin1StringView("1") || v.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0;
            setText(yes ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            break;
        }
        case Type::Date: setText(dateText(qs(trimmed(m_value)), m_formats, m_style)); break;
        case Type::Formula:
        case Type::Inline: {
            QString text = qs(m_value);
            decodeEscapes(text);
            setText(text);
            break;
        }
        case Type::Error:
            setText(qs(m_value));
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
    int m_permille = 0;
    bool m_chart = false;
    QString m_styles; // the styles part, "" when there is none
    NumberFormats m_formats;

    bool m_cancelled = false;

    std::deque<TextPool::Ref> m_strings;
    bool m_inItem = false;

    int m_row = 0;
    int m_column = 0;
    bool m_skipping = false; // past the stop row
    // By row, whether a cell in the stop columns holds something; while the request may stop.
    std::vector<bool> m_filled;
    int m_style = 0;
    Type m_type = Type::Number;
    bool m_inCell = false, m_keep = false, m_look = false, m_hasInline = false, m_inInline = false, m_inValue = false,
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
