// The data rules of every code type, the file-name checks and the data
// field's length behaviour. Expected texts are written out in full here, not
// taken from the program's constants, so a typo in a message is caught.

#include "SymbologyTable.h"
#include "Validation.h"

#include <gtest/gtest.h>

#include <QString>

using namespace bc;

namespace {

// One row of the data-rule table: the code type index, the data as UTF-8 and the full line
// dataRuleMessage must return, so each row pins one exact message.
struct RuleCase {
    const char* name;
    int codeIndex;
    const char* data;
    const char* expected;   // "" when every rule passes
};

// Lets gtest print a row by its name when a case fails, not as raw struct bytes.
std::ostream& operator<<(std::ostream& os, const RuleCase& c) { return os << c.name; }

class FlagErrorTable : public ::testing::TestWithParam<RuleCase> {};

// Converts the UTF-8 data to QString, runs the rule check and compares the whole line, so a change
// of wording, spacing or punctuation in any message fails its row.
TEST_P(FlagErrorTable, GivesTheLineText)
{
    const RuleCase& c = GetParam();
    EXPECT_EQ(dataRuleMessage(c.codeIndex, QString::fromUtf8(c.data)).toStdString(), std::string(c.expected));
}

// Check-digit rows follow the usual weighting. For EAN-13 697123456789 the digits weighted
// 1,3,1,3… sum to 135, and 135 mod 10 = 5, so the check digit is 10 − 5 = 5. For UPC-A 03600029145
// the odd positions sum to 14, times 3 gives 42, plus 16 from the even positions makes 58, so the
// check digit is 2. Rows that break two rules at once record which message wins. SCC-14's
// wrong-check row expects the ITF-14 name, while its letters row expects SCC-14. Index 42 has no
// rules.
const RuleCase kRuleCases[] = {
    // EAN-13
    {"Ean13DefaultDataPasses", kEan13, "6971234567895", ""},
    {"Ean13WrongCheckDigitNamesTheRightOne", kEan13, "6971234567891",
     "6971234567891 EAN-13 最长为13位，第13位是自动校验码，应该是 5"},
    {"Ean13TwelveDigitsLeaveTheCheckToTheEncoder", kEan13, "697123456789", ""},
    {"Ean13Letters", kEan13, "69712345678A", "69712345678A 源码错误，EAN-13 只支持数字"},
    {"Ean13BlanksInsideShortDataPass", kEan13, "697 123 456", ""},
    {"Ean13EmptyPasses", kEan13, "", ""},
    {"Ean13BlankInCheckPositions", kEan13, "697123 567895",
     "697123 567895 源码错误，EAN-13 的前12位不能有空格，无法计算校验码"},
    // ISBN
    {"IsbnTwelveDigitsTooShort", kIsbn, "978730212345", "978730212345 源码错误，ISBN 需要13位数字"},
    {"IsbnEmptyTooShort", kIsbn, "", " 源码错误，ISBN 需要13位数字"},
    {"IsbnRightCheckPasses", kIsbn, "9787302123453", ""},
    {"IsbnWrongCheck", kIsbn, "9787302123450", "9787302123450 ISBN 校验位错误，第13位应该是 3"},
    {"IsbnLetters", kIsbn, "97873021234X", "97873021234X 源码错误，ISBN 只支持数字"},
    {"IsbnBlankInCheckPositions", kIsbn, "978 302123453",
     "978 302123453 源码错误，ISBN 的前12位不能有空格，无法计算校验码"},
    // CODABAR
    {"CodabarUpperPasses", kCodabar, "A1234B", ""},
    {"CodabarLowerPasses", kCodabar, "a1234b", ""},
    {"CodabarNoStartStop", kCodabar, "1234",
     "1234 格式错误，CODABAR 必须以ABCD之一开始和结尾，只支持数字和ABCD"},
    {"CodabarBadInnerCharacter", kCodabar, "A12-4B",
     "A12-4B 源码错误，CODABAR 只支持数字和ABCD四个字母"},
    {"CodabarBothRulesFailSecondWins", kCodabar, "12-4",
     "12-4 源码错误，CODABAR 只支持数字和ABCD四个字母"},
    {"CodabarEmptyNeedsStartStop", kCodabar, "",
     " 格式错误，CODABAR 必须以ABCD之一开始和结尾，只支持数字和ABCD"},
    {"CodabarStartOnlyFails", kCodabar, "A1234",
     "A1234 格式错误，CODABAR 必须以ABCD之一开始和结尾，只支持数字和ABCD"},
    // GS1-128 and EAN/UCC-128
    {"Gs1WithoutBrackets", kGs1_128, "0112345678901231",
     "错误，GS1-128 需要提供应用标识符 AI ，并放在圆括号( )之间"},
    {"Gs1WithBracketsPasses", kGs1_128, "(01)12345678901231", ""},
    {"Gs1Empty", kGs1_128, "", "错误，GS1-128 需要提供应用标识符 AI ，并放在圆括号( )之间"},
    {"EanUccWithoutBracketsNamesItsListText", kEanUcc128, "0112345678901231",
     "错误，EAN/UCC-128 需要提供应用标识符 AI ，并放在圆括号( )之间"},
    {"EanUccEmpty", kEanUcc128, "", "错误，EAN/UCC-128 需要提供应用标识符 AI ，并放在圆括号( )之间"},
    // UPC-E
    {"UpcESevenPasses", kUpcE, "1234567", ""},
    {"UpcETooLong", kUpcE, "12345678",
     "12345678 源码超长，UPC-E 最长为8位，第8位是自动生成的校验码，无需输入"},
    {"UpcELetter", kUpcE, "1234a67", "1234a67 源码错误，UPC-E 只支持数字"},
    {"UpcEBothRulesDigitsWins", kUpcE, "12345a78", "12345a78 源码错误，UPC-E 只支持数字"},
    // UPC-A
    {"UpcARightCheckPasses", kUpcA, "036000291452", ""},
    {"UpcAWrongCheck", kUpcA, "036000291453", "036000291453 UPC-A 最长为12位，第12位是自动校验码，应该是 2"},
    {"UpcAElevenPass", kUpcA, "03600029145", ""},
    {"UpcALetters", kUpcA, "0360002914x", "0360002914x 源码错误，UPC-A 只支持数字"},
    {"UpcABlankInCheckPositions", kUpcA, "03600 291452",
     "03600 291452 源码错误，UPC-A 的前11位不能有空格，无法计算校验码"},
    // DUN-14, EAN-14, ITF-14, SCC-14: 1234567890123 has the check digit 1
    {"Dun14RightCheckPasses", kDun14, "12345678901231", ""},
    {"Dun14WrongCheck", kDun14, "12345678901234",
     "12345678901234 DUN-14 最长为14位，第14位是自动校验码，应该是 1"},
    {"Dun14Letters", kDun14, "1234567890123X", "1234567890123X 源码错误，DUN-14 只支持数字"},
    {"Dun14ThirteenPass", kDun14, "1234567890123", ""},
    {"Ean14RightCheckPasses", kEan14, "12345678901231", ""},
    {"Ean14WrongCheck", kEan14, "12345678901239",
     "12345678901239 EAN-14 最长为14位，第14位是自动校验码，应该是 1"},
    {"Ean14Letters", kEan14, "ABC", "ABC 源码错误，EAN-14 只支持数字"},
    {"Ean14BlankInCheckPositions", kEan14, "123456 8901231",
     "123456 8901231 源码错误，EAN-14 的前13位不能有空格，无法计算校验码"},
    {"Itf14RightCheckPasses", kItf14, "12345678901231", ""},
    {"Itf14WrongCheck", kItf14, "12345678901230",
     "12345678901230 ITF-14 最长为14位，第14位是自动校验码，应该是 1"},
    {"Itf14LettersNameTheListText", kItf14, "12A", "12A 源码错误，ITF-14 只支持数字"},
    {"Scc14WrongCheckSaysItf14", kScc14, "12345678901230",
     "12345678901230 ITF-14 最长为14位，第14位是自动校验码，应该是 1"},
    {"Scc14LettersNameTheListText", kScc14, "12A", "12A 源码错误，SCC-14 只支持数字"},
    {"Scc14BlankInCheckPositions", kScc14, "1234567890 231",
     "1234567890 231 源码错误，SCC-14 的前13位不能有空格，无法计算校验码"},
    // Digits-only types without a check digit
    {"Ind25Letters", kInd25, "12a", "12a 源码错误，IND-25 只支持数字"},
    {"Ind25BlanksInsidePass", kInd25, "12 34", ""},
    {"Itf25Letters", kItf25, "12a", "12a 源码错误，ITF-25 只支持数字"},
    {"Itf25BlanksInsidePass", kItf25, "12 34 56", ""},
    {"Itf14BlanksInsideShortDataPass", kItf14, "1234 5678", ""},
    {"UpcABlanksInsideShortDataPass", kUpcA, "036 000", ""},
    // Empty data passes every digits-only and check-digit rule
    {"EmptyDun14", kDun14, "", ""},
    {"EmptyEan14", kEan14, "", ""},
    {"EmptyItf14", kItf14, "", ""},
    {"EmptyUpcA", kUpcA, "", ""},
    {"EmptyUpcE", kUpcE, "", ""},
    {"EmptyInd25", kInd25, "", ""},
    // Types the encoder alone judges
    {"ChannelCodeNoRules", kChannelCode, "abc", ""},
    {"Code39NoRules", kCode39, "a(b)", ""},
    {"Code93NoRules", kCode93, "???", ""},
    {"Code128NoRules", kCode128, "", ""},
    {"Code128BNoRules", kCode128B, "x y", ""},
    {"Pdf417NoRules", kPdf417, "任何文字", ""},
    {"UnknownIndexNoRules", 42, "abc", ""},
};

// Names each instance after the row's name field, for example Rules/FlagErrorTable.Ean13Letters;
// these names must stay unique and use only letters and digits for gtest to accept them.
INSTANTIATE_TEST_SUITE_P(Rules, FlagErrorTable, ::testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The message echoes the trimmed text, not the raw field with its leading blanks and CRLF, which
// shows the check runs after trimming.
TEST(FlagError, ValidatesTheTrimmedData)
{
    // The data field's surrounding blanks and line ends are not part of the data.
    EXPECT_EQ(dataRuleMessage(kEan13, QStringLiteral("  6971234567891\r\n")),
              QStringLiteral("6971234567891 EAN-13 最长为13位，第13位是自动校验码，应该是 5"));
    // A leading tab and a trailing space are trimmed too. The thirteen digits that remain carry
    // the right check digit 5.
    EXPECT_TRUE(dataRuleMessage(kEan13, QStringLiteral("\t6971234567895 ")).isEmpty());
}

// The 13 digits 0950110153000, weighted 3,1,3… from the left, sum to 47, so the check digit is 3.
TEST(FlagError, NamesTheCheckDigitOfEveryFourteenDigitText)
{
    // For each possible wrong 14th digit the line names the one right digit.
    for (char wrong = '0'; wrong <= '9'; ++wrong) {
        // Appends each candidate digit as the 14th character.
        const QString data = QStringLiteral("0950110153000") + QLatin1Char(wrong);
        const QString line = dataRuleMessage(kEan14, data);
        // Only '3' passes. The other nine must name 3 at the end of the line, whatever digit was
        // typed.
        if (wrong == '3')
            EXPECT_TRUE(line.isEmpty()) << line.toStdString();
        else
            EXPECT_TRUE(line.endsWith(QStringLiteral("应该是 3"))) << line.toStdString();
    }
}

// Tests the character test alone, apart from the start/stop rule that dataRuleMessage adds.
TEST(IsCodabarText, AcceptsDigitsAndAToDInEitherCase)
{
    // An empty string has no bad character, so it is accepted.
    EXPECT_TRUE(isCodabarText(QString()));
    // Outer blanks are allowed, and the letters a to d are allowed in either case.
    EXPECT_TRUE(isCodabarText(QStringLiteral(" a0123456789bcdABCD ")));
    EXPECT_FALSE(isCodabarText(QStringLiteral("A12-4B")));
    // E lies outside A–D.
    EXPECT_FALSE(isCodabarText(QStringLiteral("E")));
    EXPECT_FALSE(isCodabarText(QStringLiteral("A1 2B")));   // inner blanks are not codabar
}

// Empty names pass, and so do Chinese text, blanks and dots. Each forbidden character fails both
// alone and between other letters.
TEST(NameVerify, RefusesEachCharacterAFileNameCannotHold)
{
    EXPECT_TRUE(nameVerify(QString()));
    EXPECT_TRUE(nameVerify(QStringLiteral("标签 001.png")));
    // The literal holds nine characters once the backslash and quote escapes are resolved.
    for (QChar bad : QStringLiteral("\\/:*?<>|\"")) {
        EXPECT_FALSE(nameVerify(QStringLiteral("ab") + bad + QStringLiteral("cd"))) << bad.toLatin1();
        EXPECT_FALSE(nameVerify(QString(bad))) << bad.toLatin1();
    }
    // A drive-style prefix fails only because of its colon.
    EXPECT_FALSE(nameVerify(QStringLiteral("C:label")));
}

// One row of the length table: the expected count, and whether the switch to CODE-128 should be
// offered.
struct Memo1Case {
    const char* name;
    int codeIndex;
    const char* text;
    int length;
    bool ask;
};

std::ostream& operator<<(std::ostream& os, const Memo1Case& c) { return os << c.name; }

class Memo1ChangeTable : public ::testing::TestWithParam<Memo1Case> {};

// lengthText must always be the decimal form of length.
TEST_P(Memo1ChangeTable, CountsAndAsks)
{
    const Memo1Case& c = GetParam();
    const DataLengthCheck r = checkDataLength(c.codeIndex, QString::fromUtf8(c.text));
    EXPECT_EQ(r.length, c.length);
    EXPECT_EQ(r.lengthText, QString::number(c.length));
    EXPECT_EQ(r.askSwitchToCode128, c.ask);
}

// Only EAN-13 beyond 13 characters asks. CODE-128 and ITF-14 at 14 do not ask. Blanks and the line
// end around the data are not counted. Four Chinese characters count as 4.
const Memo1Case kMemo1Cases[] = {
    {"Empty", kEan13, "", 0, false},
    {"Ean13Thirteen", kEan13, "6971234567895", 13, false},
    {"Ean13Fourteen", kEan13, "69712345678951", 14, true},
    {"Ean13BlanksAroundAreNotCounted", kEan13, "  6971234567895 \n", 13, false},
    {"Code128FourteenDoesNotAsk", kCode128, "69712345678951", 14, false},
    {"Itf14FourteenDoesNotAsk", kItf14, "12345678901231", 14, false},
    {"ChineseCountsCharacters", kPdf417, "条码标签", 4, false},
};

INSTANTIATE_TEST_SUITE_P(Memo1, Memo1ChangeTable, ::testing::ValuesIn(kMemo1Cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Models the user answering no: 15 digits ask, the text is cut to its first 13, and a second check
// of the cut text reports 13 and asks nothing more.
TEST(Memo1Change, NoKeepsThirteenCharactersAndTheNextChangeAsksNoMore)
{
    // Compares the question constant with a literal, so a typo in the constant is caught.
    EXPECT_EQ(QString::fromUtf8(validation_text::kEan13TooLongQuestion),
              QStringLiteral("码型 EAN-13 最长为 13 位，是否切换成 CODE-128（不限制长度）？"));
    const QString typed = QStringLiteral("697123456789512");
    ASSERT_TRUE(checkDataLength(kEan13, typed).askSwitchToCode128);
    const QString cut = cutToEan13Length(typed);
    EXPECT_EQ(cut, QStringLiteral("6971234567895"));
    const DataLengthCheck again = checkDataLength(kEan13, cut);
    EXPECT_EQ(again.lengthText, QStringLiteral("13"));
    EXPECT_FALSE(again.askSwitchToCode128);
}

TEST(Memo1Change, YesSwitchesToCode128)
{
    // The switch target index, its symbology number 20 and the table entry at that index must
    // agree, so these three constants cannot drift apart.
    EXPECT_EQ(kEan13SwitchIndex, kCode128);
    EXPECT_EQ(kEan13SwitchSymbology, 20);
    EXPECT_EQ(symbologyAt(kEan13SwitchIndex).symbology, kEan13SwitchSymbology);
}

} // namespace
