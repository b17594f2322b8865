#include <gtest/gtest.h>

#include "platform/FileLock.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

TEST(FileLock, OneHolderAtATimeUntilItLetsGo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("envprint.lock"));
    FileLock first;
    ASSERT_EQ(first.tryLock(path), FileLock::Result::Held);

    FileLock second;
    EXPECT_EQ(second.tryLock(path), FileLock::Result::Busy);
    EXPECT_FALSE(second.held());
    EXPECT_FALSE(FileLock::isFree(path));
    EXPECT_FALSE(FileLock::removeIfFree(path));
    EXPECT_TRUE(QFile::exists(path));

    first.release();
    EXPECT_TRUE(FileLock::isFree(path));
    EXPECT_EQ(second.tryLock(path), FileLock::Result::Held);
    // Moved, the lock stays held.
    FileLock moved = std::move(second);
    EXPECT_TRUE(moved.held());
    EXPECT_FALSE(FileLock::isFree(path));
}

TEST(FileLock, AProgramStartedMeanwhileDoesNotKeepIt)
{
    // envprint starts update, which outlives it: the lock must not live on in update.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("envprint.lock"));
    FileLock lock;
    ASSERT_EQ(lock.tryLock(path), FileLock::Result::Held);
    QProcess child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("10")});
    ASSERT_TRUE(child.waitForStarted());
    lock.release();
    EXPECT_TRUE(FileLock::isFree(path));
    child.kill();
    child.waitForFinished();
}

TEST(FileLock, CreateMakesOnlyANewFile)
{
    QTemporaryDir dir;
    const QString taken = dir.filePath(QStringLiteral("post.mdb.tmpAb3dE9"));
    {
        QFile f(taken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("someone's");
    }
    const QString link = dir.filePath(QStringLiteral("post.mdb.tmpLink01"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere")), link));
    const struct {
        const char* what;
        QString path;
        FileLock::Result result;
    } cases[] = {
        {"a file that exists", taken, FileLock::Result::Failed},
        {"a link to where nothing is yet", link, FileLock::Result::Failed},
        {"a new name", dir.filePath(QStringLiteral("post.mdb.tmpNew001")), FileLock::Result::Held},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FileLock lock;
        EXPECT_EQ(lock.create(c.path), c.result);
    }
    EXPECT_EQ(readAll(taken), QByteArray("someone's"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("elsewhere"))));
    // A file no one holds goes; one that is held stays.
    EXPECT_TRUE(FileLock::removeIfFree(taken));
    EXPECT_FALSE(QFile::exists(taken));
}

} // namespace
