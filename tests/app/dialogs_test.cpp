// The secondary dialogs on Qt's offscreen platform: every control with its
// objectName, kind, caption or entries, initial value and visibility, and the
// behaviour each dialog has on its own.

#include "LinkLabel.h"
#include "PrintSettings.h"
#include "PrintTexts.h"
#include "RecordingPrinterBackend.h"
#include "WidgetWaits.h"
#include "RadioGroup.h"
#include "RecordingShellServices.h"
#include "Tfrm_Print_config.h"
#include "Tfrm_a4_position.h"
#include "TfrmFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "SettingsBinder.h"
#include "SettingsColumns.h"
#include "SettingsRow.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// Readable failure messages for Qt texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

using bc::Tfrm_Print_config;

const QStringList kPrinters = {QStringLiteral("Roll-203"), QStringLiteral("Office A4"), QStringLiteral("PDF")};

QStringList oneTo(int n)
{
    QStringList list;
    for (int i = 1; i <= n; ++i)
        list << QString::number(i);
    return list;
}

QStringList lines(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* t : texts)
        list << QString::fromUtf8(t);
    return list;
}

// One created instance of each dialog, found by a short key in the table.
struct Dialogs {
    Tfrm_Print_config print{nullptr, [] { return kPrinters; }};
    bc::Tfrm_a4_position a4;
    bc::Tfrm_a4_position_re a4re;
    bc::TfrmFolder folder;

    QDialog* byKey(const std::string& key)
    {
        if (key == "print")
            return &print;
        if (key == "a4")
            return &a4;
        if (key == "a4re")
            return &a4re;
        return &folder;
    }
};

// What a control shows, in one form for every kind: the caption (or group
// title) followed by the list entries or radio items.
QStringList shownTexts(QWidget* w)
{
    if (auto* radio = qobject_cast<bc::RadioGroup*>(w)) {
        QStringList texts{radio->title()};
        for (int i = 0; i < radio->count(); ++i)
            texts << radio->itemText(i);
        return texts;
    }
    if (auto* list = qobject_cast<QComboBox*>(w)) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    }
    if (auto* group = qobject_cast<QGroupBox*>(w))
        return {group->title()};
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return {button->text()};
    if (auto* label = qobject_cast<QLabel*>(w))
        return {label->text()};
    return {};
}

// The value a control holds: an edit's text, a list's selected entry, a check
// box as "1"/"0", a radio group's chosen position.
QString heldValue(QWidget* w)
{
    if (auto* radio = qobject_cast<bc::RadioGroup*>(w))
        return QString::number(radio->currentIndex());
    if (auto* list = qobject_cast<QComboBox*>(w))
        return list->currentText();
    if (auto* check = qobject_cast<QCheckBox*>(w))
        return check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    return {};
}

struct ControlRow {
    const char* dialog;
    const char* name;
    const char* kind;      // the class the control must be (or derive from)
    QStringList texts;     // caption, then entries; empty where it shows none
    const char* value;     // held value; nullptr where the kind holds none
    bool visible;          // visible once the dialog shows
};

