// The binder on real widgets: each kind of control both ways, the pick and
// flag rules, and a whole form through a real settings file.

#include "SettingsBinder.h"
#include "SettingsFixture.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace bc::test {
namespace {

// Creates a T owned by parent and gives it the object name that the binder looks controls up by.
// The parent deletes it, so callers only keep raw pointers.
template <typename T>
T* addControl(QWidget* parent, const char* name)
{
    auto* control = new T(parent);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// Adds a named combo box filled with entries. Adding items to an empty QComboBox makes the first
// one current, so a fresh list starts at index 0, not -1.
QComboBox* addList(QWidget* parent, const char* name, const QStringList& entries)
{
    auto* list = addControl<QComboBox>(parent, name);
    list->addItems(entries);
    return list;
}

// Returns the numbers from `from` to `to`, both included, as text. For example, numbered(0, 18)
// gives 19 entries whose positions equal their values.
QStringList numbered(int from, int to)
{
    QStringList entries;
    for (int i = from; i <= to; ++i)
        entries << QString::number(i);
    return entries;
}

TEST(SelectItemByText, FirstExactMatchElseLastEntryEmptyListUntouched)
{
    struct Case {
        const char* text;
        int expected;
    };
    // Each case starts from index 2, which is neither a match nor the fallback, so a list left
    // untouched would fail every expectation. The five entries put the last one at index 4.
    const Case cases[] = {
        {"Arial", 1},
        {"黑体", 3},
        {"arial", 4},     // case matters: no match, last entry
        {"Aria", 4},      // no prefix matching
        {"", 4},
        {"Courier", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QComboBox list;
        list.addItems({"DejaVu Sans", "Arial", "Liberation Sans", "黑体", "Last Font"});
        list.setCurrentIndex(2);
        SelectItemByText(&list, QString::fromUtf8(c.text));
        EXPECT_EQ(list.currentIndex(), c.expected);
    }
    // The first of two equal entries wins.
    QComboBox duplicate;
    duplicate.addItems({"x", "Arial", "Arial"});
    SelectItemByText(&duplicate, QStringLiteral("Arial"));
    EXPECT_EQ(duplicate.currentIndex(), 1);

    // An empty list has nothing to fall back to, so its index stays at -1.
    QComboBox empty;
    SelectItemByText(&empty, QStringLiteral("Arial"));
    EXPECT_EQ(empty.currentIndex(), -1);
    SelectItemByText(nullptr, QStringLiteral("Arial")); // no crash
}

TEST(TextToCheck, OnlyExactlyOneChecks)
{
    struct Case {
        const char* text;
        bool checked;
    };
    // Only the exact text "1" checks. Padded, zero-prefixed and word forms all uncheck, and
    // CheckToText writes back only "1" or "0".
    const Case cases[] = {{"1", true}, {"0", false}, {"", false}, {" 1", false},
                          {"1 ", false}, {"yes", false}, {"true", false}, {"01", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each text is applied from both starting states, so no result can come from the control
        // just keeping its old state.
        for (const bool startChecked : {false, true}) {
            QCheckBox box;
            box.setChecked(startChecked);
            TextToCheck(&box, QString::fromLatin1(c.text));
            EXPECT_EQ(box.isChecked(), c.checked);
            EXPECT_EQ(CheckToText(&box), QString::fromLatin1(c.checked ? "1" : "0"));

            // A checkable QAction with no parent goes through the same two functions as the check
            // box and must give the same answers.
            QAction action(nullptr);
            action.setCheckable(true);
            action.setChecked(startChecked);
            TextToCheck(&action, QString::fromLatin1(c.text));
            EXPECT_EQ(action.isChecked(), c.checked);
            EXPECT_EQ(CheckToText(&action), QString::fromLatin1(c.checked ? "1" : "0"));
        }
    }
}

// A small main window and print dialog, one control of each kind.
class SmallFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The main window owns every control below, including the print dialog, so destroying main
        // frees them all.
        main = std::make_unique<QWidget>();
        // Nineteen code types at positions 0 to 18, each matching its own text.
        codetype = addList(main.get(), "cb_codetype", numbered(0, 18));
        memo1 = addControl<QPlainTextEdit>(main.get(), "memo1");
        note = addControl<QLineEdit>(main.get(), "edt_note");
        name = addList(main.get(), "cb_name", {"DejaVu Sans", "Liberation Sans", "黑体"});
        cbNote = addControl<QCheckBox>(main.get(), "cb_note");
        noLimit = addControl<QCheckBox>(main.get(), "cb_nolimit");
        xfile = addControl<QLabel>(main.get(), "lb_xfile");
        // The main window and the print dialog each hold a control named cb_pic_type. The tests
        // expect the main one under column cb_pic_type and the dialog's under cf_cb_pic_type, so
        // the binder has to search each window on its own.
        mainPicType = addList(main.get(), "cb_pic_type", {"PNG", "JPG", "BMP", "GIF", "EPS", "SVG", "PCX"});
        autoAdd = new QAction(main.get());
        autoAdd->setObjectName(QStringLiteral("cb_autoadd"));
        autoAdd->setCheckable(true);

        // The print dialog is a child of the main window, as in the program,
        // and has its own cb_pic_type.
        print = new QDialog(main.get());
        printPicType = addList(print, "cb_pic_type", {"PNG", "JPG", "BMP", "GIF"});
        printers = addList(print, "cb_printers", {"Office", "Label-203", "Label-300"});
        centerV = addControl<QCheckBox>(print, "cb_centerPrinterV");
        printL = addControl<QLineEdit>(print, "edt_print_L");
        // The orientation is a group box named rg_dir holding two radio buttons. Its value is the
        // position of the checked button: 0 for portrait, 1 for landscape.
        auto* box = addControl<QGroupBox>(print, "rg_dir");
        auto* layout = new QVBoxLayout(box);
        portrait = new QRadioButton(QStringLiteral("纵向（宽210毫米，高297毫米）"), box);
        landscape = new QRadioButton(QStringLiteral("横向（宽297毫米，高210毫米）"), box);
        layout->addWidget(portrait);
        layout->addWidget(landscape);
        // Portrait starts checked, so a read with no changes gives 0.
        portrait->setChecked(true);
    }

    // Builds a new binder on every call, so controls a test adds after SetUp, such as edt_start,
    // are found as well.
    SettingsBinder binder() const { return SettingsBinder(main.get(), print); }

    std::unique_ptr<QWidget> main;
    QDialog* print = nullptr;
    QComboBox* codetype = nullptr;
    QPlainTextEdit* memo1 = nullptr;
    QLineEdit* note = nullptr;
    QComboBox* name = nullptr;
    QCheckBox* cbNote = nullptr;
    QCheckBox* noLimit = nullptr;
    QLabel* xfile = nullptr;
    QComboBox* mainPicType = nullptr;
    QAction* autoAdd = nullptr;
    QComboBox* printPicType = nullptr;
    QComboBox* printers = nullptr;
    QCheckBox* centerV = nullptr;
    QLineEdit* printL = nullptr;
    QRadioButton* portrait = nullptr;
    QRadioButton* landscape = nullptr;
};

TEST_F(SmallFormTest, ReadsEachKindOfControl)
{
    codetype->setCurrentIndex(13);
    memo1->setPlainText(QStringLiteral("6971234567895"));
    note->setText(QStringLiteral("标题 \"x\""));
    name->setCurrentIndex(2);
    cbNote->setChecked(true);
    noLimit->setChecked(false);
    xfile->setText(QStringLiteral("/data/货品.xlsx"));
    mainPicType->setCurrentIndex(5);
    autoAdd->setChecked(true);
    printPicType->setCurrentIndex(2);
    printers->setCurrentIndex(1);
    centerV->setChecked(true);
    printL->setText(QStringLiteral("2.5"));
    landscape->setChecked(true);

    // One read of both windows gives a row keyed by column name, with positions for index columns
    // and text for everything else.
    const SettingsRow row = binder().read();
    EXPECT_EQ(rowIndex(row, "cb_codetype"), 13);
    EXPECT_EQ(rowText(row, "memo1"), QStringLiteral("6971234567895"));
    EXPECT_EQ(rowText(row, "edt_note"), QStringLiteral("标题 \"x\"")); // the store cleans it, not the binder
    EXPECT_EQ(rowText(row, "cb_name"), QStringLiteral("黑体"));
    EXPECT_EQ(rowText(row, "cb_note"), QStringLiteral("1"));
    EXPECT_EQ(rowText(row, "cb_nolimit"), QStringLiteral("0"));
    // The label lb_xfile is stored under column exfile, and print dialog controls are stored under
    // other names (cf_cb_pic_type, cb_centerPrinterv, edt_print_l). A column's name need not match
    // its control's name.
    EXPECT_EQ(rowText(row, "exfile"), QStringLiteral("/data/货品.xlsx"));
    EXPECT_EQ(rowIndex(row, "cb_pic_type"), 5);
    EXPECT_EQ(rowText(row, "cb_autoadd"), QStringLiteral("1"));
    EXPECT_EQ(rowIndex(row, "cf_cb_pic_type"), 2);
    // Pick columns such as cb_printers store the entry text, while index columns store the
    // position. Position 1 of the printer list reads as Label-203.
    EXPECT_EQ(rowText(row, "cb_printers"), QStringLiteral("Label-203"));
    EXPECT_EQ(rowText(row, "cb_centerPrinterv"), QStringLiteral("1"));
    EXPECT_EQ(rowText(row, "edt_print_l"), QStringLiteral("2.5"));
    // Landscape is the second button in the box, so rg_dir reads 1.
    EXPECT_EQ(rowIndex(row, "rg_dir"), 1);
    // Columns without a control are left out rather than invented.
    EXPECT_FALSE(row.contains(QStringLiteral("edt_w")));
    // unboundColumns lists the columns with no control in either window. rg_dir has one; edt_w has
    // none.
    EXPECT_TRUE(binder().unboundColumns().contains(QStringLiteral("edt_w")));
    EXPECT_FALSE(binder().unboundColumns().contains(QStringLiteral("rg_dir")));
}

TEST_F(SmallFormTest, AppliesEachKindOfControl)
{
    SettingsRow row;
    row.insert(QStringLiteral("cb_codetype"), 4);
    row.insert(QStringLiteral("memo1"), QStringLiteral("a\"b'c"));
    row.insert(QStringLiteral("edt_note"), QStringLiteral("新标题"));
    row.insert(QStringLiteral("cb_name"), QStringLiteral("Liberation Sans"));
    row.insert(QStringLiteral("cb_note"), QStringLiteral("0"));
    row.insert(QStringLiteral("cb_nolimit"), QStringLiteral("1"));
    row.insert(QStringLiteral("exfile"), QStringLiteral("/x/y.xls"));
    row.insert(QStringLiteral("cb_pic_type"), 6);
    row.insert(QStringLiteral("cb_autoadd"), QStringLiteral("1"));
    row.insert(QStringLiteral("cf_cb_pic_type"), 3);
    // No printer of this name is in the list, so apply has to fall back.
    row.insert(QStringLiteral("cb_printers"), QStringLiteral("Gone printer"));
    row.insert(QStringLiteral("cb_centerPrinterv"), QStringLiteral("0"));
    row.insert(QStringLiteral("edt_print_l"), QStringLiteral("1"));
    row.insert(QStringLiteral("rg_dir"), 1);
    // These two start checked so that applying "0" visibly clears them.
    cbNote->setChecked(true);
    centerV->setChecked(true);

    binder().apply(row);
    EXPECT_EQ(codetype->currentIndex(), 4);
    EXPECT_EQ(memo1->toPlainText(), QStringLiteral("a\"b'c"));
    EXPECT_EQ(note->text(), QStringLiteral("新标题"));
    EXPECT_EQ(name->currentText(), QStringLiteral("Liberation Sans"));
    EXPECT_FALSE(cbNote->isChecked());
    EXPECT_TRUE(noLimit->isChecked());
    EXPECT_EQ(xfile->text(), QStringLiteral("/x/y.xls"));
    EXPECT_EQ(mainPicType->currentIndex(), 6);
    EXPECT_EQ(printPicType->currentIndex(), 3);
    EXPECT_TRUE(autoAdd->isChecked());
    EXPECT_EQ(printers->currentIndex(), 2); // no such printer: the last one
    EXPECT_FALSE(centerV->isChecked());
    EXPECT_EQ(printL->text(), QStringLiteral("1"));
    EXPECT_TRUE(landscape->isChecked());
    EXPECT_FALSE(portrait->isChecked());

    // Reading back gives the applied row except for cb_printers. That column now holds the last
    // entry's text, Label-300, instead of the missing name.
    EXPECT_EQ(binder().read(), [&] {
        SettingsRow back = row;
        back.insert(QStringLiteral("cb_printers"), QStringLiteral("Label-300"));
        return back;
    }());
}

TEST_F(SmallFormTest, StoredTextLongerThanTheFieldsLimitIsRestoredWhole)
{
    // The data field still carries the limit of the code type shown before
    // an import (UPC-E: 8 characters) when the imported CODE-128 data
    // arrives; the code type's own limit is applied after the load.
    auto* data = addControl<QLineEdit>(main.get(), "edt_start");
    data->setMaxLength(8);
    // The stored text has 20 characters, 12 more than the current limit of 8.
    const QString stored = QStringLiteral("SN-2024-000123456789");
    SettingsRow row;
    row.insert(QStringLiteral("edt_start"), stored);
    binder().apply(row);
    // apply raises the limit, so the whole text is kept rather than cut at 8 characters.
    EXPECT_EQ(data->text(), stored);
    EXPECT_EQ(rowText(binder().read(), "edt_start"), stored);

    // A text within the limit leaves the limit alone.
    row.insert(QStringLiteral("edt_start"), QStringLiteral("ABC"));
    binder().apply(row);
    EXPECT_EQ(data->text(), QStringLiteral("ABC"));
    // The raised limit of 20 stays after a shorter text; apply does not lower it back to 8.
    EXPECT_EQ(data->maxLength(), stored.size());
}

TEST_F(SmallFormTest, PositionsOutsideTheListLeaveNoSelection)
{
    SettingsRow row;
    // 40 lies past the last code type (18), 5 lies past the second radio button, and -1 lies
    // before the first entry. Each clears the selection rather than being clamped into range.
    row.insert(QStringLiteral("cb_codetype"), 40);
    row.insert(QStringLiteral("rg_dir"), 5);
    row.insert(QStringLiteral("cf_cb_pic_type"), -1);
    binder().apply(row);
    EXPECT_EQ(codetype->currentIndex(), -1);
    EXPECT_FALSE(portrait->isChecked());
    EXPECT_FALSE(landscape->isChecked());
    EXPECT_EQ(printPicType->currentIndex(), -1);
    // ... and the next save writes -1 for them.
    const SettingsRow back = binder().read();
    EXPECT_EQ(rowIndex(back, "cb_codetype"), -1);
    EXPECT_EQ(rowIndex(back, "rg_dir"), -1);
    EXPECT_EQ(rowIndex(back, "cf_cb_pic_type"), -1);
    // The radio group is still a group afterwards.
    landscape->setChecked(true);
    portrait->setChecked(true);
    EXPECT_FALSE(landscape->isChecked());
}

// The radio group of the orientation in each shape the binder accepts: a
// box of radio buttons, a box that keeps its buttons in an exclusive button
// group of its own, and the button group itself.
TEST(RadioGroupBinding, PositionsOutsideTheGroupClearItAndSaveAsMinusOne)
{
    // The three ways the rg_dir name can reach the binder: on a plain box, on a box that owns a
    // QButtonGroup, or on the QButtonGroup itself.
    enum class Shape { BareButtons, BoxWithGroup, ButtonGroup };
    for (const Shape shape : {Shape::BareButtons, Shape::BoxWithGroup, Shape::ButtonGroup}) {
        // The shape's number labels any failure.
        SCOPED_TRACE(int(shape));
        QWidget print;
        auto* box = new QGroupBox(&print);
        auto* layout = new QVBoxLayout(box);
        QRadioButton* buttons[] = {new QRadioButton(box), new QRadioButton(box)};
        for (QRadioButton* button : buttons)
            layout->addWidget(button);
        // With bare buttons, the box carries the name. Otherwise, the name goes on the box or on
        // the group, which is then a child of the window rather than of the box.
        if (shape == Shape::BareButtons) {
            box->setObjectName(QStringLiteral("rg_dir"));
        } else {
            auto* group = new QButtonGroup(shape == Shape::ButtonGroup ? static_cast<QObject*>(&print) : box);
            group->addButton(buttons[0], 0);
            group->addButton(buttons[1], 1);
            (shape == Shape::ButtonGroup ? static_cast<QObject*>(group) : box)->setObjectName(QStringLiteral("rg_dir"));
        }
        buttons[0]->setChecked(true);
        // Only a print window is given and main is null; the group must still be found there.
        const SettingsBinder binder(nullptr, &print);

        // 2 and 7 lie past the second button, and -1 lies before the first.
        for (const int stored : {2, -1, 7}) {
            SettingsRow row;
            // Checking button 1 first gives each out-of-range apply a checked button to clear. The
            // ASSERT stops the loop if that setup step fails.
            row.insert(QStringLiteral("rg_dir"), 1);
            binder.apply(row);
            ASSERT_TRUE(buttons[1]->isChecked());
            row.insert(QStringLiteral("rg_dir"), stored);
            binder.apply(row);
            EXPECT_FALSE(buttons[0]->isChecked()) << stored;
            EXPECT_FALSE(buttons[1]->isChecked()) << stored;
            // A cleared group reads back as -1, whichever out-of-range value cleared it.
            EXPECT_EQ(rowIndex(binder.read(), "rg_dir"), -1) << stored;
        }
        // Still one choice at a time afterwards.
        buttons[0]->setChecked(true);
        buttons[1]->setChecked(true);
        EXPECT_FALSE(buttons[0]->isChecked());
    }
}

TEST_F(SmallFormTest, ColumnsMissingFromTheRowKeepTheirControls)
{
    codetype->setCurrentIndex(9);
    printers->setCurrentIndex(0);
    centerV->setChecked(true);
    // Only cb_codetype is in the row. The printer list and the centring box keep the states set
    // just above.
    SettingsRow row;
    row.insert(QStringLiteral("cb_codetype"), 2);
    binder().apply(row);
    EXPECT_EQ(codetype->currentIndex(), 2);
    EXPECT_EQ(printers->currentIndex(), 0);
    EXPECT_TRUE(centerV->isChecked());
}

TEST_F(SmallFormTest, QuietApplyEmitsNoChangeSignals)
{
    // The spy counts currentIndexChanged from the code type list, which starts at index 0.
    QSignalSpy loud(codetype, &QComboBox::currentIndexChanged);
    SettingsRow row;
    row.insert(QStringLiteral("cb_codetype"), 3);
    // A normal apply moves the list from 0 to 3 and emits the signal once.
    binder().apply(row);
    EXPECT_EQ(loud.count(), 1);
    row.insert(QStringLiteral("cb_codetype"), 5);
    // Passing true applies 5 with the change signal held back: the count stays at 1 while the
    // index still moves.
    binder().apply(row, true);
    EXPECT_EQ(loud.count(), 1);
    EXPECT_EQ(codetype->currentIndex(), 5);
}

// Every column gets a control in the kind the program uses for it; the form
// is saved to a real file, the controls are scrambled, and a load restores
// them.
class FullFormTest : public SettingsFolderTest {
protected:
    void SetUp() override
    {
        SettingsFolderTest::SetUp();
        main = std::make_unique<QWidget>();
        print = std::make_unique<QWidget>();
        // Creates one control per column from settingsColumns(), placed in main or print by the
        // column's window and named after its control. This leaves the binder no column without a
        // control.
        for (const SettingsColumn& column : settingsColumns()) {
            QWidget* parent = column.window == SettingsWindow::Main ? main.get() : print.get();
            const std::string_view control(column.control);
            switch (column.form) {
            case ColumnForm::Index:
                // rg_dir gets a group box with two radio buttons. Every other index column gets a
                // list of 1 to 500, so positions 0 to 499 all exist.
                if (control == "rg_dir") {
                    auto* box = addControl<QGroupBox>(parent, column.control);
                    new QRadioButton(box);
                    new QRadioButton(box);
                } else {
                    addList(parent, column.control, numbered(1, 500));
                }
                break;
            case ColumnForm::Pick:
                // Pick columns get four font names, so a picked text can be found in the list.
                addList(parent, column.control, {"DejaVu Sans", "Liberation Sans", "黑体", "Arial"});
                break;
            // Both flag forms are read and written through a check box.
            case ColumnForm::Flag:
            case ColumnForm::FlagInt:
                addControl<QCheckBox>(parent, column.control);
                break;
            // Both text forms use a line edit, except lb_xfile, which is a label as in
            // SmallFormTest.
            case ColumnForm::Text:
            case ColumnForm::CleanText:
                if (control == "lb_xfile")
                    addControl<QLabel>(parent, column.control);
                else
                    addControl<QLineEdit>(parent, column.control);
                break;
            }
        }
    }

    std::unique_ptr<QWidget> main;
    std::unique_ptr<QWidget> print;
};

TEST_F(FullFormTest, SaveThenLoadRestoresEveryControl)
{
    const SettingsBinder binder(main.get(), print.get());
    EXPECT_TRUE(binder.unboundColumns().isEmpty());

    // Generation 1 fills every column. rg_dir is set to 1 because the group has two buttons, and
    // each pick column gets an entry from its own list, so reading it back gives the same text.
    SettingsRow designed = generationRow(1);
    designed.insert(QStringLiteral("rg_dir"), 1);
    for (const char* pick : {"cb_name", "cb_name1", "title1_cb_name", "cb_printers"})
        designed.insert(QString::fromLatin1(pick), QStringLiteral("Liberation Sans"));
    // The quotes in edt_note are there so that the save has something to clean.
    designed.insert(QStringLiteral("edt_note"), QStringLiteral("He said \"hi\""));
    binder.apply(designed);
    const SettingsRow shown = binder.read();
    // The read must cover every column, with none left out.
    ASSERT_EQ(shown.size(), qsizetype(settingsColumns().size()));
    ASSERT_TRUE(saveSettings(config(), shown));

    // Generation 2 scrambles the controls. The ASSERT_NE makes sure the final comparison cannot
    // pass on controls that never changed.
    binder.apply(generationRow(2));
    ASSERT_NE(binder.read(), shown);

    const LoadResult loaded = loadSettings(config());
    ASSERT_TRUE(loaded.completed());
    binder.apply(loaded.values);
    // The loaded values must equal expectedAfterSave(shown), which takes in what the save changes,
    // such as the cleaned note.
    EXPECT_EQ(binder.read(), expectedAfterSave(shown));
    // Each double quote came back as a space, so the note's length is unchanged.
    EXPECT_EQ(qobject_cast<QLineEdit*>(main->findChild<QObject*>(QStringLiteral("edt_note")))->text(),
              QStringLiteral("He said  hi "));
}

} // namespace
} // namespace bc::test
