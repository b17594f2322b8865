/*
 * Reads a field's layout cells from text and places its text on a PrintTarget. The text goes
 * either as one line at a left position or right edge, or wrapped into lines measured by the
 * target. The PrintField overloads read the cells into FieldCells and hand them to PlaceField,
 * which checks them in a fixed order before drawing. The grapheme helpers keep wrapped lines from
 * splitting a character, and the capital helpers turn digits into the numerals of kCapitals.
 */
#include "PrintField.h"

#include "PrintTarget.h"

#include <QStringList>
#include <QTextBoundaryFinder>

#include <cmath>

std::optional<double> CellNumber(const QString& cell)
{
    // " -3.5 " is read as -3.5. "1e3", "1,5" and "2.3.4" stop at the first character outside sign,
    // digits and one point, and "+" or "." alone have no digits.
    const QString t = cell.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        ++i;
    int digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else if (c == QLatin1Char('.') && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<bool> CellTruth(const QString& cell)
{
    // Numbers are tried first, so "0" is false and "2" true. Next come "TRUE" or "False" in any
    // case; anything else, such as "yes", is no truth value.
    if (auto n = CellNumber(cell))
        return *n != 0.0;
    const QString t = cell.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

namespace {
float toTwips(double mm)
{
    // 10 mm gives 567 twips.
    return static_cast<float>(mm * TwipsPerMm);
}

} // namespace

namespace {
// Characters that are a whole grapheme each and never join with a neighbour: printable ASCII,
// CJK punctuation, the unified ideographs and the full-width forms.
bool simpleCharacter(char16_t c)
{
    // Each accepted code is one UTF-16 unit, so a text made only of these has a boundary after
    // every unit. U+302A to U+302F are left out because they combine with the character before
    // them.
    return (c >= 0x20 && c <= 0x7E) || (c >= 0x3000 && c <= 0x3029) || (c >= 0x3030 && c <= 0x303F)
        || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFF5E);
}

bool allSimple(const QString& text)
{
    for (QChar c : text)
        if (!simpleCharacter(c.unicode()))
            return false;
    return true;
}
} // namespace

QList<qsizetype> GraphemeBounds(const QString& text)
{
    QList<qsizetype> out{0};
    // An empty text takes this path too and gives just {0}.
    if (allSimple(text)) {
        out.reserve(text.size() + 1);
        for (qsizetype i = 1; i <= text.size(); ++i)
            out << i;
        return out;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // toNextBoundary returns -1 once the end is passed, which ends the loop after the last
    // boundary.
    while (finder.toNextBoundary() > 0)
        out << finder.position();
    return out;
}

QStringList Graphemes(const QString& text)
{
    QStringList out;
    if (allSimple(text)) {
        out.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i)
            out << text.mid(i, 1);
        return out;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int start = 0;
    while (finder.toNextBoundary() > 0) {
        const int end = finder.position();
        out << text.mid(start, end - start);
        start = end;
    }
    return out;
}

bool PrintField(PrintTarget& target, std::optional<double> x, const QString& y, double leftOffset,
                double topOffset, const QString& text, const QString& fontName, const QString& fontSize,
                const QString& bold, const QString& italic, const QString& printFlag, double rightEdge,
                const QString& wrapWidth, bool preview)
{
    FieldCells cells;
    cells.font = fontName;
    cells.size = CellNumber(fontSize);
    cells.bold = CellTruth(bold);
    cells.italic = CellTruth(italic);
    cells.top = CellNumber(y);
    cells.print = CellTruth(printFlag);
    // Only a non-empty wrap cell is read as a number. An empty one means a single line, while an
    // unreadable one makes PlaceField fail.
    cells.wrapEmpty = wrapWidth.isEmpty();
    if (!cells.wrapEmpty)
        cells.wrapLen = CellNumber(wrapWidth);
    return PlaceField(target, x, cells, leftOffset, topOffset, text, rightEdge, true, preview);
}

bool PlaceField(PrintTarget& target, std::optional<double> x, const FieldCells& cells, double leftOffset,
                double topOffset, const QString& text, double rightEdge, bool wrap, bool preview)
{
    double w = 0.0;
    // With wrap false the cell is ignored and w stays 0.
    if (wrap && !cells.wrapEmpty) {
        if (!cells.wrapLen)
            return false;
        w = *cells.wrapLen;
    }
    const auto& top = cells.top;
    if (!top)
        return false;
    float currentY = toTwips(*top + topOffset);

    const auto& size = cells.size;
    const auto& isBold = cells.bold;
    const auto& isItalic = cells.italic;
    // The font size must lie in (0, 1638], and bold and italic must both read as truth values.
    if (!size || *size <= 0.0 || *size > 1638.0 || !isBold || !isItalic)
        return false;
    // The font is set before the print flag is looked at, so a field that is turned off still
    // leaves its font on the target.
    target.setFont(cells.font, *size, *isBold, *isItalic);

    const auto& flag = cells.print;
    if (!flag)
        return false;
    // An off flag counts as success; x is only required when the field is printed.
    if (!*flag)
        return true;
    if (!x)
        return false;

    if (!(w > 0.0)) {
        float currentX;
        if (!(rightEdge > 0.0))
            currentX = toTwips(*x + leftOffset);
        else
            currentX = static_cast<float>(static_cast<float>(rightEdge * TwipsPerMm) - target.textWidth(text));
        if (!text.isEmpty())
            target.drawText(currentX, currentY, text);
        return true;
    }

    if (text.isEmpty())
        return true;
    const float limit = toTwips(w);
    const float lineX = toTwips(*x + leftOffset);
    // A line takes characters up to and including the first one that takes it past the
    // limit. Widths grow with every character added, so the rest of the text is measured
    // first (one measurement when it fits) and otherwise the cut is found by halving.
    auto fits = [&](QStringView s) { return static_cast<float>(target.textWidth(s.toString())) <= limit; };
    const QList<qsizetype> bounds = GraphemeBounds(text); // 0, ends of every character
    const qsizetype count = bounds.size() - 1;
    qsizetype j = 0;
    while (j < count) {
        const qsizetype start = bounds[j];
        qsizetype end = count;
        if (!fits(QStringView(text).mid(start))) {
            // Shortest prefix of 1..count-j characters that does not fit.
            qsizetype lo = j + 1;
            qsizetype hi = count;
            while (lo < hi) {
                const qsizetype mid = lo + (hi - lo) / 2;
                // If prefixes of up to 4 characters fit and 5 do not, lo ends at j+5 and the line
                // takes 5 characters, the last one crossing the limit. A line always gets at least
                // one character because lo starts at j+1.
                if (fits(QStringView(text).mid(start, bounds[mid] - start)))
                    lo = mid + 1;
                else
                    hi = mid;
            }
            end = lo;
        }
        if (!preview)
            currentY += 100.0f;
        target.drawText(lineX, currentY, text.mid(start, bounds[end] - start));
        currentY += static_cast<float>(target.lineHeight());
        j = end;
    }
    return true;
}

bool PrintField(PrintTarget& target, const QString& x, const QString& y, double leftOffset, double topOffset,
                const QString& text, const QString& fontName, const QString& fontSize, const QString& bold,
                const QString& italic, const QString& printFlag, double rightEdge, const QString& wrapWidth,
                bool preview)
{
    return PrintField(target, CellNumber(x), y, leftOffset, topOffset, text, fontName, fontSize, bold, italic,
                      printFlag, rightEdge, wrapWidth, preview);
}

namespace {
const QString kCapitals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
}

QString DigitToCapital(const QString& digit)
{
    const auto n = CellNumber(digit);
    if (!n || *n != std::floor(*n) || *n < 0 || *n > 9)
        return {};
    // CellNumber accepts "7.0" and " 7 ", which also give 柒; "7.5", "-1" and "10" give "".
    return kCapitals.at(static_cast<int>(*n));
}

QString CapitalDigits(const QString& amount)
{
    const qsizetype n = amount.size();
    if (n == 0 || n > 5)
        return {};
    QString r;
    for (QChar c : amount) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
        r += kCapitals.at(c.unicode() - '0');
    }
    // "520" has three digits, so two 零 are put in front.
    return QString(5 - n, kCapitals.at(0)) + r;
}
