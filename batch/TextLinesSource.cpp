/*
 * Reads the data file, and a title file when one exists, into memory at start(), then serves
 * record j from line j. Names come from the placed data or from the 1-based record number;
 * release() drops both lists.
 */
#include "TextLinesSource.h"

#include "TextFile.h"

#include <QFileInfo>

namespace bc {

TextLinesSource::TextLinesSource(QString dataPath, QString titlePath, bool nameFromData)
    : dataPath_(std::move(dataPath)), titlePath_(std::move(titlePath)), nameFromData_(nameFromData)
{
}

SourceStart TextLinesSource::start()
{
    QString error;
    lines_.clear();
    titles_.clear();
    if (!readTextLines(dataPath_, &lines_, &error))
        return SourceStart::refused(SourceStart::MessageKind::Error, error);
    if (!titlePath_.isEmpty() && QFileInfo(titlePath_).isFile()) {
        if (!readTextLines(titlePath_, &titles_, &error)) {
            // Data already read is dropped so a refused start leaves no records behind.
            lines_.clear();
            return SourceStart::refused(SourceStart::MessageKind::Error, error);
        }
    }
    // An empty data file starts silently with no records rather than as ready with zero.
    if (lines_.isEmpty())
        return SourceStart::silent();
    return SourceStart::ready(int(lines_.size()));
}

bool TextLinesSource::record(int j, BatchRecord* out, QString* /*error*/)
{
    out->data = lines_.value(j);
    // Without a title file the title is unset rather than empty.
    if (titles_.isEmpty())
        out->title.reset();
    else
        out->title = titles_.value(j);   // past the last title line: empty
    out->copies = 1;
    if (nameFromData_) {
        out->naming = BatchRecord::Naming::FromPlacedData;
        out->name.clear();
    } else {
        out->naming = BatchRecord::Naming::RecordNumber;
        // Record numbers are 1-based: j = 0 is named "1".
        out->name = QString::number(j + 1);
    }
    return true;
}

void TextLinesSource::release()
{
    lines_.clear();
    titles_.clear();
}

} // namespace bc
