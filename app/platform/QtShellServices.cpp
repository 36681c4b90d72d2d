/*
 * Carries out the shell requests on the desktop: opening files, addresses and folders, starting
 * programs, choosing folders, copying files and using the clipboard. Each opener checks its input
 * first and returns false without asking the desktop when the file or folder is absent or the
 * address has no scheme. Even then, openOnDesktop asks the desktop only when it reports a handler
 * for the item's type. Copying and running to completion are passed on to free functions.
 */
#include "QtShellServices.h"

#include "DesktopHandlers.h"
#include "ProgramRunner.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSaveFile>
#include <QUrl>

namespace bc {

namespace {

// The desktop's opener, unless the desktop is known to have no program for
// what `url` is: the opener would then report success and show nothing.
bool openOnDesktop(const QUrl& url)
{
    // A known missing handler fails here, because openUrl would otherwise return true with nothing
    // shown.
    if (desktopHandlerFor(openedAsTypes(url)) == DesktopHandler::None)
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace

bool QtShellServices::openDocument(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    // The absolute path makes the URL independent of the process's working directory.
    return openOnDesktop(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool QtShellServices::openAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    // Only real addresses: a bare word would be taken as a relative file.
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    // A file: address is held to the same rule as openDocument: it must name an existing regular
    // file.
    if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isFile())
        return false;
    return openOnDesktop(url);
}

bool QtShellServices::showFolder(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    return openOnDesktop(QUrl::fromLocalFile(QFileInfo(folder).absoluteFilePath()));
}

bool QtShellServices::startDetached(const QString& program, const QStringList& arguments)
{
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, arguments);
}

ProgramRun QtShellServices::runProgram(const QString& program, const QStringList& arguments)
{
    // The qualification reaches the free function; without it the name would resolve to this
    // member and recurse.
    return bc::runProgram(program, arguments);
}

QString QtShellServices::chooseFolder(const QString& caption, const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(owner_, caption, startFolder);
}

bool QtShellServices::copyOver(const QString& source, const QString& target)
{
    return copyFileOver(source, target);
}

bool QtShellServices::restartProgram()
{
    // Starts a fresh instance with no arguments and does not end this one; the caller must quit.
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
}

bool QtShellServices::fileExists(const QString& path)
{
    const QFileInfo info(path);
    // True for anything that exists and is not a directory, not only regular files.
    return info.exists() && !info.isDir();
}

bool QtShellServices::folderExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

void QtShellServices::copyToClipboard(const QString& text)
{
    // Nothing is copied when the application has no clipboard.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace bc
