#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

struct lxw_workbook;
struct lxw_worksheet;

// Writes .xlsx files with typed cells for the tests of the workbook readers. Rows and columns
// count from 1. inlineStrings writes strings inside the cells instead of a shared table.
class TestWorkbook {
public:
    explicit TestWorkbook(const QString& path, bool inlineStrings = false);
    ~TestWorkbook();
    TestWorkbook(const TestWorkbook&) = delete;
    TestWorkbook& operator=(const TestWorkbook&) = delete;

    // A new sheet, which the following cells go to.
    void addSheet(const QString& name = QString());
    // A string (QString), a number (int, double) or a boolean; an invalid QVariant writes nothing.
    void set(int row, int column, const QVariant& value);
    // Several values from column 1 of a row.
    void setRow(int row, const QVariantList& values);
    // Rich text of several runs, the second run bold.
    void setRich(int row, int column, const QStringList& runs);
    // A formula with its cached result.
    void setFormula(int row, int column, const QString& formula, double result);
    // The current sheet is the one shown when the workbook opens.
    void activate();
    bool close();

private:
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    std::vector<QByteArray> m_keep;
};
