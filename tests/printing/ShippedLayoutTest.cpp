// The shipped option.ini and layout files, printed and previewed with the real fonts: every
// text lies on its sheet and on the preview canvas, and no two texts of a row with long
// Chinese texts overlap.
#include <gtest/gtest.h>

#include "FakePrinter.h"
#include "TempProgramFolder.h"

#include "printing/ModPreviewPrint.h"
#include "printing/PreviewEnvelope.h"
#include "printing/PrintTarget.h"

#include "shell/Database.h"
#include "shell/ModMain.h"
#include "shell/SenderStore.h"
#include "shell/clsINI.h"
#include "shell/modFunction.h"

#include "platform/Dialogs.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRectF>

namespace {

// The conversion that the layout uses: 1 mm is 56.7 twips.
constexpr double TwipsPerMm = 56.7;

// r is the box that the layout reserves: the text's width by one line height, from the line's top.
// ink is the tight box of the glyphs.
struct Box {
    QRectF r; // twips
    QString text;
    QRectF ink; // twips: where the glyphs leave ink
};

// Measures with the real fonts on a 600-dpi picture and keeps every text's box.
class MeasuringTarget : public PrintJobOutput {
public:
    // 23622 dots per metre is 600 dpi (23622 × 0.0254 = 600). The painter is begun on the image
    // before PainterTarget is made on it. m_inner is declared last, so it is destroyed first,
    // before the painter and the image it uses.
    explicit MeasuringTarget(QList<Box>& sink) : boxes(sink), m_image(64, 64, QImage::Format_RGB32)
    {
        m_image.setDotsPerMeterX(23622);
        m_image.setDotsPerMeterY(23622);
        m_painter.begin(&m_image);
        m_inner = std::make_unique<PainterTarget>(&m_painter, &m_image);
    }
    ~MeasuringTarget() override { m_painter.end(); }

    void setFont(const QString& name, double size, bool bold, bool italic) override
    {
        m_inner->setFont(name, size, bold, italic);
    }
    double textWidth(const QString& s) override { return m_inner->textWidth(s); }
    double lineHeight() override { return m_inner->lineHeight(); }
    double printWidth(const QString& s) override { return m_inner->printWidth(s); }
    // Only records boxes and draws nothing on the image. Empty strings are not recorded.
    void drawText(double x, double yTop, const QString& s) override
    {
        if (s.isEmpty())
            return;
        // tightBoundingRect is in image pixels, relative to the baseline. Adding the ascent moves
        // it to the line's top, and tw, the twips per pixel, scales it. The image has the same
        // density both ways, so the X factor serves for both axes.
        const QRectF tight = QFontMetricsF(m_inner->font(), &m_image).tightBoundingRect(s);
        const double ascent = QFontMetricsF(m_inner->font(), &m_image).ascent();
        const double tw = 1.0 / m_inner->pixelsPerTwipX();
        const QRectF ink(x + tight.left() * tw, yTop + (ascent + tight.top()) * tw, tight.width() * tw,
                         tight.height() * tw);
        // The reserved box is measured with this target's own width and line height. Overlap and
        // sheet checks use this box, and label checks use the ink.
        boxes.append({QRectF(x, yTop, textWidth(s), lineHeight()), s, ink});
    }
    bool end() override { return true; }

