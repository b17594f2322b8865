#pragma once
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class Database;

// The seven texts of one address, as the record editor shows them.
struct AddressFields {
    QString unit;     // post_unit
    QString name;     // post_name
    QString headship; // post_headship
    QString tel;      // post_tel
    QString code;     // post_code
    QString addr;     // post_addr
    QString city;     // post_city
};

// Single rows of table post by id. Every text is a bound parameter. Failures throw RuntimeError.
class AddressStore {
public:
    explicit AddressStore(std::shared_ptr<Database> db);

    // The row with that id; a Null column reads as "". nullopt when there is no such row.
    std::optional<AddressFields> load(qint64 id) const;
    // The first row whose company, name and address equal the texts (Null equals "", letters
    // compared without regard to case), in company and name order; nullopt when none.
    std::optional<qint64> findSame(const QString& unit, const QString& name, const QString& addr) const;
    // Inserts a row; returns its id.
    qint64 insert(const AddressFields& fields);
    // Writes the seven columns of the row; false when the row is gone.
    bool update(qint64 id, const AddressFields& fields);
    // The number of rows in the book.
    qint64 count() const;
    // Deletes the rows with these ids in one transaction: all of them or, when a statement or
    // the commit fails, none (the error is thrown). Returns the number of rows deleted.
    int remove(const QList<qint64>& ids);

private:
    std::shared_ptr<Database> m_db;
};
