#pragma once
// The barcode library's own words inside ours. libzint (and the zint
// program) say why they refuse data in English, "Error 260: Invalid AI
// (999)"; a user reads a Chinese sentence that keeps the library's number
// and detail, which is what a bug report or the library's manual needs:
// "条码库拒绝了这条数据（zint 错误 260：Invalid AI (999)）".

#include <QRegularExpression>
#include <QString>

namespace bc::zint_text {

// The library's number and its detail: %1 the number, %2 the detail.
inline constexpr char kLibraryError[] = "zint 错误 %1：%2";
inline constexpr char kLibraryWarning[] = "zint 警告 %1：%2";
// What the library said when it gave no number.
inline constexpr char kLibrarySaid[] = "zint：%1";
// The library refused the data; %1 is one of the three above.
inline constexpr char kLibraryRefused[] = "条码库拒绝了这条数据（%1）";
// ... and said nothing.
inline constexpr char kLibraryRefusedSilently[] = "条码库拒绝了这条数据";
// The library made the symbol but remarked on it.
inline constexpr char kLibraryRemarked[] = "条码库提示（%1）";
// The zint program (EPS, SVG, PCX) refused the data.
inline constexpr char kProgramRefused[] = "zint 程序拒绝了这条数据（%1）";

// "Error 260: Invalid AI (999)" as "zint 错误 260：Invalid AI (999)"; a
// text of ours (already Chinese) stays as it is. Several lines (the zint
// program's) are joined with "；".
inline bool isOurs(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x3000)
            return true;
    }
    return false;
}

inline QString librarySaid(const QString& said)
{
    static const QRegularExpression numbered(QStringLiteral("^\\s*(Error|Warning)\\s+(\\d+)\\s*:\\s*(.*)$"));
    static const QRegularExpression bare(QStringLiteral("^\\s*(Error|Warning)\\s*:\\s*(.*)$"));
    QStringList parts;
    for (const QString& line : said.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (const QRegularExpressionMatch m = numbered.match(trimmed); m.hasMatch()) {
            const bool error = m.captured(1) == QLatin1String("Error");
            parts << QString::fromUtf8(error ? kLibraryError : kLibraryWarning).arg(m.captured(2), m.captured(3));
            continue;
        }
        const QRegularExpressionMatch b = bare.match(trimmed);
        const QString detail = b.hasMatch() ? b.captured(2) : trimmed;
        parts << (isOurs(detail) ? detail : QString::fromUtf8(kLibrarySaid).arg(detail));
    }
    return parts.join(QStringLiteral("；"));
}

// A refusal of ours (a blank among digits, said before the library is
// asked) stays as it is.
inline QString libraryRefused(const QString& said)
{
    if (said.trimmed().isEmpty())
        return QString::fromUtf8(kLibraryRefusedSilently);
    if (isOurs(said))
        return said;
    return QString::fromUtf8(kLibraryRefused).arg(librarySaid(said));
}

inline QString libraryRemarked(const QString& said)
{
    return QString::fromUtf8(kLibraryRemarked).arg(librarySaid(said));
}

// The pipeline's own text for a refusal without a word stays as it is.
inline QString programRefused(const QString& said)
{
    if (isOurs(said))
        return said;
    return QString::fromUtf8(kProgramRefused).arg(librarySaid(said));
}

} // namespace bc::zint_text
