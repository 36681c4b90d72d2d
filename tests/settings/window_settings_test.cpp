// The settings load and save through the real main window and print
// settings dialog: what a fresh window holds, how a load that stops or
// fails part-way leaves the controls, and what the next save writes.

#include "SettingsBinder.h"
#include "SettingsFixture.h"

#include "RecordingShellServices.h"
#include "ScriptedUserPrompts.h"
#include "SymbologyTable.h"
#include "TfrmMain.h"
#include "Tfrm_Print_config.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>

#include <memory>

namespace bc::test {
namespace {

using Kind = ScriptedUserPrompts::Kind;

// A program folder with a settings database of the test's making and a main
// window over it, created as at start-up but without the timed first load.
class WindowSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("bk")));
        ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("ico")));
    }
    void TearDown() override
    {
        if (window)
            window->closeWithoutSaving();
    }

    QString config() const { return configPathIn(tmp.path()); }

    void storeConfig(const SettingsRow& row)
    {
        QFile::remove(config());
        ASSERT_TRUE(createSettingsDatabase(config(), row, databaseKey()));
    }

    void openWindow()
    {
        MainWindowOptions options;
        options.programDir = tmp.path() + QLatin1Char('/');
        options.prompts = &prompts;
        options.shell = &shell;
        options.fontFamilies = {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")};
        window = std::make_unique<TfrmMain>(options);
        window->createSecondaryWindows();
        window->printConfig()->Timer_configload->stop();
    }

    SettingsRow shown() const { return SettingsBinder(window.get(), window->printConfig()).read(); }
    MainForm& ui() { return window->form(); }

    QTemporaryDir tmp;
    ScriptedUserPrompts prompts;
    RecordingShellServices shell;
    std::unique_ptr<TfrmMain> window;
};

// The shipped row is the controls' initial values: loading it into a fresh
// window changes nothing. The printer list is the one exception: its first
// entry cannot be named before the program runs.
TEST_F(WindowSettingsTest, FactoryRowHoldsTheInitialValueOfEveryControl)
{
    openWindow();
    const SettingsRow initial = shown();
    const SettingsRow factory = factorySettingsRow();
    ASSERT_EQ(initial.size(), qsizetype(settingsColumns().size()));
    for (const SettingsColumn& column : settingsColumns()) {
        const QString name = QString::fromLatin1(column.name);
        if (name == QLatin1String("cb_printers"))
            continue;
        EXPECT_EQ(initial.value(name), factory.value(name)) << column.name;
    }
}

// Loading a file that lacks a column stops there: it keeps what it already
// put into the controls, leaves the later ones alone and runs none of the
// dependent handlers; the flag that holds the preview back is cleared all
// the same.
TEST_F(WindowSettingsTest, LoadStoppedByAMissingColumnRefreshesNothing)
{
    storeConfig(factorySettingsRow());
    openWindow();
    window->LoadSettings();
    ASSERT_EQ(window->session().current_symbology, 13);
    ASSERT_TRUE(ui().cb_name1->isEnabled());
    ASSERT_TRUE(ui().cb_note->isEnabled());
    window->printConfig()->cb_centerPrinter->setChecked(false);
    window->printConfig()->edt_page_w->setText(QStringLiteral("250"));
    ui().edt_s[0]->setText(QStringLiteral("12"));

    SettingsRow old = factorySettingsRow();
    old.insert(QStringLiteral("cb_codetype"), int(kCode128));
    old.insert(QStringLiteral("cb_type"), 2);
    old.insert(QStringLiteral("cb_pic_type"), 4); // EPS: the refresh would clear the title
    old.insert(QStringLiteral("cb_a4_cols"), 9);
    old.insert(QStringLiteral("edt_page_w"), QStringLiteral("300"));
    old.insert(QStringLiteral("edt_s1"), QStringLiteral("99"));
    std::vector<SettingsColumn> columns;
    for (const SettingsColumn& column : settingsColumns()) {
        if (std::string_view(column.name) != "cb_printers")
            columns.push_back(column);
    }
    const QString source = tmp.filePath(QStringLiteral("bk/old.mdb"));
    ASSERT_TRUE(createSettingsDatabase(source, old, databaseKey(), columns));

    // The load itself; the import runs the single preview after it, which
    // applies the code type on its own.
    window->LoadSettings(source);

    // Read up to the column before the missing one ...
    EXPECT_EQ(ui().cb_codetype->currentIndex(), int(kCode128));
    EXPECT_EQ(ui().cb_type->currentIndex(), 2);
    EXPECT_EQ(ui().cb_pic_type->currentIndex(), 4);
    EXPECT_EQ(window->printConfig()->cb_a4_cols->currentIndex(), 9);
    // ... not after it ...
    EXPECT_EQ(window->printConfig()->edt_page_w->text(), QStringLiteral("250"));
    EXPECT_FALSE(window->printConfig()->cb_centerPrinter->isChecked());
    EXPECT_EQ(ui().edt_s[0]->text(), QStringLiteral("12"));
    // ... and no dependent handler ran.
    EXPECT_EQ(window->session().current_symbology, 13) << "cb_codetypeChange ran";
    EXPECT_TRUE(ui().cb_name1->isEnabled()) << "cb_typeChange ran";
    EXPECT_TRUE(ui().cb_note->isEnabled()) << "cb_pic_typeChange ran";
    EXPECT_TRUE(ui().cb_note->isChecked()) << "cb_pic_typeChange ran";
    EXPECT_FALSE(window->session().settings_loading);
    EXPECT_TRUE(prompts.calls().isEmpty()) << prompts.texts().join(u'|').toStdString();
}

