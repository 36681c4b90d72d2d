// A settings database to import, loaded as the program's own config.mdb.
// The first byte chooses the key: encrypted files stop at the first page's
// check, so most runs read the file as a plain database to reach the rows.
#include "FuzzInput.h"
#include "SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool encrypted = data[0] & 1;
    const QString path = fuzz::writeInput(data + 1, size - 1, ".mdb");
    static const QByteArray key = bc::databaseKey();
    bc::loadSettings(path, QString(), encrypted ? key : QByteArray());
    return 0;
}
