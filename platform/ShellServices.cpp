/*
 * Opens files, folders and addresses through ShellServices and, when the opener fails, shows
 * exactly one information box through UserPrompts instead. A place that is gone is reported as not
 * found. A place that still exists is shown in native form and put on the clipboard by tellWhere,
 * whose box ends with kCopiedToClipboard.
 */
#include "ShellServices.h"

#include "UserPrompts.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace bc {

namespace {

QString nativePlace(const QString& path)
{
    // Made absolute first so cleanPath can fold "." and ".." segments; the native separators let
    // the user paste the place straight into the file manager.
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

void tellWhere(ShellServices& shell, UserPrompts& prompts, const QString& message, const QString& where)
{
    shell.copyToClipboard(where);
    prompts.information(message + where + QLatin1Char('\n') + QString::fromUtf8(kCopiedToClipboard));
}

} // namespace

void openOrTellWhere(ShellServices& shell, UserPrompts& prompts, const QString& path, bool folder)
{
    if (folder ? shell.showFolder(path) : shell.openDocument(path))
        return;
    const QFileInfo info(path);
    const QString where = nativePlace(path);
    // Existence is tested only after the opener failed. A plain file where a folder was asked for,
    // or the reverse, counts as not found.
    if (folder ? !info.isDir() : !info.isFile()) {
        prompts.information((folder ? QStringLiteral("找不到文件夹：\n") : QStringLiteral("找不到文件：\n")) + where);
        return;
    }
    tellWhere(shell, prompts,
              folder ? QStringLiteral("没有可以打开文件夹的程序，请自行打开。文件夹位置：\n")
                     : QStringLiteral("没有可以打开此文件的程序，请自行打开。文件位置：\n"),
              where);
}

void openAddressOrTellWhere(ShellServices& shell, UserPrompts& prompts, const QString& address)
{
    if (shell.openAddress(address))
        return;
    const QUrl url(address);
    // Only a file: address is turned into a local path; any other address is shown and copied
    // exactly as given.
    if (url.isLocalFile()) {
        // A help page: its file is what a browser is pointed at.
        const QString where = nativePlace(url.toLocalFile());
        if (!QFileInfo(url.toLocalFile()).isFile()) {
            prompts.information(QStringLiteral("找不到文件：\n") + where);
            return;
        }
        tellWhere(shell, prompts, QStringLiteral("没有可以打开此网页的程序，请自行打开。网页位置：\n"), where);
        return;
    }
    tellWhere(shell, prompts, QStringLiteral("没有可以打开此网址的程序，请自行打开。网址：\n"), address);
}

} // namespace bc
