#pragma once
// A ShellServices for tests: records every call with its texts and opens,
// starts and restarts nothing. File existence and copies go to the real file
// system unless a test overrides them, so code that copies and checks files
// can be tested for real without starting programs or opening windows.

#include "ShellServices.h"

#include <QHash>
#include <QList>
#include <deque>

namespace bc {

class RecordingShellServices : public ShellServices {
public:
    enum class Op { OpenDocument, OpenAddress, ShowFolder, StartDetached, RunProgram, ChooseFolder, CopyOver,
                    RestartProgram, FileExists, FolderExists, CopyToClipboard };

    struct Call {
        Op op;
        QString text;            // path, address, folder, program, caption or source
        QString second;          // copy target, start folder of the folder dialog
        QStringList arguments;   // StartDetached, RunProgram
    };

    // Answers of the folder dialog, in order; an empty queue answers as a
    // cancel (the empty text).
    std::deque<QString> folderAnswers;
    // What the opening and starting operations report.
    bool openResult = true;
    bool startResult = true;
    // Programs run to their end really run unless switched off; then
    // startResult is reported.
    bool performRuns = false;
    // Copies really happen unless switched off; then copyResult is reported.
    bool performCopies = true;
    bool copyResult = true;

    // Existence answers that replace the file system's for these paths.
    void setFileExists(const QString& path, bool exists) { files_.insert(path, exists); }
    void setFolderExists(const QString& path, bool exists) { folders_.insert(path, exists); }

    const QList<Call>& calls() const { return calls_; }
    QList<Call> callsOf(Op op) const;
    void clear() { calls_.clear(); }

    bool openDocument(const QString& path) override;
    bool openAddress(const QString& address) override;
    bool showFolder(const QString& folder) override;
    bool startDetached(const QString& program, const QStringList& arguments) override;
    ProgramRun runProgram(const QString& program, const QStringList& arguments) override;
    QString chooseFolder(const QString& caption, const QString& startFolder = {}) override;
    bool copyOver(const QString& source, const QString& target) override;
    bool restartProgram() override;
    bool fileExists(const QString& path) override;
    bool folderExists(const QString& path) override;
    void copyToClipboard(const QString& text) override;

private:
    QList<Call> calls_;
    QHash<QString, bool> files_;
    QHash<QString, bool> folders_;
};

} // namespace bc