std::vector<ControlRow> controlTable()
{
    const char* const L = "QLabel";
    return {
        // Print settings: sheet size across the top.
        {"print", "Label_paper_kind", L, lines({"标签尺寸（毫米），选择打印纸类型  ==>>"}), nullptr, true},
        {"print", "cb_a4", "QCheckBox", lines({"A4 版打印纸"}), "0", true},
        {"print", "Label_page_w", L, lines({"宽"}), nullptr, true},
        {"print", "edt_page_w", "QLineEdit", {}, "210", true},
        {"print", "Label_page_h", L, lines({"高"}), nullptr, true},
        {"print", "edt_page_h", "QLineEdit", {}, "297", true},
        {"print", "Label_page_mm", L, lines({"毫米"}), nullptr, true},
        // Roll label printer group, shown at start.
        {"print", "gb_not_a4", "QGroupBox", lines({"标签打印机（支持常见的热敏打印机）"}), nullptr, true},
        {"print", "cb_cols", "QComboBox",
         lines({"单列（标签打印机，不适用 A4 整版打印）", "2  列（标签打印机，不适用 A4 整版打印）",
                "3  列（标签打印机，不适用 A4 整版打印）", "4  列（标签打印机，不适用 A4 整版打印）"}),
         "单列（标签打印机，不适用 A4 整版打印）", true},
        {"print", "gb_label_size", "QGroupBox", lines({"单个标签尺寸（毫米）"}), nullptr, true},
        {"print", "Label_print_w", L, lines({"打印纸宽度"}), nullptr, true},
        {"print", "edt_print_w", "QLineEdit", {}, "50", true},
        {"print", "Label_print_h", L, lines({"打印纸高度"}), nullptr, true},
        {"print", "edt_print_h", "QLineEdit", {}, "30", true},
        {"print", "gb_print_margins", "QGroupBox", lines({"整体排版（毫米），多列的整体边距"}), nullptr, true},
        {"print", "Label_print_L", L, lines({"左边距"}), nullptr, true},
        {"print", "edt_print_L", "QLineEdit", {}, "0", true},
        {"print", "Label_print_r", L, lines({"右边距"}), nullptr, true},
        {"print", "edt_print_r", "QLineEdit", {}, "0", true},
        {"print", "Label_print_t", L, lines({"上边距"}), nullptr, true},
        {"print", "edt_print_t", "QLineEdit", {}, "0", true},
        {"print", "Label_print_b", L, lines({"下边距"}), nullptr, true},
        {"print", "edt_print_b", "QLineEdit", {}, "0", true},
        {"print", "cb_centerPrinter", "QCheckBox", lines({"宽幅的居中打印"}), "1", true},
        {"print", "cb_centerPrinterV", "QCheckBox", lines({"垂直居中打印"}), "1", true},
        {"print", "Label_freq", L, lines({"每分钟打印"}), nullptr, true},
        {"print", "cb_print_freq", "QComboBox", lines({"120", "90", "60", "50", "40", "30", "20", "10"}), "30", true},
        {"print", "Label_freq_unit", L, lines({"行条码"}), nullptr, true},
        {"print", "Label_speed_hint", L, lines({"不宜打印过快，超出打印机能力，造成打印错误"}), nullptr, false},
        {"print", "Label_edge_hint", L, lines({"如打印的条码出现锯齿毛边，可以微调打印纸边距或留白边距"}), nullptr, false},
        {"print", "Lb_help", "bc::LinkLabel", lines({"小标签打印机设置教程"}), nullptr, true},
        {"print", "Image_noa4", L, {QString()}, nullptr, true},
        // Sheet group, hidden until sheet mode.
        {"print", "gb_a4", "QGroupBox", lines({"A4版打印机（A4 整版排版 ）"}), nullptr, false},
        {"print", "gb_grid", "QGroupBox", lines({"排列布局"}), nullptr, false},
        {"print", "Label_rows", L, lines({"行数"}), nullptr, false},
        {"print", "cb_a4_rows", "QComboBox", oneTo(50), "20", false},
        {"print", "Label_cols", L, lines({"列数"}), nullptr, false},
        {"print", "cb_a4_cols", "QComboBox", oneTo(50), "5", false},
        {"print", "gb_a4_margins", "QGroupBox", lines({"A4 版空白边距（毫米），不是每个标签的"}), nullptr, false},
        {"print", "Label_a4_left", L, lines({"左边距"}), nullptr, false},
        {"print", "edt_a4_left", "QLineEdit", {}, "0", false},
        {"print", "Label_a4_right", L, lines({"右边距"}), nullptr, false},
        {"print", "edt_a4_right", "QLineEdit", {}, "0", false},
        {"print", "Label_a4_top", L, lines({"上边距"}), nullptr, false},
        {"print", "edt_a4_top", "QLineEdit", {}, "0", false},
        {"print", "Label_a4_bot", L, lines({"下边距"}), nullptr, false},
        {"print", "edt_a4_bot", "QLineEdit", {}, "0", false},
        {"print", "Button1", "QPushButton", lines({"预览图"}), nullptr, false},
        {"print", "Label1", "bc::LinkLabel", lines({"A4 版打印设置教程"}), nullptr, false},
        {"print", "Image_a4", L, {QString()}, nullptr, false},
        // Stored-only controls, never shown.
        {"print", "cb_90", "QCheckBox", lines({"旋转90度打印"}), "0", false},
        {"print", "rg_dir", "bc::RadioGroup",
         lines({"排版方向", "纵向（宽210毫米，高297毫米）", "横向（宽297毫米，高210毫米）"}), "0", false},
        {"print", "cb_a4_pic", "QCheckBox", lines({"保存A4版拼图"}), "1", false},
        {"print", "cb_no_single", "QCheckBox", lines({"不存单个条码图"}), "1", false},
        {"print", "cb_pic_type", "QComboBox", lines({"PNG", "JPG", "BMP", "GIF"}), "PNG", false},
        // Printer and confirmation.
        {"print", "Label_printer", L, lines({"打印机"}), nullptr, true},
        {"print", "cb_printers", "QComboBox", kPrinters, "Roll-203", true},
        {"print", "lb_error", L, {QString()}, nullptr, true},
        {"print", "btn_OK", "QPushButton", lines({"确定"}), nullptr, true},

        // The two start-position dialogs, before they are first shown.
        {"a4", "Label_from", L, lines({"从第"}), nullptr, true},
        {"a4", "cb_start_row", "QComboBox", {}, "", true},
        {"a4", "Label_row", L, lines({"行"}), nullptr, true},
        {"a4", "cb_start_col", "QComboBox", {}, "", true},
        {"a4", "Label_col", L, lines({"列     开始"}), nullptr, true},
        {"a4", "btn_ok", "QPushButton", lines({"确定"}), nullptr, true},
        {"a4", "Label_note", L, lines({"支持从A4版的中间某个位置开始打印"}), nullptr, true},
        {"a4re", "Label_from", L, lines({"从第"}), nullptr, true},
        {"a4re", "cb_start_row", "QComboBox", {}, "", true},
        {"a4re", "Label_row", L, lines({"行"}), nullptr, true},
        {"a4re", "cb_start_col", "QComboBox", {}, "", true},
        {"a4re", "Label_col", L, lines({"列     开始"}), nullptr, true},
        {"a4re", "btn_ok", "QPushButton", lines({"确定"}), nullptr, true},
        {"a4re", "Label_note", L, lines({"支持从A4版的中间某个位置开始打印"}), nullptr, true},

        // Default folder.
        {"folder", "rg_folders", "bc::RadioGroup", lines({"文件保存选项", "每次都询问存储文件夹", "使用默认文件夹"}), "0", true},
        {"folder", "btn_folder", "QPushButton", lines({"选择文件夹"}), nullptr, true},
        {"folder", "lb_folder", L, lines({"默认文件夹"}), nullptr, true},
        {"folder", "btn_OK", "QPushButton", lines({"确定"}), nullptr, true},
    };
}

class DialogsTest : public ::testing::Test {
protected:
    Dialogs d;
};

TEST_F(DialogsTest, EveryControlHasItsNameKindTextsValueAndVisibility)
{
    for (const ControlRow& row : controlTable()) {
        SCOPED_TRACE(std::string(row.dialog) + "/" + row.name);
        QDialog* dialog = d.byKey(row.dialog);
        const auto found = dialog->findChildren<QWidget*>(QString::fromLatin1(row.name));
        // Exactly one: the settings binder looks controls up by name.
        ASSERT_EQ(found.size(), 1);
        QWidget* w = found.front();
        EXPECT_TRUE(w->inherits(row.kind)) << w->metaObject()->className();
        EXPECT_EQ(shownTexts(w), row.texts);
        if (row.value) {
            EXPECT_EQ(heldValue(w), QString::fromUtf8(row.value));
        }
        EXPECT_EQ(w->isVisibleTo(dialog), row.visible);
        if (auto* list = qobject_cast<QComboBox*>(w)) {
            EXPECT_FALSE(list->isEditable());
        }
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            EXPECT_EQ(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        }
    }
}