// The print confirmation that the load runs finds a label size that is no
// number (the field filter lets "1..2" through, and closing the dialog keeps
// it for the exit save). The load ends there without a message; the
// handlers after it do not run. Afterwards the user's own confirmation
// reports the same size as usual.
struct ConfirmationCase {
    const char* name;
    int cb_ratio; // 0: the size mode runs the confirmation; 1: only the load's own call does
};

void PrintTo(const ConfirmationCase& c, std::ostream* out) { *out << c.name; }

class FailedConfirmationTest : public WindowSettingsTest,
                               public ::testing::WithParamInterface<ConfirmationCase> {};

TEST_P(FailedConfirmationTest, EndsTheLoadSilentlyBeforeTheImageFormat)
{
    SettingsRow row = factorySettingsRow();
    row.insert(QStringLiteral("edt_print_w"), QStringLiteral("1..2"));
    row.insert(QStringLiteral("cb_ratio"), GetParam().cb_ratio);
    row.insert(QStringLiteral("cb_type"), 2);
    row.insert(QStringLiteral("cb_pic_type"), 4); // EPS
    row.insert(QStringLiteral("cb_note"), QStringLiteral("1"));
    storeConfig(row);
    openWindow();

    window->LoadSettings();
    EXPECT_TRUE(prompts.callsOf(Kind::Error).isEmpty()) << prompts.texts().join(u'|').toStdString();
    EXPECT_FALSE(window->session().settings_loading);
    EXPECT_EQ(window->printConfig()->edt_print_w->text(), QStringLiteral("1..2"));
    EXPECT_FALSE(ui().cb_name1->isEnabled()) << "cb_typeChange comes before the confirmation";
    EXPECT_TRUE(ui().cb_note->isChecked()) << "cb_pic_typeChange must not run after the failure";
    EXPECT_TRUE(ui().cb_note->isEnabled()) << "cb_pic_typeChange must not run after the failure";

    window->printConfig()->btn_OKClick();
    EXPECT_EQ(prompts.callsOf(Kind::Error).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(SizeModes, FailedConfirmationTest,
                         ::testing::Values(ConfirmationCase{"FromTheLoad", 1},
                                           ConfirmationCase{"FromTheSizeMode", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowSettingsTest, CompleteLoadRunsTheRefreshUpToTheImageFormat)
{
    SettingsRow row = factorySettingsRow();
    row.insert(QStringLiteral("cb_type"), 2);
    row.insert(QStringLiteral("cb_pic_type"), 4);
    row.insert(QStringLiteral("cb_note"), QStringLiteral("1"));
    row.insert(QStringLiteral("cb_codetype"), int(kCode128));
    row.insert(QStringLiteral("memo1"), QStringLiteral("CODE-128 DATA"));
    storeConfig(row);
    openWindow();

    window->LoadSettings();
    EXPECT_TRUE(prompts.calls().isEmpty()) << prompts.texts().join(u'|').toStdString();
    EXPECT_FALSE(window->session().settings_loading);
    EXPECT_EQ(window->session().current_symbology, 20);
    EXPECT_FALSE(ui().cb_name1->isEnabled());
    EXPECT_FALSE(ui().cb_note->isChecked()) << "EPS takes the title away";
    EXPECT_FALSE(ui().cb_note->isEnabled());

    // A second load in a row gives the same controls.
    const SettingsRow first = shown();
    window->LoadSettings();
    EXPECT_EQ(shown(), first);
    EXPECT_TRUE(prompts.calls().isEmpty()) << prompts.texts().join(u'|').toStdString();
}

// The data field still carries the length limit of the code type shown
// before the import; the imported data is longer and belongs to a code type
// without a limit.
TEST_F(WindowSettingsTest, ImportKeepsDataLongerThanTheCurrentCodeTypesLimit)
{
    storeConfig(factorySettingsRow());
    openWindow();
    window->LoadSettings();
    ui().cb_codetype->setCurrentIndex(18); // UPC-E: at most 8 characters
    window->cb_codetypeChange();
    ASSERT_EQ(ui().memo1->maxLength(), 8);

    SettingsRow other = factorySettingsRow();
    other.insert(QStringLiteral("cb_codetype"), int(kCode128));
    other.insert(QStringLiteral("memo1"), QStringLiteral("SN-2024-000123456789"));
    const QString source = tmp.filePath(QStringLiteral("bk/code128.mdb"));
    ASSERT_TRUE(createSettingsDatabase(source, other, databaseKey()));
    prompts.fileAnswers.push_back(source);
    window->N4Click();

    EXPECT_EQ(ui().memo1->text(), QStringLiteral("SN-2024-000123456789"));
    EXPECT_EQ(ui().cb_codetype->currentIndex(), int(kCode128));
    EXPECT_EQ(ui().lb_length->text(), QStringLiteral("20"));

    // And it reaches the next save unchanged.
    window->SaveSettings();
    EXPECT_EQ(rowText(loadSettings(config()).values, "memo1"), QStringLiteral("SN-2024-000123456789"));
}

// The start code and the data of an imported CODE-128 design arrive as they
// were stored, whatever code type the window showed before the import.
TEST_F(WindowSettingsTest, ImportedStartCodeIsNotCutToTheCodeTypeShownBefore)
{
    storeConfig(factorySettingsRow());
    openWindow();
    window->LoadSettings();
    ASSERT_EQ(window->session().current_symbology, 13); // EAN-13: start codes of 12 digits

    SettingsRow other = factorySettingsRow();
    other.insert(QStringLiteral("cb_codetype"), int(kCode128));
    other.insert(QStringLiteral("edt_start"), QStringLiteral("ABC0000000000500"));
    const QString source = tmp.filePath(QStringLiteral("bk/code128.mdb"));
    ASSERT_TRUE(createSettingsDatabase(source, other, databaseKey()));
    window->LoadSettings(source);

    EXPECT_EQ(ui().edt_start->text(), QStringLiteral("ABC0000000000500"));
    EXPECT_EQ(ui().lb_long->text(), QStringLiteral("16"));
    EXPECT_TRUE(prompts.calls().isEmpty()) << prompts.texts().join(u'|').toStdString();
    EXPECT_EQ(window->session().current_symbology, 20);

    // A load that stops before its refresh leaves the applied code type as it was.
    std::vector<SettingsColumn> columns(settingsColumns().begin(), settingsColumns().end() - 1);
    const QString partial = tmp.filePath(QStringLiteral("bk/partial.mdb"));
    other.insert(QStringLiteral("cb_codetype"), int(kCodabar));
    ASSERT_TRUE(createSettingsDatabase(partial, other, databaseKey(), columns));
    window->LoadSettings(partial);
    EXPECT_EQ(ui().cb_codetype->currentIndex(), int(kCodabar));
    EXPECT_EQ(window->session().current_symbology, 20);
}

// Positions beyond their lists leave the lists without a selection, names
// that are not offered select the last entry, and the next save writes what
// the controls then show.
TEST_F(WindowSettingsTest, OutOfRangePositionsAndUnknownFontsReachTheNextSave)
{
    struct IndexCase {
        const char* column;
        int stored;
    };
    const IndexCase indexes[] = {{"cb_align", 9}, {"cb_align1", 3}, {"cb_a4_rows", 77},
                                 {"rg_dir", 2},   {"cf_cb_pic_type", 4}, {"title3_cb_size", 500}};
    struct PickCase {
        const char* column;
        const char* stored;
        const char* selected;
    };
    const PickCase picks[] = {{"cb_name", "No Such Font", "黑体"},
                              {"cb_name1", "dejavu sans", "Arial"}, // the match is case-sensitive
                              {"cb_name1", "Liberation Sans", "Liberation Sans"},
                              {"note2_cb_name", "", "黑体"}};

    for (const PickCase& pick : picks) {
        SCOPED_TRACE(pick.stored);
        SettingsRow row = factorySettingsRow();
        for (const IndexCase& c : indexes)
            row.insert(QString::fromLatin1(c.column), c.stored);
        row.insert(QString::fromLatin1(pick.column), QString::fromUtf8(pick.stored));
        storeConfig(row);
        openWindow();
        window->LoadSettings();

        window->SaveSettings();
        const LoadResult saved = loadSettings(config());
        ASSERT_EQ(saved.outcome, LoadOutcome::Read);
        for (const IndexCase& c : indexes)
            EXPECT_EQ(rowIndex(saved.values, c.column), -1) << c.column;
        EXPECT_EQ(rowText(saved.values, pick.column), QString::fromUtf8(pick.selected)) << pick.column;
        window->closeWithoutSaving();
        window.reset();
    }
}

TEST_F(WindowSettingsTest, WithoutConfigTheLoadRefreshesAndTheExitWritesNothing)
{
    openWindow();
    ui().cb_type->setCurrentIndex(2);
    window->LoadSettings();
    EXPECT_FALSE(window->session().settings_loading);
    EXPECT_FALSE(ui().cb_name1->isEnabled()) << "the refresh runs on the controls' own values";

    prompts.answers.push_back(PromptAnswer::Yes);
    EXPECT_TRUE(window->close());
    window.reset();
    EXPECT_FALSE(QFileInfo::exists(config()));
    EXPECT_TRUE(QDir(tmp.filePath(QStringLiteral("bk"))).isEmpty());
}

// Another program holds config.mdb through start-up, past the store's wait:
// the first load reads nothing and the window works on its defaults. After
// the holder lets go, an exit with Yes must not write those defaults over the
// stored row. The user is told; the automatic backup is still made.
TEST_F(WindowSettingsTest, AFirstLoadThatFailedLeavesTheStoredRowToTheExit)
{
    SettingsRow row = factorySettingsRow();
    row.insert(QStringLiteral("memo1"), QStringLiteral("STORED-EARLIER"));
    row.insert(QStringLiteral("edt_w"), QStringLiteral("800"));
    storeConfig(row);
    const QByteArray before = fileBytes(config());

    QProcess holder;
    holder.start(QStringLiteral(SETTINGS_TEST_HELPER), {QStringLiteral("hold"), config()});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("locked"));

    openWindow();
    emit window->printConfig()->configLoadDue();   // the timed first load and its preview
    EXPECT_FALSE(window->session().settings_loading);
    EXPECT_EQ(ui().memo1->text(), QStringLiteral("6971234567895")) << "nothing was read";
    EXPECT_TRUE(prompts.calls().isEmpty()) << "the load itself says nothing";

    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    ui().memo1->setText(QStringLiteral("TYPED-AFTERWARDS"));

    prompts.answers.push_back(PromptAnswer::Yes);
    EXPECT_TRUE(window->close());
    const auto told = prompts.callsOf(Kind::Information);
    ASSERT_EQ(told.size(), 1) << prompts.texts().join(u'|').toStdString();
    EXPECT_EQ(told[0].text, QString::fromUtf8("启动时未能读取已保存的设置（config.mdb 可能正被其他程序使用），"
                                              "为免覆盖原有设置，本次退出不保存当前设置。"));
    window.reset();

    EXPECT_EQ(fileBytes(config()), before);
    EXPECT_EQ(rowText(loadSettings(config()).values, "memo1"), QStringLiteral("STORED-EARLIER"));
    EXPECT_EQ(QDir(tmp.filePath(QStringLiteral("bk"))).entryList(QDir::Files).size(), 1)
        << "the automatic backup is still made";
}

// A later load that reads the whole row (an import) ends that protection:
// the exit saves again, without a word.
TEST_F(WindowSettingsTest, ACompleteLoadAfterAFailedOneLetsTheExitSave)
{
    storeConfig(factorySettingsRow());
    {
        QProcess holder;
        holder.start(QStringLiteral(SETTINGS_TEST_HELPER), {QStringLiteral("hold"), config()});
        ASSERT_TRUE(holder.waitForStarted());
        ASSERT_TRUE(holder.waitForReadyRead(10000));
        openWindow();
        window->LoadSettings();
        holder.closeWriteChannel();
        ASSERT_TRUE(holder.waitForFinished(10000));
    }
    window->LoadSettings();
    ui().memo1->setText(QStringLiteral("SAVED-AT-EXIT"));
    prompts.answers.push_back(PromptAnswer::Yes);
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(prompts.callsOf(Kind::Information).isEmpty());
    window.reset();
    EXPECT_EQ(rowText(loadSettings(config()).values, "memo1"), QStringLiteral("SAVED-AT-EXIT"));
}

} // namespace
} // namespace bc::test
