// The main window's single-label work, driven like a user would: type data,
// press Enter, pick formats, save, recolour, and mistype numbers.

#include "MainWindowFixture.h"

#include "CheckDigits.h"
#include "Decoders.h"
#include "FontFitting.h"
#include "LabelFonts.h"
#include "LinkLabel.h"
#include "QtTranslation.h"
#include "SettingsBinder.h"
#include "SettingsRow.h"
#include "SettingsStore.h"
#include "SymbologyTable.h"
#include "TfrmAbout.h"
#include "Tfrm_color.h"
#include "TfrmFolder.h"
#include "TextUtil.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMovie>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>

#include <functional>

// Texts and geometry in failure messages as text and numbers, not bytes.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// These overloads give GoogleTest readable text and geometry in failure messages in place of raw
// bytes.
void PrintTo(const QPoint& p, std::ostream* os) { *os << "(" << p.x() << ", " << p.y() << ")"; }
void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << " x " << s.height(); }
void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.x() << "," << r.y() << " " << r.width() << " x " << r.height();
}

namespace {

using bctest::MainWindowFixture;
using Kind = bc::ScriptedUserPrompts::Kind;
using Op = bc::RecordingShellServices::Op;

QString u(const char* s) { return QString::fromUtf8(s); }

// The counter next to the data field shows this length, the data's length after bc::trimControl,
// so the tests compare the counter with it.
int trimControlLength(const QString& text)
{
    return int(bc::trimControl(text).size());
}

bool hasPixmap(const QLabel* label)
{
    return !label->pixmap().isNull();
}

// ---- Start-up state -----------------------------------------------------------

TEST(MainWindowStartUp, BeforeTheFirstLoadTheCounterShowsTheDataLengthAndThePreviewWaits)
{
    bctest::ProgramFolder folder;
    bc::ScriptedUserPrompts prompts;
    bctest::RunningShell shell;
    // The options are given by position; the printer backend is left at its default here.
    bc::MainWindowOptions options{folder.path(), &prompts, &shell, {}};
    bc::TfrmMain window(options);

    // With a settings database the window does not ask to end.
    EXPECT_FALSE(window.terminateRequested());
    // Before any load, the counter already shows 13, the length of the default data 6971234567895.
    EXPECT_EQ(window.form().lb_length->text(), QStringLiteral("13"));
    EXPECT_TRUE(window.session().settings_loading);
    // A preview asked for while settings_loading is set draws nothing. The first load makes the
    // first picture.
    window.btn_createClick();
    EXPECT_FALSE(hasPixmap(window.form().Image_bar));
    EXPECT_EQ(window.windowTitle(), u("条码标签打印软件 v6.4.8"));
    EXPECT_TRUE(prompts.calls().isEmpty());
}

TEST(MainWindowStartUp, WithoutTheSettingsDatabaseTheWindowAsksToEnd)
{
    bctest::ProgramFolder folder(/*withConfig=*/false);
    bc::ScriptedUserPrompts prompts;
    bctest::RunningShell shell;
    bc::RecordingPrinterBackend printers;   // no printer: the machine's own spooler is not asked
    bc::TfrmMain window(bc::MainWindowOptions{.programDir = folder.path(), .prompts = &prompts, .shell = &shell, .printers = &printers});
    // Without config.mdb the window asks to end and shows no message.
    EXPECT_TRUE(window.terminateRequested());
    EXPECT_TRUE(prompts.calls().isEmpty());
}

TEST(MainWindowStartUp, TheDesignStartsFromItsDefaultsWithTheErrorLineBlinkingAndTheOneShotsIdle)
{
    bctest::ProgramFolder folder;
    bc::ScriptedUserPrompts prompts;
    bctest::RunningShell shell;
    bc::RecordingPrinterBackend printers;   // no printer: the machine's own spooler is not asked
    bc::TfrmMain window(bc::MainWindowOptions{.programDir = folder.path(), .prompts = &prompts, .shell = &shell, .printers = &printers});
    bc::MainForm& f = window.form();

    EXPECT_EQ(f.cb_name->currentText(), u("黑体"));
    EXPECT_EQ(f.cb_name1->currentText(), QStringLiteral("Arial"));
    EXPECT_EQ(f.cb_size->currentText(), QStringLiteral("30"));
    EXPECT_EQ(f.cb_size1->currentText(), QStringLiteral("50"));
    EXPECT_EQ(f.cmb_space->currentText(), QStringLiteral("1"));
    EXPECT_EQ(f.cb_codetype->currentIndex(), bc::kEan13);
    EXPECT_EQ(window.session().tb_red + window.session().tb_green + window.session().tb_blue, 0);
    EXPECT_FALSE(window.session().encode_failed);

    // The error line's timer runs from the start at one second per blink, even while the line is
    // hidden.
    EXPECT_TRUE(f.Timer_error->isActive());
    EXPECT_EQ(f.Timer_error->interval(), 1000);
    // Both one-shot timers are single-shot, 30 ms and idle until something starts them.
    for (QTimer* oneShot : {f.Timer_re, f.Timer_batch}) {
        EXPECT_FALSE(oneShot->isActive()) << oneShot->objectName().toStdString();
        EXPECT_TRUE(oneShot->isSingleShot());
        EXPECT_EQ(oneShot->interval(), 30);
    }

    EXPECT_TRUE(f.lb_error->isHidden());
    EXPECT_TRUE(f.btn_clear_err->isHidden());
    EXPECT_TRUE(f.Label_fit->isHidden());
    // The paper note sits 10 pixels right of the contact icon and 3 pixels below its top.
    EXPECT_EQ(f.Label_fit->pos(), QPoint(f.Image_aw->x() + f.Image_aw->width() + 10, f.Image_aw->y() + 3));
    EXPECT_EQ(f.btn_pnt_cancel->toolTipDuration(), 10000);
    // Below its menu bar the window holds the design's client area.
    EXPECT_EQ(window.width(), 974);
    // The menu bar's height for this width is taken off, leaving the 974 by 668 client area of the
    // design.
    EXPECT_EQ(window.height() - window.menuBar()->heightForWidth(window.width()), 668);
}

class StartUpIcons : public ::testing::TestWithParam<bool> {};

// Runs once with the icon files and once without them. Missing files must not cost a message or
// the preview.
TEST_P(StartUpIcons, AreShownWhenShippedAndNotNeededToWork)
{
    const bool shipped = GetParam();
    bctest::ProgramFolder folder;
    if (!shipped) {
        // The animated contact icon and the window icon are removed before the window exists.
        ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("ico/aw.gif"))));
        ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("ico/barcode.ico"))));
    }
    bc::ScriptedUserPrompts prompts;
    bctest::RunningShell shell;
    bc::RecordingPrinterBackend printers;   // no printer: the machine's own spooler is not asked
    bc::TfrmMain window(bc::MainWindowOptions{.programDir = folder.path(), .prompts = &prompts, .shell = &shell, .printers = &printers});
    window.createSecondaryWindows();
    // The timer is stopped and the load run directly, so the settings are in place before the
    // checks without waiting.
    window.printConfig()->Timer_configload->stop();
    window.LoadSettings();

    // The animation is set in both places only when aw.gif exists.
    EXPECT_EQ(window.form().Image_aw->movie() != nullptr, shipped);
    EXPECT_EQ(window.aboutDialog()->Image_aw->movie() != nullptr, shipped);
    if (shipped) {
        // The window icon is checked only when shipped; when missing the test asks only that
        // nothing fails.
        EXPECT_FALSE(window.windowIcon().isNull());
    }
    window.show();
    // The preview is made once the window is on screen and exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.btn_createClick();
    EXPECT_FALSE(window.form().Image_bar->pixmap().isNull());
    // No message at all: the missing icons are not reported.
    EXPECT_TRUE(prompts.calls().isEmpty()) << prompts.texts().join(u" | ").toStdString();
    window.closeWithoutSaving();
}

INSTANTIATE_TEST_SUITE_P(MainWindow, StartUpIcons, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The case names read Shipped and Missing instead of 1 and 0.
                             return std::string(info.param ? "Shipped" : "Missing");
                         });

TEST_F(MainWindowFixture, EverySettingsColumnFindsItsControl)
{
    const bc::SettingsBinder binder(window.get(), window->printConfig());
    // An empty list means each column of the settings row maps to a control. A column named
    // nowhere in the UI would be listed here.
    EXPECT_EQ(binder.unboundColumns(), QStringList());
}

TEST_F(MainWindowFixture, ControlsCarryTheirCaptionsAndFixedLists)
{
    EXPECT_EQ(ui().btn_create->text(), u("单个预览"));
    EXPECT_EQ(ui().btn_createPic->text(), u("保存图片"));
    EXPECT_EQ(ui().gb_alot->title(), u("批量制作（格式同上）"));
    EXPECT_EQ(ui().btn_start_v->text(), u("批量生成图片"));
    EXPECT_EQ(ui().btn_print_v->text(), u("单个打印"));
    EXPECT_EQ(ui().btn_pnt_cancel->toolTip(), u("取消正在进行的打印"));
    EXPECT_EQ(ui().cb_pic_type->toolTip(), u("保存条码的图片格式"));
    EXPECT_EQ(ui().pgc->tabText(0), u("条码图设计"));
    // The code-type list and the code-type menu have one entry per symbology, kCodeTypeCount each.
    EXPECT_EQ(ui().cb_codetype->count(), bc::kCodeTypeCount);
    EXPECT_EQ(ui().codeTypeItems.size(), bc::kCodeTypeCount);
    EXPECT_EQ(ui().codeTypeItems[0]->text(), u("CHENNAL CODE"));
    // The design's default fonts stand at the end of the two font lists.
    EXPECT_EQ(ui().cb_name->itemText(ui().cb_name->count() - 1), u("黑体"));
    EXPECT_EQ(ui().cb_name1->itemText(ui().cb_name1->count() - 1), u("Arial"));
    // 500 sizes, so index n is n+1 points, and 41 spacing steps.
    EXPECT_EQ(ui().cb_size->count(), 500);
    EXPECT_EQ(ui().cmb_space->count(), 41);
    // Every list in the window, dialogs included, is pick-only, so no typed value can bypass the
    // fixed entries.
    for (QComboBox* list : window->findChildren<QComboBox*>())
        EXPECT_FALSE(list->isEditable()) << list->objectName().toStdString();
    // The three symbology options share one place; the height option its top.
    EXPECT_EQ(ui().cb_code39_nostar->pos(), ui().cb_hide_gs1->pos());
    EXPECT_EQ(ui().cb_itf14_noborder->pos(), ui().cb_hide_gs1->pos());
    EXPECT_EQ(ui().cb_nolimit->y(), ui().cb_hide_gs1->y());
    // The hidden start and print buttons stay hidden.
    EXPECT_FALSE(ui().btn_start->isVisible());
    EXPECT_FALSE(ui().btn_print->isVisible());
}

