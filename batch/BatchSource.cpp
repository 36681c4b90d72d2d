/*
 * Picks the batch source: a sequence when autoadd is set, otherwise a workbook or a text file that
 * exists, tried in that order. openBatchSource skips the existence checks, goes by the file's
 * suffix alone and never returns null.
 */
#include "BatchSource.h"

#include "SequenceSource.h"
#include "TextLinesSource.h"
#include "WorkbookSource.h"

#include <QFileInfo>

namespace bc {

namespace {
bool isExistingFile(const QString& path)
{
    // An empty path fails before the file system is asked, and a folder fails like a missing path.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

std::unique_ptr<BatchSource> chooseBatchSource(const SourceChoice& choice)
{
    if (choice.autoadd)
        return std::make_unique<SequenceSource>(choice.startCode, choice.quantity);
    if (isExistingFile(choice.workbookPath))
        return std::make_unique<WorkbookSource>(choice.workbookPath);
    if (isExistingFile(choice.textPath))
        return std::make_unique<TextLinesSource>(choice.textPath, choice.titlePath, choice.nameFromData);
    return nullptr;
}

std::unique_ptr<BatchSource> openBatchSource(const QString& path, const QString& titlePath, bool nameFromData)
{
    if (hasWorkbookSuffix(path))
        return std::make_unique<WorkbookSource>(path);
    return std::make_unique<TextLinesSource>(path, titlePath, nameFromData);
}

} // namespace bc
