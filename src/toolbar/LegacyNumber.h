#pragma once
#include <QString>
#include <QVariant>
#include <optional>

// The number readings the toolbar's index arguments go through.
namespace LegacyNumber {
// The leading number of a text: blanks, tabs and line feeds are ignored wherever they stand; a
// sign, a decimal point, an exponent and the &H and &O prefixes are read; reading stops at the
// first other character; no leading number reads as 0.
double val(const QString& text);
// Rounds half to even into 16 bits; nothing when the result lies outside -32768..32767.
std::optional<qint16> toInt16(double value);
// The value as the text a number or string variant reads as.
QString text(const QVariant& value);
// True when the value is a number, or a text that is a whole number, equal to 0.
bool isNumberZero(const QVariant& value);
}
