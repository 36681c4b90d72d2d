/*
 * Turns integers and digit strings into the Chinese numerals of styles 1 to 3. chineseInteger
 * splits a value into four-digit groups, has groupText write each one with its 千百十 units, and puts
 * the group word after it. chineseDigits maps each ASCII digit on its own. chineseNumberText walks
 * a rendered number, sends its first digit run to chineseInteger and every later run to
 * chineseDigits.
 */
#include "ChineseNumerals.h"

namespace bc {

namespace {

const char16_t kLower[] = u"〇一二三四五六七八九";
const char16_t kUpper[] = u"零壹贰叁肆伍陆柒捌玖";
const char16_t kLowerUnits[] = u"十百千";
const char16_t kUpperUnits[] = u"拾佰仟";
const char16_t* const kGroups[] = {u"", u"万", u"亿", u"万亿", u"亿亿"};

// Style 3 counts up from the full-width zero at 0xFF10; style 2 takes the upper table, and any
// other style the lower one. `d` must be 0..9.
QChar digitChar(int d, int style)
{
    if (style == 3)
        return QChar(char16_t(0xFF10 + d));
    return QChar(style == 2 ? kUpper[d] : kLower[d]);
}

// One group of four digits (1..9999); `full` when a higher group came
// before, so that a group below 1000 starts with a zero.
QString groupText(int g, int style, bool full, bool leadingOne)
{
    const char16_t* units = style == 2 ? kUpperUnits : kLowerUnits;
    QString out;
    // `zero` is a zero owed before the next nonzero digit. It is set here for a group under a
    // higher one, and later by any zero after the first digit. A trailing zero never shows because
    // no digit follows it: 2005 gives 二千〇五, one 〇 for both zeros.
    bool zero = full && g < 1000;
    const int digits[] = {g / 1000, g / 100 % 10, g / 10 % 10, g % 10};
    bool started = false;
    for (int i = 0; i < 4; ++i) {
        const int d = digits[i];
        if (d == 0) {
            zero = zero || started;
            continue;
        }
        if (zero)
            out += digitChar(0, style);
        zero = false;
        // 十五 rather than 一十五 where the style asks for it.
        if (!(i == 2 && d == 1 && !started && !full && !leadingOne))
            out += digitChar(d, style);
        if (i < 3)
            out += QChar(units[2 - i]);
        started = true;
    }
    return out;
}

} // namespace

int numeralsOfLocaleCode(uint32_t code)
{
    switch (code >> 24) {
    case 0x1B: case 0x1E: return 1;
    case 0x1C: case 0x1F: return 2;
    case 0x1D: case 0x20: return 3;
    default: return 0;
    }
}

QString chineseInteger(quint64 value, int style, bool leadingOne)
{
    if (style == 3)
        return chineseDigits(QString::number(value), style);
    if (value == 0)
        return QString(digitChar(0, style));
    int groups[5] = {};
    int n = 0;
    for (quint64 v = value; v > 0 && n < 5; v /= 10000)
        groups[n++] = int(v % 10000);
    QString out;
    bool pendingZero = false;
    for (int i = n - 1; i >= 0; --i) {
        if (groups[i] == 0) {
            pendingZero = true;
            continue;
        }
        const bool higher = i < n - 1;
        // A zero group owes a zero only when the next nonzero group is 1000 or more, because a
        // smaller group under a higher one opens with its own zero in groupText. 100000001 gives
        // 一亿〇一.
        if (pendingZero && groups[i] >= 1000)
            out += digitChar(0, style);
        pendingZero = false;
        out += groupText(groups[i], style, higher, leadingOne);
        out += QString::fromUtf16(kGroups[i]);
    }
    return out;
}

QString chineseDigits(QStringView digits, int style)
{
    QString out;
    out.reserve(digits.size());
    for (QChar c : digits)
        out += c.isDigit() && c.unicode() < 128 ? digitChar(c.digitValue(), style) : c;
    return out;
}

QString chineseNumberText(const QString& rendered, int style)
{
    QString out;
    qsizetype i = 0;
    bool whole = true; // the first run of digits is the whole part
    while (i < rendered.size()) {
        const QChar c = rendered[i];
        if (c.unicode() >= u'0' && c.unicode() <= u'9') {
            QString run;
            while (i < rendered.size()
                   && ((rendered[i].unicode() >= u'0' && rendered[i].unicode() <= u'9')
                       || (whole && rendered[i] == u',' && i + 1 < rendered.size() && rendered[i + 1].isDigit()))) {
                if (rendered[i] != u',')
                    run += rendered[i];
                ++i;
            }
            // 19 digits always fit a quint64. A longer run, a later run or style 3 goes digit by
            // digit: "-1,024.50" in style 1 gives -一千〇二十四．五〇.
            if (whole && style != 3 && run.size() <= 19)
                out += chineseInteger(run.toULongLong(), style);
            else
                out += chineseDigits(run, style);
            whole = false;
            continue;
        }
        if (c == u'.') {
            out += QChar(u'．');
            whole = false;
        } else {
            out += c;
        }
        ++i;
    }
    return out;
}

} // namespace bc
