/*
 * Tests the table printout of modListPrint. draw lays a TableSnapshot out on a RecordingTarget,
 * which keeps every text and box with its page, font and position, so the layout can be checked in
 * twips against fixed text metrics. The ListPrintJob tests run PrintListView against the fake
 * printer and scripted dialogs to check the whole job: the page layout chosen, begin, end and
 * abort counts, and the messages shown. The last test checks how TableSnapshot::fromModel reads
 * captions, widths and texts from a Qt item model.
 */
#include <gtest/gtest.h>

#include "FakePrinter.h"

#include "printing/PrintTarget.h"
#include "printing/modListPrint.h"

#include "platform/Dialogs.h"
#include "platform/ScriptedDialogs.h"

#include <QStandardItemModel>

namespace {

// Recording metrics: 9 pt lines are 180 twips high, a CJK character 180 wide, others 90;
// the 16 pt title line is 320 high. Rows are 255 high, cell margins 75, icons 240.
constexpr double RowH = 255;

// A small page; its bottom for rows is three rows above the paper's edge.
const QSizeF SmallPage(6000, 3000);
// Worked: 3000 - 3 × 255 = 2235. The footer line is placed one row above it, and page breaks are
// judged against it.
constexpr double PageBottom = 3000 - 3 * RowH;

// Two left-aligned 1000-twip columns and rows n0, n1, ... whose second cell is a0, a1, ...; with
// rows = 0 the list is empty.
TableSnapshot twoColumns(int rows)
{
    TableSnapshot s;
    s.columns = {{QStringLiteral("姓名"), 1000, TableSnapshot::Left, 1},
                 {QStringLiteral("地址"), 1000, TableSnapshot::Left, 2}};
    for (int r = 0; r < rows; ++r)
        s.rows.append({QStringLiteral("n%1").arg(r), QImage(), {QStringLiteral("a%1").arg(r)}});
    return s;
}

// Keeps one page's recorded texts in drawing order, so a test can check what that page starts
// with.
QList<RecordingTarget::Item> itemsOn(const RecordingTarget& t, int page)
{
    QList<RecordingTarget::Item> out;
    for (const auto& i : t.items)
        if (i.page == page)
            out << i;
    return out;
}

// Returns the first recorded text equal to text, searching every page when page is negative, or
// null when nothing matches.
const RecordingTarget::Item* find(const RecordingTarget& t, const QString& text, int page = -1)
{
    for (const auto& i : t.items)
        if (i.text == text && (page < 0 || i.page == page))
            return &i;
    return nullptr;
}

// Uses the small page unless another is given; the failure details are dropped and only draw's
// result is returned.
bool draw(RecordingTarget& t, const TableSnapshot& s, const QString& title, const QSizeF& page = SmallPage)
{
    modListPrint::Failure f;
    return modListPrint::draw(t, page, s, title, &f);
}

TEST(ListPrint, EmptyListPrintsTitleHeaderAndFooterOnOnePage)
{
    RecordingTarget t;
    ASSERT_TRUE(draw(t, twoColumns(0), QStringLiteral("已打印记录")));
    EXPECT_EQ(t.texts(), QStringList({QStringLiteral("已打印记录"), QStringLiteral("姓名"), QStringLiteral("地址"),
                                      QStringLiteral("第 1 页")}));
    EXPECT_EQ(t.page, 0);
    const auto* title = find(t, QStringLiteral("已打印记录"));
    EXPECT_EQ(title->font, QStringLiteral("黑体"));
    EXPECT_EQ(title->size, 16);
    // Worked: the five-character title is 5 × 320 = 1600 twips wide at 16 pt, so centring it on
    // 6000 gives (6000 - 1600) / 2 = 2200.
    EXPECT_DOUBLE_EQ(title->x, (6000 - 5 * 320) / 2.0);
    EXPECT_DOUBLE_EQ(title->y, 0);
    // The header: bold 宋体 9 pt at twice the title's line, a box round each caption.
    const auto* header = find(t, QStringLiteral("姓名"));
    EXPECT_TRUE(header->bold);
    EXPECT_EQ(header->font, QStringLiteral("宋体"));
    EXPECT_EQ(header->size, modListPrint::BodyPointSize);
    // Worked: the header row starts at 640, and its 180-high line is centred in the 255 row by
    // (255 - 180) / 2 = 37.5. Adding 15 more gives 692.5.
    EXPECT_DOUBLE_EQ(header->y, (RowH - 180) / 2 + 640 + 15);
    ASSERT_EQ(t.boxes.size(), 2);
    // Columns scaled to 0.9 of the page from 2.5 % of it.
    EXPECT_DOUBLE_EQ(t.boxes[0].x1, 150);
    EXPECT_DOUBLE_EQ(t.boxes[0].x2, 150 + 2700);
    EXPECT_DOUBLE_EQ(t.boxes[1].x2, 150 + 5400);
    EXPECT_DOUBLE_EQ(t.boxes[0].y1, 640);
    EXPECT_DOUBLE_EQ(t.boxes[0].y2, 640 + RowH);
    const auto* footer = find(t, QStringLiteral("第 1 页"));
    EXPECT_FALSE(footer->bold);
    // Even with no rows, the footer sits one row above PageBottom: 2235 - 255 = 1980.
    EXPECT_DOUBLE_EQ(footer->y, PageBottom - RowH);
}

TEST(ListPrint, NoTitleStartsTheHeaderAtTheTop)
{
    RecordingTarget t;
    ASSERT_TRUE(draw(t, twoColumns(1), QString()));
    EXPECT_EQ(t.texts().first(), QStringLiteral("姓名"));
    // Without a title nothing is reserved above the header, so the header starts at 0 instead of
    // 640.
    EXPECT_DOUBLE_EQ(t.boxes[0].y1, 0);
    // The first row right under the header.
    const auto* cell = find(t, QStringLiteral("n0"));
    // Worked: the row starts at 255, right under the header, giving 37.5 + 255 + 15 = 307.5. Its
    // text starts one cell margin in from the table's left edge, at 150 + 75.
    EXPECT_DOUBLE_EQ(cell->y, (RowH - 180) / 2 + RowH + 15);
    EXPECT_DOUBLE_EQ(cell->x, 150 + 75);
    EXPECT_FALSE(cell->bold);
}

TEST(ListPrint, TextsAreCutToTheirCells)
{
    TableSnapshot s;
    // Cells of 1000 and 50 twips (scale 1).
    s.columns = {{QStringLiteral("A"), 1000, TableSnapshot::Left, 1}, {QStringLiteral("B"), 50, TableSnapshot::Left, 2}};
    s.rows.append({QStringLiteral("abcdefghijklmnopqrstuvwxyz"), QImage(), {QStringLiteral("xyz")}});
    s.rows.append({QStringLiteral("abc"), QImage(), {QString()}});
    s.rows.append({QStringLiteral("一二三四五六七八九十"), QImage(), {QStringLiteral("x")}});
    RecordingTarget t;
    // A page of 1050 / 0.9 makes 0.9 of it equal the columns' 1050, so the scale is 1 and the
    // cells keep 1000 and 50 twips.
    ASSERT_TRUE(draw(t, s, QString(), QSizeF(1050 / 0.9, 3000)));
    // Room 925: "abcdefgh..." (990) does not fit, "abcdefg..." (900) does.
    EXPECT_TRUE(find(t, QStringLiteral("abcdefg...")));
    EXPECT_TRUE(find(t, QStringLiteral("abc")));
    // Worked: three CJK characters and the dots take 3 × 180 + 3 × 90 = 810, which fits in 925.
    // Four characters would take 990, which does not.
    EXPECT_TRUE(find(t, QStringLiteral("一二三...")));
    // A column narrower than its margin: "..." alone; an empty text stays empty.
    EXPECT_EQ(t.texts().count(QStringLiteral("...")), 2);
    EXPECT_TRUE(find(t, QString()));
}

TEST(ListPrint, RightAlignmentAndIcons)
{
    TableSnapshot s;
    s.columns = {{QStringLiteral("名"), 1000, TableSnapshot::Left, 1},
                 {QStringLiteral("额"), 1000, TableSnapshot::Right, 2},
                 {QStringLiteral("中"), 1000, TableSnapshot::Centre, 3}};
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    s.rows.append({QStringLiteral("iconed"), icon, {QStringLiteral("12"), QStringLiteral("ab")}});
    s.rows.append({QStringLiteral("plain"), QImage(), {QString(), QString()}});
    RecordingTarget t;
    ASSERT_TRUE(draw(t, s, QString(), QSizeF(3000 / 0.9, 3000)));
    // Each cell 1000 wide; the table starts at 2.5 % of the page.
    const double left = std::round(3000 / 0.9 * 0.025);
    const auto* iconed = find(t, QStringLiteral("iconed"));
    // A row with an icon moves its first text right by the icon's 240 twips before the 75 margin.
    // A row without one reserves no space for it.
    EXPECT_DOUBLE_EQ(iconed->x, left + 240 + 75);
    const auto* plain = find(t, QStringLiteral("plain"));
    EXPECT_DOUBLE_EQ(plain->x, left + 75);
    // Right: 75 from the cell's right edge; centre: centred in the cell.
    EXPECT_NEAR(find(t, QStringLiteral("12"))->x, left + 2000 - 180 - 75, 1e-6);
    EXPECT_NEAR(find(t, QStringLiteral("额"))->x, left + 2000 - 180 - 75, 1e-6);
    // Worked: the third cell starts at left + 2000, and the 180-wide text gets (1000 - 180) / 2 =
    // 410 on each side.
    EXPECT_NEAR(find(t, QStringLiteral("ab"))->x, left + 2000 + (1000 - 180) / 2.0, 1e-6);
    // One picture: the icon, 16 x 16 pixels, one pixel in and half a pixel down.
    QList<RecordingTarget::Box> pictures;
    for (const auto& b : t.boxes)
        if (b.picture)
            pictures << b;
    // Only the row with a non-null image draws a picture; the null image of the other row draws
    // nothing.
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_DOUBLE_EQ(pictures[0].x1, left + 15);
    // A pixel is 15 twips here, so 16 pixels make the 240-twip icon. With no title, the first data
    // row starts at RowH.
    EXPECT_DOUBLE_EQ(pictures[0].y1, RowH + 7.5);
    EXPECT_DOUBLE_EQ(pictures[0].x2 - pictures[0].x1, 240);
}

TEST(ListPrint, TwoPagesRepeatTitleAndHeaderAndNumberTheirFooters)
{
    RecordingTarget t;
    ASSERT_TRUE(draw(t, twoColumns(6), QStringLiteral("已打印记录")));
    // Worked: with the title, rows start at 895, 1150, 1405 and 1660. Row 3 fits because row 2
    // ends at 1660, within 2235 - 510 = 1725. Row 4 follows a row ending at 1915, so it moves to
    // page 1, the second and last page, counted from 0.
    EXPECT_EQ(t.page, 1);
    // Four rows fit the small page: a row fits while the one before ends at or above
    // page bottom - 2 rows.
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(find(t, QStringLiteral("n%1").arg(r))->page, r < 4 ? 0 : 1) << r;
    // Each page gets its own footer, numbered from 1.
    EXPECT_TRUE(find(t, QStringLiteral("第 1 页"), 0));
    EXPECT_TRUE(find(t, QStringLiteral("第 2 页"), 1));
    EXPECT_FALSE(find(t, QStringLiteral("第 2 页"), 0));
    const auto second = itemsOn(t, 1);
    ASSERT_GE(second.size(), 3);
    // A continued page repeats the title first and then the bold header, before any row.
    EXPECT_EQ(second[0].text, QStringLiteral("已打印记录"));
    EXPECT_EQ(second[1].text, QStringLiteral("姓名"));
    EXPECT_TRUE(second[1].bold);
    // After a break the first row sits 1.4 header lines below the table top.
    EXPECT_DOUBLE_EQ(find(t, QStringLiteral("n4"))->y, (RowH - 180) / 2 + 640 + 252 + 15);
    EXPECT_DOUBLE_EQ(find(t, QStringLiteral("n5"))->y, (RowH - 180) / 2 + 640 + 252 + RowH + 15);
}

// printer is built before SetUp. SetUp installs scripted dialogs as the Dialogs instance and
// TearDown clears it, so each test counts only its own messages.
class ListPrintJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialogs = std::make_shared<ScriptedDialogs>();
        Dialogs::setInstance(dialogs);
    }
    void TearDown() override { Dialogs::setInstance(nullptr); }

    // Its backend counts begins, ends and aborts, keeps each job's layout and drawing in out, and
    // can be told to fail.
    FakePrinterScope printer;
    std::shared_ptr<ScriptedDialogs> dialogs;
};

