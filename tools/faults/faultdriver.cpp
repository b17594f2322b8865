// Runs one step of the address book's maintenance through envprint's own code, so that a
// script can kill it at any moment and check what is left.
//
//   faultdriver make <folder> <rows>             a book of <rows> addresses as folder/post.mdb
//   faultdriver adjust <file> <delta>            adds (delta > 0) or removes (< 0) addresses
//   faultdriver backup <program folder>          the exit backup into dbbackup
//   faultdriver backupto <program folder> <folder>  the backup window's backup into folder
//   faultdriver compact <program folder>         the compaction
//   faultdriver restore <program folder> <file>  the restore from file
//   faultdriver export <book> <workbook>         the book's addresses into an .xlsx, header first
//   faultdriver import <program folder> <workbook>
//       the Excel import answered "No": the book replaced by the sheet's addresses
//   faultdriver check <program folder> <file> <count>[,<count>...]
//       the start-up clean-up, then: file (relative to the folder) opens as our book, passes
//       integrity_check and holds one of the counts of addresses; no scratch file is left.
//   faultdriver checkfolder <folder> <count>
//       no clean-up: folder holds post.mdb and nothing of ours beside it, and post.mdb passes
//       integrity_check with count addresses.
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/ScriptedDialogs.h"
#include "platform/RuntimeError.h"
#include "workbook/SheetReader.h"
#include "shell/AddressExchange.h"
#include "shell/AddressRecordset.h"
#include "shell/Database.h"
#include "shell/DbMaintenance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace {
int usage()
{
    std::fprintf(stderr, "usage: faultdriver make|adjust|backup|compact|restore|export|import|check ...\n");
    return 2;
}

void addRows(Database& db, qint64 from, qint64 count)
{
    Database::Transaction tx(db);
    for (qint64 i = from; i < from + count; ++i)
        db.exec(QStringLiteral("INSERT INTO post (post_unit, post_name, post_headship, post_tel, post_code, "
                               "post_addr, post_city) VALUES (?,?,?,?,?,?,?)"),
                {QStringLiteral("第%1号单位有限公司").arg(i), QStringLiteral("姓名%1").arg(i), QStringLiteral("经理"),
                 QStringLiteral("010-%1").arg(10000000 + i), QStringLiteral("%1").arg(100000 + i % 900000),
                 QStringLiteral("某省某市某区某街道%1号院%2号楼").arg(i).arg(i % 37), QStringLiteral("北京")});
    tx.commit();
}

int checkBook(const QString& path, const QString& counts)
{
    auto db = Database::open(path);
    const QString integrity = db->scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    const qint64 rows = db->scalar(QStringLiteral("SELECT count(*) FROM post")).toLongLong();
    if (integrity != QLatin1String("ok")) {
        std::fprintf(stderr, "check: %s: integrity_check says %s\n", qPrintable(path), qPrintable(integrity));
        return 1;
    }
    if (!counts.split(',').contains(QString::number(rows))) {
        std::fprintf(stderr, "check: %s holds %lld rows, want one of %s\n", qPrintable(path),
                     static_cast<long long>(rows), qPrintable(counts));
        return 1;
    }
    return 0;
}

int checkFolder(const QString& folder, const QString& counts)
{
    const QStringList left = QDir(folder).entryList({QStringLiteral("post.mdb?*")}, QDir::Files | QDir::Hidden);
    if (!left.isEmpty()) {
        std::fprintf(stderr, "checkfolder: leftovers %s\n", qPrintable(left.join(' ')));
        return 1;
    }
    return checkBook(QDir(folder).filePath(QStringLiteral("post.mdb")), counts);
}

