// Numbers written as a spreadsheet shows them: one table per kind of format,
// each row a code, a value and the text expected.

#include "NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace bc;

// Defined outside the anonymous namespace so that gtest uses it for QString and prints a failing
// value as quoted text instead of raw bytes.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// One row of a format table: the code, the number and the text it must give. The date system
// defaults to the 1900 one, so only the rows that test the 1904 system name it.
struct Case {
    const char* code;
    double value;
    const char* shown;
    DateSystem dates = DateSystem::Days1900;
};

// Builds a fresh NumberFormat from each UTF-8 code and compares its text. EXPECT lets every row
// run after a failure, and the message names the code and the value so the failing row can be
// found.
void expectAll(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        const NumberFormat f(QString::fromUtf8(c.code));
        EXPECT_EQ(f.format(c.value, c.dates), QString::fromUtf8(c.shown)) << c.code << " with " << c.value;
    }
}

} // namespace

TEST(NumberFormat, ValueTextIsTheShortestRoundTrip)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {6901234567890.0, "6901234567890"}, {12.5, "12.5"}, {0.1, "0.1"}, {0.1 + 0.2, "0.30000000000000004"},
        {-3, "-3"}, {-0.0, "0"}, {1e20, "1E+20"}, {1e-7, "1E-07"}, {45366, "45366"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numberValueText(c.value), QString::fromUtf8(c.text)) << c.value;
}

