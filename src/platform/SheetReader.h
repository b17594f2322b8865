#pragma once
#include <QString>

#include <memory>
#include <vector>

// One worksheet of a workbook, its cells as the texts a user sees in them: numbers in the
// general format (whole numbers without ".0" or an exponent), strings and rich text as written,
// TRUE and FALSE; "" for an empty cell. Rows and columns count from 1.
class SheetReader {
public:
    virtual ~SheetReader() = default;

    // The text of a cell; "" outside the sheet's cells. A reader may throw RuntimeError.
    virtual QString cellText(int row, int column) const = 0;
    // The last row that holds a cell; 0 for an empty sheet.
    virtual int rowCount() const = 0;

    // Reads the active sheet of the .xlsx or .xls workbook at path, told apart by its content.
    // nullptr, with a message for the user in *error, when the file is neither or is damaged.
    static std::unique_ptr<SheetReader> open(const QString& path, QString* error);

    // A number as the general format shows it.
    static QString numberText(double value);
};

// A sheet held in memory: what the workbook readers fill.
class SheetGrid : public SheetReader {
public:
    QString cellText(int row, int column) const override;
    int rowCount() const override { return static_cast<int>(m_rows.size()); }

    // Sets a cell (from 1); "" empties it.
    void setText(int row, int column, const QString& text);

private:
    std::vector<std::vector<QString>> m_rows;
};
