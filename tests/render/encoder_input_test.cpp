// The batch check encodes without drawing. It must say exactly what the
// composer does for the same label: the bytes the library gets, the EAN-13
// fallback, and whether (and with which words) the library refuses.

#include "Composer.h"
#include "EncoderInput.h"
#include "SymbologyTable.h"

#include <gtest/gtest.h>

using namespace bc;

namespace {

LabelSettings smallLabel()
{
    LabelSettings s;
    s.cb_size = QStringLiteral("10");
    s.cb_size1 = QStringLiteral("10");
    return s;
}

} // namespace

TEST(EncoderInput, AgreesWithTheComposerForEveryCodeTypeAndDesign)
{
    // Data that each rule of some code type trips over, and data it takes.
    const char* const data[] = {
        "6971234567895", "6971234567891", "697123456789", "69712345678", "69712345678901",
        "697 123456789", "ABC123", "A1234B", "12-4", "(01)12345678901231", "0112345678901231",
        "12345678901231", "1234567", "12345678", "1234a67", "*AB*C*", "a b  c", "中文", "",
        "9787115428028", "978711542802",
    };
    struct Design {
        int textMode;
        int space;
        bool hideGs1;
        bool noStar;
    };
    const Design designs[] = {{1, 1, false, false}, {0, 0, false, false}, {2, 3, true, true}, {1, 0, true, false}};

    Composer composer;
    for (const SymbologyEntry& e : symbologyTable()) {
        for (const Design& d : designs) {
            for (const char* text : data) {
                LabelSettings s = smallLabel();
                s.cb_codetype = e.index;
                s.cb_type = TextMode(d.textMode);
                s.cmb_space = d.space;
                s.cb_hide_gs1 = d.hideGs1;
                s.cb_code39_nostar = d.noStar;
                const QString value = QString::fromUtf8(text);
                SCOPED_TRACE(std::string(e.listText) + " / " + text + " / mode " + std::to_string(d.textMode)
                             + " space " + std::to_string(d.space));

                const EncoderInput in = encoderInput(s, e.symbology, value);
                const EncodeVerdict v = encodeOnly(in, value);
                LabelSettings composed = s;
                const ComposeResult r = composer.compose(composed, e.symbology, 1200, 120, value, QString());
                // Wide enough for every symbol of the table: a label without
                // room for its symbol is refused too, which is not the
                // encoder's verdict.
                ASSERT_FALSE(r.noRoom) << r.roomMessage.toStdString();
                ASSERT_TRUE(r.ok());
                EXPECT_EQ(QString::fromUtf8(in.bytes), r.vector.data);
                EXPECT_EQ(in.fellBackToCode128, r.fellBackToCode128);
                EXPECT_EQ(in.symbology, r.symbology);
                EXPECT_EQ(v.refused, r.encodeFailed);
                EXPECT_EQ(v.message, r.libraryMessage);
                EXPECT_EQ(v.carried.code, r.carried.code);
                EXPECT_EQ(v.carried.fit, r.carried.fit);
                EXPECT_EQ(in.emptyData, r.emptyData);
            }
        }
    }
}

TEST(EncoderInput, Ean13KeepsOnlyTwelveOrThirteenDigits)
{
    EXPECT_FALSE(ean13FallsBackToCode128(QStringLiteral("697123456789")));
    EXPECT_FALSE(ean13FallsBackToCode128(QStringLiteral("6971234567895")));
    EXPECT_TRUE(ean13FallsBackToCode128(QStringLiteral("69712345678")));
    EXPECT_TRUE(ean13FallsBackToCode128(QStringLiteral("69712345678951")));
    EXPECT_TRUE(ean13FallsBackToCode128(QStringLiteral("69712345678A")));
    // No data is nothing CODE-128 could carry either: the type stays.
    EXPECT_FALSE(ean13FallsBackToCode128(QString()));
    EXPECT_FALSE(ean13FallsBackToCode128(QStringLiteral(" \t")));
}

// Empty data is refused before the library, which would pad ITF-14, EAN-14
// and UPC-A data into a symbol of zeros; no check digit is made up for the
// label's text either.
TEST(EncoderInput, EmptyDataIsNeverEncoded)
{
    Composer composer;
    for (const SymbologyEntry& e : symbologyTable()) {
        SCOPED_TRACE(e.listText);
        LabelSettings s = smallLabel();
        s.cb_codetype = e.index;
        const EncoderInput in = encoderInput(s, e.symbology, QString());
        EXPECT_TRUE(in.emptyData);
        EXPECT_FALSE(in.fellBackToCode128);
        EXPECT_TRUE(encodeOnly(in, QString()).refused);
        EXPECT_EQ(dataAsLabelled(s, e.symbology, QString()), QString());
        const ComposeResult r = composer.compose(s, e.symbology, 240, 120, QString(), QString());
        ASSERT_TRUE(r.ok());
        EXPECT_TRUE(r.encodeFailed);
        EXPECT_TRUE(r.emptyData);
        EXPECT_EQ(r.symbology, e.symbology);
    }
}

// What the symbol carries, as the library shows it, beside the data it was
// made from.
TEST(EncoderInput, TheCarriedCodeSaysWhereTheDataWasCutOrPadded)
{
    struct Case {
        int codeIndex;
        const char* data;
        const char* carried;
        DataFit fit;
    };
    const Case cases[] = {
        {kItf14, "8026490278917", "80264902789173", DataFit::CheckDigitAdded},
        {kItf14, "80264902789173", "80264902789173", DataFit::AsGiven},
        {kItf14, "80264902789179", "80264902789173", DataFit::CheckDigitReplaced},
        {kItf14, "8026490278917328", "80264902789173", DataFit::Cut},
        {kItf14, "123", "00000000001236", DataFit::Padded},
        {kScc14, "123", "00000000001236", DataFit::Padded},
        {kEan14, "1234567890123", "12345678901231", DataFit::CheckDigitAdded},
        {kDun14, "123456789012345", "12345678901231", DataFit::Cut},
        {kUpcA, "03600029145", "036000291452", DataFit::CheckDigitAdded},
        {kUpcA, "0360002914521", "036000291452", DataFit::Cut},
        {kUpcA, "036", "000000000369", DataFit::Padded},
        {kUpcE, "0123456", "01234565", DataFit::CheckDigitAdded},
        {kEan13, "6971234567891", "6971234567895", DataFit::CheckDigitReplaced},
        {kEan13, "697123456789", "6971234567895", DataFit::CheckDigitAdded},
        {kCode128, "8026490278917328", "", DataFit::AsGiven},
        {kItf14, "8026 490278917", "", DataFit::AsGiven},   // refused: nothing is carried
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(symbologyAt(c.codeIndex).listText) + " " + c.data);
        LabelSettings s = smallLabel();
        s.cb_codetype = c.codeIndex;
        const QString data = QString::fromUtf8(c.data);
        const EncodeVerdict v = encodeOnly(encoderInput(s, symbologyAt(c.codeIndex).symbology, data), data);
        EXPECT_EQ(v.carried.code, QString::fromUtf8(c.carried));
        EXPECT_EQ(v.carried.fit, c.fit);
    }
}
