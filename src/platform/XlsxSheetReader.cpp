/*
 * Reads the active worksheet of an .xlsx workbook into a SheetGrid as text. liborcus parses the
 * file into Book, which creates one Sheet per worksheet, keeps shared strings in Strings and
 * resolves references with References. Each Sheet fills its own grid, and set_sheet_active records
 * which one was active. Inline strings are then added by reopening the archive and finding that
 * sheet's part through workbook.xml and its relationships. Finally that sheet's grid is moved into
 * the caller's.
 */
#include "XlsxSheetReader.h"

#include "SheetReader.h"

#include <QFile>

#include <QXmlStreamReader>

#include <orcus/orcus_xlsx.hpp>
#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>
#include <orcus/spreadsheet/import_interface.hpp>
#include <orcus/spreadsheet/import_interface_view.hpp>

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace ss = orcus::spreadsheet;

namespace {
QString text(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Shared strings, rich text joined into one string.
class Strings : public ss::iface::import_shared_strings {
public:
    std::vector<QString> items;

    // append and add both store the whole string and return its position, which set_string later
    // receives as the string id.
    size_t append(std::string_view s) override
    {
        items.push_back(text(s));
        return items.size() - 1;
    }
    size_t add(std::string_view s) override { return append(s); }
    void set_segment_font(size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    // Rich-text runs build up in m_segments. commit_segments stores their joined text as one item,
    // with all formatting dropped, and clears the buffer for the next string.
    void append_segment(std::string_view s) override { m_segments += text(s); }
    size_t commit_segments() override
    {
        items.push_back(m_segments);
        m_segments.clear();
        return items.size() - 1;
    }

private:
    QString m_segments;
};

// "A1" and "A1:B2" references, which the reader needs for formulas and ranges.
class References : public ss::iface::import_reference_resolver {
public:
    // Parses an optional '$', uppercase column letters in bijective base 26, another optional '$'
    // and the row digits. "$B$12" gives column 2, row 12, returned 0-based on sheet 0 as row 11,
    // column 1; "AA1" gives column 27.
    ss::src_address_t resolve_address(std::string_view a) override
    {
        size_t i = 0;
        long column = 0, row = 0;
        if (i < a.size() && a[i] == '$')
            ++i;
        for (; i < a.size() && a[i] >= 'A' && a[i] <= 'Z' && column < 100000; ++i)
            column = column * 26 + (a[i] - 'A' + 1);
        if (i < a.size() && a[i] == '$')
            ++i;
        for (; i < a.size() && a[i] >= '0' && a[i] <= '9' && row < 100000000; ++i)
            row = row * 10 + (a[i] - '0');
        // Leftover characters (lowercase letters among them), a missing column or a row of 0 all
        // throw std::invalid_argument.
        if (i != a.size() || column == 0 || row == 0)
            throw std::invalid_argument("cell reference");
        return ss::src_address_t{0, static_cast<ss::row_t>(row - 1), static_cast<ss::col_t>(column - 1)};
    }
    ss::src_range_t resolve_range(std::string_view r) override
    {
        // Without a colon the range is one cell at both ends; "A1:B2" splits into two addresses.
        const size_t colon = r.find(':');
        if (colon == std::string_view::npos) {
            const ss::src_address_t a = resolve_address(r);
            return {a, a};
        }
        return {resolve_address(r.substr(0, colon)), resolve_address(r.substr(colon + 1))};
    }
};

QByteArray entry(const orcus::zip_archive& zip, const QString& name)
{
    std::vector<unsigned char> buf;
    if (!zip.read_file_entry(name.toStdString(), buf))
        return QByteArray();
    // The library ends the buffer with a NUL of its own.
    size_t size = buf.size();
    while (size > 0 && buf[size - 1] == 0)
        --size;
    return QByteArray(reinterpret_cast<const char*>(buf.data()), static_cast<qsizetype>(size));
}

// The part of the index-th sheet (from 0) in workbook order, as "xl/worksheets/sheet1.xml".
QString sheetPart(const orcus::zip_archive& zip, int index)
{
    QString id;
    QXmlStreamReader book(entry(zip, QStringLiteral("xl/workbook.xml")));
    // Counts sheet elements in workbook order and keeps the index-th one's attribute whose local
    // name is id. The loop stops once id is set.
    for (int n = 0; !book.atEnd() && id.isEmpty();) {
        if (book.readNext() == QXmlStreamReader::StartElement && book.name() == QLatin1String("sheet")) {
            if (n++ == index) {
                for (const QXmlStreamAttribute& a : book.attributes())
                    if (a.name() == QLatin1String("id"))
                        id = a.value().toString();
            }
        }
    }
    QXmlStreamReader rels(entry(zip, QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!id.isEmpty() && !rels.atEnd()) {
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == QLatin1String("Relationship")
            && rels.attributes().value(QLatin1String("Id")) == id) {
            const QString target = rels.attributes().value(QLatin1String("Target")).toString();
            // A Target starting with '/' is taken from the package root and loses the slash. Other
            // targets are relative to xl/, so "worksheets/sheet2.xml" becomes
            // "xl/worksheets/sheet2.xml". An unmatched sheet or relationship gives an empty name.
            return target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        }
    }
    return QString();
}

// Strings written inside their cells (t="inlineStr"), which the library passes over.
void readInlineStrings(const QString& path, int sheetIndex, SheetGrid& grid, References& refs)
{
    // The archive is opened a second time here, apart from orcus's own read of the file.
    orcus::zip_archive_stream_fd stream(QFile::encodeName(path).constData());
    orcus::zip_archive zip(&stream);
    zip.load();
    const QByteArray xml = entry(zip, sheetPart(zip, sheetIndex));
    // A part that is missing or never mentions inlineStr needs no XML pass.
    if (!xml.contains("inlineStr"))
        return;
    QXmlStreamReader r(xml);
    QString ref, value;
    bool inCell = false, inText = false;
    // Each c element resets ref and value and notes whether it is an inline-string cell. The text
    // of every t inside it, rich-text runs included, is joined into value. The closing c writes
    // value to its 1-based grid position.
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            if (r.name() == QLatin1String("c")) {
                inCell = r.attributes().value(QLatin1String("t")) == QLatin1String("inlineStr");
                ref = r.attributes().value(QLatin1String("r")).toString();
                value.clear();
            } else if (inCell && r.name() == QLatin1String("t")) {
                inText = true;
            }
            break;
        case QXmlStreamReader::Characters:
            if (inText)
                value += r.text();
            break;
        case QXmlStreamReader::EndElement:
            if (r.name() == QLatin1String("t")) {
                inText = false;
            } else if (r.name() == QLatin1String("c") && inCell) {
                inCell = false;
                // A malformed r attribute makes resolve_address throw, which read reports as
                // Damaged.
                const ss::src_address_t at = refs.resolve_address(ref.toStdString());
                grid.setText(at.row + 1, at.column + 1, value);
            }
            break;
        default: break;
        }
    }
    // An XML parse error is thrown with the reader's message, which read stores in why.
    if (r.hasError())
        throw std::runtime_error(r.errorString().toStdString());
}

class Sheet;

// A formula cell gives its cached result.
class Formula : public ss::iface::import_formula {
public:
    // One Formula serves every formula cell of its sheet. set_position clears the previous result,
    // and the set_result calls keep the latest cached value as text. commit writes that text to
    // the stored position. The formula text itself is ignored.
    explicit Formula(Sheet& sheet) : m_sheet(sheet) {}
    void set_position(ss::row_t row, ss::col_t col) override
    {
        m_row = row;
        m_col = col;
        m_text.clear();
    }
    void set_formula(ss::formula_grammar_t, std::string_view) override {}
    void set_shared_formula_index(size_t) override {}
    void set_result_string(std::string_view value) override { m_text = text(value); }
    void set_result_value(double value) override { m_text = SheetReader::numberText(value); }
    void set_result_bool(bool value) override { m_text = value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }
    void set_result_empty() override { m_text.clear(); }
    void commit() override;

private:
    Sheet& m_sheet;
    ss::row_t m_row = 0;
    ss::col_t m_col = 0;
    QString m_text;
};

class Sheet : public ss::iface::import_sheet, public ss::iface::import_sheet_view {
public:
    // grid is built from the request. strings and active refer into Book, which must outlive the
    // Sheet, and index is the position orcus gave this sheet.
    Sheet(std::string name, const Strings& strings, int& active, int index, const SheetRequest& request)
        : name(std::move(name)), grid(request), m_strings(strings), m_active(active), m_index(index),
          m_formula(*this)
    {
    }

