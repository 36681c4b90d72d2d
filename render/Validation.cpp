#include "Validation.h"

#include "CheckDigits.h"
#include "TextUtil.h"

namespace bc {

namespace {

namespace vt = validation_text;

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

bool isCodabarEdge(QChar c)
{
    const char16_t u = c.toUpper().unicode();
    return u >= u'A' && u <= u'D';
}

// The digits test lets blanks through, but a blank among the first n
// characters leaves nothing to compute a check digit from.
QString blankInCheckText(const QString& data, const QString& typeName, int n)
{
    return data + text(vt::kBlankInCheckPrefix) + typeName + text(vt::kBlankInCheckMiddle)
           + QString::number(n) + text(vt::kBlankInCheckSuffix);
}

// The check-digit rule shared by the GS1 code types: when the data reaches
// past the `n` positions the check digit is computed from, the character
// after them must be that check digit. `typeName` names the type in the text
// about a blank among those positions.
QString checkDigitRule(const QString& data, int n, QString (*create)(const QString&),
                       const char* wrongDigitText, const QString& typeName)
{
    if (data.size() <= n)
        return {};
    const QString full = create(data);
    if (full.isEmpty())
        return blankInCheckText(data, typeName, n);
    if (data.at(n) != full.back())
        return data + text(wrongDigitText) + full.back();
    return {};
}

QString listText(int codeIndex) { return QString::fromUtf8(symbologyAt(codeIndex).listText); }

// The 14-digit GS1 types share their rules and differ in wording only.
QString fourteenDigitRules(const QString& data, const QString& digitsMessage, const char* checkText,
                           const QString& typeName)
{
    if (!isDigitText(data))
        return data + digitsMessage;
    return checkDigitRule(data, 13, ean14Create, checkText, typeName);
}

} // namespace

bool isCodabarText(const QString& s)
{
    const QString t = trimControl(s).toUpper();
    for (QChar c : t) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'D')))
            return false;
    }
    return true;
}

namespace {

// The start and end letters, then the letters between (the later message wins).
QString codabarRules(const QString& data)
{
    QString message;
    if (data.isEmpty() || !isCodabarEdge(data.front()) || !isCodabarEdge(data.back()))
        message = data + text(vt::kCodabarStartEnd);
    if (!isCodabarText(data))
        message = data + text(vt::kCodabarChars);
    return message;
}

QString isbnRules(const QString& data)
{
    if (!isDigitText(data))
        return data + text(vt::kIsbnDigits);
    if (data.size() < 13)
        return data + text(vt::kIsbnLength);
    const QString full = ean13Create(data);
    if (full.isEmpty())
        return blankInCheckText(data, QStringLiteral("ISBN"), 12);
    if (data.back() != full.back())
        return data + text(vt::kIsbnCheck) + full.back();
    return {};
}

} // namespace

QString dataRuleMessage(int codeIndex, const QString& inputCode)
{
    const QString data = trimControl(inputCode);
    QString message;

    switch (codeIndex) {
    case kCodabar:
        message = codabarRules(data);
        break;

    case kDun14:
        message = fourteenDigitRules(data, text(vt::kDun14Digits), vt::kDun14Check,
                                     QStringLiteral("DUN-14"));
        break;

    case kEan13:
        if (!isDigitText(data))
            message = data + text(vt::kEan13Digits);
        else
            message = checkDigitRule(data, 12, ean13Create, vt::kEan13Check, QStringLiteral("EAN-13"));
        break;

    case kEan14:
        message = fourteenDigitRules(data, text(vt::kEan14Digits), vt::kEan14Check,
                                     QStringLiteral("EAN-14"));
        break;

    case kEanUcc128:
    case kGs1_128:
        if (!data.contains(QLatin1Char('(')))
            message = text(vt::kGs1AiPrefix) + listText(codeIndex) + text(vt::kGs1AiSuffix);
        break;

    case kInd25:
        if (!isDigitText(data))
            message = data + text(vt::kInd25Digits);
        break;

    case kIsbn:
        message = isbnRules(data);
        break;

    case kItf14:
    case kScc14:
        message = fourteenDigitRules(
            data, text(vt::kItf14DigitsPrefix) + listText(codeIndex) + text(vt::kItf14DigitsSuffix),
            vt::kItf14Check, listText(codeIndex));
        break;

    case kItf25:
        if (!isDigitText(data))
            message = data + text(vt::kItf25Digits);
        break;

    case kUpcA:
        if (!isDigitText(data))
            message = data + text(vt::kUpcADigits);
        else
            message = checkDigitRule(data, 11, upcaCreate, vt::kUpcACheck, QStringLiteral("UPC-A"));
        break;

    case kUpcE:
        if (data.size() > 7)
            message = data + text(vt::kUpcELength);
        if (!isDigitText(data))
            message = data + text(vt::kUpcEDigits);
        break;

    default:
        // CHANNEL CODE, CODE-39, CODE-93, CODE-128, CODE-128 B and PDF417 are
        // left to the encoder.
        break;
    }
    return message;
}

bool nameVerify(const QString& strName)
{
    static const QString forbidden = QStringLiteral("\\/:*?<>|\"");
    for (QChar c : strName) {
        if (forbidden.contains(c))
            return false;
    }
    return true;
}

DataLengthCheck checkDataLength(int codeIndex, const QString& data)
{
    DataLengthCheck r;
    r.length = int(trimControl(data).size());
    r.lengthText = QString::number(r.length);
    r.askSwitchToCode128 = codeIndex == kEan13 && r.length > 13;
    return r;
}

QString cutToEan13Length(const QString& data) { return data.left(13); }

} // namespace bc
