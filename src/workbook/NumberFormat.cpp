/*
 * Shows numbers as spreadsheet number format codes do, for the forms this module can render: whole
 * numbers padded into 0 and # placeholders, and dates, times and elapsed times. A code is split
 * into sections at ';', and parseSection turns each one into tokens and a Kind. Format::text picks
 * a section by the value's sign and renders it with padded() or dateText(); anything else goes to
 * SheetReader::numberText. NumberFormats collects a workbook's custom codes and its style ids and
 * charges their memory to the budget. finish() then maps each style to one shared parsed Format,
 * which text() and showsDate() read.
 */
#include "NumberFormat.h"

#include "SheetReader.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>

namespace {
// Zero and Hash are digit placeholders; every other token kind is part of a date, a time or an
// elapsed time, and adding one makes the section a date.
enum class Tok : quint8 {
    Literal,
    Zero,
    Hash,
    Year2,
    Year4,
    Month, // m .. mmmmm, a minute where it follows an hour or comes before a second
    Day,
    Weekday, // ddd, dddd
    ChineseWeekday, // aaa, aaaa
    Hour,
    Minute,
    Second,
    Fraction, // .0 .. .000 after the seconds
    AmPm,
    ElapsedHour,
    ElapsedMinute,
    ElapsedSecond,
};

struct Token {
    Tok kind;
    int width = 1; // letters or digits written
    QString text; // a literal; for AmPm the morning and afternoon texts, morning first
    QString pm;
};

// How a section shows a number.
enum class Kind {
    General, // the general form
    Padded, // digits into 0 and # placeholders among literal text
    Date, // a date or time, token by token
    DateFallback, // a date or time whose code cannot be shown: the plain date and time
    Literal, // only literal text
};

struct Section {
    Kind kind = Kind::General;
    std::vector<Token> tokens;
    bool twelveHour = false;
    bool chinese = false; // a Chinese locale tag: AM/PM in Chinese
    bool englishNames = false; // a locale tag of another language: month and weekday names in English
    int fraction = 0; // digits of the second shown
    int placeholders = 0; // digits of a padded number
    qsizetype length = 0; // characters of a padded number that fills its placeholders
};

// Case-insensitive ASCII prefix test at position at; past the end it is false.
bool startsWith(QStringView s, qsizetype at, const char* word)
{
    return s.mid(at).startsWith(QLatin1StringView(word), Qt::CaseInsensitive);
}

// The UTF-16 units of the character at at: 2 for a surrogate pair, 0 past the end.
qsizetype characterAt(QStringView s, qsizetype at)
{
    if (at >= s.size())
        return 0;
    return s[at].isHighSurrogate() && at + 1 < s.size() && s[at + 1].isLowSurrogate() ? 2 : 1;
}

// Length of the run of the letter at at, ignoring case: "yyyy" gives 4 and "Mm" gives 2. The
// caller keeps at below s.size().
qsizetype run(QStringView s, qsizetype at)
{
    const QChar c = s[at].toLower();
    qsizetype n = at;
    while (n < s.size() && s[n].toLower() == c)
        ++n;
    return n - at;
}

// Reads the section one element at a time into tokens, while flags record what keeps it from being
// shown exactly; only at the end do the flags choose the Kind. "yyyy/m/d" becomes Year4, "/",
// Month, "/", Day and is a date; "00-00" becomes two Zeros, "-" and two Zeros and is padded.
Section parseSection(QStringView s)
{
    Section out;
    bool bad = false; // shows nothing this module can show
    bool notPadding = false; // fine in a date, not among padding digits
    bool currency = false, general = false, date = false;
    bool digitsBefore = false; // a 0, # or ? met so far: an E+ or E- after it is an exponent
    int placeholders = 0, zeros = 0;
    // Adjacent literals merge into one token, and any currency sign in them marks the section.
    const auto literal = [&](const QString& text) {
        for (const QChar ch : text)
            currency = currency || QStringView(u"$¥￥€£").contains(ch);
        if (!out.tokens.empty() && out.tokens.back().kind == Tok::Literal)
            out.tokens.back().text += text;
        else
            out.tokens.push_back({Tok::Literal, 1, text, {}});
    };
    const auto add = [&](Tok kind, int width) {
        out.tokens.push_back({kind, width, {}, {}});
        // Any token other than a digit placeholder makes the section a date.
        date = date || (kind != Tok::Zero && kind != Tok::Hash);
    };
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s[i];
        const char16_t u = c.unicode();
        // An unclosed quote takes the rest of the section as literal text.
        if (u == '"') {
            const qsizetype end = s.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = end < 0 ? s.size() : end;
            literal(s.mid(i + 1, stop - i - 1).toString());
            i = stop + 1;
        } else if (u == '\\' || u == '_' || u == '*') {
            // An escaped character; the space of a character's width; a fill, which is dropped.
            const qsizetype n = characterAt(s, i + 1);
            if (n > 0 && u != '*')
                literal(u == '_' ? QStringLiteral(" ") : s.mid(i + 1, n).toString());
            i += 1 + n;
        } else if (u == '[') {
            const qsizetype end = s.indexOf(QLatin1Char(']'), i + 1);
            const QStringView tag = s.mid(i + 1, (end < 0 ? s.size() : end) - i - 1);
            // A tag without ']' ends the scan at the end of the section.
            i = end < 0 ? s.size() : end + 1;
            const QChar first = tag.isEmpty() ? QChar() : tag[0].toLower();
            if (first == u'$') {
                const qsizetype dash = tag.indexOf(QLatin1Char('-'));
                // "[$-804]" has its dash at 1 and only sets the locale; "[$¥-804]" names a
                // currency.
                if (dash != 1)
                    currency = true;
                bool ok = false;
                const uint locale = dash < 0 ? 0 : tag.mid(dash + 1).toUInt(&ok, 16);
                // From "[$-804]" the locale is 0x804, whose low byte 0x04 sets chinese; any other
                // nonzero locale switches the names to English.
                if (ok && locale != 0) {
                    out.chinese = (locale & 0xFF) == 0x04;
                    out.englishNames = !out.chinese;
                }
                // The system's long date and its time, as a Chinese system shows them.
                if (ok && (locale == 0xF800 || locale == 0xF400))
                    return parseSection(locale == 0xF800 ? u"yyyy\"年\"m\"月\"d\"日\"" : u"h:mm:ss");
            } else if ((first == u'h' || first == u'm' || first == u's') && run(tag, 0) == tag.size()) {
                // "[h]" gives an ElapsedHour of width 1 and "[hh]" one of width 2. A mixed tag
                // such as "[hm]" fails the run test and is dropped like a colour.
                add(first == u'h'   ? Tok::ElapsedHour
                    : first == u'm' ? Tok::ElapsedMinute
                                    : Tok::ElapsedSecond,
                    static_cast<int>(tag.size()));
            } else if (first == u'<' || first == u'>' || first == u'=' || startsWith(tag, 0, "dbnum")
                       || startsWith(tag, 0, "natnum")) {
                bad = true; // a condition, or digits written as Chinese numerals
            }
            // Anything else is a colour.
        } else if (startsWith(s, i, "General")) {
            // "General" matches regardless of case; its 7 characters are skipped.
            general = true;
            i += 7;
        } else if (s.mid(i).startsWith(u"G/通用格式")) {
            general = true;
            i += 6;
        } else if (startsWith(s, i, "AM/PM") || startsWith(s, i, "A/P") || s.mid(i).startsWith(u"上午/下午")) {
            // "AM/PM" and "上午/下午" take two characters per half, "A/P" takes one. The morning text
            // comes before '/' and the afternoon text after it, and 5 or 3 characters are
            // consumed.
            const qsizetype half = startsWith(s, i, "A/P") ? 1 : 2;
            out.tokens.push_back({Tok::AmPm, 1, s.mid(i, half).toString(), s.mid(i + half + 1, half).toString()});
            out.twelveHour = date = true;
            i += 2 * half + 1;
        } else if (u == '.' && i + 1 < s.size() && s[i + 1] == u'0' && !out.tokens.empty()
                   && (out.tokens.back().kind == Tok::Second || out.tokens.back().kind == Tok::ElapsedSecond)) {
            // Only a '.' right after a seconds token starts a fraction. ".000" gives width 3;
            // ".0000" is shown with 3 digits but marks the section bad.
            const qsizetype n = run(s, i + 1);
            if (n > 3)
                bad = true;
            out.fraction = static_cast<int>(std::min<qsizetype>(n, 3));
            add(Tok::Fraction, out.fraction);
            i += 1 + n;
        } else if (c.toLower() == u'e' && digitsBefore && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-')) {
            bad = true; // an exponent
            i += 2;
        } else if (QStringLiteral("ymdhsae").contains(c.toLower())) {
            const qsizetype n = run(s, i);
            const int w = static_cast<int>(n);
            switch (c.toLower().unicode()) {
            case 'y': add(w <= 2 ? Tok::Year2 : Tok::Year4, w); break;
            case 'e': add(Tok::Year4, 4); break;
            case 'm': add(Tok::Month, w); break;
            case 'd': add(w <= 2 ? Tok::Day : Tok::Weekday, w); break;
            case 'h': add(Tok::Hour, w); break;
            case 's': add(Tok::Second, w); break;
            default:
                // An 'a' or "aa" marks the section bad; runs of 3 or more are a Chinese weekday.
                if (w < 3)
                    bad = true;
                add(Tok::ChineseWeekday, w);
            }
            i += n;
        } else if (u == '0' || u == '#') {
            add(u == '0' ? Tok::Zero : Tok::Hash, 1);
            digitsBefore = true;
            ++placeholders;
            // zeros counts the placeholders that show a digit even when the number has none;
            // without any, the section is not padded.
            zeros += u == '0';
            ++i;
        } else if (u == '-' || u == ' ' || u == '(' || u == ')') {
            // These characters may stand among padding digits, so "(00)" and "00 00" stay padded.
            literal(QString(c));
            ++i;
        } else if (u == '?' || u == '%' || u == '@' || (u < 0x80 && c.isLetterOrNumber())) {
            bad = true; // digits padded with spaces, percent, the text itself, unknown letters
            digitsBefore = digitsBefore || u == '?';
            ++i;
        } else {
            // Separators of dates and times, or grouping, decimals, fractions, currency among digits.
            notPadding = true;
            literal(QString(c));
            ++i;
        }
    }
    if (date) {
        // An m next to an hour or a second is a minute.
        for (size_t k = 0; k < out.tokens.size(); ++k) {
            Token& t = out.tokens[k];
            if (t.kind != Tok::Month || t.width > 2)
                continue;
            // Looks past literals in one direction and returns Literal when nothing else is found.
            // In "h:mm" the mm sees Hour before it, and in "mm:ss" it sees Second after it; "mmm"
            // and longer stay months.
            const auto neighbour = [&](int step) {
                for (qint64 j = qint64(k) + step; j >= 0 && j < qint64(out.tokens.size()); j += step)
                    if (out.tokens[size_t(j)].kind != Tok::Literal)
                        return out.tokens[size_t(j)].kind;
                return Tok::Literal;
            };
            const Tok before = neighbour(-1), after = neighbour(1);
            if (before == Tok::Hour || before == Tok::ElapsedHour || after == Tok::Second
                || after == Tok::ElapsedSecond)
                t.kind = Tok::Minute;
        }
        // A date section holding anything the renderer cannot draw, such as a digit placeholder or
        // a currency tag, shows the plain date and time.
        out.kind = bad || currency || general || placeholders > 0 ? Kind::DateFallback : Kind::Date;
    } else if (general || bad) {
        out.kind = Kind::General;
    } else if (placeholders > 0) {
        // "0.00" has a '.' among its digits and shows the general form; "000" stays padded.
        out.kind = notPadding || currency ? Kind::General : Kind::Padded;
        out.placeholders = placeholders;
        // length counts each literal character and each placeholder once, the length of the text
        // when every placeholder gets one digit.
        for (const Token& t : out.tokens)
            out.length += t.kind == Tok::Literal ? t.text.size() : 1;
        if (zeros == 0)
            out.kind = Kind::General; // "#" alone pads nothing
    } else {
        // No placeholder and no date token, e.g. "\"-\"". Format::text shows such a section only
        // when it is chosen as the second or third section.
        out.kind = Kind::Literal;
    }
    return out;
}

