// The window and barcode-cli print the same label from the same settings:
// the print settings confirmed in the real window (after a start without a
// printer, so the font sizes follow the paper), the settings saved, one copy
// printed; then barcode-cli print over that database, and the window started
// again over it. All three go to PDF files through the same printer code, and
// the label pictures in them are compared pixel for pixel.

#include "CliRunner.h"
#include "Decoders.h"
#include "LabelSettingsRow.h"
#include "SettingsStore.h"
#include "MainWindowFixture.h"
#include "PdfPrinterBackend.h"
#include "SymbologyTable.h"

#include <QComboBox>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>

namespace {

// A PDF printer that the system lists only once it is switched on.
class LatePdfPrinter : public bc::PdfPrinterBackend {
public:
    LatePdfPrinter(const QString& folder, const QString& name) : PdfPrinterBackend(folder, {203, 203}, name) {}
    bool on = false;
    QStringList printers() override { return on ? PdfPrinterBackend::printers() : QStringList(); }
};

// The printed page as the 203-dpi printer puts it on paper: the PDF keeps
// a label in bands, so the page is rendered rather than its images pulled
// out.
QImage embeddedLabel(const QString& pdf, const QString& scratch)
{
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("203"), QStringLiteral("-aa"), QStringLiteral("no"),
             QStringLiteral("-aaVector"), QStringLiteral("no"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), pdf, scratch});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QImage(scratch + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB888);
}

const QString kPrinter = QStringLiteral("Roll-203");

class WindowAndCliPrint : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(out.isValid()); }
    void TearDown() override { bctest::closeMainWindow(window); }

    void open(LatePdfPrinter& printer) { bctest::openMainWindow(window, folder, prompts, shell, printer); }
    bc::MainForm& ui() { return window->form(); }

    // One copy of the current design through the window's print command.
    QString printOneCopy(LatePdfPrinter& printer)
    {
        ui().edt_copys->setText(QStringLiteral("1"));
        ui().btn_print_v->click();
        EXPECT_EQ(printer.documents().size(), 1) << prompts.texts().join(u" | ").toStdString();
        return printer.documents().isEmpty() ? QString() : printer.documents().constFirst();
    }

    bctest::ProgramFolder folder;
    bc::ScriptedUserPrompts prompts;
    bctest::RunningShell shell;
    QTemporaryDir out;
    std::unique_ptr<bc::TfrmMain> window;
};

TEST_F(WindowAndCliPrint, TheConfirmedDesignPrintsTheSameLabelInTheWindowAndFromTheCommandLine)
{
    // The factory design starts without a printer; then one of 203 dpi is
    // installed and the print settings are confirmed with it.
    LatePdfPrinter first(out.filePath(QStringLiteral("first")), kPrinter);
    QDir().mkpath(out.filePath(QStringLiteral("first")));
    open(first);
    ASSERT_EQ(ui().cb_codetype->currentIndex(), bc::kEan13);
    first.on = true;
    bc::Tfrm_Print_config* config = window->printConfig();
    config->cb_printers->addItem(kPrinter);
    config->cb_printers->setCurrentText(kPrinter);
    config->btn_OKClick();

    // 50 x 30 mm at 203 dpi: the worked design, its fonts at size 20.
    EXPECT_EQ(ui().edt_w->text(), "400");
    EXPECT_EQ(ui().edt_h->text(), "240");
    EXPECT_EQ(ui().edt_left->text(), "31");
    EXPECT_EQ(ui().edt_top->text(), "11");
    EXPECT_EQ(ui().cb_size1->currentText(), "20");
    EXPECT_EQ(ui().cb_size->currentText(), "20");

    window->SaveSettings();
    const QString windowPdf = printOneCopy(first);
    const QImage windowLabel = embeddedLabel(windowPdf, out.filePath(QStringLiteral("window")));
    ASSERT_EQ(windowLabel.size(), QSize(400, 240));
    EXPECT_EQ(bctest::zxingDecode(windowLabel).text, "6971234567895");
    windowLabel.save(QStringLiteral(BARCODE_ARTIFACT_DIR "/window-and-cli-print-window.png"));
    bctest::closeMainWindow(window);

    // barcode-cli over the saved settings, with no spooler to ask.
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), out.filePath(QStringLiteral("no-spooler.sock")));
    cli.setProcessEnvironment(env);
    cli.start(bctest::cliProgram(), {QStringLiteral("print"), QStringLiteral("--settings"),
                                     folder.file(QStringLiteral("config.mdb")), QStringLiteral("--copies"),
                                     QStringLiteral("1"), QStringLiteral("--pdf"),
                                     out.filePath(QStringLiteral("cli/label.pdf")), QStringLiteral("--dpi"),
                                     QStringLiteral("203")});
    const bctest::CliRun run = bctest::finishCli(cli);
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QImage cliLabel =
        embeddedLabel(out.filePath(QStringLiteral("cli/label.pdf")), out.filePath(QStringLiteral("cli-image")));
    cliLabel.save(QStringLiteral(BARCODE_ARTIFACT_DIR "/window-and-cli-print-cli.png"));
    EXPECT_EQ(cliLabel, windowLabel) << "barcode-cli printed another label than the window";

    // The window started again over the same settings, the printer there
    // from the start, prints it once more.
    LatePdfPrinter again(out.filePath(QStringLiteral("again")), kPrinter);
    QDir().mkpath(out.filePath(QStringLiteral("again")));
    again.on = true;
    open(again);
    const QImage againLabel = embeddedLabel(printOneCopy(again), out.filePath(QStringLiteral("again-image")));
    EXPECT_EQ(againLabel, windowLabel) << "the window printed another label after a restart";
}

