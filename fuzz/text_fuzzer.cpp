// Text data and title files: decode any bytes, then split them into lines.
#include "TextFile.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = bc::decodeText(bytes);
    const QStringList lines = bc::splitLines(text);
    qsizetype total = 0;
    for (const QString& line : lines)
        total += line.size();
    if (total > text.size())
        __builtin_trap(); // the lines are pieces of the text
    return 0;
}