TEST_F(DialogsTest, DialogsAreCreatedHiddenWithTheirCaptions)
{
    const std::pair<QDialog*, const char*> captions[] = {
        {&d.print, "打印设置"},
        {&d.a4, "A4 版标签起始打印位置"},
        {&d.a4re, "A4 版标签起始打印位置"},
        {&d.folder, "批量文件设置"},
    };
    for (const auto& [dialog, title] : captions) {
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(title));
        // A fixed border: the size cannot be dragged.
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << title;
        EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint)) << title;
    }
    EXPECT_TRUE(d.print.btn_OK->isDefault());
}

TEST_F(DialogsTest, PrintDialogGeometry)
{
    EXPECT_EQ(d.print.width(), 640);
    for (QLabel* picture : {d.print.Image_noa4, d.print.Image_a4}) {
        EXPECT_EQ(picture->geometry(), QRect(318, 34, 300, 300)) << picture->objectName().toStdString();
        EXPECT_FALSE(picture->pixmap().isNull());
    }
    // The two groups share one place, left of the pictures.
    EXPECT_EQ(d.print.gb_a4->geometry(), d.print.gb_not_a4->geometry());
    EXPECT_LE(d.print.gb_a4->geometry().right(), 318);
    // Nothing sticks out of the fixed-size dialog.
    for (QWidget* w : d.print.findChildren<QWidget*>()) {
        if (w->parentWidget() == &d.print) {
            EXPECT_TRUE(d.print.rect().contains(w->geometry())) << w->objectName().toStdString();
        }
    }
    EXPECT_EQ(d.folder.size(), QSize(351, 132));
    for (QWidget* w : d.folder.findChildren<QWidget*>()) {
        if (w->parentWidget() == &d.folder) {
            EXPECT_TRUE(d.folder.rect().contains(w->geometry())) << w->objectName().toStdString();
        }
    }
}

// Controls placed side by side must not cover each other, whatever widths
// the installed fonts give their captions.
TEST_F(DialogsTest, NoTwoVisibleControlsOverlap)
{
    Tfrm_Print_config& p = d.print;
    p.show();
    d.a4.show();
    d.folder.show();
    for (bool sheet : {false, true}) {
        p.cb_a4->setChecked(sheet);
        std::vector<QWidget*> containers = {&p, &d.a4, &d.folder};
        for (auto* group : p.findChildren<QGroupBox*>()) {
            if (!qobject_cast<bc::RadioGroup*>(group))
                containers.push_back(group);
        }
        for (QWidget* container : containers) {
            std::vector<QWidget*> shown;
            for (QWidget* w : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (w->isVisible() && !w->isWindow())
                    shown.push_back(w);
            }
            for (size_t i = 0; i < shown.size(); ++i) {
                for (size_t j = i + 1; j < shown.size(); ++j) {
                    EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                        << shown[i]->objectName().toStdString() << " and " << shown[j]->objectName().toStdString();
                }
            }
        }
    }
}

// Every settings column kept by the print dialog, with the control that holds
// it and the kind of value the column stores.
TEST_F(DialogsTest, EveryPrintSettingsColumnHasAControlOfItsForm)
{
    enum Form { Index, Text, Flag, Pick };
    struct Column {
        const char* column;
        const char* control;
        Form form;
    };
    const Column columns[] = {
        {"edt_print_w", "edt_print_w", Text},     {"edt_print_h", "edt_print_h", Text},
        {"edt_print_l", "edt_print_L", Text},     {"edt_print_r", "edt_print_r", Text},
        {"edt_print_t", "edt_print_t", Text},     {"edt_print_b", "edt_print_b", Text},
        {"cb_print_freq", "cb_print_freq", Index}, {"cb_90", "cb_90", Flag},
        {"cb_cols", "cb_cols", Index},             {"cb_a4", "cb_a4", Flag},
        {"cb_a4_pic", "cb_a4_pic", Flag},          {"cf_cb_pic_type", "cb_pic_type", Index},
        {"cb_no_single", "cb_no_single", Flag},    {"rg_dir", "rg_dir", Index},
        {"edt_a4_left", "edt_a4_left", Text},      {"edt_a4_right", "edt_a4_right", Text},
        {"edt_a4_top", "edt_a4_top", Text},        {"edt_a4_bot", "edt_a4_bot", Text},
        {"cb_a4_rows", "cb_a4_rows", Index},       {"cb_a4_cols", "cb_a4_cols", Index},
        {"cb_printers", "cb_printers", Pick},      {"edt_page_w", "edt_page_w", Text},
        {"edt_page_h", "edt_page_h", Text},        {"cb_centerPrinter", "cb_centerPrinter", Flag},
        {"cb_centerPrinterv", "cb_centerPrinterV", Flag},
    };
    for (const Column& c : columns) {
        SCOPED_TRACE(c.column);
        auto* w = d.print.findChild<QWidget*>(QString::fromLatin1(c.control));
        ASSERT_NE(w, nullptr);
        switch (c.form) {
        case Index: {
            // Lists and radio groups both store a position through currentIndex.
            const int index = w->property("currentIndex").toInt();
            EXPECT_GE(index, 0);
            EXPECT_TRUE(w->setProperty("currentIndex", 1));
            EXPECT_EQ(w->property("currentIndex").toInt(), 1);
            break;
        }
        case Text:
            EXPECT_NE(qobject_cast<QLineEdit*>(w), nullptr);
            break;
        case Flag:
            EXPECT_NE(qobject_cast<QCheckBox*>(w), nullptr);
            break;
        case Pick:
            EXPECT_NE(qobject_cast<QComboBox*>(w), nullptr);
            break;
        }
    }
}

