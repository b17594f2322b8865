/*
 * Tests the envelope preview drawing: the page caption and button state, that each preview page
 * repeats the printed text at offset positions and adds a red note, the right edge of the
 * right-aligned sender field for each kind, and how a missing picture, a bad layout cell or an
 * out-of-range page is handled. The fixture writes layout files, envelope pictures and an option
 * file into a temporary program folder, and saves one sender in a new database. `job` then fills a
 * print job that `preview` or `PreviewEnvelope::render` draws into a recording target or an image.
 */
#include <gtest/gtest.h>

#include "FakePrinter.h"
#include "TempProgramFolder.h"

#include "printing/ModPreviewPrint.h"
#include "printing/PreviewEnvelope.h"
#include "printing/PrintField.h"

#include "shell/Database.h"
#include "shell/ModMain.h"
#include "shell/SenderStore.h"

#include "platform/Dialogs.h"

#include <QBuffer>
#include <QImage>

#include <vector>

namespace {

// Field f in font "f<f>" at X = 10 + f, Y = 20 + f mm. Fields in wrapped (wider than the text)
// are laid out with a wrap width; the sender company is right-aligned.
QByteArray layout(int fields, std::initializer_list<int> wrapped, const QString& badKey = QString())
{
    // Each field gets 12 keys named "<field>-<cell>". Cell 4 is X and cell 5 is Y. Cell 9 is "1"
    // only for field 5 of an 8-field layout, the right-aligned sender company that later tests
    // find by font "f5". Cell 11 holds the wrap width 150, or is empty when the field does not
    // wrap.
    QByteArray out = "[Font]\r\n";
    for (int f = 0; f < fields; ++f) {
        const bool wraps = std::find(wrapped.begin(), wrapped.end(), f) != wrapped.end();
        const QStringList cells = {QStringLiteral("f%1").arg(f), "10", "0", "0", QString::number(10 + f),
                                   QString::number(20 + f), "8", "1", "9", fields == 8 && f == 5 ? "1" : "0", "0",
                                   wraps ? "150" : ""};
        // The key index runs over the 12 cells, and `badKey` swaps one value for "abc". For
        // example "1-4" replaces field 1's X, "11", so that one cell cannot be read as a number.
        for (int p = 0; p < 12; ++p) {
            const QString key = QStringLiteral("%1-%2").arg(f).arg(p);
            out += QStringLiteral("%1=%2\r\n").arg(key, key == badKey ? QStringLiteral("abc") : cells[p]).toUtf8();
        }
    }
    // These are the stored paper offsets of 1 and 2 mm that the print comparison below subtracts.
    return out + "[PaperSetting]\r\nLeft=1.00\r\nTop=2.00\r\n";
}

// Builds a solid-colour picture of the given pixel size and encodes it as a JPEG at quality 95.
QByteArray jpeg(int w, int h, QColor colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 95);
    return bytes;
}

class Preview : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The five other kinds share an 8-field layout. EMS gets 18 fields, which is why only EMS
        // has the "f16" field counted for the insured tick.
        for (const char* code : {"C4", "C5", "ZL", "DL", "B6"})
            folder.write(QStringLiteral("ini/%1.ini").arg(QLatin1String(code)), layout(8, {0, 1}));
        folder.write(QStringLiteral("ini/EMS.ini"), layout(18, {0, 1, 7}));
        folder.write(QStringLiteral("option.ini"), "[font]\r\ntxtpricespace=7\r\n");
        for (const char* code : {"EMS", "C4", "C5", "ZL", "DL", "B6"})
            folder.write(QStringLiteral("pic/%1.jpg").arg(QLatin1String(code)), jpeg(40, 30, Qt::blue));
        // Every test starts from a fresh database holding exactly one sender, whose company and
        // address strings the tests later look for among the drawn texts.
        ModMain& m = ModMain::get();
        m.DbConn = Database::create(folder.file(QStringLiteral("post.mdb")));
        SenderStore(m.DbConn).save({"寄件地址", "寄件公司", "寄件人", "518057", "0755", "交寄人"});
        m.EmsExtra = {"书", "", "", "2", "", "", "520", "", "李四", "", "1", "1", ""};
    }

    // Each row carries its index in the company and address texts ("公司0", "地址0", ...), so a test
    // can tell which row a page drew.
    void job(int kind, int rows)
    {
        ModMain& m = ModMain::get();
        m.CurrentKind = kind;
        m.PaperOrientation = 1;
        PrintRows r;
        for (int i = 0; i < rows; ++i)
            r.append({QStringLiteral("公司%1").arg(i), QStringLiteral("张三丰"), "经理", "010", "100020",
                      QStringLiteral("地址%1").arg(i), "北京"});
        m.FillPrintJob(r);
    }

    // The kind's canvas height in twips is passed to `draw`. The note test shows it sets the foot:
    // for kind 4 the height 6237 puts the note at y 5837.
    PageInfo preview(RecordingTarget& t, int page)
    {
        return PreviewEnvelope::draw(t, page, PreviewEnvelope::canvasTwips(ModMain::get().CurrentKind).height());
    }

    TempProgramFolder folder;
    FakePrinterScope printer;
};