    QList<Box>& boxes;

private:
    QImage m_image;
    QPainter m_painter;
    std::unique_ptr<PainterTarget> m_inner;
};

class MeasuringBackend : public FakeBackend {
public:
    // Each job records its page layout and clears the boxes, so boxes only ever hold the texts of
    // the latest job.
    std::unique_ptr<PrintJobOutput> begin(const QString&, const QPageLayout& layout, QWidget*, QString*) override
    {
        layouts.append(layout);
        boxes.clear();
        // The target appends into this backend's list by reference, so the backend must outlive
        // it.
        return std::make_unique<MeasuringTarget>(boxes);
    }
    QList<Box> boxes; // of the last job
};

// Formats a twip rectangle as its corners in millimetres, to one decimal, for failure messages.
QString mm(const QRectF& r)
{
    return QStringLiteral("(%1, %2)-(%3, %4) mm")
        .arg(r.left() / TwipsPerMm, 0, 'f', 1)
        .arg(r.top() / TwipsPerMm, 0, 'f', 1)
        .arg(r.right() / TwipsPerMm, 0, 'f', 1)
        .arg(r.bottom() / TwipsPerMm, 0, 'f', 1);
}

// Every pair of boxes that overlap by more than a hair.
QStringList overlaps(const QList<Box>& boxes)
{
    QStringList out;
    // 0.1 mm is 5.67 twips. Both the width and the height of the overlap must exceed it, so boxes
    // that only touch, or share a thin edge, are not reported.
    const double hair = 0.1 * TwipsPerMm;
    // Each pair is tested once, since b always starts after a.
    for (qsizetype a = 0; a < boxes.size(); ++a)
        for (qsizetype b = a + 1; b < boxes.size(); ++b) {
            const QRectF i = boxes[a].r.intersected(boxes[b].r);
            if (i.width() > hair && i.height() > hair)
                out << QStringLiteral("%1 %2 / %3 %4")
                           .arg(boxes[a].text, mm(boxes[a].r), boxes[b].text, mm(boxes[b].r));
        }
    return out;
}

// A box must lie wholly inside the rectangle. A box that overruns it by any amount is listed.
QStringList outside(const QList<Box>& boxes, const QRectF& sheet)
{
    QStringList out;
    for (const Box& b : boxes)
        if (!sheet.contains(b.r))
            out << b.text + QLatin1Char(' ') + mm(b.r);
    return out;
}

struct Row {
    const char* what;
    // The cells of one job row in order. Index 3 is the recipient's telephone, which emsOrigin
    // looks for.
    QStringList job;
};

// A row of the long Uyghur names that fill the recipient's name line.
QStringList longName(const char* name, const char* title)
{
    return {QStringLiteral("新疆维吾尔自治区人民政府办公厅"),
            QString::fromUtf8(name),
            QString::fromUtf8(title),
            QStringLiteral("0991-2381234"),
            QStringLiteral("830003"),
            QStringLiteral("乌鲁木齐市天山区中山路2号"),
            QStringLiteral("乌鲁木齐")};
}

// Rows with the long texts Chinese addresses carry: a unit of 30 characters, an address of
// 60, names of up to nine characters and titles of up to nine.
const QList<Row>& rows()
{
    // Built once on first call and returned by reference, so the QStringList cells are never
    // rebuilt.
    static const QList<Row> r = {
        {"long texts",
         {QStringLiteral("中国华北电力工程设计研究院有限公司北京市朝阳区第三分公司二部"), QStringLiteral("欧阳建国"),
          QStringLiteral("总经理"), QStringLiteral("010-85123456"), QStringLiteral("100020"),
          QStringLiteral("北京市朝阳区建国门外大街甲一号国际贸易中心写字楼三座东门入口左转第二部电梯旁"
                         "二十八层二八零六室转行政部收发室王秀英女士收"),
          QStringLiteral("北京市")}},
        {"short texts",
         {QStringLiteral("远航公司"), QStringLiteral("李立"), QStringLiteral("女士"), QStringLiteral("021-1"),
          QStringLiteral("200135"), QStringLiteral("上海市浦东新区世纪大道88号"), QStringLiteral("上海")}},
        {"six-character name with a title",
         {QStringLiteral("新疆维吾尔自治区人民政府办公厅"), QStringLiteral("阿不都热依木"), QStringLiteral("副处长"),
          QStringLiteral("0991-2381234"), QStringLiteral("830003"), QStringLiteral("乌鲁木齐市天山区中山路2号"),
          QStringLiteral("乌鲁木齐")}},
        {"six-character name with a four-character title",
         {QStringLiteral("远航公司"), QStringLiteral("阿不都热依木"), QStringLiteral("副总经理"),
          QStringLiteral("0991-2381234"), QStringLiteral("830003"), QStringLiteral("乌鲁木齐市天山区中山路2号"),
          QStringLiteral("乌鲁木齐")}},
        {"seven-character name with a three-character title", longName("努尔买买提艾力", "副处长")},
        {"seven-character name with a nine-character title", longName("努尔买买提艾力", "副总经理兼财务总监")},
        {"eight-character name with a five-character title", longName("热合曼阿不都拉江", "办公室主任")},
        {"eight-character name with a nine-character title", longName("热合曼阿不都拉江", "副总经理兼财务总监")},
        {"nine-character name with a two-character title", longName("阿不都热依木买买提", "先生")},
        {"nine-character name with a nine-character title", longName("阿不都热依木买买提", "副总经理兼财务总监")},
        {"latin name and title",
         {QStringLiteral("Far Sails Ltd"), QStringLiteral("D'Arcy"), QStringLiteral("50%_mgr"), QStringLiteral("021-1"),
          QStringLiteral("200135"), QStringLiteral("上海市浦东新区世纪大道88号"), QStringLiteral("上海")}},
    };
    return r;
}

// The labels and the insured box that the EMS form (pic/EMS.jpg) prints, in millimetres of the
// layout: the left edge, the top and the number of 3.2 mm characters.
struct FormLabel {
    double x, y;
    int chars;
    const char* text;
};
const FormLabel EmsLabels[] = {
    {10, 13, 5, "寄件人姓名"}, {68, 13, 2, "电话"},      {10, 20, 4, "单位名称"},  {10, 30.5, 2, "地址"},
    {45, 50.5, 4, "邮政编码"}, {105, 13, 5, "收件人姓名"}, {166, 13, 2, "电话"},    {105, 20, 4, "单位名称"},
    {105, 30.5, 2, "地址"},   {105, 51, 2, "城市"},      {148, 51, 2, "邮编"},     {10, 64.5, 4, "内件类型"},
    {10, 77, 4, "内件品名"},  {105, 65, 2, "保价"},      {105, 101, 5, "交寄人签名"},
};
// The insured box is a 5 mm square at (113, 73.2) mm, converted to twips.
const QRectF EmsInsuredBox(113 * TwipsPerMm, 73.2 * TwipsPerMm, 5 * TwipsPerMm, 5 * TwipsPerMm);

// Where the layout's origin landed: the recipient's telephone is laid out at (175, 12.5) mm.
QPointF emsOrigin(const QList<Box>& boxes, const QString& tel)
{
    // The first box whose text equals the telephone is taken. Subtracting its layout position
    // gives the offset at which the layout's (0, 0) was printed.
    for (const Box& b : boxes)
        if (b.text == tel)
            return b.r.topLeft() - QPointF(175 * TwipsPerMm, 12.5 * TwipsPerMm);
    // With no telephone, the failure is recorded and (0, 0) is returned, so the label checks still
    // run against untranslated positions.
    ADD_FAILURE() << "no telephone drawn";
    return {};
}

// Texts whose ink touches a label of the EMS form, and an insured tick outside its box.
QStringList onEmsLabels(const QList<Box>& boxes, const QString& tel)
{
    const QPointF o = emsOrigin(boxes, tel);
    QStringList out;
    // For example, 寄件人姓名 at (10, 13) mm covers x 567 to 1474.2 twips (five characters of 3.2 mm)
    // and y 754.11 to 935.55.
    for (const FormLabel& l : EmsLabels) {
        // The glyphs of a 3.2 mm label, from a little under its top to the baseline.
        const QRectF label = QRectF(l.x * TwipsPerMm, (l.y + 0.3) * TwipsPerMm, l.chars * 3.2 * TwipsPerMm,
                                    3.2 * TwipsPerMm)
                                 .translated(o);
        for (const Box& b : boxes)
            if (b.ink.intersects(label))
                out << QStringLiteral("%1 %2 on the label %3").arg(b.text, mm(b.ink), QString::fromUtf8(l.text));
    }
    // 0.05 mm is 2.835 twips. It widens the tick box on every side, so a tick that only grazes its
    // edge still counts as inside.
    const double hair = 0.05 * TwipsPerMm;
    const QRectF tickBox = EmsInsuredBox.translated(o).adjusted(-hair, -hair, hair, hair);
    // Only a tick whose ink starts between 10 mm left of the box and the box's right edge is taken
    // for the insured tick. Ticks elsewhere on the form are not checked.
    for (const Box& b : boxes)
        if (b.text == QStringLiteral("√") && b.ink.left() > tickBox.left() - 10 * TwipsPerMm &&
            b.ink.left() < tickBox.right() && !tickBox.contains(b.ink))
            out << QStringLiteral("insured tick %1 outside its box %2").arg(mm(b.ink), mm(tickBox));
    return out;
}

class ShippedLayout : public ::testing::TestWithParam<int> {
protected:
    // Copies the shipped option.ini, layouts and pictures into the temporary program folder, and
    // stops at the first file that is missing. It then opens a database there, stores one sender,
    // and fills the extra EMS cells.
    void SetUp() override
    {
        for (const char* f : {"option.ini", "ini/EMS.ini", "ini/C4.ini", "ini/C5.ini", "ini/ZL.ini", "ini/DL.ini",
                              "ini/B6.ini", "pic/EMS.jpg", "pic/C4.jpg", "pic/C5.jpg", "pic/ZL.jpg", "pic/DL.jpg",
                              "pic/B6.jpg"})
            ASSERT_TRUE(folder.copyFromBuild(QString::fromLatin1(f))) << f;
        ModMain& m = ModMain::get();
        m.DbConn = Database::create(folder.file(QStringLiteral("post.mdb")));
        SenderStore(m.DbConn).save({QStringLiteral("广东省深圳市南山区科技园南区高新南三道九号软件大厦五楼"),
                                    QStringLiteral("深圳市远航信息技术股份有限公司"), QStringLiteral("司马相如"),
                                    QStringLiteral("518057"), QStringLiteral("0755-26543210"), QString()});
        m.EmsExtra = {QStringLiteral("合同文本"), QStringLiteral("发票"), QStringLiteral("光盘"), "2", "10", "1",
                      "520", "", QStringLiteral("司马相如"), "", "1", "2", ""};
        // As the main window loads it.
        m.PaperOrientation = m.Ini.ReadInt(QStringLiteral("Autosave"), QStringLiteral("PrintOrientation"),
                                           OptionIniPath(), 1);
        // The test parameter selects the envelope kind that is printed and previewed.
        m.CurrentKind = GetParam();
    }

