/*
 * Checks how KeyToIndex turns a number or a text into a button position, how LegacyNumber::val
 * reads a leading number, and which RuntimeError numbers come from positions outside the button
 * array. The key lookup uses four buttons whose keys include a duplicate "edit" and an empty key
 * at position 3.
 */
#include "ToolbarFixture.h"

#include "toolbar/LegacyNumber.h"
#include "platform/RuntimeError.h"

TEST_F(ToolbarTest, KeyToIndexTable)
{
    ovkToolbar& t = make(400, 30);
    t.AddButtonEx(QStringLiteral("new"));
    t.AddButtonEx(QStringLiteral("edit"));
    t.AddButtonEx(QString());
    t.AddButtonEx(QStringLiteral("edit"));
    struct Case {
        const char* name;
        QVariant index;
        int expected;  // when no error
        long error;    // 0 = none
    };
    // Text that matches no key is read as a leading number, so "3abc" gives 3, " 1 2" gives 12 and
    // "&H2" gives 2. A key matches regardless of case, and with a duplicate the lower position, 2,
    // wins. 2.5 rounds to 2 and 3.5 to 4, while 40000 does not fit 16 bits and raises error 6.
    const Case cases[] = {
        {"number", 3, 3, 0},
        {"number then letters", QStringLiteral("3abc"), 3, 0},
        {"key in other case, lowest wins", QStringLiteral("EDIT"), 2, 0},
        {"unknown key", QStringLiteral("nosuch"), 0, 35601},
        {"number 0 quietly", 0, 0, 0},
        {"text 0 quietly", QStringLiteral("0"), 0, 0},
        {"empty text finds the empty key", QString(), 3, 0},
        {"half to even", 2.5, 2, 0},
        {"half to even upwards", 3.5, 4, 0},
        {"hex prefix", QStringLiteral("&H2"), 2, 0},
        {"blanks ignored", QStringLiteral(" 1 2"), 12, 0},
        {"exponent", QStringLiteral("1e1"), 10, 0},
        {"past 16 bits", 40000, 0, 6},
        {"negative is a position", -1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.error == 0) {
            EXPECT_EQ(t.KeyToIndex(c.index), c.expected);
            continue;
        }
        try {
            t.KeyToIndex(c.index);
            ADD_FAILURE() << "no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), c.error);
            // Only the end of the source is fixed; whatever prefix comes before the member name is
            // not checked.
            EXPECT_TRUE(e.source().endsWith(QStringLiteral(".ovkToolbar:KeyToIndex"))) << e.source().toStdString();
            if (c.error == 35601)
                EXPECT_EQ(e.description(), QStringLiteral("Element not found. Key is missing or illegal."));
        }
    }
}

TEST(LegacyNumber, LeadingNumberReading)
{
    struct Case {
        const char* text;
        double value;
    };
    // "&HFFFF" reads as 16-bit signed hex, giving -1. "2e" stops at the bare exponent letter and
    // keeps 2, and an empty or letter-only text gives 0.
    const Case cases[] = {
        {"", 0}, {"abc", 0}, {"12abc", 12}, {"-3.5x", -3.5}, {" 1\t2\n3", 123}, {"&HFF", 255},
        {"&HFFFF", -1}, {"&O17", 15}, {"1.5E+2", 150}, {"2e", 2}, {".5", 0.5}, {"+7", 7},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(LegacyNumber::val(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST_F(ToolbarTest, PositionsOutsideTheArrayGiveError9)
{
    ovkToolbar& t = make(400, 30);
    t.AddButtonEx(QStringLiteral("a"), tbbsButton, Picture(), QString(), 0xFF00FF, true, QStringLiteral("A"));
    for (const QVariant& index : {QVariant(2), QVariant(-1)}) {
        try {
            t.ButtonCaption(index);
            ADD_FAILURE() << "no error for " << index.toInt();
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), 9);
        }
    }
    // Position 0 is a slot of its own: it keeps what is set there and touches no button.
    EXPECT_EQ(t.ButtonCaption(0), QString());
    // Position 0 is readable and writable even though the only button is at 1, while 2 and -1
    // raise error 9.
    t.SetButtonCaption(0, QStringLiteral("zero"));
    EXPECT_EQ(t.ButtonCaption(0), QStringLiteral("zero"));
    EXPECT_EQ(t.ButtonCaption(1), QStringLiteral("A"));

    try {
        // Button 1's APicture has no index 3, so it raises the same error 9 as a toolbar position.
        t.Button(1)->APicture(3);
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 9);
    }
    // Passing no font to the tooltip font setter is rejected with a RuntimeError.
    EXPECT_THROW(t.SetToolTipFont(std::nullopt), RuntimeError);
}
