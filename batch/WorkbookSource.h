#pragma once
// Records from a workbook: row 1 is a header; column 1 the data, column 2
// the image name, column 3 the title, column 4 the copies. Rows are counted
// by cell values, records read displayed texts.

#include "BatchSource.h"
#include "CopiesCell.h"
#include "WorkbookReader.h"

namespace bc {

class WorkbookSource : public BatchSource {
public:
    // `reader` stands in for the one the suffix would choose (tests).
    explicit WorkbookSource(QString path, std::unique_ptr<WorkbookReader> reader = nullptr);

    Kind kind() const override { return Kind::Workbook; }
    // Row 1 is the header; column 4 holds the copies.
    SourceTraits traits() const override
    {
        SourceTraits t;
        t.countsRows = true;
        t.carriesCopies = true;
        t.firstRow = 2;
        return t;
    }
    SourceStart start() override;
    bool record(int j, BatchRecord* out, QString* error) override;
    void release() override { reader_.reset(); }

    // Filled rows of column 1 and column 2, counted from row 1 down to the
    // first empty cell; known after start().
    int columnOneCount() const { return count1_; }
    int columnTwoCount() const { return count2_; }

private:
    int countFilled(int column) const;

    QString path_;
    std::unique_ptr<WorkbookReader> reader_;
    std::unique_ptr<WorkbookReader> injected_;
    int count1_ = 0;
    int count2_ = 0;
};

} // namespace bc