TEST_F(MainWindowFixture, ControlsKeepTheirDesignPlacesAndSizes)
{
    const struct {
        const char* name;
        // A zero width skips the size check, since those controls size themselves to their text.
        QRect place;   // a width or height of 0 is not checked
    } fixed[] = {
        {"Label_data", {16, 14, 30, 14}},    {"memo1", {48, 8, 358, 26}},         {"lb_length", {409, 12, 0, 0}},
        {"btn_create", {433, 8, 65, 25}},    {"btn_createPic", {551, 8, 65, 25}},
        {"Label_print", {618, 14, 62, 13}},  {"btn_print_v", {681, 8, 65, 25}},   {"edt_copys", {747, 10, 30, 21}},
        {"Label_copies", {779, 14, 0, 0}},   {"btn_pnt_cancel", {817, 8, 65, 25}}, {"Image_aw", {889, 11, 0, 0}},
        {"pgc", {8, 38, 314, 361}},
    };
    // The format list grows to its longest entry (see below) between its
    // neighbours; its row is the design's.
    EXPECT_EQ(ui().cb_pic_type->y(), 10);
    EXPECT_GE(ui().cb_pic_type->width(), 50);
    for (const auto& c : fixed) {
        const QWidget* w = window->findChild<QWidget*>(QLatin1String(c.name));
        ASSERT_NE(w, nullptr) << c.name;
        // Each fixed control stands at its design position relative to its parent.
        EXPECT_EQ(w->pos(), c.place.topLeft()) << c.name;
        if (c.place.width() > 0) {
            EXPECT_EQ(w->size(), c.place.size()) << c.name;
        }
    }
    // Laid out by the window; at the size it opens with they stand where the
    // design puts them, and the preview fills the space beside the page.
    QTest::qWaitFor([this] { return ui().ScrollBox->viewport()->size() == QSize(974, 668); }, 1000);
    EXPECT_EQ(ui().ScrollBox->viewport()->size(), QSize(974, 668));
    const struct {
        QWidget* widget;
        QRect place;
    } laidOut[] = {
        {ui().gb_alot, {8, 408, 553, 224}},  {ui().Image1, {571, 414, 300, 128}},
        {ui().Memo2, {571, 548, 300, 82}},   {ui().lb_error, {8, 638, 480, 18}},
        {ui().btn_clear_err, {492, 637, 50, 20}}, {ui().Image_bar, {324, 48, 642, 350}},
    };
    for (const auto& c : laidOut)
        EXPECT_EQ(c.widget->geometry(), c.place) << c.widget->objectName().toStdString();
    EXPECT_EQ(ui().lb_px->pos(), QPoint(572, 637));
    EXPECT_EQ(ui().edt_copys->maxLength(), 4);
    EXPECT_TRUE(ui().Memo2->isReadOnly());
    EXPECT_EQ(window->font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(window->font().pointSize(), 8);
}

// The fixed lists show their longest entry whole while closed (the style
// draws it in the edit field, one pixel in from each side), and stay inside
// their page; "按打印纸比例" lost its last character before. (The code-type
// list has a test of its own below.)
TEST_F(MainWindowFixture, ClosedListsShowTheirLongestEntryWhole)
{
    QComboBox* lists[] = {ui().cb_ratio,  ui().cb_align, ui().cb_type,  ui().cb_align1,
                          ui().cmb_space, ui().cb_size,  ui().cb_size1, ui().cb_pic_type};
    for (QComboBox* list : lists) {
        SCOPED_TRACE(list->objectName().toStdString());
        // The option is built as for a closed, pick-only, framed list, so subControlRect gives the
        // field the style draws the current entry in.
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.editable = false;
        option.frame = true;
        option.rect = list->rect();
        const QRect field =
            list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
        for (int i = 0; i < list->count(); ++i)
            EXPECT_LE(list->fontMetrics().horizontalAdvance(list->itemText(i)) + 2, field.width())
                << list->itemText(i).toStdString();
        // The right edge, inclusive, stays inside the parent's width.
        EXPECT_LE(list->geometry().right(), list->parentWidget()->width() - 1);
    }
    // Grown lists keep clear of their neighbours.
    EXPECT_GT(ui().cb_ratio->x(), ui().edt_h->geometry().right());
    EXPECT_GT(ui().cb_pic_type->x(), ui().btn_create->geometry().right());
    EXPECT_LT(ui().cb_pic_type->geometry().right(), ui().btn_createPic->x());
}

// The code-type list shows each entry whole, closed and open, and keeps
// clear of the colour button beside it; "IND-25 (Code 2 of 5 Industrial)"
// lost its end before.
TEST_F(MainWindowFixture, TheCodeTypeListShowsEveryEntryWhole)
{
    QComboBox* list = ui().cb_codetype;
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = false;
    option.frame = true;
    option.rect = list->rect();
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
    // The popup is opened so the view gives real item rectangles.
    list->showPopup();
    QAbstractItemView* view = list->view();
    // The popup shows after events are processed, so it is waited for.
    ASSERT_TRUE(bctest::waitUntil([&] { return view->isVisible(); }));
    for (int i = 0; i < list->count(); ++i) {
        const QString text = list->itemText(i);
        SCOPED_TRACE(text.toStdString());
        EXPECT_LE(list->fontMetrics().horizontalAdvance(text) + 2, field.width());
        const QRect item = view->visualRect(view->model()->index(i, 0));
        // Each item's text must fit its row with 8 pixels to spare.
        EXPECT_LE(view->fontMetrics().horizontalAdvance(text), item.width() - 8) << item.width();
    }
    list->hidePopup();
    // Closed again, the list ends left of the colour button and starts right of its label.
    EXPECT_LT(list->geometry().right(), ui().btn_color->x());
    EXPECT_GT(list->x(), ui().Label_type->geometry().right());
    EXPECT_LE(ui().btn_color->geometry().right(), list->parentWidget()->width() - 1);
}

// On a 1280-pixel-wide window the red note beside the contact icon wraps
// into the room before the right edge; all of it shows.
TEST_F(MainWindowFixture, ThePaperNoteStaysInsideAWideWindow)
{
    // 1280 by 900 is the window, not the client area; the viewport width is then waited for.
    window->resize(1280, 900);
    QTest::qWaitFor([this] { return ui().ScrollBox->viewport()->width() == 1280; }, 1000);
    ASSERT_EQ(ui().ScrollBox->viewport()->width(), 1280);
    window->btn_createClick();
    // The note is shown by hand; normally only a preview in a maximised window shows it.
    ui().Label_fit->show();   // as a preview in a maximised window shows it
    const QLabel* note = ui().Label_fit;
    EXPECT_LE(note->geometry().right(), 1280 - 1);
    EXPECT_GT(note->x(), ui().Image_aw->geometry().right());
    // The rectangle the wrapped text needs within the note's width, with a height of 10000 so the
    // height never limits it.
    const QRect needed = note->fontMetrics().boundingRect(QRect(0, 0, note->width(), 10000),
                                                         Qt::TextWordWrap, note->text());
    // Both sides must fit, so no wrapped line is cut off.
    EXPECT_LE(needed.width(), note->width());
    EXPECT_LE(needed.height(), note->height());
    // It stays in the top row, above the preview.
    EXPECT_LE(note->geometry().bottom(), ui().Image_bar->y());
}

TEST_F(MainWindowFixture, EnterInAnyFieldRunsTheSinglePreview)
{
    int previews = 0;
    // afterPreview runs once per preview, so the count shows how many previews each Enter ran.
    window->afterPreview = [&previews] { ++previews; };
    // Line edits, lists and a check box: Enter must work the same whatever has the focus.
    QWidget* fields[] = {ui().memo1, ui().edt_note, ui().edt_w, ui().cb_codetype, ui().cb_size1, ui().cb_note};
    for (QWidget* field : fields) {
        const int before = previews;
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(previews, before + 1) << field->objectName().toStdString();
    }
}

// ---- Preview and the error line ------------------------------------------------

struct PreviewCase {
    const char* name;
    int codeIndex;
    const char* data;
    // When set, lb_error must show exactly this text.
    const char* errorLine;   // nullptr: the line stays hidden
    const char* decodedPart; // nullptr: the symbol is not expected to scan
};

class PreviewCases : public MainWindowFixture, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(PreviewCases, EnterInTheDataFieldRendersAndTheErrorLineFollows)
{
    const PreviewCase& c = GetParam();
    // Start from a shown error, so a passing case must hide it.
    previewWith(bc::kEan13, QStringLiteral("6971234567891"));
    ASSERT_TRUE(errorLineShown());

    previewWith(c.codeIndex, u(c.data));
    EXPECT_TRUE(hasPixmap(ui().Image_bar));
    if (c.errorLine) {
        EXPECT_TRUE(errorLineShown());
        EXPECT_EQ(ui().lb_error->text(), u(c.errorLine));
    } else {
        EXPECT_FALSE(errorLineShown()) << ui().lb_error->text().toStdString();
    }
    // The clear button shows and hides with the error line.
    EXPECT_EQ(ui().btn_clear_err->isHidden(), ui().lb_error->isHidden());
    if (c.decodedPart) {
        // Only a part of the decoded text is compared, since some symbologies leave out their
        // start or stop characters or add a check digit.
        const bctest::Decoded d = bctest::zxingDecode(session().composer.label());
        ASSERT_TRUE(d.found);
        EXPECT_TRUE(d.text.contains(u(c.decodedPart))) << d.text.toStdString();
    }
}

// A wrong EAN-13 check digit still makes a symbol with the right digit, 5, so the error line and a
// scanning label go together. Twelve digits get the check digit added with no message.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, PreviewCases,
    ::testing::Values(
        PreviewCase{"Ean13Valid", bc::kEan13, "6971234567895", nullptr, "6971234567895"},
        PreviewCase{"Ean13WrongCheckDigit", bc::kEan13, "6971234567891",
                    "6971234567891 EAN-13 最长为13位，第13位是自动校验码，应该是 5", "6971234567895"},
        PreviewCase{"Ean13TwelveDigits", bc::kEan13, "697123456789", nullptr, "6971234567895"},
        PreviewCase{"CodabarValid", bc::kCodabar, "A1234B", nullptr, "1234"},
        PreviewCase{"CodabarWithoutStartStop", bc::kCodabar, "1234",
                    "1234 格式错误，CODABAR 必须以ABCD之一开始和结尾，只支持数字和ABCD", nullptr},
        PreviewCase{"Gs1WithAi", bc::kGs1_128, "(01)12345678901231", nullptr, "12345678901231"},
        PreviewCase{"Gs1WithoutAi", bc::kGs1_128, "0112345678901231",
                    "错误，GS1-128 需要提供应用标识符 AI ，并放在圆括号( )之间", nullptr},
        PreviewCase{"UpcEValid", bc::kUpcE, "1234567", nullptr, nullptr},
        PreviewCase{"UpcETooLong", bc::kUpcE, "12345678",
                    "12345678 源码超长，UPC-E 最长为8位，第8位是自动生成的校验码，无需输入", nullptr},
        PreviewCase{"IsbnTwelveDigits", bc::kIsbn, "978711527579", "978711527579 源码错误，ISBN 需要13位数字",
                    "978711527579"},
        PreviewCase{"LibraryRefusesTheData", bc::kChannelCode, "9999999", "源码格式有错误，请仔细检查",
                    nullptr}),
    [](const ::testing::TestParamInfo<PreviewCase>& info) { return std::string(info.param.name); });

TEST_F(MainWindowFixture, ThePaperNoteShowsAfterAPreviewInAMaximisedWindowOnly)
{
    // Maximising is a size change, which hides the note until the next preview.
    window->showMaximized();
    ASSERT_TRUE(bctest::waitUntil([&] { return window->isMaximized(); }, 5000));
    // The layout must settle first, or a late resize could hide the note again after the preview.
    ASSERT_TRUE(bctest::waitForSteadyLayout(window.get()));
    EXPECT_TRUE(ui().Label_fit->isHidden()) << "a size change hides it";
    pressEnterInData();
    EXPECT_FALSE(ui().Label_fit->isHidden());
    EXPECT_EQ(ui().Label_fit->text(), u("不必担心图片太大，图片以像素为单位，打印时会自动匹配标签纸"));

    window->showNormal();
    ASSERT_TRUE(bctest::waitUntil([&] { return !window->isMaximized(); }, 5000));
    // Back to the normal size, the next preview leaves the note hidden.
    pressEnterInData();
    EXPECT_TRUE(ui().Label_fit->isHidden());
}

