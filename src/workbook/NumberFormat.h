#pragma once
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class SheetGrid;

// A number as its cell's number format shows it, where that matters for an address: dates and
// times, and numbers padded with zeros and literal text (a landline "0351-4041234", a postal
// code "030001"). Every other format (grouping, currency, decimals, percent, fractions,
// exponents, text) shows the number in the general form, so digits arrive as digits.
namespace NumberFormat {
// value as the format code shows it; the general form where the code is none of the above.
QString text(double value, QStringView code, bool date1904 = false);
// The code of a built-in format id that shows a date or time (or "0"), as a spreadsheet in a
// Chinese locale shows it; "" for the other ids.
QString builtinCode(int id);
// A date and, when it is not midnight, a time: "2024/3/5", "2024/3/5 14:30:00"; with timeOnly
// the time alone ("14:30:00"), for a number below 1.
QString dateTimeText(int year, int month, int day, int hour, int minute, int second, bool timeOnly);
// The serial number of a date and time in a workbook's date system.
double serial(int year, int month, int day, int msecOfDay, bool date1904);
} // namespace NumberFormat

// The number formats of one workbook: the codes by format id and each cell style's format id
// by style index, as the workbook lists them. What they keep counts against a sheet's budget,
// so SheetGrid::charge may throw SheetLimit from any of the calls that add to them.
class NumberFormats {
public:
    // The longest code a spreadsheet program takes; the cells of a longer one show the general form.
    static constexpr qsizetype MaxCode = 255;

    // budget, when given, is the grid whose memory budget the formats count against.
    explicit NumberFormats(SheetGrid* budget = nullptr);
    ~NumberFormats();
    NumberFormats(const NumberFormats&) = delete;
    NumberFormats& operator=(const NumberFormats&) = delete;

    // The code of format id; one longer than MaxCode is not kept.
    void setCode(int id, QStringView code);
    // Format id has a code too long to keep: its cells show the general form.
    void dropCode(int id);
    // The next style index (from 0) shows its numbers in format id.
    void addStyle(int id);
    void setDate1904(bool on) { m_date1904 = on; }
    bool date1904() const { return m_date1904; }
    // Ties the styles to their formats, parsing each code text once; call once every code and
    // style is known. progress is called every 256 codes parsed; false from it stops, and
    // finish returns false.
    bool finish(const std::function<bool()>& progress = {});

    // A number in a cell of style (from 0; an unknown style shows the general form).
    QString text(double value, int style) const;
    // Whether style shows its numbers as dates or times.
    bool showsDate(int style) const;

    struct Format;

private:
    void charge(qint64 bytes);

    SheetGrid* m_budget;
    std::vector<int> m_styleIds; // style index -> format id, until finish()
    std::vector<std::pair<int, QString>> m_codes; // custom codes by id, until finish()
    std::vector<quint16> m_styles; // style index -> 1 + index in m_formats, 0 general
    std::vector<std::unique_ptr<Format>> m_formats;
    bool m_date1904 = false;
};
