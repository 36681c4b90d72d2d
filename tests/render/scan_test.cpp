// Every code type, composed with sample data, is read back by an independent
// decoder as the data the library was given.

#include "CheckDigits.h"
#include "CodeType.h"
#include "Composer.h"
#include "Decoders.h"
#include "SymbologyTable.h"

#include <gtest/gtest.h>
#include <zint.h>

using namespace bc;

namespace {

struct ScanCase {
    int index;
    const char* data;
    const char* decoded;   // what a reader returns; nullptr: compare with libzint's own raster
};

const ScanCase kCases[] = {
    {kChannelCode, "1234567", nullptr},
    {kCodabar, "A1234B", "A1234B"},
    {kCode39, "ABC-123", "ABC-123"},
    {kCode93, "CODE93-TEST", "CODE93-TEST"},
    {kCode128, "Ship-2024/abc", "Ship-2024/abc"},
    {kCode128B, "abc-123", "abc-123"},
    {kDun14, "1234567890123", "0112345678901231"},
    {kEan13, "6971234567895", "6971234567895"},
    {kEan14, "0697123456789", "0106971234567895"},
    {kEanUcc128, "(01)12345678901231", "0112345678901231"},
    {kGs1_128, "(01)12345678901231(10)ABC123", "011234567890123110ABC123"},
    {kInd25, "123456", nullptr},
    {kIsbn, "9787115428028", "9787115428028"},
    {kItf14, "1234567890123", "12345678901231"},
    {kItf25, "12345678", "12345678"},
    {kScc14, "0697123456789", "06971234567895"},
    {kPdf417, "PDF417-label-123", "PDF417-label-123"},
    {kUpcA, "03600029145", "036000291452"},
    {kUpcE, "0123456", "01234565"},
};

// The two codes no decoder here reads, as zint itself makes them from the
// data above: its symbology numbers, and its module row as its own program
// prints it (`zint -b 140 -d 1234567 --dump`, `zint -b 7 -d 123456 --dump`,
// zint 2.11), written out one character a module.
struct ZintReference {
    int index;
    int symbology;
    const char* modules;
};

const ZintReference kZintReferences[] = {
    {kChannelCode, BARCODE_CHANNEL, "101010101011000110001011001011110010011"},
    {kInd25, BARCODE_C25IND,
     "1110111010111010101011101011101010111011101110101010101011101011101110101110101010111011101010111010111"},
};

const ZintReference* zintReferenceFor(int index)
{
    for (const ZintReference& r : kZintReferences)
        if (r.index == index)
            return &r;
    return nullptr;
}

void PrintTo(const ScanCase& c, std::ostream* os)
{
    *os << symbologyAt(c.index).menuName << " " << c.data;
}

class ScanTest : public ::testing::TestWithParam<std::tuple<ScanCase, int>> {};

QImage zintRaster(int symbology, const QByteArray& data)
{
    zint_symbol* zs = ZBarcode_Create();
    zs->symbology = symbology;
    zs->show_hrt = 0;
    QImage out;
    if (ZBarcode_Encode_and_Buffer(zs, reinterpret_cast<const unsigned char*>(data.constData()), data.size(), 0) < ZINT_ERROR) {
        out = QImage(zs->bitmap_width, zs->bitmap_height, QImage::Format_RGB888);
        for (int y = 0; y < zs->bitmap_height; ++y)
            memcpy(out.scanLine(y), zs->bitmap + y * zs->bitmap_width * 3, zs->bitmap_width * 3);
    }
    ZBarcode_Delete(zs);
    return out;
}

} // namespace

TEST_P(ScanTest, LabelReadsBackAsTheEncodedData)
{
    const auto& [c, textMode] = GetParam();
    LabelSettings s;
    s.cb_type = TextMode(textMode);
    const CodeTypeApplication a = applyCodeType(c.index, c.data);
    ASSERT_TRUE(a.message.isEmpty()) << a.message.toStdString();
    s.cb_codetype = a.selectedIndex;
    Composer composer;
    // Wide enough that every module is several pixels.
    const bool tall = c.index == kPdf417;
    const ComposeResult r = composer.compose(s, a.symbology, 1600, tall ? 900 : 720, a.data.trimmed(), "样品");
    ASSERT_TRUE(r.ok());
    ASSERT_FALSE(r.encodeFailed) << r.libraryMessage.toStdString();

    if (!c.decoded) {
        // No decoder here reads this symbology: the label must carry the
        // library's own raster of the data, unchanged but for the stretch.
        // The reference is made from the case alone, not from what the
        // composer chose to encode.
        const ZintReference* zr = zintReferenceFor(c.index);
        ASSERT_NE(zr, nullptr) << "no reference written out for this code";
        const QImage reference = zintRaster(zr->symbology, QByteArray(c.data));
        ASSERT_FALSE(reference.isNull());
        const QImage sym = composer.symbol().copy(0, 0, reference.width(), reference.height());
        EXPECT_EQ(composer.symbol().width(), reference.width());
        // Compare the first row (no text there in any mode).
        for (int x = 0; x < reference.width(); ++x)
            ASSERT_EQ(sym.pixel(x, 0), reference.pixel(x, 0)) << "column " << x;
        // And with the module row zint's program printed: each module the
        // same number of pixels wide, dark where it says 1.
        const int modules = int(qstrlen(zr->modules));
        ASSERT_EQ(sym.width() % modules, 0) << sym.width() << " pixels for " << modules << " modules";
        const int perModule = sym.width() / modules;
        for (int m = 0; m < modules; ++m)
            for (int x = m * perModule; x < (m + 1) * perModule; ++x)
                ASSERT_EQ(qGray(sym.pixel(x, 0)) < 128, zr->modules[m] == '1') << "module " << m << ", column " << x;
        return;
    }
    bctest::Decoded d = bctest::zxingDecode(composer.label());
    if (!d.found || d.text != QString::fromUtf8(c.decoded)) {
        const bctest::Decoded z = bctest::zbarDecode(composer.label());
        if (z.found)
            d = z;
    }
    ASSERT_TRUE(d.found) << "nothing decoded";
    EXPECT_EQ(d.text.toStdString(), std::string(c.decoded)) << d.format.toStdString();
}

