#pragma once
// Data validation: which rule of the selected code type the data breaks, in
// the user's words, for the blinking error line; the live behaviour of the
// data field (length counter, the EAN-13 length question); and the two
// file-name checks used when images are written.
//
// Everything here is a pure function. The window shows the texts, asks the
// questions and keeps the stop flag.

#include "SymbologyTable.h"

#include <QString>

namespace bc {

// The program's validation texts. A text that begins with a blank follows
// the validated data directly ("697... EAN-13 最长为13位..."); the check-digit
// texts are followed by the expected digit.
namespace validation_text {
inline constexpr char kCodabarStartEnd[] =
    " 格式错误，CODABAR 必须以ABCD之一开始和结尾，只支持数字和ABCD";
inline constexpr char kCodabarChars[] = " 源码错误，CODABAR 只支持数字和ABCD四个字母";

inline constexpr char kDun14Digits[] = " 源码错误，DUN-14 只支持数字";
inline constexpr char kDun14Check[] = " DUN-14 最长为14位，第14位是自动校验码，应该是 ";
inline constexpr char kEan13Digits[] = " 源码错误，EAN-13 只支持数字";
inline constexpr char kEan13Check[] = " EAN-13 最长为13位，第13位是自动校验码，应该是 ";
inline constexpr char kEan14Digits[] = " 源码错误，EAN-14 只支持数字";
inline constexpr char kEan14Check[] = " EAN-14 最长为14位，第14位是自动校验码，应该是 ";

// GS1-128 and EAN/UCC-128: kGs1AiPrefix + list text + kGs1AiSuffix, without the data.
inline constexpr char kGs1AiPrefix[] = "错误，";
inline constexpr char kGs1AiSuffix[] = " 需要提供应用标识符 AI ，并放在圆括号( )之间";

inline constexpr char kInd25Digits[] = " 源码错误，IND-25 只支持数字";
inline constexpr char kIsbnDigits[] = " 源码错误，ISBN 只支持数字";
inline constexpr char kIsbnLength[] = " 源码错误，ISBN 需要13位数字";
inline constexpr char kIsbnCheck[] = " ISBN 校验位错误，第13位应该是 ";

// ITF-14 and SCC-14: kItf14DigitsPrefix + list text + kItf14DigitsSuffix.
inline constexpr char kItf14DigitsPrefix[] = " 源码错误，";
inline constexpr char kItf14DigitsSuffix[] = " 只支持数字";
inline constexpr char kItf14Check[] = " ITF-14 最长为14位，第14位是自动校验码，应该是 ";   // also SCC-14

inline constexpr char kItf25Digits[] = " 源码错误，ITF-25 只支持数字";
inline constexpr char kUpcADigits[] = " 源码错误，UPC-A 只支持数字";
inline constexpr char kUpcACheck[] = " UPC-A 最长为12位，第12位是自动校验码，应该是 ";
inline constexpr char kUpcELength[] =
    " 源码超长，UPC-E 最长为8位，第8位是自动生成的校验码，无需输入";
inline constexpr char kUpcEDigits[] = " 源码错误，UPC-E 只支持数字";

// Data that passes the digits test but has a blank where the check digit is
// computed from: no check digit exists, so the line says where the blank is
// instead of naming a digit. kBlankInCheckPrefix + type + kBlankInCheckMiddle
// + number of positions + kBlankInCheckSuffix, after the data.
inline constexpr char kBlankInCheckPrefix[] = " 源码错误，";
inline constexpr char kBlankInCheckMiddle[] = " 的前";
inline constexpr char kBlankInCheckSuffix[] = "位不能有空格，无法计算校验码";

// The data field's Yes/No question when EAN-13 data grows past 13 characters.
inline constexpr char kEan13TooLongQuestion[] =
    "码型 EAN-13 最长为 13 位，是否切换成 CODE-128（不限制长度）？";
} // namespace validation_text

// The data rules of the code type at list position `codeIndex` applied to
// `inputCode` (the trimmed data field; it is trimmed again here). Returns
// the text for the window's error line, or the empty text when every rule
// passes. Rules are applied in order and a later failing rule replaces the
// earlier text.
QString dataRuleMessage(int codeIndex, const QString& inputCode);

// After trimming and upper-casing, every character is a digit or A-D; an
// empty text passes.
bool isCodabarText(const QString& s);

// False when the name holds any of \ / : * ? < > | or the double quote.
bool nameVerify(const QString& strName);

// Checked on every edit of the data: what the length display shows and
// whether the EAN-13 length question (validation_text::kEan13TooLongQuestion)
// must be asked.
struct DataLengthCheck {
    int length = 0;                 // characters of the trimmed text
    QString lengthText;             // what lb_length shows
    bool askSwitchToCode128 = false;
};
DataLengthCheck checkDataLength(int codeIndex, const QString& data);

// Answers to the EAN-13 length question.
// Yes: select kCode128, current symbology kSymCode128, no length limit, hide
// the error line and its button.
inline constexpr int kEan13SwitchIndex = kCode128;
inline constexpr int kEan13SwitchSymbology = kSymCode128;
// No: the data field keeps its first 13 characters (its change handler then
// runs again and updates the counter).
QString cutToEan13Length(const QString& data);

} // namespace bc