TEST_F(DialogsTest, SettingsValueMirrorsTheControls)
{
    const bc::PrintSettings fresh = d.print.settings();
    const bc::PrintSettings initial;
    EXPECT_EQ(fresh.edt_print_h, initial.edt_print_h);
    EXPECT_EQ(fresh.cb_print_freq, initial.cb_print_freq);
    EXPECT_EQ(fresh.cb_a4_rows, initial.cb_a4_rows);
    EXPECT_EQ(fresh.cb_a4_cols, initial.cb_a4_cols);
    EXPECT_EQ(fresh.cb_a4_pic, initial.cb_a4_pic);
    EXPECT_EQ(fresh.cb_printers, "Roll-203");

    d.print.edt_print_L->setText(QStringLiteral("2.5"));
    d.print.cb_printers->setCurrentIndex(2);
    d.print.cb_a4->setChecked(true);
    d.print.rg_dir->setCurrentIndex(1);
    d.print.cb_pic_type->setCurrentIndex(3);
    d.print.cb_centerPrinterV->setChecked(false);
    const bc::PrintSettings s = d.print.settings();
    EXPECT_EQ(s.edt_print_L, "2.5");
    EXPECT_EQ(s.cb_printers, "PDF");
    EXPECT_TRUE(s.cb_a4);
    EXPECT_EQ(s.rg_dir, 1);
    EXPECT_EQ(s.cb_pic_type, 3);
    EXPECT_FALSE(s.cb_centerPrinterV);
    // Sheet mode in the derived values follows only a confirmation.
    EXPECT_FALSE(s.a4_mode);
}

TEST_F(DialogsTest, SheetModeSwapsGroupsPicturesAndPageFields)
{
    Tfrm_Print_config& p = d.print;
    p.show();
    EXPECT_FALSE(p.edt_page_w->isEnabled());
    EXPECT_FALSE(p.edt_page_h->isEnabled());

    for (bool sheet : {true, false, true}) {
        SCOPED_TRACE(sheet);
        QTest::mouseClick(p.cb_a4, Qt::LeftButton);
        ASSERT_EQ(p.cb_a4->isChecked(), sheet);
        EXPECT_EQ(p.gb_a4->isVisible(), sheet);
        EXPECT_EQ(p.gb_not_a4->isVisible(), !sheet);
        EXPECT_EQ(p.Image_a4->isVisible(), sheet);
        EXPECT_EQ(p.Image_noa4->isVisible(), !sheet);
        EXPECT_EQ(p.edt_page_w->isEnabled(), sheet);
        EXPECT_EQ(p.edt_page_h->isEnabled(), sheet);
        // The stored-only options stay hidden in either mode.
        for (QWidget* hidden : std::initializer_list<QWidget*>{p.cb_90, p.rg_dir, p.cb_a4_pic, p.cb_no_single, p.cb_pic_type})
            EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    }

    // A check set by code (the main menu's "A4 版拼图") switches just the same.
    p.cb_a4->setChecked(false);
    EXPECT_TRUE(p.gb_not_a4->isVisible());
    p.cb_a4->setChecked(true);
    EXPECT_TRUE(p.gb_a4->isVisible());
    EXPECT_FALSE(p.gb_not_a4->isVisible());
}

TEST_F(DialogsTest, MillimetreFieldsEmptyThemselvesOnAnythingButDigitsAndPoints)
{
    Tfrm_Print_config& p = d.print;
    p.cb_a4->setChecked(true);   // page fields take input only in sheet mode
    p.show();
    const std::vector<QLineEdit*> fields = {p.edt_print_w, p.edt_print_h, p.edt_print_L, p.edt_print_r,
                                            p.edt_print_t, p.edt_print_b, p.edt_a4_left, p.edt_a4_right,
                                            p.edt_a4_top, p.edt_a4_bot, p.edt_page_w, p.edt_page_h};
    for (QLineEdit* field : fields) {
        SCOPED_TRACE(field->objectName().toStdString());
        field->clear();
        QTest::keyClicks(field, QStringLiteral("12.5"));
        EXPECT_EQ(field->text(), "12.5");
        // A letter after some digits empties the field at once.
        QTest::keyClicks(field, QStringLiteral("x"));
        EXPECT_EQ(field->text(), "");
        QTest::keyClicks(field, QStringLiteral("7"));
        EXPECT_EQ(field->text(), "7");
        // Text set by code (a settings load) goes through the same filter.
        field->setText(QStringLiteral("-3"));
        EXPECT_EQ(field->text(), "");
        field->setText(QStringLiteral(" 40 "));
        EXPECT_EQ(field->text(), " 40 ");
    }
}

TEST_F(DialogsTest, ColumnAndSpeedListsDriveTheirDerivedValuesAtOnce)
{
    Tfrm_Print_config& p = d.print;
    EXPECT_EQ(p.settings().strip_columns, 1);
    EXPECT_EQ(p.settings().rows_per_minute, 30);

    const int columns[] = {1, 2, 3, 4};
    for (int i = 0; i < 4; ++i) {
        p.cb_cols->setCurrentIndex(i);
        EXPECT_EQ(p.settings().strip_columns, columns[i]);
    }
    const int speeds[] = {120, 90, 60, 50, 40, 30, 20, 10};
    for (int i = 0; i < 8; ++i) {
        p.cb_print_freq->setCurrentIndex(i);
        EXPECT_EQ(p.settings().rows_per_minute, speeds[i]);
    }
    // A list left without a selection (a stored position past its end) keeps
    // the last good value rather than a speed or column count of 0.
    p.cb_print_freq->setCurrentIndex(-1);
    EXPECT_EQ(p.settings().rows_per_minute, 10);
    p.cb_cols->setCurrentIndex(-1);
    EXPECT_EQ(p.settings().strip_columns, 4);
}

TEST_F(DialogsTest, OnlyTheUsersChoiceOfPrinterIsReported)
{
    Tfrm_Print_config& p = d.print;
    p.show();
    QSignalSpy changed(&p, &Tfrm_Print_config::printerChanged);
    // A settings load restoring the stored printer is not the user's choice.
    p.cb_printers->setCurrentIndex(1);
    EXPECT_EQ(changed.count(), 0);
    // The user picking an entry is.
    p.cb_printers->setFocus();
    QTest::keyClick(p.cb_printers, Qt::Key_Down);
    EXPECT_EQ(p.cb_printers->currentText(), "PDF");
    EXPECT_EQ(changed.count(), 1);
}

TEST(PrintDialogPrinters, FirstInstalledPrinterIsSelectedAndNoPrinterLeavesTheListEmpty)
{
    Tfrm_Print_config none(nullptr, [] { return QStringList{}; });
    EXPECT_EQ(none.cb_printers->count(), 0);
    EXPECT_EQ(none.cb_printers->currentIndex(), -1);
    EXPECT_EQ(none.settings().cb_printers, "");

    Tfrm_Print_config two(nullptr, [] { return QStringList{QStringLiteral("b"), QStringLiteral("a")}; });
    // The platform's order, not sorted, and the first one chosen.
    EXPECT_EQ(two.cb_printers->itemText(0), "b");
    EXPECT_EQ(two.cb_printers->currentIndex(), 0);
}

