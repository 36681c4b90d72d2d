#pragma once
// The real UserPrompts: Qt message boxes and file dialogs.

#include "UserPrompts.h"

#include <QString>
#include <utility>

class QWidget;

namespace bc {

class QtUserPrompts : public UserPrompts {
public:
    // `title` is the main window's title, the caption of every box. `owner`
    // parents the boxes; it may be set later.
    explicit QtUserPrompts(QString title, QWidget* owner = nullptr)
        : title_(std::move(title)), owner_(owner) {}
    void setOwner(QWidget* owner) { owner_ = owner; }
    void setTitle(const QString& title) { title_ = title; }
    const QString& title() const { return title_; }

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
    QString title_;
    QWidget* owner_ = nullptr;
};

} // namespace bc
