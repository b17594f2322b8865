#pragma once
#include <QDate>
#include <QString>

// One month as the pop-up calendar shows it: 6 rows of 7 day cells (index = 7 * row + column),
// the first column being `firstDayOfWeek`. Cells before the 1st and after the last day are
// hidden.
class MonthGridModel {
public:
    static constexpr int kCells = 42;
    static constexpr int kColumns = 7;

    MonthGridModel(int year, int month, Qt::DayOfWeek firstDayOfWeek = Qt::Sunday);

    int year() const { return m_year; }
    int month() const { return m_month; }
    Qt::DayOfWeek firstDayOfWeek() const { return m_firstDay; }

    // Days in a month by the Gregorian rule.
    static int daysInMonth(int year, int month);
    int dayCount() const { return m_days; }
    // The cell of the 1st.
    int firstCell() const { return m_firstCell; }
    // The day a cell shows, 0 for a hidden cell.
    int dayAt(int cell) const;
    // A visible cell's caption (" 1" .. " 31"), "" for a hidden one.
    QString caption(int cell) const;
    // The cell of a day of this month, -1 for another month's date.
    int cellOf(const QDate& date) const;
    // The weekday shown in a column.
    Qt::DayOfWeek weekdayOfColumn(int column) const;
    bool isWeekendColumn(int column) const;
    // Rows that hold at least one day (4 to 6).
    int rowsUsed() const;

private:
    int m_year;
    int m_month;
    Qt::DayOfWeek m_firstDay;
    int m_days;
    int m_firstCell;
};