// n (not negative) with at least width digits.
QString pad(qint64 n, int width)
{
    // Writes digits from the right into a 24-unit buffer, which holds any qint64, then pads with
    // zeros to width: pad(7, 2) gives "07" and pad(123, 2) gives "123".
    char16_t digits[24];
    int at = 24;
    do {
        digits[--at] = char16_t(u'0' + n % 10);
        n /= 10;
    } while (n > 0 && at > 0);
    while (24 - at < width && at > 0)
        digits[--at] = u'0';
    return QString(reinterpret_cast<const QChar*>(digits + at), 24 - at);
}

// The whole number nearest to n (not negative) in digits, "" for 0, never in exponent form:
// every digit below 2^53; from there, where a double no longer holds every whole number, the 15
// significant digits a spreadsheet keeps of a number typed in, then zeros.
QString wholeDigits(double n)
{
    // Below 2^53, llround gives the exact nearest whole number, rounding halves away from zero:
    // 2.5 gives "3".
    if (n < 9007199254740992.0) {
        const qint64 whole = std::llround(n);
        return whole == 0 ? QString() : pad(whole, 1);
    }
    char digits[32]; // "d.dddddddddddddde+ddd"
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n, std::chars_format::scientific, 14);
    const char* e = std::find(digits, end, 'e');
    int exponent = 0;
    // A failed conversion gives empty text, which is shown as no digits.
    if (ec != std::errc() || e == end || std::from_chars(e + 1 + (e[1] == '+'), end, exponent).ec != std::errc())
        return QString();
    // 1e20 is written "1.00000000000000e+20". The digit before the point and the 14 after it make
    // "100000000000000", and exponent 20 asks for 21 digits, so 6 zeros follow.
    QString out = QString::fromLatin1(digits, 1) + QString::fromLatin1(digits + 2, e - digits - 2);
    return out + QString(std::max(0, exponent + 1 - int(out.size())), QLatin1Char('0'));
}

