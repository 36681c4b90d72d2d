/*
 * Writes the program's messages: printErr sends a line to standard error after systemWordsInOurs
 * swaps each system error phrase from strerror for systemErrorText's wording, usageError adds the
 * program prefix and the usage text, and parserError turns QCommandLineParser's complaints into
 * the program's own texts. quoted and resolutionText format single values.
 */
#include "CliOutput.h"

#include "CliExitCodes.h"
#include "CliTexts.h"
#include "SystemErrorText.h"
#include "TextUtil.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace bc::cli {

QString systemWordsInOurs(QString text)
{
    static const int errors[] = {ENOENT, EACCES, EPERM,  EROFS, ENOSPC, EDQUOT, EISDIR, ENOTDIR, ENAMETOOLONG,
                                 EEXIST, EFBIG,  EIO,    EMFILE, ENFILE, EBUSY, ETXTBSY, ELOOP,  EINVAL, EXDEV};
    for (const int error : errors) {
        const QString said = QString::fromLocal8Bit(std::strerror(error));
        if (!said.isEmpty())
            text.replace(said, systemErrorText(error));
    }
    return text;
}

void printErr(const QString& text)
{
    std::fputs(systemWordsInOurs(text).toLocal8Bit().constData(), stderr);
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

QString parserError(const QCommandLineParser& parser)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        QStringList shown;
        for (const QString& name : unknown)
            shown << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        return u(cli_text::kUnknownOption).arg(shown.join(QStringLiteral("、")));
    }
    // The parser names the option in single quotes; what it says around it
    // tells a missing value from one given to an option that takes none.
    static const QRegularExpression optionNamed(QStringLiteral("'([^']*)'"));
    const QString said = parser.errorText();
    const QRegularExpressionMatch m = optionNamed.match(said);
    if (!m.hasMatch())
        return u(cli_text::kBadOptions);
    if (said.startsWith(QLatin1String("Missing value")))
        return u(cli_text::kMissingValue).arg(m.captured(1));
    // Any other parser error that names an option is taken as a value given to an option that
    // takes none.
    return u(cli_text::kUnexpectedValue).arg(m.captured(1));
}

QString quoted(const QString& s) { return u(cli_text::kQuoted).arg(s); }

QString resolutionText(int dpiX, int dpiY, bool listed)
{
    // A zero or negative resolution on either axis counts as unknown, with its own wording when
    // shown in a list.
    if (dpiX <= 0 || dpiY <= 0)
        return u(listed ? cli_text::kResolutionUnknownListed : cli_text::kResolutionUnknown);
    return u(cli_text::kResolution).arg(dpiX).arg(dpiY);
}

} // namespace bc::cli
