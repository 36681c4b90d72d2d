#include "CheckDigits.h"
#include "CodeType.h"
#include "SymbologyTable.h"

#include <gtest/gtest.h>

#include <set>

using namespace bc;

TEST(CheckDigits, Gs1Modulo10)
{
    struct Case { const char* data; const char* ean13; const char* ean14; const char* upca; };
    const Case cases[] = {
        // The default data of the design.
        {"697123456789", "6971234567895", "06971234567895", "697123456786"},
        {"6971234567895", "6971234567895", "69712345678952", "697123456786"},
        {"1234567890123", "1234567890128", "12345678901231", "123456789012"},
        {"03600029145", "0036000291452", "00036000291452", "036000291452"},
        {"", "0000000000000", "00000000000000", "000000000000"},
        {"  12  ", "0000000000123", "00000000000123", "000000000123"},
        {"12a", "", "", ""},
    };
    for (const Case& c : cases) {
        const QString s = QString::fromUtf8(c.data);
        EXPECT_EQ(ean13Create(s), QString::fromUtf8(c.ean13)) << c.data;
        EXPECT_EQ(ean14Create(s), QString::fromUtf8(c.ean14)) << c.data;
        EXPECT_EQ(upcaCreate(s), QString::fromUtf8(c.upca)) << c.data;
    }
    EXPECT_EQ(ean13Create(QStringLiteral("697123456789")).right(1), QStringLiteral("5"));
}

TEST(CheckDigits, BlankAmongTheDigitsGivesNoCheckDigit)
{
    // Passes the digits test, but a blank cannot be weighed.
    EXPECT_EQ(ean13Create(QStringLiteral("697123 567895")), QString());
    EXPECT_EQ(ean14Create(QStringLiteral("1 3")), QString());
}

TEST(SymbologyTable, EntriesAreIndexedLikeTheListAndPairsShareNumbers)
{
    const auto& t = symbologyTable();
    std::set<QString> listTexts, menuNames;
    for (int i = 0; i < kCodeTypeCount; ++i) {
        EXPECT_EQ(t[i].index, i);
        listTexts.insert(QString::fromUtf8(t[i].listText));
        menuNames.insert(QString::fromUtf8(t[i].menuName));
    }
    EXPECT_EQ(listTexts.size(), size_t(kCodeTypeCount));
    EXPECT_EQ(menuNames.size(), size_t(kCodeTypeCount));
    EXPECT_EQ(t[kDun14].symbology, t[kEan14].symbology);
    EXPECT_EQ(t[kItf14].symbology, t[kScc14].symbology);
    EXPECT_EQ(t[kEanUcc128].symbology, t[kGs1_128].symbology);
    EXPECT_STREQ(t[kChannelCode].menuCaption, "CHENNAL CODE");
    EXPECT_EQ(symbologyAt(-1).index, kEan13);
    EXPECT_EQ(symbologyAt(99).index, kEan13);
}

TEST(SymbologyTable, DigitsWarnings)
{
    EXPECT_EQ(digitsWarningText(symbologyAt(kChannelCode)), QStringLiteral("CHANNEL CODE 只能输入数字"));
    EXPECT_EQ(digitsWarningText(symbologyAt(kUpcA)), QStringLiteral("UPC-A (GTIN-12) 只能输入数字"));
    EXPECT_EQ(digitsWarningText(symbologyAt(kItf25)), QStringLiteral("ITF-25 (Interleaved 2 of 5) 只能输入数字"));
    EXPECT_EQ(digitsWarningText(symbologyAt(kInd25)), QStringLiteral("IND-25 只能输入数字"));
    EXPECT_TRUE(digitsWarningText(symbologyAt(kEan13)).isEmpty());
    EXPECT_TRUE(digitsWarningText(symbologyAt(kPdf417)).isEmpty());
}

TEST(ApplyCodeType, Cases)
{
    struct Case {
        int index;
        const char* data;
        int selected;
        int symbology;
        int maxLength;
        const char* dataAfter;
        const char* message;
        OptionBox option;
        const char* caption;
    };
    const Case cases[] = {
        // Cut to seven characters; the cut text is all digits, so no warning.
        {kChannelCode, "1234567ab", kChannelCode, 140, 7, "1234567", "", OptionBox::None, ""},
        {kChannelCode, "12a", kChannelCode, 140, 7, "12a", "CHANNEL CODE 只能输入数字", OptionBox::None, ""},
        {kUpcE, "12345678901", kUpcE, 37, 8, "12345678", "", OptionBox::None, ""},
        {kEan13, "6971234567895123", kEan13, 13, 0, "6971234567895", "", OptionBox::None, ""},
        {kEan13, "ABC123", kCode128, 20, 0, "ABC123",
         "码型 EAN-13 只能输入数字\n自动切换为 CODE-128 ( 快递物流仓储 )", OptionBox::None, ""},
        // Spaces pass the digits test.
        {kItf14, "123 456", kItf14, 89, 14, "123 456", "", OptionBox::Itf14NoBorder, "ITF-14 不显示黑框"},
        {kScc14, "1", kScc14, 89, 14, "1", "", OptionBox::Itf14NoBorder, "SCC-14 不显示黑框"},
        {kGs1_128, "(01)1", kGs1_128, 16, 0, "(01)1", "", OptionBox::HideGs1, "GS1-128 不显示括号"},
        {kEanUcc128, "(01)1", kEanUcc128, 16, 0, "(01)1", "", OptionBox::HideGs1, "EAN-128 不显示括号"},
        {kCode39, "ab", kCode39, 8, 0, "ab", "", OptionBox::Code39NoStar, "CODE-39 不显示星号"},
        {kIsbn, "97871154280289", kIsbn, 69, 13, "9787115428028", "", OptionBox::None, ""},
        {kIsbn, "isbn", kIsbn, 69, 13, "isbn", "ISBN 只能输入数字", OptionBox::None, ""},
        {kPdf417, "任意 text", kPdf417, 55, 0, "任意 text", "", OptionBox::None, ""},
        {kDun14, "1234567890123x", kDun14, 72, 14, "1234567890123x", "DUN-14 只能输入数字", OptionBox::None, ""},
    };
    for (const Case& c : cases) {
        const CodeTypeApplication a = applyCodeType(c.index, QString::fromUtf8(c.data));
        SCOPED_TRACE(std::string(symbologyAt(c.index).listText) + " / " + c.data);
        EXPECT_EQ(a.selectedIndex, c.selected);
        EXPECT_EQ(a.symbology, c.symbology);
        EXPECT_EQ(a.maxLength, c.maxLength);
        EXPECT_EQ(a.data, QString::fromUtf8(c.dataAfter));
        EXPECT_EQ(a.dataCut, a.data != QString::fromUtf8(c.data));
        EXPECT_EQ(a.message, QString::fromUtf8(c.message));
        EXPECT_EQ(a.visibleOption, c.option);
        EXPECT_EQ(a.optionCaption, QString::fromUtf8(c.caption));
    }
}
