/*
 * Treats table users as a single sender row. load reads the lowest-rowid row, save rewrites that
 * row or inserts the first one, and hasRow counts the rows. Every call goes through the shared
 * Database, and the constructor refuses a null one.
 */
#include "SenderStore.h"

#include "Database.h"

#include "platform/RuntimeError.h"

SenderStore::SenderStore(std::shared_ptr<Database> db) : m_db(std::move(db))
{
    if (!m_db)
        throw RuntimeError(3704, QStringLiteral("SenderStore"),
                           QStringLiteral("Operation is not allowed when the object is closed."));
}

bool SenderStore::hasRow() const
{
    // This counts rows rather than fetching them, so any nonzero count gives true.
    return m_db->scalar(QStringLiteral("SELECT count(*) FROM users")).toLongLong() > 0;
}

SenderDetails SenderStore::load() const
{
    const QueryResult r = m_db->query(QStringLiteral("SELECT * FROM users ORDER BY rowid LIMIT 1"));
    SenderDetails s;
    if (r.isEmpty())
        return s;
    s.addr = r.text(0, QStringLiteral("user_addr"));
    s.unit = r.text(0, QStringLiteral("user_unit"));
    s.name = r.text(0, QStringLiteral("user_name"));
    s.postcode = r.text(0, QStringLiteral("user_postcode"));
    s.tel = r.text(0, QStringLiteral("user_tel"));
    s.carrier = r.text(0, QStringLiteral("user_carrier"));
    return s;
}

void SenderStore::save(const SenderDetails& s)
{
    const QVariantList values = {s.addr, s.postcode, s.unit, s.name, s.tel, s.carrier};
    Database::Transaction tx(*m_db);
    // The lookup and the write share one transaction, so the row found here is the row that gets
    // updated.
    const QVariant first = m_db->scalar(QStringLiteral("SELECT rowid FROM users ORDER BY rowid LIMIT 1"));
    if (first.isValid()) {
        // The SET order is addr, postcode, unit, name, tel, carrier, which differs from the
        // struct's order; values follows the SET order, and the rowid is appended as the last
        // parameter.
        QVariantList params = values;
        params << first;
        m_db->exec(QStringLiteral("UPDATE users SET user_addr=?, user_postcode=?, user_unit=?, user_name=?, "
                                  "user_tel=?, user_carrier=? WHERE rowid=?"),
                   params);
    } else {
        m_db->exec(QStringLiteral("INSERT INTO users (user_addr, user_postcode, user_unit, user_name, user_tel, "
                                  "user_carrier) VALUES (?,?,?,?,?,?)"),
                   values);
    }
    tx.commit();
}