    TempProgramFolder folder;
};

// Each row is printed through the measuring backend. Every text must lie on the sheet of the page
// layout that was used, and no two texts may overlap. Kind 0 must also keep clear of the EMS
// form's labels.
TEST_P(ShippedLayout, EveryTextLiesOnTheSheetAndNoneOverlaps)
{
    FakePrinterScope scope;
    auto backend = std::make_shared<MeasuringBackend>();
    AppPrinter::setBackend(backend);
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.what);
        ModMain::get().FillPrintJob({row.job});
        ASSERT_TRUE(ModPreviewPrint::PrintEnvelopes());
        // A copy, because the backend clears its list when the next row's job begins.
        const QList<Box> boxes = backend->boxes;
        ASSERT_GT(boxes.size(), 10);
        const QRectF sheet = backend->layouts.last().fullRect(QPageLayout::Millimeter);
        // The sheet in twips with its origin at (0, 0), the frame in which the boxes are recorded.
        const QRectF sheetTwips(0, 0, sheet.width() * TwipsPerMm, sheet.height() * TwipsPerMm);
        EXPECT_TRUE(outside(boxes, sheetTwips).isEmpty())
            << "sheet " << sheet.width() << " x " << sheet.height() << " mm:\n"
            << outside(boxes, sheetTwips).join('\n').toStdString();
        EXPECT_TRUE(overlaps(boxes).isEmpty()) << overlaps(boxes).join('\n').toStdString();
        if (GetParam() == 0) {
            const QStringList touched = onEmsLabels(boxes, row.job.at(3));
            EXPECT_TRUE(touched.isEmpty()) << touched.join('\n').toStdString();
        }
    }
}

