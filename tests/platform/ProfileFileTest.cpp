#include <gtest/gtest.h>

#include "platform/AnsiCodec.h"
#include "platform/ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

TEST(ProfileFile, RewritingOneKeyKeepsTheRestOfTheFileAndItsLineEnds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    writeAll(path, "; comment\r\n[one]\r\nx=1\r\ny=2\r\n\r\n[two]\r\nz=3\r\n");
    ASSERT_TRUE(ProfileFile::writeString("ONE", "Y", "20", path));
    EXPECT_EQ(readAll(path), QByteArray("; comment\r\n[one]\r\nx=1\r\ny=20\r\n\r\n[two]\r\nz=3\r\n"));
    ASSERT_TRUE(ProfileFile::writeString("one", "w", "new", path));
    EXPECT_EQ(readAll(path), QByteArray("; comment\r\n[one]\r\nx=1\r\ny=20\r\nw=new\r\n\r\n[two]\r\nz=3\r\n"));
    ASSERT_TRUE(ProfileFile::writeString("three", "k", "v", path));
    EXPECT_TRUE(readAll(path).endsWith("z=3\r\n\r\n[three]\r\nk=v\r\n"));
}

TEST(ProfileFile, LfFilesStayLfAndNewFilesAreCrlf)
{
    QTemporaryDir dir;
    const QString lf = dir.filePath("lf.ini");
    writeAll(lf, "[s]\nk=1\n");
    ASSERT_TRUE(ProfileFile::writeString("s", "j", "2", lf));
    EXPECT_EQ(readAll(lf), QByteArray("[s]\nk=1\nj=2\n"));
    const QString fresh = dir.filePath("new.ini");
    ASSERT_TRUE(ProfileFile::writeString("s", "k", "v", fresh));
    EXPECT_EQ(readAll(fresh), QByteArray("[s]\r\nk=v\r\n"));
}

TEST(ProfileFile, ReadsTrimmedUnquotedValuesWithoutRegardToCase)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    writeAll(path, "[PaperSetting]\r\nLeft =  12.5  \r\nTop=\"3\"\r\n");
    EXPECT_EQ(ProfileFile::getString("papersetting", "left", "", path), "12.5");
    EXPECT_EQ(ProfileFile::getString("PAPERSETTING", "TOP", "", path), "3");
    EXPECT_EQ(ProfileFile::getString("x", "left", "dflt", path), "dflt");
}

TEST(ProfileFile, LineBreaksInValuesCannotMakeNewKeysAndBadNamesAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    ASSERT_TRUE(ProfileFile::writeString("s", "k", "a\r\nevil=1", path));
    EXPECT_EQ(ProfileFile::getString("s", "evil", "", path), "");
    EXPECT_EQ(ProfileFile::getString("s", "k", "", path), "aevil=1");
    EXPECT_FALSE(ProfileFile::writeString("s", "a=b", "1", path));
    EXPECT_FALSE(ProfileFile::writeString("s]x", "a", "1", path));
    EXPECT_FALSE(ProfileFile::writeString("", "a", "1", path));
}

TEST(ProfileFile, WritingIntoAMissingFolderFails)
{
    QTemporaryDir dir;
    EXPECT_FALSE(ProfileFile::writeString("s", "k", "v", dir.filePath("no/such/a.ini")));
}
