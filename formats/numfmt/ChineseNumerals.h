#pragma once
// Chinese numerals of the number formats [DBNum1] (一二三, 〇 for a zero),
// [DBNum2] (壹贰叁, 零) and [DBNum3] (full-width digits), and the locale
// codes that say the same ([$-1E000804] and the like, as LibreOffice
// writes them).

#include <QString>

namespace bc {

// The numeral style of the numeral byte of a [$-NNxxxxxx] locale code: 1,
// 2 or 3 as [DBNumN], 0 for none.
int numeralsOfLocaleCode(uint32_t code);

// A whole number in words: 1024 一千〇二十四, 10 一十 (`leadingOne`) or 十.
QString chineseInteger(quint64 value, int style, bool leadingOne = true);

// Each digit alone: 2024 二〇二四.
QString chineseDigits(QStringView digits, int style);

// A number as a format wrote it in Latin digits ("-12.50", "1,024"), in
// Chinese numerals: the whole part in words, the digits after the point one
// by one, the point full-width; with style 3 every digit full-width.
QString chineseNumberText(const QString& rendered, int style);

} // namespace bc
