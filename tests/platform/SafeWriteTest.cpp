/*
 * Drives each safe writer into a disk that runs out of space at a chosen point, using the FullDisk
 * helper for each kind of full disk the machine offers. The writers are ProfileFile::writeString,
 * FileOps::writeFileAtomic, FileOps::copyFile and SafeFile. For each case the test writes the
 * target and fills the disk to leave freeBytes. It then tries the write, releases the space, and
 * compares the target and the folder listing with what they were before. The same write must then
 * succeed. A second test checks that SafeFile replaces nothing when it is dropped or cancelled
 * before commit.
 */
#include <gtest/gtest.h>

#include "FullDisk.h"
#include "platform/FileOps.h"
#include "platform/ProfileFile.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray pattern(qsizetype size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(seed + i % 61);
    return bytes;
}

QByteArray iniOf200Bytes()
{
    QByteArray ini = "[option]\r\nprinter=ZL\r\nleft=120\r\ntop=80\r\n";
    // Keys are added until the text reaches at least 170 bytes. Then one ';', enough dashes and a
    // two-byte CRLF bring the total to exactly 200, which the ASSERT in the test checks.
    while (ini.size() < 170)
        ini += "k" + QByteArray::number(ini.size()) + "=value\r\n";
    return ini + ';' + QByteArray(200 - ini.size() - 3, '-') + "\r\n";
}

struct WriterCase {
    const char* what;
    QByteArray old;                    // the target before
    qint64 freeBytes;                  // what the disk still takes
    // Writes the target (a copy reads the source, off the full disk); true when reported done.
    std::function<bool(const QString& target, const QString& source)> write;
};

} // namespace

// Every safe writer on a disk that runs full: reported as failed, the target byte for byte as
// it was, no temporary file left; with space again the same write succeeds.
TEST(SafeWriters, FullDiskFailsAndKeepsTheTarget)
{
    const QByteArray ini = iniOf200Bytes();
    ASSERT_EQ(ini.size(), 200);
    const QByteArray small = pattern(12 * 1024, 'a');
    // Three 64 KiB pieces plus 4 KiB make 200704 bytes. With 3 times 64 KiB free, only the last
    // piece of a copy fails.
    const QByteArray large = pattern(3 * 64 * 1024 + 4 * 1024, 'A');

    const QList<WriterCase> cases = {
        {"ini, disk full", ini, 0,
         [](const QString& t, const QString&) { return ProfileFile::writeString("option", "top", "95", t); }},
        {"ini, one more key than fits", ini, 100,
         [](const QString& t, const QString&) {
             return ProfileFile::writeString("layout", "offset", QString(300, QLatin1Char('9')), t);
         }},
        {"below 16 KiB, disk full", pattern(5000, '0'), 0,
         [small](const QString& t, const QString&) { return FileOps::writeFileAtomic(t, small); }},
        {"below 16 KiB, half fits", pattern(5000, '0'), 8 * 1024,
         [small](const QString& t, const QString&) { return FileOps::writeFileAtomic(t, small); }},
        {"copy of 64 KiB x 3 + 4 KiB, last piece fails", pattern(70000, '0'), 3 * 64 * 1024,
         [](const QString& t, const QString& source) {
             return FileOps::copyFile(source, t) == FileOps::CopyResult::Done;
         }},
        {"64 KiB x 3 + 4 KiB in pieces, second piece fails", pattern(70000, '0'), 64 * 1024,
         [large](const QString& t, const QString&) {
             SafeFile out(t);
             if (!out.open())
                 return false;
             // The results of write are ignored here, so commit alone has to report that the
             // second piece failed.
             for (qsizetype at = 0; at < large.size(); at += 64 * 1024)
                 out.write(large.mid(at, 64 * 1024)); // a caller that checks only the commit
             return out.commit();
         }},
    };

    for (FullDisk::Kind kind : {FullDisk::Kind::Tmpfs, FullDisk::Kind::SizeLimit}) {
        if (!FullDisk::available(kind)) {
            std::printf("[ note     ] no %s here\n", FullDisk::name(kind));
            continue;
        }
        for (const WriterCase& c : cases) {
            SCOPED_TRACE(std::string(FullDisk::name(kind)) + ": " + c.what);
            FullDisk disk(kind);
            ASSERT_TRUE(disk.isReady());
            QTemporaryDir sourceFolder;
            const QString source = sourceFolder.filePath(QStringLiteral("post.mdb"));
            writeAll(source, large);
            const QString target = disk.filePath(QStringLiteral("target"));
            writeAll(target, c.old);
            // This listing is the reference: after the space is released, the folder must show the
            // same files, so the failed write left no temporary file.
            const QStringList before = QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden);

            ASSERT_TRUE(disk.fillLeaving(c.freeBytes));
            const bool reported = c.write(target, source);
            // Space is released before checking, so the reads and the second write below do not
            // hit the full disk.
            disk.release();

            EXPECT_FALSE(reported);
            EXPECT_EQ(readAll(target), c.old);
            EXPECT_EQ(QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden), before);

            EXPECT_TRUE(c.write(target, source));
            // The new contents differ from the old in every case, so this check shows that the
            // retry really wrote.
            EXPECT_NE(readAll(target), c.old);
        }
    }
}

TEST(SafeWriters, NothingIsReplacedWithoutACommit)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("layout.ini"));
    writeAll(target, "old");
    {
        SafeFile out(target);
        ASSERT_TRUE(out.open());
        ASSERT_TRUE(out.write(QByteArray("new")));
    } // dropped
    {
        SafeFile out(target);
        ASSERT_TRUE(out.open());
        ASSERT_TRUE(out.write(QByteArray("new")));
        // After cancel, commit must return false and leave the target alone.
        out.cancel();
        EXPECT_FALSE(out.commit());
    }
    EXPECT_EQ(readAll(target), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("layout.ini")});
}
