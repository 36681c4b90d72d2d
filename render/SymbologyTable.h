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

const std::array<SymbologyEntry, kCodeTypeCount>& symbologyTable();
const SymbologyEntry& symbologyAt(int index);   // clamps out-of-range indexes to EAN-13
bool validCodeIndex(int index);

// The warning text of an entry, empty when it has none. EAN-13 has none: it
// switches to CODE-128 instead.
QString digitsWarningText(const SymbologyEntry& e);

} // namespace bc