// The preview area changes with the window (larger, maximised, smaller
// again): the label already composed is fitted to it at once, without a new
// composition.
TEST_F(MainWindowFixture, ThePreviewFitsItsAreaAgainWheneverTheAreaChanges)
{
    int previews = 0;
    window->afterPreview = [&previews] { ++previews; };
    pressEnterInData();
    ASSERT_EQ(previews, 1);
    // A copy of the label, so a later composition cannot change what it is compared with.
    const QImage label = session().composer.label().copy();
    // 1200 by 720 is the fixture's label size.
    ASSERT_EQ(label.size(), QSize(1200, 720));

    auto expectFitted = [&](const char* step) {
        SCOPED_TRACE(step);
        const QSize area = ui().Image_bar->size();
        const QImage shown = ui().Image_bar->pixmap().toImage();
        // The shown pixmap has the size previewSize gives for this label in the current area.
        EXPECT_EQ(shown.size(), bc::previewSize(label.size(), area));
        // Both are turned into RGB32 first, so only the pixels are compared, not the image
        // formats.
        EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32),
                  session().composer.preview(area).convertToFormat(QImage::Format_RGB32));
        // The count staying at 1 proves the refit reused the label and did not compose a new one.
        EXPECT_EQ(previews, 1) << "no new composition";
        EXPECT_EQ(session().composer.label(), label);
    };
    auto resizeTo = [&](const QSize& size) {
        const QSize before = ui().Image_bar->size();
        window->resize(size);
        // Waits until the preview area has really changed size, at most a second.
        QTest::qWaitFor([&] { return ui().Image_bar->size() != before; }, 1000);
    };
    const QSize opened = ui().Image_bar->size();
    resizeTo(QSize(1260, 980));
    // Each resize is checked to grow or shrink the area, so a fit that never ran cannot pass as
    // one that matched.
    EXPECT_GT(ui().Image_bar->width(), opened.width());
    expectFitted("larger");
    resizeTo(QSize(800, 560));
    EXPECT_LT(ui().Image_bar->width(), opened.width());
    expectFitted("smaller");
    window->showMaximized();
    QTest::qWaitFor([this] { return window->isMaximized(); }, 1000);
    ASSERT_TRUE(bctest::waitForSteadyLayout(window.get()));
    expectFitted("maximised");
    window->showNormal();
    QTest::qWaitFor([this] { return !window->isMaximized(); }, 1000);
    ASSERT_TRUE(bctest::waitForSteadyLayout(window.get()));
    expectFitted("restored");
}

// EAN-13 data with a blank inside: the label and the error line agree that
// it is wrong, whatever the letter spacing.
TEST_F(MainWindowFixture, Ean13DataWithABlankInsideGivesNoSymbolAndSaysWhy)
{
    // Spacing 1 and 0. With 1 a blank is put between characters, so the blank the user typed must
    // be found either way.
    for (int space : {1, 0}) {
        SCOPED_TRACE(space);
        ui().cmb_space->setCurrentIndex(space);
        previewWith(bc::kEan13, QStringLiteral("697123 456789"));
        EXPECT_EQ(ui().cb_codetype->currentIndex(), int(bc::kEan13));
        // The failure is recorded in the session, and no symbol scans from the label.
        EXPECT_TRUE(session().encode_failed);
        EXPECT_FALSE(bctest::zxingDecode(session().composer.label()).found);
        EXPECT_TRUE(errorLineShown());
        EXPECT_EQ(ui().lb_error->text(), u("697123 456789 源码错误，EAN-13 的前12位不能有空格，无法计算校验码"));
        // The preview's tooltip is the symbology's failure hint.
        EXPECT_EQ(ui().Image_bar->toolTip(), bc::encodeFailureHint(bc::kEan13));
    }
}

TEST_F(MainWindowFixture, IsbnWithItsCheckDigitPassesAndScans)
{
    // ean13Create appends the check digit to the 12 digits, giving the 13 an ISBN needs.
    const QString isbn = bc::ean13Create(QStringLiteral("978711527579"));
    previewWith(bc::kIsbn, isbn);
    EXPECT_FALSE(errorLineShown()) << ui().lb_error->text().toStdString();
    const bctest::Decoded d = bctest::zxingDecode(session().composer.label());
    ASSERT_TRUE(d.found);
    EXPECT_EQ(d.text, isbn);
}

TEST_F(MainWindowFixture, AFailedRenderingHintsAtTheRulesAndLinksTheReferencePage)
{
    previewWith(bc::kGs1_128, QStringLiteral("0112345678901231"));
    EXPECT_TRUE(session().encode_failed);
    EXPECT_EQ(ui().Image_bar->toolTip(), u("生成失败，源码错误。请仔细检查 GS1-128 的编码规则"));

    // After a failed rendering, a click on the preview opens the symbology's help page.
    QTest::mouseClick(ui().Image_bar, Qt::LeftButton);
    const auto opened = shell.callsOf(Op::OpenAddress);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].text.endsWith(QStringLiteral("help/gs1-128.html"))) << opened[0].text.toStdString();

    // After a good label the click does nothing.
    previewWith(bc::kGs1_128, QStringLiteral("(01)12345678901231"));
    // A good label clears the hint and the click's link.
    EXPECT_TRUE(ui().Image_bar->toolTip().isEmpty());
    QTest::mouseClick(ui().Image_bar, Qt::LeftButton);
    // The count stays at 1: the second click opened nothing.
    EXPECT_EQ(shell.callsOf(Op::OpenAddress).size(), 1);
}

// After a failed rendering a click on the error line opens the article on
// the symbology, where one exists.
struct ReferenceCase {
    const char* name;
    int codeIndex;
    const char* data;
    const char* page;   // nullptr: nothing opens
};

class ReferencePage : public MainWindowFixture, public ::testing::WithParamInterface<ReferenceCase> {};

TEST_P(ReferencePage, OpensFromTheErrorLineAfterAFailedRendering)
{
    const ReferenceCase& c = GetParam();
    previewWith(c.codeIndex, u(c.data));
    ASSERT_TRUE(session().encode_failed);
    // The error line itself is clicked.
    QTest::mouseClick(ui().lb_error, Qt::LeftButton);
    const auto opened = shell.callsOf(Op::OpenAddress);
    if (c.page) {
        ASSERT_EQ(opened.size(), 1);
        EXPECT_TRUE(opened[0].text.endsWith(QStringLiteral("help/") + QLatin1String(c.page)))
            << opened[0].text.toStdString();
        // The page must also exist among the shipped help files, not just be named.
        EXPECT_TRUE(QFileInfo::exists(QStringLiteral(BARCODE_PROGRAM_DIR "/help/") + QLatin1String(c.page)));
    } else {
        EXPECT_TRUE(opened.isEmpty());
    }
}

// CHANNEL CODE has no page, so its click must open nothing.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, ReferencePage,
    ::testing::Values(ReferenceCase{"Gs1_128", bc::kGs1_128, "0112345678901231", "gs1-128.html"},
                      ReferenceCase{"Itf14", bc::kItf14, "12345abc", "itf-14.html"},
                      ReferenceCase{"ChannelCodeHasNone", bc::kChannelCode, "9999999", nullptr}),
    [](const ::testing::TestParamInfo<ReferenceCase>& info) { return std::string(info.param.name); });

TEST_F(MainWindowFixture, ClearingTheErrorLineHidesItAndItsButton)
{
    previewWith(bc::kEan13, QStringLiteral("6971234567891"));
    ASSERT_TRUE(errorLineShown());
    // The clear button hides both the line and itself.
    QTest::mouseClick(ui().btn_clear_err, Qt::LeftButton);
    EXPECT_FALSE(errorLineShown());
    EXPECT_TRUE(ui().btn_clear_err->isHidden());
}

TEST_F(MainWindowFixture, TheErrorLineBlinksBlueAndRed)
{
    const QColor first = ui().lb_error->palette().color(QPalette::Window);
    // Each tick swaps the background, so two ticks bring back the first colour.
    window->Timer_errorTimer();
    const QColor second = ui().lb_error->palette().color(QPalette::Window);
    window->Timer_errorTimer();
    EXPECT_NE(first, second);
    EXPECT_EQ(ui().lb_error->palette().color(QPalette::Window), first);
    // The order depends on which colour the line starts in, so both orders are accepted.
    EXPECT_TRUE((first == QColor(0, 0, 255) && second == QColor(255, 0, 0))
                || (first == QColor(255, 0, 0) && second == QColor(0, 0, 255)));
}

// ---- The data field and the code type -------------------------------------------

class Ean13Question : public MainWindowFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(Ean13Question, AFourteenthCharacterAsksWhetherToSwitchToCode128)
{
    const bool yes = GetParam();
    // A wrong check digit puts a message on the error line first.
    previewWith(bc::kEan13, QStringLiteral("6971234567891"));
    ASSERT_TRUE(errorLineShown());
    // Set after the preview, so the field holds a valid 13-digit code when the fourteenth digit is
    // typed.
    ui().memo1->setText(QStringLiteral("6971234567895"));
    prompts.clear();
    prompts.answers.push_back(yes ? bc::PromptAnswer::Yes : bc::PromptAnswer::No);

    ui().memo1->setFocus();
    // end(false) moves the cursor to the end without selecting, so the typed digit is appended.
    ui().memo1->end(false);
    QTest::keyClick(ui().memo1, Qt::Key_1);

    ASSERT_EQ(prompts.callsOf(Kind::YesNo).size(), 1);
    EXPECT_EQ(prompts.calls()[0].text, u("码型 EAN-13 最长为 13 位，是否切换成 CODE-128（不限制长度）？"));
    if (yes) {
        EXPECT_EQ(ui().cb_codetype->currentIndex(), bc::kCode128);
        EXPECT_EQ(session().current_symbology, bc::kSymCode128);
        // With Yes the typed digit is kept, 14 characters in all.
        EXPECT_EQ(ui().memo1->text(), QStringLiteral("69712345678951"));
        EXPECT_EQ(ui().lb_length->text(), QStringLiteral("14"));
        // 32767 is QLineEdit's default maximum, meaning no limit for CODE-128.
        EXPECT_EQ(ui().memo1->maxLength(), 32767);
        // The switch also clears the error line left by the wrong check digit earlier.
        EXPECT_FALSE(errorLineShown());
        EXPECT_TRUE(ui().btn_clear_err->isHidden());
        pressEnterInData();
        const bctest::Decoded d = bctest::zxingDecode(session().composer.label());
        ASSERT_TRUE(d.found);
        EXPECT_EQ(d.text, QStringLiteral("69712345678951"));
    } else {
        EXPECT_EQ(ui().cb_codetype->currentIndex(), bc::kEan13);
        // With No the typed digit is dropped and the field is back to its 13 digits.
        EXPECT_EQ(ui().memo1->text(), QStringLiteral("6971234567895"));
        EXPECT_EQ(ui().lb_length->text(), QStringLiteral("13"));
    }
    EXPECT_TRUE(prompts.allScripted());
}

INSTANTIATE_TEST_SUITE_P(MainWindow, Ean13Question, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "AnsweredYes" : "AnsweredNo");
                         });

TEST_F(MainWindowFixture, ACommandPlacingALongTextUnderEan13AsksToo)
{
    previewWith(bc::kEan13, QStringLiteral("6971234567895"));
    prompts.clear();
    prompts.answers.push_back(bc::PromptAnswer::No);
    // A 15-character text set by code asks the same question as typing.
    ui().memo1->setText(QStringLiteral("697123456789512"));
    ASSERT_EQ(prompts.callsOf(Kind::YesNo).size(), 1);
    // After No the field returns to the 13 digits it held before.
    EXPECT_EQ(ui().memo1->text(), QStringLiteral("6971234567895"));
    EXPECT_EQ(ui().lb_length->text(), QStringLiteral("13"));
    EXPECT_EQ(ui().cb_codetype->currentIndex(), bc::kEan13);
}

// A command may put a longer text into the data field than the applied code
// type lets the user type; the text must arrive whole, since another code
// type may take it all.
TEST_F(MainWindowFixture, ASequenceStartLongerThanTheAppliedLimitReachesTheDataFieldWhole)
{
    previewWith(bc::kUpcE, QStringLiteral("1234567"));
    ASSERT_EQ(ui().memo1->maxLength(), 8);
    ui().cb_autoadd->setChecked(true);
    // With cb_autoadd checked, the sequence start is copied into the data field, here 16
    // characters under a limit of 8.
    ui().edt_start->setText(QStringLiteral("XYZ0000000000001"));
    EXPECT_EQ(ui().memo1->text(), QStringLiteral("XYZ0000000000001"));

    ui().cb_codetype->setCurrentIndex(bc::kCode128);
    // activated is what a user's pick emits; setCurrentIndex alone does not emit it, so it is sent
    // by hand.
    emit ui().cb_codetype->activated(bc::kCode128);
    pressEnterInData();
    EXPECT_EQ(ui().memo1->text(), QStringLiteral("XYZ0000000000001"));
    const bctest::Decoded d = bctest::zxingDecode(session().composer.label());
    ASSERT_TRUE(d.found);
    EXPECT_EQ(d.text, QStringLiteral("XYZ0000000000001"));
}