// Digits into the placeholders from the right; digits left over go before the first.
QString padded(const Section& s, const QString& digits)
{
    // When missing > 0, the leading placeholders get no digit: a Zero shows '0' and a Hash shows
    // nothing. "00-00" with "123" gives "01-23", and with "123456" it gives "1234-56".
    const qsizetype missing = s.placeholders - digits.size();
    QString out;
    out.reserve(s.length + std::max<qsizetype>(0, -missing));
    int k = 0;
    for (const Token& t : s.tokens) {
        if (t.kind == Tok::Literal) {
            out += t.text;
            continue;
        }
        if (k == 0 && missing < 0)
            out += QStringView(digits).left(-missing);
        const qsizetype at = k++ - missing;
        if (at >= 0)
            out += digits[at];
        else if (t.kind == Tok::Zero)
            out += QLatin1Char('0');
    }
    return out;
}

// In the 1900 system, day 1 is 1 January 1900, and day 61, counted from 30 December 1899, is 1
// March 1900. The 1904 system makes day 0 the 1 January 1904.
QDate dayOf(qint64 day, bool date1904)
{
    if (date1904)
        return QDate(1904, 1, 1).addDays(day);
    // Day 60 is the 29 February 1900 of the first spreadsheets; the days before it count from
    // 31 December 1899.
    return day >= 1 && day <= 60 ? QDate(1899, 12, 31).addDays(day) : QDate(1899, 12, 30).addDays(day);
}

