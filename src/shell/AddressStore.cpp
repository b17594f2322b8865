/*
 * Reads and writes single rows of table post through a shared Database. The constructor refuses a
 * null or closed connection, and the other methods use m_db without testing it again. load and
 * findSame read a row by id or by exact texts, while insert, update and remove write. remove puts
 * all its deletes inside one Database::Transaction.
 */
#include "AddressStore.h"

#include "Database.h"

#include "platform/RuntimeError.h"

AddressStore::AddressStore(std::shared_ptr<Database> db) : m_db(std::move(db))
{
    if (!m_db || !m_db->isOpen())
        throw RuntimeError(3704, QStringLiteral("AddressStore"), QStringLiteral("数据库没有打开。"));
}

std::optional<AddressFields> AddressStore::load(qint64 id) const
{
    const QueryResult r = m_db->query(QStringLiteral("SELECT post_unit, post_name, post_headship, post_tel, post_code, "
                                                     "post_addr, post_city FROM post WHERE id=?"),
                                      {QVariant(static_cast<qlonglong>(id))});
    // No row with that id gives an empty result.
    if (r.isEmpty())
        return std::nullopt;
    // Each column is read by name through QueryResult::text, so the order of the SELECT list does
    // not matter.
    return AddressFields {r.text(0, QStringLiteral("post_unit")), r.text(0, QStringLiteral("post_name")),
                          r.text(0, QStringLiteral("post_headship")), r.text(0, QStringLiteral("post_tel")),
                          r.text(0, QStringLiteral("post_code")), r.text(0, QStringLiteral("post_addr")),
                          r.text(0, QStringLiteral("post_city"))};
}

std::optional<qint64> AddressStore::findSame(const QString& unit, const QString& name, const QString& addr) const
{
    // IFNULL turns a stored Null into '' before the comparison; COLLATE NOCASE folds only ASCII
    // letters, so Chinese text must match exactly.
    const QVariant id = m_db->scalar(
        QStringLiteral("SELECT id FROM post WHERE IFNULL(post_unit,'')=? COLLATE NOCASE "
                       "AND IFNULL(post_name,'')=? COLLATE NOCASE AND IFNULL(post_addr,'')=? COLLATE NOCASE "
                       "ORDER BY post_unit COLLATE NOCASE, post_name COLLATE NOCASE, id LIMIT 1"),
        {unit, name, addr});
    // scalar gives an invalid QVariant when no row matches.
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    return id.toLongLong();
}

qint64 AddressStore::insert(const AddressFields& f)
{
    m_db->exec(QStringLiteral("INSERT INTO post (post_headship, post_name, post_code, post_tel, post_addr, post_unit, "
                              "post_city) VALUES (?,?,?,?,?,?,?)"),
               {f.headship, f.name, f.code, f.tel, f.addr, f.unit, f.city});
    // The id comes from the connection's last insert, so no other insert may run between the
    // INSERT and this read.
    return m_db->lastInsertId();
}

bool AddressStore::update(qint64 id, const AddressFields& f)
{
    // exec returns the number of changed rows: 1 when the id exists, 0 when the row is gone.
    return m_db->exec(QStringLiteral("UPDATE post SET post_headship=?, post_name=?, post_code=?, post_tel=?, "
                                     "post_addr=?, post_unit=?, post_city=? WHERE id=?"),
                      {f.headship, f.name, f.code, f.tel, f.addr, f.unit, f.city,
                       QVariant(static_cast<qlonglong>(id))})
        == 1;
}

qint64 AddressStore::count() const
{
    return m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM post")).toLongLong();
}

int AddressStore::remove(const QList<qint64>& ids)
{
    // An exception from exec leaves before commit, so under the Transaction's rule none of the
    // deletes apply.
    Database::Transaction tx(*m_db);
    int removed = 0;
    for (qint64 id : ids)
        removed += m_db->exec(QStringLiteral("DELETE FROM post WHERE id=?"), {QVariant(static_cast<qlonglong>(id))});
    tx.commit();
    return removed;
}
