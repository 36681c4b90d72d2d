#include "EncoderInput.h"

#include "CheckDigits.h"
#include "SymbologyTable.h"
#include "TextUtil.h"

#include <zint.h>

#include <memory>

namespace bc {

namespace {

// Code types whose check digit the program computes from the data's digits.
bool checkDigitFromData(int sym)
{
    return sym == kSymEan13 || sym == kSymIsbn || sym == kSymUpcA || sym == kSymEan14 || sym == kSymItf14;
}

struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

} // namespace

bool ean13FallsBackToCode128(const QString& data)
{
    return !isDigitText(data) || (data.size() != 12 && data.size() != 13);
}

QString dataAsLabelled(const LabelSettings& s, int sym, const QString& data)
{
    if (sym == kSymEan14 || sym == kSymItf14) {
        const QString withCheckDigit = ean14Create(data);
        return sym == kSymEan14 ? QStringLiteral("(01)") + withCheckDigit : withCheckDigit;
    }
    if (sym == kSymIsbn)
        return ean13Create(data);
    if (sym == kSymCode39 && !s.cb_code39_nostar)
        return QLatin1Char('*') + data + QLatin1Char('*');
    return data;
}

QString blankInDigitsMessage() { return QStringLiteral("数字之间不能有空格"); }

EncoderInput encoderInput(const LabelSettings& s, int symbology, const QString& data)
{
    EncoderInput in;
    int sym = symbology;
    if (sym == kSymEan13 && ean13FallsBackToCode128(data)) {
        sym = kSymCode128;
        in.fellBackToCode128 = true;
    }
    in.symbology = sym;
    in.blankInDigits = checkDigitFromData(sym) && trimControl(data).contains(QLatin1Char(' '));

    QString source = dataAsLabelled(s, sym, data);
    // The library's notation for GS1 application identifiers.
    if (sym == kSymGs1_128)
        source.replace(QLatin1Char('('), QLatin1Char('[')).replace(QLatin1Char(')'), QLatin1Char(']'));
    // Letter spacing is for the eye only: every blank goes before encoding.
    if (s.cmb_space > 0)
        source = spaceRemove(source);
    if (sym == kSymEan14)
        source = source.right(14);
    if (sym == kSymCode39)
        source.remove(QLatin1Char('*'));

    in.bytes = trimControl(source).toUtf8();
    // Leave the check digit to the library.
    if ((sym == kSymEan14 || sym == kSymItf14) && in.bytes.size() > 13)
        in.bytes.truncate(13);
    else if (sym == kSymEan13 && in.bytes.size() > 12)
        in.bytes.truncate(12);
    else if (sym == kSymUpcA && in.bytes.size() > 11)
        in.bytes.truncate(11);
    else if (sym == kSymUpcE && in.bytes.size() > 7)
        in.bytes.truncate(7);
    return in;
}

EncodeVerdict encodeOnly(const EncoderInput& input)
{
    EncodeVerdict v;
    if (input.blankInDigits) {
        v.refused = true;
        v.message = blankInDigitsMessage();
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
    zs->show_hrt = 1;
    const int ret = ZBarcode_Encode(zs.get(), reinterpret_cast<const unsigned char*>(input.bytes.constData()),
                                    int(input.bytes.size()));
    // libzint reports warnings in errtxt too; only codes from ZINT_ERROR on are failures.
    v.refused = ret >= ZINT_ERROR;
    v.message = QString::fromUtf8(zs->errtxt);
    return v;
}

} // namespace bc
