/*
 * Moves the address book between workbooks and table post. For export, bookRows and jobRows turn
 * recordset rows or print-job rows into seven texts each, and writeWorkbook writes them under
 * headers(), turning the rows the writer reports as cut into readable names through rowName. For
 * import, startCell gives where the data begins, addressCount walks down to the first row whose
 * first six cells are blank, and addressAt reads each row trimmed, with the code padded.
 * storeAddresses then inserts them in one transaction through a single prepared statement.
 */
#include "AddressExchange.h"

#include "AddressRecordset.h"
#include "Database.h"

#include "workbook/SheetReader.h"
#include "workbook/WorkbookWriter.h"

#include <algorithm>

QStringList AddressExchange::headers()
{
    return {QStringLiteral("单位"), QStringLiteral("姓名"), QStringLiteral("职务"), QStringLiteral("电话"),
            QStringLiteral("邮编"), QStringLiteral("地址"), QStringLiteral("城市")};
}

QList<QStringList> AddressExchange::bookRows(const AddressRecordset& rs)
{
    QList<QStringList> out;
    const QList<QVariantList> rows = rs.rows();
    out.reserve(rows.size());
    for (const QVariantList& row : rows) {
        QStringList texts;
        texts.reserve(ColumnCount);
        // Walks positions Unit (1) to City (7), so the id at position 0 is left out; a row shorter
        // than a position gives "" there.
        for (int c = PostColumn::Unit; c <= PostColumn::City; ++c)
            texts << (c < row.size() ? row.at(c).toString() : QString());
        out << texts;
    }
    return out;
}

QList<QStringList> AddressExchange::jobRows(const PrintRows& job, int count)
{
    QList<QStringList> out;
    // A count above the job's size stops at its size; value(c) gives "" for a column the row
    // lacks.
    for (int r = 0; r < count && r < job.size(); ++r) {
        QStringList texts;
        for (int c = JobColumn::Unit; c <= JobColumn::City; ++c)
            texts << job.at(r).value(c);
        out << texts;
    }
    return out;
}

bool AddressExchange::writeWorkbook(const QString& path, const QList<QStringList>& rows, QString* error,
                                    const std::function<void(int)>& progress, QStringList* cut)
{
    WorkbookWriter book(path);
    const int sheet = book.addSheet();
    book.setColumns(sheet, AddrColumn, AddrColumn, 30, true);
    QList<int> cutRows;
    book.writeTable(sheet, headers(), rows, ColumnCount, &cutRows, progress);
    if (cut) {
        cut->clear();
        for (int r : cutRows)
            *cut << rowName(rows.at(r).value(0), rows.at(r).value(1), r + 2);
    }
    if (book.close())
        return true;
    if (error)
        *error = book.errorText();
    return false;
}

QString AddressExchange::rowName(const QString& company, const QString& name, int sheetRow)
{
    QStringList who;
    // Each part is cut to 20 characters before trimming; company "ABC" with an empty name gives
    // "ABC", both empty with sheetRow 5 give "第5行".
    for (const QString& t : {company.left(20).trimmed(), name.left(20).trimmed()})
        if (!t.isEmpty())
            who << t;
    return who.isEmpty() ? QStringLiteral("第%1行").arg(sheetRow) : who.join(QLatin1Char('/'));
}

QString AddressExchange::someNames(const QStringList& names, int shown)
{
    QString text = names.mid(0, shown).join(QStringLiteral("、"));
    // The count is the whole list, not the rest: seven names with shown 5 give "a、b、c、d、e等7个".
    if (names.size() > shown)
        text += QStringLiteral("等%1个").arg(names.size());
    return text;
}

AddressExchange::StartCell AddressExchange::startCell(const clsINI& ini, const QString& iniFile)
{
    const auto read = [&](const char* key) {
        bool ok = false;
        const int v = ini.ReadIni(QStringLiteral("Envelope"), QString::fromLatin1(key), iniFile).trimmed().toInt(&ok);
        // A failed parse or a value below 1 both read as 1, so neither field of StartCell is ever
        // below 1.
        return ok && v >= 1 ? v : 1;
    };
    return StartCell{read("ExcelRow"), read("ExcelCol")};
}

QString AddressExchange::paddedCode(const QString& trimmed)
{
    // Only one "0" is added: "1234" becomes "01234" and "12" becomes "012"; "" and codes of six or
    // more characters stay as they are.
    return !trimmed.isEmpty() && trimmed.size() < 6 ? QStringLiteral("0") + trimmed : trimmed;
}

int AddressExchange::addressCount(const SheetReader& sheet, StartCell start)
{
    const int last = sheet.rowCount();
    int row = start.row;
    // Stops at the first blank row or after the last row; data on rows 2 to 4 with row 5 blank and
    // start row 2 counts 3.
    for (; row <= last; ++row) {
        bool empty = true;
        // Only the first six columns decide, so a row with nothing but a city still ends the list;
        // the loop stops at the first non-blank cell.
        for (int c = 0; c < 6 && empty; ++c)
            empty = sheet.cellText(row, start.column + c).trimmed().isEmpty();
        if (empty)
            break;
    }
    return std::max(0, row - start.row);
}

AddressFields AddressExchange::addressAt(const SheetReader& sheet, StartCell start, int i)
{
    // i counts from 0, so the i-th address is on sheet row start.row + i.
    const auto t = [&](int c) { return sheet.cellText(start.row + i, start.column + c).trimmed(); };
    return AddressFields{t(0), t(1), t(2), t(3), paddedCode(t(4)), t(5), t(6)};
}

QList<AddressFields> AddressExchange::readAddresses(const SheetReader& sheet, StartCell start)
{
    QList<AddressFields> out;
    const int n = addressCount(sheet, start);
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out << addressAt(sheet, start, i);
    return out;
}

void AddressExchange::storeAddresses(Database& db, const QList<AddressFields>& rows, bool replace,
                                     const std::function<void(int)>& progress)
{
    // Forwards to the indexed overload, so both share one transaction and insert path.
    storeAddresses(db, static_cast<int>(rows.size()), [&rows](int i) { return rows.at(i); }, replace, progress);
}

void AddressExchange::storeAddresses(Database& db, int count, const std::function<AddressFields(int)>& row,
                                     bool replace, const std::function<void(int)>& progress)
{
    // The delete and every insert run inside tx; a throw from any step leaves before commit().
    Database::Transaction tx(db);
    if (replace)
        db.exec(QStringLiteral("DELETE FROM post"));
    // Prepared once; reset() after each step() readies it for the next row's values.
    SqliteStatement insert = db.sqlite().prepare(
        QStringLiteral("INSERT INTO post (post_unit, post_name, post_headship, post_tel, post_code, post_addr, "
                       "post_city) VALUES (?,?,?,?,?,?,?)"));
    for (int i = 0; i < count; ++i) {
        const AddressFields f = row(i);
        insert.bindAll({f.unit, f.name, f.headship, f.tel, f.code, f.addr, f.city});
        insert.step();
        insert.reset();
        if (progress)
            progress(i + 1);
    }
    tx.commit();
}
