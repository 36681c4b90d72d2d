#pragma once
// A UserPrompts for tests: records every box and dialog with its texts and
// answers from queues. An empty queue gives the cautious answer (No for
// Yes/No, Cancel for Yes/No/Cancel, a cancelled file dialog) and marks the
// call as unscripted, so a test sees a question it did not expect.

#include "UserPrompts.h"

#include <QList>
#include <deque>

namespace bc {

class ScriptedUserPrompts : public UserPrompts {
public:
    enum class Kind { Plain, Information, Warning, Error, YesNo, YesNoInformation, YesNoCancel, OpenFile, SaveFile };

    struct Call {
        Kind kind;
        QString text;                 // message text (boxes and questions)
        FileDialogRequest request;    // file dialogs
        PromptAnswer answer = PromptAnswer::Ok;   // what the question was answered
        QString fileAnswer;           // what the file dialog returned
        bool scripted = true;         // false when the queue was empty
    };

    // Answers for askYesNo (Yes or No) and askYesNoCancel, in asking order;
    // both kinds of question take from this one queue.
    std::deque<PromptAnswer> answers;
    // Paths returned by the file dialogs in order; an empty text is a cancel.
    std::deque<QString> fileAnswers;

    const QList<Call>& calls() const { return calls_; }
    QList<Call> callsOf(Kind kind) const;
    // Texts of every box and question, in order.
    QStringList texts() const;
    bool allScripted() const;
    void clear() { calls_.clear(); }

    void plain(const QString& text) override;
    void information(const QString& text) override;
    void warning(const QString& text) override;
    void error(const QString& text) override;
    bool askYesNo(const QString& text) override;
    bool askYesNoInformation(const QString& text) override;
    PromptAnswer askYesNoCancel(const QString& text) override;
    QString openFile(const FileDialogRequest& request) override;
    QString saveFile(const FileDialogRequest& request) override;

private:
    QString nextFile(Kind kind, const FileDialogRequest& request);
    bool nextYesNo(Kind kind, const QString& text);
    QList<Call> calls_;
};

} // namespace bc
