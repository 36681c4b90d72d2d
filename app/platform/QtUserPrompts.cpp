/*
 * Shows modal Qt message boxes and file dialogs, each captioned with the stored title and parented
 * to the owner widget. All the message methods go through showBox, which fixes plain-text
 * rendering and the button returned by Escape. Questions map the pressed button to bool or
 * PromptAnswer. Both file methods go through runFileDialog, which returns one chosen path, or an
 * empty string when the user cancels.
 */
#include "QtUserPrompts.h"

#include "FileFilter.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace bc {

namespace {

int showBox(QWidget* owner, const QString& title, QMessageBox::Icon icon, const QString& text,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton escape)
{
    // Built on the stack and run with exec(), so the call blocks until the box closes and returns
    // the pressed standard button.
    QMessageBox box(icon, title, text, buttons, owner);
    // Texts carry user data (file names, data texts); never read them as markup.
    box.setTextFormat(Qt::PlainText);
    // Escape and the window's close button return this button: No for askYesNo and
    // askYesNoInformation, Cancel for askYesNoCancel.
    box.setEscapeButton(escape);
    return box.exec();
}

QString runFileDialog(QWidget* owner, const QString& title, const FileDialogRequest& request,
                      QFileDialog::AcceptMode mode)
{
    // A caption in the request replaces the window title; an empty one keeps the title.
    QFileDialog dialog(owner, request.caption.isEmpty() ? title : request.caption);
    dialog.setAcceptMode(mode);
    // Open dialogs accept only an existing file; save dialogs accept any name, including one not
    // yet present.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                        : QFileDialog::AnyFile);
    // The descriptions read as on the original dialogs; the patterns still filter.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    const QString filter = qtFileFilter(request.filter);
    // With an empty converted filter the dialog keeps Qt's default filter.
    if (!filter.isEmpty())
        dialog.setNameFilter(filter);
    if (!request.folder.isEmpty())
        dialog.setDirectory(request.folder);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    // Only the first selected path is returned, even though selectedFiles returns a list.
    return chosen.isEmpty() ? QString() : chosen.constFirst();
}

} // namespace

void QtUserPrompts::plain(const QString& text)
{
    showBox(owner_, title_, QMessageBox::NoIcon, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtUserPrompts::information(const QString& text)
{
    showBox(owner_, title_, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtUserPrompts::warning(const QString& text)
{
    showBox(owner_, title_, QMessageBox::Warning, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtUserPrompts::error(const QString& text)
{
    showBox(owner_, title_, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtUserPrompts::askYesNo(const QString& text)
{
    return showBox(owner_, title_, QMessageBox::Question, text,
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

bool QtUserPrompts::askYesNoInformation(const QString& text)
{
    return showBox(owner_, title_, QMessageBox::Information, text,
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

PromptAnswer QtUserPrompts::askYesNoCancel(const QString& text)
{
    switch (showBox(owner_, title_, QMessageBox::Question, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    QMessageBox::Cancel)) {
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    // Cancel, Escape and any other result all become Cancel.
    default: return PromptAnswer::Cancel;
    }
}

QString QtUserPrompts::openFile(const FileDialogRequest& request)
{
    return runFileDialog(owner_, title_, request, QFileDialog::AcceptOpen);
}

QString QtUserPrompts::saveFile(const FileDialogRequest& request)
{
    return runFileDialog(owner_, title_, request, QFileDialog::AcceptSave);
}

} // namespace bc
