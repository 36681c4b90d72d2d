/*
 * Picks the reader for a workbook file by looking at its first 128 bytes, and falls back to its
 * suffix when they tell nothing. A compound file is searched for an encrypted-package stream,
 * which separates a password-protected .xlsx from an .xls. A zip's first entry separates .ods from
 * .xlsx. workbookReaderFor turns the chosen kind into a new reader that has not yet been opened.
 */
#include "WorkbookReader.h"

#include "CsvReader.h"
#include "OdsReader.h"
#include "XlsReader.h"
#include "XlsxReader.h"

#include <QFile>
#include <QFileInfo>

namespace bc {

namespace {

// A zip whose first entry is the stored "mimetype" of an OpenDocument
// spreadsheet, as the format asks its writers to put it.
bool isOdsPackage(const QByteArray& head)
{
    // A zip local file header takes 30 bytes before the entry name. With "mimetype" (8 bytes)
    // stored uncompressed, its contents follow the name directly, so the 54-byte mark sits at
    // bytes 30..83. That range lies inside the 128 bytes that workbookKindOf reads.
    static const QByteArray mark = QByteArrayLiteral("mimetypeapplication/vnd.oasis.opendocument.spreadsheet");
    return head.size() >= 30 + mark.size() && head.mid(30, mark.size()) == mark;
}

} // namespace

bool compoundFileHoldsEncryptedPackage(QFile* file)
{
    // The stream name as UTF-16LE bytes; the explicit length of 32 keeps the embedded zero bytes,
    // which a plain C string would stop at.
    static const QByteArray name = QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
    // Rewinds past the head that workbookKindOf has already read, so the search covers the file
    // from its first byte.
    file->seek(0);
    QByteArray carry;
    for (;;) {
        const QByteArray block = file->read(1024 * 1024);
        if (block.isEmpty())
            return false;
        const QByteArray window = carry + block;
        if (window.contains(name))
            return true;
        // Keeps the last 31 bytes of the window, so a name split across two 1 MiB blocks is still
        // found whole in the next window.
        carry = window.right(name.size() - 1);
    }
}

WorkbookKind workbookKindOf(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(128);
        if (head.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")))
            return compoundFileHoldsEncryptedPackage(&file) ? WorkbookKind::Xlsx : WorkbookKind::Xls;
        if (head.startsWith(QByteArrayLiteral("PK\x03\x04")))
            return isOdsPackage(head) ? WorkbookKind::Ods : WorkbookKind::Xlsx;
    }
    // Text, or nothing to read: the suffix says what was meant, and that
    // reader tells what is wrong with the file.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return WorkbookKind::Xlsx;
    if (suffix == QLatin1String("xls"))
        return WorkbookKind::Xls;
    if (suffix == QLatin1String("ods"))
        return WorkbookKind::Ods;
    if (suffix == QLatin1String("csv"))
        return WorkbookKind::Csv;
    return WorkbookKind::None;
}

bool hasWorkbookSuffix(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("xlsx") || suffix == QLatin1String("xls") || suffix == QLatin1String("ods")
        || suffix == QLatin1String("csv");
}

std::unique_ptr<WorkbookReader> workbookReaderFor(const QString& path)
{
    switch (workbookKindOf(path)) {
    case WorkbookKind::Xlsx: return std::make_unique<XlsxReader>();
    case WorkbookKind::Xls: return std::make_unique<XlsReader>();
    case WorkbookKind::Ods: return std::make_unique<OdsReader>();
    case WorkbookKind::Csv: return std::make_unique<CsvReader>();
    case WorkbookKind::None: break;
    }
    return nullptr;
}

} // namespace bc
