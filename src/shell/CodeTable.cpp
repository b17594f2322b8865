/*
 * Reads table pcode into CodeRow lists. ofProvince and find each pick a WHERE clause and its bound
 * values. rows runs the single SELECT with that clause and copies each result row by column name.
 */
#include "CodeTable.h"

#include "Database.h"

#include "platform/RuntimeError.h"

CodeTable::CodeTable(std::shared_ptr<Database> db) : m_db(std::move(db))
{
    if (!m_db || !m_db->isOpen())
        throw RuntimeError(3704, QStringLiteral("CodeTable"), QStringLiteral("数据库没有打开。"));
}

QList<CodeRow> CodeTable::rows(const QString& where, const QVariantList& params) const
{
    // where is either empty or starts with "WHERE"; the rowid tie-break keeps rows that share an
    // area code in their stored order.
    const QueryResult r = m_db->query(QStringLiteral("SELECT code_province, code_city, code_tel, code_code FROM pcode ")
                                          + where + QStringLiteral(" ORDER BY code_tel COLLATE BINARY, rowid"),
                                      params);
    QList<CodeRow> out;
    out.reserve(r.size());
    for (int i = 0; i < r.size(); ++i)
        out.append({r.text(i, QStringLiteral("code_province")), r.text(i, QStringLiteral("code_city")),
                    r.text(i, QStringLiteral("code_tel")), r.text(i, QStringLiteral("code_code"))});
    return out;
}

QList<CodeRow> CodeTable::ofProvince(const QString& province) const
{
    return rows(QStringLiteral("WHERE code_province=?"), {province});
}

QList<CodeRow> CodeTable::find(const QString& tel, const QString& pinyin, const QString& code) const
{
    // Only the first non-empty text is used: with tel "010" and pinyin "bj", only the area code is
    // searched.
    if (!tel.isEmpty())
        return rows(QStringLiteral("WHERE code_tel=?"), {tel});
    if (!pinyin.isEmpty())
        return rows(QStringLiteral("WHERE code_py LIKE ? ESCAPE '\\'"), {Database::likeEscape(pinyin) + QLatin1Char('%')});
    if (!code.isEmpty())
        return rows(QStringLiteral("WHERE code_code=?"), {code});
    // With all three texts empty, the clause is empty and the whole table is returned.
    return rows(QString(), {});
}