TEST_F(MainWindowFixture, Ean13WithLettersSwitchesToCode128WithAMessage)
{
    prompts.clear();
    // Letters under EAN-13 switch the type with a plain message instead of an error line.
    previewWith(bc::kEan13, QStringLiteral("ABC123"));
    ASSERT_EQ(prompts.callsOf(Kind::Plain).size(), 1);
    EXPECT_EQ(prompts.calls()[0].text, u("码型 EAN-13 只能输入数字\n自动切换为 CODE-128 ( 快递物流仓储 )"));
    EXPECT_EQ(ui().cb_codetype->currentIndex(), bc::kCode128);
    EXPECT_EQ(ui().memo1->text(), QStringLiteral("ABC123"));
    const bctest::Decoded d = bctest::zxingDecode(session().composer.label());
    ASSERT_TRUE(d.found);
    EXPECT_EQ(d.text, QStringLiteral("ABC123"));
}

TEST_F(MainWindowFixture, TheCodeTypeMenuOnlySelectsAndTheNextPreviewApplies)
{
    previewWith(bc::kGs1_128, QStringLiteral("(01)12345678901231"));
    ASSERT_FALSE(ui().cb_hide_gs1->isHidden());
    // The menu item only moves the list selection.
    ui().codeTypeItems[bc::kPdf417]->trigger();
    EXPECT_EQ(ui().cb_codetype->currentIndex(), bc::kPdf417);
    EXPECT_FALSE(ui().cb_hide_gs1->isHidden()) << "applied only by the next command";
    pressEnterInData();
    // Only the next preview applies PDF417, hiding the GS1 box.
    EXPECT_TRUE(ui().cb_hide_gs1->isHidden());
    EXPECT_EQ(session().current_symbology, 55);
}

TEST_F(MainWindowFixture, OptionBoxesFollowTheTextMode)
{
    // ITF-14 shows its frame box.
    previewWith(bc::kItf14, QStringLiteral("1234567890123"));
    ASSERT_FALSE(ui().cb_itf14_noborder->isHidden());
    EXPECT_EQ(ui().cb_itf14_noborder->text(), u("ITF-14 不显示黑框"));

    ui().cb_type->setCurrentIndex(0);
    // The handler is run by hand, as the list's change would run it.
    window->cb_typeChange();
    ui().cb_itf14_noborder->setChecked(true);
    EXPECT_FALSE(ui().cb_itf14_noborder->isChecked()) << "the frame stays with the library's text";
    // In the library's text mode the data font list is disabled.
    EXPECT_FALSE(ui().cb_name1->isEnabled());

    ui().cb_type->setCurrentIndex(1);
    window->cb_typeChange();
    EXPECT_TRUE(ui().cb_name1->isEnabled());
    EXPECT_TRUE(ui().cmb_space->isEnabled());
}

// The GS1 brackets box holds the letter spacing at 0 while its own code type
// is selected, and only then: once checked it stays checked (and stored)
// while other types are used.
TEST_F(MainWindowFixture, OnlyTheSelectedTypesBracketsBoxLocksTheLetterSpacing)
{
    // Selecting a type here runs the list's change handler, as a pick would.
    auto select = [this](int index) {
        ui().cb_codetype->setCurrentIndex(index);
        window->cb_codetypeChange();
    };
    select(bc::kGs1_128);
    ui().cb_type->setCurrentIndex(1);
    window->cb_typeChange();
    ui().cmb_space->setCurrentIndex(3);
    ui().cb_hide_gs1->setChecked(true);
    // Checking the brackets box forces spacing to 0 and disables the list.
    EXPECT_EQ(ui().cmb_space->currentIndex(), 0);
    EXPECT_FALSE(ui().cmb_space->isEnabled());

    for (int index : {int(bc::kEan13), int(bc::kCode128), int(bc::kCode39)}) {
        select(index);
        SCOPED_TRACE(index);
        ASSERT_TRUE(ui().cb_hide_gs1->isHidden());
        // The box keeps its checked state while hidden, so it is still stored.
        ASSERT_TRUE(ui().cb_hide_gs1->isChecked());
        EXPECT_TRUE(ui().cmb_space->isEnabled());
        // Switching the text mode off and on again does not lock it either.
        ui().cb_type->setCurrentIndex(0);
        window->cb_typeChange();
        // Text mode 0 disables the spacing list for its own reason; mode 1 enables it again.
        EXPECT_FALSE(ui().cmb_space->isEnabled());
        ui().cb_type->setCurrentIndex(1);
        window->cb_typeChange();
        EXPECT_TRUE(ui().cmb_space->isEnabled());
    }
    ui().cmb_space->setCurrentIndex(2);
    pressEnterInData();
    // The spacing the user picked survives a preview under another type.
    EXPECT_EQ(ui().cmb_space->currentIndex(), 2);
    EXPECT_TRUE(ui().cmb_space->isEnabled());

    // Back on GS1-128 the box speaks again; EAN/UCC-128 shares it.
    select(bc::kEanUcc128);
    // Selecting EAN/UCC-128 with the box still checked locks the spacing again, as GS1-128 does.
    EXPECT_FALSE(ui().cmb_space->isEnabled());
    ui().cb_hide_gs1->setChecked(false);
    EXPECT_TRUE(ui().cmb_space->isEnabled());
    // Unchecking frees the list with the earlier spacing kept, 2, not the 0 forced while locked.
    EXPECT_EQ(ui().cmb_space->currentIndex(), 2);
}

// A stored EAN-13 design keeps its letter spacing although the brackets box
// was stored checked from an earlier GS1 label.
TEST_F(MainWindowFixture, AStoredBracketsBoxLeavesTheSpacingOfAnotherType)
{
    bc::SettingsRow row = bc::factorySettingsRow();
    row[QStringLiteral("cb_codetype")] = int(bc::kEan13);
    row[QStringLiteral("cb_type")] = 1;
    row[QStringLiteral("cmb_space")] = 3;
    row[QStringLiteral("cb_hide_gs1")] = QStringLiteral("1");
    const QString config = folder.file(QStringLiteral("config.mdb"));
    QFile::remove(config);
    ASSERT_TRUE(bc::createSettingsDatabase(config, row));

    // Loaded straight from the rewritten database. The type is EAN-13, so the stored box must not
    // lock the spacing.
    window->LoadSettings();
    EXPECT_TRUE(ui().cb_hide_gs1->isChecked());
    EXPECT_EQ(ui().cmb_space->currentIndex(), 3);
    EXPECT_TRUE(ui().cmb_space->isEnabled());
}

// Applying a code type as the user does, by choosing it in the list. Every
// case starts from GS1-128, whose option box is showing, so a type without
// one must hide it.
struct CodeTypeCase {
    const char* name;
    int codeIndex;
    // Set into the data field before the type is applied.
    const char* data;
    const char* dataAfter;
    int maxLength;            // 0: no limit
    const char* message;      // plain box, nullptr for none
    int selectedAfter;
    // The session's current_symbology after applying.
    int symbology;
    const char* optionBox;    // objectName of the visible option box, nullptr for none
    const char* optionCaption;
};

class CodeTypeApplied : public MainWindowFixture, public ::testing::WithParamInterface<CodeTypeCase> {};

TEST_P(CodeTypeApplied, SetsTheLimitCutsWarnsAndShowsItsOptionBox)
{
    const CodeTypeCase& c = GetParam();
    // GS1-128 starts showing its box, so types without a box must hide it.
    previewWith(bc::kGs1_128, QStringLiteral("(01)12345678901231"));
    ASSERT_FALSE(ui().cb_hide_gs1->isHidden());
    ui().memo1->setText(u(c.data));
    prompts.clear();

    ui().cb_codetype->setCurrentIndex(c.codeIndex);
    emit ui().cb_codetype->activated(c.codeIndex);

    EXPECT_EQ(ui().memo1->text(), u(c.dataAfter));
    // The counter matches the data after any cut, through the same trimControl length.
    EXPECT_EQ(ui().lb_length->text(), QString::number(trimControlLength(ui().memo1->text())));
    // A case's 0 means QLineEdit's default maximum, 32767.
    EXPECT_EQ(ui().memo1->maxLength(), c.maxLength > 0 ? c.maxLength : 32767);
    EXPECT_EQ(ui().cb_codetype->currentIndex(), c.selectedAfter);
    EXPECT_EQ(session().current_symbology, c.symbology);
    if (c.message) {
        // At most one prompt, and only the plain kind. All calls are listed on failure.
        ASSERT_EQ(prompts.calls().size(), 1) << prompts.texts().join(u" | ").toStdString();
        EXPECT_EQ(prompts.calls()[0].kind, Kind::Plain);
        EXPECT_EQ(prompts.calls()[0].text, u(c.message));
    } else {
        EXPECT_TRUE(prompts.calls().isEmpty()) << prompts.texts().join(u" | ").toStdString();
    }
    // Of the three option boxes, exactly the named one shows, with its caption; none shows when
    // the case names none.
    for (QCheckBox* box : {ui().cb_hide_gs1, ui().cb_itf14_noborder, ui().cb_code39_nostar}) {
        const bool expected = c.optionBox && box->objectName() == QLatin1String(c.optionBox);
        EXPECT_EQ(!box->isHidden(), expected) << box->objectName().toStdString();
        if (expected) {
            EXPECT_EQ(box->text(), u(c.optionCaption));
        }
    }
}

// DUN-14 cuts 1234567890123a56 to its first 14 characters, 1234567890123a, then warns, since the
// cut text still has a letter. UPC-E cuts eleven digits to 8.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, CodeTypeApplied,
    ::testing::Values(
        CodeTypeCase{"ChannelCutsAndTheCutTextIsDigits", bc::kChannelCode, "1234567ab", "1234567", 7, nullptr,
                     bc::kChannelCode, 140, nullptr, nullptr},
        CodeTypeCase{"ChannelWarnsWithItsFixedText", bc::kChannelCode, "12a", "12a", 7, "CHANNEL CODE 只能输入数字",
                     bc::kChannelCode, 140, nullptr, nullptr},
        CodeTypeCase{"Dun14CutsThenWarnsAboutTheCutText", bc::kDun14, "1234567890123a56", "1234567890123a", 14,
                     "DUN-14 只能输入数字", bc::kDun14, 72, nullptr, nullptr},
        CodeTypeCase{"Ind25Warns", bc::kInd25, "12-4", "12-4", 0, "IND-25 只能输入数字", bc::kInd25, 7, nullptr,
                     nullptr},
        CodeTypeCase{"IsbnWarnsWithTheListText", bc::kIsbn, "97871152757a", "97871152757a", 13,
                     "ISBN 只能输入数字", bc::kIsbn, 69, nullptr, nullptr},
        CodeTypeCase{"UpcECutsElevenDigitsToEight", bc::kUpcE, "12345678901", "12345678", 8, nullptr, bc::kUpcE, 37,
                     nullptr, nullptr},
        CodeTypeCase{"UpcAWarnsWithTheListText", bc::kUpcA, "12a", "12a", 12, "UPC-A (GTIN-12) 只能输入数字",
                     bc::kUpcA, 34, nullptr, nullptr},
        CodeTypeCase{"Ean13CutsSixteenDigitsSilently", bc::kEan13, "6971234567895123", "6971234567895", 0, nullptr,
                     bc::kEan13, 13, nullptr, nullptr},
        CodeTypeCase{"Ean13WithLettersBecomesCode128", bc::kEan13, "ABC123", "ABC123", 0,
                     "码型 EAN-13 只能输入数字\n自动切换为 CODE-128 ( 快递物流仓储 )", bc::kCode128, 20, nullptr,
                     nullptr},
        CodeTypeCase{"Itf14TakesBlanksAsDigits", bc::kItf14, "1234 567890123", "1234 567890123", 14, nullptr,
                     bc::kItf14, 89, "cb_itf14_noborder", "ITF-14 不显示黑框"},
        CodeTypeCase{"Scc14NamesItsFrameBox", bc::kScc14, "12345678901231", "12345678901231", 14, nullptr,
                     bc::kScc14, 89, "cb_itf14_noborder", "SCC-14 不显示黑框"},
        CodeTypeCase{"EanUcc128NamesItsBracketBox", bc::kEanUcc128, "(01)12345678901231", "(01)12345678901231", 0,
                     nullptr, bc::kEanUcc128, 16, "cb_hide_gs1", "EAN-128 不显示括号"},
        CodeTypeCase{"Code39ShowsItsStarBox", bc::kCode39, "ABC-12", "ABC-12", 0, nullptr, bc::kCode39, 8,
                     "cb_code39_nostar", "CODE-39 不显示星号"},
        CodeTypeCase{"Pdf417HasNoLimit", bc::kPdf417, "any text at all, as long as it likes",
                     "any text at all, as long as it likes", 0, nullptr, bc::kPdf417, 55, nullptr, nullptr}),
    [](const ::testing::TestParamInfo<CodeTypeCase>& info) { return std::string(info.param.name); });

