/*
 * Builds zint command-line argument vectors and starts zint through a launcher the caller
 * supplies. Afterwards it judges whether the file zint wrote is complete. exportVector locates
 * zint in the program folder, raises the stop flag when zint is absent, and records the program,
 * arguments, launcher result and whether the exit status means zint refused the data.
 * vectorFileFault reads the written file back, tests it against the rules of its format, and takes
 * its reason from the file-size limit or free disk space when the file came out short.
 */
#include "VectorExport.h"

#include "ImageWriter.h"
#include "LabelSettings.h"
#include "ProgramFolder.h"
#include "SystemErrorText.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

#include <sys/resource.h>
#include <sys/statvfs.h>

namespace bc {

namespace {

// An empty result makes exportVector return a blank outcome. It also makes vectorFileFault match
// none of the formats, so the file is never judged whole.
QString vectorExtension(int picType)
{
    return isVectorPicType(picType) ? picTypeExtension(picType) : QString();
}

QString hexPart(int v)
{
    // Each part is clamped before conversion: 16 gives "10", 300 gives "FF" and -5 gives "00".
    return QString::number(std::clamp(v, 0, 255), 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

// A PCX picture whose run-length data covers every line its header declares
// (and, with 256 colours, the palette after them).
bool pcxIsWhole(const QByteArray& b)
{
    // The PCX header is 128 bytes. Byte 0 must be 0x0A and byte 2 must be 1, which means
    // run-length encoding. The coordinates are little-endian 16-bit values at offsets 4, 6, 8 and
    // 10.
    if (b.size() < 128 || uchar(b[0]) != 0x0A || b[2] != 1)
        return false;
    auto u16 = [&](int at) { return int(uchar(b[at])) | int(uchar(b[at + 1])) << 8; };
    const qint64 lines = qint64(u16(10)) - u16(6) + 1;
    const int planes = uchar(b[65]);
    // This is the decoded byte count: planes × bytes per line (offset 66) × lines. For example, 1
    // plane × 100 bytes × 50 lines needs 5000 bytes. The qint64 type keeps the product from
    // overflowing.
    const qint64 need = qint64(planes) * u16(66) * lines;
    if (u16(8) < u16(4) || lines <= 0 || need <= 0)
        return false;
    qint64 got = 0;
    qsizetype at = 128;
    while (got < need && at < b.size()) {
        const uchar c = uchar(b[at++]);
        // A byte with its top two bits set is a repeat count in its low six bits, followed by the
        // byte to repeat. A count at the very end with no byte after it means the file was cut
        // off.
        if (c >= 0xC0) {
            if (at >= b.size())
                return false;
            ++at;
            got += c & 0x3F;
        } else {
            ++got;
        }
    }
    if (got < need)
        return false;
    // An 8-bit single-plane picture ends with the 0x0C marker and a 768-byte palette (769 bytes in
    // all), which must start right where the image data ended.
    if (uchar(b[3]) == 8 && planes == 1)
        return b.size() - at >= 769 && uchar(b[at]) == 0x0C;
    return true;
}

// What the system says about a file that came out short: the process's
// file-size limit reached, or no free space left on its disk.
QString shortFileReason(const QString& path, qint64 size)
{
    struct rlimit limit {};
    // The size limit is checked before free space, so when both apply the file-size error wins.
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && rlim_t(size) >= limit.rlim_cur)
        return systemErrorText(EFBIG);
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(path).constData(), &disk) == 0 && disk.f_bavail == 0)
        return systemErrorText(ENOSPC);
    return {};
}

} // namespace

QString vectorFileFault(const QString& path, int picType)
{
    QFile file(path);
    // Any failure to open the file is reported with the text for ENOENT.
    if (!file.open(QIODevice::ReadOnly))
        return systemErrorText(ENOENT);
    const QByteArray bytes = file.readAll();
    const QString extension = vectorExtension(picType);
    // The reason is worked out before the format test because the EPS test depends on it.
    const QString reason = shortFileReason(path, bytes.size());
    bool whole = false;
    if (extension == QLatin1String(".svg"))
        whole = bytes.trimmed().endsWith("</svg>");
    else if (extension == QLatin1String(".pcx"))
        whole = pcxIsWhole(bytes);
    else if (extension == QLatin1String(".eps"))
        // PostScript has no closing mark: a file cut at a line's end looks
        // whole, so a full disk or a reached limit counts against it.
        whole = bytes.startsWith("%!PS") && bytes.endsWith('\n') && reason.isEmpty();
    if (whole)
        return {};
    // A file that is not whole, with no reason found, gets the program's own text.
    return reason.isEmpty() ? QStringLiteral("zint 程序写出的文件不完整") : reason;
}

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
    // This truncates toward zero: barW 50 and barH 120 give 240, while barH 119 gives 238.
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
    // The data goes last as a single element after "-d", so blanks or quotes inside it stay in one
    // argument.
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
    // An empty launcher returns false without starting anything.
    if (!launch)
        return false;
    return launch(zintPath, createPicArguments(barType, heightRatio, fullPicName, sourceCode,
                                               fgcolor, showtext))
        .succeeded();
}

VectorExportOutcome exportVector(const VectorExportArgs& args, const QString& fullPicName,
                                 int picType, bool& stopRun, const VectorExportEnvironment& env)
{
    VectorExportOutcome out;
    const QString extension = vectorExtension(picType);
    // For a raster type, stopRun is left alone and program stays empty.
    if (extension.isEmpty())
        return out;

    const QString zint = zintProgramPath(env.programDir);
    const QFileInfo zintInfo(zint);
    // A directory with zint's name counts as missing, just like no file at all.
    if (!zintInfo.exists() || zintInfo.isDir()) {
        out.zintMissing = true;
        stopRun = true;
        return out;
    }

    out.program = zint;
    out.arguments = createPicArguments(args.barType, args.heightRatio, fullPicName + extension,
                                       args.data, args.fgColor, args.showText);
    // Without a launcher, run keeps its default and started follows from it.
    if (env.launch)
        out.run = env.launch(out.program, out.arguments);
    out.started = out.run.succeeded();
    // A refusal can only be seen when the launcher waited and reports that zint finished.
    out.refused = out.run.finished && isZintRefusal(out.run.exitCode);
    return out;
}

bool isZintRefusal(int exitCode)
{
    // ZINT_ERROR_TOO_LONG (5) to ZINT_ERROR_ENCODING_PROBLEM (9), and the
    // error forms of two warnings (13, 14); 10 to 12 are file and memory
    // failures, no refusal of the data.
    return (exitCode >= 5 && exitCode <= 9) || exitCode == 13 || exitCode == 14;
}

} // namespace bc
