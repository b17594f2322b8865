/*
 * Tests PrintField, which places one text field on a PrintTarget: it converts millimetres to
 * twips, applies the left and top offsets, the print flag and the right edge, wraps to a width,
 * and rejects bad cells. RecordingTarget keeps every drawn item with its font, and the cases check
 * those items. The wrapping cases are checked against referenceWrap, a character-by-character
 * loop, and CountingTarget counts how often PrintField measures. The other tests cover the
 * grapheme split against QTextBoundaryFinder, the capital numerals, and PainterTarget on
 * TwipDevice, a 1440-dpi device where one pixel is one twip.
 */
#include <gtest/gtest.h>

#include "printing/PrintField.h"
#include "printing/PrintTarget.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextItem>

#include <vector>

namespace {

struct Drawn {
    double x;
    double y;
    QString text;
};

// One call of PrintField: the x, y, size, print flag and wrap cells as strings, the offsets and
// right edge in millimetres, the preview mode, the result expected and the items expected, in
// twips.
struct PlaceCase {
    const char* name;
    QString x, y;
    double left, top;
    QString text;
    QString size;
    QString flag;
    double rightEdge;
    QString wrap;
    bool preview;
    bool ok;
    std::vector<Drawn> expected;
};

// RecordingTarget metrics: a CJK character is 20 twips a point wide, a Latin one 10, a line 20 a point.
TEST(PrintField, PlacesTextInTwips)
{
    const std::vector<PlaceCase> cases = {
        {"plain", "20", "10", 2, -3, "北京", "12", "1", 0, "", false, true, {{1247.4, 396.9, "北京"}}},
        {"right edge ignores left offset", "20", "10", 55, 0, "ab", "10", "1", 210, "", false, true,
         {{11907.0 - 200.0, 567.0, "ab"}}},
        {"right edge 0 falls back to x", "20", "10", 2, 0, "ab", "10", "1", 0, "", false, true, {{1247.4, 567.0, "ab"}}},
        {"wrap narrower than a character, printer", "20", "10", 2, -3, "甲乙丙", "10", "1", 0, "1", false, true,
         {{1247.4, 496.9, "甲"}, {1247.4, 796.9, "乙"}, {1247.4, 1096.9, "丙"}}},
        {"wrap narrower than a character, preview", "20", "10", 2, -3, "甲乙丙", "10", "1", 0, "1", true, true,
         {{1247.4, 396.9, "甲"}, {1247.4, 596.9, "乙"}, {1247.4, 796.9, "丙"}}},
        // 450 twips: the width is tested before each character, so a line overruns by one.
        {"wrap overruns by one character", "0", "0", 0, 0, "甲乙丙丁", "10", "1", 0, QString::number(450 / 56.7, 'g', 17),
         true, true, {{0, 0, "甲乙丙"}, {0, 200, "丁"}}},
        {"wrap wins over right edge", "20", "0", 0, 0, "甲乙", "10", "1", 210, "1", true, true,
         {{1134, 0, "甲"}, {1134, 200, "乙"}}},
        {"a character outside the BMP stays whole", "0", "0", 0, 0, QString::fromUtf8("𠀀𠀁"), "10", "1", 0, "1", true,
         true, {{0, 0, QString::fromUtf8("𠀀")}, {0, 200, QString::fromUtf8("𠀁")}}},
        {"empty text in wrap mode", "20", "10", 0, 0, "", "10", "1", 0, "50", false, true, {}},
        {"print flag 0", "20", "10", 0, 0, "北京", "10", "0", 0, "", false, true, {}},
        {"empty x", "", "10", 0, 0, "北京", "10", "1", 0, "", false, false, {}},
        {"text y", "20", "abc", 0, 0, "北京", "10", "1", 0, "", false, false, {}},
        {"lone minus size", "20", "10", 0, 0, "北京", "-", "1", 0, "", false, false, {}},
        {"size 0", "20", "10", 0, 0, "北京", "0", "1", 0, "", false, false, {}},
        {"print flag not a truth value", "20", "10", 0, 0, "北京", "10", "yes", 0, "", false, false, {}},
        {"wrap width not a number", "20", "10", 0, 0, "北京", "10", "1", 0, "x", false, false, {}},
    };
    // Each case gets a fresh target, so the items of one case never carry into the next.
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingTarget t;
        // The two "0" strings after the size are the bold and italic cells.
        const bool ok = PrintField(t, c.x, c.y, c.left, c.top, c.text, QStringLiteral("宋体"), c.size,
                                   QStringLiteral("0"), QStringLiteral("0"), c.flag, c.rightEdge, c.wrap, c.preview);
        EXPECT_EQ(ok, c.ok);
        // This is an ASSERT and not an EXPECT, so the loop below never indexes past the recorded
        // items. A rejected case must record nothing at all.
        ASSERT_EQ(t.items.size(), static_cast<qsizetype>(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(t.items[i].x, c.expected[i].x, 0.01) << i;
            EXPECT_NEAR(t.items[i].y, c.expected[i].y, 0.01) << i;
            EXPECT_EQ(t.items[i].text, c.expected[i].text) << i;
        }
    }
}

// The wrapping loop as it was first written: the line is measured before every character is
// added. The lines drawn by PrintField must be exactly these.
std::vector<Drawn> referenceWrap(PrintTarget& t, double xMm, double yMm, const QString& text, double wrapMm,
                                 bool preview)
{
    // The coordinates are worked out in float. The wrap test compares them with EXPECT_DOUBLE_EQ,
    // so PrintField must give exactly these float-rounded values.
    std::vector<Drawn> out;
    const QStringList chars = Graphemes(text);
    const float limit = static_cast<float>(wrapMm * TwipsPerMm);
    const float x = static_cast<float>(xMm * TwipsPerMm);
    float y = static_cast<float>(yMm * TwipsPerMm);
    qsizetype j = 0;
    // i only bounds the number of lines. Once j reaches the end, each remaining pass builds an
    // empty line, and that line is skipped.
    for (qsizetype i = 0; i < chars.size(); ++i) {
        QString line;
        // The width is tested before a character is added, so a line can end one character past
        // the limit. A line wider than the limit still takes its first character. At 800 twips,
        // "甲乙丙丁戊" measures 800 after four characters, which still passes, so 戊 joins the line and
        // it reaches 1000.
        while (static_cast<float>(t.textWidth(line)) <= limit && j < chars.size())
            line += chars[j++];
        if (!line.isEmpty()) {
            if (!preview)
                y += 100.0f;
            out.push_back({x, y, line});
            y += static_cast<float>(t.lineHeight());
        }
    }
    return out;
}

// Counts the measurements.
class CountingTarget : public RecordingTarget {
public:
    int measured = 0;
    // Counts every textWidth call, so a case can fix how many measurements PrintField may make.
    double textWidth(const QString& s) override
    {
        ++measured;
        return RecordingTarget::textWidth(s);
    }
};

struct WrapCase {
    const char* name;
    QString text;
    double twips; // wrap width
    // −1 leaves the count unchecked. For example, "fits exactly" must take one measurement, where
    // the reference loop would take five.
    int measurements; // -1: not checked
};

// At 10 points a CJK character is 200 twips wide on the recording target, a Latin one 100.
const std::vector<WrapCase> kWrapCases = {
    {"fits exactly", QStringLiteral("甲乙丙丁"), 800, 1},
    {"fits with room", QStringLiteral("北京市海淀区"), 2000, 1},
    {"one character over", QStringLiteral("甲乙丙丁戊"), 800, -1},
    {"one Latin character over", QStringLiteral("甲乙丙丁a"), 800, -1},
    {"wraps twice", QStringLiteral("甲乙丙丁戊己庚辛壬癸子丑"), 800, -1},
    {"narrower than one character", QStringLiteral("甲乙丙"), 56.7, -1},
    {"narrower than a Latin character", QStringLiteral("ab甲c"), 50, -1},
    {"mixed Latin and digits", QStringLiteral("Room 1203, 北京市朝阳区建国路88号SOHO现代城"), 1500, -1},
    {"outside the BMP", QString::fromUtf8("𠀀𠀁𠀂甲乙"), 500, -1},
    {"a blank at the edge", QStringLiteral("甲乙丙 丁戊己"), 700, -1},
    {"one character", QStringLiteral("甲"), 100, 1},
};

// Each case runs in both modes, and PrintField's lines must match referenceWrap's exactly, both in
// place and in text.
TEST(PrintField, WrapsAsTheCharacterLoopDid)
{
    for (const WrapCase& c : kWrapCases) {
        for (bool preview : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (preview ? " preview" : " printer"));
            // The table gives widths in twips, and PrintField takes millimetres: 800 twips is
            // about 14.11 mm.
            const double wrapMm = c.twips / TwipsPerMm;
            CountingTarget t;
            EXPECT_TRUE(PrintField(t, QStringLiteral("20"), QStringLiteral("10"), 0, 0, c.text, QStringLiteral("宋体"),
                                   QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), 0,
                                   QString::number(wrapMm, 'g', 17), preview));
            if (c.measurements >= 0)
                EXPECT_EQ(t.measured, c.measurements);
            RecordingTarget ref;
            // The reference measures with the same font and size that PrintField sets, or the
            // widths would differ.
            ref.setFont(QStringLiteral("宋体"), 10, false, false);
            const auto expected = referenceWrap(ref, 20, 10, c.text, wrapMm, preview);
            ASSERT_EQ(t.items.size(), static_cast<qsizetype>(expected.size()));
            for (size_t i = 0; i < expected.size(); ++i) {
                EXPECT_DOUBLE_EQ(t.items[i].x, expected[i].x) << i;
                EXPECT_DOUBLE_EQ(t.items[i].y, expected[i].y) << i;
                EXPECT_EQ(t.items[i].text, expected[i].text) << i;
            }
        }
    }
}

