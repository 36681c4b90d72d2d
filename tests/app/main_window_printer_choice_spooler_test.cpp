// The window and barcode-cli print the same page from the same settings
// database when it names no printer, or one not installed, on a spooler of the test's own with
// printers of two resolutions: both take the printer the window's list
// selects for such a name (the last one listed), so the label has that
// printer's size in dots in both. The pages the spooler's queue wrote are
// rendered at the printer's resolution and compared pixel for pixel.

#include "CliRunner.h"
#include "CupsPrinterBackend.h"
#include "MainWindowFixture.h"
#include "SettingsStore.h"
#include "SpoolerQueues.h"

#include <QComboBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>

#include <cstdlib>
#include <optional>
#include <tuple>

namespace {

using printtest::TestSpooler;

struct Queue {
    const char* name;
    const char* ppd;
    int dpi;
};

struct Order {
    const char* what;
    std::vector<Queue> queues;
};

void PrintTo(const Order& order, std::ostream* os) { *os << order.what; }

class PrinterChoice : public ::testing::TestWithParam<std::tuple<Order, const char*>> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        spooler = TestSpooler(dir.path());
        QString err;
        ASSERT_TRUE(spooler.start(false, &err)) << err.toStdString();
        started = true;
        for (const Queue& q : order().queues)
            ASSERT_TRUE(spooler.addQueue(QString::fromLatin1(q.name), &err, QString::fromLatin1(q.ppd)))
                << err.toStdString();
        onSpooler.emplace(spooler);
        printers.emplace();
    }
    void TearDown() override
    {
        bctest::closeMainWindow(window);
        printers.reset();
        onSpooler.reset();
        if (started)
            spooler.stop();
    }

    QString db() const { return folder.file(QStringLiteral("config.mdb")); }
    static const Order& order() { return std::get<0>(GetParam()); }
    static QString stored() { return QString::fromLatin1(std::get<1>(GetParam())); }

    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/bcchoice-XXXXXX")};
    TestSpooler spooler;
    bool started = false;
    std::optional<printtest::ProcessOnSpooler> onSpooler;
    std::optional<bc::CupsPrinterBackend> printers;

    bctest::ProgramFolder folder;
    bc::ScriptedUserPrompts prompts;
    bctest::RunningShell shell;
    std::unique_ptr<bc::TfrmMain> window;
};

TEST_P(PrinterChoice, AnEmptyOrUnknownStoredPrinterGivesTheSamePageInTheWindowAndFromTheCommandLine)
{
    const Queue last = order().queues.back();
    const QString lastName = QString::fromLatin1(last.name);

    // The print settings confirmed once (the print commands ask for that),
    // then the stored printer emptied again, as the factory settings have
    // it, or one that is not installed stored.
    ASSERT_NO_FATAL_FAILURE(bctest::openMainWindow(window, folder, prompts, shell, *printers));
    window->printConfig()->btn_OKClick();
    window->SaveSettings();
    bctest::closeMainWindow(window);
    bc::LoadResult loaded = bc::loadSettings(db());
    ASSERT_EQ(loaded.outcome, bc::LoadOutcome::Read);
    loaded.values[QStringLiteral("cb_printers")] = stored();
    ASSERT_TRUE(bc::saveSettings(db(), loaded.values));

    // The window over it: the list selects the last printer.
    ASSERT_NO_FATAL_FAILURE(bctest::openMainWindow(window, folder, prompts, shell, *printers));
    EXPECT_EQ(window->printConfig()->cb_printers->currentText(), lastName);
    window->btn_createClick();
    window->form().edt_copys->setText(QStringLiteral("1"));
    window->form().btn_print_v->click();
    const QStringList windowJobs = spooler.waitForJobFiles(lastName, 1);
    ASSERT_EQ(windowJobs.size(), 1) << "the window printed elsewhere: " << prompts.texts().join(u" | ").toStdString();
    bctest::closeMainWindow(window);

    // barcode-cli over the same database and spooler.
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), spooler.socket());
    cli.setProcessEnvironment(env);
    cli.start(bctest::cliProgram(),
              {QStringLiteral("print"), QStringLiteral("--settings"), db(), QStringLiteral("--copies"), QStringLiteral("1")});
    const bctest::CliRun run = bctest::finishCli(cli);
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QStringList jobs = spooler.waitForJobFiles(lastName, 2);
    ASSERT_EQ(jobs.size(), 2) << "barcode-cli printed elsewhere: " << run.err.toStdString();
    if (!stored().isEmpty()) {
        EXPECT_TRUE(run.err.contains(QString::fromUtf8("设置里保存的打印机“%1”没有安装，改用“%2”").arg(stored(), lastName)))
            << run.err.toStdString();
    }
    for (const Queue& q : order().queues) {
        if (q.name != last.name)
            EXPECT_TRUE(spooler.jobFiles(QString::fromLatin1(q.name)).isEmpty()) << q.name;
    }

    const QImage windowPage = printtest::rasterise(jobs.at(0), last.dpi);
    const QImage cliPage = printtest::rasterise(jobs.at(1), last.dpi);
    ASSERT_FALSE(windowPage.isNull());
    // The 50 x 30 mm paper at the last printer's resolution (the label is
    // 591 x 355 or 400 x 240 dots; rendering the page's fraction of a dot
    // may add a column).
    const QSize label = last.dpi == 300 ? QSize(591, 355) : QSize(400, 240);
    EXPECT_EQ(windowPage.height(), label.height());
    EXPECT_LE(std::abs(windowPage.width() - label.width()), 1) << windowPage.width();
    EXPECT_EQ(printtest::pageSizeMm(jobs.at(1)), printtest::pageSizeMm(jobs.at(0)));
    EXPECT_EQ(cliPage, windowPage) << "barcode-cli printed another page than the window";
    EXPECT_EQ(printtest::embeddedImages(jobs.at(1)), printtest::embeddedImages(jobs.at(0)));
}

INSTANTIATE_TEST_SUITE_P(
    Spoolers, PrinterChoice,
    ::testing::Combine(
        ::testing::Values(Order{"Label203_Label300", {{"Label203", "label203.ppd", 203}, {"Label300", "label300.ppd", 300}}},
                          Order{"Alpha300_Label203_Zeta203",
                                {{"Alpha300", "label300.ppd", 300},
                                 {"Label203", "label203.ppd", 203},
                                 {"Zeta203", "label203.ppd", 203}}}),
        ::testing::Values("", "Gone")),
    [](const ::testing::TestParamInfo<std::tuple<Order, const char*>>& info) {
        const char* name = std::get<1>(info.param);
        return std::string(std::get<0>(info.param).what) + (*name ? "_stored_" + std::string(name) : "_none_stored");
    });

} // namespace
