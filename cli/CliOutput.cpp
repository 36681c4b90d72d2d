#include "CliOutput.h"

#include "CliExitCodes.h"
#include "CliTexts.h"
#include "TextUtil.h"

#include <cstdio>

namespace bc::cli {

void printErr(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}

void printOut(const char* text)
{
    std::fputs(text, stdout);
}

int usageError(const QString& why, const char* usage)
{
    printErr(u(cli_text::kProgramPrefix) + why);
    std::fputs(usage, stderr);
    return kBadArguments;
}

QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

QString plural(int n, const char* one, const char* many)
{
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

QString resolutionText(int dpiX, int dpiY)
{
    if (dpiX <= 0 || dpiY <= 0)
        return u(cli_text::kResolutionUnknown);
    return u(cli_text::kResolution).arg(dpiX).arg(dpiY);
}

} // namespace bc::cli
