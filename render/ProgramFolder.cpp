/*
 * Builds a ProgramFolder, adding a trailing '/' when it is missing but leaving an empty folder
 * empty, or from the executable's folder.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>

namespace bc {

ProgramFolder::ProgramFolder(const QString& dir) : dir_(dir)
{
    if (!dir_.isEmpty() && !dir_.endsWith(QLatin1Char('/')))
        dir_ += QLatin1Char('/');
}

ProgramFolder ProgramFolder::ofRunningProgram()
{
    return ProgramFolder(QCoreApplication::applicationDirPath());
}

} // namespace bc