// Milliseconds in one day.
constexpr qint64 DayMs = 86400000;
constexpr qsizetype MaxCode = NumberFormats::MaxCode;
// The day after the last one a date shows (31 December 9999), in each date system.
constexpr qint64 DaysIn1900 = 2958466;
// Day 0 of the 1904 system lies 1462 days after day 0 of the 1900 system.
constexpr qint64 DaysIn1904 = DaysIn1900 - 1462;

const char* const MonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
const char* const DayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
const char16_t* const ChineseNumbers[] = {u"一", u"二", u"三", u"四", u"五",   u"六",
                                          u"七", u"八", u"九", u"十", u"十一", u"十二"};

// Converts a NUL-terminated UTF-16 literal.
QString cn(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// QDate numbers Monday 1 and Sunday 7. Monday to Saturday take the numerals for one to six, and
// Sunday takes its own character.
QString weekday(const QDate& d)
{
    return cn(d.dayOfWeek() == 7 ? u"日" : ChineseNumbers[d.dayOfWeek() - 1]);
}

// total is in milliseconds, already rounded to whole seconds. A value under one day shows only the
// time: 0.25 gives "6:00:00", while 1 in the 1900 system gives "1900/1/1".
QString fallback(qint64 total, bool date1904)
{
    const qint64 seconds = total / 1000;
    const QDate d = dayOf(seconds / 86400, date1904);
    const int s = static_cast<int>(seconds % 86400);
    return NumberFormat::dateTimeText(d.year(), d.month(), d.day(), s / 3600, s / 60 % 60, s % 60, seconds < 86400);
}

// value as the section shows it; nothing when it is no date the section can show.
std::optional<QString> dateText(const Section& s, double value, bool date1904)
{
    // The range is checked before multiplying, so llround cannot overflow. After rounding,
    // negative values and those past the last day are refused; -0.000001 with whole seconds rounds
    // to 0 and is shown.
    const qint64 days = date1904 ? DaysIn1904 : DaysIn1900;
    if (!(value > -1 && value < double(days + 1)))
        return std::nullopt;
    // Rounded to what the section shows: the plain date and time show whole seconds.
    const int fraction = s.kind == Kind::DateFallback ? 0 : s.fraction;
    // Rounding to the unit the section shows lets a carry reach the minutes, hours and date.
    // 0.99999999 with whole seconds is 86399999.1 ms, which rounds to 86400 s and shows the next
    // day at 0:00:00.
    const qint64 unit = fraction >= 3 ? 1 : fraction == 2 ? 10 : fraction == 1 ? 100 : 1000;
    const qint64 total = std::llround(value * DayMs / unit) * unit;
    if (total < 0 || total >= days * DayMs)
        return std::nullopt;
    if (s.kind == Kind::DateFallback)
        return fallback(total, date1904);
    const QDate d = dayOf(total / DayMs, date1904);
    const qint64 ms = total % DayMs;
    // This is the hour of the day; the elapsed tokens use total instead, so "[h]" shows 36 for
    // 1.5.
    const int hour = static_cast<int>(ms / 3600000);
    QString out;
    for (const Token& t : s.tokens) {
        switch (t.kind) {
        case Tok::Literal: out += t.text; break;
        case Tok::Year2: out += pad(d.year() % 100, 2); break;
        case Tok::Year4: out += pad(d.year(), 4); break;
        // Widths 1 and 2 are numbers, and 3 and above are names. Without English names, mmm gives
        // "3月" and longer runs give the Chinese numeral with 月. With English names: "Mar" for mmm,
        // "M" for mmmmm, the whole name otherwise.
        case Tok::Month:
            if (t.width <= 2)
                out += pad(d.month(), t.width);
            else if (!s.englishNames)
                out += (t.width == 3 ? QString::number(d.month()) : cn(ChineseNumbers[d.month() - 1])) + u'月';
            else
                out += QLatin1StringView(MonthNames[d.month() - 1]).left(t.width == 3 ? 3 : t.width == 5 ? 1 : 99);
            break;
        case Tok::Day: out += pad(d.day(), t.width); break;
        // Without English names, ddd and dddd fall through to the Chinese weekday.
        case Tok::Weekday:
            if (s.englishNames) {
                out += QLatin1StringView(DayNames[d.dayOfWeek() - 1]).left(t.width == 3 ? 3 : 99);
                break;
            }
            [[fallthrough]];
        // Width 3 shows the numeral alone; 4 or more put 星期 before it.
        case Tok::ChineseWeekday: out += (t.width == 3 ? QString() : cn(u"星期")) + weekday(d); break;
        case Tok::Hour:
            // Hours 0 and 12 both show 12 on a 12-hour clock; more than two h letters still pad to
            // two digits.
            out += pad(s.twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour, std::min(t.width, 2));
            break;
        case Tok::Minute: out += pad(ms / 60000 % 60, std::min(t.width, 2)); break;
        case Tok::Second: out += pad(ms / 1000 % 60, std::min(t.width, 2)); break;
        // Pads to three digits and keeps width of them: 45 ms gives ".0" with ".0" and ".04" with
        // ".00".
        case Tok::Fraction: out += QLatin1Char('.') + pad(ms % 1000, 3).left(t.width); break;
        case Tok::AmPm:
            // With a Chinese locale, "AM/PM" shows 上午 or 下午; "A/P" and Chinese text keep their own
            // texts.
            if (s.chinese && t.text.size() == 2 && t.text.at(0).isLetter() && t.text.at(0).unicode() < 0x80)
                out += cn(hour < 12 ? u"上午" : u"下午");
            else
                out += hour < 12 ? t.text : t.pm;
            break;
        case Tok::ElapsedHour: out += pad(total / 3600000, t.width); break;
        case Tok::ElapsedMinute: out += pad(total / 60000, t.width); break;
        case Tok::ElapsedSecond: out += pad(total / 1000, t.width); break;
        case Tok::Zero:
        case Tok::Hash: break;
        }
    }
    return out;
}

// Sections split at ';' outside quotes, escapes and brackets.
std::vector<QStringView> split(QStringView code)
{
    // Quoted text, an escaped character and a bracketed tag may hold ';' without splitting. The
    // result has at least one section, so an empty code gives one empty section.
    std::vector<QStringView> out;
    qsizetype from = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == u'\\' || c == u'_' || c == u'*')
            i += characterAt(code, i + 1);
        else if (c == u'[') {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i);
            i = end < 0 ? code.size() : end;
        } else if (c == u';') {
            out.push_back(code.mid(from, i - from));
            from = i + 1;
        }
    }
    out.push_back(code.mid(from));
    return out;
}
} // namespace