TEST_F(DialogsTest, CheckingTheSheetPictureOptionAlsoChecksNoSingleImages)
{
    Tfrm_Print_config& p = d.print;
    p.cb_a4_pic->setChecked(false);
    p.cb_no_single->setChecked(false);
    p.cb_a4_pic->setChecked(true);
    EXPECT_TRUE(p.cb_no_single->isChecked());
    // Clearing it leaves the other alone.
    p.cb_a4_pic->setChecked(false);
    EXPECT_TRUE(p.cb_no_single->isChecked());
}

TEST_F(DialogsTest, TutorialLinksAskForTheirTopics)
{
    Tfrm_Print_config& p = d.print;
    p.show();
    QSignalSpy asked(&p, &Tfrm_Print_config::tutorialRequested);
    QTest::mouseClick(p.Lb_help, Qt::LeftButton);
    p.cb_a4->setChecked(true);
    QTest::mouseClick(p.Label1, Qt::LeftButton);
    ASSERT_EQ(asked.count(), 2);
    EXPECT_EQ(asked[0][0].toString(), QString::fromLatin1(bc::kTutorialLabelPrinter));
    EXPECT_EQ(asked[1][0].toString(), QString::fromLatin1(bc::kTutorialA4));
    EXPECT_EQ(p.Lb_help->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(DialogsTest, OkClosesTheDialogUnlessTheSheetPreviewRuns)
{
    Tfrm_Print_config& p = d.print;
    p.show();
    p.setSheetPreviewRunning(true);
    QTest::mouseClick(p.btn_OK, Qt::LeftButton);
    EXPECT_TRUE(p.isVisible());
    p.setSheetPreviewRunning(false);
    QTest::mouseClick(p.btn_OK, Qt::LeftButton);
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(p.result(), QDialog::Accepted);
}

TEST_F(DialogsTest, ConfirmingRollModeFillsEmptyFieldsAndDerivesTheLabel)
{
    Tfrm_Print_config& p = d.print;
    p.show();
    p.edt_print_w->clear();
    p.edt_print_h->clear();
    p.edt_print_t->setText(QStringLiteral("1.5"));
    p.edt_print_b->clear();
    QTest::mouseClick(p.btn_OK, Qt::LeftButton);

    EXPECT_EQ(p.edt_print_w->text(), "50");
    EXPECT_EQ(p.edt_print_h->text(), "20");
    EXPECT_EQ(p.edt_print_b->text(), "0");
    const bc::PrintSettings s = p.settings();
    EXPECT_FALSE(s.a4_mode);
    EXPECT_FLOAT_EQ(s.label_w_mm, 50.0f);
    EXPECT_FLOAT_EQ(s.label_h_mm, 20.0f);
    EXPECT_FLOAT_EQ(s.margin_top_mm, 1.5f);
    EXPECT_EQ(p.lb_error->text(), "11");
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(DialogsTest, ConfirmingRollModeStopsAtAFieldThatIsNoNumber)
{
    Tfrm_Print_config& p = d.print;
    p.show();
    p.activateWindow();
    QSignalSpy error(&p, &Tfrm_Print_config::confirmationError);
    p.edt_print_w->setText(QStringLiteral("70"));
    p.edt_print_h->setText(QStringLiteral("1.2.3"));   // passes the typing filter
    QTest::mouseClick(p.btn_OK, Qt::LeftButton);

    ASSERT_EQ(error.count(), 1);
    EXPECT_EQ(error[0][0].toString(), QStringLiteral("“1.2.3” 不是有效的数字"));
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(p.lb_error->text(), "1");
    // The width before the bad field is taken, the height is not.
    EXPECT_FLOAT_EQ(p.settings().label_w_mm, 70.0f);
    EXPECT_FLOAT_EQ(p.settings().label_h_mm, 20.0f);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Mended, the same confirmation goes through.
    p.edt_print_h->setText(QStringLiteral("25"));
    QTest::mouseClick(p.btn_OK, Qt::LeftButton);
    EXPECT_EQ(error.count(), 1);
    EXPECT_FLOAT_EQ(p.settings().label_h_mm, 25.0f);
    EXPECT_FALSE(p.isVisible());
}

TEST_F(DialogsTest, ConfirmingSheetModeDerivesTheCellAndGivesUpQuietlyOnABadNumber)
{
    Tfrm_Print_config& p = d.print;
    p.cb_a4->setChecked(true);
    // Sheet mode in the derived values follows only a confirmation.
    EXPECT_FALSE(p.settings().a4_mode);
    p.show();
    p.cb_a4_rows->setCurrentIndex(1);
    p.cb_a4_cols->setCurrentIndex(2);
    for (QLineEdit* margin : {p.edt_a4_left, p.edt_a4_right, p.edt_a4_top, p.edt_a4_bot})
        margin->setText(QStringLiteral("10"));
    p.btn_OKClick();
    bc::PrintSettings s = p.settings();
    EXPECT_TRUE(s.a4_mode);
    EXPECT_EQ(s.sheet_rows, 2);
    EXPECT_EQ(s.sheet_cols, 3);
    EXPECT_NEAR(s.label_w_mm, 63.33f, 0.005f);
    EXPECT_FLOAT_EQ(s.label_h_mm, 138.5f);
    EXPECT_FALSE(p.isVisible());

    // A page width that is no number: the sheet part ends without a word,
    // the confirmation itself still completes and closes the dialog.
    p.show();
    QSignalSpy error(&p, &Tfrm_Print_config::confirmationError);
    p.cb_a4_rows->setCurrentIndex(3);
    p.edt_page_w->setText(QStringLiteral("2..1"));
    p.btn_OKClick();
    s = p.settings();
    EXPECT_EQ(error.count(), 0);
    EXPECT_EQ(s.sheet_rows, 4);
    EXPECT_FLOAT_EQ(s.label_h_mm, 138.5f);   // kept from before
    EXPECT_EQ(p.lb_error->text(), "11");
    EXPECT_FALSE(p.isVisible());
}

TEST(PrintDialogTimer, ConfigLoadTimerFiresOnceAboutASecondAfterCreation)
{
    Tfrm_Print_config p(nullptr, [] { return QStringList{}; });
    QTimer* timer = p.findChild<QTimer*>(QStringLiteral("Timer_configload"));
    ASSERT_EQ(timer, p.Timer_configload);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 1000);

    QSignalSpy due(&p, &Tfrm_Print_config::configLoadDue);
    ASSERT_TRUE(due.wait(5000));
    EXPECT_EQ(due.count(), 1);
    // Single-shot: it has stopped, so it cannot load the settings again.
    EXPECT_FALSE(timer->isActive());
}

// The settings binder finds every print column in this dialog, the shipped
// defaults are what the dialog starts with, and values go in and come out
// unchanged.
TEST(PrintDialogBinding, EveryPrintColumnIsBoundStartsAtItsFactoryValueAndRoundTrips)
{
    Tfrm_Print_config p(nullptr, [] { return kPrinters; });
    const bc::SettingsBinder binder(nullptr, &p);
    const QStringList unbound = binder.unboundColumns();
    const bc::SettingsRow factory = bc::factorySettingsRow();
    const bc::SettingsRow fresh = binder.read();

    bc::SettingsRow changed;
    int printColumns = 0;
    for (const bc::SettingsColumn& c : bc::settingsColumns()) {
        if (c.window != bc::SettingsWindow::Print)
            continue;
        ++printColumns;
        const QString name = QString::fromLatin1(c.name);
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(unbound.contains(name));
        // The shipped row names no printer; the dialog picks the first one.
        if (c.form != bc::ColumnForm::Pick) {
            EXPECT_EQ(fresh.value(name), factory.value(name));
        }

        switch (c.form) {
        case bc::ColumnForm::Index:
            changed.insert(name, 1);
            break;
        case bc::ColumnForm::Flag:
        case bc::ColumnForm::FlagInt:
            changed.insert(name, bc::checkFromText(factory.value(name).toString()) ? QStringLiteral("0") : QStringLiteral("1"));
            break;
        case bc::ColumnForm::Pick:
            changed.insert(name, QStringLiteral("PDF"));
            break;
        default:
            changed.insert(name, QStringLiteral("12.5"));
            break;
        }
    }
    EXPECT_EQ(printColumns, 25);

    binder.apply(changed);
    const bc::SettingsRow back = binder.read();
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        EXPECT_EQ(back.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
    }
}

// ---------------------------------------------------------------------------
// Start-position dialogs: both kinds behave alike.

class StartPositionTest : public ::testing::TestWithParam<const char*> {
protected:
    Tfrm_Print_config print{nullptr, [] { return QStringList{}; }};
    std::unique_ptr<bc::A4StartPositionDialog> dialog;

    void SetUp() override
    {
        if (std::string(GetParam()) == "Tfrm_a4_position")
            dialog = std::make_unique<bc::Tfrm_a4_position>();
        else
            dialog = std::make_unique<bc::Tfrm_a4_position_re>();
        dialog->setPrintConfig(&print);
    }
};

TEST_P(StartPositionTest, ShowingFillsTheListsFromTheSheetGrid)
{
    print.cb_a4_rows->setCurrentIndex(2);   // 3 rows
    print.cb_a4_cols->setCurrentIndex(1);   // 2 columns
    dialog->show();
    EXPECT_EQ(shownTexts(dialog->cb_start_row), oneTo(3));
    EXPECT_EQ(shownTexts(dialog->cb_start_col), oneTo(2));
    EXPECT_EQ(dialog->cb_start_row->currentText(), "1");
    EXPECT_EQ(dialog->cb_start_col->currentText(), "1");
    EXPECT_TRUE(dialog->btn_ok->isEnabled());
    dialog->hide();

    // The grid is read again at every showing, and the choice starts over.
    print.cb_a4_rows->setCurrentIndex(49);
    print.cb_a4_cols->setCurrentIndex(4);
    dialog->cb_start_row->setCurrentIndex(1);
    dialog->show();
    EXPECT_EQ(shownTexts(dialog->cb_start_row), oneTo(50));
    EXPECT_EQ(shownTexts(dialog->cb_start_col), oneTo(5));
    EXPECT_EQ(dialog->cb_start_row->currentIndex(), 0);
}

TEST_P(StartPositionTest, GridListsWithoutSelectionOfferTheDefaultGrid)
{
    print.cb_a4_rows->setCurrentIndex(-1);
    print.cb_a4_cols->setCurrentIndex(-1);
    dialog->show();
    EXPECT_EQ(dialog->cb_start_row->count(), 20);
    EXPECT_EQ(dialog->cb_start_col->count(), 5);
}

TEST_P(StartPositionTest, OkReportsTheCellBeforeTheStartAndCloses)
{
    print.cb_a4_rows->setCurrentIndex(2);
    print.cb_a4_cols->setCurrentIndex(1);
    dialog->show();
    QSignalSpy chosen(dialog.get(), &bc::A4StartPositionDialog::startPositionChosen);
    dialog->cb_start_row->setCurrentIndex(1);   // row 2
    dialog->cb_start_col->setCurrentIndex(1);   // column 2
    QTest::mouseClick(dialog->btn_ok, Qt::LeftButton);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].toInt(), 2);
    EXPECT_EQ(chosen[0][1].toInt(), 1);   // column − 1: the next label advances into column 2
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->btn_ok->isEnabled());

    // Shown again, it can be confirmed again.
    dialog->show();
    EXPECT_TRUE(dialog->btn_ok->isEnabled());
}

