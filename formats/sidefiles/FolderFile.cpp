/*
 * Reads folder.dll's two lines into a FolderSetting and writes them back whole through
 * ReplacingFile, with Chinese error texts naming the file.
 */
#include "FolderFile.h"

#include "ReplacingFile.h"
#include "TextFile.h"
#include "TextUtil.h"

#include <QFile>
#include <QFileInfo>

namespace bc {

namespace {
// A side file of two short lines; anything larger is not ours.
constexpr qint64 kMaxFolderFileSize = 64 * 1024;
}

FolderFileRead readFolderFile(const QString& path, FolderSetting* setting, QString* error)
{
    if (error)
        error->clear();
    // A missing file is told apart before opening, with error left cleared.
    if (!QFileInfo::exists(path))
        return FolderFileRead::Missing;
    QFile file(path);
    // A file over 64 KB gets the same message as one that will not open.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFolderFileSize) {
        if (error)
            *error = QStringLiteral("无法读取 %1").arg(QFileInfo(path).fileName());
        return FolderFileRead::Unreadable;
    }
    const QStringList lines = splitLines(decodeText(file.readAll()));
    int option = 0;
    // Only the first line must parse; without a second line the caller's folder stays.
    if (lines.isEmpty() || !parseWholeNumber(lines.at(0), &option)) {
        if (error)
            *error = QStringLiteral("%1 的第一行不是整数").arg(QFileInfo(path).fileName());
        return FolderFileRead::Unreadable;
    }
    setting->option = option == 0 ? 0 : 1;
    if (lines.size() > 1)
        setting->folder = lines.at(1);
    return FolderFileRead::Read;
}

bool writeFolderFile(const QString& path, const FolderSetting& setting, QString* error)
{
    // The option is written as held, so 5 written here reads back as 1.
    const QByteArray bytes = QByteArray::number(setting.option) + "\r\n" + setting.folder.toUtf8() + "\r\n";
    QString why;
    if (!ReplacingFile::replaceSettingsFile(path, bytes.constData(), size_t(bytes.size()), &why)) {
        if (error)
            *error = QStringLiteral("无法写入 %1：%2").arg(path, why);
        return false;
    }
    return true;
}

} // namespace bc