TEST_F(MainWindowFixture, TheAppliedLimitStopsTyping)
{
    previewWith(bc::kUpcE, QStringLiteral("1234567"));
    ui().memo1->setFocus();
    ui().memo1->end(false);
    // Four keys after seven characters; only 8 fits under the limit of 8.
    QTest::keyClicks(ui().memo1, QStringLiteral("8901"));
    EXPECT_EQ(ui().memo1->text(), QStringLiteral("12345678"));
}

// ---- Output format ---------------------------------------------------------------

TEST_F(MainWindowFixture, VectorFormatsSwitchTheTitleOffAndRasterFormatsGiveItBack)
{
    ASSERT_TRUE(ui().cb_note->isChecked());
    ui().cb_type->setCurrentIndex(1);
    window->cb_typeChange();

    ui().formatItems[5]->trigger();   // N_SVG
    EXPECT_EQ(ui().cb_pic_type->currentText(), QStringLiteral("SVG"));
    // Choosing SVG unchecks the title and disables its controls, with tooltips saying why.
    EXPECT_FALSE(ui().cb_note->isChecked());
    EXPECT_FALSE(ui().cb_note->isEnabled());
    EXPECT_FALSE(ui().edt_note->isEnabled());
    EXPECT_FALSE(ui().cb_size->isEnabled());
    EXPECT_EQ(ui().btn_createPic->toolTip(), u("SVG 格式图片不支持标题设置"));
    EXPECT_EQ(ui().gb_title->toolTip(), u("SVG 格式图片不支持标题设置"));
    // The custom text mode falls back to mode 0.
    EXPECT_EQ(ui().cb_type->currentIndex(), 0) << "custom text becomes the library's";

    prompts.clear();
    ui().cb_type->setCurrentIndex(1);
    window->cb_typeChange();
    // Asking for custom text again under SVG is refused with a message and the mode stays 0.
    EXPECT_EQ(ui().cb_type->currentIndex(), 0);
    ASSERT_EQ(prompts.callsOf(Kind::Plain).size(), 1);
    EXPECT_EQ(prompts.calls()[0].text, u("SVG 图片不支持自定义源码格式"));

    ui().formatItems[0]->trigger();   // N_PNG
    // PNG re-enables the title controls but leaves the box unchecked.
    EXPECT_FALSE(ui().cb_note->isChecked());
    EXPECT_TRUE(ui().cb_note->isEnabled());
    EXPECT_TRUE(ui().edt_note->isEnabled());
    EXPECT_TRUE(ui().btn_createPic->toolTip().isEmpty());
}

TEST_F(MainWindowFixture, FollowingThePaperLocksTheSizeAndRefreshesWhileCustomRendersNothing)
{
    int previews = 0;
    window->afterPreview = [&previews] { ++previews; };
    QWidget* sizeControls[] = {ui().edt_w, ui().edt_h, ui().Label_w, ui().Label_h};

    ui().cb_ratio->setCurrentIndex(1);
    // activated is emitted as a user's pick would; setCurrentIndex alone does not.
    emit ui().cb_ratio->activated(1);
    for (QWidget* w : sizeControls)
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    // Index 1 enables the width and height and draws nothing.
    EXPECT_EQ(previews, 0);

    ui().cb_ratio->setCurrentIndex(0);
    emit ui().cb_ratio->activated(0);
    for (QWidget* w : sizeControls)
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // Index 0 follows the print paper, locks the four size controls and previews once.
    EXPECT_EQ(previews, 1);
}

// In roll mode a label field that is no number stops the confirmation with
// an error box; the picture is not refreshed after it.
TEST_F(MainWindowFixture, AConfirmationThatStopsAtABadRollFieldRefreshesNothing)
{
    int previews = 0;
    window->afterPreview = [&previews] { ++previews; };
    ASSERT_FALSE(window->printConfig()->cb_a4->isChecked());
    // 1..2 is no number. The print settings window is in roll mode, as cb_a4 is unchecked.
    window->printConfig()->edt_print_w->setText(QStringLiteral("1..2"));
    prompts.clear();
    ui().cb_ratio->setCurrentIndex(0);
    emit ui().cb_ratio->activated(0);
    ASSERT_EQ(prompts.callsOf(Kind::Error).size(), 1) << prompts.texts().join(u" | ").toStdString();
    // The error names the bad text.
    EXPECT_TRUE(prompts.callsOf(Kind::Error)[0].text.contains(QStringLiteral("1..2")));
    EXPECT_EQ(previews, 0);

    // A sound field: the confirmation goes through and the picture follows.
    window->printConfig()->edt_print_w->setText(QStringLiteral("50"));
    // The same index is re-emitted; activated fires even when the index stays, as a repeated pick
    // would.
    emit ui().cb_ratio->activated(0);
    EXPECT_EQ(previews, 1);
}

// ---- Save picture ---------------------------------------------------------------

class SaveFormats : public MainWindowFixture, public ::testing::WithParamInterface<int> {};

TEST_P(SaveFormats, EveryFormatWritesItsFile)
{
    const int picType = GetParam();
    // Extensions in the order of formatItems and kPicTypeEntries: indexes 0 to 3 raster, 4 to 6
    // made by zint.
    static const char* const extensions[] = {"png", "jpg", "bmp", "gif", "eps", "svg", "pcx"};
    QTemporaryDir out;
    ui().memo1->setText(QStringLiteral("6971234567895"));
    ui().formatItems[picType]->trigger();
    prompts.clear();
    // The dialog returns a name without an extension, and No answers the open question after
    // saving.
    prompts.fileAnswers.push_back(out.filePath(QStringLiteral("label")));
    prompts.answers.push_back(bc::PromptAnswer::No);

    window->btn_createPicClick();

    // The file is written as the name plus the format's lower-case extension, for example
    // label.png.
    const QString written = out.filePath(QStringLiteral("label.") + QLatin1String(extensions[picType]));
    ASSERT_TRUE(QFileInfo::exists(written)) << written.toStdString() << " "
                                            << prompts.texts().join(u" | ").toStdString();
    EXPECT_GT(QFileInfo(written).size(), 0);
    ASSERT_EQ(prompts.callsOf(Kind::YesNo).size(), 1);
    EXPECT_EQ(prompts.callsOf(Kind::YesNo)[0].text, u("保存完成，是否打开查看？"));
    EXPECT_TRUE(prompts.callsOf(Kind::Information).isEmpty()) << "no 出错了";
    const auto dialogs = prompts.callsOf(Kind::SaveFile);
    ASSERT_EQ(dialogs.size(), 1);
    const QString format = ui().cb_pic_type->currentText();
    // The filter is the format's list text, then |*. and the same text, for example PNG|*.PNG.
    EXPECT_EQ(dialogs[0].request.filter, format + QStringLiteral("|*.") + format);
    // The suggested name starts with the data and a dash.
    EXPECT_TRUE(dialogs[0].request.fileName.startsWith(QStringLiteral("6971234567895-")));

    // Raster files are read back: the size equals edt_w by edt_h in pixels, and the symbol scans.
    if (picType <= 3) {
        const QImage image(written);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(ui().edt_w->text().toInt(), ui().edt_h->text().toInt()));
        const bctest::Decoded d = bctest::zxingDecode(image);
        ASSERT_TRUE(d.found);
        EXPECT_EQ(d.text, QStringLiteral("6971234567895"));
    } else {
        // Vector and PCX files come from one run of the zint program in the program folder.
        const auto started = shell.callsOf(Op::RunProgram);
        ASSERT_EQ(started.size(), 1);
        EXPECT_TRUE(started[0].text.endsWith(QStringLiteral("/zint")));
        if (picType == 5) {
            QFile svg(written);
            ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
            QXmlStreamReader xml(&svg);
            // Reading to the end makes any XML error show.
            while (!xml.atEnd())
                xml.readNext();
            EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(MainWindow, SaveFormats, ::testing::Range(0, 7),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Each case is named after its list entry, such as PNG.
                             return std::string(bc::kPicTypeEntries[info.param]);
                         });

struct SaveNameCase {
    const char* chosen;
    const char* written;
};

class SaveNames : public MainWindowFixture, public ::testing::WithParamInterface<SaveNameCase> {};

TEST_P(SaveNames, TheFormatsExtensionIsAddedOnce)
{
    QTemporaryDir out;
    prompts.fileAnswers.push_back(out.filePath(u(GetParam().chosen)));
    prompts.answers.push_back(bc::PromptAnswer::No);
    window->btn_createPicClick();
    // Only one file results. A missing extension is added, a different one kept and .png appended,
    // and upper case becomes lower: label.jpg gives label.jpg.png.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{u(GetParam().written)});
}

INSTANTIATE_TEST_SUITE_P(MainWindow, SaveNames,
                         ::testing::Values(SaveNameCase{"label.png", "label.png"}, SaveNameCase{"label", "label.png"},
                                           SaveNameCase{"label.PNG", "label.png"},
                                           SaveNameCase{"label.jpg", "label.jpg.png"}));

TEST_F(MainWindowFixture, SavedAndAnsweredYesTheFolderOpens)
{
    QTemporaryDir out;
    prompts.fileAnswers.push_back(out.filePath(QStringLiteral("label")));
    prompts.answers.push_back(bc::PromptAnswer::Yes);
    window->btn_createPicClick();
    const auto shown = shell.callsOf(Op::ShowFolder);
    ASSERT_EQ(shown.size(), 1);
    // Answering Yes shows the folder the file went to.
    EXPECT_EQ(QDir(shown[0].text), QDir(out.path()));
}

TEST_F(MainWindowFixture, ACancelledSaveDialogWritesNothingAndAsksNothing)
{
    // With no file answer scripted, the save dialog returns nothing, as a cancel would.
    window->btn_createPicClick();   // the empty script cancels the dialog
    EXPECT_EQ(prompts.calls().size(), 1);
    // The dialog is the only call: no write, no question.
    EXPECT_EQ(prompts.calls()[0].kind, Kind::SaveFile);
}

// The command-line program that writes EPS, SVG and PCX cannot do its work:
// the save must not claim success.
struct VectorFailureCase {
    const char* name;
    void (*breakZint)(const QString& zintPath);
};

class VectorSaveFailure : public MainWindowFixture, public ::testing::WithParamInterface<VectorFailureCase> {};

TEST_P(VectorSaveFailure, SaysAnErrorOccurredAndAsksNothing)
{
    const QString zint = folder.file(QStringLiteral("zint"));
    // zint is removed first; then the case's function either leaves it missing or puts a
    // non-program in its place.
    QFile::remove(zint);
    GetParam().breakZint(zint);
    QTemporaryDir out;
    ui().formatItems[4]->trigger();   // EPS
    prompts.clear();
    prompts.fileAnswers.push_back(out.filePath(QStringLiteral("label")));
    window->btn_createPicClick();
    // No program at all says 出错了; a program that ran and wrote nothing
    // is a failed write, named with its file.
    const bool missing = QString::fromLatin1(GetParam().name) == QLatin1String("ProgramMissing");
    const auto said = prompts.callsOf(missing ? Kind::Information : Kind::Error);
    ASSERT_EQ(said.size(), 1) << prompts.texts().join(u" | ").toStdString();
    if (missing)
        EXPECT_EQ(said[0].text, u("出错了"));
    else
        EXPECT_TRUE(said[0].text.contains(QStringLiteral("label.eps"))) << said[0].text.toStdString();
    EXPECT_TRUE(prompts.callsOf(Kind::YesNo).isEmpty());
    // No partial file is left under the chosen name.
    EXPECT_FALSE(QFileInfo::exists(out.filePath(QStringLiteral("label.eps"))));
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, VectorSaveFailure,
    ::testing::Values(VectorFailureCase{"ProgramMissing", [](const QString&) {}},
                      VectorFailureCase{"ProgramCannotBeStarted",
                                        [](const QString& path) {
                                            // A file by the right name that is no program.
                                            QFile f(path);
                                            // Without an executable bit, starting this file fails.
                                            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                                            f.write("not a program\n");
                                        }}),
    [](const ::testing::TestParamInfo<VectorFailureCase>& info) { return std::string(info.param.name); });

// zint gets an argument vector, so a blank in the folder breaks nothing: the
// file is written and the user is told so.
TEST_F(MainWindowFixture, AVectorSaveIntoAFolderWithABlankIsWrittenAndReportedSaved)
{
    QTemporaryDir out;
    // The folder's name has a blank in it.
    QDir(out.path()).mkdir(QStringLiteral("my labels"));
    previewWith(bc::kCode128, QStringLiteral("AB12"));
    ui().formatItems[6]->trigger();   // PCX
    prompts.clear();
    prompts.fileAnswers.push_back(out.filePath(QStringLiteral("my labels/x")));
    prompts.answers.push_back(bc::PromptAnswer::No);
    window->btn_createPicClick();
    EXPECT_TRUE(prompts.callsOf(Kind::Information).isEmpty()) << prompts.texts().join(u" | ").toStdString();
    const auto asked = prompts.callsOf(Kind::YesNo);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, u("保存完成，是否打开查看？"));
    // zint ran once with the file path that has the blank.
    EXPECT_EQ(shell.callsOf(Op::RunProgram).size(), 1);
    const QString file = out.filePath(QStringLiteral("my labels/x.pcx"));
    ASSERT_TRUE(QFileInfo::exists(file));
    // The PCX file is checked with zbar.
    EXPECT_EQ(bctest::zbarDecodeFile(file).text, QStringLiteral("AB12"));
}

