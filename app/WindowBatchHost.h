#pragma once
// The main window as the host of a batch run or a print job: the fields are
// the window's own controls, the questions its message boxes.

#include "BatchHost.h"
#include "LabelOutput.h"
#include "MainForm.h"
#include "ShellServices.h"
#include "TfrmFolder.h"
#include "TfrmMain.h"
#include "UserPrompts.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

namespace bc {

class WindowBatchHost : public BatchHost {
public:
    explicit WindowBatchHost(TfrmMain& w) : w_(w), f_(w.form()) {}

    BatchRunSetup readSetup() override { return w_.batchSetup(); }
    void quantityNormalised(const QString& quantity) override { f_.edt_qty->setText(quantity); }
    void applyCodeType() override { w_.cb_codetypeChange(); }
    int currentSymbology() override { return w_.session().current_symbology; }

    QString placeData(const QString& data) override
    {
        w_.placeData(data);   // runs Memo1Change, and with it the EAN-13 question
        return f_.memo1->text();
    }
    void placeTitle(const QString& title) override { f_.edt_note->setText(title); }
    QString titleText() override { return f_.edt_note->text(); }
    LabelSettings labelSettings() override { return w_.readLabelSettings(); }
    bool validate(const QString& trimmedData) override { return w_.flag_error(trimmedData); }
    void reflect(const LabelOutcome& outcome, const LabelSettings& settings) override
    {
        w_.reflectLabel(outcome, settings);
    }
    // In the error line, as a broken rule is: the run goes on.
    void recordProblem(int record, const QString& name, const QString& text) override
    {
        (void)record;
        (void)name;
        f_.lb_error->setText(text);
        f_.lb_error->show();
    }

    UserPrompts& prompts() override { return w_.prompts(); }
    ShellServices& shell() override { return w_.shell(); }
    void openDefaultFolderDialog() override
    {
        if (TfrmFolder* folder = w_.folderDialog())
            folder->exec();
    }

    void progressStart(int maximum) override
    {
        f_.ProgressBar1->setRange(0, maximum);
        f_.ProgressBar1->setValue(0);
    }
    void progress(int done, const QString& text) override
    {
        f_.ProgressBar1->setValue(done);
        f_.lb_progress->setText(text);
    }
    void letEventsRun() override { QCoreApplication::processEvents(); }

private:
    TfrmMain& w_;
    MainForm& f_;
};

} // namespace bc
