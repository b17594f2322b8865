/*
 * Table-driven checks of LegacyDate. format expands year, month and day tokens into text, and
 * parse turns loosely written dates into a std::optional that is empty unless the text names a
 * real calendar day.
 */
#include <gtest/gtest.h>

#include "controls/LegacyDate.h"

TEST(LegacyDate, FormatsTokens)
{
    // Tokens match in either case, and other characters, including the CJK unit signs, pass
    // through unchanged. mm and dd pad to two digits while m and d do not, and an invalid QDate
    // formats to an empty string.
    struct Case { QDate date; const char* format; const char* expected; };
    const Case cases[] = {
        {QDate(2024, 3, 5), "yyyy/mm/dd", "2024/03/05"},
        {QDate(2024, 3, 5), "yyyy/m/d", "2024/3/5"},
        {QDate(2024, 11, 25), "yy-m-d", "24-11-25"},
        {QDate(2009, 1, 2), "dd.mm.yyyy", "02.01.2009"},
        {QDate(2024, 3, 5), "yyyy年m月d日", "2024年3月5日"},
        {QDate(2024, 3, 5), "YYYY/MM/DD", "2024/03/05"},
        {QDate(), "yyyy/mm/dd", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LegacyDate::format(c.date, QString::fromUtf8(c.format)), QString::fromUtf8(c.expected)) << c.format;
}

TEST(LegacyDate, ParsesOnlyRealDays)
{
    struct Case { const char* text; QDate expected; };
    // Slash, dash and dot all separate, and surrounding spaces are trimmed. Leap days follow the
    // Gregorian rule, so 2000/2/29 parses but 1900/2/29 does not. Two-digit years map 24 to 2024
    // and 99 to 1999, while a three-digit year or a trailing separator is refused.
    const Case cases[] = {
        {"2024/3/5", QDate(2024, 3, 5)},
        {"2024/03/05", QDate(2024, 3, 5)},
        {"2024-3-5", QDate(2024, 3, 5)},
        {" 2024.12.31 ", QDate(2024, 12, 31)},
        {"2024/2/29", QDate(2024, 2, 29)},
        {"2000/2/29", QDate(2000, 2, 29)},
        {"3/5", QDate(2030, 3, 5)},       // month/day of the current year
        {"24/3/5", QDate(2024, 3, 5)},
        {"99/3/5", QDate(1999, 3, 5)},
        {"2023/2/29", QDate()},
        {"1900/2/29", QDate()},
        {"2024/13/40", QDate()},
        {"2024/4/31", QDate()},
        {"2024/0/1", QDate()},
        {"2024/", QDate()},
        {"2024/3/5/", QDate()},
        {"202/3/5", QDate()},
        {"13/5", QDate()},
        {"abc", QDate()},
        {"", QDate()},
    };
    for (const Case& c : cases) {
        // 2030 is passed as the current year, which is why the bare month/day "3/5" expects 2030.
        const std::optional<QDate> got = LegacyDate::parse(QString::fromUtf8(c.text), 2030);
        if (c.expected.isValid()) {
            ASSERT_TRUE(got.has_value()) << c.text;
            EXPECT_EQ(*got, c.expected) << c.text;
        } else {
            EXPECT_FALSE(got.has_value()) << c.text;
        }
    }
}
