/*
 * Turns a label's data into the bytes libzint is given, and judges that input without drawing.
 * encoderInput applies the EAN-13 fallback, marks empty data or a blank among digits, and strips
 * what only the label shows. encodeOnly then either refuses the input ahead or runs
 * ZBarcode_Encode on a fresh symbol. On success, carriedCode compares the library's human-readable
 * text with the data. The only state is the symbol each encodeOnly call owns and frees.
 */
#include "EncoderInput.h"

#include "CheckDigits.h"
#include "SymbologyTable.h"
#include "TextUtil.h"

#include <zint.h>

#include <memory>

namespace bc {

namespace {

// Lets unique_ptr free the symbol with ZBarcode_Delete on every exit from encodeOnly once it was
// created.
struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

} // namespace

bool ean13FallsBackToCode128(const QString& data)
{
    if (trimControl(data).isEmpty())
        return false;
    // Example: "123456789012" (12 digits) stays EAN-13, while "12345" or "12345678901A" becomes
    // CODE-128; blank data returned false above.
    return !isDigitText(data) || (data.size() != 12 && data.size() != 13);
}

QString dataAsLabelled(const LabelSettings& s, int sym, const QString& data)
{
    if (trimControl(data).isEmpty())
        return {};
    const SymbolTraits& traits = symbolTraits(sym);
    // The label-only prefix goes before the result of gs1CheckCreate, which is given where the
    // check digit follows.
    if (traits.labelCheckDigitAfter > 0)
        return QString::fromLatin1(traits.labelPrefix) + gs1CheckCreate(data, traits.labelCheckDigitAfter);
    if (traits.code39Stars && !s.cb_code39_nostar)
        return QLatin1Char('*') + data + QLatin1Char('*');
    return data;
}

QString blankInDigitsMessage() { return QStringLiteral("数字之间不能有空格"); }

QString emptyDataMessage() { return QStringLiteral("数据为空"); }

EncoderInput encoderInput(const LabelSettings& s, int symbology, const QString& data)
{
    EncoderInput in;
    int sym = symbology;
    if (sym == kSymEan13 && ean13FallsBackToCode128(data)) {
        sym = kSymCode128;
        in.fellBackToCode128 = true;
    }
    in.symbology = sym;
    const SymbolTraits& traits = symbolTraits(sym);
    // Checked on the raw data, because a later step removes blanks when letter spacing is on and
    // would hide one typed among the digits.
    in.blankInDigits = traits.refusesBlankInDigits && trimControl(data).contains(QLatin1Char(' '));
    in.emptyData = trimControl(data).isEmpty();

    QString source = dataAsLabelled(s, sym, data);
    // The library's notation for GS1 application identifiers.
    if (traits.gs1Brackets)
        source.replace(QLatin1Char('('), QLatin1Char('[')).replace(QLatin1Char(')'), QLatin1Char(']'));
    // Letter spacing is for the eye only: every blank goes before encoding.
    if (s.cmb_space > 0)
        source = spaceRemove(source);
    // The prefix is the label's only: the digits and their check digit go on.
    if (*traits.labelPrefix)
        source = source.right(traits.labelCheckDigitAfter + 1);
    // Stars go whether or not the option box showed them: dataAsLabelled added them for the label
    // only.
    if (traits.code39Stars)
        source.remove(QLatin1Char('*'));

    // The length check counts UTF-8 bytes, which equal characters for digit data. Example:
    // encodedLength 12 and "1234567890128" give "123456789012".
    in.bytes = trimControl(source).toUtf8();
    // Leave the check digit to the library.
    if (traits.encodedLength > 0 && in.bytes.size() > traits.encodedLength)
        in.bytes.truncate(traits.encodedLength);
    return in;
}

CarriedCode carriedCode(const EncoderInput& input, const QString& data, const zint_symbol& encoded)
{
    CarriedCode c;
    const SymbolTraits& traits = symbolTraits(input.symbology);
    // Types with neither a fixed length nor a program-made check digit get no comparison.
    if (traits.encodedLength == 0 && traits.labelCheckDigitAfter == 0)
        return c;
    const QString given = trimControl(data);
    // Only plain digit data is compared; anything else leaves code empty and fit AsGiven.
    if (!isDigitText(given) || given.contains(QLatin1Char(' ')))
        return c;
    QString code = QString::fromUtf8(reinterpret_cast<const char*>(encoded.text));
    const QString prefix = QString::fromLatin1(traits.labelPrefix);
    if (!prefix.isEmpty() && code.startsWith(prefix))
        code = code.mid(prefix.size());
    if (code.isEmpty() || !isDigitText(code))
        return c;
    // Example: given "12345678901" and code "123456789012" gives CheckDigitAdded; given
    // "1234567890123" and code "1234567890128" gives CheckDigitReplaced.
    c.code = code;
    if (code == given)
        c.fit = DataFit::AsGiven;
    else if (code.chopped(1) == given)
        c.fit = DataFit::CheckDigitAdded;
    else if (given.size() == code.size() && given.chopped(1) == code.chopped(1))
        c.fit = DataFit::CheckDigitReplaced;
    else
        c.fit = given.size() >= code.size() ? DataFit::Cut : DataFit::Padded;
    return c;
}

EncodeVerdict encodeOnly(const EncoderInput& input, const QString& data)
{
    EncodeVerdict v;
    // No library call is made; the carried code stays empty.
    if (input.refusedAhead()) {
        v.refused = true;
        v.message = input.blankInDigits ? blankInDigitsMessage() : emptyDataMessage();
        return v;
    }
    // A fresh symbol each time: some encoders write their choices back into
    // the symbol's options, which must not carry over to the next record.
    std::unique_ptr<zint_symbol, SymbolDeleter> zs(ZBarcode_Create());
    if (!zs) {
        v.refused = true;
        return v;
    }
    zs->symbology = input.symbology;
    // Asks for human-readable text, which carriedCode reads from the symbol.
    zs->show_hrt = 1;
    const int ret = ZBarcode_Encode(zs.get(), reinterpret_cast<const unsigned char*>(input.bytes.constData()),
                                    int(input.bytes.size()));
    // libzint reports warnings in errtxt too; only codes from ZINT_ERROR on are failures.
    v.refused = ret >= ZINT_ERROR;
    // Kept on success too, so warnings reach the caller.
    v.message = QString::fromUtf8(zs->errtxt);
    if (!v.refused)
        v.carried = carriedCode(input, data, *zs);
    return v;
}

} // namespace bc
