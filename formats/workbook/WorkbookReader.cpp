#include "WorkbookReader.h"

#include "CsvReader.h"
#include "XlsReader.h"
#include "XlsxReader.h"

namespace bc {

std::unique_ptr<WorkbookReader> workbookReaderFor(const QString& path)
{
    if (path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return std::make_unique<XlsxReader>();
    if (path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        return std::make_unique<XlsReader>();
    if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return std::make_unique<CsvReader>();
    return nullptr;
}

} // namespace bc
