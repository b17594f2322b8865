/*
 * Tests the envelope printing path against a FakePrinterScope that records begun jobs, pages, page
 * layouts and drawn text. Each test gets a temporary program folder with generated layout files,
 * an option file, a fresh database holding one sender row, and ModPrinted's clock fixed, which
 * TearDown clears. A test sets ModMain's kind, orientation and rows through job() and calls
 * ModPreviewPrint::PrintEnvelopes. Where logging matters it goes through printAndLog, which calls
 * ModPrinted::SavePrinted only after a successful print. The test then inspects recorded items,
 * the layouts given to the backend, the dialogs shown and the history table.
 */
#include <gtest/gtest.h>

#include "FakePrinter.h"
#include "TempProgramFolder.h"

#include "printing/ModPreviewPrint.h"
#include "printing/ModPrinted.h"
#include "printing/PrintField.h"

#include "shell/Database.h"
#include "shell/ModMain.h"
#include "shell/SenderStore.h"

#include "platform/Dialogs.h"
#include "platform/ProfileFile.h"

namespace {

// A standard layout: field f in font "f<f>" at X = 10 + f, Y = 20 + f mm; sender company
// right-aligned. badKey names one cell that holds "abc".
QByteArray standardLayout(bool paperSetting, const QString& badKey = QString())
{
    QByteArray out = "[Font]\r\n";
    // Each of eight fields gets twelve keys named field-cell; cell 0 is its font name, cells 4 and
    // 5 its X and Y in mm, and cell 9 is 1 only for field 5.
    for (int f = 0; f < 8; ++f) {
        const QStringList cells = {QStringLiteral("f%1").arg(f), "10", "0", "0", QString::number(10 + f),
                                   QString::number(20 + f), "8", "1", "9", f == 5 ? "1" : "0", "0", "0"};
        for (int p = 0; p < 12; ++p) {
            const QString key = QStringLiteral("%1-%2").arg(f).arg(p);
            // With badKey "1-1", key 1-1 gets "abc" instead of "10"; every other key gets its
            // cell.
            out += QStringLiteral("%1=%2\r\n").arg(key, key == badKey ? QStringLiteral("abc") : cells[p]).toUtf8();
        }
    }
    // Offsets of 1 mm left and 2 mm top; without this section the engine prints at offset zero, as
    // NoPaperSettingPrintsAtOffsetZero checks.
    if (paperSetting)
        out += "[PaperSetting]\r\nLeft=1.00\r\nTop=2.00\r\n";
    return out;
}

QByteArray emsLayout()
{
    // The same cell pattern for eighteen fields, with cell 9 at 0 throughout and zero paper
    // offsets.
    QByteArray out = "[Font]\r\n";
    for (int f = 0; f < 18; ++f) {
        const QStringList cells = {QStringLiteral("f%1").arg(f), "10", "0", "0", QString::number(10 + f),
                                   QString::number(20 + f), "8", "1", "9", "0", "0", "0"};
        for (int p = 0; p < 12; ++p)
            out += QStringLiteral("%1-%2=%3\r\n").arg(f).arg(p).arg(cells[p]).toUtf8();
    }
    return out + "[PaperSetting]\r\nLeft=0\r\nTop=0\r\n";
}

class Engine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The five kinds share one layout; a test needing another rewrites a single file after
        // SetUp.
        for (const char* code : {"C4", "C5", "ZL", "DL", "B6"})
            folder.write(QStringLiteral("ini/%1.ini").arg(QLatin1String(code)), standardLayout(true));
        folder.write(QStringLiteral("ini/EMS.ini"), emsLayout());
        folder.write(QStringLiteral("option.ini"), "[font]\r\ntxtpricespace=7\r\n");
        ModMain& m = ModMain::get();
        m.DbConn = Database::create(folder.file(QStringLiteral("post.mdb")));
        // The sender block is drawn from this row; field 5's expected text is its second entry.
        SenderStore(m.DbConn).save({"寄件地址", "寄件公司", "寄件人", "518057", "0755", "交寄人"});
        // A fixed clock keeps what is printed the same from run to run; TearDown sets it back to
        // null.
        ModPrinted::setClock([] { return QDate(2024, 3, 5); });
    }
    void TearDown() override { ModPrinted::setClock(nullptr); }

    // Each row's company and address carry its index, so items can be found per envelope.
    void job(int kind, int orientation, int rows)
    {
        ModMain& m = ModMain::get();
        m.CurrentKind = kind;
        m.PaperOrientation = orientation;
        PrintRows r;
        for (int i = 0; i < rows; ++i)
            r.append({QStringLiteral("公司%1").arg(i), QStringLiteral("张三"), "经理", "010", "100020", QStringLiteral("地址%1").arg(i), "北京"});
        m.FillPrintJob(r);
        // For an empty job PrintCount is also set to zero, so the engine sees nothing to print.
        if (rows == 0)
            m.PrintCount = 0;
    }
    // As the print commands do: log only what was printed.
    bool printAndLog()
    {
        const bool printed = ModPreviewPrint::PrintEnvelopes();
        if (printed)
            ModPrinted::SavePrinted();
        return printed;
    }
    // Counts the rows in the prnted table, which SavePrinted adds to.
    int historyRows() { return ModMain::get().DbConn->scalar(QStringLiteral("select count(*) from prnted")).toInt(); }
    // Returns the first recorded item in that font, and with that text when text is given; null
    // when none matches. The pointer points into the backend's list and is no longer valid once
    // that list is cleared.
    const RecordingTarget::Item* item(const QString& font, const QString& text = QString())
    {
        for (const auto& i : printer.backend->out.items)
            if (i.font == font && (text.isEmpty() || i.text == text))
                return &i;
        return nullptr;
    }

    TempProgramFolder folder;
    FakePrinterScope printer;
};

