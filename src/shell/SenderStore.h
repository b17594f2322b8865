#pragma once
#include <QString>

#include <memory>

class Database;

// The sender's own details, the one row of table users.
struct SenderDetails {
    QString addr;     // user_addr
    QString unit;     // user_unit
    QString name;     // user_name
    QString postcode; // user_postcode
    QString tel;      // user_tel
    QString carrier;  // user_carrier
};

// Reads and writes the sender row. A Null column reads as "".
class SenderStore {
public:
    explicit SenderStore(std::shared_ptr<Database> db);

    // True when the table has a row.
    bool hasRow() const;
    // The first row; all empty when the table has none.
    SenderDetails load() const;
    // Writes the first row, or inserts one when the table is empty. Throws RuntimeError on failure.
    void save(const SenderDetails& sender);

private:
    std::shared_ptr<Database> m_db;
};
