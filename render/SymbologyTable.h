#pragma once
// The nineteen code types the program offers, as one constant table indexed
// like the code-type list. Code that needs a property of a code type reads
// it here instead of comparing list texts.

#include <QString>
#include <array>

namespace bc {

// List positions, for the places that single out one code type.
enum CodeIndex : int {
    kChannelCode = 0,
    kCodabar = 1,
    kCode39 = 2,
    kCode93 = 3,
    kCode128 = 4,
    kCode128B = 5,
    kDun14 = 6,
    kEan13 = 7,
    kEan14 = 8,
    kEanUcc128 = 9,
    kGs1_128 = 10,
    kInd25 = 11,
    kIsbn = 12,
    kItf14 = 13,
    kItf25 = 14,
    kScc14 = 15,
    kPdf417 = 16,
    kUpcA = 17,
    kUpcE = 18,
};
inline constexpr int kCodeTypeCount = 19;

// libzint symbology numbers the composer singles out.
enum Symbology : int {
    kSymCode39 = 8,
    kSymEan13 = 13,
    kSymGs1_128 = 16,
    kSymCode128 = 20,
    kSymUpcA = 34,
    kSymUpcE = 37,
    kSymIsbn = 69,
    kSymEan14 = 72,
    kSymItf14 = 89,
};

enum class OptionBox { None, HideGs1, Itf14NoBorder, Code39NoStar };

struct SymbologyEntry {
    int index;
    const char* listText;
    const char* menuName;      // objectName of the code-type menu item
    const char* menuCaption;
    int symbology;             // libzint symbology number
    const char* zintConstant;
    int maxLength;             // 0: no limit
    // Warning when non-digit data meets this type: a fixed text, or the list
    // text followed by " 只能输入数字" when warnWithListText is set.
    const char* digitsWarning;
    bool warnWithListText;
    OptionBox optionBox;
    const char* optionCaption;
};

// The digit row of EAN-13, ISBN and UPC-A with custom text: a lone leading
// digit, two groups between the guard bars, and UPC-A's trailing digit.
struct DigitRowLayout {
    int dataDigits;           // digits before the check digit the row shows
    int groupDigits;          // digits in each group between the guards
    bool trailingDigit;       // the check digit stands on its own after the symbol
    // The two fields between the guards as fractions of the symbol's width,
    // for when the raster does not show where the guards are.
    double fieldEdges[2][2];
};

// What the program does for one libzint symbology beyond what the library
// does itself. Code types sharing a symbology share these.
struct SymbolTraits {
    int symbology = 0;
    // The label's text carries a check digit the program computes after
    // this many data digits (EAN-14 and ITF-14: 13, ISBN: 12); 0: none.
    int labelCheckDigitAfter = 0;
    const char* labelPrefix = "";          // before the label's text: "(01)" for EAN-14
    // The check digit is computed from the data's digits, so a blank among
    // them is refused rather than encoding a neighbouring number.
    bool refusesBlankInDigits = false;
    int encodedLength = 0;                 // the library gets at most this many characters (its check digit left to it); 0: all
    bool gs1Brackets = false;              // "(AI)" in the data: "[AI]" for the library; blanks when hidden
    bool code39Stars = false;              // "*" around the data unless the option leaves them off
    bool longGuardBars = false;            // guard bars drawn longer than the data bars
    const DigitRowLayout* digitRow = nullptr;   // custom text between the guards; none: a row under the symbol
    bool itf14Border = false;              // the bearer frame the option may cut off
};

// The traits of a libzint symbology number; plain ones for any other number.
const SymbolTraits& symbolTraits(int symbology);

const std::array<SymbologyEntry, kCodeTypeCount>& symbologyTable();
const SymbologyEntry& symbologyAt(int index);   // clamps out-of-range indexes to EAN-13
bool validCodeIndex(int index);

// The warning text of an entry, empty when it has none. EAN-13 has none: it
// switches to CODE-128 instead.
QString digitsWarningText(const SymbologyEntry& e);

} // namespace bc
