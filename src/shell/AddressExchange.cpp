#include "AddressExchange.h"

#include "AddressRecordset.h"
#include "Database.h"

#include "platform/SheetReader.h"
#include "platform/WorkbookWriter.h"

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
        for (int c = PostColumn::Unit; c <= PostColumn::City; ++c)
            texts << (c < row.size() ? row.at(c).toString() : QString());
        out << texts;
    }
    return out;
}

QList<QStringList> AddressExchange::jobRows(const PrintRows& job, int count)
{
    QList<QStringList> out;
    for (int r = 0; r < count && r < job.size(); ++r) {
        QStringList texts;
        for (int c = JobColumn::Unit; c <= JobColumn::City; ++c)
            texts << job.at(r).value(c);
        out << texts;
    }
    return out;
}

bool AddressExchange::writeWorkbook(const QString& path, const QList<QStringList>& rows, QString* error,
                                    const std::function<void(int)>& progress)
{
    WorkbookWriter book(path);
    const int sheet = book.addSheet();
    book.setColumns(sheet, AddrColumn, AddrColumn, 30, true);
    const QStringList head = headers();
    for (int c = 0; c < head.size(); ++c)
        book.writeString(sheet, 0, c, head.at(c));
    for (int r = 0; r < rows.size() && !book.failed(); ++r) {
        const QStringList& row = rows.at(r);
        for (int c = 0; c < row.size() && c < ColumnCount; ++c)
            book.writeString(sheet, r + 1, c, row.at(c));
        if (progress)
            progress(r + 1);
    }
    if (book.close())
        return true;
    if (error)
        *error = book.errorText();
    return false;
}

AddressExchange::StartCell AddressExchange::startCell(const clsINI& ini, const QString& iniFile)
{
    const auto read = [&](const char* key) {
        bool ok = false;
        const int v = ini.ReadIni(QStringLiteral("Envelope"), QString::fromLatin1(key), iniFile).trimmed().toInt(&ok);
        return ok && v >= 1 ? v : 1;
    };
    return StartCell{read("ExcelRow"), read("ExcelCol")};
}

QString AddressExchange::paddedCode(const QString& trimmed)
{
    return !trimmed.isEmpty() && trimmed.size() < 6 ? QStringLiteral("0") + trimmed : trimmed;
}

QList<AddressFields> AddressExchange::readAddresses(const SheetReader& sheet, StartCell start)
{
    QList<AddressFields> out;
    const int last = sheet.rowCount();
    for (int row = start.row; row <= last; ++row) {
        QStringList t;
        for (int c = 0; c < ColumnCount; ++c)
            t << sheet.cellText(row, start.column + c).trimmed();
        bool empty = true;
        for (int c = 0; c < 6 && empty; ++c)
            empty = t.at(c).isEmpty();
        if (empty)
            break;
        out << AddressFields{t.at(0), t.at(1), t.at(2), t.at(3), paddedCode(t.at(4)), t.at(5), t.at(6)};
    }
    return out;
}

void AddressExchange::storeAddresses(Database& db, const QList<AddressFields>& rows, bool replace,
                                     const std::function<void(int)>& progress)
{
    Database::Transaction tx(db);
    if (replace)
        db.exec(QStringLiteral("DELETE FROM post"));
    SqliteStatement insert = db.sqlite().prepare(
        QStringLiteral("INSERT INTO post (post_unit, post_name, post_headship, post_tel, post_code, post_addr, "
                       "post_city) VALUES (?,?,?,?,?,?,?)"));
    for (int i = 0; i < rows.size(); ++i) {
        const AddressFields& f = rows.at(i);
        insert.bindAll({f.unit, f.name, f.headship, f.tel, f.code, f.addr, f.city});
        insert.step();
        insert.reset();
        if (progress)
            progress(i + 1);
    }
    tx.commit();
}
