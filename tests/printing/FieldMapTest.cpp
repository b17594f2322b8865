/*
 * Tests for renderEnvelope, which draws one record row through a print target, using a
 * RenderContext that carries the kind, the field layout, the sender block, the price pitch, the
 * EMS extras, the offsets and the preview flag. A RecordingTarget keeps each drawn item with its
 * font, x, y in twips, size, weight and text. The fixture gives field f the font name "f<f>" and a
 * position of 10 + f and 20 + f mm, so every item can be traced back to its field and its expected
 * place. The tests check the drawing order, the x positions converted to millimetres, the fitting
 * of the EMS name row, the EMS extras, right alignment of sender fields, how one bad cell is
 * handled and how the preview differs from print.
 */
#include <gtest/gtest.h>

#include "printing/EnvelopeFieldMap.h"
#include "printing/PrintField.h"
#include "printing/PrintTarget.h"

#include <QHash>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

// Every field f: font "f<f>" (so a drawn item tells its field), X = 10 + f mm, Y = 20 + f mm,
// digit pitch 8, character pitch 9, one line.
FieldLayout fixture(int kind)
{
    // Kind 0 (EMS) has 18 fields; every other kind here has 8.
    FieldLayout l(kind == 0 ? 18 : 8);
    for (int f = 0; f < l.fieldCount(); ++f) {
        // Twelve cells per field. Index 0 is the font, 1 the size, 4 X, 5 Y, 6 the digit pitch, 7
        // the line count and 8 the character pitch; the rest are set to "0".
        const QStringList cells = {QStringLiteral("f%1").arg(f), "10", "0", "0", QString::number(10 + f),
                                   QString::number(20 + f), "8", "1", "9", "0", "0", "0"};
        for (int p = 0; p < 12; ++p)
            l.set(f, p, cells[p]);
    }
    return l;
}

RenderContext context(int kind)
{
    RenderContext ctx;
    ctx.kind = kind;
    ctx.layout = fixture(kind);
    // Six sender entries. The six-digit "518057" is what fields 8 (EMS) and 7 (standard kind) draw
    // digit by digit in the order tests.
    ctx.sender = {"SA", "SU", "SN", "518057", "ST", ""};
    ctx.pricePitch = 7;
    return ctx;
}

// Index 1 is the name (three characters), index 2 the title and index 4 a five-digit postal code,
// which is drawn one digit per box.
const QStringList kRow = {"U", "张三丰", "T", "TEL", "10002", "A", "C"};

// Turns the font name "f<n>" back into n, giving the drawing order as a list of field indexes.
std::vector<int> fields(const RecordingTarget& t)
{
    std::vector<int> out;
    for (const auto& i : t.items)
        out.push_back(i.font.mid(1).toInt());
    return out;
}

// Drawn items of one field: (x in mm, text).
std::vector<std::pair<double, QString>> of(const RecordingTarget& t, int field)
{
    std::vector<std::pair<double, QString>> out;
    for (const auto& i : t.items) {
        if (i.font == QStringLiteral("f%1").arg(field))
            out.emplace_back(i.x / TwipsPerMm, i.text);
    }
    return out;
}

