/*
 * Wraps a SQLite connection, its prepared statements and its transactions, turning failing result
 * codes into SqliteError with SQLite's extended code and message. SqliteDb opens the file,
 * registers the pinyin collation and reads the schema so a bad file fails at once. prepare hands
 * out SqliteStatement objects that keep the raw connection handle only to read its error message.
 * exec prepares, binds and steps to the end; SqliteTransaction brackets work with BEGIN and COMMIT
 * or ROLLBACK through execScript.
 */
#include "SqliteDb.h"

#include "RuntimeError.h"

#include <QCollator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <sqlite3.h>

namespace {
constexpr long kProviderError = -2147467259L; // 0x80004005, the usual data-provider failure

// With no connection the code is SQLITE_MISUSE; otherwise what is put before the message, e.g.
// raise(db, "bind") gives "bind: " followed by SQLite's text.
[[noreturn]] void raise(sqlite3* db, const QString& what)
{
    QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("no connection");
    throw SqliteError(kProviderError, db ? sqlite3_extended_errcode(db) : SQLITE_MISUSE,
                      what.isEmpty() ? message : what + QStringLiteral(": ") + message);
}

QCollator& pinyinCollator()
{
    // Built once on first use and shared by every connection; numeric mode off compares digits as
    // characters, so "a10" sorts before "a2".
    static QCollator collator = [] {
        QCollator c(QLocale(QLocale::Chinese, QLocale::China));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(false);
        return c;
    }();
    return collator;
}

// SQLite passes byte lengths without a terminating NUL; the bytes are UTF-8 because the collation
// is registered with SQLITE_UTF8.
int collatePinyin(void*, int lenA, const void* a, int lenB, const void* b)
{
    const QString sa = QString::fromUtf8(static_cast<const char*>(a), lenA);
    const QString sb = QString::fromUtf8(static_cast<const char*>(b), lenB);
    return SqliteDb::comparePinyin(sa, sb);
}
}

