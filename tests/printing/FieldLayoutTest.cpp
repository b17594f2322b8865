/*
 * Tests for the per-kind field layout tables, the print settings and the page setup.
 * FieldLayout::load reads the ini file of an envelope kind into a grid of text cells, and
 * GetFieldLayout reads one cell for the kind held in ModMain::get().CurrentKind. LoadPrintSettings
 * gathers the paper offsets, the price pitch, the layout and the sender block. computePageSetup
 * maps a kind and an orientation to a paper, shifts and an optional right edge. Each test builds
 * its own TempProgramFolder before any load, so the loaders read only the files that test wrote.
 */
#include <gtest/gtest.h>

#include "TempProgramFolder.h"

#include "printing/FieldLayout.h"
#include "printing/ModPreviewPrint.h"
#include "printing/PageSetup.h"

#include "shell/ModMain.h"

#include "platform/AnsiCodec.h"

namespace {

// The ini files are stored as ANSI (GBK) bytes, so values holding Chinese text must be encoded
// this way for the reader to return them intact.
QByteArray gbk(const QString& s)
{
    return AnsiCodec::fromUnicode(s);
}

TEST(FieldLayout, RowsByKindAndCellsAsStored)
{
    TempProgramFolder folder;
    // A key "f-p" names field f and property p: "17-11" is read back through at(17,
    // Fld::FldWrapLen), and "0-0" through at(0, Fld::FldFont).
    folder.write(QStringLiteral("ini/EMS.ini"), gbk(QStringLiteral("[Font]\r\n17-11=12.5\r\n0-0=黑体\r\n")));
    // The section is spelled "[font]" here, yet its values are read, so section names are matched
    // without regard to case.
    folder.write(QStringLiteral("ini/C5.ini"), gbk(QStringLiteral("[font]\r\n7-11=3\r\n3-7=1\r\n")));

    // Kind 0 reads EMS.ini and has 18 fields; kind 2 reads C5.ini and has 8.
    const FieldLayout ems = FieldLayout::load(0);
    EXPECT_EQ(ems.fieldCount(), 18);
    EXPECT_EQ(ems.at(17, Fld::FldWrapLen), QStringLiteral("12.5"));
    EXPECT_EQ(ems.at(0, Fld::FldFont), QStringLiteral("黑体"));

    const FieldLayout c5 = FieldLayout::load(2);
    EXPECT_EQ(c5.fieldCount(), 8);
    EXPECT_EQ(c5.at(7, Fld::FldWrapLen), QStringLiteral("3"));
    // C5.ini holds "3-7" but not "3-8", so the character-pitch cell is empty and a neighbouring
    // key is not used in its place.
    EXPECT_EQ(c5.at(3, Fld::FldCharPitch), QString()); // missing "3-8"
    // Field 10 lies past the 8 fields of a standard kind, and reading it gives an empty string
    // instead of an error.
    EXPECT_EQ(c5.at(10, 0), QString());                // EMS-only field on a standard kind

    // A kind outside 0..5 has no file: every cell is "".
    const FieldLayout none = FieldLayout::load(9);
    // With no file the grid still has the 8 fields of a standard kind.
    EXPECT_EQ(none.fieldCount(), 8);
    EXPECT_EQ(none.at(0, 0), QString());
}

// Each load reads the file again, so a value rewritten between two loads (30, then 31.5) is seen
// at once.
TEST(FieldLayout, AnEditShowsOnTheNextLoad)
{
    TempProgramFolder folder;
    folder.write(QStringLiteral("ini/ZL.ini"), "[Font]\r\n2-4=30\r\n");
    EXPECT_EQ(FieldLayout::load(3).at(2, 4), QStringLiteral("30"));
    folder.write(QStringLiteral("ini/ZL.ini"), "[Font]\r\n2-4=31.5\r\n");
    EXPECT_EQ(FieldLayout::load(3).at(2, 4), QStringLiteral("31.5"));
}

TEST(FieldLayout, OneCellOfTheCurrentKind)
{
    TempProgramFolder folder;
    // An upper-case "[FONT]" section is read the same way.
    folder.write(QStringLiteral("ini/EMS.ini"), "[FONT]\r\n16-4=125.2\r\n");
    folder.write(QStringLiteral("ini/B6.ini"), "[Font]\r\n16-4=x\r\n2-8=7.9\r\n");
    ModMain& m = ModMain::get();
    m.CurrentKind = 0;
    // GetFieldLayout follows CurrentKind: with kind 0 it reads EMS.ini, so "2-8", which only
    // B6.ini holds, comes back empty.
    EXPECT_EQ(GetFieldLayout(16, 4), QStringLiteral("125.2"));
    EXPECT_EQ(GetFieldLayout(2, 8), QString());
    m.CurrentKind = 5;
    EXPECT_EQ(GetFieldLayout(2, 8), QStringLiteral("7.9"));
    // Kind 7 has no file, so every cell is empty.
    m.CurrentKind = 7;
    EXPECT_EQ(GetFieldLayout(2, 8), QString());
}

// Each setting falls back on its own: a missing or unparsable Top or Left gives 0, a bad or
// missing price pitch gives 7, and the other settings still load.
TEST(LoadPrintSettings, ReadsEachItemOnItsOwn)
{
    struct Case {
        const char* name;
        QByteArray layout;
        QByteArray option;
        double top, left;
        int pitch;
    };
    const Case cases[] = {
        {"mixed-case section and keys", "[PaperSetting]\r\nTop=1.50\r\nLeft=-2.25\r\n", "[font]\r\ntxtpricespace=8\r\n", 1.5, -2.25, 8},
        {"no PaperSetting section", "[Font]\r\n0-0=x\r\n", "[FONT]\r\nTxtPriceSpace=6.6\r\n", 0, 0, 7},
        {"offsets not numbers", "[papersetting]\r\ntop=-\r\nleft=abc\r\n", "", 0, 0, 7},
        {"price pitch not a number", "[papersetting]\r\ntop=3\r\n", "[font]\r\ntxtpricespace=x\r\n", 3, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempProgramFolder folder;
        folder.write(QStringLiteral("ini/C5.ini"), c.layout);
        folder.write(QStringLiteral("option.ini"), c.option);
        ModMain::get().CurrentKind = 2;
        // CurrentKind 2 makes C5.ini the layout file these cases read.
        const PrintSettings s = ModPreviewPrint::LoadPrintSettings();
        EXPECT_DOUBLE_EQ(s.TopOffset, c.top);
        EXPECT_DOUBLE_EQ(s.LeftOffset, c.left);
        EXPECT_EQ(s.PricePitch, c.pitch);
        EXPECT_EQ(s.Layout.fieldCount(), 8);
        // No database: an empty sender block, nothing thrown.
        for (const QString& v : s.Sender)
            EXPECT_TRUE(v.isEmpty());
    }
}

// Orientation 1 is portrait and 2 is landscape. The expected shifts and edges depend on both the
// kind and the orientation; for example, kind 2 in landscape gives A4 with dTop 48, dLeft -4 and
// an edge at 210.
TEST(PageSetup, ByOrientationAndKind)
{
    using P = PaperChoice;
    const auto L = QPageLayout::Landscape;
    const auto Po = QPageLayout::Portrait;
    struct Case {
        int kind, orientation;
        P paper;
        QPageLayout::Orientation o;
        double dTop, dLeft;
        std::optional<double> edge;
    };
    const Case cases[] = {
        {0, 1, P::A4, Po, 0, 0, std::nullopt},
        // C4 does not fit the portrait custom form: printed as in landscape.
        {1, 1, P::CustomForm, L, 10, -4, 300},
        {2, 1, P::CustomForm, Po, -8, -6, 210},
        {3, 1, P::CustomForm, Po, 0, 0, 210},
        {4, 1, P::CustomForm, Po, 0, 0, 200},
        {5, 1, P::A4, Po, 0, 0, 160},
        {0, 2, P::A4, L, 87, 0, std::nullopt},
        {1, 2, P::CustomForm, L, 10, -4, 300},
        {2, 2, P::A4, L, 48, -4, 210},
        {3, 2, P::A4, L, 98, 0, 210},
        {4, 2, P::A4, L, 106, 0, 200},
        {5, 2, P::A4, L, 81, 0, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " orientation " << c.orientation);
        // The third argument says whether named forms are available. With false, every CustomForm
        // result turns into UserSize, and all other results stay the same.
        const PageSetup s = computePageSetup(c.kind, c.orientation, true);
        EXPECT_EQ(s.paper, c.paper);
        EXPECT_EQ(s.orientation, c.o);
        EXPECT_DOUBLE_EQ(s.dTop, c.dTop);
        EXPECT_DOUBLE_EQ(s.dLeft, c.dLeft);
        EXPECT_EQ(s.rightEdge, c.edge);
        // Without named forms the envelope paper is the user-defined size.
        const PageSetup old = computePageSetup(c.kind, c.orientation, false);
        EXPECT_EQ(old.paper, c.paper == P::CustomForm ? P::UserSize : c.paper);
    }
    // Any other orientation setting changes nothing and keeps no edge.
    for (int kind = 0; kind < 6; ++kind) {
        // Orientation values 0, 3 and -1 fall outside 1 and 2.
        for (int orientation : {0, 3, -1}) {
            const PageSetup s = computePageSetup(kind, orientation, true);
            EXPECT_EQ(s.paper, P::Unchanged);
            EXPECT_EQ(s.dTop, 0);
            EXPECT_EQ(s.dLeft, 0);
            EXPECT_FALSE(s.rightEdge.has_value());
        }
    }
}

} // namespace
