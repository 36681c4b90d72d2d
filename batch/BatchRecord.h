#pragma once
// One record of a batch, as its source yields it.

#include <QString>
#include <optional>

namespace bc {

struct BatchRecord {
    // The text to encode. The run places it into the data field; what the
    // field then holds (trimmed) is what the label carries.
    QString data;
    // A title replaces the title field (and stays there after the record);
    // nothing keeps the field as it is.
    std::optional<QString> title;
    // Labels this record yields where copies apply (printing and A4 sheets).
    int copies = 1;
    // The copies cell as the workbook shows it (workbooks only), for the
    // batch check to say what is wrong with it.
    QString copiesCell;
    // Why this record makes no label although its source holds it (a cell
    // the workbook could not keep as it was typed); empty for a sound
    // record. The check and the run name the record with it and go on.
    QString problem;

    // How the image name is found once the data has been placed.
    enum class Naming {
        Given,           // `name` as it stands (sequence code, workbook column 2)
        FromPlacedData,  // the data field's text after placing, trimmed
        RecordNumber,    // `name` holds the record number; never checked
    };
    Naming naming = Naming::Given;
    QString name;

    // What the source knows makes the data wrong though it reads (a code
    // the program that wrote the file had already changed): the check names
    // it, and the run names it and makes no label of the record.
    QString problem;
};

} // namespace bc
