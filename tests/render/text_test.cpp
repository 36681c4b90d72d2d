#include "TextUtil.h"

#include <gtest/gtest.h>

using namespace bc;

TEST(TextUtil, TrimRemovesControlCharactersAndBlanksAtBothEnds)
{
    EXPECT_EQ(trimControl(QStringLiteral("\t\r\n 12 3 \x01\x1f")), QStringLiteral("12 3"));
    EXPECT_EQ(trimControl(QStringLiteral("  ")), QString());
    // Characters above 32 survive, including non-breaking and CJK text.
    EXPECT_EQ(trimControl(QStringLiteral("\u00a0条码\u00a0")), QStringLiteral("\u00a0条码\u00a0"));
}

TEST(TextUtil, DigitTextAcceptsDigitsAndInnerBlanksOnly)
{
    struct Case { const char* text; bool digits; };
    const Case cases[] = {
        {"", true}, {"   ", true}, {"6971234567895", true}, {" 697 123 ", true},
        {"\t123\n", true}, {"12a", false}, {"１２", false}, {"-1", false}, {"1.5", false},
        {"12\t3", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isDigitText(QString::fromUtf8(c.text)), c.digits) << c.text;
}

TEST(TextUtil, SpaceAddPutsBlanksAfterEachCharacterAndTrims)
{
    EXPECT_EQ(spaceAdd(QStringLiteral("AB"), 0), QStringLiteral("AB"));
    EXPECT_EQ(spaceAdd(QStringLiteral("AB"), 1), QStringLiteral("A B"));
    // One blank typed between B and C: two after A, five between B and C, none after C.
    EXPECT_EQ(spaceAdd(QStringLiteral("AB C"), 2), QStringLiteral("A  B     C"));
    EXPECT_EQ(spaceAdd(QStringLiteral("x"), 40), QStringLiteral("x"));
    EXPECT_EQ(spaceAdd(QStringLiteral("xy"), 40), QStringLiteral("x") + QString(40, ' ') + QStringLiteral("y"));
    EXPECT_EQ(spaceRemove(QStringLiteral(" A  B C ")), QStringLiteral("ABC"));
}

TEST(TextUtil, ColourPacksRedIntoTheLowestByte)
{
    EXPECT_EQ(rgbToColor(255, 0, 16), 0x1000FFu);
    EXPECT_EQ(rgbToColor(1, 2, 3), 0x030201u);
}

TEST(TextUtil, WholeNumberParseIsStrict)
{
    struct Case { const char* text; bool ok; int value; };
    const Case cases[] = {
        {"0", true, 0}, {"1200", true, 1200}, {"  10", true, 10}, {"-5", true, -5}, {"+7", true, 7},
        {"", false, 0}, {" ", false, 0}, {"1 2", false, 0}, {"12 ", false, 0}, {"12a", false, 0},
        {"abc", false, 0}, {"2147483647", true, 2147483647}, {"2147483648", false, 0},
        {"-2147483648", true, -2147483647 - 1}, {"99999999999999999999", false, 0}, {"-", false, 0},
    };
    for (const Case& c : cases) {
        int v = -999;
        EXPECT_EQ(parseWholeNumber(QString::fromUtf8(c.text), &v), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(v, c.value) << c.text;
    }
}
