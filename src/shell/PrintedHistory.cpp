/*
 * Builds the SQL for table prnted: the history list, appending and clearing printed envelopes, and
 * exporting filtered rows to a workbook. list and exportRows share whereClause, which appends the
 * filter values to params in the same order as its placeholders, so bindAll can bind them by
 * position. exportRows and exportHeaders both follow the 19-entry order of kExportColumns, and
 * writeWorkbook writes those rows under that header. append and clearAll each wrap their writes in
 * a Database::Transaction.
 */
#include "PrintedHistory.h"

#include "AddressExchange.h"

#include "Database.h"

#include "workbook/WorkbookWriter.h"

#include <QDate>
#include <QStringList>
#include <QVariantList>

namespace {
// The filter's WHERE clause, fixed texts only; the values go into params.
QString whereClause(const HistoryFilter& f, QVariantList& params)
{
    // A type filter and a date range combine with AND. The range applies only when both ends are
    // set, so a lone from or to is ignored. With everything set, the clause reads " WHERE
    // printed_type = ? AND printed_date >= ? AND printed_date <= ?" and params gets type, from and
    // to.
    QStringList parts;
    if (f.type) {
        parts << QStringLiteral("printed_type = ?");
        params << *f.type;
    }
    if (f.byDate()) {
        parts << QStringLiteral("printed_date >= ? AND printed_date <= ?");
        params << *f.from << *f.to;
    }
    // With no filter this gives an empty string, so the caller's query has no WHERE at all.
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

// The workbook's columns, by name, in sheet order.
const char* const kExportColumns[] = {
    "printed_date", "printed_type", "printed_unit", "printed_name", "printed_headship", "printed_tel",
    "printed_code", "printed_addr", "printed_inside", "printed_goods1", "printed_goods2", "printed_goods3",
    "printed_goodsnum1", "printed_goodsnum2", "printed_goodsnum3", "printed_goodsvalue", "printed_Carrier",
    "printed_user", "printed_price",
};
// Must equal the number of names in kExportColumns, because exportRows reads exactly this many
// columns by position.
constexpr int ExportColumnCount = 19;
} // namespace

QList<HistoryRow> PrintedHistory::list(Database& db, const HistoryFilter& filter)
{
    QVariantList params;
    const QString sql = QStringLiteral("SELECT printed_date, printed_unit, printed_name, printed_headship, printed_tel, "
                                       "printed_code, printed_addr, printed_type FROM prnted")
                        + whereClause(filter, params) + QStringLiteral(" ORDER BY id");
    SqliteStatement st = db.sqlite().prepare(sql);
    st.bindAll(params);
    QList<HistoryRow> rows;
    while (st.step()) {
        // Positions 0 to 7 follow the SELECT list and fill HistoryRow in its field order, date
        // first and type last.
        rows.append(HistoryRow{st.column(0).toString(), st.column(1).toString(), st.column(2).toString(),
                               st.column(3).toString(), st.column(4).toString(), st.column(5).toString(),
                               st.column(6).toString(), st.column(7).toString()});
    }
    return rows;
}

void PrintedHistory::append(Database& db, const QList<QVariantList>& rows, bool expressExtras)
{
    QString sql = QStringLiteral(
        "INSERT INTO prnted (printed_unit, printed_name, printed_headship, printed_tel, printed_code, "
        "printed_addr, printed_date, printed_type");
    if (expressExtras)
        sql += QStringLiteral(", printed_goods1, printed_goods2, printed_goods3, printed_goodsnum1, printed_goodsnum2, "
                              "printed_goodsnum3, printed_goodsvalue, printed_user, printed_Carrier, printed_price, "
                              "printed_inside");
    // The 8 base columns plus the 11 express-mail columns make 19, and every row must hold exactly
    // that many values for the placeholders.
    const int columns = expressExtras ? 19 : 8;
    QStringList marks;
    for (int i = 0; i < columns; ++i)
        marks << QStringLiteral("?");
    sql += QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');

    Database::Transaction tx(db);
    try {
        for (const QVariantList& row : rows)
            db.exec(sql, row);
    } catch (...) {
        // When a row fails, the transaction is still committed before the exception goes on, so
        // the rows written before it are kept.
        tx.commit();
        throw;
    }
    tx.commit();
}

int PrintedHistory::clearAll(Database& db)
{
    Database::Transaction tx(db);
    const int n = db.exec(QStringLiteral("DELETE FROM prnted"));
    tx.commit();
    return n;
}

QStringList PrintedHistory::exportHeaders()
{
    return {QStringLiteral("日期"), QStringLiteral("类型"), QStringLiteral("单位"), QStringLiteral("姓名"),
            QStringLiteral("职务"), QStringLiteral("电话"), QStringLiteral("邮编"), QStringLiteral("地址"),
            QStringLiteral("EMS内容选项"), QStringLiteral("物品一名称"), QStringLiteral("物品二名称"),
            QStringLiteral("物品三名称"), QStringLiteral("物品一数量"), QStringLiteral("物品二数量"),
            QStringLiteral("物品三数量"), QStringLiteral("物品价值"), QStringLiteral("交寄人"),
            QStringLiteral("发件人"), QStringLiteral("是否保价")};
}

QList<QStringList> PrintedHistory::exportRows(Database& db, const HistoryFilter& filter)
{
    QStringList names;
    for (const char* c : kExportColumns)
        names << QString::fromLatin1(c);
    QVariantList params;
    const QString sql = QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM prnted")
                        + whereClause(filter, params) + QStringLiteral(" ORDER BY id");
    SqliteStatement st = db.sqlite().prepare(sql);
    st.bindAll(params);
    QList<QStringList> rows;
    while (st.step()) {
        QStringList row;
        row.reserve(ExportColumnCount);
        // Cells are read by position, so the order of kExportColumns is the cell order and must
        // match exportHeaders.
        for (int c = 0; c < ExportColumnCount; ++c)
            row << st.column(c).toString();
        rows.append(row);
    }
    return rows;
}

bool PrintedHistory::writeWorkbook(const QString& path, const QList<QStringList>& rows, QString* error,
                                   QStringList* cut)
{
    WorkbookWriter book(path);
    const int sheet = book.addSheet();
    // Only the postal-code column gets a column setting here; the header states that this column
    // is kept as text.
    book.setColumns(sheet, ExportCodeColumn, ExportCodeColumn, 8.43, true);
    QList<int> cutRows;
    book.writeTable(sheet, exportHeaders(), rows, -1, &cutRows);
    if (cut) {
        cut->clear();
        for (int r : cutRows) // company and name are the third and fourth columns
            *cut << AddressExchange::rowName(rows.at(r).value(2), rows.at(r).value(3), r + 2);
    }
    // Success depends on close alone; on failure the writer's error text goes to *error when a
    // pointer is given.
    if (book.close())
        return true;
    if (error)
        *error = book.errorText();
    return false;
}

QString PrintedHistory::shownDate(const QString& stored)
{
    // Only a trimmed copy is parsed, and when no format matches, the stored text comes back
    // untrimmed. Single-letter M and d also accept two digits, so short and zero-padded dates both
    // come out as "yyyy-MM-dd".
    const QString s = stored.trimmed();
    for (const char* format : {"yyyy-M-d", "yyyy/M/d", "yyyy.M.d"}) {
        const QDate d = QDate::fromString(s, QString::fromLatin1(format));
        if (d.isValid())
            return d.toString(QStringLiteral("yyyy-MM-dd"));
    }
    return stored;
}
