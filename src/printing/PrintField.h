#pragma once
#include <QString>

#include <optional>

class PrintTarget;

// Millimetres to twips, as the layouts are calibrated: 56.7 exactly.
constexpr double TwipsPerMm = 56.7;

// Layout cells are text, read when used. A number is trimmed C-locale text (sign, digits, one
// "."); "" and a lone sign are not numbers.
std::optional<double> CellNumber(const QString& cell);
// A truth value: a number (non-zero is true) or "true"/"false".
std::optional<bool> CellTruth(const QString& cell);

// Places one text on the target. x and y are millimetres from the surface's corner; leftOffset
// and topOffset are added to them. A rightEdge > 0 ends a one-line text at that edge (leftOffset
// does not apply). A wrapWidth > 0 wraps the text into lines of about that width, each starting
// at x; on the printer (preview false) each line comes 100 twips lower on top of the line height.
// Returns false when a cell cannot be used (the field is then not drawn) and true otherwise,
// also when the print flag is off.
bool PrintField(PrintTarget& target, std::optional<double> x, const QString& y, double leftOffset,
                double topOffset, const QString& text, const QString& fontName, const QString& fontSize,
                const QString& bold, const QString& italic, const QString& printFlag, double rightEdge,
                const QString& wrapWidth, bool preview);
// A field's layout cells read as values (FieldLayout's properties), so a job reads them once.
struct FieldCells {
    QString font;
    std::optional<double> size, left, top, digitPitch, charPitch, rightAlign, wrapLen;
    std::optional<bool> bold, italic, print;
    bool wrapEmpty = true; // the wrap width cell is ""
};
// Places text as PrintField does, with the cells already read; wrap false takes the wrap
// width as "" (one line).
bool PlaceField(PrintTarget& target, std::optional<double> x, const FieldCells& cells, double leftOffset,
                double topOffset, const QString& text, double rightEdge, bool wrap, bool preview);

// The same with x as a layout cell.
bool PrintField(PrintTarget& target, const QString& x, const QString& y, double leftOffset, double topOffset,
                const QString& text, const QString& fontName, const QString& fontSize, const QString& bold,
                const QString& italic, const QString& printFlag, double rightEdge, const QString& wrapWidth,
                bool preview);

// The text cut into user-perceived characters, so a character outside the BMP stays whole.
QStringList Graphemes(const QString& text);
// The same as positions: 0, then the end of every character.
QList<qsizetype> GraphemeBounds(const QString& text);

// The capital numeral of one digit ("7" -> "柒"); "" for anything else.
QString DigitToCapital(const QString& digit);
// Five capital numerals for an amount of one to five digits, padded with 零 on the left
// ("520" -> "零零伍贰零"); "" when empty, longer than five or not all digits.
QString CapitalDigits(const QString& amount);
