#pragma once
// A batch host without a window: it keeps the data and title fields, the
// design and the code type as plain values and answers the run's questions
// from settings given up front. barcode-cli and the tests build on it; they
// override what they want to show or script.

#include "BatchHost.h"
#include "RecordingShellServices.h"
#include "ScriptedUserPrompts.h"

#include <QStringList>

namespace bc {

class HeadlessBatchHost : public BatchHost {
public:
    // The answer to the EAN-13 length question (data longer than 13
    // characters while EAN-13 is selected).
    enum class LongEan13 {
        Cut,             // "No": keep the first 13 characters
        SwitchToCode128, // "Yes": the run goes on as CODE-128
    };

    struct Message {
        enum class Kind { Plain, Information, Warning, Error, Question } kind;
        QString text;
    };

    HeadlessBatchHost(LabelSettings design, BatchRunSetup setup);
    HeadlessBatchHost(const HeadlessBatchHost&) = delete;
    HeadlessBatchHost& operator=(const HeadlessBatchHost&) = delete;

    // Folder the chooser "returns"; empty means the user cancelled.
    QString chosenFolder;
    // The answer to the completion question.
    bool openFolderAnswer = false;
    LongEan13 longEan13 = LongEan13::Cut;

    // What the run said, in order; the folders it opened.
    std::vector<Message> messages;
    QStringList shownFolders;
    int defaultFolderDialogs = 0;
    // Validation texts the run had shown in the error line.
    QStringList errorLines;
    // The progress as the window would show it.
    int progressMaximum = 0;
    int progressDone = 0;
    QString progressText;

    const LabelSettings& design() const { return design_; }
    LabelSettings& design() { return design_; }
    BatchRunSetup& setup() { return setup_; }
    const QString& dataField() const { return design_.memo1; }
    const QString& titleField() const { return design_.edt_note; }

    BatchRunSetup readSetup() override { return setup_; }
    void quantityNormalised(const QString& quantity) override { setup_.source.quantity = quantity; }
    void applyCodeType() override;
    int currentSymbology() override { return symbology_; }
    QString placeData(const QString& data) override;
    void placeTitle(const QString& title) override { design_.edt_note = title; }
    QString titleText() override { return design_.edt_note; }
    LabelSettings labelSettings() override { return design_; }
    bool validate(const QString& trimmedData) override;
    void reflect(const LabelOutcome& outcome, const LabelSettings& settings) override;

    UserPrompts& prompts() override { return prompts_; }
    ShellServices& shell() override { return shell_; }
    void openDefaultFolderDialog() override { ++defaultFolderDialogs; }

    // Said as a warning (barcode-cli prints it).
    void recordProblem(int record, const QString& name, const QString& text) override;

    void progressStart(int maximum) override;
    void progress(int done, const QString& text) override;
    void letEventsRun() override {}

protected:
    // Every message passes here; hosts that print override it.
    virtual void say(Message::Kind kind, const QString& text) { messages.push_back({kind, text}); }

private:
    // Boxes become messages (through say()); the completion question is
    // answered with openFolderAnswer. The dialogs no run opens answer as
    // cancelled.
    class Prompts : public ScriptedUserPrompts {
    public:
        explicit Prompts(HeadlessBatchHost& host) : host_(host) {}
        void plain(const QString& text) override { host_.say(Message::Kind::Plain, text); }
        void information(const QString& text) override { host_.say(Message::Kind::Information, text); }
        void warning(const QString& text) override { host_.say(Message::Kind::Warning, text); }
        void error(const QString& text) override { host_.say(Message::Kind::Error, text); }
        bool askYesNoInformation(const QString& text) override;

    private:
        HeadlessBatchHost& host_;
    };

    // The folder chooser answers chosenFolder; folders shown are noted in
    // shownFolders. Nothing is opened or started.
    class Shell : public RecordingShellServices {
    public:
        explicit Shell(HeadlessBatchHost& host) : host_(host) {}
        QString chooseFolder(const QString& caption, const QString& startFolder = {}) override;
        bool showFolder(const QString& folder) override;

    private:
        HeadlessBatchHost& host_;
    };

    Prompts prompts_{*this};
    Shell shell_{*this};
    LabelSettings design_;
    BatchRunSetup setup_;
    int symbology_ = 0;
};

} // namespace bc
