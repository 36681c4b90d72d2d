/*
 * Defines the QtShellServices members on top of QDesktopServices and QProcess, together with
 * copyFileOver. The openers turn their paths into absolute file URLs and reject only empty input.
 * runProgram waits for the program through runProgramToEnd and returns only whether that
 * succeeded. copyFileOver copies a file over another through QSaveFile, so an interrupted copy
 * leaves the old target in place.
 */
#include "ShellServices.h"

#include "ProgramRunner.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QUrl>

namespace bc {

bool QtShellServices::openDocument(const QString& path)
{
    if (path.isEmpty())
        return false;
    // Any non-empty path is passed on, including one that does not exist; the result is whatever
    // openUrl reports.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool QtShellServices::openAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    // Only real addresses: a bare word would be taken as a relative file.
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    // A file: address is passed on without checking that its file exists.
    return QDesktopServices::openUrl(url);
}

bool QtShellServices::showFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(folder).absoluteFilePath()));
}

bool QtShellServices::startDetached(const QString& program, const QStringList& arguments)
{
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, arguments);
}

bool QtShellServices::runProgram(const QString& program, const QStringList& arguments)
{
    // The caller sees only success or failure, not the program's output or exit code.
    return runProgramToEnd(program, arguments);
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
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
}

bool QtShellServices::fileExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

bool QtShellServices::folderExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Returns false on any failure and writes the reason to `error` when it is not null; on success
// `error` is left untouched.
bool copyFileOver(const QString& source, const QString& target, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QFile in(source);
    // The isFile check runs first, so a directory or missing path is refused before open is tried.
    if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly))
        return fail(in.errorString().isEmpty() ? QStringLiteral("source missing") : in.errorString());
    // Writing a copy beside the target and renaming it keeps the old target
    // intact when the copy breaks off. QSaveFile also refuses a target that
    // may not be written.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return fail(out.errorString());
    // Copies in 64 KiB chunks held on the stack, so memory use does not grow with the file size.
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            // Discarding the unfinished temporary copy leaves the existing target as it was.
            out.cancelWriting();
            return fail(in.errorString());
        }
        if (n == 0)
            break;
        // A short write counts as failure, just like a negative count.
        if (out.write(buffer, n) != n) {
            out.cancelWriting();
            return fail(out.errorString());
        }
    }
    // The copy replaces the target only when commit succeeds; until then the old target stays.
    if (!out.commit())
        return fail(out.errorString());
    return true;
}

} // namespace bc
