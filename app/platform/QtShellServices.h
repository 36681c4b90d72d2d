#pragma once
// The real ShellServices: the desktop's openers (each asked only when the
// desktop has a program for what it opens), QProcess with argument vectors,
// the Qt folder dialog, the clipboard.

#include "ShellServices.h"

class QWidget;

namespace bc {

class QtShellServices : public ShellServices {
public:
    // `owner` parents the folder dialog; it may be set later.
    explicit QtShellServices(QWidget* owner = nullptr) : owner_(owner) {}
    void setOwner(QWidget* owner) { owner_ = owner; }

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
    QWidget* owner_ = nullptr;
};

} // namespace bc
