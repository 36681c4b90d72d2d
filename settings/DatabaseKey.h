#pragma once
// The password that encrypts the settings database.
//
// It is configuration, not a secret of the code: the build may replace the
// default (CMake cache entry BARCODE_DB_PASSWORD) and one run may replace it
// with the environment variable BARCODE_DB_PASSWORD. Whatever its source, the
// password is handed to SQLCipher as UTF-8 bytes and never printed, logged or
// put into an error text. It holds control characters (U+0019, U+000A), so it
// is never pasted into SQL either.

#include <QByteArray>

namespace bc {

// Default password: 17 UTF-16 code units mixing CJK and other scripts,
// punctuation, letters, a digit and two control characters.
inline constexpr char16_t kDefaultDatabasePassword[] =
    u"\u3055\u0610\u1784\u3577\u4528\u2000\u5430\u6654\u6370\u3737\u1983\u9760"
    u"\u006F\u0062\u0037\x0019\x000A";

// Name of the environment variable that overrides the password for one run.
inline constexpr char kDatabasePasswordVariable[] = "BARCODE_DB_PASSWORD";

// The password this build was made with (the default unless the build
// overrode it), as UTF-8. The shipped databases are keyed with it.
QByteArray builtInDatabaseKey();

// The password in force for this run: the environment variable when it is
// set and not empty, else the built-in one.
QByteArray databaseKey();

} // namespace bc