// The split into characters is the boundary finder's, also for the texts it takes a short cut on.
TEST(PrintField, GraphemesAreTheBoundaryFindersCharacters)
{
    // A string of printable ASCII, CJK punctuation, every seventh unified ideograph and the
    // fullwidth forms. The boundary finder's split of these is compared with Graphemes.
    QString simple;
    for (char16_t c = 0x20; c <= 0x7E; ++c)
        simple += QChar(c);
    for (char16_t c = 0x3000; c <= 0x303F; ++c)
        simple += QChar(c);
    for (char16_t c = 0x4E00; c <= 0x9FFF; c += 7)
        simple += QChar(c);
    for (char16_t c = 0xFF01; c <= 0xFF5E; ++c)
        simple += QChar(c);
    // These texts span several UTF-16 units per character: a combining accent, CR LF, a surrogate
    // pair, a variation selector, Hangul, and combining marks after CJK. The empty text must give
    // an empty list.
    const QStringList texts = {simple, QStringLiteral("e\u0301t\u00e9"), QStringLiteral("a\r\nb"),
                               QString::fromUtf8("𠀀甲"), QStringLiteral("葛\U000E0100山"), QStringLiteral("한국어"),
                               QStringLiteral("\u302A甲\u3099"), QString()};
    for (const QString& text : texts) {
        QStringList expected;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        qsizetype start = 0;
        // toNextBoundary returns −1 at the end, which ends the loop.
        while (finder.toNextBoundary() > 0) {
            expected << text.mid(start, finder.position() - start);
            start = finder.position();
        }
        EXPECT_EQ(Graphemes(text), expected) << text.toStdString();
        // The bounds are the UTF-16 offsets of every split, starting at 0. For "𠀀甲" they are {0,
        // 2, 3}, one more entry than there are graphemes.
        QList<qsizetype> bounds{0};
        for (const QString& g : expected)
            bounds << bounds.back() + g.size();
        EXPECT_EQ(GraphemeBounds(text), bounds) << text.toStdString();
    }
}

