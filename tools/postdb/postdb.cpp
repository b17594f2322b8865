// Builds or refreshes the template database of the program folder.
//
//   postdb <post.mdb> [pcode.csv]
//
// A missing or unusable target is created afresh (tables and one empty users row). An existing
// valid database keeps its addresses, sender and history; only its pcode rows are replaced by
// the rows of the csv (UTF-8, header code_province,code_city,code_tel,code_code,code_py).
#include "shell/Database.h"

#include "platform/RuntimeError.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {
// Refreshes the pcode table from an optional csv, either in place or in a freshly built file.
// readCsv checks the header and yields rows of exactly five trimmed fields, and fillPcode swaps
// them into the table. main reads the csv before it touches any database, so a bad csv leaves the
// target unchanged.
const char* kHeader = "code_province,code_city,code_tel,code_code,code_py";

bool readCsv(const QString& path, QList<QStringList>& rows, QString& error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = path + QStringLiteral(": cannot read");
        return false;
    }
    // A leading byte order mark is dropped so that the first line can still match the header
    // exactly.
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Splitting on newline and then chopping a trailing carriage return accepts both LF and CRLF
    // files. Error line numbers are i + 1, so blank lines are counted too.
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool header = true;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Blank lines are skipped anywhere, including before the header.
        if (line.trimmed().isEmpty())
            continue;
        if (header) {
            if (line.trimmed() != QLatin1String(kHeader)) {
                error = QStringLiteral("%1:%2: header is not %3").arg(path).arg(i + 1).arg(QLatin1String(kHeader));
                return false;
            }
            header = false;
            continue;
        }
        // A plain split with no quoting, so a field that contains a comma yields six or more
        // fields and the file is rejected.
        QStringList fields = line.split(QLatin1Char(','));
        if (fields.size() != 5) {
            error = QStringLiteral("%1:%2: %3 fields, want 5").arg(path).arg(i + 1).arg(fields.size());
            return false;
        }
        for (QString& s : fields)
            s = s.trimmed();
        rows << fields;
    }
    return true;
}

void fillPcode(Database& db, const QList<QStringList>& rows)
{
    // The delete and all inserts are grouped in one transaction, and commit is reached only if no
    // exec throws. r[0] to r[4] exist because readCsv admits only five-field rows.
    Database::Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM pcode"));
    for (const QStringList& r : rows)
        db.exec(QStringLiteral("INSERT INTO pcode (code_province, code_city, code_tel, code_code, code_py) "
                               "VALUES (?,?,?,?,?)"),
                {r[0], r[1], r[2], r[3], r[4]});
    tx.commit();
}
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: postdb <post.mdb> [pcode.csv]\n");
        return 2;
    }
    const QString target = QFile::decodeName(argv[1]);
    QList<QStringList> rows;
    // An empty second argument counts as absent, so fillPcode then only clears the table.
    if (argc > 2 && argv[2][0]) {
        QString error;
        if (!readCsv(QFile::decodeName(argv[2]), rows, error)) {
            std::fprintf(stderr, "postdb: %s\n", error.toLocal8Bit().constData());
            return 1;
        }
    } else {
        std::fprintf(stderr, "postdb: no pcode rows yet; the lookup table stays empty\n");
    }

    try {
        if (Database::isValidFile(target)) {
            auto db = Database::open(target);
            fillPcode(*db, rows);
        } else {
            // The new database is built under a .new name, and the target is removed only after
            // that build has succeeded.
            const QString scratch = target + QStringLiteral(".new");
            QFile::remove(scratch);
            {
                auto db = Database::create(scratch);
                fillPcode(*db, rows);
                // The scratch file is closed before it is renamed.
                db->close();
            }
            QFile::remove(target);
            // If the rename fails, the old target is already gone and the filled scratch file is
            // left behind.
            if (!QFile::rename(scratch, target)) {
                std::fprintf(stderr, "postdb: cannot move %s into place\n", scratch.toLocal8Bit().constData());
                return 1;
            }
        }
    } catch (const RuntimeError& e) {
        std::fprintf(stderr, "postdb: %s\n", e.description().toLocal8Bit().constData());
        return 1;
    }
    // The count is the number of csv rows, which is zero when no csv was given.
    std::printf("postdb: %s with %lld pcode rows\n", target.toLocal8Bit().constData(),
                static_cast<long long>(rows.size()));
    return 0;
}