// A stored font size far too large for the label: 200 on 400 x 240. Each
// program fits it to the label before printing, by its own code (the
// window through its size lists, barcode-cli on the stored texts, before
// it has composed anything); the labels they print must be the same.
TEST_F(WindowAndCliPrint, AStoredFontSizeOfTwoHundredIsFittedAlikeByBoth)
{
    LatePdfPrinter first(out.filePath(QStringLiteral("first")), kPrinter);
    QDir().mkpath(out.filePath(QStringLiteral("first")));
    first.on = true;
    open(first);
    bc::Tfrm_Print_config* config = window->printConfig();
    config->cb_printers->addItem(kPrinter);
    config->cb_printers->setCurrentText(kPrinter);
    config->btn_OKClick();
    ASSERT_EQ(ui().edt_w->text(), "400");
    ASSERT_EQ(ui().edt_h->text(), "240");
    window->SaveSettings();
    bctest::closeMainWindow(window);

    // Size 200 for both texts, and a title, written into the saved settings.
    const QString db = folder.file(QStringLiteral("config.mdb"));
    const bc::LoadResult loaded = bc::loadSettings(db);
    ASSERT_EQ(loaded.outcome, bc::LoadOutcome::Read);
    bc::SettingsRow row = loaded.values;
    bc::LabelSettings design = bc::labelSettingsFromRow(row);
    design.cb_size = QStringLiteral("200");
    design.cb_size1 = QStringLiteral("200");
    design.cb_note = true;
    design.edt_note = QStringLiteral("标题 200");
    bc::writeLabelSettings(design, row);
    ASSERT_TRUE(bc::saveSettings(db, row));
    ASSERT_EQ(bc::labelSettingsFromRow(bc::loadSettings(db).values).cb_size1, QStringLiteral("200"));

    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), out.filePath(QStringLiteral("no-spooler.sock")));
    cli.setProcessEnvironment(env);
    cli.start(bctest::cliProgram(), {QStringLiteral("print"), QStringLiteral("--settings"), db,
                                     QStringLiteral("--copies"), QStringLiteral("1"), QStringLiteral("--pdf"),
                                     out.filePath(QStringLiteral("cli/label.pdf")), QStringLiteral("--dpi"),
                                     QStringLiteral("203")});
    const bctest::CliRun run = bctest::finishCli(cli);
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QImage cliLabel =
        embeddedLabel(out.filePath(QStringLiteral("cli/label.pdf")), out.filePath(QStringLiteral("cli-image")));
    ASSERT_EQ(cliLabel.size(), QSize(400, 240));
    QDir().mkpath(QStringLiteral(BARCODE_ARTIFACT_DIR));
    cliLabel.save(QStringLiteral(BARCODE_ARTIFACT_DIR "/window-and-cli-size-200-cli.png"));

    LatePdfPrinter again(out.filePath(QStringLiteral("again")), kPrinter);
    QDir().mkpath(out.filePath(QStringLiteral("again")));
    again.on = true;
    open(again);
    // The first label the program makes after the settings load, as it does
    // a second after starting.
    window->btn_createClick();
    const QImage windowLabel = embeddedLabel(printOneCopy(again), out.filePath(QStringLiteral("window-image")));
    windowLabel.save(QStringLiteral(BARCODE_ARTIFACT_DIR "/window-and-cli-size-200-window.png"));
    // The window shows the sizes it fitted: far below 200.
    EXPECT_LT(ui().cb_size1->currentText().toInt(), 200);
    EXPECT_LT(ui().cb_size->currentText().toInt(), 200);
    EXPECT_EQ(cliLabel, windowLabel) << "barcode-cli fitted the fonts otherwise than the window";
    EXPECT_EQ(bctest::zxingDecode(cliLabel).text, "6971234567895");
}

} // namespace