// The font name, the size "14.5" and the bold and italic cells reach the target unchanged. Both
// "1" and "true" count as true.
TEST(PrintField, FontComesFromTheCells)
{
    RecordingTarget t;
    PrintField(t, QStringLiteral("1"), QStringLiteral("1"), 0, 0, QStringLiteral("x"), QStringLiteral("黑体"),
               QStringLiteral("14.5"), QStringLiteral("1"), QStringLiteral("true"), QStringLiteral("1"), 0, QString(), false);
    ASSERT_EQ(t.items.size(), 1);
    EXPECT_EQ(t.items[0].font, QStringLiteral("黑体"));
    EXPECT_DOUBLE_EQ(t.items[0].size, 14.5);
    EXPECT_TRUE(t.items[0].bold);
    EXPECT_TRUE(t.items[0].italic);
}

// CapitalDigits pads up to five digits with 零, so "7" gives 零零零零柒. Empty text, six digits, a
// letter or a leading blank give the empty string. DigitToCapital takes exactly one digit.
TEST(CapitalNumerals, Table)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""}, {"7", "零零零零柒"}, {"520", "零零伍贰零"}, {"99999", "玖玖玖玖玖"}, {"123456", ""}, {"1a", ""}, {" 52", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CapitalDigits(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    EXPECT_EQ(DigitToCapital(QStringLiteral("7")), QStringLiteral("柒"));
    EXPECT_EQ(DigitToCapital(QStringLiteral("0")), QStringLiteral("零"));
    EXPECT_EQ(DigitToCapital(QStringLiteral("12")), QString());
    EXPECT_EQ(DigitToCapital(QStringLiteral(".")), QString());
}

// A paint device of 1440 dpi (one pixel a twip) that records the text items drawn on it.
class RecordingEngine : public QPaintEngine {
public:
    struct Text {
        QPointF baseline;
        QString text;
        QFont font;
    };
    QList<Text> texts;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    // Keeps the baseline point that the painter passes, together with the item's text and font.
    void drawTextItem(const QPointF& p, const QTextItem& item) override { texts.append({p, item.text(), item.font()}); }
    Type type() const override { return QPaintEngine::User; }
};

class TwipDevice : public QPaintDevice {
public:
    RecordingEngine engine;
    QPaintEngine* paintEngine() const override { return const_cast<RecordingEngine*>(&engine); }

protected:
    // 18371 pixels across 324 mm, and 12984 across 229 mm, both come to 56.7 pixels per
    // millimetre. That is 1440 dpi, so one pixel is one twip.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 18371;
        case PdmHeight: return 12984;
        case PdmWidthMM: return 324;
        case PdmHeightMM: return 229;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 1440;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }
};

