/*
 * Number helpers that read a leading number out of text, round doubles into 16-bit range, format
 * variants as text and test variants for zero. val never fails: text without a readable number
 * gives 0, and the prefixes &H and &O give signed 16- or 32-bit results.
 */
#include "LegacyNumber.h"

#include <cmath>
#include <limits>

namespace {
bool isNumericVariant(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}
}

double LegacyNumber::val(const QString& input)
{
    QString s;
    s.reserve(input.size());
    // Spaces, tabs and newlines are removed anywhere in the text, not only at the ends, so "1 2"
    // reads as 12.
    for (QChar c : input) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            s.append(c);
    }
    int i = 0;
    const int n = static_cast<int>(s.size());
    if (n >= 2 && s[0] == QLatin1Char('&')) {
        const QChar radix = s[1].toUpper();
        // Any other letter after & gives 0, and a lone & falls through to the decimal path, which
        // also gives 0.
        int base = radix == QLatin1Char('H') ? 16 : radix == QLatin1Char('O') ? 8 : 0;
        if (base == 0)
            return 0;
        quint64 value = 0;
        int digits = 0;
        for (i = 2; i < n; ++i) {
            const int d = s[i].isDigit() ? s[i].digitValue()
                          : (base == 16 && s[i].toUpper() >= QLatin1Char('A') && s[i].toUpper() <= QLatin1Char('F'))
                              ? s[i].toUpper().unicode() - 'A' + 10
                              : -1;
            if (d < 0 || d >= base)
                break;
            value = value * base + quint64(d);
            ++digits;
            if (value > 0xFFFFFFFFull)
                value &= 0xFFFFFFFFull;
        }
        // Short radix numbers are 16-bit integers, longer ones 32-bit, both signed.
        if ((base == 16 && digits <= 4) || (base == 8 && value <= 0177777))
            return static_cast<qint16>(static_cast<quint16>(value));
        // A value past 32 bits keeps only its low 32 bits. For example, "&HFFFF" has 4 digits and
        // gives -1, "&H0FFFF" has 5 and gives 65535, "&O177777" gives -1, and "&HFFFFFFFF" gives
        // -1 on this line.
        return static_cast<qint32>(static_cast<quint32>(value));
    }
    QString num;
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        num.append(s[i++]);
    // Only ASCII digits count; with no digit before or after the point, as in "-" or ".", the
    // result is 0.
    bool any = false;
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
        num.append(s[i++]);
        any = true;
    }
    if (i < n && s[i] == QLatin1Char('.')) {
        num.append(s[i++]);
        while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
            num.append(s[i++]);
            any = true;
        }
    }
    if (!any)
        return 0;
    // D works as an exponent letter just like E, so "1D3" gives 1000. An exponent without digits
    // is dropped, so "2E" gives 2, and anything after the number is ignored.
    if (i < n && (s[i].toUpper() == QLatin1Char('E') || s[i].toUpper() == QLatin1Char('D'))) {
        int j = i + 1;
        QString exp = QStringLiteral("e");
        if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
            exp.append(s[j++]);
        bool expDigits = false;
        while (j < n && s[j].isDigit() && s[j].unicode() < 128) {
            exp.append(s[j++]);
            expDigits = true;
        }
        if (expDigits)
            num.append(exp);
    }
    bool ok = false;
    double v = num.toDouble(&ok);
    return ok ? v : 0;
}

std::optional<qint16> LegacyNumber::toInt16(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double r = std::nearbyint(value); // the default rounding mode rounds halves to even
    // So 2.5 gives 2 and 3.5 gives 4, while 32767.5 rounds to 32768 and gives nullopt.
    if (r < -32768.0 || r > 32767.0)
        return std::nullopt;
    return static_cast<qint16>(r);
}

QString LegacyNumber::text(const QVariant& value)
{
    // true becomes "-1" and false becomes "0"; doubles keep up to 15 significant digits, so 0.1
    // prints as 0.1.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

bool LegacyNumber::isNumberZero(const QVariant& value)
{
    if (!value.isValid())
        return true; // an empty argument equals 0
    if (isNumericVariant(value))
        return value.toDouble() == 0.0;
    // Strings are trimmed and then parsed, so an empty or non-numeric string is not zero, while
    // Bool false counts as zero through the numeric branch.
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        return ok && d == 0.0;
    }
    return false;
}