TEST_P(StartPositionTest, ClosingAnyOtherWayStartsNothing)
{
    dialog->show();
    QSignalSpy chosen(dialog.get(), &bc::A4StartPositionDialog::startPositionChosen);
    dialog->reject();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_P(StartPositionTest, WithoutPrintSettingsTheDefaultGridIsOffered)
{
    dialog->setPrintConfig(nullptr);
    dialog->show();
    EXPECT_EQ(dialog->cb_start_row->count(), 20);
    EXPECT_EQ(dialog->cb_start_col->count(), 5);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, StartPositionTest, ::testing::Values("Tfrm_a4_position", "Tfrm_a4_position_re"));

// ---------------------------------------------------------------------------
// Default folder

class FolderTest : public ::testing::Test {
protected:
    // The folder dialog answers what the test holds in `answer`.
    struct AnsweringShell : bc::RecordingShellServices {
        FolderTest& t;
        explicit AnsweringShell(FolderTest& test) : t(test) {}
        QString chooseFolder(const QString& caption, const QString&) override
        {
            t.captionsAsked << caption;
            return t.answer;
        }
    };

    QStringList captionsAsked;
    QString answer;
    AnsweringShell shell{*this};
    bc::TfrmFolder folder{nullptr, {}, &shell};
};

TEST_F(FolderTest, ChosenFolderShowsWithATrailingSeparator)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    answer = dir.path();
    QTest::mouseClick(folder.btn_folder, Qt::LeftButton);
    EXPECT_EQ(captionsAsked, QStringList{QStringLiteral("选择要存放条码的文件夹")});
    EXPECT_EQ(folder.lb_folder->text(), dir.path() + "/");
    EXPECT_EQ(folder.defaultFolder(), dir.path() + "/");

    // A folder chooser that hands back a path with the separator already
    // on it (the root folder) does not get a second one.
    answer = QStringLiteral("/");
    folder.btn_folderClick();
    EXPECT_EQ(folder.defaultFolder(), "/");
}

