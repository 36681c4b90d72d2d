/*
 * Builds the design and set-up that a command-line batch runs with, starting from a settings
 * database. prepareBatchDesign loads the stored design and bar colour and checks the code type and
 * picture type. It then hands the size fields to settleLabelSize, which fills empty ones with
 * defaults and checks the range through labelSizeRefusal. A sequence run gets its start code as
 * the data field through placeSequenceStart, while a file run clears that field and checks its
 * input files. Both the design and the set-up are changed in place, so callers should use them
 * only when the result is empty.
 */
#include "CliBatchDesign.h"

#include "BatchTexts.h"
#include "CliOutput.h"
#include "CliRunOptions.h"
#include "CliSettings.h"
#include "CliTexts.h"
#include "CodeType.h"
#include "Composer.h"
#include "ImageWriter.h"
#include "LabelSize.h"
#include "SymbologyTable.h"
#include "TextUtil.h"

namespace bc::cli {

std::optional<QString> labelSizeRefusal(int width, int height, const char* text)
{
    // checkLabelSize makes the decision, and every fault other than None gives the same message.
    // Its four placeholders take the width, the height and the composer's two limits, in that
    // order.
    if (checkLabelSize(width, height) == LabelSizeFault::None)
        return std::nullopt;
    return u(text).arg(width).arg(height).arg(kMaxLabelSide).arg(kMaxLabelPixels);
}

std::optional<QString> settleLabelSize(LabelSettings& design, BatchRunSetup& setup)
{
    // A field counts as empty after trimControl, so one holding only control characters also gets
    // the default. Otherwise the field's text is kept as it stands and parsed that way.
    setup.widthText = trimControl(design.edt_w).isEmpty() ? QString::fromLatin1(kImageWidthWhenEmpty) : design.edt_w;
    setup.heightText = trimControl(design.edt_h).isEmpty() ? QString::fromLatin1(kImageHeightWhenEmpty) : design.edt_h;
    // Writing the settled texts back keeps the design and the set-up agreeing on the size.
    design.edt_w = setup.widthText;
    design.edt_h = setup.heightText;
    int w = 0, h = 0;
    // If either field fails to parse, the one message covers both fields and no range check runs.
    if (!parseWholeNumber(setup.widthText, &w) || !parseWholeNumber(setup.heightText, &h))
        return u(cli_text::kStoredSizeNotANumber);
    if (const auto outOfRange = labelSizeRefusal(w, h, cli_text::kStoredLabelSizeOutOfRange))
        return outOfRange;
    return std::nullopt;
}

void placeSequenceStart(LabelSettings& design, BatchRunSetup& setup)
{
    QString& start = setup.source.startCode;
    // Only an all-digit start longer than 12 characters is shortened. For example, 1234567890123
    // becomes 123456789012.
    if (symbologyAt(design.cb_codetype).symbology == kSymEan13 && start.size() > 12 && isDigitText(start)) {
        start = start.left(12);
        printErr(u(batch_text::kEan13StartTooLong));
    }
    design.memo1 = start;
}

std::optional<BatchDesignRefusal> prepareBatchDesign(const QString& database, std::optional<int> picType,
                                                     const SourceChoice& source, const QString& inputFile,
                                                     LabelSettings& design, BatchRunSetup& setup)
{
    // A usage refusal carries text and leaves inputUnreadable false.
    auto refuse = [](const QString& why) { return BatchDesignRefusal{why, false}; };
    QString error;
    if (!loadDesign(database, &design, &error))
        return refuse(error);
    applyStoredBarColor(design, database);
    // The code type is checked before the picture type, so a database with both fields bad reports
    // the code type.
    if (!validCodeIndex(design.cb_codetype))
        return refuse(u(cli_text::kStoredCodeTypeInvalid));
    // A --format choice replaces the stored picture type before the range check, so it also covers
    // a stored value that is out of range.
    if (picType)
        design.cb_pic_type = *picType;
    if (design.cb_pic_type < 0 || design.cb_pic_type >= kPicTypeCount)
        return refuse(u(cli_text::kStoredPicTypeInvalid));
    // setup.source must be in place before placeSequenceStart, which edits setup.source.startCode.
    setup.source = source;
    if (const auto sizeError = settleLabelSize(design, setup))
        return refuse(*sizeError);
    if (source.autoadd) {
        placeSequenceStart(design, setup);
    } else {
        // A file run takes its data from the records, so the stored data field is cleared.
        design.memo1.clear();
        // An empty titlePath is skipped by the check. A refusal here carries no text, because
        // inputFilesReadable has already printed the reason.
        if (!inputFilesReadable({inputFile, source.titlePath}))
            return BatchDesignRefusal{{}, true};
    }
    return std::nullopt;
}

} // namespace bc::cli
