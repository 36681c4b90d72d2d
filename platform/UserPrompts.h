#pragma once
// Every message box and file dialog of the program goes through UserPrompts:
// a plain OK box, information, warning and error boxes, Yes/No and
// Yes/No/Cancel questions, and the open-file and save-file dialogs. Boxes
// carry the application title as caption.
//
// QtUserPrompts (app/platform) shows real Qt dialogs; ScriptedUserPrompts
// answers from a script in tests.

#include <QString>
#include <utility>


namespace bc {

enum class PromptAnswer { Ok, Yes, No, Cancel };

struct FileDialogRequest {
    QString filter;     // Windows notation, "PNG|*.PNG"; see qtFileFilter()
    QString folder;     // folder shown first; empty: the platform's choice
    QString fileName;   // proposed name; empty: none
    QString caption;    // empty: the application title
};

class UserPrompts {
public:
    virtual ~UserPrompts() = default;

    virtual void plain(const QString& text) = 0;         // OK button, no icon
    virtual void information(const QString& text) = 0;
    virtual void warning(const QString& text) = 0;
    virtual void error(const QString& text) = 0;
    // True for Yes. Closing the box counts as No.
    virtual bool askYesNo(const QString& text) = 0;
    // The same question with the information icon, for offers rather than
    // confirmations.
    virtual bool askYesNoInformation(const QString& text) = 0;
    // Yes, No or Cancel. Closing the box counts as Cancel.
    virtual PromptAnswer askYesNoCancel(const QString& text) = 0;
    // The chosen file's path, or the empty text when the user cancels.
    virtual QString openFile(const FileDialogRequest& request) = 0;
    virtual QString saveFile(const FileDialogRequest& request) = 0;
};

} // namespace bc
