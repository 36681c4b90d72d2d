/*
 * Reads the options that batch, check and print share into a SourceChoice, a picture type or a
 * CODE-128 switch; each reader returns a message for a usage error, or nothing when the options
 * fit. Callers add SourceOptions::options() to their parser and pass valueOptionNames() to
 * withSettingsDatabase. They check chosen() before read(), because read() takes the first source
 * set in a fixed order. Afterwards they run inputFilesReadable() on the file read() filled in.
 */
#include "CliRunOptions.h"

#include "CliOutput.h"
#include "CliTexts.h"
#include "ImageWriter.h"
#include "LabelSettings.h"
#include "SequenceSource.h"
#include "TextUtil.h"
#include "WorkbookReader.h"

#include <QFileInfo>

#include <limits>

namespace bc::cli {

int picTypeForSuffix(const QString& suffix)
{
    // Case is folded and a dot put in front, so "PNG" is compared as ".png" with each picture
    // type's extension.
    const QString dotted = QLatin1Char('.') + suffix.toLower();
    for (int t = 0; t < kPicTypeCount; ++t) {
        if (picTypeExtension(t) == dotted)
            return t;
    }
    // The one spelling of a format that is not its extension.
    if (dotted == QLatin1String(".jpeg"))
        return picTypeForSuffix(QStringLiteral("jpg"));
    return -1;
}

std::optional<QString> readPicTypeOption(const QCommandLineParser& p, const QCommandLineOption& format,
                                         std::optional<int>& picType)
{
    if (!p.isSet(format))
        return std::nullopt;
    // The caller's picType is left as it was when the option is absent or refused, so a stored
    // type stays in force.
    const int t = picTypeForSuffix(p.value(format));
    if (t < 0)
        return u(cli_text::kFormatValues);
    picType = t;
    return std::nullopt;
}

std::optional<QString> readEan13LongOption(const QCommandLineParser& p, const QCommandLineOption& option,
                                           bool& switchToCode128)
{
    if (!p.isSet(option))
        return std::nullopt;
    const QString v = p.value(option);
    // Only these two exact lower-case words are taken; "cut" leaves switchToCode128 false.
    if (v != QLatin1String("cut") && v != QLatin1String("code128"))
        return u(cli_text::kEan13LongValues);
    switchToCode128 = v == QLatin1String("code128");
    return std::nullopt;
}

SourceOptions::SourceOptions()
    : sequence(QStringLiteral("sequence"), {}, QStringLiteral("START")),
      qty(QStringLiteral("qty"), {}, QStringLiteral("N")),
      xlsx(QStringLiteral("xlsx"), {}, QStringLiteral("FILE")),
      xls(QStringLiteral("xls"), {}, QStringLiteral("FILE")),
      workbook(QStringLiteral("workbook"), {}, QStringLiteral("FILE")),
      txt(QStringLiteral("txt"), {}, QStringLiteral("FILE")),
      titles(QStringLiteral("titles"), {}, QStringLiteral("FILE")),
      numbered(QStringLiteral("numbered"))
{
}

QList<QCommandLineOption> SourceOptions::options() const
{
    return {sequence, qty, xlsx, xls, workbook, txt, titles, numbered};
}

QStringList SourceOptions::valueOptionNames()
{
    return {QStringLiteral("--sequence"), QStringLiteral("--qty"), QStringLiteral("--xlsx"),
            QStringLiteral("--xls"),      QStringLiteral("--workbook"), QStringLiteral("--txt"),
            QStringLiteral("--titles")};
}

int SourceOptions::chosen(const QCommandLineParser& p) const
{
    // qty, titles and numbered are not counted, as they only qualify a source; xlsx and xls count
    // as two, so giving both is refused as two sources.
    return int(p.isSet(sequence)) + int(p.isSet(xlsx)) + int(p.isSet(xls)) + int(p.isSet(workbook))
        + int(p.isSet(txt));
}

std::optional<QString> SourceOptions::read(const QCommandLineParser& p, SourceChoice& source, QString& inputFile) const
{
    // Either of --sequence and --qty without the other is refused before any value is looked at.
    if (p.isSet(qty) != p.isSet(sequence))
        return u(cli_text::kSequenceNeedsQty);
    if ((p.isSet(titles) || p.isSet(numbered)) && !p.isSet(txt))
        return u(cli_text::kTitlesNeedTxt);

    if (p.isSet(sequence)) {
        const QString start = p.value(sequence);
        const int tail = sequenceTailWidth(start);
        qint64 base = 0;
        // The trailing part of width `tail` must convert as an integer; base is parsed only to
        // check this and is not kept.
        if (tail == 0 || !convertBatchInteger(start.right(tail), &base))
            return u(cli_text::kSequenceStartForm);
        const QString n = p.value(qty);
        qint64 count = 0;
        // The count is stored as its decimal text, so a value of "007" becomes "7".
        if (!convertBatchInteger(n, &count) || count < 1 || count > std::numeric_limits<int>::max())
            return u(cli_text::kQtyRange);
        source.autoadd = true;
        source.startCode = start;
        source.quantity = QString::number(count);
    } else if (p.isSet(txt)) {
        inputFile = p.value(txt);
        source.textPath = inputFile;
        source.titlePath = p.value(titles);
        // Without --numbered, records are named from their data.
        source.nameFromData = !p.isSet(numbered);
        // An absent --titles leaves titlePath empty, which passes; --titles given with an empty
        // name is refused.
        if (inputFile.isEmpty() || (p.isSet(titles) && source.titlePath.isEmpty()))
            return u(cli_text::kTxtNeedsName);
    } else if (p.isSet(xlsx) || p.isSet(xls)) {
        inputFile = p.value(p.isSet(xlsx) ? xlsx : xls);
        // Only the suffix is checked here, in any case; whether the file exists is left to
        // inputFilesReadable.
        const QString suffix = QFileInfo(inputFile).suffix().toLower();
        if (suffix != QLatin1String("xlsx") && suffix != QLatin1String("xls"))
            return u(cli_text::kWorkbookSuffix);
        source.workbookPath = inputFile;
    } else if (p.isSet(workbook)) {
        // Any of the four, told apart by content where it can be.
        inputFile = p.value(workbook);
        if (workbookKindOf(inputFile) == WorkbookKind::None)
            return u(cli_text::kWorkbookAnyKind);
        source.workbookPath = inputFile;
    }
    return std::nullopt;
}

bool inputFilesReadable(const QStringList& files)
{
    for (const QString& file : files) {
        const QFileInfo info(file);
        // Empty entries are skipped, so an unset title path passes. The first path that is missing
        // or not a regular file (a folder, say) stops the check.
        if (!file.isEmpty() && !info.isFile()) {
            printErr(u(cli_text::kCannotReadInput)
                         .arg(file, info.exists() ? u(cli_text::kNotAFile) : u(cli_text::kNoSuchFile)));
            return false;
        }
    }
    return true;
}

} // namespace bc::cli