TEST(FieldMap, EmsOrderAndPositions)
{
    RenderContext ctx = context(0);
    // emsExtra[6] is the insured amount, [10] the insured flag and [11] the contents choice; the
    // tests that follow vary exactly these three.
    ctx.emsExtra = {"G1", "G2", "G3", "3", "4", "5", "520", "", "K", "SN", "1", "1", ""};
    RecordingTarget t;
    renderEnvelope(ctx, kRow, t);

    // Fields drawn digit by digit appear more than once: field 4 five times, field 8 six times,
    // and field 16 six times (the tick plus five amount digits). Field 17 comes between 10 and 11.
    std::vector<int> expected = {1, 3, 4, 4, 4, 4, 4, 0, 2, 5, 6, 7, 8, 8, 8, 8, 8, 8, 9, 10, 17, 11, 12,
                                 13, 13, 14, 14, 15, 15, 16, 16, 16, 16, 16, 16};
    EXPECT_EQ(fields(t), expected);

    // Title behind the three-character name; a five-digit code fills five boxes.
    EXPECT_NEAR(of(t, 3)[0].first, 12 + 3 * 9, 1e-3);
    auto code = of(t, 4);
    ASSERT_EQ(code.size(), 5u);
    // The fifth box sits at code X 14 plus 4 times digit pitch 8, which is 46 mm, and holds the
    // last digit of "10002".
    EXPECT_NEAR(code[4].first, 14 + 4 * 8, 1e-3);
    EXPECT_EQ(code[4].second, QStringLiteral("2"));
    // The name in one piece on EMS.
    EXPECT_EQ(of(t, 2)[0].second, QStringLiteral("张三丰"));
    // Documents: the tick 10.5 mm in.
    EXPECT_NEAR(of(t, 12)[0].first, 22 + 10.5, 1e-3);
    // Goods name at X, quantity 50 mm on.
    auto goods = of(t, 14);
    EXPECT_EQ(goods[1].second, QStringLiteral("4"));
    EXPECT_NEAR(goods[1].first, 24 + 50, 1e-3);
    // Insured: the tick bold, a shade under 14 points, then 零零伍贰零 from X + 29 at the price pitch.
    auto insured = of(t, 16);
    EXPECT_EQ(insured[0].second, QStringLiteral("√"));
    QString digits;
    for (int k = 1; k <= 5; ++k) {
        digits += insured[k].second;
        // The digits start at X 26 plus 29, which is 55 mm, and step by the price pitch 7: 55, 62,
        // 69, 76, 83. The amount 520 is padded to five places.
        EXPECT_NEAR(insured[k].first, 26 + 29 + 7 * (k - 1), 1e-3);
    }
    EXPECT_EQ(digits, QStringLiteral("零零伍贰零"));
    const auto tick = std::find_if(t.items.begin(), t.items.end(), [](const auto& i) { return i.text == QStringLiteral("√") && i.font == "f16"; });
    // The tick is drawn at 13.5 pt and bold, whatever size the field itself has.
    EXPECT_DOUBLE_EQ(tick->size, 13.5);
    EXPECT_TRUE(tick->bold);
}

