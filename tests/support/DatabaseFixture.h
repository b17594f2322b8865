#pragma once
#include "TempProgramFolder.h"

#include "shell/Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// A fresh post.mdb in a temporary program folder.
class DatabaseFixture {
public:
    DatabaseFixture() { Database::create(folder.file("post.mdb"))->close(); }

    std::shared_ptr<Database> open() { return Database::open(folder.file("post.mdb")); }

    // Adds an address (unit, name, headship, tel, code, addr, city); an invalid QVariant is Null.
    static qint64 addAddress(Database& db, const QVariantList& fields)
    {
        db.exec("INSERT INTO post (post_unit, post_name, post_headship, post_tel, post_code, post_addr, post_city) "
                "VALUES (?,?,?,?,?,?,?)",
                fields);
        return db.lastInsertId();
    }

    static QStringList column(Database& db, const QString& sql)
    {
        QStringList out;
        for (const auto& row : db.query(sql).rows)
            out << (row.value(0).isValid() ? row.value(0).toString() : QStringLiteral("<null>"));
        return out;
    }

    TempProgramFolder folder;
};
