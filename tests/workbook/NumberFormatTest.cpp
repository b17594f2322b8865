#include <gtest/gtest.h>

#include "workbook/NumberFormat.h"
#include "workbook/SheetReader.h"

namespace {
constexpr double March5 = 45356; // 2024-03-05, a Tuesday
constexpr double March5At1430 = 45356 + 14.5 / 24; // 2024-03-05 14:30
constexpr double At1430 = 14.5 / 24;

TEST(NumberFormatTest, CodesShowNumbersAsTheSheetDoes)
{
    const struct {
        const char* code;
        double value;
        const char* shown;
    } cases[] = {
        // Landlines and postal codes padded with zeros and literal text, as both programs write them.
        {"000-00000000", 1062581234, "010-62581234"},
        {"0000-0000000", 3514041234, "0351-4041234"},
        {"[$-804]0000\\-0000000", 3514041234, "0351-4041234"},
        {"0000-00000000", 75526001234, "0755-26001234"},
        {"00000000000", 8916321234, "08916321234"},
        {"000000", 30001, "030001"},
        {"000000", 1234567, "1234567"}, // more digits than placeholders
        {"\"TEL \"(000) 0000", 101234, "TEL (010) 1234"},
        {"[Red]000000", 30001, "030001"},
        {"000000", 30001.6, "030002"},
        {"000000", -30001, "-030001"},
        {"000000;(000000)", -30001, "(030001)"},
        {"000000;-000000;\"无\"", 0, "无"},
        {"#000000", 30001, "030001"},
        {"0", 0, "0"},
        // Every other number format keeps the general form.
        {"#,##0", 13800138000, "13800138000"},
        {"[$¥-804]#,##0.00", 100871, "100871"},
        {"\"¥\"0000", 100871, "100871"},
        {"0.00", 1.5, "1.5"},
        {"0%", 0.25, "0.25"},
        {"0.00E+00", 100871, "100871"},
        // An exponent wherever a digit placeholder stands before it in the section; else e is
        // the era year.
        {"0.E+00", 100871, "100871"},
        {"#.E+0", 1234567, "1234567"},
        {"#,##0.E+0", 100871, "100871"},
        {"0\" \"E+00", 1234567, "1234567"},
        {"0.00e-0", 100871, "100871"},
        {"??0E+0", 100871, "100871"},
        {"e-m-d", March5, "2024-3-5"},
        {"\"0\"e-m-d", March5, "02024-3-5"},
        {"# ?/?", 1.5, "1.5"},
        {"@", 100871, "100871"},
        {"General", 100871, "100871"},
        {"[>999999]000-0000;000000", 30001, "30001"},
        {"[DBNum1]000000", 30001, "30001"},
        {"###-####", 1234567, "1234567"},
        // Sixteen digits and more, never an exponent: every digit below 2^53, then the 15
        // significant digits a sheet keeps of a number typed in, and zeros.
        {"0", 6222021234567893, "6222021234567893"},
        {"0", 9007199254740991, "9007199254740991"},
        {"0", 9007199254740992, "9007199254740990"},
        {"0", 62220212345678934.0, "62220212345678900"},
        {"000-00000000", 6222021234567893, "62220212-34567893"},
        {"000-00000000", 62220212345678934.0, "622202123-45678900"},
        {"0", 110101199003071234.0, "110101199003071000"},
        {"000-00000000", 110101199003071234.0, "1101011990-03071000"},
        {"0", 999999999999999000.0, "999999999999999000"},
        {"000-00000000", 999999999999999000.0, "9999999999-99999000"},
        {"000000", 1e16, "10000000000000000"},
        {"000000", -1e20, "-100000000000000000000"},
        // Dates and times.
        {"yyyy\"年\"m\"月\"d\"日\"", March5, "2024年3月5日"},
        {"[$-804]yyyy\\年m\\月d\\日", March5, "2024年3月5日"},
        {"yyyy-mm-dd hh:mm", March5At1430, "2024-03-05 14:30"},
        {"YYYY-MM-DD", March5, "2024-03-05"},
        {"yy.m.d", March5, "24.3.5"},
        {"hh:mm", At1430, "14:30"},
        {"h:mm:ss AM/PM", At1430, "2:30:00 PM"},
        {"h:mm am/pm", 0.25, "6:00 am"},
        {"上午/下午h\"时\"mm\"分\"", At1430, "下午2时30分"},
        {"[h]:mm", 1.5, "36:00"},
        {"mm:ss.0", 61.3 / 86400, "01:01.3"},
        {"hh:mm", 14.5 / 24 - 0.4 / 86400, "14:30"}, // rounded to the second shown
        // Month and weekday names in Chinese, but under a tag of another language.
        {"d-mmm-yy", March5, "5-3月-24"},
        {"mmmm", March5, "三月"},
        {"dddd", March5, "星期二"},
        {"[$-804]d-mmm-yy", March5, "5-3月-24"},
        {"[$-804]mmmm", March5, "三月"},
        {"[$-804]dddd", March5, "星期二"},
        {"[$-409]d-mmm-yy", March5, "5-Mar-24"},
        {"[$-409]mmmm", March5, "March"},
        {"[$-409]dddd", March5, "Tuesday"},
        {"[$-809]ddd d mmm", March5, "Tue 5 Mar"},
        // A fill or a space takes a whole character, a pair of surrogates too.
        {"yyyy*😀", March5, "2024"},
        {"yyyy_😀", March5, "2024 "},
        {"yyyy\\😀", March5, "2024😀"},
        {"yyyy\"年\"m\"月\"d\"日\"*😀", March5, "2024年3月5日"},
        {"0_😀;0", 7, "7 "},
        {"[$-804]mmmm dddd", March5, "三月 星期二"},
        {"aaaa", March5, "星期二"},
        {"[$-804]ddd", March5, "二"},
        {"[$-804]AM/PM h:mm", At1430, "下午 2:30"},
        {"[$-F800]dddd, mmmm dd, yyyy", March5, "2024年3月5日"},
        {"[$-F400]h:mm:ss AM/PM", At1430, "14:30:00"},
        {"m/d;@", March5, "3/5"},
        {"yyyy/m/d", 61, "1900/3/1"},
        // A date or time code that cannot be shown: the plain date and time.
        {"[DBNum1]yyyy\"年\"m\"月\"d\"日\"", March5At1430, "2024/3/5 14:30:00"},
        {"yyyy g", March5, "2024/3/5"},
        {"h:mm:ss @", At1430, "14:30:00"},
        // A date code on a number no date has: the general form.
        {"yyyy-mm-dd", -1, "-1"},
        {"yyyy-mm-dd", 3e6, "3000000"},
        {"yyyy/m/d", 2958465, "9999/12/31"},
        {"yyyy/m/d", 2958465.9999999, "2958465.9999999"}, // rounds to 1 January 10000
        {"hh:mm:ss", -1e-9, "00:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberFormat::text(c.value, QString::fromUtf8(c.code)).toStdString(), std::string(c.shown))
            << c.code << " " << c.value;
    // Longer than any spreadsheet program takes: each cell would repeat it.
    EXPECT_EQ(NumberFormat::text(30001, QString(256, u'0')), QStringLiteral("30001"));
}

TEST(NumberFormatTest, BuiltInFormatsAndTheDateSystems)
{
    NumberFormats formats;
    const int ids[] = {0, 14, 22, 31, 58, 34, 20, 46, 3, 49, 1, 200};
    for (const int id : ids)
        formats.addStyle(id);
    formats.setCode(200, QStringLiteral("000-00000000"));
    formats.finish();
    const struct {
        int style;
        double value;
        const char* shown;
    } cases[] = {
        {0, March5, "45356"},        {1, March5, "2024/3/5"}, {2, March5At1430, "2024/3/5 14:30"},
        {3, March5, "2024年3月5日"}, {4, March5, "3月5日"},   {5, At1430, "下午2时30分"},
        {6, At1430, "14:30"},        {7, 1.25, "30:00:00"},   {8, 13800138000, "13800138000"},
        {9, 100871, "100871"},       {10, 30001, "30001"},    {11, 1062581234, "010-62581234"},
        {12, March5, "45356"}, // no such style
        {-1, March5, "45356"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formats.text(c.value, c.style).toStdString(), std::string(c.shown)) << "style " << c.style;
    EXPECT_TRUE(formats.showsDate(1));
    EXPECT_FALSE(formats.showsDate(11));

    NumberFormats from1904;
    from1904.addStyle(14);
    from1904.setDate1904(true);
    from1904.finish();
    EXPECT_EQ(from1904.text(March5 - 1462, 0), QStringLiteral("2024/3/5"));
    // The last day of the 1904 system lies 1,462 days before that of the 1900 system.
    EXPECT_EQ(from1904.text(2958465 - 1462, 0), QStringLiteral("9999/12/31"));
    EXPECT_EQ(from1904.text(2958465 - 1461, 0), QStringLiteral("2957004"));
    EXPECT_EQ(NumberFormat::serial(2024, 3, 5, 0, true), March5 - 1462);
    EXPECT_EQ(NumberFormat::serial(2024, 3, 5, 14 * 3600000 + 30 * 60000, false), March5At1430);
}

TEST(NumberFormatTest, FormatsCountAgainstTheSheetsBudget)
{
    // 65,535 styles, each of a 255-character code: one code text parsed once fits; as many
    // codes of their own are more than a sheet may keep.
    const auto code = [](int id, bool alike) {
        QString c = alike ? QString() : QStringLiteral("\"%1\"").arg(id);
        while (c.size() < 255)
            c += QStringLiteral("0-");
        return c.left(254) + u'0';
    };
    for (const bool alike : {true, false}) {
        SCOPED_TRACE(alike ? "one code" : "codes of their own");
        SheetGrid grid;
        NumberFormats formats(&grid);
        int calls = 0;
        bool refused = false;
        try {
            for (int id = 1; id <= 65535; ++id) {
                formats.setCode(id + 163, code(id, alike));
                formats.addStyle(id + 163);
            }
            EXPECT_TRUE(formats.finish([&calls] { return ++calls > 0; }));
        } catch (const SheetLimit& limit) {
            refused = limit.result == SheetOpen::TooLarge;
        }
        EXPECT_EQ(refused, !alike);
        if (alike) {
            EXPECT_EQ(calls, 0); // parsed once
            EXPECT_EQ(formats.text(7, 65534).size(), 255);
        } else {
            EXPECT_GT(calls, 10); // the window is drawn while they are parsed
        }
    }

    // A code longer than a format takes is not kept, not even in place of a built-in date.
    NumberFormats formats;
    formats.setCode(14, QString(256, u'0'));
    formats.addStyle(14);
    formats.dropCode(15);
    formats.addStyle(15);
    int calls = 0;
    EXPECT_TRUE(formats.finish([&calls] { return ++calls > 0; }));
    EXPECT_EQ(formats.text(March5, 0), QStringLiteral("45356"));
    EXPECT_EQ(formats.text(March5, 1), QStringLiteral("45356"));

    // Stopped by the progress while the formats are parsed.
    NumberFormats stopped;
    for (int id = 164; id < 164 + 1000; ++id) {
        stopped.setCode(id, QStringLiteral("\"%1\"000000").arg(id));
        stopped.addStyle(id);
    }
    EXPECT_FALSE(stopped.finish([] { return false; }));
}
} // namespace
