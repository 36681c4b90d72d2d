#include "ColorFile.h"

#include "ProgramFolder.h"
#include "ReplacingFile.h"

#include <QFile>
#include <QStringList>

#include <algorithm>

namespace bc {

namespace {

// One line of the file as a colour part. A number too large for any integer
// type still says "more than 255", so it ends at the limit like any other
// large number.
int colorPart(const QString& line)
{
    const QString t = line.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) {
        negative = t.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == t.size())
        return 0;
    long long value = 0;
    for (; i < t.size(); ++i) {
        const char16_t u = t.at(i).unicode();
        if (u < u'0' || u > u'9')
            return 0;
        value = std::min<long long>(value * 10 + (u - u'0'), 1000);
    }
    return std::clamp<long long>(negative ? -value : value, 0, 255);
}

} // namespace

QString colorFilePath(const QString& programDir)
{
    return ProgramFolder(programDir).colorFile();
}

BarColor loadBarColor(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The file is small; a larger one is not ours and only its start is read.
    QString content = QString::fromUtf8(file.read(4096));
    if (content.startsWith(QChar(0xFEFF)))
        content.remove(0, 1);
    const QStringList lines = content.split(QLatin1Char('\n'));
    auto part = [&lines](int i) { return i < lines.size() ? colorPart(lines.at(i)) : 0; };
    return BarColor{part(0), part(1), part(2)};
}

bool saveBarColor(const QString& path, const BarColor& color, QString* error)
{
    const QByteArray content = QByteArray::number(std::clamp(color.red, 0, 255)) + '\n'
                               + QByteArray::number(std::clamp(color.green, 0, 255)) + '\n'
                               + QByteArray::number(std::clamp(color.blue, 0, 255)) + '\n';
    return ReplacingFile::replaceSettingsFile(path, content.constData(), size_t(content.size()), error);
}

} // namespace bc
