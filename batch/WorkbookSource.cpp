#include "WorkbookSource.h"

#include "BatchTexts.h"
#include "CopiesCell.h"
#include "SequenceSource.h"
#include "TextUtil.h"

#include <QFileInfo>

namespace bc {

namespace {
constexpr int kColumnsRead = 4;
}

WorkbookSource::WorkbookSource(QString path, std::unique_ptr<WorkbookReader> reader)
    : path_(std::move(path)), injected_(std::move(reader))
{
}

int WorkbookSource::countFilled(int column) const
{
    int count = 0;
    const int last = reader_->lastRow();
    // A cell holding only blanks counts as filled; the first empty one ends
    // the count.
    while (count < last && !reader_->value(count + 1, column).isEmpty())
        ++count;
    return count;
}

SourceStart WorkbookSource::start()
{
    reader_ = injected_ ? std::move(injected_) : workbookReaderFor(path_);
    if (!reader_) {
        return SourceStart::refused(SourceStart::MessageKind::Error,
                                    QStringLiteral("无法读取表格文件 %1：只支持 .xlsx、.xls、.ods 和 .csv 格式。")
                                        .arg(QFileInfo(path_).fileName()));
    }
    QString error;
    if (!reader_->open(path_, kColumnsRead, &error)) {
        reader_.reset();
        return SourceStart::refused(SourceStart::MessageKind::Error, error);
    }
    count1_ = countFilled(1);
    count2_ = countFilled(2);
    const int rows = std::max(count1_, count2_);
    if (rows < 2) {
        reader_.reset();
        return SourceStart::refused(SourceStart::MessageKind::Information,
                                    QString::fromUtf8(batch_text::kSheetTooFewRows));
    }
    return SourceStart::ready(rows - 1);
}

bool WorkbookSource::record(int j, BatchRecord* out, QString* error)
{
    if (!reader_) {
        if (error)
            *error = QString::fromUtf8(batch_text::kGenericFailure);
        return false;
    }
    const int r = j + 2;
    out->data = trimControl(reader_->text(r, 1));
    const QString t2 = reader_->text(r, 2);
    // The workbook always sets a title: an empty cell empties the field.
    out->title = reader_->text(r, 3);
    out->copiesCell = reader_->text(r, 4);
    out->copies = copiesFromCell(out->copiesCell).copies;
    // Where column 2 runs out before column 1, every record is named after
    // its data, also the rows that do have a name.
    if (count1_ > count2_) {
        out->naming = BatchRecord::Naming::FromPlacedData;
        out->name.clear();
    } else {
        out->naming = BatchRecord::Naming::Given;
        out->name = t2;
    }
    // The first cell the label would take whose text cannot be trusted.
    out->problem.clear();
    for (int column : {1, 2, 3}) {
        if (column == 2 && out->naming != BatchRecord::Naming::Given)
            continue;
        out->problem = reader_->problem(r, column);
        if (!out->problem.isEmpty())
            break;
    }
    return true;
}

} // namespace bc
