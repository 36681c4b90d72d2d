#pragma once
// Small text helpers shared by every subsystem.

#include <QString>
#include <cstdint>

namespace bc {

// The program's own texts are written as UTF-8 literals.
inline QString u(const char* s) { return QString::fromUtf8(s); }

// Removes leading and trailing characters with codes 0 to 32.
QString trimControl(const QString& s);

// True when, after trimming, every character is a blank or a digit 0-9.
// An empty text passes; blanks inside the text pass.
bool isDigitText(const QString& s);

// Puts `spaces` blanks after every character, then trims the whole result.
QString spaceAdd(const QString& ss, int spaces);

// Removes every blank (U+0020).
QString spaceRemove(const QString& ss);

// Packs three bytes into a colour value, red in the lowest byte.
uint32_t rgbToColor(int r, int g, int b);

// Strict whole-number parse used for every numeric field: optional blanks
// before, an optional sign, then decimal digits only. Anything else, or a
// value outside int, fails.
bool parseWholeNumber(const QString& s, int* out);

} // namespace bc
