#include "ShellServices.h"

#include "UserPrompts.h"

#include <QDir>
#include <QFileInfo>

namespace bc {

void openOrTellWhere(ShellServices& shell, UserPrompts& prompts, const QString& path, bool folder)
{
    if (folder ? shell.showFolder(path) : shell.openDocument(path))
        return;
    const QFileInfo info(path);
    const QString where = QDir::toNativeSeparators(QDir::cleanPath(info.absoluteFilePath()));
    if (folder ? !info.isDir() : !info.isFile()) {
        prompts.information((folder ? QStringLiteral("找不到文件夹：\n") : QStringLiteral("找不到文件：\n")) + where);
        return;
    }
    prompts.information((folder ? QStringLiteral("没有可以打开文件夹的程序，请自行打开。文件夹位置：\n")
                                : QStringLiteral("没有可以打开此文件的程序，请自行打开。文件位置：\n"))
                        + where);
}

} // namespace bc