    std::string name;
    SheetGrid grid;

    // orcus coordinates are 0-based and the grid's are 1-based, so orcus (0, 0) lands in grid cell
    // (1, 1).
    void put(ss::row_t row, ss::col_t col, const QString& value) { grid.setText(row + 1, col + 1, value); }

    ss::iface::import_sheet_view* get_sheet_view() override { return this; }
    ss::iface::import_formula* get_formula() override { return &m_formula; }
    void set_auto(ss::row_t row, ss::col_t col, std::string_view s) override { put(row, col, text(s)); }
    void set_string(ss::row_t row, ss::col_t col, ss::string_id_t index) override
    {
        // A string id with no stored item is ignored and leaves the cell unset.
        if (index < m_strings.items.size())
            put(row, col, m_strings.items[index]);
    }
    void set_value(ss::row_t row, ss::col_t col, double value) override
    {
        put(row, col, SheetReader::numberText(value));
    }
    void set_bool(ss::row_t row, ss::col_t col, bool value) override
    {
        put(row, col, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    }
    void set_date_time(ss::row_t row, ss::col_t col, int year, int month, int day, int hour, int minute,
                       double second) override
    {
        // Dates are written as year/month/day without padding. A time is added only when a part is
        // nonzero: minutes and whole seconds are padded to two digits, and any fraction of a
        // second is dropped.
        QString s = QStringLiteral("%1/%2/%3").arg(year).arg(month).arg(day);
        if (hour || minute || second > 0)
            s += QStringLiteral(" %1:%2:%3").arg(hour).arg(minute, 2, 10, QLatin1Char('0'))
                     .arg(static_cast<int>(second), 2, 10, QLatin1Char('0'));
        put(row, col, s);
    }
    void set_format(ss::row_t, ss::col_t, size_t) override {}
    void set_format(ss::row_t, ss::col_t, ss::row_t, ss::col_t, size_t) override {}
    void fill_down_cells(ss::row_t, ss::col_t, ss::row_t) override {}
    // Reports the largest xlsx sheet size, 1048576 rows by 16384 columns.
    ss::range_size_t get_sheet_size() const override { return {1048576, 16384}; }

    // Writes this sheet's index into Book::active, so if several sheets report themselves active,
    // the last one wins.
    void set_sheet_active() override { m_active = m_index; }
    void set_split_pane(double, double, const ss::address_t&, ss::sheet_pane_t) override {}
    void set_frozen_pane(ss::col_t, ss::row_t, const ss::address_t&, ss::sheet_pane_t) override {}
    void set_selected_range(ss::sheet_pane_t, ss::range_t) override {}

private:
    const Strings& m_strings;
    int& m_active;
    int m_index;
    Formula m_formula;
};

void Formula::commit()
{
    m_sheet.put(m_row, m_col, m_text);
}

class Book : public ss::iface::import_factory {
public:
    explicit Book(const SheetRequest& request) : request(request) {}
    SheetRequest request;
    Strings strings;
    References references;
    // unique_ptr keeps the Sheet pointers handed to orcus valid while the vector grows.
    std::vector<std::unique_ptr<Sheet>> sheets;
    int active = 0;

