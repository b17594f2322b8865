/*
 * Opens, checks, creates and queries the SQLite address book. The static checks (openFault,
 * isValidFile, hasValidSchema) compare a file or connection with a fixed list of tables and
 * columns. open and create build a Database only after those checks, or the schema script,
 * succeed. The instance methods prepare a statement, bind params in order to its "?" marks and
 * read the results. QueryResult holds a result read in full and looks its columns up by name.
 */
#include "Database.h"

#include "platform/AppPaths.h"
#include "platform/DiskFile.h"
#include "platform/RuntimeError.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in this global function, which
// schemaSql calls before reading the resource.
static void initDatabaseResources()
{
    Q_INIT_RESOURCE(Database);
}

namespace {
// One entry per required table: its name and the columns it must hold.
struct TableShape {
    const char* table;
    // Columns at positions 1, 2, ... (position 0 is the row number and may have any name).
    QStringList fromPosition1;
    // When false the columns may stand anywhere.
    bool ordered = true;
};

const QList<TableShape>& tableShapes()
{
    // pcode is checked only for the presence of each column; the other tables are checked position
    // by position after column 0.
    static const QList<TableShape> shapes = {
        {"post",
         {"post_unit", "post_name", "post_headship", "post_tel", "post_code", "post_addr", "post_city"}},
        {"users", {"user_addr", "user_unit", "user_name", "user_postcode", "user_tel", "user_carrier"}},
        {"pcode", {"code_province", "code_city", "code_tel", "code_code", "code_py"}, false},
        {"prnted",
         {"printed_unit", "printed_name", "printed_headship", "printed_tel", "printed_code", "printed_addr",
          "printed_inside", "printed_goods1", "printed_goods2", "printed_goods3", "printed_goodsnum1",
          "printed_goodsnum2", "printed_goodsnum3", "printed_goodsvalue", "printed_user", "printed_Carrier",
          "printed_type", "printed_price", "printed_date"}},
    };
    return shapes;
}

// Always returns false, so a check can fail and report in one "return setWhy(...)"; a null why
// only drops the text.
bool setWhy(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return false;
}
}

int QueryResult::columnIndex(const QString& name) const
{
    // Linear search; when two columns share a name, the first one wins.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant QueryResult::value(int row, const QString& name) const
{
    const int c = columnIndex(name);
    // An out-of-range row or a missing column gives an invalid QVariant instead of failing.
    if (c < 0 || row < 0 || row >= rows.size() || c >= rows[row].size())
        return QVariant();
    return rows[row][c];
}

QString QueryResult::text(int row, const QString& name) const
{
    const QVariant v = value(row, name);
    // An invalid value reads as an empty QString.
    return v.isValid() ? v.toString() : QString();
}

QString Database::defaultPath()
{
    return AppPaths::file(QStringLiteral("post.mdb"));
}

QString Database::templatePath()
{
    return AppPaths::file(QStringLiteral("template/post.mdb"));
}

Database::OpenFault Database::openFault(const QString& path, QString* why)
{
    const QString file = AppPaths::normalize(path);
    // Only a regular file counts; a folder with that name is reported as Missing.
    if (!QFileInfo(file).isFile()) {
        setWhy(why, file + QStringLiteral(": no such file"));
        return OpenFault::Missing;
    }
    sqlite3* db = nullptr;
    // Opened read-only, so diagnosing a file never writes to it or creates it.
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QString text;
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        char* err = nullptr;
        // The first statement makes SQLite read the file, so a lock or a file that is not a
        // database shows up in rc; quick_check then scans the pages.
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master; PRAGMA quick_check", nullptr, nullptr, &err);
        // sqlite3_exec's own message is preferred; otherwise the generic text for rc is used.
        text = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(err);
    } else {
        text = QString::fromUtf8(sqlite3_errstr(rc));
    }
    // sqlite3_close accepts the handle that a failed open may still return, and a null handle does
    // nothing.
    sqlite3_close(db);
    setWhy(why, file + QStringLiteral(": ") + text);
    // Extended codes carry extra bits above the low byte: SQLITE_BUSY_SNAPSHOT (517) & 0xFF gives
    // SQLITE_BUSY (5).
    const int primary = rc & 0xFF;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || DiskFile::lockedByOther(file))
        return OpenFault::Locked;
    // Every other outcome is reported as Damaged, including a clean check; this is only asked
    // after open() refused the file.
    return OpenFault::Damaged;
}

QString Database::likeEscape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Example: "50%_off" becomes "50\%\_off".
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

