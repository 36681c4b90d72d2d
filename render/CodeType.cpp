/*
 * Turns a chosen code-type list entry and the current data into what the window shows: the data is
 * cut to the entry's length limit, EAN-13 with non-digit data falls back to CODE-128 with a
 * message, other digit-only types only warn, and the entry's option box shows unless that fallback
 * happened.
 */
#include "CodeType.h"

#include "TextUtil.h"

namespace bc {

QString ean13SwitchMessage()
{
    return QStringLiteral("码型 EAN-13 只能输入数字\n自动切换为 CODE-128 ( 快递物流仓储 )");
}

CodeTypeApplication applyCodeType(int index, const QString& data)
{
    CodeTypeApplication r;
    const SymbologyEntry& e = symbologyAt(index);
    r.selectedIndex = e.index;
    r.data = data;
    r.symbology = e.symbology;

    if (e.maxLength > 0) {
        r.maxLength = e.maxLength;
        if (r.data.size() > e.maxLength) {
            r.data.truncate(e.maxLength);
            r.dataCut = true;
        }
    }

    if (e.index == kEan13) {
        // EAN-13 also caps its text at 13 characters, check digit included, before the digits
        // test.
        if (r.data.size() > 13) {
            r.data.truncate(13);
            r.dataCut = true;
        }
        if (!isDigitText(r.data)) {
            r.message = ean13SwitchMessage();
            r.selectedIndex = kCode128;
            r.symbology = kSymCode128;
            // The fallback lifts the length limit; the text stays as it was cut.
            r.maxLength = 0;
        }
    } else {
        const QString warning = digitsWarningText(e);
        if (!warning.isEmpty() && !isDigitText(r.data))
            r.message = warning;
    }

    if (e.optionBox == OptionBox::HideGs1)
        r.maxLength = 0;
    // After a switch to CODE-128 no option box belongs to the selection.
    if (r.selectedIndex == e.index && e.optionBox != OptionBox::None) {
        r.visibleOption = e.optionBox;
        r.optionCaption = QString::fromUtf8(e.optionCaption);
    }
    return r;
}

} // namespace bc
