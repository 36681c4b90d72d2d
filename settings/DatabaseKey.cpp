#include "DatabaseKey.h"

#include "BuildPassword.h"

#include <QString>
#include <QtGlobal>

namespace bc {

QByteArray builtInDatabaseKey()
{
#if BARCODE_DB_PASSWORD_OVERRIDDEN
    return QByteArray(reinterpret_cast<const char*>(detail::kBuildPasswordBytes),
                      detail::kBuildPasswordLength);
#else
    constexpr qsizetype length = sizeof(kDefaultDatabasePassword) / sizeof(char16_t) - 1;
    return QString::fromUtf16(kDefaultDatabasePassword, length).toUtf8();
#endif
}

QByteArray databaseKey()
{
    // Environment texts are UTF-8 on this platform; the bytes go to SQLCipher
    // unchanged.
    QByteArray fromEnvironment = qgetenv(kDatabasePasswordVariable);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return builtInDatabaseKey();
}

} // namespace bc