QString Database::schemaSql()
{
    initDatabaseResources();
    QFile f(QStringLiteral(":/database/schema.sql"));
    // A missing resource gives an empty string, which create treats as an error.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

bool Database::hasValidSchema(SqliteDb& db, QString* why)
{
    try {
        for (const TableShape& shape : tableShapes()) {
            const QString table = QString::fromLatin1(shape.table);
            // table_info returns one row per column, with the name in column 1; a table that does
            // not exist returns no rows.
            SqliteStatement st = db.prepare(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
            QStringList names;
            while (st.step())
                names << st.column(1).toString();
            if (names.isEmpty())
                return setWhy(why, QStringLiteral("missing table %1").arg(table));
            for (int i = 0; i < shape.fromPosition1.size(); ++i) {
                const QString& want = shape.fromPosition1[i];
                if (shape.ordered) {
                    // For post, position 1 must be post_unit and position 7 post_city; a table
                    // with too few columns fails at its first missing position, and extra columns
                    // after the listed ones are accepted.
                    if (i + 1 >= names.size() || names[i + 1].compare(want, Qt::CaseInsensitive) != 0)
                        return setWhy(why, QStringLiteral("%1: column %2 is not %3").arg(table).arg(i + 1).arg(want));
                } else if (!names.contains(want, Qt::CaseInsensitive)) {
                    return setWhy(why, QStringLiteral("%1: no column %2").arg(table, want));
                }
            }
        }
        SqliteStatement check = db.prepare(QStringLiteral("PRAGMA quick_check"));
        // quick_check's first row is "ok" only when it found no problem.
        if (!check.step() || check.column(0).toString() != QLatin1String("ok"))
            return setWhy(why, QStringLiteral("damaged file"));
    } catch (const RuntimeError& e) {
        // Prepare and step errors turn into a false result with a reason instead of an exception.
        return setWhy(why, e.description());
    }
    return true;
}

bool Database::isValidFile(const QString& path, QString* why)
{
    if (!QFileInfo(path).isFile())
        return setWhy(why, QStringLiteral("no file"));
    try {
        // The read-only connection closes when the try block is left.
        SqliteDb db(path, SqliteDb::Mode::ReadOnly);
        return hasValidSchema(db, why);
    } catch (const RuntimeError& e) {
        return setWhy(why, e.description());
    }
}

Database::Database(SqliteDb db) : m_db(std::move(db))
{
    // A search reads the whole table: 16 MB of pages (a book of about 130,000 addresses) stay in
    // memory between searches instead of being read from the file again.
    m_db.execScript(QStringLiteral("PRAGMA cache_size=-16384"));
}

std::shared_ptr<Database> Database::open(const QString& path)
{
    const QString file = AppPaths::normalize(path);
    if (!QFileInfo(file).isFile())
        throw RuntimeError(-2147467259L, QStringLiteral("SQLite"), file + QStringLiteral(": no such file"));
    // The schema is checked before the connection is wrapped, so no Database is ever built over a
    // file with the wrong tables.
    SqliteDb db(file, SqliteDb::Mode::ReadWrite);
    QString why;
    if (!hasValidSchema(db, &why))
        throw RuntimeError(-2147467259L, QStringLiteral("SQLite"), file + QStringLiteral(": ") + why);
    // The constructor also sets the page cache for this connection.
    return std::make_shared<Database>(std::move(db));
}

std::shared_ptr<Database> Database::create(const QString& path)
{
    const QString file = AppPaths::normalize(path);
    // exists, unlike isFile, also counts a folder, so any entry with that name blocks creation.
    if (QFileInfo::exists(file))
        throw RuntimeError(-2147467259L, QStringLiteral("SQLite"), file + QStringLiteral(": file exists"));
    const QString schema = schemaSql();
    if (schema.isEmpty())
        throw RuntimeError(-2147467259L, QStringLiteral("SQLite"), QStringLiteral("schema missing"));
    auto database = std::make_shared<Database>(SqliteDb(file, SqliteDb::Mode::Create));
    // The schema script and the single users row are committed together.
    Transaction tx(*database);
    database->m_db.execScript(schema);
    database->exec(QStringLiteral("INSERT INTO users DEFAULT VALUES"));
    tx.commit();
    return database;
}

int Database::exec(const QString& sql, const QVariantList& params)
{
    return m_db.exec(sql, params);
}

QueryResult Database::query(const QString& sql, const QVariantList& params)
{
    QueryResult result;
    SqliteStatement st = m_db.prepare(sql);
    // Values bind to the "?" marks in list order.
    st.bindAll(params);
    // Column names are read before stepping, so a query that returns no rows still reports its
    // columns.
    const int n = st.columnCount();
    for (int c = 0; c < n; ++c)
        result.columns << st.columnName(c);
    while (st.step()) {
        QVariantList row;
        row.reserve(n);
        for (int c = 0; c < n; ++c)
            row << st.column(c);
        result.rows << row;
    }
    return result;
}

QVariant Database::scalar(const QString& sql, const QVariantList& params)
{
    SqliteStatement st = m_db.prepare(sql);
    st.bindAll(params);
    // Only the first row is read; any further rows are ignored.
    return st.step() ? st.column(0) : QVariant();
}
