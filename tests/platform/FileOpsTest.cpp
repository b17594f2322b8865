/*
 * Exercises FileOps::copyFile in a temporary folder, with a ScriptedDialogs object installed as
 * the global Dialogs so that the overwrite question is answered from a queued reply and counted.
 * The steps run in order and share the target file. A missing source fails, a copy creates the
 * missing folders, an Ask overwrite answered No keeps the old bytes, Silent overwrites, and
 * copying a file onto itself is reported done.
 */
#include <gtest/gtest.h>

#include "platform/Dialogs.h"
#include "platform/ScriptedDialogs.h"
#include "platform/FileOps.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
QByteArray get(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(FileOps, CopyResults)
{
    QTemporaryDir dir;
    auto dialogs = std::make_shared<ScriptedDialogs>();
    Dialogs::setInstance(dialogs);
    const QString src = dir.filePath("a.bin");
    const QString dst = dir.filePath("sub/dir/b.bin");
    put(src, "new");

    EXPECT_EQ(FileOps::copyFile(dir.filePath("missing"), dst), FileOps::CopyResult::Failed);
    EXPECT_EQ(FileOps::copyFile(src, dst), FileOps::CopyResult::Done); // folders created
    EXPECT_EQ(get(dst), QByteArray("new"));

    put(dst, "old");
    // The one queued No answers the single question that Ask raises. The count staying at 1 after
    // the Silent copy shows that Silent never asks.
    dialogs->messageAnswers = {MsgBox::No};
    EXPECT_EQ(FileOps::copyFile(src, dst, FileOps::Overwrite::Ask), FileOps::CopyResult::Declined);
    EXPECT_EQ(get(dst), QByteArray("old"));
    EXPECT_EQ(dialogs->messageCount(), 1);

    EXPECT_EQ(FileOps::copyFile(src, dst, FileOps::Overwrite::Silent), FileOps::CopyResult::Done);
    EXPECT_EQ(get(dst), QByteArray("new"));
    EXPECT_EQ(dialogs->messageCount(), 1);

    EXPECT_EQ(FileOps::copyFile(src, src), FileOps::CopyResult::Done); // onto itself: nothing to do
    EXPECT_EQ(get(src), QByteArray("new"));
    // Clears the global instance so that later tests do not get the scripted dialogs.
    Dialogs::setInstance(nullptr);
}