int check(const QString& folder, const QString& file, const QString& counts)
{
    DbMaintenance::RemoveLeftovers();
    const QStringList left = QDir(folder).entryList({QStringLiteral("post.mdb.*"), QStringLiteral("post1.mdb*")},
                                                    QDir::Files);
    if (!left.isEmpty()) {
        std::fprintf(stderr, "check: leftovers %s\n", qPrintable(left.join(' ')));
        return 1;
    }
    auto db = Database::open(QDir(folder).filePath(file));
    const QString integrity = db->scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    const qint64 rows = db->scalar(QStringLiteral("SELECT count(*) FROM post")).toLongLong();
    if (integrity != QLatin1String("ok")) {
        std::fprintf(stderr, "check: %s: integrity_check says %s\n", qPrintable(file), qPrintable(integrity));
        return 1;
    }
    if (!counts.split(',').contains(QString::number(rows))) {
        std::fprintf(stderr, "check: %s holds %lld rows, want one of %s\n", qPrintable(file),
                     static_cast<long long>(rows), qPrintable(counts));
        return 1;
    }
    return 0;
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return usage();
    auto dialogs = std::make_shared<ScriptedDialogs>();
    dialogs->onShow = [](const ScriptedDialogs::Shown& s) { std::fprintf(stderr, "message: %s\n", qPrintable(s.text)); };
    Dialogs::setInstance(dialogs);
    const QString cmd = args[0];
    try {
        if (cmd == QLatin1String("make") && args.size() == 3) {
            QDir().mkpath(args[1]);
            auto db = Database::create(QDir(args[1]).filePath(QStringLiteral("post.mdb")));
            addRows(*db, 0, args[2].toLongLong());
            return 0;
        }
        if (cmd == QLatin1String("adjust") && args.size() == 3) {
            auto db = Database::open(args[1]);
            const qint64 delta = args[2].toLongLong();
            if (delta > 0)
                addRows(*db, db->scalar(QStringLiteral("SELECT max(id) FROM post")).toLongLong() + 1, delta);
            else
                db->exec(QStringLiteral("DELETE FROM post WHERE id IN (SELECT id FROM post ORDER BY id DESC LIMIT ?)"),
                         {-delta});
            return 0;
        }
        if (cmd == QLatin1String("export") && args.size() == 3) {
            auto db = Database::open(args[1]);
            QString error;
            if (AddressExchange::writeWorkbook(args[2], AddressExchange::bookRows(AddressRecordset(db, 0, QString())),
                                               &error))
                return 0;
            std::fprintf(stderr, "faultdriver: %s\n", qPrintable(error));
            return 1;
        }
        if (cmd == QLatin1String("checkfolder") && args.size() == 3)
            return checkFolder(args[1], args[2]);
        AppPaths::setProgramFolder(QFileInfo(args[1]).absoluteFilePath());
        if (cmd == QLatin1String("check") && args.size() == 4)
            return check(args[1], args[2], args[3]);
        // Straight from the book, so that the kills fall within the copy.
        if (cmd == QLatin1String("backupto") && args.size() == 3)
            return DbMaintenance::BackupDatabase(QFileInfo(args[2]).absoluteFilePath()) == DbMaintenance::Result::Done ? 0 : 1;
        if (!DbMaintenance::OpenDatabase())
            return 1;
        if (cmd == QLatin1String("backup"))
            return DbMaintenance::ExitBackup() == DbMaintenance::Result::Done ? 0 : 1;
        if (cmd == QLatin1String("compact"))
            return DbMaintenance::CompactDatabase() == DbMaintenance::Result::Done ? 0 : 1;
        if (cmd == QLatin1String("import") && args.size() == 3) {
            QString error;
            const auto sheet = SheetReader::open(args[2], &error);
            if (!sheet) {
                std::fprintf(stderr, "faultdriver: %s\n", qPrintable(error));
                return 1;
            }
            const auto rows = AddressExchange::readAddresses(*sheet, AddressExchange::StartCell{2, 1});
            AddressExchange::storeAddresses(*Database::openDefault(), rows, true);
            return 0;
        }
        if (cmd == QLatin1String("restore") && args.size() == 3)
            return DbMaintenance::RestoreFrom(QFileInfo(args[2]).absoluteFilePath()) == DbMaintenance::Result::Done ? 0 : 1;
    } catch (const RuntimeError& e) {
        std::fprintf(stderr, "faultdriver: %s\n", qPrintable(e.description()));
        return 1;
    }
    return usage();
}