// The EMS name's row and the form's telephone label, 9 mm before the telephone field, with 1.5 mm
// of air: name at 128 mm (12 pt bold, pitch 4.6), title 10.5 pt, telephone at 175 mm. A title
// that does not fit moves up to the name's end; title, then name get smaller (7 pt, then 5 pt),
// each centred on its own line; a title too long even then is cut.
TEST(FieldMap, EmsNameRowStopsBeforeTheTelephoneLabel)
{
    struct Case {
        const char* what;
        QString name, title;
        bool moved;
        double nameSize, titleSize;
        QString drawnTitle = QString();
    };
    const QString longTitle = QStringLiteral("副总经理兼财务总监兼工会主席兼党委书记");
    const Case cases[] = {
        {"short name and title", "李立", "女士", false, 12, 10.5},
        {"six characters and a title", "阿不都热依木", "副处长", true, 12, 9.5},
        {"six characters and four", "阿不都热依木", "副总经理", true, 12, 7},
        {"seven characters and three", "努尔买买提艾力", "副处长", true, 11.25, 7},
        {"seven characters and nine", "努尔买买提艾力", "副总经理兼财务总监", true, 7, 5.5},
        {"eight characters and nine", "热合曼阿不都拉江", "副总经理兼财务总监", true, 6.75, 5},
        {"nine characters and two", "阿不都热依木买买提", "先生", true, 9.5, 7},
        {"nine characters and nine", "阿不都热依木买买提", "副总经理兼财务总监", true, 6, 5},
        {"nine characters alone", "阿不都热依木买买提", "", false, 11.25, 10.5},
        {"a title too long even at 5 pt", "阿不都热依木买买提", longTitle, true, 5, 5, "副总经理兼财务总监兼…"},
        {"latin", "D'Arcy", "50%_mgr", true, 12, 10.5},
        {"latin, short title", "D'Arcy", "Dr", false, 12, 10.5},
        {"latin, long", "D'Arcy-Smith", "50%_manager", true, 10.25, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderContext ctx = context(0);
        // The name (field 2) is 12 pt, with property 2 set to "1" (bold), X 128 mm and pitch 4.6.
        // The title (field 3) is 10.5 pt. The telephone (field 5) is at X 175 mm. The row's right
        // limit is 175 - 10.5 - 8 = 156.5 mm.
        ctx.layout.set(2, 1, "12");
        ctx.layout.set(2, 2, "1");
        ctx.layout.set(2, 4, "128");
        ctx.layout.set(2, 8, "4.6");
        ctx.layout.set(3, 1, "10.5");
        ctx.layout.set(5, 4, "175");
        ctx.leftOffset = -8; // as the preview draws
        QStringList row = kRow;
        row[1] = c.name;
        row[2] = c.title;
        RecordingTarget t;
        renderEnvelope(ctx, row, t);
        const auto name = std::find_if(t.items.begin(), t.items.end(), [](const auto& i) { return i.font == "f2"; });
        ASSERT_NE(name, t.items.end());
        // Name X 128 plus leftOffset -8 gives 120 mm.
        EXPECT_NEAR(name->x / TwipsPerMm, 120, 1e-3);
        EXPECT_DOUBLE_EQ(name->size, c.nameSize);
        // One point is 20 twips, so size*10 is half the text height. This pins the text's vertical
        // middle to where a 12 pt line at Y 22 mm would have it, whatever smaller size was chosen.
        EXPECT_NEAR(name->y + name->size * 10, 22 * TwipsPerMm + 12 * 10, 0.05);
        t.setFont(name->font, name->size, name->bold, name->italic);
        const double nameEnd = name->x + t.textWidth(name->text);
        // The name's measured right end must stay at or before 156.5 mm.
        EXPECT_LE(nameEnd / TwipsPerMm, 175 - 10.5 - 8 + 1e-3);
        const auto title = std::find_if(t.items.begin(), t.items.end(), [](const auto& i) { return i.font == "f3"; });
        if (c.title.isEmpty()) {
            EXPECT_EQ(title, t.items.end());
            continue;
        }
        ASSERT_NE(title, t.items.end());
        EXPECT_EQ(title->text, c.drawnTitle.isEmpty() ? c.title : c.drawnTitle);
        EXPECT_DOUBLE_EQ(title->size, c.titleSize);
        EXPECT_NEAR(title->y + title->size * 10, 23 * TwipsPerMm + 10.5 * 10, 0.05);
        t.setFont(title->font, title->size, title->bold, title->italic);
        EXPECT_LE((title->x + t.textWidth(title->text)) / TwipsPerMm, 175 - 10.5 - 8 + 1e-3);
        // The title never overlaps the name: it starts at or after the name's measured end.
        EXPECT_GE(title->x, nameEnd);
        // Where an unmoved title sits: 120 plus the grapheme count times 4.6. For "李立" that is 120
        // + 2 × 4.6 = 129.2 mm.
        const double atPitch = 120 + Graphemes(c.name).size() * 4.6;
        if (c.moved)
            EXPECT_LT(title->x / TwipsPerMm, atPitch);
        else
            EXPECT_NEAR(title->x / TwipsPerMm, atPitch, 1e-3);
    }
}

// What the name's row is fitted to is measured as a printer does, so a 96-dpi preview picks the
// sizes and places of a 1200-dpi page.
TEST(FieldMap, EmsNameRowIsFittedAlikeOnScreenAndPaper)
{
    // Keeps the last x and point size drawn for each string, so the two resolutions can be
    // compared string by string.
    struct Logged : PainterTarget {
        using PainterTarget::PainterTarget;
        void drawText(double x, double, const QString& s) override { drawn[s] = {x, font().pointSizeF()}; }
        QHash<QString, std::pair<double, double>> drawn;
    };
    RenderContext ctx = context(0);
    for (int f : {2, 3, 5})
        ctx.layout.set(f, 0, QStringLiteral("宋体"));
    ctx.layout.set(2, 1, "12");
    ctx.layout.set(2, 4, "128");
    ctx.layout.set(2, 8, "4.6");
    ctx.layout.set(3, 1, "10.5");
    ctx.layout.set(5, 4, "175");
    QStringList row = kRow;
    row[1] = QStringLiteral("阿不都热依木买买提");
    row[2] = QStringLiteral("副总经理兼财务总监");
    // The image's resolution is set in dots per metre (dpi / 0.0254), which the painter's metrics
    // follow. The 8×8 image is only a surface to measure on.
    auto draw = [&](double dpi) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        QPainter painter(&image);
        Logged t(&painter, &image);
        renderEnvelope(ctx, row, t);
        return t.drawn;
    };
    const auto paper = draw(1200);
    const auto screen = draw(96);
    for (const QString& s : {row[1], row[2]}) {
        SCOPED_TRACE(s.toStdString());
        ASSERT_TRUE(paper.contains(s) && screen.contains(s));
        // A nine-character name with a nine-character title must shrink below the requested size
        // at 1200 dpi, and 96 dpi must pick exactly the same size and nearly the same x.
        EXPECT_LT(paper[s].second, s == row[1] ? 12 : 10.5);
        EXPECT_DOUBLE_EQ(screen[s].second, paper[s].second);
        EXPECT_NEAR(screen[s].first, paper[s].first, 0.01);
    }
}

