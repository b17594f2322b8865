/*
 * Checks how clsINI reads and writes values in ini files under a temporary program folder: length
 * limits, trimming, missing entries, matching sections and keys whatever their case, GBK bytes on
 * disk, both path separators and WriteIniMany. It also checks that ReadInt falls back to its
 * default, and that the shipped option.ini reads back and has only CRLF line ends.
 */
#include <gtest/gtest.h>

#include "TempProgramFolder.h"
#include "platform/AnsiCodec.h"
#include "shell/clsINI.h"

#include <QFile>

TEST(clsINI, EdgeCases)
{
    TempProgramFolder folder;
    clsINI ini;
    const QString file = folder.file("option.ini");

    // 200 characters: 128 stored, 127 read back.
    ini.WriteIni("s", "long", QString(200, QLatin1Char('x')), file);
    // The file keeps the first 128 of the 200 characters, but ReadIni gives back one fewer, so a
    // read is limited to 127.
    EXPECT_TRUE(folder.read("option.ini").contains("long=" + QByteArray(128, 'x') + "\r\n"));
    EXPECT_EQ(ini.ReadIni("s", "long", file), QString(127, QLatin1Char('x')));

    // 100 Chinese characters: 63 come back, no half character.
    ini.WriteIni("s", "cn", QString(100, QChar(0x4E2D)), file);
    // Each of these characters takes two GBK bytes, so 63 of them are 126 bytes; a 64th would end
    // half inside the 127 that a read keeps.
    EXPECT_EQ(ini.ReadIni("s", "cn", file), QString(63, QChar(0x4E2D)));

    // Blanks are trimmed.
    ini.WriteIni("s", "blank", "  x  ", file);
    // The surrounding blanks stay in the file (see many.ini below), so the trimming happens on
    // read.
    EXPECT_EQ(ini.ReadIni("s", "blank", file), "x");

    // Missing file, section, key.
    EXPECT_EQ(ini.ReadIni("s", "k", folder.file("none.ini")), "");
    // Reading from a missing file must not create it.
    EXPECT_FALSE(QFile::exists(folder.file("none.ini")));
    EXPECT_EQ(ini.ReadIni("nosection", "k", file), "");
    EXPECT_EQ(ini.ReadIni("s", "nokey", file), "");

    // One setting whatever the spelling: no second section.
    EXPECT_TRUE(ini.WriteIni("Proxy", "ProxyState", "1", file));
    EXPECT_TRUE(ini.WriteIni("proxy", "proxystate", "0", file));
    EXPECT_EQ(ini.ReadIni("PROXY", "PROXYSTATE", file), "0");
    EXPECT_EQ(folder.read("option.ini").count("[Proxy]"), 1);
    EXPECT_EQ(folder.read("option.ini").toLower().count("[proxy]"), 1);

    // A Chinese value lands on disk as GBK bytes.
    ini.WriteIni("sort", "name", QStringLiteral("城市"), file);
    // The bytes are the value's GBK encoding, followed by CRLF.
    EXPECT_TRUE(folder.read("option.ini").contains(QByteArray("name=\xB3\xC7\xCA\xD0\r\n")));

    // Both spellings of the path name one file.
    ini.WriteIni("Autosave", "PrintOrientation", "2", folder.path() + "\\option.ini");
    EXPECT_EQ(ini.ReadIni("Autosave", "PrintOrientation", folder.path() + "/option.ini"), "2");

    // Many keys in one write store each as a write of its own would.
    const QString many = folder.file("many.ini");
    ASSERT_TRUE(ini.WriteIniMany({{"s", "long", QString(200, QLatin1Char('x'))}, {"S", "blank", "  x  "}}, many));
    // The "S" entry joins the "[s]" section that was written first, the long value is cut to 128
    // as in a single write, and the blanks are stored untouched.
    EXPECT_EQ(folder.read("many.ini"), "[s]\r\nlong=" + QByteArray(128, 'x') + "\r\nblank=  x  \r\n");
}

TEST(clsINI, NumericSettingsFallBackToTheirDefaults)
{
    TempProgramFolder folder;
    clsINI ini;
    const QString file = folder.file("option.ini");
    folder.write("option.ini", "[sort]\r\nvalue=abc\r\n[Autosave]\r\nsave=1\r\nPrintOrientation=2.0\r\n");
    // "abc" is no number, so the default 0 comes back.
    EXPECT_EQ(ini.ReadInt("sort", "value", file, 0), 0);
    EXPECT_EQ(ini.ReadInt("Autosave", "save", file, 0), 1);
    // "2.0" reads as 2 and does not fall back to the default 1.
    EXPECT_EQ(ini.ReadInt("Autosave", "PrintOrientation", file, 1), 2);
    // A missing section also gives the default.
    EXPECT_EQ(ini.ReadInt("Envelope", "ExcelCol", file, 1), 1);
}

TEST(clsINI, ShippedOptionsAreGbkWithCrlf)
{
    TempProgramFolder folder;
    ASSERT_TRUE(folder.copyFromBuild("option.ini"));
    clsINI ini;
    const QString file = folder.file("option.ini");
    EXPECT_EQ(ini.ReadIni("sort", "name", file), QStringLiteral("单位"));
    EXPECT_EQ(ini.ReadInt("Autosave", "PrintOrientation", file, 0), 1);
    // Removing every CRLF leaves no '\n' only when the file has no bare LF line ends.
    EXPECT_FALSE(folder.read("option.ini").replace("\r\n", "").contains('\n'));
}
