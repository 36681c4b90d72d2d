#pragma once
// How a batch record's picture is named and which names a run refuses: the
// run and the batch check both ask here, so a check never passes a name the
// run would stop at.

#include "BatchRecord.h"

#include <QString>

namespace bc {

// The picture name of a record once its data has been placed in the data
// field (`placed` is what the field then holds, untrimmed).
QString pictureName(const BatchRecord& record, const QString& placed);

// False when the run stops at this record's name: a character file names
// cannot take. Names taken from the data are checked before trimming;
// record numbers are never checked.
bool pictureNameAccepted(const BatchRecord& record, const QString& placed);

// The characters of `name` that file names cannot take, each once, in order.
QString refusedNameCharacters(const QString& name);

// The three-line warning for a name with a forbidden character.
QString badNameWarning(const QString& name);

// The longest picture file name (name and extension, in bytes as the file
// system stores it) a label can be written under: the picture is first
// written under a longer temporary name beside it.
int longestPictureFileName();
// The bytes the file name of `name` with picture type `picType` takes.
int pictureFileNameBytes(const QString& name, int picType);

// A name the picture cannot be saved under although the run need not stop
// for it: empty (it would leave a hidden ".png"), or longer than the file
// system takes. The run leaves that record's picture out and goes on; the
// check says so in the same words.
struct PictureNameFault {
    enum class Kind { None, Empty, TooLong };
    Kind kind = Kind::None;
    QString text;
    explicit operator bool() const { return kind != Kind::None; }
};
PictureNameFault pictureNameFault(const QString& name, int picType);

} // namespace bc