TEST(FieldMap, EmsExtrasByCase)
{
    struct Case {
        const char* name;
        QString contents, insured, amount;
        double tickShift;
        QStringList insuredTexts;
    };
    // Contents "2" (goods) moves the tick 27 mm in, while "", "0" and "-1" leave it at X. The tick
    // shows only for a numeric flag of 1, the digits only when an amount is given, and 99999 fills
    // all five places with 玖.
    const Case cases[] = {
        {"never filled", "", "", "", 0, {}},
        {"goods", "2", "0", "520", 27, {}},
        {"typed contents text", "-1", "", "", 0, {}},
        {"insured without an amount", "0", "1", "", 0, {"√"}},
        {"insured flag not a number", "0", "x", "520", 0, {}},
        {"insured 99999", "0", "1", "99999", 0, {"√", "玖", "玖", "玖", "玖", "玖"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderContext ctx = context(0);
        ctx.emsExtra[11] = c.contents;
        ctx.emsExtra[10] = c.insured;
        ctx.emsExtra[6] = c.amount;
        RecordingTarget t;
        renderEnvelope(ctx, kRow, t);
        EXPECT_NEAR(of(t, 12)[0].first, 22 + c.tickShift, 1e-3);
        // Field 13 is drawn in none of these cases.
        EXPECT_TRUE(of(t, 13).empty());
        QStringList ins;
        for (const auto& i : of(t, 16))
            ins << i.second;
        EXPECT_EQ(ins, c.insuredTexts);
    }
}

TEST(FieldMap, StandardOrderAndPositions)
{
    RecordingTarget t;
    renderEnvelope(context(2), kRow, t);
    // On a standard kind the name (field 2) is drawn one character per item, and field 7 gets the
    // six sender postal digits.
    std::vector<int> expected = {1, 3, 4, 4, 4, 4, 4, 2, 2, 2, 0, 5, 6, 7, 7, 7, 7, 7, 7};
    EXPECT_EQ(fields(t), expected);
    auto name = of(t, 2);
    for (int k = 0; k < 3; ++k) {
        // Each name character steps by the character pitch: 12, 21, 30 mm.
        EXPECT_NEAR(name[k].first, 12 + 9 * k, 1e-3);
        EXPECT_EQ(name[k].second, kRow[1].mid(k, 1));
    }
    EXPECT_NEAR(of(t, 3)[0].first, 12 + 3 * 9, 1e-3);
    // The sixth postal digit is at 17 plus 5 times 8, which is 57 mm.
    EXPECT_NEAR(of(t, 7)[5].first, 17 + 5 * 8, 1e-3);
}

TEST(FieldMap, RightAlignedSenderFields)
{
    const struct {
        const char* flag;
        double leftOffset;
        bool right;
    } cases[] = {{"1", 0, true}, {"1", 13, true}, {"-2", 5, true}, {"0", 5, false}, {"x", 5, false}, {"", 5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        RenderContext ctx = context(3);
        ctx.layout.set(5, 9, QString::fromLatin1(c.flag));
        ctx.leftOffset = c.leftOffset;
        ctx.rightEdge = 210;
        RecordingTarget t;
        renderEnvelope(ctx, kRow, t);
        const auto unit = std::find_if(t.items.begin(), t.items.end(), [](const auto& i) { return i.font == "f5"; });
        ASSERT_NE(unit, t.items.end());
        if (c.right)
            EXPECT_NEAR(unit->x + t.textWidth(unit->text), 11907, 0.01);
        else
            EXPECT_NEAR(unit->x, (15 + c.leftOffset) * TwipsPerMm, 0.01);
        // The address keeps its own flag "0": left.
        const auto addr = std::find_if(t.items.begin(), t.items.end(), [](const auto& i) { return i.font == "f6"; });
        // Field 6's X is 16 mm, shifted by leftOffset like any left-aligned field.
        EXPECT_NEAR(addr->x, (16 + c.leftOffset) * TwipsPerMm, 0.01);
    }
}

TEST(FieldMap, OneBadCellLeavesTheOtherFields)
{
    RenderContext ctx = context(3);
    ctx.layout.set(0, 5, QStringLiteral("abc"));  // company: Y not a number
    ctx.layout.set(4, 6, QString());               // postal code: no pitch
    RecordingTarget t;
    renderEnvelope(ctx, kRow, t);
    // Only the broken fields drop out: field 0 (Y not a number) and field 4 (empty pitch). Fields
    // 1, 3, 2, 5, 6 and 7 are still drawn in their usual order.
    std::vector<int> expected = {1, 3, 2, 2, 2, 5, 6, 7, 7, 7, 7, 7, 7};
    EXPECT_EQ(fields(t), expected);
}

TEST(FieldMap, PreviewKeepsTheInsuredTickInPlaceAndDropsTheLineStep)
{
    RenderContext ctx = context(0);
    ctx.emsExtra[10] = "1";
    // Property 11 of field 1 is set to "100", which makes the address wrap.
    ctx.layout.set(1, 11, "100"); // the address wraps
    RecordingTarget print;
    renderEnvelope(ctx, kRow, print);
    ctx.preview = true;
    RecordingTarget preview;
    renderEnvelope(ctx, kRow, preview);
    auto yOf = [](const RecordingTarget& t, const char* font, const QString& text) {
        for (const auto& i : t.items)
            if (i.font == font && i.text == text)
                return i.y;
        return -1.0;
    };
    // The tick stays in its box on the form, so the preview shows it where it prints.
    EXPECT_NEAR(yOf(print, "f16", "√") - yOf(preview, "f16", "√"), 0, 0.01);
    // The address text "A" lies 100 twips lower on print than in the preview, while the tick's y
    // is the same on both.
    EXPECT_NEAR(yOf(print, "f1", "A") - yOf(preview, "f1", "A"), 100, 0.01);
}

} // namespace