std::string scanCaseName(const ::testing::TestParamInfo<std::tuple<ScanCase, int>>& info)
{
    static const char* const modes[] = {"LibraryText", "CustomText", "NoText"};
    return std::string(symbologyAt(std::get<0>(info.param).index).menuName) + "_" + modes[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(AllCodeTypes, ScanTest,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Values(0, 1, 2)), scanCaseName);

namespace {

// The nineteen list positions, the libzint symbology each is encoded with
// (zint.h's own names, not the table's numbers), and the format an
// independent decoder reports for its label; nullptr where no decoder here
// reads the symbology (the scan test compares those with zint's raster).
struct ListEntry {
    int index;
    int symbology;
    const char* zintName;
    const char* format;
};

const ListEntry kList[] = {
    {kChannelCode, BARCODE_CHANNEL, "BARCODE_CHANNEL", nullptr},
    {kCodabar, BARCODE_CODABAR, "BARCODE_CODABAR", "Codabar"},
    {kCode39, BARCODE_CODE39, "BARCODE_CODE39", "Code39"},
    {kCode93, BARCODE_CODE93, "BARCODE_CODE93", "Code93"},
    {kCode128, BARCODE_CODE128, "BARCODE_CODE128", "Code128"},
    {kCode128B, BARCODE_CODE128B, "BARCODE_CODE128B", "Code128"},
    {kDun14, BARCODE_EAN14, "BARCODE_EAN14", "Code128"},
    {kEan13, BARCODE_EANX, "BARCODE_EANX", "EAN-13"},
    {kEan14, BARCODE_EAN14, "BARCODE_EAN14", "Code128"},
    {kEanUcc128, BARCODE_GS1_128, "BARCODE_EAN128", "Code128"},
    {kGs1_128, BARCODE_GS1_128, "BARCODE_EAN128", "Code128"},
    {kInd25, BARCODE_C25IND, "BARCODE_C25IND", nullptr},
    {kIsbn, BARCODE_ISBNX, "BARCODE_ISBNX", "EAN-13"},
    {kItf14, BARCODE_ITF14, "BARCODE_ITF14", "ITF"},
    {kItf25, BARCODE_C25INTER, "BARCODE_C25INTER", "ITF"},
    {kScc14, BARCODE_ITF14, "BARCODE_ITF14", "ITF"},
    {kPdf417, BARCODE_PDF417, "BARCODE_PDF417", "PDF417"},
    {kUpcA, BARCODE_UPCA, "BARCODE_UPCA", "UPC-A"},
    {kUpcE, BARCODE_UPCE, "BARCODE_UPCE", "UPC-E"},
};

} // namespace

TEST(CodeTypeList, EachPositionIsItsLibzintSymbologyAndReadsAsItsFormat)
{
    ASSERT_EQ(std::size(kList), size_t(kCodeTypeCount));
    for (const ListEntry& e : kList) {
        SCOPED_TRACE(symbologyAt(e.index).menuName);
        EXPECT_EQ(symbologyAt(e.index).index, e.index);
        EXPECT_EQ(symbologyAt(e.index).symbology, e.symbology);
        EXPECT_STREQ(symbologyAt(e.index).zintConstant, e.zintName);
        // What the label is composed with, from the list position alone.
        const ScanCase& sample = kCases[e.index];
        ASSERT_EQ(sample.index, e.index);
        const CodeTypeApplication a = applyCodeType(e.index, sample.data);
        EXPECT_EQ(a.selectedIndex, e.index);
        EXPECT_EQ(a.symbology, e.symbology);
        if (!e.format)
            continue;
        LabelSettings s;
        s.cb_codetype = e.index;
        Composer composer;
        const ComposeResult r =
            composer.compose(s, a.symbology, 1600, e.index == kPdf417 ? 900 : 720, a.data.trimmed(), QString());
        ASSERT_TRUE(r.ok() && !r.encodeFailed) << r.libraryMessage.toStdString();
        EXPECT_EQ(r.symbology, e.symbology);
        const bctest::Decoded d = bctest::zxingDecode(composer.label());
        ASSERT_TRUE(d.found);
        EXPECT_EQ(d.format, QString::fromUtf8(e.format));
        // The text as the scan test reads it (zbar keeps Codabar's start
        // and stop characters, which ZXing drops).
        const QString expected = QString::fromUtf8(sample.decoded);
        if (d.text != expected)
            EXPECT_EQ(bctest::zbarDecode(composer.label()).text, expected) << "ZXing read " << d.text.toStdString();
    }
}
