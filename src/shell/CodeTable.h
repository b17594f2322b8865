#pragma once
#include <QList>
#include <QString>

#include <memory>

class Database;

// One row of table pcode as the lookup window lists it.
struct CodeRow {
    QString province; // code_province
    QString city;     // code_city
    QString tel;      // code_tel
    QString code;     // code_code
};

// Reads the postal-code and area-code table pcode; nothing writes it. Rows come in text order of
// the area code ("010" before "0311"). Every text is a bound parameter. Failures throw RuntimeError.
class CodeTable {
public:
    explicit CodeTable(std::shared_ptr<Database> db);

    // The rows of a province, region or continent.
    QList<CodeRow> ofProvince(const QString& province) const;
    // The whole table searched by the first non-empty text: the area code (exact), the pinyin
    // initials (prefix, letters in either case), the postal code (exact). All empty: every row.
    QList<CodeRow> find(const QString& tel, const QString& pinyin, const QString& code) const;

private:
    QList<CodeRow> rows(const QString& where, const QVariantList& params) const;

    std::shared_ptr<Database> m_db;
};