// ---- Bar colour -------------------------------------------------------------------

class ColourDialog : public MainWindowFixture {
protected:
    void SetUp() override
    {
        // The colour file is written before the fixture builds the window, so the window reads 10,
        // 20, 30 at start.
        ASSERT_TRUE(bc::saveBarColor(bc::colorFilePath(folder.path()), bc::BarColor{10, 20, 30}));
        MainWindowFixture::SetUp();
        // The counter is set before the first preview, so that preview counts too.
        window->afterPreview = [this] { ++previews; };
        // Every test starts with one preview drawn in the stored colour.
        pressEnterInData();
    }

    QByteArray colourFile() const
    {
        QFile f(bc::colorFilePath(folder.path()));
        // Empty when there is no file to read.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    bool labelHasColour(const QColor& colour) const
    {
        const QImage img = window->session().composer.label().convertToFormat(QImage::Format_RGB32);
        // Only every other row and column is sampled.
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2)
                if (img.pixelColor(x, y) == colour)
                    return true;
        return false;
    }

    int previews = 0;
};

TEST_F(ColourDialog, ReadsTheSideFileAtStart)
{
    EXPECT_EQ(session().tb_red, 10);
    EXPECT_EQ(session().tb_green, 20);
    EXPECT_EQ(session().tb_blue, 30);
}

TEST_F(ColourDialog, SlidersRecolourLiveAndCancelRestoresWithoutWriting)
{
    const QByteArray before = colourFile();
    bc::Tfrm_color* dialog = window->colorDialog();
    dialog->show();
    const int previewsBefore = previews;

    dialog->tb_red->setValue(200);
    // A red of 200 redraws the label once, in the new colour.
    EXPECT_EQ(previews, previewsBefore + 1);
    EXPECT_TRUE(labelHasColour(QColor(200, 20, 30)));

    dialog->tb_green->setValue(15);   // at 20 or below: no redraw
    EXPECT_EQ(previews, previewsBefore + 1);
    // The session still takes the value, even with no redraw.
    EXPECT_EQ(session().tb_green, 15);

    QTest::mouseClick(dialog->btn_cancel, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(session().tb_red, 10);
    EXPECT_EQ(session().tb_green, 20);
    EXPECT_EQ(session().tb_blue, 30);
    // Cancel writes nothing; the file is byte for byte as before.
    EXPECT_EQ(colourFile(), before);
}

TEST_F(ColourDialog, BlackThenCancelRestoresAndOkStores)
{
    bc::Tfrm_color* dialog = window->colorDialog();
    dialog->show();
    QTest::mouseClick(dialog->btn_black, Qt::LeftButton);
    EXPECT_EQ(session().tb_red + session().tb_green + session().tb_blue, 0);
    // reject stands for Esc or the close box and restores the opening colour.
    dialog->reject();   // Esc or the close box
    EXPECT_EQ(session().tb_red, 10);

    dialog->show();
    dialog->tb_red->setValue(255);
    dialog->tb_green->setValue(0);
    dialog->tb_blue->setValue(16);
    QTest::mouseClick(dialog->btn_ok, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    // OK writes all three parts to the colour file and keeps them in the session.
    EXPECT_EQ(bc::loadBarColor(bc::colorFilePath(folder.path())), (bc::BarColor{255, 0, 16}));
    EXPECT_EQ(session().tb_red, 255);
}

// Cancelling back to a colour of 20 or less in every part (black here)
// redraws the label once: the per-slider redraw skips such parts.
TEST_F(MainWindowFixture, CancellingBackToBlackRedrawsThePreviewOnce)
{
    // This uses the plain fixture, without a colour file, so the label starts black.
    int previews = 0;
    window->afterPreview = [&previews] { ++previews; };
    pressEnterInData();
    auto shownHas = [this](const QColor& colour) {
        // Every pixel of the shown picture is scanned, not the label behind it.
        const QImage shown = ui().Image_bar->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixelColor(x, y) == colour)
                    return true;
        return false;
    };
    ASSERT_TRUE(shownHas(Qt::black));

    bc::Tfrm_color* dialog = window->colorDialog();
    dialog->show();
    dialog->tb_red->setValue(200);
    ASSERT_TRUE(shownHas(QColor(200, 0, 0)));
    const int before = previews;
    QTest::mouseClick(dialog->btn_cancel, Qt::LeftButton);
    // Cancel goes back to 0 in every part, the opening black.
    EXPECT_EQ(session().tb_red, 0);
    // Exactly one redraw, from the cancel itself.
    EXPECT_EQ(previews, before + 1);
    EXPECT_FALSE(shownHas(QColor(200, 0, 0)));
    EXPECT_TRUE(shownHas(Qt::black));

    // Opened and cancelled without a change: nothing to redraw.
    dialog->show();
    dialog->reject();
    // A cancel that changed nothing does not redraw.
    EXPECT_EQ(previews, before + 1);
}

// When color.dll cannot be written, OK reports it and the dialog stays open.
// Esc is the cancel button then too: the colour of the opening comes back.
// The close box, after that OK, keeps the chosen colour.
class ColourNotStored : public ColourDialog, public ::testing::WithParamInterface<bool> {};

TEST_P(ColourNotStored, OkReportsItAndEscStillCancelsWhileTheCloseBoxKeeps)
{
    const bool escape = GetParam();
    const QString file = bc::colorFilePath(folder.path());
    ASSERT_TRUE(QFile::remove(file));
    // A folder in the file's place makes the write fail.
    ASSERT_TRUE(QDir().mkdir(file));   // a folder in its place cannot be written over

    bc::Tfrm_color* dialog = window->colorDialog();
    dialog->show();
    dialog->tb_red->setValue(200);
    prompts.clear();
    QTest::mouseClick(dialog->btn_ok, Qt::LeftButton);
    // The failed write shows one error box, and the dialog stays open with the chosen colour in
    // force.
    EXPECT_EQ(prompts.callsOf(Kind::Error).size(), 1);
    ASSERT_TRUE(dialog->isVisible()) << "the dialog stays open";
    EXPECT_EQ(session().tb_red, 200);

    if (escape)
        QTest::keyClick(dialog, Qt::Key_Escape);
    else
        dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    // Esc goes back to the opening colour, 10. The close box keeps 200, as the OK before it chose.
    EXPECT_EQ(session().tb_red, escape ? 10 : 200);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, ColourNotStored, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ThenEsc" : "ThenTheCloseBox");
                         });

// ---- Font fitting -------------------------------------------------------------------

TEST_F(MainWindowFixture, FontSizesGrowToTheMinimumHeightAndShrinkToTheWidth)
{
    customSize(QStringLiteral("1200"), QStringLiteral("720"));
    // 8% of the 720-pixel height is 57.6 pixels, the minimum text height. The check below accepts
    // the size it grows to if that size reaches it and one point less does not.
    ui().cb_size1->setCurrentIndex(9);   // 10 pt, well below 8 % of 720 px
    ui().cb_size->setCurrentIndex(9);
    ui().cb_nolimit->setChecked(false);
    pressEnterInData();

    // The text is measured as drawn, with the spacing's blanks added.
    const QString data = bc::spaceAdd(ui().memo1->text(), ui().cmb_space->currentIndex());
    const int dataSize = ui().cb_size1->currentText().toInt();
    const QFont family = bc::labelFont(ui().cb_name1->currentText(), dataSize);
    EXPECT_GE(bc::measureLabelText(family, data).height(), 57.6);
    EXPECT_LT(bc::measureLabelText(bc::labelFont(ui().cb_name1->currentText(), dataSize - 1), data).height(), 57.6);
    // Growing stops before the text becomes wider than the 1200-pixel label.
    EXPECT_LE(bc::measureLabelText(family, data).width(), 1200);

    // With the limit relaxed a size already above 3 % stays.
    ui().cb_nolimit->setChecked(true);
    // 30 points is over 3% of 720 pixels (21.6), so with the limit relaxed it stays as chosen.
    ui().cb_size1->setCurrentIndex(29);   // 30 pt
    pressEnterInData();
    EXPECT_EQ(ui().cb_size1->currentText(), QStringLiteral("30"));
}

TEST_F(MainWindowFixture, TextWiderThanTheLabelShrinksUntilItFits)
{
    // At 300 pixels wide, 20 characters at 200 points cannot fit.
    customSize(QStringLiteral("300"), QStringLiteral("720"));
    ui().cb_codetype->setCurrentIndex(bc::kCode128);
    ui().memo1->setText(QStringLiteral("ABCDEFGHIJ0123456789"));
    ui().cmb_space->setCurrentIndex(0);
    ui().cb_size1->setCurrentIndex(199);   // 200 pt
    pressEnterInData();
    const int size = ui().cb_size1->currentText().toInt();
    const QString family = ui().cb_name1->currentText();
    const QString text = ui().memo1->text();
    // The size chosen is the largest that fits: it fits in 300 pixels and one point more does not.
    EXPECT_LE(bc::measureLabelText(bc::labelFont(family, size), text).width(), 300);
    EXPECT_GT(bc::measureLabelText(bc::labelFont(family, size + 1), text).width(), 300);
}

// ---- Bad input --------------------------------------------------------------------

struct BadInputCase {
    const char* name;
    const char* field;   // objectName of a line edit
    const char* typed;
    // What the field holds after setText; letters leave it empty, or 0 for margins.
    const char* afterTyping;   // the field's text once its editor has seen it
    const char* message;       // error box text, nullptr for none
};