TEST_F(Engine, NoRowsNoJob)
{
    job(2, 1, 0);
    EXPECT_FALSE(printAndLog());
    EXPECT_EQ(printer.backend->begins, 0);
    EXPECT_EQ(historyRows(), 0);
    EXPECT_EQ(folder.dialogs().messageCount(), 0);
}

TEST_F(Engine, OneEnvelopeAPage)
{
    job(2, 1, 2);
    EXPECT_TRUE(printAndLog());
    EXPECT_EQ(printer.backend->begins, 1);
    // Two rows give two pages inside one begun job, and two history rows.
    EXPECT_EQ(printer.backend->pages(), 2);
    EXPECT_EQ(historyRows(), 2);
    // C5 portrait: the envelope form, offsets 2 - 8 and 1 - 6, page 0 then page 1.
    const QPageLayout layout = printer.backend->layouts.at(0);
    EXPECT_EQ(layout.pageSize().key(), QStringLiteral("Custom.229.1x324.1mm"));
    EXPECT_EQ(layout.orientation(), QPageLayout::Portrait);
    EXPECT_EQ(layout.margins(), QMarginsF(0, 0, 0, 0));
    const auto* addr0 = item("f1", QStringLiteral("地址0"));
    const auto* addr1 = item("f1", QStringLiteral("地址1"));
    ASSERT_TRUE(addr0 && addr1);
    EXPECT_EQ(addr0->page, 0);
    EXPECT_EQ(addr1->page, 1);
    // Traced: field 1 at X 11 and Y 21 mm gives X = 11 + 1 - 6 = 6 mm and Y = 21 + 2 - 8 = 15 mm,
    // in twips.
    EXPECT_NEAR(addr0->x, static_cast<float>((11 + 1 - 6) * TwipsPerMm), 0.01);
    EXPECT_NEAR(addr0->y, static_cast<float>((21 + 2 - 8) * TwipsPerMm), 0.01);
    // The sender block from the users row; the company right-aligned to 210 mm.
    const auto* company = item("f5");
    ASSERT_TRUE(company);
    EXPECT_EQ(company->text, QStringLiteral("寄件公司"));
    // Right alignment is checked at the text's right end: x plus its measured width must land on
    // 210 mm.
    EXPECT_NEAR(company->x + printer.backend->out.textWidth(company->text), 210 * TwipsPerMm, 0.01);
}

