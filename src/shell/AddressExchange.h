#pragma once
#include "AddressStore.h"
#include "ModMain.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class AddressRecordset;
class Database;
class SheetReader;

// The address book to and from workbooks: seven columns, company to city.
namespace AddressExchange {
constexpr int ColumnCount = 7;
// The address column, kept as text in a written workbook (from 0).
constexpr int AddrColumn = 5;

// The header row: "单位" ... "城市".
QStringList headers();
// Every row in view of rs, in its order, as seven texts ("" for Null).
QList<QStringList> bookRows(const AddressRecordset& rs);
// The first count rows of a print job, as seven texts.
QList<QStringList> jobRows(const PrintRows& job, int count);
// Header and rows into a new workbook (sheet "Sheet1") at path; every cell a string.
// progress(n) after each n-th row. False, with *error, when it was not written whole (the file
// at path is then as it was). A text longer than a cell holds is written cut; *cut then names
// those rows ("company/name").
bool writeWorkbook(const QString& path, const QList<QStringList>& rows, QString* error,
                   const std::function<void(int)>& progress = {}, QStringList* cut = nullptr);
// "a、b、c" for a few names, then "等N个" for the whole count.
QString someNames(const QStringList& names, int shown = 5);
// A row in such a list: "company/name" (each shortened), or "第N行" when both are empty.
QString rowName(const QString& company, const QString& name, int sheetRow);

// Where the addresses of a sheet start (from 1).
struct StartCell {
    int row = 1;
    int column = 1;
};
// ExcelRow and ExcelCol of section Envelope in iniFile; a value that is missing, not a whole
// number or below 1 reads as 1.
StartCell startCell(const clsINI& ini, const QString& iniFile);

// A postal code as the import stores it: one "0" before a code of 1 to 5 characters.
QString paddedCode(const QString& trimmed);
// The addresses from start down to the row before the first whose company to address cells
// (the first six) are all empty; every text trimmed, the code padded. Throws what the sheet throws.
QList<AddressFields> readAddresses(const SheetReader& sheet, StartCell start);
// The same one at a time: how many there are, and the i-th (from 0).
int addressCount(const SheetReader& sheet, StartCell start);
AddressFields addressAt(const SheetReader& sheet, StartCell start, int i);

// In one transaction: deletes every address when replace, then inserts rows in order.
// progress(n) after each n-th row. On any failure nothing has changed and RuntimeError is thrown.
void storeAddresses(Database& db, const QList<AddressFields>& rows, bool replace,
                    const std::function<void(int)>& progress = {});
void storeAddresses(Database& db, int count, const std::function<AddressFields(int)>& row, bool replace,
                    const std::function<void(int)>& progress = {});
}