class BadInput : public MainWindowFixture, public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(BadInput, IsReportedAndTheWindowKeepsWorking)
{
    const BadInputCase& c = GetParam();
    customSize(QStringLiteral("1200"), QStringLiteral("720"));
    auto* field = window->findChild<QLineEdit*>(QLatin1String(c.field));
    ASSERT_NE(field, nullptr);
    // setText passes through the field's own rules, hence afterTyping.
    field->setText(u(c.typed));
    EXPECT_EQ(field->text(), u(c.afterTyping));
    prompts.clear();
    pressEnterInData();
    // Only error boxes count; other prompts are ignored.
    const auto errors = prompts.callsOf(Kind::Error);
    if (c.message) {
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors[0].text, u(c.message));
    } else {
        EXPECT_TRUE(errors.isEmpty());
    }

    // Repair the field: the next preview works.
    customSize(QStringLiteral("1200"), QStringLiteral("720"));
    for (QLineEdit* margin : {ui().edt_top, ui().edt_bot, ui().edt_left, ui().edt_right})
        margin->setText(QStringLiteral("10"));
    for (QLineEdit* spacing : ui().edt_s)
        spacing->setText(QStringLiteral("0"));
    prompts.clear();
    pressEnterInData();
    EXPECT_TRUE(prompts.callsOf(Kind::Error).isEmpty());
    // The label has the repaired size, 1200 by 720.
    EXPECT_EQ(session().composer.label().size(), QSize(1200, 720));
}

// HugeHeight and ZeroWidth fail the size rule: each side from 1 to 30000 pixels, at most 60000000
// pixels in all. 1200 by 9999999 breaks the first part. Letters are dropped as typed and give no
// error box; blanks are kept and reported as not integers.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, BadInput,
    ::testing::Values(
        BadInputCase{"WidthWithLetters", "edt_w", "12ab", "", nullptr},
        BadInputCase{"WidthWithABlank", "edt_w", "12 00", "12 00", "图片宽度：“12 00” 不是有效的整数"},
        BadInputCase{"HeightWithLetters", "edt_h", "x", "", nullptr},
        BadInputCase{"HugeHeight", "edt_h", "9999999", "9999999",
                     "图片尺寸 1200 × 9999999 像素无效或过大，宽和高都必须在 1 到 30000 像素之间，且总像素不超过 60000000"},
        BadInputCase{"ZeroWidth", "edt_w", "0", "0",
                     "图片尺寸 0 × 720 像素无效或过大，宽和高都必须在 1 到 30000 像素之间，且总像素不超过 60000000"},
        BadInputCase{"MarginWithLetters", "edt_top", "1a", "0", nullptr},
        BadInputCase{"MarginWithABlank", "edt_left", "1 0", "1 0", "左边距：“1 0” 不是有效的整数"},
        BadInputCase{"SpacingWithABlank", "edt_s4", "2 2", "2 2", "行距 4：“2 2” 不是有效的整数"}),
    [](const ::testing::TestParamInfo<BadInputCase>& info) { return std::string(info.param.name); });

TEST_F(MainWindowFixture, AnEmptyWidthRendersFiveHundredAndWarnsItIsSmall)
{
    // Empty width and height. The preview fills in 500 and 200 and renders at that size.
    customSize(QString(), QString());
    pressEnterInData();
    EXPECT_EQ(ui().edt_w->text(), QStringLiteral("500"));
    EXPECT_EQ(ui().edt_h->text(), QStringLiteral("200"));
    EXPECT_EQ(session().composer.label().size(), QSize(500, 200));
    // A width of 500 draws a tooltip warning; a new width clears it.
    EXPECT_EQ(ui().edt_w->toolTip(), u("宽度像素500过小，条码打印时可能不清晰。"));
    ui().edt_w->setText(QStringLiteral("1200"));
    EXPECT_TRUE(ui().edt_w->toolTip().isEmpty());
}

TEST_F(MainWindowFixture, AnEmptyMarginBecomesZeroWhenLeft)
{
    ui().edt_top->setFocus();
    ui().edt_top->clear();
    // Moving the focus away turns the emptied margin into 0.
    ui().edt_bot->setFocus();
    EXPECT_EQ(ui().edt_top->text(), QStringLiteral("0"));
}

TEST_F(MainWindowFixture, AHugeFontOnAOnePixelLabelShrinksToOne)
{
    // One pixel wide with zero margins. Even the smallest label must not fail.
    customSize(QStringLiteral("1"), QStringLiteral("200"));
    for (QLineEdit* margin : {ui().edt_top, ui().edt_bot, ui().edt_left, ui().edt_right})
        margin->setText(QStringLiteral("0"));
    // Index 499 is 500 points, the largest size.
    ui().cb_size1->setCurrentIndex(499);
    ui().cb_size->setCurrentIndex(499);
    pressEnterInData();
    // Both sizes shrink to 1 point, the smallest entry, with no error box.
    EXPECT_EQ(ui().cb_size1->currentText(), QStringLiteral("1"));
    EXPECT_EQ(ui().cb_size->currentText(), QStringLiteral("1"));
    EXPECT_EQ(session().composer.label().size(), QSize(1, 200));
    EXPECT_TRUE(prompts.callsOf(Kind::Error).isEmpty());
}

struct WriteFailureCase {
    const char* name;
    const char* path;
    int picType;
};

class WriteFailure : public MainWindowFixture, public ::testing::WithParamInterface<WriteFailureCase> {};

TEST_P(WriteFailure, NamesTheFileAndAsksNothingMore)
{
    const WriteFailureCase& c = GetParam();
    ui().formatItems[c.picType]->trigger();
    prompts.clear();
    prompts.fileAnswers.push_back(u(c.path));
    window->btn_createPicClick();
    const auto errors = prompts.callsOf(Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    // The extension as written, for example .png from PNG.
    const QString ext = QLatin1Char('.') + QString::fromLatin1(bc::kPicTypeEntries[c.picType]).toLower();
    EXPECT_TRUE(errors[0].text.contains(QFileInfo(u(c.path)).fileName() + ext)) << errors[0].text.toStdString();
    // The error box has more than one line: the file, then a reason.
    EXPECT_GT(errors[0].text.split(QLatin1Char('\n')).size(), 1) << "a reason follows the name";
    EXPECT_TRUE(prompts.callsOf(Kind::YesNo).isEmpty());
    // The SVG case stops before zint is started.
    EXPECT_TRUE(shell.callsOf(Op::RunProgram).isEmpty());

    // The window goes on working.
    QTemporaryDir out;
    // A PNG save to a valid folder then works, so the window is not left broken.
    ui().formatItems[0]->trigger();
    prompts.clear();
    prompts.fileAnswers.push_back(out.filePath(QStringLiteral("ok")));
    prompts.answers.push_back(bc::PromptAnswer::No);
    window->btn_createPicClick();
    EXPECT_TRUE(QFileInfo::exists(out.filePath(QStringLiteral("ok.png"))));
}

// A folder that does not exist, both for a raster and an SVG save, and /proc, where no file can be
// created.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, WriteFailure,
    ::testing::Values(WriteFailureCase{"MissingFolderPng", "/nonexistent-barcode-test/dir/label", 0},
                      WriteFailureCase{"MissingFolderSvg", "/nonexistent-barcode-test/dir/label", 5},
                      WriteFailureCase{"FolderClosedToWriting", "/proc/label", 0}),
    [](const ::testing::TestParamInfo<WriteFailureCase>& info) { return std::string(info.param.name); });

// The reason after the file's name is the program's own, in Chinese: the
// system's words (strerror) are English on most machines.
TEST_F(MainWindowFixture, AFailedWriteGivesItsReasonInChinese)
{
    // The Qt Chinese translation is installed as at start, so any Qt texts are in the language the
    // program uses.
    bc::installQtChineseTranslation();   // as the program starts
    QTemporaryDir out;
    // A folder named x.png, so saving x as PNG meets a folder with the file's name.
    QDir(out.path()).mkdir(QStringLiteral("x.png"));
    // The plain file f, so f/label has a file where a folder should be.
    QFile plainFile(out.filePath(QStringLiteral("f")));
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    const struct {
        QString path;
        int picType;
        const char* reason;
    } cases[] = {
        {QStringLiteral("/nonexistent-barcode-test/dir/label"), 0, "文件夹或文件不存在"},
        {out.filePath(QStringLiteral("x")), 0, "已有同名的文件夹"},
        {out.filePath(QStringLiteral("f/label")), 1, "路径中有一部分不是文件夹"},
        {out.filePath(QStringLiteral("f/label")), 2, "路径中有一部分不是文件夹"},
        {out.filePath(QStringLiteral("f/label")), 3, "路径中有一部分不是文件夹"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " " + bc::kPicTypeEntries[c.picType]);
        ui().formatItems[c.picType]->trigger();
        prompts.clear();
        prompts.fileAnswers.push_back(c.path);
        window->btn_createPicClick();
        const auto errors = prompts.callsOf(Kind::Error);
        ASSERT_EQ(errors.size(), 1);
        const QStringList lines = errors[0].text.split(QLatin1Char('\n'));
        // Exactly two lines: the file, then the program's own reason.
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[1], u(c.reason));
    }
}

// ---- Layout --------------------------------------------------------------------------

TEST_F(MainWindowFixture, ATallWindowKeepsTheBatchGroupAtTheBottomAndGrowsThePreview)
{
    // 1100 by 900 makes the viewport taller than the 668 design height.
    window->resize(1100, 900);
    ASSERT_TRUE(bctest::waitUntil([&] { return ui().ScrollBox->viewport()->height() > 650; }, 5000));
    // The group's top sits 260 pixels above the viewport bottom. At the design's 668 that is 408,
    // as the place check above expects.
    ASSERT_TRUE(bctest::waitUntil([&] { return ui().gb_alot->y() == ui().ScrollBox->viewport()->height() - 260; }, 5000))
        << ui().gb_alot->y() << " " << ui().ScrollBox->viewport()->height();
    const int clientW = ui().ScrollBox->viewport()->width();
    // The preview fills from right of the page control to the right edge, and from 10 pixels below
    // the page's top to 20 above the group. At 974 by 668 this gives 324,48 with 642 by 350.
    EXPECT_EQ(ui().Image_bar->geometry(),
              QRect(ui().pgc->width() + 10, ui().pgc->y() + 10, clientW - ui().pgc->x() - ui().pgc->width() - 10,
                    ui().gb_alot->y() - ui().pgc->y() - 20));
    // The error line sits 6 pixels under the group: 408 + 224 + 6 = 638 at the design size.
    EXPECT_EQ(ui().lb_error->y(), ui().gb_alot->y() + ui().gb_alot->height() + 6);
    EXPECT_EQ(ui().btn_clear_err->y(), ui().lb_error->y() - 1);
    // The side picture starts 10 pixels right of the group, 6 below its top: 571,414 at the design
    // size.
    EXPECT_EQ(ui().Image1->pos(), QPoint(ui().gb_alot->x() + ui().gb_alot->width() + 10, ui().gb_alot->y() + 6));
    EXPECT_EQ(ui().Memo2->y(), ui().Image1->y() + ui().Image1->height() + 6);

    // Small: the group keeps its place and the client area scrolls.
    const int groupTop = ui().gb_alot->y();
    window->resize(700, 500);
    ASSERT_TRUE(bctest::waitUntil([&] { return ui().ScrollBox->viewport()->height() < 650; }, 5000));
    ASSERT_TRUE(bctest::waitForSteadyLayout(window.get()));
    // A smaller window does not push the group up: the client stays tall and the scroll area
    // scrolls.
    EXPECT_EQ(ui().gb_alot->y(), groupTop);
    EXPECT_GT(ui().client->height(), ui().ScrollBox->viewport()->height());
}


// ---- Menu bar and the dialogs it opens ----------------------------------------