TEST_F(FolderTest, CancelledOrMissingFolderChangesNothing)
{
    QTemporaryDir dir;
    answer = dir.path();
    folder.btn_folderClick();
    const QString before = folder.defaultFolder();

    answer.clear();   // the user cancelled
    folder.btn_folderClick();
    EXPECT_EQ(folder.defaultFolder(), before);

    answer = dir.path() + "/does-not-exist";
    folder.btn_folderClick();
    EXPECT_EQ(folder.defaultFolder(), before);
}

TEST_F(FolderTest, OptionFollowsTheRadioGroupAndOkCloses)
{
    EXPECT_EQ(folder.folderOption(), 0);
    EXPECT_EQ(folder.defaultFolder(), "默认文件夹");
    folder.show();
    QTest::mouseClick(folder.rg_folders->button(1), Qt::LeftButton);
    EXPECT_EQ(folder.folderOption(), 1);
    QTest::mouseClick(folder.btn_OK, Qt::LeftButton);
    EXPECT_FALSE(folder.isVisible());
    EXPECT_EQ(folder.result(), QDialog::Accepted);
}

// ---------------------------------------------------------------------------
// Radio group: the position semantics the stored settings rely on.

TEST(RadioGroupTest, PositionsPastTheEndChooseTheLastAndNegativeOnesClear)
{
    bc::RadioGroup group(QStringLiteral("t"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 2);
    QSignalSpy changed(&group, &bc::RadioGroup::currentIndexChanged);
    EXPECT_EQ(group.currentIndex(), -1);
    struct Case {
        int set;
        int expect;
    };
    const Case cases[] = {{1, 1}, {7, 2}, {0, 0}, {-1, -1}, {-1, -1}, {2, 2}};
    for (const Case& c : cases) {
        group.setCurrentIndex(c.set);
        EXPECT_EQ(group.currentIndex(), c.expect) << c.set;
        EXPECT_EQ(group.property("currentIndex").toInt(), c.expect) << c.set;
    }
    // One notification per real change: the second clear changes nothing.
    EXPECT_EQ(changed.count(), 5);
    // After a clear the user can still choose any item.
    group.setCurrentIndex(-1);
    group.button(0)->click();
    EXPECT_EQ(group.currentIndex(), 0);
}

TEST(RadioGroupTest, ItemsFillColumnsTopToBottom)
{
    bc::RadioGroup group(QStringLiteral("t"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 2);
    group.resize(300, 80);
    group.show();
    // Three items in two columns: a and b in the first, c beside a.
    EXPECT_EQ(group.button(0)->x(), group.button(1)->x());
    EXPECT_GT(group.button(2)->x(), group.button(0)->x());
    EXPECT_EQ(group.button(2)->y(), group.button(0)->y());
    EXPECT_GT(group.button(1)->y(), group.button(0)->y());
}

// A spooler whose printer list answers when the test lets it: the list is
// asked on the dialog's thread of its own, so the dialog is built and shown
// while the question is open.
class HeldSpooler : public bc::RecordingPrinterBackend {
public:
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        std::optional<bc::PrinterListing> answer;
        std::atomic<int> asked{0};
        std::atomic<int> answered{0};
    };

    std::function<bc::PrinterListing()> listerForAnotherThread() const override
    {
        return [gate = gate_] {
            ++gate->asked;
            std::unique_lock lock(gate->mutex);
            gate->opened.wait(lock, [&] { return gate->answer.has_value(); });
            bc::PrinterListing listing = *gate->answer;
            gate->answer.reset();
            ++gate->answered;
            return listing;
        };
    }
    // The open question gets this answer.
    void answer(const QStringList& names, const QString& problem = {})
    {
        {
            const std::lock_guard lock(gate_->mutex);
            gate_->answer = bc::PrinterListing{names, problem};
        }
        gate_->opened.notify_all();
    }
    int asked() const { return gate_->asked; }
    int answered() const { return gate_->answered; }

private:
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

QString placeholderOf(const Tfrm_Print_config& dialog) { return dialog.cb_printers->placeholderText(); }

TEST(PrinterListTest, TheDialogOpensBeforeTheSpoolerAnswersAndFillsItsListThen)
{
    HeldSpooler spooler;
    Tfrm_Print_config dialog(nullptr, spooler);
    dialog.Timer_configload->stop();
    // Built and shown while the question is open.
    EXPECT_TRUE(dialog.printerListPending());
    EXPECT_EQ(dialog.cb_printers->count(), 0);
    EXPECT_EQ(placeholderOf(dialog), QString::fromUtf8("正在查找打印机…"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.cb_printers->currentText(), QString());

    // A settings load meanwhile: its printer is kept, read back by a save,
    // and used by the confirmation and the print commands.
    const bc::SettingsBinder binder(nullptr, &dialog);
    bc::SettingsRow row;
    row.insert(QStringLiteral("cb_printers"), QStringLiteral("Office A4"));
    binder.apply(row, true);
    EXPECT_EQ(binder.read().value(QStringLiteral("cb_printers")).toString(), "Office A4");
    EXPECT_EQ(dialog.settings().cb_printers, "Office A4");
    // A print meanwhile takes the printer the list will select for it.
    EXPECT_TRUE(dialog.settings().printerNameIsStored);
    EXPECT_EQ(dialog.chosenPrinter(), "Office A4");

    QSignalSpy listed(&dialog, &Tfrm_Print_config::printersListed);
    spooler.answer(kPrinters);
    ASSERT_TRUE(bctest::waitUntil([&] { return listed.count() == 1; }));
    EXPECT_FALSE(dialog.printerListPending());
    QStringList names;
    for (int i = 0; i < dialog.cb_printers->count(); ++i)
        names << dialog.cb_printers->itemText(i);
    EXPECT_EQ(names, kPrinters);
    EXPECT_EQ(dialog.cb_printers->currentText(), "Office A4");
    EXPECT_FALSE(dialog.settings().printerNameIsStored);
    EXPECT_EQ(binder.read().value(QStringLiteral("cb_printers")).toString(), "Office A4");
    // Now the binder selects in the list itself.
    row.insert(QStringLiteral("cb_printers"), QStringLiteral("PDF"));
    binder.apply(row, true);
    EXPECT_EQ(dialog.cb_printers->currentText(), "PDF");
    // A shown dialog with printers does not ask again.
    dialog.hide();
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(spooler.asked(), 1);
}

TEST(PrinterListTest, ASpoolerThatDoesNotAnswerIsNamedAndAskedAgainWhenTheDialogOpens)
{
    const struct {
        const char* what;
        QStringList names;
        QString problem;
        QString shown;
        bool stillPending;
    } cases[] = {
        {"no answer", {}, QString::fromUtf8("打印服务 8 秒没有应答"),
         QString::fromUtf8("打印服务 8 秒没有应答，无法列出打印机。"), true},
        {"no printers", {}, {}, QString::fromUtf8(bc::print_text::kNoPrinter), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeldSpooler spooler;
        Tfrm_Print_config dialog(nullptr, spooler);
        dialog.Timer_configload->stop();
        const bc::SettingsBinder binder(nullptr, &dialog);
        bc::SettingsRow row;
        row.insert(QStringLiteral("cb_printers"), QStringLiteral("PDF"));
        binder.apply(row, true);

        QSignalSpy listed(&dialog, &Tfrm_Print_config::printersListed);
        spooler.answer(c.names, c.problem);
        ASSERT_TRUE(bctest::waitUntil([&] { return listed.count() == 1; }));
        EXPECT_EQ(placeholderOf(dialog), c.shown);
        EXPECT_EQ(dialog.cb_printers->count(), 0);
        EXPECT_EQ(dialog.printerListPending(), c.stillPending);
        // Unanswered, the stored printer is kept for the next question and
        // for a save; answered without it, it is gone.
        EXPECT_EQ(binder.read().value(QStringLiteral("cb_printers")).toString(), c.stillPending ? "PDF" : "");

        // Opening the dialog asks again; this time the spooler answers.
        dialog.show();
        ASSERT_TRUE(bctest::waitUntil([&] { return spooler.asked() == 2; }));
        EXPECT_EQ(placeholderOf(dialog), QString::fromUtf8("正在查找打印机…"));
        spooler.answer(kPrinters);
        ASSERT_TRUE(bctest::waitUntil([&] { return listed.count() == 2; }));
        EXPECT_FALSE(dialog.printerListPending());
        EXPECT_EQ(dialog.cb_printers->currentText(), c.stillPending ? "PDF" : "Roll-203");
    }
}

// A settings load while the list waits picks as a load into the filled list
// does, and as barcode-cli does: the stored printer, else the last listed.
// The confirmation before the answer asks that same printer. Without a
// load the first printer is selected.
TEST(PrinterListTest, ALoadWhileTheListWaitsPicksTheStoredPrinterElseTheLast)
{
    struct Case {
        const char* what;
        std::optional<QString> stored;   // none: no settings load
        QString selected;
    } cases[] = {
        {"empty name", QString(), kPrinters.constLast()},
        {"not installed", QStringLiteral("Gone"), kPrinters.constLast()},
        {"installed", kPrinters.at(1), kPrinters.at(1)},
        {"no load", std::nullopt, kPrinters.constFirst()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeldSpooler spooler;
        spooler.installed = kPrinters;
        Tfrm_Print_config dialog(nullptr, spooler);
        dialog.Timer_configload->stop();
        ASSERT_TRUE(dialog.printerListPending());
        const bc::SettingsBinder binder(nullptr, &dialog);
        if (c.stored) {
            bc::SettingsRow row;
            row.insert(QStringLiteral("cb_printers"), *c.stored);
            binder.apply(row, true);
            dialog.btn_OKClick();
            ASSERT_FALSE(spooler.selections.isEmpty());
            EXPECT_EQ(spooler.selections.constLast(), c.selected);
        }
        QSignalSpy listed(&dialog, &Tfrm_Print_config::printersListed);
        spooler.answer(kPrinters);
        ASSERT_TRUE(bctest::waitUntil([&] { return listed.count() == 1; }));
        EXPECT_EQ(dialog.cb_printers->currentText(), c.selected);
    }
}

TEST(PrinterListTest, AnAnswerAfterTheDialogIsGoneIsDropped)
{
    HeldSpooler spooler;
    auto dialog = std::make_unique<Tfrm_Print_config>(nullptr, spooler);
    dialog->Timer_configload->stop();
    ASSERT_TRUE(bctest::waitUntil([&] { return spooler.asked() == 1; }));
    dialog.reset();
    spooler.answer(kPrinters);
    ASSERT_TRUE(bctest::waitUntil([&] { return spooler.answered() == 1; }));
    // The thread's hand-over found no dialog; nothing is delivered to freed memory.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace
