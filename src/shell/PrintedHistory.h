#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class Database;

// Which printed envelopes to show: one envelope name and/or a range of print dates
// ("yyyy-MM-dd", both ends included; a start after the end takes nothing).
struct HistoryFilter {
    std::optional<QString> type;
    std::optional<QString> from;
    std::optional<QString> to;
    bool byDate() const { return from.has_value() && to.has_value(); }
};

// One history row as the list shows it; date as stored.
struct HistoryRow {
    QString date;
    QString unit;
    QString name;
    QString headship;
    QString tel;
    QString code;
    QString addr;
    QString type;
};

// The printed-envelope history (table prnted): listed, filtered, cleared and exported.
// Filters are bound values; rows come in the table's order. Failures throw RuntimeError.
namespace PrintedHistory {
QList<HistoryRow> list(Database& db, const HistoryFilter& filter = {});
// Appends printed envelopes in one transaction. Each row holds the six address fields (unit,
// name, headship, tel, code, address), the print date and the envelope name, and with
// expressExtras the eleven express-mail columns after them (goods 1-3, their numbers, value,
// sender, carrier, insured, contents). A failing row throws RuntimeError; the rows before it stay.
void append(Database& db, const QList<QVariantList>& rows, bool expressExtras);
// Deletes every row in one transaction; the number deleted.
int clearAll(Database& db);

// The workbook's header row and, in the same order, the 19 columns of every row.
QStringList exportHeaders();
QList<QStringList> exportRows(Database& db, const HistoryFilter& filter = {});
// The workbook's column of postal codes (from 0), kept as text.
constexpr int ExportCodeColumn = 6;
// Writes header and rows into a new workbook at path. False, with *error, when it was not
// written whole (the file is then as it was before). A text longer than a cell holds is written
// cut; *cut then names those rows ("company/name").
bool writeWorkbook(const QString& path, const QList<QStringList>& rows, QString* error, QStringList* cut = nullptr);

// A stored print date as the list shows it: "yyyy-MM-dd" when it reads as a date, else as stored.
QString shownDate(const QString& stored);
}