// The same field as the "plain" case, drawn for real. PainterTarget takes y as the top of the
// line, so the baseline lands one ascent lower.
TEST(PainterTarget, PlacesTheTopOfTheLineAndKeepsTheFontSize)
{
    TwipDevice device;
    QPainter painter(&device);
    PainterTarget target(&painter, &device);
    PrintField(target, QStringLiteral("20"), QStringLiteral("10"), 2, -3, QStringLiteral("北京"), QStringLiteral("宋体"),
               QStringLiteral("12"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), 0, QString(), false);
    painter.end();

    ASSERT_FALSE(device.engine.texts.isEmpty());
    QString all;
    for (const auto& t : device.engine.texts)
        all += t.text;
    EXPECT_EQ(all, QStringLiteral("北京"));
    const auto& first = device.engine.texts.first();
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(12);
    const double ascent = QFontMetricsF(font, &device).ascent();
    EXPECT_NEAR(first.baseline.x(), 1247.4, 0.05);
    EXPECT_NEAR(first.baseline.y(), 396.9 + ascent, 0.05);
    // 12 points at 1440 dpi are 240 pixels; a painter scaled to twips would shrink the font.
    EXPECT_NEAR(QFontInfo(first.font).pointSizeF(), 12.0, 0.01);
    EXPECT_NEAR(QFontMetricsF(first.font, &device).height(), QFontMetricsF(font, &device).height(), 0.01);
    // A 12-point font is 240 pixels high here, so an ascent over 200 shows the font was not
    // shrunk.
    EXPECT_GT(ascent, 200.0);
    // Two CJK characters of 12 points are about 480 twips wide on this device.
    target.setFont(QStringLiteral("宋体"), 12, false, false);
    EXPECT_NEAR(target.textWidth(QStringLiteral("北京")), 480.0, 5.0);
}

// Draws through a PainterTarget and keeps the lines asked for.
class LineKeeper : public PrintTarget {
public:
    // Passes every call on to the PainterTarget and keeps each drawn string in order, so the
    // wrapped lines can be compared.
    explicit LineKeeper(PainterTarget& t) : target(t) {}
    void setFont(const QString& n, double s, bool b, bool i) override { target.setFont(n, s, b, i); }
    double textWidth(const QString& s) override { return target.textWidth(s); }
    double lineHeight() override { return target.lineHeight(); }
    void drawText(double x, double y, const QString& s) override
    {
        lines << s;
        target.drawText(x, y, s);
    }
    PainterTarget& target;
    QStringList lines;
};

// Real font metrics (kerning, Latin beside CJK): the same lines as the character loop.
TEST(PainterTarget, WrapsAsTheCharacterLoopDid)
{
    TwipDevice device;
    QPainter painter(&device);
    PainterTarget target(&painter, &device);
    for (const WrapCase& c : kWrapCases) {
        SCOPED_TRACE(c.name);
        // The table's widths are for 10 points. At 12 points the characters are 1.2 times as wide,
        // so the same cases wrap at the same places.
        const double wrapMm = c.twips * 1.2 / TwipsPerMm; // 12 points, scaled from the 10-point table
        LineKeeper keeper(target);
        PrintField(keeper, QStringLiteral("20"), QStringLiteral("10"), 0, 0, c.text, QStringLiteral("宋体"),
                   QStringLiteral("12"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), 0,
                   QString::number(wrapMm, 'g', 17), false);
        // The reference measures on the same target, so it sets the 12-point font that PrintField
        // used.
        target.setFont(QStringLiteral("宋体"), 12, false, false);
        QStringList expected;
        for (const Drawn& d : referenceWrap(target, 20, 10, c.text, wrapMm, false))
            expected << d.text;
        EXPECT_EQ(keeper.lines.join(u'|').toStdString(), expected.join(u'|').toStdString());
        // Every case draws at least one line.
        EXPECT_FALSE(keeper.lines.isEmpty());
    }
    painter.end();
}

} // namespace
