#pragma once
// What the barcode library is given for one label, decided once: the
// composer encodes it before drawing, and the batch check encodes it
// without drawing, so the two cannot disagree about a record.
//
//   encoderInput()     the EAN-13 fallback, the blank-among-digits refusal,
//                      and the bytes (check digits left to the library,
//                      letter spacing and GS1 brackets undone)
//   EncodeProbe        ZBarcode_Encode only: no raster, no vector

#include "LabelSettings.h"

#include <QByteArray>
#include <QString>

namespace bc {

// EAN-13 carries only 12 or 13 digits; any other data is made as CODE-128.
bool ean13FallsBackToCode128(const QString& data);

// The data as the label shows and encodes it: the check digit of EAN-14,
// ITF-14 and ISBN added, "(01)" before EAN-14, CODE-39's stars unless the
// option box leaves them off. `sym` is after the EAN-13 fallback.
QString dataAsLabelled(const LabelSettings& settings, int sym, const QString& data);

struct EncoderInput {
    int symbology = 0;              // after the EAN-13 fallback
    bool fellBackToCode128 = false;
    // A blank among the digits of a type whose check digit the program
    // computes: refused before the library sees it.
    bool blankInDigits = false;
    QByteArray bytes;               // exactly what the library is given
};

// `data` is the data field's text, trimmed; `symbology` the libzint number
// of the applied code type. Reads the option box of CODE-39 and the letter
// spacing from `settings`.
EncoderInput encoderInput(const LabelSettings& settings, int symbology, const QString& data);

// The refusal's text for a blank among the digits.
QString blankInDigitsMessage();

// Encodes without drawing, as the composer's encode step would.
struct EncodeVerdict {
    bool refused = false;
    QString message;    // the library's text (errors and warnings)
};
EncodeVerdict encodeOnly(const EncoderInput& input);

} // namespace bc