QStringList menuEntries(const QList<QAction*>& actions)
{
    QStringList out;
    // Each entry reads objectName=text, with - for separators, so order, names and captions are
    // compared in one list.
    for (const QAction* a : actions)
        out << a->objectName() + QLatin1Char('=') + (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

QStringList utf8List(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* item : items)
        out << u(item);
    return out;
}

TEST_F(MainWindowFixture, TheMenuBarHoldsItsItemsInOrderWithoutAccessKeys)
{
    QStringList topLevel;
    for (const QAction* a : ui().MainMenu1->actions())
        topLevel << a->text();
    EXPECT_EQ(topLevel, utf8List({"文件", "码型选择", "输出格式", "打印设置", "帮助", "English"}));
    // The English item is last.
    EXPECT_EQ(ui().MainMenu1->actions().last()->objectName(), QStringLiteral("m_cn_en"));

    EXPECT_EQ(menuEntries(ui().m_file->actions()),
              utf8List({"M_folder=默认文件夹", "M_check=检查批量数据", "N3_item=备份与恢复", "N2=-", "N_exit=退出"}));
    EXPECT_EQ(menuEntries(ui().N3->actions()),
              utf8List({"N5=备份设置", "N4=导入设置", "N8=-", "N7=恢复默认"}));
    EXPECT_EQ(ui().N5->toolTip(), u("软件会自动保存设置，一般无需备份"));
    EXPECT_EQ(ui().N4->toolTip(), u("导入之前的设置"));
    EXPECT_EQ(menuEntries(ui().N_codetype->actions()),
              utf8List({"CHENNALCODE1=CHENNAL CODE", "CODABAR1=CODABAR", "CODE391=CODE-39（驾照行驶证）",
                        "CODE931=CODE-93", "CODE1281=CODE-128（快递物流仓储）", "CODE128b1=CODE-128 B",
                        "DUN141=DUN-14", "EAN131=EAN-13（国家商品码）", "EAN141=EAN-14",
                        "EANUCC1281=EAN/UCC-128", "GS11281=GS1-128", "IND251=IND-25 (Code 2 of 5 Industrial)",
                        "ISBN1=ISBN", "ITF141=ITF-14", "ITF251=ITF-25 (Interleaved 2 of 5)", "SCC141=SCC-14",
                        "PDF4171=PDF417", "UPCA1=UPC-A", "UPCE1=UPC-E"}));
    EXPECT_EQ(menuEntries(ui().N_output->actions()),
              utf8List({"N_A4=A4 版拼图", "N6=-", "N_PNG=PNG 图片", "N_JPG=JPG 图片", "N_BMP=BMP 图片",
                        "N_GIF=GIF 图片", "N_EPS=EPS 图片", "N_SVG=SVG 图片", "N_PCX=PCX 图片"}));
    EXPECT_EQ(menuEntries(ui().N_print->actions()), utf8List({"N_print_config=打印设置"}));
    EXPECT_EQ(menuEntries(ui().M_help->actions()),
              utf8List({"N_web=官网（视频教程）", "N_contact=联系我们", "N_about=关于"}));

    // No action text has an &, so none has an access key.
    for (const QAction* a : window->findChildren<QAction*>())
        EXPECT_FALSE(a->text().contains(QLatin1Char('&'))) << a->text().toStdString();
}

struct OpensDialogCase {
    const char* name;
    void (*trigger)(bc::TfrmMain& window);
    QDialog* (*dialog)(bc::TfrmMain& window);
};

class OpensDialog : public MainWindowFixture, public ::testing::WithParamInterface<OpensDialogCase> {};

TEST_P(OpensDialog, ModallyAndTheWindowGoesOnAfterwards)
{
    // The dialog the case expects to see opened modally.
    QDialog* expected = GetParam().dialog(*window);
    ASSERT_NE(expected, nullptr);
    QWidget* seen = nullptr;
    // The timer fires inside the dialog's own event loop, since the trigger blocks until the
    // dialog closes. It notes the active modal widget and rejects it.
    QTimer::singleShot(0, window.get(), [&seen] {
        seen = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QDialog*>(seen))
            dialog->reject();
    });
    GetParam().trigger(*window);
    // The modal widget was the expected dialog, and it closed again.
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(expected->isVisible());
    EXPECT_TRUE(prompts.calls().isEmpty()) << prompts.texts().join(u" | ").toStdString();
}

// About and Contact open the same about dialog.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, OpensDialog,
    ::testing::Values(
        OpensDialogCase{"PrintSettingsFromTheMenu", [](bc::TfrmMain& w) { w.form().N_print_config->trigger(); },
                        [](bc::TfrmMain& w) -> QDialog* { return w.printConfig(); }},
        OpensDialogCase{"PrintSettingsFromTheLink",
                        [](bc::TfrmMain& w) { QTest::mouseClick(w.form().Label_print, Qt::LeftButton); },
                        [](bc::TfrmMain& w) -> QDialog* { return w.printConfig(); }},
        OpensDialogCase{"A4SheetMode", [](bc::TfrmMain& w) { w.form().N_A4->trigger(); },
                        [](bc::TfrmMain& w) -> QDialog* { return w.printConfig(); }},
        OpensDialogCase{"DefaultFolder", [](bc::TfrmMain& w) { w.form().M_folder->trigger(); },
                        [](bc::TfrmMain& w) -> QDialog* { return w.folderDialog(); }},
        OpensDialogCase{"Colour", [](bc::TfrmMain& w) { w.form().btn_color->click(); },
                        [](bc::TfrmMain& w) -> QDialog* { return w.colorDialog(); }},
        OpensDialogCase{"About", [](bc::TfrmMain& w) { w.form().N_about->trigger(); },
                        [](bc::TfrmMain& w) -> QDialog* { return w.aboutDialog(); }},
        OpensDialogCase{"ContactUs", [](bc::TfrmMain& w) { w.form().N_contact->trigger(); },
                        [](bc::TfrmMain& w) -> QDialog* { return w.aboutDialog(); }}),
    [](const ::testing::TestParamInfo<OpensDialogCase>& info) { return std::string(info.param.name); });

TEST_F(MainWindowFixture, TheA4ItemOpensThePrintSettingsInSheetMode)
{
    ASSERT_FALSE(window->printConfig()->cb_a4->isChecked());
    bool sheetModeShown = false;
    QTimer::singleShot(0, window.get(), [this, &sheetModeShown] {
        bc::Tfrm_Print_config* dialog = window->printConfig();
        // The sheet mode is seen while open: the dialog is visible, cb_a4 checked and the A4 group
        // shown.
        sheetModeShown = dialog->isVisible() && dialog->cb_a4->isChecked() && dialog->gb_a4->isVisible();
        dialog->reject();
    });
    ui().N_A4->trigger();
    EXPECT_TRUE(sheetModeShown);
}

TEST_F(MainWindowFixture, TheDefaultFolderIsChosenThroughTheShell)
{
    QTemporaryDir out;
    // The scripted answer is the folder the shell's chooser returns.
    shell.folderAnswers.push_back(out.path());
    window->folderDialog()->btn_folder->click();
    const auto chosen = shell.callsOf(Op::ChooseFolder);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0].text, u("选择要存放条码的文件夹"));
    // The label shows the chosen folder with a trailing /.
    EXPECT_EQ(window->folderDialog()->lb_folder->text(), out.path() + QLatin1Char('/'));
}

// ---- Links and the about dialog -------------------------------------------------

TEST_F(MainWindowFixture, LinksOpenTheShippedHelpPagesInTheBrowser)
{
    auto lastAddress = [this] {
        const auto calls = shell.callsOf(Op::OpenAddress);
        // The last address opened, or empty if none.
        return calls.isEmpty() ? QString() : calls.last().text;
    };
    auto shipped = [](const QString& address) {
        // Only the file name is taken from the address and looked for among the shipped help
        // pages.
        const QString name = QUrl(address).fileName();
        return QFileInfo::exists(QStringLiteral(BARCODE_PROGRAM_DIR "/help/") + name);
    };

    ui().N_web->trigger();
    EXPECT_TRUE(lastAddress().endsWith(QStringLiteral("help/index.html")));
    EXPECT_TRUE(shipped(lastAddress()));

    QTest::mouseClick(ui().Image_aw, Qt::LeftButton);
    EXPECT_TRUE(lastAddress().endsWith(QStringLiteral("help/contact.html")));
    EXPECT_TRUE(shipped(lastAddress()));

    prompts.answers.push_back(bc::PromptAnswer::No);
    ui().m_cn_en->trigger();
    // With No nothing opens: two addresses so far, the web item and the icon.
    EXPECT_EQ(shell.callsOf(Op::OpenAddress).size(), 2);
    EXPECT_EQ(prompts.callsOf(Kind::YesNoInformation).last().text,
              u("下载并安装英文版？\nTo download and install the English version?"));
    prompts.answers.push_back(bc::PromptAnswer::Yes);
    ui().m_cn_en->trigger();
    EXPECT_TRUE(lastAddress().endsWith(QStringLiteral("help/english.html")));
    EXPECT_TRUE(shipped(lastAddress()));

    bc::TfrmAbout* about = window->aboutDialog();
    EXPECT_EQ(about->windowTitle(), u("关于"));
    EXPECT_EQ(about->Label_version->text(), QStringLiteral("v6.4.8"));
    QTest::mouseClick(about->btn_web, Qt::LeftButton);
    EXPECT_TRUE(lastAddress().endsWith(QStringLiteral("help/index.html#about")));
    QTest::mouseClick(about->btn_qq, Qt::LeftButton);
    EXPECT_TRUE(lastAddress().endsWith(QStringLiteral("help/contact.html#chat")));
    EXPECT_TRUE(shipped(lastAddress()));

    // The labels of the dialog lead where their buttons do; the title and
    // the telephone line lead nowhere.
    const struct {
        QLabel* label;
        const char* page;   // nullptr: nothing opens
    } labels[] = {{about->Label_web, "help/index.html#about"}, {about->Label_QQ, "help/contact.html#chat"},
                  {about->Image_aw, "help/contact.html"},      {about->Label_title, nullptr},
                  {about->Label_mobile, nullptr}};
    for (const auto& l : labels) {
        // The count before each click shows whether that click opened anything.
        const qsizetype before = shell.callsOf(Op::OpenAddress).size();
        QTest::mouseClick(l.label, Qt::LeftButton);
        if (l.page) {
            ASSERT_EQ(shell.callsOf(Op::OpenAddress).size(), before + 1) << l.label->objectName().toStdString();
            EXPECT_TRUE(lastAddress().endsWith(QLatin1String(l.page))) << lastAddress().toStdString();
        } else {
            EXPECT_EQ(shell.callsOf(Op::OpenAddress).size(), before) << l.label->objectName().toStdString();
        }
    }
}

// Without a program for web pages on the desktop, every link says where its
// page is and puts the place on the clipboard instead of doing nothing.
TEST_F(MainWindowFixture, ALinkWithNoBrowserSaysWhereItsPageIs)
{
    const QDir shipped(QStringLiteral(BARCODE_PROGRAM_DIR "/help"));
    // The help pages are copied into the test's program folder, where the window looks for them.
    QDir().mkpath(folder.file(QStringLiteral("help")));
    for (const QString& name : shipped.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(shipped.filePath(name), folder.file(QStringLiteral("help/") + name)));
    // Every open through the shell now fails, as on a desktop with no browser.
    shell.openResult = false;

    bc::TfrmAbout* about = window->aboutDialog();
    const struct {
        const char* what;
        std::function<void()> click;
        const char* page;
    } links[] = {
        {"help menu", [&] { ui().N_web->trigger(); }, "index.html"},
        {"contact icon", [&] { QTest::mouseClick(ui().Image_aw, Qt::LeftButton); }, "contact.html"},
        {"about: web", [&] { QTest::mouseClick(about->btn_web, Qt::LeftButton); }, "index.html"},
        {"print settings tutorial", [&] { QTest::mouseClick(window->printConfig()->Lb_help, Qt::LeftButton); },
         "print.html"},
    };
    for (const auto& l : links) {
        SCOPED_TRACE(l.what);
        prompts.clear();
        shell.clear();
        l.click();
        // The place the message names is the page's cleaned path in native form.
        const QString place = QDir::toNativeSeparators(QDir::cleanPath(folder.file(QStringLiteral("help/") + QLatin1String(l.page))));
        // The open is tried once before the message.
        ASSERT_EQ(shell.callsOf(Op::OpenAddress).size(), 1);
        ASSERT_EQ(prompts.calls().size(), 1) << prompts.texts().join(u" | ").toStdString();
        EXPECT_EQ(prompts.calls()[0].kind, Kind::Information);
        EXPECT_EQ(prompts.calls()[0].text,
                  u("没有可以打开此网页的程序，请自行打开。网页位置：\n") + place + u("\n（已复制到剪贴板）"));
        const auto copied = shell.callsOf(Op::CopyToClipboard);
        ASSERT_EQ(copied.size(), 1);
        // The same path goes to the clipboard.
        EXPECT_EQ(copied[0].text, place);
    }
}

} // namespace