// Sections are kept in code order. Only the first section's kind decides whether the value is
// padded or a date, and text() may pick a later section for negative values and for zero.
struct NumberFormats::Format {
    std::vector<Section> sections;

    explicit Format(QStringView code)
    {
        for (QStringView s : split(code))
            sections.push_back(parseSection(s));
    }
    // front() is valid because split always gives at least one section.
    Kind kind() const { return sections.front().kind; }
    // The memory it takes, about.
    qint64 bytes() const
    {
        // An estimate for the budget that counts the vectors' capacity and a fixed overhead for
        // each non-empty string.
        const auto text = [](const QString& t) { return t.isEmpty() ? 0 : 32 + 2 * qint64(t.capacity()); };
        qint64 n = sizeof(Format) + 16 + qint64(sections.capacity() * sizeof(Section));
        for (const Section& section : sections) {
            n += qint64(section.tokens.capacity() * sizeof(Token));
            for (const Token& t : section.tokens)
                n += text(t.text) + text(t.pm);
        }
        return n;
    }
    bool isDate() const { return kind() == Kind::Date || kind() == Kind::DateFallback; }

    QString text(double value, bool date1904) const
    {
        // Infinities and NaN go to numberText.
        if (!std::isfinite(value))
            return SheetReader::numberText(value);
        if (isDate()) {
            const std::optional<QString> date = dateText(sections.front(), value, date1904);
            // A value outside the date range shows as the plain number.
            return date ? *date : SheetReader::numberText(value);
        }
        if (kind() != Kind::Padded)
            return SheetReader::numberText(value);
        // The first section for positive numbers; the second, when there is one, for negative
        // ones without their sign; the third for zero.
        const bool negative = value < 0;
        const Section* s = &sections.front();
        // "0;(0);\"-\"" shows -5 as "(5)", 0 as "-" and 5 as "5".
        if (negative && sections.size() >= 2)
            s = &sections[1];
        else if (value == 0 && sections.size() >= 3)
            s = &sections[2];
        const double shown = std::fabs(value);
        // With a single section, the sign goes before the digits unless they round to none: "#0"
        // shows -3 as "-3" and -0.4 as "0".
        const bool sign = negative && s == &sections.front();
        switch (s->kind) {
        case Kind::Padded: {
            const QString digits = wholeDigits(shown);
            return (sign && !digits.isEmpty() ? QStringLiteral("-") : QString()) + padded(*s, digits);
        }
        case Kind::Literal: {
            QString out;
            for (const Token& t : s->tokens)
                out += t.text;
            return out;
        }
        // A chosen section of another kind, such as a date, shows the plain number.
        default: break;
        }
        return SheetReader::numberText(value);
    }
};

