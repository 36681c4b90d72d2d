/*
 * Records every prompt as a Call and answers the questions and file dialogs from the front of the
 * answers and fileAnswers queues. A prompt met with an empty queue gets a default answer (No,
 * Cancel or no file) and its call is marked unscripted, which allScripted then reports. Messages
 * only record their text; texts lists the texts of all calls but the file dialogs, and callsOf
 * picks the calls of one kind, both in the order they came.
 */
#include "ScriptedUserPrompts.h"

#include <QStringList>

namespace bc {

QList<ScriptedUserPrompts::Call> ScriptedUserPrompts::callsOf(Kind kind) const
{
    QList<Call> out;
    for (const Call& c : calls_) {
        if (c.kind == kind)
            out << c;
    }
    return out;
}

QStringList ScriptedUserPrompts::texts() const
{
    QStringList out;
    for (const Call& c : calls_) {
        // File dialog calls carry a request instead of a text, so they are left out.
        if (c.kind != Kind::OpenFile && c.kind != Kind::SaveFile)
            out << c.text;
    }
    return out;
}

bool ScriptedUserPrompts::allScripted() const
{
    for (const Call& c : calls_) {
        // One question answered by default is enough for false; with no calls recorded the answer
        // is true.
        if (!c.scripted)
            return false;
    }
    return true;
}

void ScriptedUserPrompts::plain(const QString& text) { calls_ << Call{Kind::Plain, text, {}}; }

void ScriptedUserPrompts::information(const QString& text)
{
    calls_ << Call{Kind::Information, text, {}};
}

void ScriptedUserPrompts::warning(const QString& text) { calls_ << Call{Kind::Warning, text, {}}; }

void ScriptedUserPrompts::error(const QString& text) { calls_ << Call{Kind::Error, text, {}}; }

bool ScriptedUserPrompts::askYesNo(const QString& text)
{
    return nextYesNo(Kind::YesNo, text);
}

bool ScriptedUserPrompts::askYesNoInformation(const QString& text)
{
    return nextYesNo(Kind::YesNoInformation, text);
}

bool ScriptedUserPrompts::nextYesNo(Kind kind, const QString& text)
{
    Call call{kind, text, {}};
    // A scripted Cancel or Ok to a Yes/No question reads as No.
    if (answers.empty()) {
        // With nothing queued the answer is No and the call counts as unscripted.
        call.answer = PromptAnswer::No;
        call.scripted = false;
    } else {
        call.answer = answers.front() == PromptAnswer::Yes ? PromptAnswer::Yes : PromptAnswer::No;
        answers.pop_front();
    }
    calls_ << call;
    return call.answer == PromptAnswer::Yes;
}

PromptAnswer ScriptedUserPrompts::askYesNoCancel(const QString& text)
{
    Call call{Kind::YesNoCancel, text, {}};
    if (answers.empty()) {
        // With nothing queued the answer is Cancel and the call counts as unscripted.
        call.answer = PromptAnswer::Cancel;
        call.scripted = false;
    } else {
        // Ok is no choice in a Yes/No/Cancel question and reads as Cancel; Yes, No and Cancel pass
        // as queued.
        call.answer = answers.front() == PromptAnswer::Ok ? PromptAnswer::Cancel : answers.front();
        answers.pop_front();
    }
    calls_ << call;
    return call.answer;
}

QString ScriptedUserPrompts::nextFile(Kind kind, const FileDialogRequest& request)
{
    Call call{kind, {}, request};
    if (fileAnswers.empty()) {
        // With no file queued the answer stays empty, as a cancelled dialog, and the call counts
        // as unscripted.
        call.scripted = false;
    } else {
        call.fileAnswer = fileAnswers.front();
        fileAnswers.pop_front();
    }
    calls_ << call;
    return call.fileAnswer;
}

QString ScriptedUserPrompts::openFile(const FileDialogRequest& request)
{
    // Open and save dialogs share the fileAnswers queue, so their answers must be queued in the
    // order the dialogs come, whichever kind each is.
    return nextFile(Kind::OpenFile, request);
}

QString ScriptedUserPrompts::saveFile(const FileDialogRequest& request)
{
    return nextFile(Kind::SaveFile, request);
}

} // namespace bc
