#pragma once
// What the barcode library is given for one label, decided once: the
// composer encodes it before drawing, and the batch check encodes it
// without drawing, so the two cannot disagree about a record.
//
//   encoderInput()     the EAN-13 fallback, the refusal of empty data and
//                      of a blank among digits, and the bytes (check digits
//                      left to the library, letter spacing and GS1 brackets
//                      undone)
//   encodeOnly()       ZBarcode_Encode only: no raster, no vector
//   carriedCode()      the code the symbol carries, from the library's own
//                      text, and how it stands to the data (cut, padded,
//                      check digit replaced)

#include "LabelSettings.h"

#include <QByteArray>
#include <QString>

struct zint_symbol;

namespace bc {

// EAN-13 carries only 12 or 13 digits; any other data is made as CODE-128.
// Empty data is no data for either and switches nothing.
bool ean13FallsBackToCode128(const QString& data);

// The data as the label shows and encodes it: the check digit of EAN-14,
// ITF-14 and ISBN added, "(01)" before EAN-14, CODE-39's stars unless the
// option box leaves them off. `sym` is after the EAN-13 fallback. Empty
// data stays empty: no check digit is made up for it.
QString dataAsLabelled(const LabelSettings& settings, int sym, const QString& data);

struct EncoderInput {
    int symbology = 0;              // after the EAN-13 fallback
    bool fellBackToCode128 = false;
    // A blank among the digits of a type whose check digit the program
    // computes: refused before the library sees it.
    bool blankInDigits = false;
    // No data at all: refused before the library sees it, whose padding
    // would otherwise give some types a symbol of zeros.
    bool emptyData = false;
    QByteArray bytes;               // exactly what the library is given
    // Refused before the library sees it.
    bool refusedAhead() const { return blankInDigits || emptyData; }
};

// `data` is the data field's text, trimmed; `symbology` the libzint number
// of the applied code type. Reads the option box of CODE-39 and the letter
// spacing from `settings`.
EncoderInput encoderInput(const LabelSettings& settings, int symbology, const QString& data);

// The refusal's text for a blank among the digits.
QString blankInDigitsMessage();
// The refusal's text for no data at all.
QString emptyDataMessage();

// How the code a symbol carries stands to the data it was made from.
enum class DataFit {
    AsGiven,             // the data itself (or a type that shows no code)
    CheckDigitAdded,     // the data and the check digit after it
    CheckDigitReplaced,  // the data's last digit replaced by the right check digit
    Cut,                 // digits past what the type carries were left off
    Padded,              // zeros went before the data
};

struct CarriedCode {
    QString code;        // as the library shows it, without "(01)"; empty when not known
    DataFit fit = DataFit::AsGiven;
};

// For the code types whose check digit the library or the program makes
// (EAN-13, UPC-A, UPC-E, ISBN, EAN-14, ITF-14), the code a symbol made from
// `data` carries, read from the library's human-readable text of the
// encoded symbol; nothing for the others or when the symbol was refused.
CarriedCode carriedCode(const EncoderInput& input, const QString& data, const zint_symbol& encoded);

// Encodes without drawing, as the composer's encode step would.
struct EncodeVerdict {
    bool refused = false;
    QString message;    // the library's text (errors and warnings)
    CarriedCode carried;
};
EncodeVerdict encodeOnly(const EncoderInput& input, const QString& data);

} // namespace bc