TEST_F(ListPrintJob, PrintsOnTheCurrentPrintersPage)
{
    QPageLayout layout = AppPrinter::instance().pageLayout();
    layout.setOrientation(QPageLayout::Landscape);
    // The orientation is set on AppPrinter before printing; the job's first layout is expected to
    // carry it.
    AppPrinter::instance().setPageLayout(layout);
    EXPECT_TRUE(modListPrint::PrintListView(twoColumns(3), QStringLiteral("已打印记录")));
    EXPECT_EQ(printer.backend->begins, 1);
    EXPECT_EQ(printer.backend->ends, 1);
    EXPECT_EQ(printer.backend->aborts, 0);
    EXPECT_EQ(dialogs->messageCount(), 0);
    // Worked: 297 mm is 297 / 25.4 × 1440 ≈ 16838 twips, and 0.9 of it is ≈ 15154. It is measured
    // from the first header box's left edge to the second box's right edge.
    EXPECT_EQ(printer.backend->layouts.value(0).orientation(), QPageLayout::Landscape);
    // Landscape A4: the columns span 0.9 of its 297 mm.
    EXPECT_NEAR(printer.backend->out.boxes[1].x2 - printer.backend->out.boxes[0].x1, 297 / 25.4 * 1440 * 0.9, 3.0);
}

