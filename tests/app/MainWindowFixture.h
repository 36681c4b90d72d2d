#pragma once
// A real main window over a program folder of its own: the factory settings
// database the build wrote, the icons, an empty bk/ and a link to the zint
// program. Message boxes and file dialogs answer from a script; shell calls
// are recorded, and started programs run to their end so their files exist
// when the test looks.

#include "ColorFile.h"
#include "RecordingPrinterBackend.h"
#include "RecordingShellServices.h"
#include "ScriptedUserPrompts.h"
#include "TfrmMain.h"
#include "Tfrm_Print_config.h"
#include "WidgetWaits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace bctest {

// Copies what ships beside the executable into a fresh folder. The settings
// databases are the tests' own factory copies: the program folder's
// config.mdb is whatever the last ./run left there.
class ProgramFolder {
public:
    explicit ProgramFolder(bool withConfig = true)
    {
        const QDir shipped(QStringLiteral(BARCODE_PROGRAM_DIR));
        const QDir factory(QStringLiteral(BARCODE_FACTORY_DIR));
        QDir target(dir_.path());
        target.mkpath(QStringLiteral("ico"));
        target.mkpath(QStringLiteral("bk"));
        if (withConfig)
            QFile::copy(factory.filePath(QStringLiteral("config.mdb")), target.filePath(QStringLiteral("config.mdb")));
        QFile::copy(factory.filePath(QStringLiteral("ico/config_o.mdb")), target.filePath(QStringLiteral("ico/config_o.mdb")));
        for (const char* name : {"ico/aw.gif", "ico/barcode.ico"})
            QFile::copy(shipped.filePath(QLatin1String(name)), target.filePath(QLatin1String(name)));
        const QString zint = QStandardPaths::findExecutable(QStringLiteral("zint"));
        if (!zint.isEmpty())
            QFile::link(zint, target.filePath(QStringLiteral("zint")));
    }

    QString path() const { return dir_.path() + QLatin1Char('/'); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    QStringList backups() const
    {
        return QDir(dir_.filePath(QStringLiteral("bk"))).entryList(QDir::Files);
    }

private:
    QTemporaryDir dir_;
};

// Runs what the program would start detached, waiting for it, so the files
// it writes are there when the test checks; programs run to their end really
// run too.
class RunningShell : public bc::RecordingShellServices {
public:
    RunningShell() { performRuns = true; }
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        RecordingShellServices::startDetached(program, arguments);
        QProcess p;
        p.start(program, arguments);
        if (!p.waitForFinished(60000))
            return false;
        return p.exitStatus() == QProcess::NormalExit;
    }
};

// Creates the windows over `folder` as the program does and runs the first
// settings load at once instead of waiting for its timer.
inline void openMainWindow(std::unique_ptr<bc::TfrmMain>& window, const ProgramFolder& folder,
                           bc::UserPrompts& prompts, bc::ShellServices& shell, bc::PrinterBackend& printers)
{
    bc::MainWindowOptions options;
    options.programDir = folder.path();
    options.prompts = &prompts;
    options.shell = &shell;
    options.printers = &printers;
    window = std::make_unique<bc::TfrmMain>(options);
    window->createSecondaryWindows();
    window->printConfig()->Timer_configload->stop();
    // The spooler's printers, which come on a thread of their own, are in
    // the list before the settings choose among them.
    const QDeadlineTimer listed(20000);
    while (window->printConfig()->printerListPending() && !listed.hasExpired())
        QTest::qWait(10);
    ASSERT_FALSE(window->printConfig()->printerListPending()) << "the spooler did not list its printers";
    window->LoadSettings();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

inline void closeMainWindow(std::unique_ptr<bc::TfrmMain>& window)
{
    if (window) {
        window->closeWithoutSaving();
        window.reset();
    }
}

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override { open(); }
    void TearDown() override { closeWindow(); }

    void open() { openMainWindow(window, folder, prompts, shell, printers); }
    void closeWindow() { closeMainWindow(window); }

    bc::MainForm& ui() { return window->form(); }
    bc::Session& session() { return window->session(); }

    // Types into the data field and presses Enter there.
    void previewWith(int codeIndex, const QString& data)
    {
        ui().cb_codetype->setCurrentIndex(codeIndex);
        ui().memo1->setText(data);
        pressEnterInData();
    }
    void pressEnterInData()
    {
        ui().memo1->setFocus();
        QTest::keyClick(ui().memo1, Qt::Key_Return);
    }
    // Custom image size: the size fields are editable.
    void customSize(const QString& w, const QString& h)
    {
        ui().cb_ratio->setCurrentIndex(1);
        window->cb_ratioChange();
        ui().edt_w->setText(w);
        ui().edt_h->setText(h);
    }

    bool errorLineShown() { return !ui().lb_error->isHidden(); }

    ProgramFolder folder;
    bc::ScriptedUserPrompts prompts;
    RunningShell shell;
    // No printer is installed unless a test installs one.
    bc::RecordingPrinterBackend printers;
    std::unique_ptr<bc::TfrmMain> window;
    // Answers the next modal dialog a test expects.
    ModalAnswer modal;
};

} // namespace bctest
