/*
 * Checks the envelope lookups, FieldOfCaption, FileInFolder and TrimNull, the version text, and
 * ModMain::FillPrintJob.
 */
#include <gtest/gtest.h>

#include "TempProgramFolder.h"
#include "shell/AppVersion.h"
#include "shell/ModMain.h"
#include "shell/modFunction.h"

TEST(EnvelopeKinds, Table)
{
    struct Row { int kind; const char* code; const char* name; const char* box; int fields; };
    // Kinds -1 and 6 lie on each side of the kinds 0 to 5, and for them every lookup is empty or
    // 0.
    const Row rows[] = {
        {-1, "", "", "", 0},
        {0, "EMS", "特快专递信封", "特快专递信封", 18},
        {1, "C4", "C4号标准信封", "C4号信封", 8},
        {2, "C5", "C5号标准信封", "C5号信封", 8},
        {3, "ZL", "ZL号标准信封", "ZL号信封", 8},
        {4, "DL", "DL号标准信封", "DL号信封", 8},
        {5, "B6", "B6号标准信封", "B6号信封", 8},
        {6, "", "", "", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        EXPECT_EQ(EnvelopeCode(r.kind), QString::fromUtf8(r.code));
        EXPECT_EQ(EnvelopeName(r.kind), QString::fromUtf8(r.name));
        EXPECT_EQ(EnvelopeBoxText(r.kind), QString::fromUtf8(r.box));
        EXPECT_EQ(EnvelopeFieldCount(r.kind), r.fields);
        // Only a kind that has fields has a layout file.
        EXPECT_EQ(EnvelopeLayoutFile(r.kind).has_value(), r.fields > 0);
        if (r.fields > 0) {
            // The box text leads back to its own kind.
            EXPECT_EQ(EnvelopeKindOfBoxText(QString::fromUtf8(r.box)), r.kind);
            EXPECT_TRUE(EnvelopeLayoutFile(r.kind)->endsWith("/ini/" + QString::fromUtf8(r.code) + ".ini"));
            EXPECT_TRUE(EnvelopePictureFile(r.kind)->endsWith("/pic/" + QString::fromUtf8(r.code) + ".jpg"));
        }
    }
    // Unknown box text gives no kind at all.
    EXPECT_FALSE(EnvelopeKindOfBoxText("foo").has_value());
}

TEST(FieldOfCaption, OnlyTheFiveCaptionsMapToColumns)
{
    // Only an exact caption maps to its column: "城市 " with a trailing blank, an empty caption and
    // any other caption all give "id".
    const std::pair<const char*, const char*> rows[] = {
        {"单位", "post_unit"}, {"姓名", "post_name"}, {"地址", "post_addr"}, {"邮编", "post_code"},
        {"城市", "post_city"}, {"职务", "id"}, {"", "id"}, {"城市 ", "id"}, {"电话", "id"},
    };
    for (auto [caption, column] : rows)
        EXPECT_EQ(FieldOfCaption(QString::fromUtf8(caption)), QString::fromUtf8(column)) << caption;
}

TEST(FileInFolder, FindsFilesOnly)
{
    TempProgramFolder folder;
    folder.write("post.mdb", "x");
    EXPECT_TRUE(FileInFolder(folder.path(), "post.mdb"));
    EXPECT_TRUE(FileInFolder(folder.path() + "/", "post.mdb"));
    EXPECT_TRUE(FileInFolder(folder.path() + "\\", "post.mdb"));
    // "." and ".." name folders, not files.
    EXPECT_FALSE(FileInFolder(folder.path(), "."));
    EXPECT_FALSE(FileInFolder(folder.path(), ".."));
    EXPECT_FALSE(FileInFolder(folder.path(), "missing.mdb"));
    // A wildcard is taken as a literal name and is not matched against files.
    EXPECT_FALSE(FileInFolder(folder.path(), "*.mdb"));
    // TrimNull cuts at the first NUL and changes its argument in place, as the check on s shows.
    QString s = QStringLiteral("abc") + QChar(0) + QStringLiteral("def");
    EXPECT_EQ(TrimNull(s), "abc");
    EXPECT_EQ(s, "abc");
}

TEST(AppVersion, LegacyText)
{
    // The text is major, a dot, minor, then patch in decimal with no padding: (1,2,13) gives
    // "1.213" and (6,0,12) gives "6.012".
    EXPECT_EQ(AppVersion::legacyText(6, 0, 5), "6.05");
    EXPECT_EQ(AppVersion::legacyText(6, 1, 0), "6.10");
    EXPECT_EQ(AppVersion::legacyText(1, 2, 13), "1.213");
    EXPECT_EQ(AppVersion::legacyText(6, 0, 12), "6.012");
    EXPECT_EQ(AppVersion::legacyText(10, 2, 0), "10.20");
    EXPECT_EQ(AppVersion::text(), "6.05");
}

TEST(PrintJob, AFillerWithNoRowsKeepsTheOldRowsAndCountsZero)
{
    TempProgramFolder folder;
    ModMain& m = ModMain::get();
    m.FillPrintJob({{"a", "b", "c", "d", "e", "f", "g", "1"}, {"h", "i", "j", "k", "l", "m", "n", "2"}});
    EXPECT_EQ(m.PrintCount, 2);
    // An empty fill sets PrintCount to 0 but leaves the rows already in PrintJob.
    m.FillPrintJob({});
    EXPECT_EQ(m.PrintCount, 0);
    EXPECT_EQ(m.PrintJob.size(), 2);
    // Id is the eighth value of the second row given above.
    EXPECT_EQ(m.PrintJob[1][JobColumn::Id], "2");

    PrintRows many;
    // 40000 lies above the 32767 that a signed 16-bit count can hold.
    for (int i = 0; i < 40000; ++i)
        many.append(QStringList(7, QString::number(i)));
    m.FillPrintJob(std::move(many));
    EXPECT_EQ(m.PrintCount, 40000);
    EXPECT_TRUE(m.IsNT);
    EXPECT_EQ(m.EmsExtra.size(), 13u);
}
