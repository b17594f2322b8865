/*
 * Maps one month onto the 6-by-7 grid: the constructor works out the cell of the 1st once, and
 * each lookup (the day in a cell, the cell of a date, the rows used) is arithmetic on that offset
 * and the month's length.
 */
#include "MonthGridModel.h"

MonthGridModel::MonthGridModel(int year, int month, Qt::DayOfWeek firstDayOfWeek)
    : m_year(year), m_month(month), m_firstDay(firstDayOfWeek), m_days(daysInMonth(year, month))
{
    const int weekday = QDate(year, month, 1).dayOfWeek(); // 1 Monday .. 7 Sunday
    // Earlier cells stay hidden. For example, the 1st on a Wednesday (3) with Sunday (7) as the
    // first column gives (3 - 7 + 7) % 7 = 3, and column 3 maps back to Wednesday in
    // weekdayOfColumn.
    m_firstCell = (weekday - int(firstDayOfWeek) + 7) % 7;
}

int MonthGridModel::daysInMonth(int year, int month)
{
    switch (month) {
    case 4: case 6: case 9: case 11: return 30;
    case 2:
        if (year % 4 != 0) return 28;
        if (year % 100 != 0) return 29;
        // Century years are leap years only when divisible by 400: 1900 gives 28 and 2000 gives
        // 29.
        return year % 400 != 0 ? 28 : 29;
    default: return 31;
    }
}

int MonthGridModel::dayAt(int cell) const
{
    const int day = cell - m_firstCell + 1;
    return (cell >= 0 && cell < kCells && day >= 1 && day <= m_days) ? day : 0;
}

QString MonthGridModel::caption(int cell) const
{
    const int day = dayAt(cell);
    return day ? QLatin1Char(' ') + QString::number(day) : QString();
}

int MonthGridModel::cellOf(const QDate& date) const
{
    if (!date.isValid() || date.year() != m_year || date.month() != m_month)
        return -1;
    return m_firstCell + date.day() - 1;
}

Qt::DayOfWeek MonthGridModel::weekdayOfColumn(int column) const
{
    return Qt::DayOfWeek((int(m_firstDay) - 1 + column) % 7 + 1);
}

bool MonthGridModel::isWeekendColumn(int column) const
{
    const Qt::DayOfWeek d = weekdayOfColumn(column);
    return d == Qt::Saturday || d == Qt::Sunday;
}

int MonthGridModel::rowsUsed() const
{
    return (m_firstCell + m_days + kColumns - 1) / kColumns;
}
