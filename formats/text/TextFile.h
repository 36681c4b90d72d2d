#pragma once
// Text data and title files of a batch, and the small side files, as written
// by any editor: with or without a byte-order mark, in UTF-8, UTF-16 or, from
// older Chinese Windows machines, GB18030.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace bc {

// A byte-order mark selects UTF-8, UTF-16 LE or UTF-16 BE (and is dropped);
// without one the bytes are UTF-8 when they are valid UTF-8, else GB18030.
QString decodeText(const QByteArray& bytes);

// Lines end at CR LF, LF or CR; a line break at the very end adds no empty
// line; empty lines inside are kept. An empty text has no lines.
QStringList splitLines(const QString& text);

// Reads and splits a whole file. False with a message for the user (Chinese,
// naming the file and the reason) when it cannot be read or is beyond the
// reader's size limit.
bool readTextLines(const QString& path, QStringList* lines, QString* error);

} // namespace bc
