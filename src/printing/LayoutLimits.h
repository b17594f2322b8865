#pragma once
#include "FieldLayout.h"

#include <QString>
#include <QStringList>

// What an envelope can hold: the bounds the layout window and the print engine hold a layout to.
namespace LayoutLimits {
// The longest side of any paper an envelope is printed on (the custom form), in millimetres.
constexpr double PaperMm = 324.1;
// Font sizes in points.
constexpr double MinPoints = 1.0, MaxPoints = 200.0;

// The names of a kind's fields as the layout window lists them; empty for no kind.
QStringList FieldNames(int kind);

// The first value of field `field` that no envelope can hold, said for the user; "" when there is
// none. A position may lie outside the paper by at most the paper's own length, a pitch or wrap
// length be no longer than the paper, a font size lie in 1-200 points. With `requireValues`, a
// field that prints must also have a position, a size and its bold and italic flags, and cells
// that are no number are refused; without it only a field that prints is looked at.
QString FieldProblem(const FieldLayout& layout, int kind, int field, bool requireValues);
// The same over every field; the first problem found.
QString LayoutProblem(const FieldLayout& layout, int kind, bool requireValues);
// The price pitch (whole millimetres) within the paper's length.
bool PricePitchFits(double pitch);

// A paper offset of the printer dialog (PaperSetting Left, or Top when top), as text: "" is none
// (0); otherwise a number within one paper length either way. The problem said for the user,
// naming the box; "" when there is none.
QString PaperOffsetProblem(bool top, const QString& cell);

// What a settings window says when OK finds a problem: the problem, and that nothing was saved.
QString NotSavedText(const QString& problem);
}
