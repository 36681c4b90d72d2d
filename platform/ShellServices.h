#pragma once
// The desktop shell and file operations the program calls on: opening
// documents, addresses and folders, starting programs, the folder dialog,
// copying a file over another, restarting the program, existence tests.
//
// Callers go through the interface; QtShellServices (app/platform) is the
// real one and RecordingShellServices stands in for it in tests.
// Outcomes are returned for tests and for callers that care; the program
// itself mostly goes on whatever happens.

#include "FileCopy.h"
#include "ProgramRunner.h"

#include <QString>
#include <QStringList>


namespace bc {

class ShellServices {
public:
    virtual ~ShellServices() = default;

    // A file (a template, a sheet preview) in the desktop's default viewer;
    // false when the file is missing or no program could be found to open it
    // (the desktop names none for its kind: the opener would show nothing).
    virtual bool openDocument(const QString& path) = 0;
    // A web or mail address in the default browser or mail program, a local
    // page (file: address) in the program for its kind; false as above.
    virtual bool openAddress(const QString& address) = 0;
    // A folder in the desktop's file manager; false as above.
    virtual bool showFolder(const QString& folder) = 0;
    // Starts `program` with an argument vector, detached: no shell, no window
    // of ours, not waited for.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
    // Starts `program` with an argument vector and waits for it to end
    // (the zint encoder, whose file is reported as written afterwards):
    // its exit status and what it said.
    virtual ProgramRun runProgram(const QString& program, const QStringList& arguments) = 0;
    // Modal folder dialog with `caption`; the chosen folder, or the empty
    // text when the user cancels.
    virtual QString chooseFolder(const QString& caption, const QString& startFolder = {}) = 0;
    // Copies `source` over `target`, replacing an existing target. The target
    // is replaced whole or not at all; a missing source or a target that may
    // not be written gives false.
    virtual bool copyOver(const QString& source, const QString& target) = 0;
    // Starts a new instance of the running program; the caller then ends
    // this one.
    virtual bool restartProgram() = 0;
    virtual bool fileExists(const QString& path) = 0;
    virtual bool folderExists(const QString& path) = 0;
    // Puts `text` on the clipboard, for the user to paste where an opener
    // failed.
    virtual void copyToClipboard(const QString& text) = 0;
};

class UserPrompts;

// Opens a file, or with `folder` a folder, the desktop's way. Where that
// fails (no program for it on the desktop, a file gone), one information
// box tells the user where the file or folder is, and the place is put on
// the clipboard, so the command is never silent.
void openOrTellWhere(ShellServices& shell, UserPrompts& prompts, const QString& path, bool folder);

// The same for an address: a help page (a file: address) or a web address.
void openAddressOrTellWhere(ShellServices& shell, UserPrompts& prompts, const QString& address);

// Said after the place in those boxes.
inline constexpr const char* kCopiedToClipboard = "（已复制到剪贴板）";

} // namespace bc