int SqliteDb::comparePinyin(const QString& a, const QString& b)
{
    // The collator's result is folded to -1 or 1 so SQLite always sees one of three values.
    int r = pinyinCollator().compare(a, b);
    if (r != 0)
        return r < 0 ? -1 : 1;
    // Texts the collator treats as equal still get a fixed order.
    r = a.compare(b);
    // E.g. "ABC" and "abc" are equal to the case-insensitive collator, and the code-unit compare
    // then returns -1 because 'A' sorts before 'a'.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// --- SqliteStatement ---

SqliteStatement::SqliteStatement(sqlite3* db, const QString& sql) : m_db(db)
{
    // A null connection fails with the SQL text as the context and SQLITE_MISUSE as the code.
    if (!db)
        raise(nullptr, sql);
    const QByteArray text = sql.toUtf8();
    // Only the first statement in sql is compiled; any text after it is ignored.
    if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &m_stmt, nullptr) != SQLITE_OK)
        raise(db, QString());
    // SQL that holds only whitespace or comments prepares without error but yields no statement.
    if (!m_stmt)
        throw RuntimeError(kProviderError, QStringLiteral("SQLite"), QStringLiteral("empty statement"));
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt)
{
    // Only the statement is taken from other, which is enough to keep its destructor from
    // finalizing it.
    other.m_stmt = nullptr;
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept
{
    if (this != &other) {
        // The statement held so far is finalized before this object takes over other's.
        sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        other.m_stmt = nullptr;
    }
    return *this;
}

void SqliteStatement::bind(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
            // Bool binds as an integer, e.g. true as 1; types not listed here, ULongLong among
            // them, fall to the text case.
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because b is destroyed
            // at the end of this block.
            rc = sqlite3_bind_blob64(m_stmt, index, b.constData(), static_cast<sqlite3_uint64>(b.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray t = value.toString().toUtf8();
            rc = sqlite3_bind_text64(m_stmt, index, t.constData(), static_cast<sqlite3_uint64>(t.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        raise(m_db, QStringLiteral("bind"));
}

void SqliteStatement::bindAll(const QVariantList& values)
{
    // The count must match the largest parameter index exactly; e.g. two values for three
    // parameters throw before anything is bound.
    if (values.size() != sqlite3_bind_parameter_count(m_stmt))
        throw RuntimeError(kProviderError, QStringLiteral("SQLite"),
                           QStringLiteral("parameter count %1, statement wants %2")
                               .arg(values.size()).arg(sqlite3_bind_parameter_count(m_stmt)));
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
}

bool SqliteStatement::step()
{
    // Any other code, such as SQLITE_BUSY after the busy timeout, is thrown as a SqliteError.
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    raise(m_db, QString());
}

void SqliteStatement::reset()
{
    // Resets the statement and clears its bindings so it can run again with new values; the result
    // of the reset is not checked.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString SqliteStatement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QVariant SqliteStatement::column(int column) const
{
    // The type is read from the stored value in the current row, so one column can give different
    // QVariant types from row to row.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_BLOB: {
        const void* p = sqlite3_column_blob(m_stmt, column);
        return QVariant(QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(m_stmt, column)));
    }
    default: {
        // The text is fetched before its byte count, so the count is the length of the UTF-8 form.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column)));
    }
    }
}

// --- SqliteDb ---

SqliteDb::SqliteDb(const QString& path, Mode mode) : m_path(path)
{
    // NOMUTEX means the connection must not be used from two threads at once.
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
    case Mode::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
    case Mode::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
    case Mode::Create: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    }
    const QByteArray name = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(name.constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open may or may not leave a handle; the message comes from the handle when
        // there is one, otherwise from the result code.
        QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        const int code = m_db ? sqlite3_extended_errcode(m_db) : rc;
        sqlite3_close(m_db);
        m_db = nullptr;
        throw SqliteError(kProviderError, code, path + QStringLiteral(": ") + message);
    }
    // Extended result codes make each SqliteError carry the detailed code, not just the primary
    // one.
    sqlite3_extended_result_codes(m_db, 1);
    // A locked database is retried for up to 3000 ms before SQLITE_BUSY is reported.
    sqlite3_busy_timeout(m_db, 3000);
    sqlite3_create_collation_v2(m_db, pinyinCollation(), SQLITE_UTF8, nullptr, &collatePinyin, nullptr);
    try {
        // Touch the file: a file that is not a database fails here, not on first use.
        execScript(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        // A rollback journal keeps the file whole on its own, so a plain copy is a full copy.
        if (mode != Mode::ReadOnly)
            execScript(QStringLiteral("PRAGMA journal_mode=DELETE"));
    } catch (...) {
        // The destructor does not run when a constructor throws, so the connection is closed here
        // before the rethrow.
        close();
        throw;
    }
}

SqliteDb::~SqliteDb()
{
    close();
}

SqliteDb::SqliteDb(SqliteDb&& other) noexcept : m_db(other.m_db), m_path(std::move(other.m_path))
{
    other.m_db = nullptr;
}

SqliteDb& SqliteDb::operator=(SqliteDb&& other) noexcept
{
    if (this != &other) {
        close();
        m_db = other.m_db;
        m_path = std::move(other.m_path);
        other.m_db = nullptr;
    }
    return *this;
}

void SqliteDb::close()
{
    if (m_db) {
        // Statements are scoped; close_v2 waits for any still alive.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void SqliteDb::fail(const QString& what) const
{
    raise(m_db, what);
}

void SqliteDb::execScript(const QString& sql)
{
    // A closed connection throws with the SQL text as the context.
    if (!m_db)
        fail(sql);
    char* err = nullptr;
    // sqlite3_exec runs the statements in order and stops at the first failure; the earlier ones
    // stay applied unless a transaction is rolled back.
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        QString message = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc));
        // The message SQLite allocated is freed before the throw.
        sqlite3_free(err);
        throw SqliteError(kProviderError, sqlite3_extended_errcode(m_db), message);
    }
}

SqliteStatement SqliteDb::prepare(const QString& sql) const
{
    if (!m_db)
        fail(sql);
    return SqliteStatement(m_db, sql);
}

int SqliteDb::exec(const QString& sql, const QVariantList& params)
{
    SqliteStatement st = prepare(sql);
    st.bindAll(params);
    while (st.step()) {
    }
    // sqlite3_changes counts the rows changed by the last INSERT, UPDATE or DELETE, so after a
    // SELECT it still gives an earlier count.
    return sqlite3_changes(m_db);
}

qint64 SqliteDb::lastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

void SqliteDb::backupTo(const QString& file) const
{
    if (!m_db)
        fail(QStringLiteral("backup"));
    // The target is removed first: never the database being copied.
    const QFileInfo target(file), self(m_path);
    // canonicalFilePath is empty for a missing file, so both files must exist for the comparison
    // to be meaningful.
    if (target.exists() && self.exists() && target.canonicalFilePath() == self.canonicalFilePath())
        throw RuntimeError(kProviderError, QStringLiteral("SQLite"), file + QStringLiteral(": is the database itself"));
    // An empty file (a scratch file made and locked beforehand) is written into.
    if (target.size() > 0 || target.isSymLink())
        QFile::remove(file);
    sqlite3* dest = nullptr;
    const QByteArray name = QFile::encodeName(file);
    if (sqlite3_open_v2(name.constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        QString message = dest ? QString::fromUtf8(sqlite3_errmsg(dest)) : QStringLiteral("open");
        const int code = dest ? sqlite3_extended_errcode(dest) : SQLITE_CANTOPEN;
        sqlite3_close(dest);
        throw SqliteError(kProviderError, code, file + QStringLiteral(": ") + message);
    }
    // If the backup cannot be set up, rc stays SQLITE_ERROR and the failure path below is taken.
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", m_db, "main");
    int rc = SQLITE_ERROR;
    if (b) {
        // -1 copies every page in one step, so the copy is a single consistent snapshot.
        rc = sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
    }
    // The message and code are read from dest while it is still open.
    QString message = QString::fromUtf8(sqlite3_errmsg(dest));
    const int code = sqlite3_extended_errcode(dest);
    if (rc == SQLITE_DONE) {
        // The copy keeps a rollback journal too.
        sqlite3_exec(dest, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    }
    sqlite3_close(dest);
    if (rc != SQLITE_DONE) {
        // A failed copy removes the partial target together with any journal, WAL or shared-memory
        // file left beside it.
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(file + QLatin1String(suffix));
        // dest's extended code is preferred; when it reports OK, the backup step's code is used
        // instead.
        throw SqliteError(kProviderError, code != SQLITE_OK ? code : rc, file + QStringLiteral(": ") + message);
    }
}

// --- SqliteTransaction ---

SqliteTransaction::SqliteTransaction(SqliteDb& db) : m_db(db)
{
    // If BEGIN throws, no object exists, so its destructor never issues a ROLLBACK.
    m_db.execScript(QStringLiteral("BEGIN"));
}

SqliteTransaction::~SqliteTransaction()
{
    if (!m_done) {
        try {
            // Errors are swallowed because the destructor may run while an exception is already
            // unwinding.
            m_db.execScript(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
    }
}

void SqliteTransaction::commit()
{
    // m_done is set only after COMMIT succeeds, so a failed commit still leads to a ROLLBACK in
    // the destructor.
    m_db.execScript(QStringLiteral("COMMIT"));
    m_done = true;
}
