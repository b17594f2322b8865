#include "PrintField.h"

#include "PrintTarget.h"

#include <QStringList>
#include <QTextBoundaryFinder>

#include <cmath>

std::optional<double> CellNumber(const QString& cell)
{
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
    return static_cast<float>(mm * TwipsPerMm);
}

} // namespace

QStringList Graphemes(const QString& text)
{
    QStringList out;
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
    double w = 0.0;
    if (!wrapWidth.isEmpty()) {
        auto ww = CellNumber(wrapWidth);
        if (!ww)
            return false;
        w = *ww;
    }
    const auto top = CellNumber(y);
    if (!top)
        return false;
    float currentY = toTwips(*top + topOffset);

    const auto size = CellNumber(fontSize);
    const auto isBold = CellTruth(bold);
    const auto isItalic = CellTruth(italic);
    if (!size || *size <= 0.0 || *size > 1638.0 || !isBold || !isItalic)
        return false;
    target.setFont(fontName, *size, *isBold, *isItalic);

    const auto flag = CellTruth(printFlag);
    if (!flag)
        return false;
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

    const QStringList chars = Graphemes(text);
    const float limit = toTwips(w);
    const float lineX = toTwips(*x + leftOffset);
    qsizetype j = 0;
    for (qsizetype i = 0; i < chars.size(); ++i) {
        QString line;
        while (static_cast<float>(target.textWidth(line)) <= limit && j < chars.size())
            line += chars[j++];
        if (!line.isEmpty()) {
            if (!preview)
                currentY += 100.0f;
            target.drawText(lineX, currentY, line);
            currentY += static_cast<float>(target.lineHeight());
        }
        if (j >= chars.size())
            break;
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
    return QString(5 - n, kCapitals.at(0)) + r;
}
