/*
 * Writes dates as text by expanding runs of y, m and d letters, and reads them back with one
 * pattern that takes year/month/day or month/day.
 */
#include "LegacyDate.h"

#include <QRegularExpression>

namespace LegacyDate {

QString format(const QDate& date, const QString& format)
{
    if (!date.isValid())
        return {};
    QString out;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i].toLower();
        if (c != QLatin1Char('y') && c != QLatin1Char('m') && c != QLatin1Char('d')) {
            out += format[i++];
            continue;
        }
        // Letters count case-insensitively as one run. In "yyyy/m/d" the y run has 4 letters, so
        // 2024-03-05 writes as "2024/3/5".
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run].toLower() == c)
            ++run;
        i += run;
        if (c == QLatin1Char('y')) {
            // Three or more y write the whole year padded to four digits; one or two write its
            // last two, so 2005 gives "05".
            if (run >= 3)
                out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            else
                out += QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0'));
        } else {
            const int value = c == QLatin1Char('m') ? date.month() : date.day();
            out += run >= 2 ? QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')) : QString::number(value);
        }
    }
    return out;
}

std::optional<QDate> parse(const QString& text, int currentYear)
{
    // The third group is optional, so "3/5" matches with two parts. The separators may differ
    // within one text.
    static const QRegularExpression form(QStringLiteral(R"(^(\d{1,4})[/.\-](\d{1,2})(?:[/.\-](\d{1,2}))?$)"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    int year = 0;
    int month = 0;
    int day = 0;
    if (m.captured(3).isEmpty()) {
        // month/day
        if (m.captured(1).size() > 2)
            return std::nullopt;
        year = currentYear;
        month = m.captured(1).toInt();
        day = m.captured(2).toInt();
    } else {
        // Two digits pivot at 30: "29" gives 2029 and "30" gives 1930. Three digits are refused.
        const QString y = m.captured(1);
        if (y.size() == 4)
            year = y.toInt();
        else if (y.size() <= 2)
            year = y.toInt() < 30 ? 2000 + y.toInt() : 1900 + y.toInt();
        else
            return std::nullopt;
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
    }
    // Refuses four-digit years below 100, such as "0024/1/1".
    if (year < 100)
        return std::nullopt;
    const QDate date(year, month, day);
    // QDate checks the day against the month and leap years, so "2023/2/29" gives nullopt.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

bool isDate(const QString& text)
{
    return parse(text).has_value();
}

}