// Every text and box of a two-page table lies inside the printable area; without margins the
// title stays at the paper's top edge as before.
TEST_F(ListPrintJob, EverythingLiesInsideThePrintableArea)
{
    // Margins in millimetres are given to the fake backend. The area below is built from them and
    // the paper of the job's last layout, converted to twips.
    const struct {
        const char* what;
        QMarginsF margins; // mm: left, top, right, bottom
    } cases[] = {
        {"no margins", {}},
        {"5 mm all round", {5, 5, 5, 5}},
        {"uneven", {3.5, 12, 6, 17}},
    };
    // 1440 twips per inch over 25.4 mm per inch gives about 56.7 twips per millimetre.
    constexpr double TwipsPerMm = 1440 / 25.4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        printer.backend->margins = c.margins;
        // Clears the recording so each case checks only its own job.
        printer.backend->out = RecordingTarget();
        // Sixty rows need at least two pages, so a continued page is checked too. Row 0 gets a
        // long text, so a cut cell is among the items.
        TableSnapshot table = twoColumns(60);
        table.rows[0].subItems[0] = QString(200, QChar(0x8857)); // cut to its cell
        ASSERT_TRUE(modListPrint::PrintListView(table, QStringLiteral("地址打印")));
        RecordingTarget& out = printer.backend->out;
        ASSERT_GE(out.page, 1);
        const QRectF paper = printer.backend->layouts.last().fullRect(QPageLayout::Millimeter);
        const QRectF area(c.margins.left() * TwipsPerMm, c.margins.top() * TwipsPerMm,
                          (paper.width() - c.margins.left() - c.margins.right()) * TwipsPerMm,
                          (paper.height() - c.margins.top() - c.margins.bottom()) * TwipsPerMm);
        QStringList outside;
        for (const auto& i : out.items) {
            out.setFont(i.font, i.size, i.bold, i.italic);
            // Each text's extent is measured with the recording target's metrics for that item's
            // font, size and weight.
            const QRectF r(i.x, i.y, out.textWidth(i.text), out.lineHeight());
            // Half a twip of slack on each side absorbs rounding from millimetre margins.
            if (!area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(r))
                outside << QStringLiteral("%1 at %2, %3").arg(i.text.left(10)).arg(i.x).arg(i.y);
        }
        for (const auto& b : out.boxes)
            if (!area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(QRectF(QPointF(b.x1, b.y1), QPointF(b.x2, b.y2))))
                outside << QStringLiteral("box %1, %2").arg(b.x1).arg(b.y1);
        EXPECT_TRUE(outside.isEmpty()) << outside.join('\n').toStdString();
        const auto* title = find(out, QStringLiteral("地址打印"));
        ASSERT_TRUE(title);
        // The title starts at the top of the printable area, which is the paper's edge when there
        // are no margins.
        EXPECT_NEAR(title->y, area.top(), 0.5);
        out.setFont(title->font, title->size, title->bold, title->italic);
        // The title's centre must lie within a twip of the area's centre, so uneven left and right
        // margins shift it.
        EXPECT_NEAR(title->x + out.textWidth(title->text) / 2, area.center().x(), 1.0);
    }
}