// Codes longer than MaxCode are not parsed; any other code is parsed again on each call.
QString NumberFormat::text(double value, QStringView code, bool date1904)
{
    return code.size() > MaxCode ? SheetReader::numberText(value) : NumberFormats::Format(code).text(value, date1904);
}

// An id without an entry gives an empty code, which finish() maps to the general form.
QString NumberFormat::builtinCode(int id)
{
    static const std::map<int, const char16_t*> codes = {
        {1, u"0"},
        {14, u"yyyy/m/d"},
        {15, u"d-mmm-yy"},
        {16, u"d-mmm"},
        {17, u"mmm-yy"},
        {18, u"h:mm AM/PM"},
        {19, u"h:mm:ss AM/PM"},
        {20, u"h:mm"},
        {21, u"h:mm:ss"},
        {22, u"yyyy/m/d h:mm"},
        {27, u"yyyy\"年\"m\"月\""},
        {28, u"m\"月\"d\"日\""},
        {29, u"m\"月\"d\"日\""},
        {30, u"m-d-yy"},
        {31, u"yyyy\"年\"m\"月\"d\"日\""},
        {32, u"h\"时\"mm\"分\""},
        {33, u"h\"时\"mm\"分\"ss\"秒\""},
        {34, u"上午/下午h\"时\"mm\"分\""},
        {35, u"上午/下午h\"时\"mm\"分\"ss\"秒\""},
        {36, u"yyyy\"年\"m\"月\""},
        {45, u"mm:ss"},
        {46, u"[h]:mm:ss"},
        {47, u"mm:ss.0"},
        {50, u"yyyy\"年\"m\"月\""},
        {51, u"m\"月\"d\"日\""},
        {52, u"yyyy\"年\"m\"月\""},
        {53, u"m\"月\"d\"日\""},
        {54, u"m\"月\"d\"日\""},
        {55, u"上午/下午h\"时\"mm\"分\""},
        {56, u"上午/下午h\"时\"mm\"分\"ss\"秒\""},
        {57, u"yyyy\"年\"m\"月\""},
        {58, u"m\"月\"d\"日\""},
    };
    const auto it = codes.find(id);
    return it == codes.end() ? QString() : QString::fromUtf16(it->second);
}

