/*
 * Tests ReplaceFile, which writes new contents to a temporary file and puts it in place of the
 * target only on commit. The tests check the mode the result gets, and that a link at the target
 * is replaced by a regular file rather than followed. They also check that dropping the object
 * before commit leaves the target and no temporary file, and that open fails with a message when
 * the folder does not exist.
 */
#include <gtest/gtest.h>

#include "platform/ReplaceFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A marker stands for a missing file, so a missing file never compares equal to expected
    // contents.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool replace(const QString& target, const QByteArray& bytes)
{
    ReplaceFile f(target);
    return f.open() && f.write(bytes.constData(), bytes.size()) && f.commit();
}

TEST(ReplaceFile, ModeOfTheOldFileOrFromTheHeader)
{
    QTemporaryDir dir;
    // Without an old file, the mode comes from how the new bytes begin: an executable header or a
    // #! line gives 0755, and anything else gives 0644. An old file keeps its mode whatever the
    // new bytes are.
    const struct {
        const char* what;
        int oldMode; // -1: no old file
        QByteArray bytes;
        mode_t mode;
    } cases[] = {
        {"new text", -1, "text", 0644},
        {"new program", -1, "\x7f" "ELF....", 0755},
        {"new script", -1, "#!/bin/sh\n", 0755},
        {"old private file", 0600, "\x7f" "ELF....", 0600},
        {"old program", 0750, "text", 0750},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString target = dir.filePath(QString::number(++n));
        if (c.oldMode >= 0) {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
            old.close();
            ::chmod(QFile::encodeName(target).constData(), static_cast<mode_t>(c.oldMode));
        }
        ASSERT_TRUE(replace(target, c.bytes));
        EXPECT_EQ(readAll(target), c.bytes);
        EXPECT_EQ(modeOf(target) & 07777, c.mode);
    }
    // Exactly five files remain, one per case, so no temporary file is left beside them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 5);
}

TEST(ReplaceFile, ALinkIsReplacedNotFollowed)
{
    QTemporaryDir dir;
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    const QString link = dir.filePath(QStringLiteral("link"));
    QFile f(elsewhere);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    f.close();
    ASSERT_TRUE(QFile::link(elsewhere, link));
    ASSERT_TRUE(replace(link, "new"));
    EXPECT_TRUE(S_ISREG(modeOf(link)));
    EXPECT_EQ(readAll(link), "new");
    EXPECT_EQ(readAll(elsewhere), "keep me");
}

TEST(ReplaceFile, UntilCommitTheTargetStaysAndNothingIsLeft)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("t"));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    {
        ReplaceFile r(target);
        ASSERT_TRUE(r.open());
        ASSERT_TRUE(r.write("new", 3));
        // destroyed without commit
    }
    EXPECT_EQ(readAll(target), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("t")});
    // A folder that cannot take the temporary file: open fails, nothing changes.
    ReplaceFile missing(dir.filePath(QStringLiteral("no/such/folder/t")));
    EXPECT_FALSE(missing.open());
    EXPECT_FALSE(missing.errorString().isEmpty());
}

} // namespace
