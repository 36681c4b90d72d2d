#pragma once
// GS1 modulo-10 check digits. Each routine pads the data on the left with
// "0" (or cuts it) to its length and appends the check digit; data that is
// not a digits text gives the empty text.

#include <QString>

namespace bc {

QString ean13Create(const QString& s);   // 12 data digits + check digit
QString ean14Create(const QString& s);   // 13 data digits + check digit
QString upcaCreate(const QString& s);    // 11 data digits + check digit

// Shared worker: n data digits followed by the check digit. A blank among
// the n digits (it passes the digits test but is no digit) also gives the
// empty text, so callers never compute with a non-digit.
QString gs1CheckCreate(const QString& s, int n);

} // namespace bc
