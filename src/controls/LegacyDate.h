#pragma once
#include <QDate>
#include <QString>

#include <optional>

// Dates as the controls write and read them as text. Formats use the tokens yyyy, yy, mm, m,
// dd and d (m is always the month here, never minutes); every other character is copied.
namespace LegacyDate {
// The date written with the format ("yyyy/mm/dd" gives 2024/03/05); "" for an invalid date.
QString format(const QDate& date, const QString& format = QStringLiteral("yyyy/mm/dd"));
// A date typed or stored as text: year/month/day with a four-digit year, or month/day of
// `currentYear`; "/", "-" and "." separate, blanks around the text are ignored. Two-digit
// years read as 20xx below 30, else 19xx. nullopt when the text names no real day.
std::optional<QDate> parse(const QString& text, int currentYear = QDate::currentDate().year());
bool isDate(const QString& text);
}