// The caption is "第<page>页,共<count>页". Previous is enabled only after page 1, and next only before
// the last page, so a single page enables neither.
TEST(PreviewPages, CaptionAndButtons)
{
    const struct {
        int page, count;
        const char* caption;
        bool prev, next;
    } cases[] = {
        {1, 1, "第1页,共1页", false, false},
        {1, 3, "第1页,共3页", false, true},
        {2, 3, "第2页,共3页", true, true},
        {3, 3, "第3页,共3页", true, false},
        {12, 120, "第12页,共120页", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        const PageInfo info = PreviewEnvelope::pageInfo(c.page, c.count);
        EXPECT_EQ(info.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(info.prevEnabled, c.prev);
        EXPECT_EQ(info.nextEnabled, c.next);
    }
}

// Print and preview make the same calls in the same order; only the offsets differ (and the
// printer's extra 100 twips before a wrapped line, and the preview's higher insured tick).
TEST_F(Preview, SamePositionsAsThePrintShiftedByThePreviewOffsets)
{
    const struct {
        const char* name;
        int kind;
        double dLeft, dTop;        // preview offset minus the print's (stored + kind's adjustment)
        QStringList wrappedFonts;  // one line each, 100 twips lower on the printer
        double printEdge, previewEdge;
    } cases[] = {
        // EMS portrait prints at the stored 1/2; the preview at -8/4.
        {"EMS", 0, -8 - 1, 4 - 2, {"f0", "f1", "f7"}, 0, 0},
        // C5 portrait prints at 1 - 6 and 2 - 8 with the edge at 210; the preview at -6/0, edge 220.
        {"C5", 2, -6 - (1 - 6), 0 - (2 - 8), {"f0", "f1"}, 210, 220},
    };
    // Each case clears the fake printer's recorded items, prints a one-row job, and keeps that
    // item list as the reference for the preview of page 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        printer.backend->out.items.clear();
        job(c.kind, 1);
        ASSERT_TRUE(ModPreviewPrint::PrintEnvelopes());
        const auto printed = printer.backend->out.items;

        RecordingTarget shown;
        const PageInfo info = preview(shown, 1);
        EXPECT_TRUE(info.drawn);
        // The preview draws one item more than the print: the note, appended last. So items can be
        // paired index by index.
        ASSERT_EQ(shown.items.size(), printed.size() + 1); // and the note
        int rightAligned = 0;
        int ticks = 0;
        for (qsizetype i = 0; i < printed.size(); ++i) {
            const auto& p = printed[i];
            const auto& s = shown.items[i];
            SCOPED_TRACE(p.font.toStdString() + " " + p.text.toStdString());
            ASSERT_EQ(s.text, p.text);
            EXPECT_EQ(s.font, p.font);
            EXPECT_EQ(s.size, p.size);
            EXPECT_EQ(s.color, QColor(Qt::black));
            // For EMS, dTop is 2 mm, so every non-wrapped item sits 2 mm × TwipsPerMm lower in the
            // preview. A wrapped one sits 100 twips less than that.
            double dy = c.dTop * TwipsPerMm;
            if (c.wrappedFonts.contains(p.font))
                dy -= 100;
            // The "√" in font "f16" is counted only to check that exactly one tick is printed for
            // EMS and none for C5.
            if (p.font == "f16" && p.text == QStringLiteral("√"))
                ++ticks;
            EXPECT_NEAR(s.y - p.y, dy, 0.05);
            // The right-aligned field moves by its text width, so it is checked by where its text
            // ends, not by its left X. For C5 that is 210 mm on the printer and 220 mm in the
            // preview.
            if (c.printEdge > 0 && p.font == "f5") {
                ++rightAligned;
                EXPECT_NEAR(p.x + shown.textWidth(p.text), c.printEdge * TwipsPerMm, 0.05);
                EXPECT_NEAR(s.x + shown.textWidth(s.text), c.previewEdge * TwipsPerMm, 0.05);
            } else {
                EXPECT_NEAR(s.x - p.x, c.dLeft * TwipsPerMm, 0.05);
            }
        }
        EXPECT_EQ(rightAligned, c.printEdge > 0 ? 1 : 0);
        EXPECT_EQ(ticks, c.kind == 0 ? 1 : 0);
    }
}

TEST_F(Preview, TheNoteInRedAtTheFoot)
{
    // A two-row job of kind 4 is shown at page 2. The canvas for kind 4 is 6237 twips high, so the
    // note lands 400 twips above the foot at x 200.
    job(4, 2);
    RecordingTarget t;
    preview(t, 2);
    ASSERT_FALSE(t.items.isEmpty());
    const auto& note = t.items.last();
    EXPECT_EQ(note.text, PreviewEnvelope::NoteText());
    EXPECT_EQ(note.color, QColor(255, 0, 0));
    EXPECT_EQ(note.size, 10);
    EXPECT_EQ(note.x, 200);
    EXPECT_EQ(note.y, 6237 - 400);
    // The font name stays as the last field left it.
    EXPECT_EQ(note.font, t.items[t.items.size() - 2].font);
    // Row 2 of the job.
    EXPECT_TRUE(t.texts().contains(QStringLiteral("地址1")));
    EXPECT_FALSE(t.texts().contains(QStringLiteral("地址0")));
}

// Each kind from 1 to 5 has its own preview edge in millimetres, and the sender company must end
// exactly there, with one "f5" item per page.
TEST_F(Preview, RightAlignedSenderEndsAtThePreviewEdgeOfEachKind)
{
    const struct {
        int kind;
        double edge;
    } cases[] = {{1, 300}, {2, 220}, {3, 220}, {4, 210}, {5, 160}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        job(c.kind, 1);
        RecordingTarget t;
        preview(t, 1);
        int found = 0;
        for (const auto& i : t.items)
            if (i.font == "f5") {
                ++found;
                EXPECT_EQ(i.text, QStringLiteral("寄件公司"));
                EXPECT_NEAR(i.x + t.textWidth(i.text), c.edge * TwipsPerMm, 0.05);
            }
        EXPECT_EQ(found, 1);
    }
}

TEST_F(Preview, MissingPictureIsReportedAndTheFieldsStillDrawn)
{
    // With the C5 picture deleted, `draw` is called with kind 2's canvas height and a background
    // callback. The callback must still be called, but with a null image.
    QFile::remove(folder.file(QStringLiteral("pic/C5.jpg")));
    job(2, 2);
    for (int page : {1, 2}) {
        RecordingTarget t;
        bool backgroundCalled = false;
        QImage given(1, 1, QImage::Format_RGB32);
        const PageInfo info = PreviewEnvelope::draw(t, page, 9185, nullptr, [&](const QImage& img) {
            backgroundCalled = true;
            given = img;
        });
        EXPECT_TRUE(info.drawn);
        EXPECT_TRUE(backgroundCalled);
        EXPECT_TRUE(given.isNull());
        EXPECT_TRUE(t.texts().contains(QStringLiteral("地址%1").arg(page - 1)));
        EXPECT_TRUE(t.texts().contains(PreviewEnvelope::NoteText()));
    }
    // The exclamation message is raised on every draw without a picture, so two pages give two
    // messages.
    ASSERT_EQ(folder.dialogs().messageCount(), 2); // once per page drawn
    EXPECT_EQ(folder.dialogs().lastMessage()->text, QStringLiteral("没有当前信封的图片"));
    EXPECT_EQ(folder.dialogs().lastMessage()->title, QStringLiteral("提示"));
    EXPECT_EQ(folder.dialogs().lastMessage()->style, MsgBox::Exclamation);
}

TEST_F(Preview, ABadLayoutCellLeavesTheOtherFieldsDrawn)
{
    // Field 1's X becomes "abc". That field (the address) is left out silently, while every other
    // field and the note are still drawn, with no message box.
    folder.write(QStringLiteral("ini/C5.ini"), layout(8, {0, 1}, QStringLiteral("1-4"))); // address X
    job(2, 1);
    RecordingTarget t;
    const PageInfo info = preview(t, 1);
    EXPECT_TRUE(info.drawn);
    const QStringList texts = t.texts();
    EXPECT_FALSE(texts.contains(QStringLiteral("地址0")));
    for (const QString& s : {QStringLiteral("公司0"), QStringLiteral("经理"), QStringLiteral("张"),
                             QStringLiteral("寄件公司"), QStringLiteral("寄件地址"), PreviewEnvelope::NoteText()})
        EXPECT_TRUE(texts.contains(s)) << s.toStdString();
    EXPECT_EQ(folder.dialogs().messageCount(), 0);
}

TEST_F(Preview, NoPageNoDrawing)
{
    const struct {
        int rows;
        int page;
    } cases[] = {{0, 1}, {2, 0}, {2, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, page " << c.page);
        // The one-row job comes first so that the empty case still has a kind and a filled job
        // before its count is forced to zero.
        job(2, 1);
        if (c.rows == 0)
            ModMain::get().PrintCount = 0;
        else
            job(2, c.rows);
        RecordingTarget t;
        const PageInfo info = preview(t, c.page);
        EXPECT_FALSE(info.drawn);
        EXPECT_FALSE(info.prevEnabled);
        EXPECT_FALSE(info.nextEnabled);
        EXPECT_TRUE(t.items.isEmpty());
    }
    EXPECT_EQ(folder.dialogs().messageCount(), 0);
}

// The canvas is 96 dpi at the kind's size; the picture sits unscaled at its corner.
TEST_F(Preview, RenderedCanvas)
{
    // A 100 × 60 px blue picture for C4. 18370 / 15 rounds to 1225 and 12984 / 15 to 866, and 3780
    // dots per metre is about 96 dpi.
    folder.write(QStringLiteral("pic/C4.jpg"), jpeg(100, 60, QColor(0, 0, 255)));
    job(1, 1);
    PageInfo info;
    const QImage img = PreviewEnvelope::render(1, nullptr, &info);
    EXPECT_EQ(img.size(), QSize(1225, 866)); // 18370 x 12984 twips
    EXPECT_EQ(img.dotsPerMeterX(), 3780);
    EXPECT_EQ(info.caption, QStringLiteral("第1页,共1页"));
    const QColor inside = img.pixelColor(50, 30);
    EXPECT_GT(inside.blue(), 200);
    EXPECT_LT(inside.red(), 60);
    // Pixel x 150 lies beyond the 100 px picture, so white there shows the picture was drawn at
    // its own size.
    EXPECT_EQ(img.pixelColor(150, 30), QColor(Qt::white)); // the picture is not stretched
    // Red note pixels near the foot.
    bool red = false;
    // The note sits 400 twips (about 27 px) above the foot, so the bottom 28 rows must hold a
    // strongly red pixel.
    for (int y = 866 - 28; y < 866 && !red; ++y)
        for (int x = 13; x < 400 && !red; ++x) {
            const QColor c = img.pixelColor(x, y);
            red = c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_TRUE(red);
    EXPECT_EQ(folder.dialogs().messageCount(), 0);
}

} // namespace
