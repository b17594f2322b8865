#pragma once
#include <QList>
#include <QString>

#include <array>

// The properties of a layout field (the second number of a "field-property" key).
namespace Fld {
enum : int {
    FldFont = 0, FldSize = 1, FldBold = 2, FldItalic = 3, FldLeft = 4, FldTop = 5, FldDigitPitch = 6,
    FldPrint = 7, FldCharPitch = 8, FldRightAlign = 9, FldWrap = 10, FldWrapLen = 11,
};
constexpr int PropertyCount = 12;
}

// The fields of the EMS layout.
namespace EmsField {
enum : int {
    RcptUnit = 0, RcptAddr = 1, RcptName = 2, RcptTitle = 3, RcptCode = 4, RcptTel = 5, SendUnit = 6,
    SendAddr = 7, SendCode = 8, SendName = 9, SendTel = 10, RcptCity = 11, Contents = 12, Goods1 = 13,
    Goods2 = 14, Goods3 = 15, Insured = 16, Carrier = 17,
};
constexpr int Count = 18;
}

// The fields of the standard layout (C4, C5, ZL, DL, B6).
namespace StdField {
enum : int { RcptUnit = 0, RcptAddr = 1, RcptName = 2, RcptTitle = 3, RcptCode = 4, SendUnit = 5, SendAddr = 6, SendCode = 7 };
constexpr int Count = 8;
}

// The layout table of one envelope kind: 18 (EMS) or 8 fields of 12 text cells, as stored in
// section Font of ini/<code>.ini. Cells are kept as text and read when used.
class FieldLayout {
public:
    FieldLayout() = default;
    explicit FieldLayout(int fieldCount);

    // Reads the layout file of kind afresh; a missing file, section or key gives "" cells.
    // EMS (0) gets 18 fields, any other kind 8.
    static FieldLayout load(int kind);

    int fieldCount() const { return static_cast<int>(m_cells.size()); }
    // "" outside the table.
    const QString& at(int field, int property) const;
    void set(int field, int property, const QString& value);

    // The key of a cell, "field-property".
    static QString key(int field, int property);

private:
    QList<std::array<QString, Fld::PropertyCount>> m_cells;
};

// One cell of the current kind's layout file (section Font, key "field-property"), read from the
// file at each call; "" when the file, section or key is missing.
QString GetFieldLayout(int field, int property);
