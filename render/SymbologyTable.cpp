/*
 * Holds the nineteen code types in list order and the extra handling for the few libzint
 * symbologies that need it. Lookups go either by list position, where an out-of-range index falls
 * back to EAN-13, or by symbology number, where an unlisted number falls back to default traits.
 * Code types that share a symbology number share one traits entry: DUN-14 and EAN-14 share 72,
 * ITF-14 and SCC-14 share 89, and EAN/UCC-128 and GS1-128 share 16. The warning text is built from
 * an entry's fields on request.
 */
#include "SymbologyTable.h"

namespace bc {

namespace {
// clang-format off
const std::array<SymbologyEntry, kCodeTypeCount> kTable = {{
    {0,  "CHANNEL CODE", "CHENNALCODE1", "CHENNAL CODE", 140, "BARCODE_CHANNEL", 7,
         "CHANNEL CODE 只能输入数字", false, OptionBox::None, nullptr},
    {1,  "CODABAR", "CODABAR1", "CODABAR", 18, "BARCODE_CODABAR", 0,
         nullptr, false, OptionBox::None, nullptr},
    {2,  "CODE-39 ( 驾照行驶证 )", "CODE391", "CODE-39（驾照行驶证）", 8, "BARCODE_CODE39", 0,
         nullptr, false, OptionBox::Code39NoStar, "CODE-39 不显示星号"},
    {3,  "CODE-93", "CODE931", "CODE-93", 25, "BARCODE_CODE93", 0,
         nullptr, false, OptionBox::None, nullptr},
    {4,  "CODE-128 ( 快递物流仓储 )", "CODE1281", "CODE-128（快递物流仓储）", 20, "BARCODE_CODE128", 0,
         nullptr, false, OptionBox::None, nullptr},
    {5,  "CODE-128 B", "CODE128b1", "CODE-128 B", 60, "BARCODE_CODE128B", 0,
         nullptr, false, OptionBox::None, nullptr},
    {6,  "DUN-14", "DUN141", "DUN-14", 72, "BARCODE_EAN14", 14,
         "DUN-14 只能输入数字", false, OptionBox::None, nullptr},
    {7,  "EAN-13 ( 国家商品码 )", "EAN131", "EAN-13（国家商品码）", 13, "BARCODE_EANX", 0,
         nullptr, false, OptionBox::None, nullptr},
    {8,  "EAN-14", "EAN141", "EAN-14", 72, "BARCODE_EAN14", 14,
         "EAN-14 只能输入数字", false, OptionBox::None, nullptr},
    {9,  "EAN/UCC-128", "EANUCC1281", "EAN/UCC-128", 16, "BARCODE_EAN128", 0,
         nullptr, false, OptionBox::HideGs1, "EAN-128 不显示括号"},
    {10, "GS1-128", "GS11281", "GS1-128", 16, "BARCODE_EAN128", 0,
         nullptr, false, OptionBox::HideGs1, "GS1-128 不显示括号"},
    {11, "IND-25 (Code 2 of 5 Industrial)", "IND251", "IND-25 (Code 2 of 5 Industrial)", 7, "BARCODE_C25IND", 0,
         "IND-25 只能输入数字", false, OptionBox::None, nullptr},
    {12, "ISBN", "ISBN1", "ISBN", 69, "BARCODE_ISBNX", 13,
         nullptr, true, OptionBox::None, nullptr},
    {13, "ITF-14", "ITF141", "ITF-14", 89, "BARCODE_ITF14", 14,
         nullptr, true, OptionBox::Itf14NoBorder, "ITF-14 不显示黑框"},
    {14, "ITF-25 (Interleaved 2 of 5)", "ITF251", "ITF-25 (Interleaved 2 of 5)", 3, "BARCODE_C25INTER", 0,
         nullptr, true, OptionBox::None, nullptr},
    {15, "SCC-14", "SCC141", "SCC-14", 89, "BARCODE_ITF14", 14,
         nullptr, true, OptionBox::Itf14NoBorder, "SCC-14 不显示黑框"},
    {16, "PDF417", "PDF4171", "PDF417", 55, "BARCODE_PDF417", 0,
         nullptr, false, OptionBox::None, nullptr},
    {17, "UPC-A (GTIN-12)", "UPCA1", "UPC-A", 34, "BARCODE_UPCA", 12,
         nullptr, true, OptionBox::None, nullptr},
    {18, "UPC-E", "UPCE1", "UPC-E", 37, "BARCODE_UPCE", 8,
         nullptr, true, OptionBox::None, nullptr},
}};
// clang-format on

constexpr DigitRowLayout kEan13Row{12, 6, false, {{0.12, 0.48}, {0.52, 0.88}}};
// For UPC-A, one leading digit and two groups of five make up the 11 data digits, and the check
// digit stands after the symbol. For EAN-13, the 12 data digits plus the check digit fill the lone
// digit and two groups of six. ISBN reuses the EAN-13 row.
constexpr DigitRowLayout kUpcARow{11, 5, true, {{0.18, 0.48}, {0.52, 0.82}}};

// clang-format off
const SymbolTraits kSpecialTraits[] = {
    {.symbology = kSymCode39, .code39Stars = true},
    {.symbology = kSymEan13, .refusesBlankInDigits = true, .encodedLength = 12, .longGuardBars = true,
     .digitRow = &kEan13Row},
    {.symbology = kSymIsbn, .labelCheckDigitAfter = 12, .refusesBlankInDigits = true, .longGuardBars = true,
     .digitRow = &kEan13Row},
    {.symbology = kSymUpcA, .refusesBlankInDigits = true, .encodedLength = 11, .longGuardBars = true,
     .digitRow = &kUpcARow},
    {.symbology = kSymUpcE, .encodedLength = 7, .longGuardBars = true},
    {.symbology = kSymGs1_128, .gs1Brackets = true},
    {.symbology = kSymEan14, .labelCheckDigitAfter = 13, .labelPrefix = "(01)", .refusesBlankInDigits = true,
     .encodedLength = 13},
    {.symbology = kSymItf14, .labelCheckDigitAfter = 13, .refusesBlankInDigits = true, .encodedLength = 13,
     .itf14Border = true},
};
// clang-format on
} // namespace

// This is a linear search over the eight special entries, and the first match wins. CODE-128 (20)
// and any other number absent from the list get the shared default.
const SymbolTraits& symbolTraits(int symbology)
{
    for (const SymbolTraits& t : kSpecialTraits) {
        if (t.symbology == symbology)
            return t;
    }
    // The default is built once and lives for the whole program, so the returned reference stays
    // valid. Its symbology is always 0, whatever number was asked for, so callers must not read it
    // back to learn the requested symbology.
    static const SymbolTraits plain;
    return plain;
}

const std::array<SymbologyEntry, kCodeTypeCount>& symbologyTable()
{
    return kTable;
}

bool validCodeIndex(int index)
{
    return index >= 0 && index < kCodeTypeCount;
}

const SymbologyEntry& symbologyAt(int index)
{
    // The guard keeps the array access in bounds: -1 or 19 both return the EAN-13 entry at
    // position 7.
    return kTable[validCodeIndex(index) ? index : kEan13];
}

QString digitsWarningText(const SymbologyEntry& e)
{
    // warnWithListText is tested first, so an entry with both fields set uses the list text. ISBN,
    // for example, gives "ISBN 只能输入数字" even though its digitsWarning is null.
    if (e.warnWithListText)
        return QString::fromUtf8(e.listText) + QStringLiteral(" 只能输入数字");
    if (e.digitsWarning)
        return QString::fromUtf8(e.digitsWarning);
    // This covers entries with neither field set, such as EAN-13, CODABAR and PDF417.
    return {};
}

} // namespace bc