// After envelopes the printer keeps the envelope's form; a table prints landscape on the
// printer's default sheet, A4 where the default is an envelope or a custom size, and leaves that
// form for the next envelopes.
TEST_F(ListPrintJob, TablesPrintOnThePrintersPaperNotTheEnvelopes)
{
    const QPageSize a4(QPageSize::A4), letter(QPageSize::Letter), legal(QPageSize::Legal);
    const QPageSize dl(QPageSize::EnvelopeDL), c5(QPageSize::EnvelopeC5);
    const struct {
        const char* what;
        QList<QPageSize> sizes;
        QPageSize defaultSize;
        QPageSize::PageSizeId expected;
    } cases[] = {
        {"default Letter, A4 listed too", {letter, a4}, letter, QPageSize::Letter},
        {"default A4", {letter, a4}, a4, QPageSize::A4},
        {"no A4: the printer's default", {legal, letter}, letter, QPageSize::Letter},
        {"default an envelope", {a4, dl, letter}, dl, QPageSize::A4},
        {"default the envelopes' form", {letter, a4}, CustomFormPageSize(), QPageSize::A4},
        {"default a size of its own", {a4}, QPageSize(QSizeF(100, 150), QPageSize::Millimeter), QPageSize::A4},
        {"default an envelope, no A4: its first sheet", {c5, legal, letter}, c5, QPageSize::Legal},
        {"no A4, no default: its first size", {legal}, QPageSize(), QPageSize::Legal},
        {"no list", {}, QPageSize(), QPageSize::A4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fake backend reports these sizes and this default for the printer named Office.
        printer.backend->sizes[QStringLiteral("Office")] = c.sizes;
        printer.backend->defaultSize = c.defaultSize;
        // Before each job, AppPrinter is left with a custom-form layout and a selected custom
        // form.
        const QPageLayout envelope(CustomFormPageSize(), QPageLayout::Portrait, QMarginsF());
        AppPrinter::instance().setPageLayout(envelope);
        AppPrinter::instance().setSelectedForm(CustomFormPageSize());
        ASSERT_TRUE(modListPrint::PrintListView(twoColumns(2), QStringLiteral("已打印记录")));
        const QPageLayout used = printer.backend->layouts.last();
        // Across these cases the table gets the default sheet when it is a plain sheet size.
        // Otherwise it gets A4 if listed or if nothing is listed, and failing that the first
        // listed size that is not an envelope.
        EXPECT_EQ(used.pageSize().id(), c.expected);
        EXPECT_EQ(used.orientation(), QPageLayout::Landscape);
        // Printing the table leaves AppPrinter's own layout and selected form as the envelopes set
        // them.
        EXPECT_TRUE(AppPrinter::instance().pageLayout().isEquivalentTo(envelope));
        EXPECT_TRUE(AppPrinter::instance().selectedForm().isEquivalentTo(CustomFormPageSize()));
    }
}

TEST_F(ListPrintJob, AJobThatFailsMidwayIsAbortedAndReported)
{
    // failNewPageAt = 1 makes a page break fail, and 200 rows are enough to reach it.
    printer.backend->failNewPageAt = 1;
    EXPECT_FALSE(modListPrint::PrintListView(twoColumns(200), QStringLiteral("已打印记录")));
    EXPECT_EQ(printer.backend->aborts, 1);
    // A failed job is aborted instead of ended.
    EXPECT_EQ(printer.backend->ends, 0);
    ASSERT_EQ(dialogs->messageCount(), 1);
    const auto* m = dialogs->lastMessage();
    // The text has a fixed layout: a heading, a blank line, a numbered line and a description
    // line, all with CRLF line ends.
    EXPECT_TRUE(m->text.startsWith(QStringLiteral("错误:-\r\n\r\n错误编号: "))) << m->text.toStdString();
    EXPECT_TRUE(m->text.contains(QStringLiteral("\r\n描述:"))) << m->text.toStdString();
    EXPECT_EQ(m->icon(), int(MsgBox::Exclamation));
    EXPECT_EQ(m->title, QString());
}

TEST_F(ListPrintJob, AJobThatCannotBeFinishedIsReported)
{
    printer.backend->failEnd = true;
    printer.backend->endError = QStringLiteral("磁盘已满");
    EXPECT_FALSE(modListPrint::PrintListView(twoColumns(1), QStringLiteral("x")));
    ASSERT_EQ(dialogs->messageCount(), 1);
    // The backend's endError text becomes the description, at the very end of the message.
    EXPECT_TRUE(dialogs->lastMessage()->text.endsWith(QStringLiteral("描述:磁盘已满")));
}

TEST_F(ListPrintJob, NoPrinter)
{
    printer.backend->names.clear();
    printer.backend->defaultName.clear();
    EXPECT_FALSE(modListPrint::PrintListView(twoColumns(1), QStringLiteral("x")));
    // With no printer names and no default, no job is begun and one prompt is shown instead.
    EXPECT_EQ(printer.backend->begins, 0);
    ASSERT_EQ(dialogs->messageCount(), 1);
    EXPECT_EQ(dialogs->lastMessage()->text, QStringLiteral("没有正确安装打印机"));
    EXPECT_EQ(dialogs->lastMessage()->title, QStringLiteral("提示"));
}

TEST(ListPrintSnapshot, TakesCaptionsWidthsAndTextsFromTheModel)
{
    QStandardItemModel model(2, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("日期"), QStringLiteral("单位")});
    model.setItem(1, 0, new QStandardItem(QStringLiteral("2")));
    model.setItem(1, 2, new QStandardItem(QStringLiteral("公司")));
    // Widths are given in the model's units, and an alignment only for the first column; the
    // others default to Left.
    const TableSnapshot s = TableSnapshot::fromModel(model, {10, 20, 30}, {TableSnapshot::Right});
    ASSERT_EQ(s.columns.size(), 3);
    EXPECT_EQ(s.columns[2].caption, QStringLiteral("单位"));
    // Worked: the given 20 becomes 300, fifteen times as wide.
    EXPECT_DOUBLE_EQ(s.columns[1].width, 300);
    EXPECT_EQ(s.columns[0].alignment, TableSnapshot::Right);
    EXPECT_EQ(s.columns[1].alignment, TableSnapshot::Left);
    // position is 1-based, so the third column has 3.
    EXPECT_EQ(s.columns[2].position, 3);
    ASSERT_EQ(s.rows.size(), 2);
    EXPECT_EQ(s.rows[1].text, QStringLiteral("2"));
    // Column 0 gives a row's text and the later columns its subItems. Cells without an item read
    // as empty strings, and row 0, which has no items at all, is still taken.
    EXPECT_EQ(s.rows[1].subItems, QStringList({QString(), QStringLiteral("公司")}));
}

} // namespace
