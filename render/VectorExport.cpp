#include "VectorExport.h"

#include "ImageWriter.h"
#include "LabelSettings.h"
#include "ProgramFolder.h"

#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <limits>

namespace bc {

namespace {

QString vectorExtension(int picType)
{
    return isVectorPicType(picType) ? picTypeExtension(picType) : QString();
}

QString hexPart(int v)
{
    return QString::number(std::clamp(v, 0, 255), 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

} // namespace

ProgramLauncher detachedLauncher()
{
    return [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
}

QString zintProgramPath(const QString& programDir)
{
    return ProgramFolder(programDir).zintProgram();
}

QString fgColorText(int red, int green, int blue)
{
    return hexPart(red) + hexPart(green) + hexPart(blue);
}

int heightRatio(int barW, int barH)
{
    if (barW <= 0)
        return 0;
    const double ratio = std::trunc(double(barH) * 100.0 / double(barW));
    if (ratio >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (ratio <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(ratio);
}

QStringList createPicArguments(int barType, int heightRatio, const QString& fullPicName,
                               const QString& sourceCode, const QString& fgcolor, bool showtext)
{
    QStringList args;
    args << QStringLiteral("--scale=2");
    if (!showtext)
        args << QStringLiteral("--notext");
    args << QStringLiteral("--height=%1").arg(heightRatio)
         << QStringLiteral("--fg=%1").arg(fgcolor.isEmpty() ? QStringLiteral("000000") : fgcolor)
         << QStringLiteral("-b") << QString::number(barType)
         << QStringLiteral("-o") << fullPicName
         << QStringLiteral("-d") << sourceCode;
    return args;
}

bool createPic(const ProgramLauncher& launch, const QString& zintPath, int barType,
               int heightRatio, const QString& fullPicName, const QString& sourceCode,
               const QString& fgcolor, bool showtext)
{
    if (!launch)
        return false;
    return launch(zintPath, createPicArguments(barType, heightRatio, fullPicName, sourceCode,
                                               fgcolor, showtext));
}

VectorExportOutcome exportVector(const VectorExportArgs& args, const QString& fullPicName,
                                 int picType, bool& stopRun, const VectorExportEnvironment& env)
{
    VectorExportOutcome out;
    const QString extension = vectorExtension(picType);
    if (extension.isEmpty())
        return out;

    const QString zint = zintProgramPath(env.programDir);
    const QFileInfo zintInfo(zint);
    if (!zintInfo.exists() || zintInfo.isDir()) {
        out.zintMissing = true;
        stopRun = true;
        return out;
    }

    out.program = zint;
    out.arguments = createPicArguments(args.barType, args.heightRatio, fullPicName + extension,
                                       args.data, args.fgColor, args.showText);
    out.started = env.launch && env.launch(out.program, out.arguments);
    return out;
}

} // namespace bc
