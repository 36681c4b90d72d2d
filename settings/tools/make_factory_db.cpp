// Writes the settings databases that ship with the program:
//   <program dir>/config.mdb and <program dir>/ico/config_o.mdb,
// both holding the one row of factory values, keyed with the password the
// build was configured with (never the run-time environment override, which
// would make the shipped files unreadable for everyone else).

#include "SettingsRow.h"
#include "SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: make_factory_db PROGRAM_DIR\n");
        return 2;
    }
    const QDir programDir(args.at(1));
    if (!programDir.mkpath(QStringLiteral("ico"))) {
        std::fprintf(stderr, "make_factory_db: cannot create %s\n", qPrintable(programDir.filePath(QStringLiteral("ico"))));
        return 1;
    }
    const bc::SettingsRow row = bc::factorySettingsRow();
    const QByteArray key = bc::builtInDatabaseKey();
    for (const QString& target : {programDir.filePath(QStringLiteral("ico/config_o.mdb")),
                                  programDir.filePath(QStringLiteral("config.mdb"))}) {
        if (!bc::createSettingsDatabase(target, row, key)) {
            std::fprintf(stderr, "make_factory_db: cannot write %s\n", qPrintable(target));
            return 1;
        }
    }
    return 0;
}
