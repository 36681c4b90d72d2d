#pragma once
// Records from a text file, one per line, optionally paired line by line with
// a file of titles. Both are read whole at the start, so a file changed or
// deleted during the run cannot change it.

#include "BatchSource.h"

#include <QStringList>

namespace bc {

class TextLinesSource : public BatchSource {
public:
    // `titlePath` may be empty or name a missing file: then no titles.
    TextLinesSource(QString dataPath, QString titlePath, bool nameFromData);

    Kind kind() const override { return Kind::TextLines; }
    SourceTraits traits() const override
    {
        SourceTraits t;
        t.firstRow = 1;
        return t;
    }
    SourceStart start() override;
    bool record(int j, BatchRecord* out, QString* error) override;
    void release() override;

private:
    QString dataPath_;
    QString titlePath_;
    bool nameFromData_ = true;
    QStringList lines_;
    QStringList titles_;
};

} // namespace bc