TEST_F(Engine, SameJobTwiceSamePositions)
{
    job(2, 1, 1);
    ASSERT_TRUE(ModPreviewPrint::PrintEnvelopes());
    const auto first = printer.backend->out.items;
    // Cleared between runs, so the second list holds only the second job's items and compares
    // index by index.
    printer.backend->out.items.clear();
    ASSERT_TRUE(ModPreviewPrint::PrintEnvelopes());
    const auto second = printer.backend->out.items;
    ASSERT_EQ(first.size(), second.size());
    ASSERT_FALSE(first.isEmpty());
    for (qsizetype i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].x, second[i].x);
        EXPECT_EQ(first[i].y, second[i].y);
        EXPECT_EQ(first[i].text, second[i].text);
    }
}

TEST_F(Engine, EmsLandscapeMovesEverything87mmDown)
{
    job(0, 1, 1);
    ASSERT_TRUE(ModPreviewPrint::PrintEnvelopes());
    // Field 0's Y in portrait is the baseline for the landscape run on the same kind.
    const double portrait = item("f0")->y;
    EXPECT_EQ(printer.backend->layouts.last().pageSize().id(), QPageSize::A4);
    printer.backend->out.items.clear();
    job(0, 2, 1);
    ASSERT_TRUE(ModPreviewPrint::PrintEnvelopes());
    EXPECT_NEAR(item("f0")->y - portrait, 87 * TwipsPerMm, 0.01);
    EXPECT_EQ(printer.backend->layouts.last().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(printer.backend->layouts.last().pageSize().id(), QPageSize::A4);
}

TEST_F(Engine, C4LandscapeOnTheEnvelopeForm)
{
    job(1, 2, 1);
    ASSERT_TRUE(ModPreviewPrint::PrintEnvelopes());
    const QPageLayout layout = printer.backend->layouts.last();
    EXPECT_EQ(layout.pageSize().key(), QStringLiteral("Custom.229.1x324.1mm"));
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    const auto* company = item("f5");
    // In landscape the right-aligned company ends at 300 mm instead of 210 mm.
    EXPECT_NEAR(company->x + printer.backend->out.textWidth(company->text), 300 * TwipsPerMm, 0.01);
}

TEST_F(Engine, EnvelopePaperOnAPrinterWithoutCustomSizes)
{
    const QPageSize a4(QPageSize::A4);
    const QPageSize envC4(QPageSize::EnvelopeC4);
    const struct {
        const char* name;
        QList<QPageSize> sizes;
        QPageSize::PageSizeId paper;
    } cases[] = {
        {"its own C4 envelope size", {a4, envC4}, QPageSize::EnvelopeC4},
        {"nothing near: the nearest, A4", {a4}, QPageSize::A4},
        {"nothing near: the nearest, B4", {QPageSize(QPageSize::Letter), QPageSize(QPageSize::B4)}, QPageSize::B4},
        {"no sizes listed: A4", {}, QPageSize::A4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePrinterScope scope;
        // With custom off and only the listed sizes, the engine must choose among them. It takes a
        // C4 envelope when one is listed, otherwise the nearest size, and A4 when none is listed.
        scope.backend->custom = false;
        scope.backend->sizes[QStringLiteral("Office")] = c.sizes;
        job(1, 2, 2);
        ASSERT_TRUE(ModPreviewPrint::PrintEnvelopes());
        ASSERT_EQ(scope.backend->layouts.size(), 1);
        EXPECT_EQ(scope.backend->layouts[0].pageSize().id(), c.paper);
        EXPECT_EQ(scope.backend->layouts[0].orientation(), QPageLayout::Landscape);
        EXPECT_EQ(scope.backend->pages(), 2);
        // The user is told before the job when the envelope's paper cannot be had.
        const bool near = c.paper == QPageSize::EnvelopeC4;
        EXPECT_EQ(folder.dialogs().messageCount(), near ? 0 : 1);
        if (!near) {
            const QString text = folder.dialogs().lastMessage()->text;
            EXPECT_TRUE(text.contains(QStringLiteral("打印机“Office”不能使用信封的纸张"))) << qPrintable(text);
            EXPECT_TRUE(text.contains(QPageSize(c.paper).name())) << qPrintable(text);
        }
        // The dialogs belong to the fixture's folder and outlive each case, so they are cleared
        // for the next count.
        folder.dialogs().shown.clear();
    }
}

TEST_F(Engine, ASwitchedPrinterDoesNotInheritTheEnvelopeForm)
{
    // Office takes custom sizes; Lobby only its own.
    const struct {
        const char* name;
        QList<QPageSize> lobby;
        QPageSize::PageSizeId paper;
        int messages;
    } cases[] = {
        {"Lobby has A4 only", {QPageSize(QPageSize::A4)}, QPageSize::A4, 1},
        {"Lobby has a C4 envelope", {QPageSize(QPageSize::A4), QPageSize(QPageSize::EnvelopeC4)}, QPageSize::EnvelopeC4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePrinterScope scope;
        scope.backend->names = {QStringLiteral("Office"), QStringLiteral("Lobby")};
        // Lobby refuses custom sizes while Office takes them.
        scope.backend->noCustom = {QStringLiteral("Lobby")};
        scope.backend->sizes[QStringLiteral("Lobby")] = c.lobby;
        AppPrinter& printer = AppPrinter::instance();
        folder.dialogs().shown.clear();
        for (int kind : {3, 1}) { // ZL portrait, C4 landscape
            SCOPED_TRACE(kind);
            ASSERT_TRUE(printer.setCurrentPrinter(QStringLiteral("Office")));
            job(kind, kind == 3 ? 1 : 2, 1);
            ASSERT_TRUE(ModPreviewPrint::PrintEnvelopes());
            EXPECT_EQ(scope.backend->layouts.last().pageSize().key(), QStringLiteral("Custom.229.1x324.1mm"));
            // After Office used the custom envelope form, Lobby must choose from its own sizes
            // rather than carry that form over. It shows one message only when no C4 envelope is
            // among them.
            ASSERT_TRUE(printer.setCurrentPrinter(QStringLiteral("Lobby")));
            folder.dialogs().shown.clear();
            ASSERT_TRUE(ModPreviewPrint::PrintEnvelopes());
            EXPECT_EQ(scope.backend->layouts.last().pageSize().id(), c.paper);
            EXPECT_EQ(folder.dialogs().messageCount(), c.messages);
        }
    }
}

TEST_F(Engine, NoPrinterOneMessageNoHistory)
{
    // With no names the backend offers no printer at all.
    printer.backend->names.clear();
    job(2, 1, 3);
    EXPECT_FALSE(printAndLog());
    ASSERT_EQ(folder.dialogs().messageCount(), 1);
    EXPECT_EQ(folder.dialogs().lastMessage()->text, QStringLiteral("没有正确安装打印机"));
    EXPECT_EQ(folder.dialogs().lastMessage()->title, QStringLiteral("提示"));
    EXPECT_EQ(folder.dialogs().lastMessage()->icon(), MsgBox::Exclamation);
    EXPECT_EQ(printer.backend->begins, 0);
    EXPECT_EQ(historyRows(), 0);
}

TEST_F(Engine, AJobThatCannotStartIsNotLogged)
{
    // A failing begin yields one message and no history row, since printAndLog logs only a
    // successful print.
    printer.backend->failBegin = true;
    job(3, 1, 2);
    EXPECT_FALSE(printAndLog());
    EXPECT_EQ(folder.dialogs().messageCount(), 1);
    EXPECT_EQ(historyRows(), 0);
}

TEST_F(Engine, NoPaperSettingPrintsAtOffsetZero)
{
    folder.write(QStringLiteral("ini/ZL.ini"), standardLayout(false));
    job(3, 1, 1);
    ASSERT_TRUE(ModPreviewPrint::PrintEnvelopes());
    ASSERT_TRUE(item("f0"));
    // With no PaperSetting section, field 0 lands at its raw 10 and 20 mm.
    EXPECT_NEAR(item("f0")->x, static_cast<float>(10 * TwipsPerMm), 0.01);
    EXPECT_NEAR(item("f0")->y, static_cast<float>(20 * TwipsPerMm), 0.01);
    EXPECT_EQ(printer.backend->out.items.size(), 1 + 1 + 6 + 2 + 1 + 2 + 6);
}

TEST_F(Engine, OneBadCellTheOthersStillDrawn)
{
    // Cell 1 of field 1 holds "abc": field 1 is left out while fields 0 and 7 are still drawn.
    folder.write(QStringLiteral("ini/DL.ini"), standardLayout(true, QStringLiteral("1-1")));
    job(4, 1, 1);
    ASSERT_TRUE(ModPreviewPrint::PrintEnvelopes());
    EXPECT_EQ(item("f1"), nullptr);
    EXPECT_TRUE(item("f0"));
    EXPECT_TRUE(item("f7", QStringLiteral("7")));
}

TEST_F(Engine, OtherOrientationSettingKeepsPaperAndNoRightEdge)
{
    job(3, 2, 1);
    ASSERT_TRUE(ModPreviewPrint::PrintEnvelopes());
    const QPageLayout before = printer.backend->layouts.last();
    printer.backend->out.items.clear();
    job(3, 0, 1);
    ASSERT_TRUE(ModPreviewPrint::PrintEnvelopes());
    // Orientation 0 leaves the layout from the previous landscape job unchanged.
    EXPECT_EQ(printer.backend->layouts.last(), before);
    // Stored offsets only, and the right-aligned company falls back to its X.
    EXPECT_NEAR(item("f5")->x, static_cast<float>((15 + 1) * TwipsPerMm), 0.01);
    EXPECT_NEAR(item("f5")->y, static_cast<float>((25 + 2) * TwipsPerMm), 0.01);
}

} // namespace

namespace {
// A layout value or a stored paper offset no envelope can hold stops the job before the paper is
// set or anything printed or logged, naming the field or box. The same layout value in a field
// that does not print is no hindrance.
TEST_F(Engine, AFieldNoEnvelopeCanHoldIsNotPrintedAsSuccess)
{
    // Each case overwrites one key of a fresh C5 layout. printed says whether the job must go
    // through, and named is the field or box that the message must name along with the value.
    const struct {
        const char* section;
        const char* key;
        const char* value;
        bool printed;
        const char* named;
    } cases[] = {
        {"Font", "1-4", "1000000000", false, "收信人地址"},
        {"Font", "1-4", "-325", false, "收信人地址"},
        {"Font", "0-5", "700", false, "收信人单位"},
        {"Font", "2-1", "0", false, "收信人姓名"},
        {"Font", "2-1", "99999", false, "收信人姓名"},
        {"Font", "1-11", "400", false, "收信人地址"},
        {"Font", "1-4", "-324", true, ""},
        {"Font", "2-1", "200", true, ""},
        {"PaperSetting", "Top", "99999", false, "上边距"},
        {"PaperSetting", "Left", "1-2", false, "左边距"},
        {"PaperSetting", "Left", "-324.2", false, "左边距"},
        {"PaperSetting", "Top", "-", false, "上边距"},
        {"PaperSetting", "Top", "324.1", true, ""},
        {"PaperSetting", "Left", "-3.50", true, ""},
        {"PaperSetting", "Left", "", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.key + "=" + c.value);
        const QString file = folder.file(QStringLiteral("ini/C5.ini"));
        // Rewritten each case, so a previous case's value does not carry over.
        folder.write(QStringLiteral("ini/C5.ini"), standardLayout(true));
        ASSERT_TRUE(ProfileFile::writeString(c.section, c.key, c.value, file));
        job(2, 1, 1);
        // Counters and the page layout are taken before printing, so each case checks only its own
        // differences.
        const int begins = printer.backend->begins;
        const int logged = historyRows();
        const int messages = folder.dialogs().messageCount();
        const QPageLayout paper = AppPrinter::instance().pageLayout();
        EXPECT_EQ(printAndLog(), c.printed);
        EXPECT_EQ(printer.backend->begins - begins, c.printed ? 1 : 0);
        EXPECT_EQ(historyRows() - logged, c.printed ? 1 : 0);
        EXPECT_EQ(folder.dialogs().messageCount() - messages, c.printed ? 0 : 1);
        if (!c.printed) {
            const QString text = folder.dialogs().lastMessage()->text;
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.named)) && text.contains(QString::fromUtf8(c.value)))
                << qPrintable(text);
            // A refused job leaves the page layout as it was before the attempt.
            EXPECT_TRUE(AppPrinter::instance().pageLayout() == paper);
        }
        // Only layout cases get a second run; a paper offset has no field to switch off.
        if (QLatin1String(c.section) == QLatin1String("Font")) {
            // Not printed: the field does not hinder the job.
            ASSERT_TRUE(ProfileFile::writeString("Font", QStringLiteral("%1-7").arg(QLatin1Char(c.key[0])), "0", file));
            EXPECT_TRUE(printAndLog());
        }
    }
}
} // namespace
