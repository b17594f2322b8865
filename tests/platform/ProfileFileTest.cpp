/*
 * Tests ProfileFile, which reads and rewrites named sections and keys in ini-style files on disk.
 * The tests check that changing one key leaves comments, blank lines and each file's line ends as
 * they were, and that names match without regard to case. Values come back trimmed and unquoted,
 * and bad names and line breaks in values can never add keys. The batch calls writeStrings and
 * getStrings must give exactly what one call per key gives.
 */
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
    // Section ONE and key Y match [one] and y written in other case. Only the value changes, and
    // the stored names keep their own case.
    writeAll(path, "; comment\r\n[one]\r\nx=1\r\ny=2\r\n\r\n[two]\r\nz=3\r\n");
    ASSERT_TRUE(ProfileFile::writeString("ONE", "Y", "20", path));
    EXPECT_EQ(readAll(path), QByteArray("; comment\r\n[one]\r\nx=1\r\ny=20\r\n\r\n[two]\r\nz=3\r\n"));
    ASSERT_TRUE(ProfileFile::writeString("one", "w", "new", path));
    // A new key in an existing section goes after that section's last key, before the blank line
    // that ends it.
    EXPECT_EQ(readAll(path), QByteArray("; comment\r\n[one]\r\nx=1\r\ny=20\r\nw=new\r\n\r\n[two]\r\nz=3\r\n"));
    ASSERT_TRUE(ProfileFile::writeString("three", "k", "v", path));
    // A section that does not exist is added at the end after a blank line, with the file's CRLF
    // line ends.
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
    // A file that did not exist is written with CRLF, while the LF file above keeps LF for the
    // line it gains.
    EXPECT_EQ(readAll(fresh), QByteArray("[s]\r\nk=v\r\n"));
}

TEST(ProfileFile, ReadsTrimmedUnquotedValuesWithoutRegardToCase)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    // The spaces around the value and the double quotes around 3 are removed on read, and a
    // section that is not there gives the default.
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
    // The CR and LF are dropped from the value, so its rest stays inside k instead of starting a
    // key named evil.
    EXPECT_EQ(ProfileFile::getString("s", "k", "", path), "aevil=1");
    // Names that could break the file's layout are refused: an = in a key, a ] in a section, and
    // an empty section.
    EXPECT_FALSE(ProfileFile::writeString("s", "a=b", "1", path));
    EXPECT_FALSE(ProfileFile::writeString("s]x", "a", "1", path));
    EXPECT_FALSE(ProfileFile::writeString("", "a", "1", path));
}

TEST(ProfileFile, WritingIntoAMissingFolderFails)
{
    QTemporaryDir dir;
    EXPECT_FALSE(ProfileFile::writeString("s", "k", "v", dir.filePath("no/such/a.ini")));
}

TEST(ProfileFile, ManyKeysInOneWriteLeaveTheFileAsOneByOne)
{
    // Existing keys in other case, new keys, new sections, a section twice in the batch,
    // LF and CRLF files, a missing file, a file without a final line end, GBK values.
    const QList<ProfileFile::Entry> entries = {
        {"Font", "0-0", QStringLiteral("宋体")}, {"font", "0-1", "12"},     {"Font", "17-11", ""},
        {"PaperSetting", "Left", "1.5"},        {"new", "k", "v\r\nx=1"}, {"FONT", "0-0", QStringLiteral("黑体")},
        {"sort", "name", QStringLiteral("单位")},
    };
    const QByteArray starts[] = {
        QByteArray(),
        "[Font]\r\n0-0=x\r\n0-1 = 9\r\n\r\n[PaperSetting]\r\nleft=0\r\nTop=2\r\n",
        "; kept\n[font]\n0-1=9\n[other]\na=1",
        "[sort]\r\nvalue=1\r\n",
    };
    QTemporaryDir dir;
    int n = 0;
    for (const QByteArray& start : starts) {
        SCOPED_TRACE(start.constData());
        const QString one = dir.filePath(QStringLiteral("one%1.ini").arg(n));
        const QString many = dir.filePath(QStringLiteral("many%1.ini").arg(n++));
        // isNull rather than isEmpty marks the case where neither file is made, so the writers
        // must create it.
        if (!start.isNull()) {
            writeAll(one, start);
            writeAll(many, start);
        }
        for (const auto& e : entries)
            ASSERT_TRUE(ProfileFile::writeString(e.section, e.key, e.value, one));
        ASSERT_TRUE(ProfileFile::writeStrings(entries, many));
        // The file written one key at a time is the reference. The batch must give the same bytes,
        // including the last of the three writes to the Font key 0-0 winning.
        EXPECT_EQ(readAll(many), readAll(one));
        EXPECT_EQ(ProfileFile::getString("font", "0-0", "", many), QStringLiteral("黑体"));
    }
    // A bad name anywhere in the batch writes nothing.
    const QString kept = dir.filePath("many1.ini");
    const QByteArray before = readAll(kept);
    // The first entry is valid, but because the second is refused, nothing at all is written.
    EXPECT_FALSE(ProfileFile::writeStrings({{"Font", "0-0", "a"}, {"Font", "a=b", "c"}}, kept));
    EXPECT_EQ(readAll(kept), before);
}

// Many keys in one read give what one read per key gives, and say which keys the file has.
TEST(ProfileFile, ManyKeysInOneReadMatchOneReadPerKey)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.snf");
    // The text is encoded with AnsiCodec::fromUnicode. The value of 0-0 must come back equal to
    // the original text.
    writeAll(path, AnsiCodec::fromUnicode(QString::fromUtf8("[Other]\r\n0-0=elsewhere\r\n[ FONT ]\r\n0-0 = 宋体 \r\n"
                                                           "0-1='12'\r\nA-b=x\r\n0-0=second\r\n0-2=\r\n"
                                                           "; 0-3=comment\r\n0-4=")
                                         + QString(300, QLatin1Char('9'))
                                         + QStringLiteral("\r\n[Next]\r\n0-5=later\r\n")));
    // a-B matches A-b in other case. 0-3 appears only inside a comment and 0-5 only in a later
    // section, so both are reported as not found.
    const QStringList keys = {"0-0", "0-1", "a-B", "0-2", "0-3", "0-4", "0-5"};
    QList<bool> found;
    // With 128 passed as the limit, the 300-character value of 0-4 comes back with 127 characters,
    // and getString gives the same for it.
    const auto many = ProfileFile::getStrings("font", keys, path, 128, &found);
    ASSERT_TRUE(many);
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ(many->at(i), ProfileFile::getString("font", keys[i], "", path)) << keys[i].toStdString();
    EXPECT_EQ(found, (QList<bool>{true, true, true, true, false, true, false}));
    // The first 0-0 in the section wins over the later duplicate, and [ FONT ] matches font
    // despite the spaces inside the brackets.
    EXPECT_EQ(many->at(0), QString::fromUtf8("宋体"));
    EXPECT_EQ(many->at(5).size(), 127);
    // A missing section or a missing file makes the result test false, rather than giving a list
    // of empty strings.
    EXPECT_FALSE(ProfileFile::getStrings("missing", keys, path));
    EXPECT_FALSE(ProfileFile::getStrings("font", keys, dir.filePath("none.snf")));
}