    ss::iface::import_shared_strings* get_shared_strings() override { return &strings; }
    ss::iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t) override
    {
        return &references;
    }
    ss::iface::import_sheet* append_sheet(ss::sheet_t index, std::string_view name) override
    {
        sheets.push_back(std::make_unique<Sheet>(std::string(name), strings, active, static_cast<int>(index), request));
        return sheets.back().get();
    }
    // Linear search that returns the first sheet with that name; an unknown name or index gives
    // nullptr.
    ss::iface::import_sheet* get_sheet(std::string_view name) override
    {
        for (const auto& s : sheets)
            if (s->name == name)
                return s.get();
        return nullptr;
    }
    ss::iface::import_sheet* get_sheet(ss::sheet_t index) override
    {
        return index >= 0 && static_cast<size_t>(index) < sheets.size() ? sheets[static_cast<size_t>(index)].get()
                                                                       : nullptr;
    }
    void finalize() override {}
};
} // namespace

SheetOpen XlsxSheetReader::read(const QString& path, const SheetRequest& request, SheetGrid& grid, QString* why)
{
    Book book(request);
    // index stays 0 unless the active index names an existing sheet.
    int index = 0;
    try {
        orcus::orcus_xlsx filter(&book);
        filter.read_file(QFile::encodeName(path).toStdString());
        if (book.sheets.empty()) {
            if (why)
                *why = QStringLiteral("no worksheet");
            return SheetOpen::Damaged;
        }
        if (book.active >= 0 && static_cast<size_t>(book.active) < book.sheets.size())
            index = book.active;
        // Inline strings go only into the chosen sheet's grid, resolved with the same References
        // that orcus used.
        readInlineStrings(path, index, book.sheets[static_cast<size_t>(index)]->grid, book.references);
    } catch (const std::exception& e) {
        if (why)
            *why = QString::fromLocal8Bit(e.what());
        return SheetOpen::Damaged;
    } catch (...) {
        return SheetOpen::Damaged;
    }
    // The chosen sheet's grid is moved into the caller's and finished; the Book and its other
    // sheets are discarded on return.
    grid = std::move(book.sheets[static_cast<size_t>(index)]->grid);
    grid.finish();
    return SheetOpen::Read;
}