// Only the minute and second get two digits, and the date is year/month/day without padding. A
// time of 0:00:00 is left out unless timeOnly: (1900, 1, 1, 6, 5, 0) gives "1900/1/1 6:05:00".
QString NumberFormat::dateTimeText(int year, int month, int day, int hour, int minute, int second, bool timeOnly)
{
    const QString time = QStringLiteral("%1:%2:%3").arg(hour).arg(pad(minute, 2), pad(second, 2));
    if (timeOnly)
        return time;
    const QString date = QStringLiteral("%1/%2/%3").arg(year).arg(month).arg(day);
    return hour == 0 && minute == 0 && second == 0 ? date : date + u' ' + time;
}

// The inverse of dayOf. In the 1900 system, 28 February 1900 is 60 days after 30 December 1899;
// that is below 61, so it is counted from 31 December 1899 as 59, the day dayOf maps back to it.
double NumberFormat::serial(int year, int month, int day, int msecOfDay, bool date1904)
{
    const QDate d(year, month, day);
    qint64 days = date1904 ? QDate(1904, 1, 1).daysTo(d) : QDate(1899, 12, 30).daysTo(d);
    if (!date1904 && days < 61)
        days = QDate(1899, 12, 31).daysTo(d);
    // msecOfDay adds the fraction of a day: 43200000 adds 0.5.
    return static_cast<double>(days) + static_cast<double>(msecOfDay) / DayMs;
}

