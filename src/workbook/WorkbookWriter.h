#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// Writes an .xlsx workbook: sheets of string cells and column widths. The file is made under a
// temporary name beside the target and takes the target's name only when close() found it
// written whole; until then, and after any failure, the target stays as it was.
//
// The first failure is kept: later calls do nothing and return false, and close() reports it.
class WorkbookWriter {
public:
    explicit WorkbookWriter(const QString& path);
    // Drops the workbook when close() was not called.
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    // A new sheet; "" takes the default name (Sheet1, Sheet2, ...). The sheet's number from 0,
    // -1 on failure (a name longer than 31 characters, with []:*?/\ or used already).
    int addSheet(const QString& name = QString());
    // Width of columns in characters; text: the columns' cells are text ("@"), so what looks
    // like a number is still shown as written.
    bool setColumns(int sheet, int firstColumn, int lastColumn, double width, bool text = false);
    // A string cell (rows and columns from 0); "" leaves the cell empty. Text that looks like
    // the format's own "_xHHHH_" escapes is written so that it reads back as given. A text that
    // fitted() would cut fails.
    bool writeString(int sheet, int row, int column, const QString& value);

    // headers in row 0, then rows from row 1, each cell cut by fitted() and at most maxColumns
    // cells a row (all of them when maxColumns < 0). The indexes (from 0) of the rows that had a
    // cell cut go to *cutRows; progress(n) after the n-th row. Stops at the first failure.
    bool writeTable(int sheet, const QStringList& headers, const QList<QStringList>& rows, int maxColumns,
                    QList<int>* cutRows, const std::function<void(int)>& progress = {});

    // The most characters a cell holds.
    static constexpr int MaxText = 32767;
    // The longest start of text that a cell holds: text itself when it fits.
    static QString fitted(const QString& text);

    // Writes the file and puts it in place. False when anything failed; errorText() says what.
    bool close();

    bool failed() const { return !m_error.isEmpty(); }
    QString errorText() const { return m_error; }
    QString path() const { return m_path; }

private:
    struct Sheet;
    bool fail(const QString& why);
    bool fail(int libraryError);
    Sheet* sheet(int index);

    QString m_path;
    QString m_temp;
    QString m_error;
    struct Book;
    std::unique_ptr<Book> m_book;
    std::vector<std::unique_ptr<Sheet>> m_sheets;
    bool m_closed = false;
};
