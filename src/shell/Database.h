#pragma once
#include "platform/SqliteDb.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

// Rows of one query, read in full.
struct QueryResult {
    QStringList columns;
    QList<QVariantList> rows;

    // Position of a column (case-insensitive), -1 when missing.
    int columnIndex(const QString& name) const;
    // The value at (row, column name); an invalid QVariant for Null or a missing column.
    QVariant value(int row, const QString& name) const;
    // The same as text: "" for Null.
    QString text(int row, const QString& name) const;
    int size() const { return static_cast<int>(rows.size()); }
    bool isEmpty() const { return rows.isEmpty(); }
};

// The connection to post.mdb (DbConn). Every statement takes its values as bound
// parameters ("?" in the text, values in params); nothing typed by a user goes into SQL text.
// Failures throw RuntimeError.
class Database {
public:
    // The program folder's post.mdb.
    static QString defaultPath();
    // The shipped template a new book is copied from: tables, one empty users row and the
    // postal-code rows. The build refreshes it; nothing writes to it.
    static QString templatePath();

    // Why a book that open() refused cannot be opened.
    enum class OpenFault { Missing, Locked, Damaged };
    // Tells a file another program holds (SQLite busy or locked, or a lock on the file) from a
    // missing or damaged one. why receives SQLite's text for the log.
    static OpenFault openFault(const QString& path, QString* why = nullptr);
    // Opens an existing database for reading and writing; it must pass isValidFile's checks.
    static std::shared_ptr<Database> open(const QString& path);
    static std::shared_ptr<Database> openDefault() { return open(defaultPath()); }

    // Creates a new database at path (the file must not exist): the four tables and one empty
    // users row.
    static std::shared_ptr<Database> create(const QString& path);
    // The schema script of the four tables.
    static QString schemaSql();

    // The text with each backslash, "%" and "_" preceded by a backslash, for a bound LIKE pattern
    // with ESCAPE '\': "code_py LIKE ? ESCAPE '\'" bound to likeEscape(typed) + "%" finds the
    // values that start with what was typed, whatever characters it holds.
    static QString likeEscape(const QString& text);

    // True when path opens as SQLite and holds the four tables with their columns in order.
    static bool isValidFile(const QString& path, QString* why = nullptr);
    // The same checks on an open connection.
    static bool hasValidSchema(SqliteDb& db, QString* why = nullptr);

    explicit Database(SqliteDb db);

    bool isOpen() const { return m_db.isOpen(); }
    QString path() const { return m_db.path(); }
    void close() { m_db.close(); }

    // Runs one statement; returns the number of changed rows.
    int exec(const QString& sql, const QVariantList& params = {});
    QueryResult query(const QString& sql, const QVariantList& params = {});
    // First column of the first row, or an invalid QVariant.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    qint64 lastInsertId() const { return m_db.lastInsertRowId(); }

    // A consistent snapshot of the database written to file (replaced if it exists).
    void backupTo(const QString& file) const { m_db.backupTo(file); }

    SqliteDb& sqlite() { return m_db; }

    // All statements between construction and commit() apply together or not at all.
    class Transaction {
    public:
        explicit Transaction(Database& db) : m_tx(db.m_db) {}
        void commit() { m_tx.commit(); }

    private:
        SqliteTransaction m_tx;
    };

private:
    SqliteDb m_db;
};
