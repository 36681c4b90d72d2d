#include "FileFilter.h"

#include <QStringList>

namespace bc {

namespace {

QString qtPatterns(const QString& windowsPatterns)
{
    QStringList out;
    auto add = [&out](const QString& p) {
        if (!p.isEmpty() && !out.contains(p))
            out << p;
    };
    for (const QString& raw : windowsPatterns.split(QLatin1Char(';'))) {
        const QString p = raw.trimmed();
        add(p);
        add(p.toLower());
        add(p.toUpper());
    }
    if (out.isEmpty())
        out << QStringLiteral("*");
    return out.join(QLatin1Char(' '));
}

} // namespace

QString qtFileFilter(const QString& windowsFilter)
{
    if (windowsFilter.trimmed().isEmpty())
        return {};
    const QStringList parts = windowsFilter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        const QString patterns = qtPatterns(i + 1 < parts.size() ? parts.at(i + 1) : QString());
        // A description of its own would make Qt read the patterns from it:
        // Qt takes the last parenthesised group, so ours goes last.
        entries << (description.isEmpty() ? patterns
                                          : description + QStringLiteral(" (") + patterns
                                                + QLatin1Char(')'));
    }
    return entries.join(QStringLiteral(";;"));
}

} // namespace bc