NumberFormats::NumberFormats(SheetGrid* budget)
    : m_budget(budget)
{
}
NumberFormats::~NumberFormats() = default;

// Without a budget nothing is counted.
void NumberFormats::charge(qint64 bytes)
{
    if (m_budget)
        m_budget->charge(bytes);
}

// An overlong code is still recorded, as empty text, so its id does not fall back to the built-in
// code and shows the general form.
void NumberFormats::setCode(int id, QStringView code)
{
    if (code.size() > MaxCode) {
        dropCode(id);
        return;
    }
    charge(qint64(sizeof(m_codes[0])) + 32 + 2 * code.size());
    m_codes.emplace_back(id, code.toString());
}

void NumberFormats::dropCode(int id)
{
    charge(sizeof(m_codes[0]));
    m_codes.emplace_back(id, QString());
}

// The i-th id added belongs to style i, and finish() maps it to m_styles[i].
void NumberFormats::addStyle(int id)
{
    charge(sizeof(int) + sizeof(quint16));
    m_styleIds.push_back(id);
}

// Maps every style to a format index, where 0 means the general form and n means m_formats[n - 1].
// Each distinct code text is parsed once; on every 256th parse progress is asked, and finish
// returns false when it says to stop.
bool NumberFormats::finish(const std::function<bool()>& progress)
{
    // By id, the code set last for an id after those set before it.
    std::stable_sort(m_codes.begin(), m_codes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    constexpr qint64 Node = 64; // an entry of a map below
    std::map<int, quint16> byId;
    QHash<QString, quint16> byCode; // each code text parsed once
    m_styles.assign(m_styleIds.size(), 0);
    int parsed = 0;
    for (size_t i = 0; i < m_styleIds.size(); ++i) {
        const int id = m_styleIds[i];
        auto found = byId.find(id);
        if (found == byId.end()) {
            // upper_bound lands after the last code for the id, so prev is the one set last:
            // setCode(164, "0") then setCode(164, "00") gives "00".
            const auto custom = std::upper_bound(m_codes.begin(), m_codes.end(), id,
                                                 [](int id, const auto& code) { return id < code.first; });
            const QString code = custom != m_codes.begin() && std::prev(custom)->first == id
                                     ? std::prev(custom)->second
                                     : NumberFormat::builtinCode(id);
            quint16 index = 0;
            // A code already seen reuses its index, including 0 for a code that turned out not to
            // be shown.
            if (const auto same = byCode.constFind(code); same != byCode.constEnd()) {
                index = *same;
            } else if (!code.isEmpty() && m_formats.size() < 0xFFFF) {
                if (++parsed % 256 == 0 && progress && !progress())
                    return false;
                auto format = std::make_unique<Format>(code);
                // A format that would only show the plain number is not kept, and its code maps to
                // 0.
                if (format->isDate() || format->kind() == Kind::Padded) {
                    charge(format->bytes() + qint64(sizeof(m_formats[0])));
                    m_formats.push_back(std::move(format));
                    index = static_cast<quint16>(m_formats.size());
                }
                charge(Node);
                byCode.insert(code, index);
            }
            charge(Node);
            found = byId.emplace(id, index).first;
        }
        m_styles[i] = found->second;
    }
    // The swaps free the inputs' memory; from here on styles are read from m_styles.
    std::vector<int>().swap(m_styleIds);
    std::vector<std::pair<int, QString>>().swap(m_codes);
    return true;
}
QString NumberFormats::text(double value, int style) const
{
    // A style outside the table shows the plain number.
    const quint16 index = style >= 0 && size_t(style) < m_styles.size() ? m_styles[size_t(style)] : 0;
    return index == 0 ? SheetReader::numberText(value) : m_formats[index - 1]->text(value, m_date1904);
}

bool NumberFormats::showsDate(int style) const
{
    const quint16 index = style >= 0 && size_t(style) < m_styles.size() ? m_styles[size_t(style)] : 0;
    return index != 0 && m_formats[index - 1]->isDate();
}
