#pragma once
#include "RuntimeError.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

// A thin RAII layer over the SQLite C API. Every failure throws RuntimeError with the
// SQLite message as its description.
//
// Values: NULL <-> an invalid QVariant, INTEGER <-> qlonglong, REAL <-> double,
// TEXT <-> QString, BLOB <-> QByteArray.

// A failure reported by SQLite, with its extended result code (SQLITE_READONLY_DBMOVED ...).
class SqliteError : public RuntimeError {
public:
    SqliteError(long number, int code, QString description)
        : RuntimeError(number, QStringLiteral("SQLite"), std::move(description)), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

// One prepared statement; parameters are bound, never spliced into the text.
class SqliteStatement {
public:
    SqliteStatement() = default;
    SqliteStatement(sqlite3* db, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // index counts from 1.
    void bind(int index, const QVariant& value);
    void bindAll(const QVariantList& values);
    // True while a row is available; false when done.
    bool step();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    QVariant column(int column) const;

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

// One connection.
class SqliteDb {
public:
    enum class Mode { ReadWrite, ReadOnly, Create };

    SqliteDb() = default;
    // Opens path; Create makes the file when it is missing. The file must exist otherwise.
    SqliteDb(const QString& path, Mode mode);
    ~SqliteDb();
    SqliteDb(SqliteDb&& other) noexcept;
    SqliteDb& operator=(SqliteDb&& other) noexcept;
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    bool isOpen() const { return m_db != nullptr; }
    const QString& path() const { return m_path; }
    sqlite3* handle() const { return m_db; }
    void close();

    // Runs one or more statements without parameters (schema scripts, pragmas).
    void execScript(const QString& sql);
    SqliteStatement prepare(const QString& sql) const;
    // Runs one statement with bound parameters; returns the number of changed rows.
    int exec(const QString& sql, const QVariantList& params = {});
    qint64 lastInsertRowId() const;

    // Writes a consistent snapshot of the main database into file (replaced if it exists).
    void backupTo(const QString& file) const;

    // Name of the collation that orders text as a Chinese reader expects (pinyin).
    static const char* pinyinCollation() { return "zh_CN"; }
    // Compares two texts with that collation (negative, 0, positive).
    static int comparePinyin(const QString& a, const QString& b);

private:
    [[noreturn]] void fail(const QString& what) const;

    sqlite3* m_db = nullptr;
    QString m_path;
};

// BEGIN on construction; ROLLBACK on destruction unless commit() ran.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDb& db);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    void commit();

private:
    SqliteDb& m_db;
    bool m_done = false;
};
