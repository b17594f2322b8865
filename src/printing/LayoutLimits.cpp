/*
 * Checks the cells of an envelope layout against what an envelope can hold, and builds the Chinese
 * message for the first fault found. FieldNames gives the row captions: the 18-row list for kind
 * 0, the 8-row list for kinds 1 to 5, and none for other kinds. FieldProblem runs one field
 * through the bounds table, and LayoutProblem stops at the first field that fails.
 * PaperOffsetProblem and PricePitchFits check single values against PaperMm.
 */
#include "LayoutLimits.h"

#include "PrintField.h"

#include <cmath>

namespace {
const char* const kStandardRows[] = {"收信人单位", "收信人地址", "收信人姓名", "收信人称呼",
                                     "收信人邮编", "寄信人单位", "寄信人地址", "寄信人邮编"};
const char* const kEmsRows[] = {"收信人单位", "收信人地址", "收信人姓名", "收信人称呼", "收信人邮编", "收信人电话",
                                "寄信人单位", "寄信人地址", "寄信人邮编", "寄信人姓名", "寄信人电话", "城市",
                                "内件类型",   "物品数量一", "物品数量二", "物品数量三", "保价及保价金额", "交寄人"};

// One checked property: its caption, its inclusive range low to high in unit, and whether it must
// be filled in.
struct Bound {
    int prop;
    const char* name;
    double low, high;
    const char* unit;
    bool required; // when the field prints
};
constexpr double P = LayoutLimits::PaperMm;
// Margins may run from minus one paper width to two paper widths. Pitches and the wrap length may
// run from minus one width to plus one.
const Bound kBounds[] = {
    {Fld::FldLeft, "左边距", -P, 2 * P, "毫米", true},
    {Fld::FldTop, "上边距", -P, 2 * P, "毫米", true},
    {Fld::FldSize, "字体大小", LayoutLimits::MinPoints, LayoutLimits::MaxPoints, "磅", true},
    {Fld::FldDigitPitch, "邮编字间距", -P, P, "毫米", false},
    {Fld::FldCharPitch, "姓名字间距", -P, P, "毫米", false},
    {Fld::FldWrapLen, "折行长度", -P, P, "毫米", false},
};

// Pitches and the wrap length belong to some fields only; elsewhere the window shows "0" and
// leaves the cell as it is.
bool applies(int kind, int field, int prop)
{
    switch (prop) {
    case Fld::FldDigitPitch:
        // Digit pitch belongs to field 4 and to one more field. For kind 0 that is field 8, so
        // kind 0 field 8 is checked while kind 3 field 8 is skipped.
        return field == 4 || field == (kind == 0 ? 8 : 7);
    case Fld::FldCharPitch:
        return field == 2;
    case Fld::FldWrapLen:
        return field == 0 || field == 1;
    default:
        return true;
    }
}

QString number(double v)
{
    return QString::number(v, 'g', 12);
}

QString notANumber(const QString& name, const QString& what, const QString& cell)
{
    // The cell is cut to 40 characters, so a long pasted value cannot swamp the message.
    return QStringLiteral("“%1”的%2“%3”不是数字。").arg(name, what, cell.left(40));
}

QString outOfRange(const QString& name, const QString& what, const QString& cell, double low, double high,
                   const QString& unit)
{
    return QStringLiteral("“%1”的%2“%3”超出了信封能容纳的范围（%4 到 %5 %6）。")
        .arg(name, what, cell.left(40), number(low), number(high), unit);
}
} // namespace

QStringList LayoutLimits::FieldNames(int kind)
{
    QStringList out;
    if (kind == 0) {
        for (const char* r : kEmsRows)
            out << QString::fromUtf8(r);
    } else if (kind >= 1 && kind <= 5) {
        for (const char* r : kStandardRows)
            out << QString::fromUtf8(r);
    }
    return out;
}

QString LayoutLimits::FieldProblem(const FieldLayout& layout, int kind, int field, bool requireValues)
{
    // A field past the caption list is named by its index; for example, field 20 of kind 0 is
    // shown as "20".
    const QString name = FieldNames(kind).value(field, QString::number(field));
    // An unreadable Print cell counts as not printing.
    const bool prints = CellTruth(layout.at(field, Fld::FldPrint)).value_or(false);
    if (!requireValues && !prints)
        return {};
    for (const Bound& b : kBounds) {
        if (!applies(kind, field, b.prop))
            continue;
        const QString cell = layout.at(field, b.prop).trimmed();
        const QString what = QString::fromUtf8(b.name);
        // An empty cell is a fault only when values are required, the field prints, and the bound
        // is required.
        if (cell.isEmpty()) {
            if (requireValues && prints && b.required)
                return QStringLiteral("“%1”的%2没有填写。").arg(name, what);
            continue;
        }
        const auto v = CellNumber(cell);
        // Optional bounds reject a non-number even on a field that does not print. Required ones
        // reject it only on a printing field.
        if (!v) {
            if (requireValues && (prints || !b.required))
                return notANumber(name, what, cell);
            continue;
        }
        // This check does not depend on requireValues. The ends are allowed, so a size of exactly
        // MaxPoints passes.
        if (*v < b.low || *v > b.high)
            return outOfRange(name, what, cell, b.low, b.high, QString::fromUtf8(b.unit));
    }
    if (requireValues && prints) {
        for (const auto& [prop, what] : {std::pair{Fld::FldBold, "粗体"}, std::pair{Fld::FldItalic, "斜体"}}) {
            // Bold and italic must hold a readable truth value, not merely be non-empty.
            if (!CellTruth(layout.at(field, prop)))
                return QStringLiteral("“%1”的%2没有设定。").arg(name, QString::fromUtf8(what));
        }
    }
    return {};
}

QString LayoutLimits::LayoutProblem(const FieldLayout& layout, int kind, bool requireValues)
{
    // Fields are scanned in order, so the message names the lowest-numbered field at fault.
    for (int f = 0; f < layout.fieldCount(); ++f) {
        const QString p = FieldProblem(layout, kind, f, requireValues);
        if (!p.isEmpty())
            return p;
    }
    return {};
}

bool LayoutLimits::PricePitchFits(double pitch)
{
    return std::fabs(pitch) <= PaperMm;
}

QString LayoutLimits::PaperOffsetProblem(bool top, const QString& cell)
{
    const QString name = QStringLiteral("页边距微调");
    const QString what = top ? QStringLiteral("上边距") : QStringLiteral("左边距");
    const QString t = cell.trimmed();
    // An empty offset is accepted. A filled one must be a number within one paper width either
    // side of zero.
    if (t.isEmpty())
        return {};
    const auto v = CellNumber(t);
    if (!v)
        return notANumber(name, what, t);
    if (std::fabs(*v) > PaperMm)
        return outOfRange(name, what, t, -PaperMm, PaperMm, QStringLiteral("毫米"));
    return {};
}

QString LayoutLimits::NotSavedText(const QString& problem)
{
    return problem + QStringLiteral("\n\n设置没有保存，请改正后再按“确定”。");
}
