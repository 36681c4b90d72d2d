/*
 * Builds the Chinese messages shown when a text, .xlsx, .xls, CSV or .ods file cannot be read or
 * its formulas cannot be computed. Each path argument passes through shown, and most messages end
 * with what the user can do in Excel, WPS or LibreOffice. Limits arrive either as ready text, such
 * as sizeLimitText produces, or as plain numbers formatted here.
 */
#include "ReaderMessages.h"

#include <QDir>

namespace bc::reader_text {

namespace {

// Paths appear with the platform's separators, so on Windows the user sees backslashes.
QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// Whole mebibytes show as MB, other multiples of 1024 as KB, the rest in bytes: 2097152 gives "2
// MB", 1572864 gives "1536 KB", 1000 gives "1000 字节", and 0 gives "0 KB".
QString sizeLimitText(qint64 bytes)
{
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
        return QStringLiteral("%1 MB").arg(bytes / (1024 * 1024));
    if (bytes % 1024 == 0)
        return QStringLiteral("%1 KB").arg(bytes / 1024);
    return QStringLiteral("%1 字节").arg(bytes);
}

QString textFileMissing(const QString& path)
{
    return QStringLiteral("找不到文本文件“%1”。").arg(shown(path));
}

QString textFileUnreadable(const QString& path)
{
    // Points the user at existence and read permission, unlike the workbook texts, which mention
    // another program holding the file.
    return QStringLiteral("无法读取文本文件“%1”，请检查文件是否存在、是否有读取权限。").arg(shown(path));
}

QString textFileTooLarge(const QString& path, const QString& limit)
{
    return QStringLiteral("文本文件“%1”超过 %2，超出本软件的读取上限，请把它拆分成几个较小的文件。")
        .arg(shown(path), limit);
}

QString workbookMissing(const QString& path)
{
    return QStringLiteral("找不到 Excel 文件“%1”。").arg(shown(path));
}

QString workbookUnreadable(const QString& path)
{
    return QStringLiteral("无法读取 Excel 文件“%1”，请检查文件是否有读取权限，或是否正被其他程序独占。")
        .arg(shown(path));
}

QString workbookDamaged(const QString& path)
{
    return QStringLiteral("Excel 文件“%1”已损坏或不完整，无法读取。请在 Excel 中打开并重新保存后再选择。")
        .arg(shown(path));
}

QString workbookPasswordProtected(const QString& path)
{
    return QStringLiteral("Excel 文件“%1”设置了密码，无法读取。请在 Excel 中取消密码、另存为不带密码的文件后再选择。")
        .arg(shown(path));
}

QString workbookTooLarge(const QString& path, const QString& limit)
{
    return QStringLiteral("Excel 文件“%1”超过 %2，超出本软件的读取上限。").arg(shown(path), limit);
}

QString xlsxIsLegacyWorkbook(const QString& path)
{
    return QStringLiteral("Excel 文件“%1”实际是 Excel 97-2003 格式（.xls），请把扩展名改为 .xls，"
                          "或在 Excel 中另存为 .xlsx 后再选择。")
        .arg(shown(path));
}

QString xlsxNotAWorkbook(const QString& path)
{
    return QStringLiteral("文件“%1”不是 Excel 工作簿（.xlsx），可能已损坏，或只是改了扩展名。").arg(shown(path));
}

// part is the package part's name, inserted as given.
QString xlsxPartMissing(const QString& path, const QString& part)
{
    return QStringLiteral("Excel 文件“%1”缺少 %2，文件已损坏，无法读取。").arg(shown(path), part);
}

QString xlsxPartTooLarge(const QString& path, const QString& part, const QString& limit)
{
    return QStringLiteral("Excel 文件“%1”中的 %2 解压后超过 %3，超出本软件的读取上限。").arg(shown(path), part, limit);
}

// The two strings fill %1 and %2 in one call; offset and what then fill %3 and %4 in separate
// calls, since offset is a number.
QString xlsxPartMalformed(const QString& path, const QString& part, qint64 offset, const QString& what)
{
    return QStringLiteral("Excel 文件“%1”中的 %2 格式有误（第 %3 字节处：%4），文件已损坏，无法读取。")
        .arg(shown(path), part)
        .arg(offset)
        .arg(what);
}

QString xlsxBadCellReference(const QString& path, const QString& reference)
{
    // The column and row bounds are only written into the text; nothing is checked here.
    return QStringLiteral("Excel 文件“%1”中有无效的单元格位置“%2”（列须在 A 到 XFD 之间，行须在 1 到 1048576 之间），"
                          "文件已损坏，无法读取。")
        .arg(shown(path), reference);
}

QString xlsxBadRowNumber(const QString& path, const QString& row)
{
    return QStringLiteral("Excel 文件“%1”中有无效的行号“%2”（行须在 1 到 1048576 之间），文件已损坏，无法读取。")
        .arg(shown(path), row);
}

QString xlsxBadCellValue(const QString& path, const QString& reference, const QString& value)
{
    return QStringLiteral("Excel 文件“%1”中单元格 %2 的内容“%3”无效，文件已损坏，无法读取。")
        .arg(shown(path), reference, value);
}

QString xlsxTooManyCells(const QString& path, const QString& limit)
{
    return QStringLiteral("Excel 文件“%1”前几列的内容超过 %2，超出本软件的读取上限。").arg(shown(path), limit);
}

// Takes the cell and its digit count, no path; the 15-digit limit is fixed in the text.
QString numberTooLong(const QString& cell, int digits)
{
    return QStringLiteral("单元格 %1 是 %2 位的数字，表格只保留前 15 位有效数字，这个数可能已经变了："
                          "请把这一列设为文本格式后重新输入")
        .arg(cell)
        .arg(digits);
}

QString xlsIsXlsx(const QString& path)
{
    return QStringLiteral("Excel 文件“%1”实际是 .xlsx 格式，请把扩展名改为 .xlsx 后再选择。").arg(shown(path));
}

QString xlsNotAWorkbook(const QString& path)
{
    return QStringLiteral("文件“%1”不是 Excel 97-2003 工作簿（.xls），可能已损坏，或只是改了扩展名。").arg(shown(path));
}

QString xlsNoSheet(const QString& path)
{
    return QStringLiteral("Excel 文件“%1”中没有可以读取的工作表。").arg(shown(path));
}

QString xlsOldFormat(const QString& path)
{
    return QStringLiteral("Excel 文件“%1”是 Excel 4.0 或更早的格式，无法读取。请在 Excel 中另存为 .xlsx 或 .xls（97-2003）后再选择。")
        .arg(shown(path));
}

namespace {

// Shared start of each formula message, ending in a blank so the reason reads on from the cell.
QString formulaCell(const QString& path, const QString& sheet, const QString& cell)
{
    return QStringLiteral("Excel 文件“%1”中工作表“%2”的单元格 %3 ").arg(shown(path), sheet, cell);
}

// Appended where saving once in Excel or WPS would store results; formulaCycle instead asks for
// the formula to be corrected.
const char16_t kOpenAndSave[] = u"请在 Excel 或 WPS 中打开这个文件，保存一次后再选择。";

} // namespace

QString formulaNotEvaluated(const QString& path, const QString& sheet, const QString& cell, const QString& what)
{
    return formulaCell(path, sheet, cell)
        + QStringLiteral("是公式（%1），文件里没有保存它的计算结果，本软件无法计算。").arg(what)
        + QString::fromUtf16(kOpenAndSave);
}

QString formulaStaleNotEvaluated(const QString& path, const QString& sheet, const QString& cell, const QString& what)
{
    return formulaCell(path, sheet, cell)
        + QStringLiteral("是公式（%1），文件里保存的计算结果已过期（文件要求打开时重新计算），本软件无法计算。").arg(what)
        + QString::fromUtf16(kOpenAndSave);
}

QString formulaCycle(const QString& path, const QString& sheet, const QString& cell)
{
    return formulaCell(path, sheet, cell)
        + QStringLiteral("的公式循环引用了自己的结果，无法计算。请在 Excel 或 WPS 中改正这个公式后再选择。");
}

// limit is the nesting depth cap named in the text.
QString formulaTooDeep(const QString& path, const QString& sheet, const QString& cell, int limit)
{
    return formulaCell(path, sheet, cell)
        + QStringLiteral("的公式层层引用其他公式超过 %1 层，超出本软件的计算上限。").arg(limit)
        + QString::fromUtf16(kOpenAndSave);
}

QString formulaTooLong(const QString& path, const QString& sheet, const QString& cell)
{
    return formulaCell(path, sheet, cell) + QStringLiteral("的公式过长或无法识别，本软件无法计算。")
        + QString::fromUtf16(kOpenAndSave);
}

// Names only the file, since the cost is not tied to one cell.
QString formulaTooMuchWork(const QString& path)
{
    return QStringLiteral("Excel 文件“%1”中的公式计算量太大，超出本软件的计算上限。").arg(shown(path))
        + QString::fromUtf16(kOpenAndSave);
}

// ---- CSV ----

QString csvMissing(const QString& path)
{
    return QStringLiteral("找不到 CSV 文件“%1”。").arg(shown(path));
}

QString csvUnreadable(const QString& path)
{
    return QStringLiteral("无法读取 CSV 文件“%1”，请检查文件是否有读取权限，或是否正被其他程序独占。").arg(shown(path));
}

QString csvTooLarge(const QString& path, const QString& limit)
{
    return QStringLiteral("CSV 文件“%1”超过 %2，超出本软件的读取上限，请把它拆分成几个较小的文件。")
        .arg(shown(path), limit);
}

// line goes into the text as given; the message lists the accepted encodings and suggests
// re-saving as CSV UTF-8.
QString csvBadBytes(const QString& path, qint64 line)
{
    return QStringLiteral("CSV 文件“%1”第 %2 行有无法识别的字符：它不是 UTF-8、GB18030（GBK）或带字节顺序标记的 "
                          "UTF-16 编码的文字，文件可能已损坏。请在 Excel 或 WPS 中打开它，另存为“CSV UTF-8”后再选择。")
        .arg(shown(path))
        .arg(line);
}

QString csvOpenQuote(const QString& path, qint64 line)
{
    return QStringLiteral("CSV 文件“%1”第 %2 行的引号到文件末尾都没有结束，文件可能不完整。").arg(shown(path)).arg(line);
}

QString csvTooManyRows(const QString& path, int limit)
{
    return QStringLiteral("CSV 文件“%1”超过 %2 行，超出本软件的读取上限，请把它拆分成几个较小的文件。")
        .arg(shown(path))
        .arg(limit);
}

// text is the data as read from the file, not a path, so it is shown without shown.
QString csvScientific(const QString& text)
{
    return QStringLiteral("数据“%1”是科学计数法：导出这个文件的程序已经把编码改写，原来的数字已经丢失。"
                          "请把这一列设为文本格式后重新输入，再导出 CSV。")
        .arg(text);
}

// ---- .ods ----

QString odsNotASpreadsheet(const QString& path)
{
    return QStringLiteral("文件“%1”不是 OpenDocument 电子表格（.ods），可能已损坏，或只是改了扩展名。").arg(shown(path));
}

QString odsMissing(const QString& path)
{
    return QStringLiteral("找不到表格文件“%1”。").arg(shown(path));
}

QString odsUnreadable(const QString& path)
{
    return QStringLiteral("无法读取表格文件“%1”，请检查文件是否有读取权限，或是否正被其他程序独占。").arg(shown(path));
}

QString odsDamaged(const QString& path)
{
    return QStringLiteral("表格文件“%1”已损坏或不完整，无法读取。请在 LibreOffice 或 WPS 中打开并重新保存后再选择。")
        .arg(shown(path));
}

QString odsPassword(const QString& path)
{
    return QStringLiteral("表格文件“%1”设置了密码，无法读取。请在 LibreOffice 中取消密码、另存为不带密码的文件后再选择。")
        .arg(shown(path));
}

// part is decoded as Latin-1, so part names are passed as plain single-byte text.
QString odsPartTooLarge(const QString& path, const char* part, const QString& limit)
{
    return QStringLiteral("表格文件“%1”中的 %2 解压后超过 %3，超出本软件的读取上限。")
        .arg(shown(path), QString::fromLatin1(part), limit);
}

QString odsMalformed(const QString& path, const char* part, qint64 offset, const QString& what)
{
    return QStringLiteral("表格文件“%1”中的 %2 格式有误（第 %3 字节处：%4），文件已损坏，无法读取。")
        .arg(shown(path), QString::fromLatin1(part))
        .arg(offset)
        .arg(what);
}

// The 1048576-row bound is fixed in the text rather than passed in.
QString odsTooManyRows(const QString& path)
{
    return QStringLiteral("表格文件“%1”的工作表超过 1048576 行，文件已损坏，无法读取。").arg(shown(path));
}

QString odsTooMuchText(const QString& path, const QString& limit)
{
    return QStringLiteral("表格文件“%1”前几列的内容超过 %2，超出本软件的读取上限。").arg(shown(path), limit);
}

} // namespace bc::reader_text