// Three ways to reach General must agree: the free function, a default-constructed NumberFormat,
// and the code "General" spelled out.
TEST(NumberFormat, GeneralWritesWholeNumbersInFullAndTenSignificantDigits)
{
    const struct {
        double value;
        const char* shown;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {6901234567890.0, "6901234567890"},          // a 13-digit code, never 6.90123E+12
        {123456789012345.0, "123456789012345"},      // 15 digits
        {1e15, "1E+15"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.3333333333"},
        {2.0 / 3, "0.6666666667"},
        {1234567.891234, "1234567.891"},
        {1234567890123.5, "1234567890124"},          // the whole part is never cut
        {0.000123456789012, "0.000123456789"},
        {1.5e-9, "0.0000000015"},
        {1e-10, "1E-10"},
        {-2.5, "-2.5"},
        {12.5, "12.5"},
    };
    // Each value goes through all three paths. The exponent case after the loop is checked with
    // the free function alone.
    for (const auto& c : cases) {
        EXPECT_EQ(generalNumberText(c.value), QString::fromUtf8(c.shown)) << c.value;
        EXPECT_EQ(NumberFormat().format(c.value, DateSystem::Days1900), QString::fromUtf8(c.shown)) << c.value;
        EXPECT_EQ(NumberFormat(QStringLiteral("General")).format(c.value, DateSystem::Days1900),
                  QString::fromUtf8(c.shown));
    }
    // Ten significant digits, without the trailing zero: 1.23456789E+18.
    EXPECT_EQ(generalNumberText(1234567890123456789.0), QStringLiteral("1.23456789E+18"));
}

// Placeholders round half away from zero after the value is first cut to 15 significant digits.
// '#' shows nothing for a zero digit and '?' shows a space. Each trailing comma divides by 1000,
// so 1234567 gives 1,235 with one comma and 1.2 with two. A negative section that writes its own
// sign or parentheses takes the place of the value's minus. An empty third section shows nothing
// for zero, and a [>=100] condition chooses the section.
TEST(NumberFormat, DigitPlaceholdersSeparatorsAndSections)
{
    expectAll({
        {"0", 6901234567892.0, "6901234567892"},
        {"0", 2.5, "3"},       // half away from zero
        {"0", -2.5, "-3"},
        {"0.00", 2.675, "2.68"}, // 15 significant digits first: 2.675, not 2.67499...
        {"0.00", 12.5, "12.50"},
        {"0.00", 0.5, "0.50"},
        {".00", 0.5, ".50"},
        {".00", 12.5, "12.50"},
        {"00000", 42, "00042"},
        {"000-0000", 1234567, "123-4567"},
        {"#", 0, ""},
        {"0.###", 1.5, "1.5"},
        {"0.###", 2, "2."},
        {"0.0??", 1.5, "1.5  "},
        {"#,##0", 1234567, "1,234,567"},
        {"#,##0", 5, "5"},
        {"#,##0.00", -1234.5, "-1,234.50"},
        {"0,000", 5, "0,005"},
        {"#,##0,", 1234567, "1,235"},   // a trailing comma divides by 1000
        {"0.0,,", 1234567, "1.2"},
        {"0%", 0.125, "13%"},
        {"0.00%", 0.12345, "12.35%"},
        {"\"¥\"#,##0.00", 1234.5, "¥1,234.50"},
        {"[$¥-804]#,##0.00", 1234.5, "¥1,234.50"},
        {"[Red]0.00;[Blue]-0.00", -1, "-1.00"},
        {"0.00;(0.00)", -5, "(5.00)"},
        {"0.00;(0.00)", 5, "5.00"},
        {"0;-0;\"zero\"", 0, "zero"},
        {"0;-0;;@", 0, ""},
        {"\"¥\"General", 12.5, "¥12.5"},
        {"[>=100]\"big\";0", 150, "big"},
        {"[>=100]\"big\";0", 5, "5"},
        {"0\\ \"件\"", 3, "3 件"},
        {"@", 123, "123"},                                // a number in a text format shows General
    });
}

// A rounded mantissa can carry into the exponent, as 9.999 does to 1.00E+01. "E-" writes the
// exponent's sign only when it is negative. "##0" before the point keeps the exponent a multiple
// of three. Fractions take the closest denominator with as many digits as the code has, or the
// fixed 8. A whole number pads the fraction's place with spaces.
TEST(NumberFormat, ScientificAndFractions)
{
    expectAll({
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.00E+00", 0.000123, "1.23E-04"},
        {"0.00E+00", 9.999, "1.00E+01"},
        {"0.00E+00", 0, "0.00E+00"},
        {"0.00E-00", 12345, "1.23E04"},
        {"##0.0E+0", 12345, "12.3E+3"},
        {"00.00E+00", 12345, "12.35E+03"},
        {"# ?/?", 1.25, "1 1/4"},
        {"# ?/?", 0.5, " 1/2"},
        {"# ?/?", 3, "3    "},
        {"?/?", 0.75, "3/4"},
        {"# ?\?/??", 3.14159, "3 14/99"},
        {"# ?/8", 1.5, "1 4/8"},
    });
}

// In the 1900 system serial 60 is the 29 February that both systems' arithmetic keeps, and serial
// 0 shows as day 00. The 1904 system starts at 1904-01-01, so the same date is 1462 days lower:
// 45366 - 43904 = 1462. Serials outside day 0 to 9999-12-31 fall back to General text.
TEST(NumberFormat, DatesInBothSystems)
{
    // The 1904 system as a short name for the table rows that need it.
    const DateSystem d1904 = DateSystem::Days1904;
    expectAll({
        {"yyyy-mm-dd", 45366, "2024-03-15"},
        {"yyyy-mm-dd", 43904, "2024-03-15", d1904},
        {"yyyy-mm-dd", 0, "1900-01-00"},
        {"yyyy-mm-dd", 1, "1900-01-01"},
        {"yyyy-mm-dd", 59, "1900-02-28"},
        {"yyyy-mm-dd", 60, "1900-02-29"}, // the leap day 1900 never had
        {"yyyy-mm-dd", 61, "1900-03-01"},
        {"yyyy-mm-dd", 0, "1904-01-01", d1904},
        {"yyyy-mm-dd", 2958465, "9999-12-31"},
        {"yyyy-mm-dd", -1, "-1"},          // no date before day 0 ...
        {"yyyy-mm-dd", 3000000, "3000000"}, // ... nor after 9999-12-31
        {"yyyy/m/d", 45366, "2024/3/15"},
        {"m/d/yy", 45366, "3/15/24"},
        {"yyyy年m月d日", 45366, "2024年3月15日"},
        {"yyyy\"年\"m\"月\"d\"日\"", 45366, "2024年3月15日"},
        {"ddd", 1, "日"},                  // day 1 of 1900 is a Sunday to the spreadsheet
        {"ddd", 61, "四"},
        {"ddd", 0, "五", d1904},
        {"aaa aaaa", 45366, "五 星期五"},
    });
}

// Names as the Chinese spreadsheet writes them where the code names no
// locale or a Chinese one (and the system's long date and time, [$-F800]
// and [$-F400]); in English where it names an English one.
TEST(NumberFormat, MonthAndDayNamesAreChineseUnlessTheCodeAsksForEnglish)
{
    // "mmmmm" keeps only the first character of the name, so December gives 十. [$-F800] and
    // [$-F400] ask for the system's long date and time, which shows as 24-hour time. A locale with
    // no names of its own, such as [$-407], falls back to English.
    expectAll({
        {"mmmm", 45356, "三月"},
        {"mmmm", 45646, "十二月"},
        {"mmm", 45646, "12月"},
        {"mmmmm", 45646, "十"},
        {"mmm d, yyyy", 45366, "3月 15, 2024"},
        {"ddd dddd", 45366, "五 星期五"},
        {"d-mmm-yy", 45356, "5-3月-24"},
        {"h:mm AM/PM", 45356 + 14 / 24.0 + 7 / 1440.0, "2:07 下午"},
        {"hh:mm:ss AM/PM", 0.5 / 24, "12:30:00 上午"},
        {"[$-804]mmmm dddd", 45356, "三月 星期二"},
        {"[$-804]h:mm AM/PM", 0.75, "6:00 下午"},
        {"[$-1E000804]mmmm", 45356, "三月"},
        {"[$-F800]dddd, mmmm dd, yyyy", 45356, "2024年3月5日\u3000星期二"},
        {"[$-F400]h:mm:ss AM/PM", 0.5 / 24, "00:30:00"},
        {"[$-409]mmmm", 45356, "March"},
        {"[$-409]mmm d, yyyy", 45366, "Mar 15, 2024"},
        {"[$-409]mmmmm", 45366, "M"},
        {"[$-409]ddd dddd", 45366, "Fri Friday"},
        {"[$-409]h:mm AM/PM", 0.75, "6:00 PM"},
        {"[$-409]h:mm AM/PM", 0, "12:00 AM"},
        {"[$-407]d. mmmm yyyy", 45356, "5. March 2024"}, // no German names: English ones
        {"h:mm A/P", 0.75, "6:00 P"},
    });
}

TEST(NumberFormat, TimesRoundToTheShownSecond)
{
    // Rounding to the shown second can roll over the date. 45366.999999 is 0.0864 s before
    // midnight, so it shows the next day at 00:00:00. Bracketed units count past their usual
    // range: 1.5 days gives 36 hours, and 0.0625 days gives 90 minutes. A ".0" after seconds shows
    // fractions of a second.
    expectAll({
        {"yyyy/m/d h:mm", 45366.5, "2024/3/15 12:00"},
        {"hh:mm:ss", 0.75, "18:00:00"},
        {"h:m:s", 1.0 / 24 + 2.0 / 1440 + 3.0 / 86400, "1:2:3"},
        {"yyyy-mm-dd hh:mm:ss", 45366.999999, "2024-03-16 00:00:00"},
        {"h:mm AM/PM", 0, "12:00 上午"},
        {"h:mm AM/PM", 0.5, "12:00 下午"},
        {"h:mm AM/PM", 0.75, "6:00 下午"},
        {"h:mm a/p", 0.75, "6:00 p"},
        {"上午/下午h\"时\"mm\"分\"", 0.25, "上午6时00分"},
        {"[h]:mm:ss", 1.5, "36:00:00"},
        {"[mm]:ss", 0.0625, "90:00"},
        {"mm:ss.0", 1.5 / 86400, "00:01.5"},
        {"mm:ss.00", 61.25 / 86400, "01:01.25"},
    });
}

// A built-in number format id maps to the code the Chinese locale uses for it. For example, 7
// places ¥ before the minus, and 14 writes the date with slashes.
TEST(NumberFormat, BuiltInIdsTakeTheChineseLocalesForm)
{
    const struct {
        int id;
        double value;
        const char* shown;
    } cases[] = {
        {0, 6901234567890.0, "6901234567890"}, {1, 2.5, "3"}, {2, 12.5, "12.50"}, {3, 1234567, "1,234,567"},
        {4, 1234.5, "1,234.50"}, {7, -1234.5, "¥-1,234.50"}, {9, 0.125, "13%"}, {10, 0.12345, "12.35%"},
        {11, 12345, "1.23E+04"}, {12, 1.25, "1 1/4"}, {14, 45366, "2024/3/15"}, {15, 45366, "15-3月-24"},
        {16, 45366, "15-3月"}, {17, 45366, "3月-24"}, {18, 0.75, "6:00 下午"}, {19, 0.75, "6:00:00 下午"},
        {20, 0.75, "18:00"}, {21, 0.75, "18:00:00"}, {22, 45366.5, "2024/3/15 12:00"}, {27, 45366, "2024年3月"},
        {28, 45366, "3月15日"}, {31, 45366, "2024年3月15日"}, {32, 0.75, "18时00分"}, {33, 0.75, "18时00分00秒"},
        {34, 0.75, "下午6时00分"}, {37, -1234, "(1,234)"}, {41, 1234, " 1,234 "}, {45, 0.0625, "30:00"},
        {46, 1.5, "36:00:00"}, {47, 1.5 / 86400, "00:01.5"}, {48, 12345, "12.3E+3"}, {49, 123, "123"},
        {58, 45366, "3月15日"},
    };
    // ASSERT stops at the first id that has no code, because formatting an empty code would only
    // repeat the failure.
    for (const auto& c : cases) {
        const QString code = NumberFormat::builtInCode(c.id);
        ASSERT_FALSE(code.isEmpty()) << c.id;
        EXPECT_EQ(NumberFormat(code).format(c.value, DateSystem::Days1900), QString::fromUtf8(c.shown)) << c.id;
    }
    // Ids with no built-in code give an empty string rather than any default.
    for (int id : {23, 26, 59, 100, 163})
        EXPECT_TRUE(NumberFormat::builtInCode(id).isEmpty()) << id;
}

// Text goes through the section that holds @: the only section, or the fourth after three numeric
// ones. A code with no text section, even a numeric or a date one, gives the text unchanged.
TEST(NumberFormat, TextThroughTheTextSection)
{
    const struct {
        const char* code;
        const char* shown;
    } cases[] = {
        {"@", "abc"},          {"\"ID-\"@", "ID-abc"},        {"0;-0;0;\"[\"@\"]\"", "[abc]"},
        {"0.00", "abc"},       {"General", "abc"},            {"yyyy-mm-dd", "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberFormat(QString::fromUtf8(c.code)).formatText(QStringLiteral("abc")), QString::fromUtf8(c.shown))
            << c.code;
}

// Every odd code is run against five values and the text "x", then against NaN, infinity and
// 1e300.
TEST(NumberFormat, OddCodesNeverFail)
{
    // Unbalanced quotes and brackets, lone marks, huge counts: no crash, and
    // the text a spreadsheet's rules give: a mark with nothing to act on
    // shows nothing but the sign, a second point is a literal, ";;;" hides
    // everything, an unclosed [h still counts hours, a date before the
    // first one falls back to General.
    struct Odd {
        // Each field after the code is the text expected for the value named in its trailing
        // comment.
        const char* code;
        const char* zero;
        const char* minusOneAndAHalf;
        const char* number;   // 12345.678
        const char* tinyNegative;   // -1e-300
        const char* text;   // "x"
    };
    const Odd odd[] = {
        {"\"", "", "-", "", "-", "x"},
        {"[", "", "-", "", "-", "x"},
        {"[$", "", "-", "", "-", "x"},
        {"0.0.0", "0.0.0", "-1.5.0", "12345.6.8", "-0.0.0", "x"},
        {"E+", "", "-", "", "-", "x"},
        {"#,,,,", "", "-", "", "-", "x"},
        {"?/", " /", "-2/", "12346/", "- /", "x"},
        {"/?", "/ ", "-/2", "/12346", "-/ ", "x"},
        {"0/0/0", "0/1/", "-3/2/", "37037/3/", "-0/1/", "x"},
        {";;;;;;", "", "", "", "", ""},
        {"[h", "0", "-1.5", "296296", "-1E-300", "x"},
        {"\\", "", "-", "", "-", "x"},
        {"_", " ", "- ", " ", "- ", "x"},
        {"*", "", "-", "", "-", "x"},
        {"yyyyyyyyyy", "1900", "-1.5", "1933", "-1E-300", "x"},
        {"0000000000000000000000000000000000000000.0000000000000000000000",
         "0000000000000000000000000000000000000000.0000000000000000000000",
         "-0000000000000000000000000000000000000001.5000000000000000000000",
         "0000000000000000000000000000000000012345.6780000000000000000000",
         "-0000000000000000000000000000000000000000.0000000000000000000000", "x"},
    };
    // SCOPED_TRACE adds the code to every failure message in this pass of the loop.
    for (const Odd& o : odd) {
        SCOPED_TRACE(o.code);
        const NumberFormat f{QString::fromUtf8(o.code)};
        EXPECT_EQ(f.format(0.0, DateSystem::Days1900), QString::fromUtf8(o.zero));
        EXPECT_EQ(f.format(-1.5, DateSystem::Days1900), QString::fromUtf8(o.minusOneAndAHalf));
        EXPECT_EQ(f.format(12345.678, DateSystem::Days1900), QString::fromUtf8(o.number));
        EXPECT_EQ(f.format(-1e-300, DateSystem::Days1900), QString::fromUtf8(o.tinyNegative));
        EXPECT_EQ(f.formatText(QStringLiteral("x")), QString::fromUtf8(o.text));
        // Not a number is an error cell's text under any code.
        EXPECT_EQ(f.format(std::nan(""), DateSystem::Days1900), QStringLiteral("#NUM!"));
        // Infinity is an error cell's text too, just as NaN is.
        EXPECT_EQ(f.format(std::numeric_limits<double>::infinity(), DateSystem::Days1900), QStringLiteral("#NUM!"));
        // The largest numbers give all their digits once, no more.
        EXPECT_LE(f.format(1e300, DateSystem::Days1900).size(), 330);
    }
}

// [DBNum1] to [DBNum3], and the locale codes LibreOffice writes for them, as
// a Chinese spreadsheet shows numbers and dates (LibreOffice's texts; the
// producer fixtures hold more).
TEST(NumberFormat, ChineseNumerals)
{
    // [DBNum1] writes lower-case numerals with their place units and writes a run of zeros as one
    // 〇. [DBNum2] uses the financial forms, and [DBNum3] uses full-width digits, as [$-20000804]
    // does. In dates, [DBNum1] and [$-1E000804] read the year digit by digit but the month and day
    // as numbers. [$-1F000804] does the same in the financial forms.
    expectAll({
        {"[DBNum1][$-804]General", 123, "一百二十三"},
        {"[DBNum1][$-804]General", 10, "一十"},
        {"[DBNum1][$-804]General", 1024, "一千〇二十四"},
        {"[DBNum1][$-804]General", 100000001, "一亿〇一"},
        {"[DBNum1][$-804]General", 100010000, "一亿〇一万"},
        {"[DBNum1][$-804]General", 1000000000, "一十亿"},
        {"[DBNum1][$-804]General", 0, "〇"},
        {"[DBNum1][$-804]General", -12.5, "-一十二．五"},
        {"[DBNum2][$-804]General", 1024, "壹仟零贰拾肆"},
        {"[DBNum2][$-804]#,##0", 12345, "壹万贰仟叁佰肆拾伍"},
        {"[DBNum3][$-804]General", 1024, "１０２４"},
        {"[$-20000804]General", 7, "７"},
        {"[DBNum1][$-804]yyyy\"年\"m\"月\"d\"日\"", 45356, "二〇二四年三月五日"},
        {"[$-1E000804]yyyy\\年m\\月d\\日", 40471, "二〇一〇年十月二十日"},
        {"[$-1F000804]yyyy\\年m\\月d\\日", 40471, "贰零壹零年拾月贰拾日"},
        {"[DBNum1][$-804]h\"时\"mm\"分\"", 40471.5868055556, "一十四时五分"},
        {"[$-804]yyyy\"年\"m\"月\"", 45356, "2024年3月"},
    });
}

// Accepted are a date, a date with time, a time alone (a fraction of a day) and a trailing Z.
// Because the 1900 system counts 29 February 1900, 1900-03-01 is serial 61, not 60.
TEST(NumberFormat, IsoDatesBecomeSerials)
{
    const struct {
        const char* text;
        double serial;
        DateSystem dates = DateSystem::Days1900;
    } cases[] = {
        {"2024-03-05", 45356}, {"2024-03-05T00:00:00", 45356}, {"2010-10-20T14:05:00", 40471.5868055556},
        {"1900-03-01", 61}, {"1900-02-28", 59}, {"1900-01-01", 1}, {"12:00:00", 0.5},
        {"2024-03-05T06:00:00Z", 45356.25}, {"1904-01-02", 1, DateSystem::Days1904},
    };
    for (const auto& c : cases) {
        // The serial starts at -1, so a call that reports success without writing fails the
        // EXPECT_NEAR below.
        double serial = -1;
        EXPECT_TRUE(serialFromIsoDate(QString::fromUtf8(c.text), c.dates, &serial)) << c.text;
        EXPECT_NEAR(serial, c.serial, 1e-9) << c.text;
    }
    // Each bad text must be refused: empty, a day the month lacks, slashes, a word, a five-digit
    // year and hour 25. The output value is not checked after a refusal.
    double serial = 0;
    for (const char* bad : {"", "2024-02-30", "2024/03/05", "yesterday", "10000-01-01", "25:00:00"})
        EXPECT_FALSE(serialFromIsoDate(QString::fromUtf8(bad), DateSystem::Days1900, &serial)) << bad;
}
