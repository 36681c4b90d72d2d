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
                const EncodeVerdict v = encodeOnly(in);
                LabelSettings composed = s;
                const ComposeResult r = composer.compose(composed, e.symbology, 240, 120, value, QString());
                ASSERT_TRUE(r.ok());
                EXPECT_EQ(QString::fromUtf8(in.bytes), r.vector.data);
                EXPECT_EQ(in.fellBackToCode128, r.fellBackToCode128);
                EXPECT_EQ(in.symbology, r.symbology);
                EXPECT_EQ(v.refused, r.encodeFailed);
                EXPECT_EQ(v.message, r.libraryMessage);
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
    EXPECT_TRUE(ean13FallsBackToCode128(QString()));
}
