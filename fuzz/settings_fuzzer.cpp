// A settings database to import, loaded as the program's own config.mdb.
// The first byte chooses the key: encrypted files stop at the first page's
// check, so most runs read the file as a plain database to reach the rows.
// Encrypted runs use a raw 256-bit key: deriving the program's key costs
// thousands of HMAC rounds, each one allocating under the sanitizers, which
// kept this target below a hundred runs a second. The decryption and page
// checks that follow are the same. The seed factory_encrypted is the factory
// database under this key (sqlcipher_export).
#include "FuzzInput.h"
#include "SettingsStore.h"

#include <sqlcipher/sqlite3.h>

// Without lookaside and the page cache's bulk block every allocation of
// SQLite's reaches the sanitizer on its own; the bulk block, fresh pages for
// every input under ASan's allocator, was half of this target's time.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    sqlite3_config(SQLITE_CONFIG_LOOKASIDE, 0, 0);
    sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool encrypted = data[0] & 1;
    const QString path = fuzz::writeInput(data + 1, size - 1, ".mdb");
    static const QByteArray rawKey =
        "x'" + QByteArray("barcode-fuzz-raw-key-0123456789a").toHex() + "'";
    bc::loadSettings(path, QString(), encrypted ? rawKey : QByteArray());
    return 0;
}