// The same rows in the preview. The note must be the last text drawn, no text may leave the canvas
// or overlap another, and no text may reach the note's band.
TEST_P(ShippedLayout, PreviewShowsEveryTextAndTheNoteCoversNone)
{
    const int kind = GetParam();
    const QSize canvas = PreviewEnvelope::canvasTwips(kind);
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.what);
        ModMain::get().FillPrintJob({row.job});
        QList<Box> boxes;
        MeasuringTarget t(boxes);
        ASSERT_TRUE(PreviewEnvelope::draw(t, 1, canvas.height()).drawn);
        // Drawing the preview must raise no message box.
        EXPECT_EQ(folder.dialogs().messageCount(), 0);
        ASSERT_GT(boxes.size(), 10);
        // The note is removed before the checks, so it is neither counted as lying off the canvas
        // nor as overlapping.
        const Box note = boxes.takeLast();
        ASSERT_EQ(note.text, PreviewEnvelope::NoteText());
        const QStringList off = outside(boxes, QRectF(QPointF(0, 0), QSizeF(canvas)));
        EXPECT_TRUE(off.isEmpty()) << off.join('\n').toStdString();
        EXPECT_TRUE(overlaps(boxes).isEmpty()) << overlaps(boxes).join('\n').toStdString();
        // The band spans the canvas's full width over the note's rows, so a text anywhere across
        // that height fails.
        const QRectF noteBand(0, note.r.top(), canvas.width(), note.r.height());
        QList<Box> covered;
        for (const Box& b : boxes)
            if (b.r.intersects(noteBand))
                covered << b;
        // The band is added as a box only to list what it covers in the failure message.
        EXPECT_TRUE(covered.isEmpty()) << overlaps(covered + QList<Box>{{noteBand, note.text}}).join('\n').toStdString();
        if (kind == 0) {
            const QStringList touched = onEmsLabels(boxes, row.job.at(3));
            EXPECT_TRUE(touched.isEmpty()) << touched.join('\n').toStdString();
        }
    }
}

// Kinds 0 to 5, one for each shipped layout. Each instance is named by EnvelopeCode of its kind.
INSTANTIATE_TEST_SUITE_P(Kinds, ShippedLayout, ::testing::Range(0, 6), [](const auto& info) {
    return EnvelopeCode(info.param).toStdString();
});

} // namespace
