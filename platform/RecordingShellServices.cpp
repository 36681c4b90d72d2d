/*
 * Implements every ShellServices operation by appending a Call to calls_ and then answering from
 * the public result fields, the folder-answer queue or the existence overrides; only runProgram,
 * copyOver and the two existence checks may reach the real system. callsOf filters the record by
 * operation and keeps its order, and clear empties the record without touching the queued answers
 * or overrides.
 */
#include "RecordingShellServices.h"

#include "ProgramRunner.h"

#include <QFileInfo>

namespace bc {

QList<RecordingShellServices::Call> RecordingShellServices::callsOf(Op op) const
{
    QList<Call> out;
    for (const Call& c : calls_) {
        if (c.op == op)
            out << c;
    }
    return out;
}

bool RecordingShellServices::openDocument(const QString& path)
{
    calls_ << Call{Op::OpenDocument, path, {}, {}};
    return openResult;
}

bool RecordingShellServices::openAddress(const QString& address)
{
    calls_ << Call{Op::OpenAddress, address, {}, {}};
    return openResult;
}

bool RecordingShellServices::showFolder(const QString& folder)
{
    calls_ << Call{Op::ShowFolder, folder, {}, {}};
    return openResult;
}

bool RecordingShellServices::startDetached(const QString& program, const QStringList& arguments)
{
    calls_ << Call{Op::StartDetached, program, {}, arguments};
    return startResult;
}

ProgramRun RecordingShellServices::runProgram(const QString& program, const QStringList& arguments)
{
    calls_ << Call{Op::RunProgram, program, {}, arguments};
    // With performRuns off, ProgramRun(bool) turns startResult into either a run that succeeded
    // with status 0 or one of which nothing is known.
    return performRuns ? bc::runProgram(program, arguments) : ProgramRun(startResult);
}

QString RecordingShellServices::chooseFolder(const QString& caption, const QString& startFolder)
{
    calls_ << Call{Op::ChooseFolder, caption, startFolder, {}};
    // Each dialog takes one queued answer; once the queue is empty every further dialog returns
    // the empty text, as a cancel would.
    if (folderAnswers.empty())
        return {};
    const QString answer = folderAnswers.front();
    folderAnswers.pop_front();
    return answer;
}

bool RecordingShellServices::copyOver(const QString& source, const QString& target)
{
    calls_ << Call{Op::CopyOver, source, target, {}};
    // copyFileOver gets no error pointer here, so only true or false comes back.
    return performCopies ? copyFileOver(source, target) : copyResult;
}

bool RecordingShellServices::restartProgram()
{
    calls_ << Call{Op::RestartProgram, {}, {}, {}};
    return startResult;
}

bool RecordingShellServices::fileExists(const QString& path)
{
    calls_ << Call{Op::FileExists, path, {}, {}};
    // An override wins over the disk: a path set to false reads as missing even where the file
    // exists.
    if (files_.contains(path))
        return files_.value(path);
    const QFileInfo info(path);
    // A folder under that name does not count as a file.
    return info.exists() && !info.isDir();
}

bool RecordingShellServices::folderExists(const QString& path)
{
    calls_ << Call{Op::FolderExists, path, {}, {}};
    if (folders_.contains(path))
        return folders_.value(path);
    // An empty path is never a folder.
    return !path.isEmpty() && QFileInfo(path).isDir();
}

void RecordingShellServices::copyToClipboard(const QString& text)
{
    calls_ << Call{Op::CopyToClipboard, text, {}, {}};
}

} // namespace bc
