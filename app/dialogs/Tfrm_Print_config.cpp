#include "Tfrm_Print_config.h"

#include "CupsPrinterBackend.h"
#include "FormControls.h"
#include "Illustrations.h"
#include "PrintDerivation.h"
#include "PrintMarkerFile.h"
#include "ProgramFolder.h"
#include "LinkLabel.h"
#include "PrintTexts.h"
#include "PrinterChoice.h"
#include "RadioGroup.h"
#include "SettingsBinder.h"
#include "SettingsRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <iterator>
#include <mutex>
#include <thread>

namespace bc {

using forms::caption;
using forms::place;

namespace {

constexpr int kFormWidth = 640;
constexpr int kFormHeight = 382;
constexpr int kIllustrationLeft = 318;
constexpr int kIllustrationTop = 34;
constexpr int kIllustrationSide = 300;
constexpr int kConfigLoadDelayMs = 1000;

template <std::size_t N>
QStringList entries(const char* const (&texts)[N])
{
    QStringList list;
    for (const char* t : texts)
        list << QString::fromUtf8(t);
    return list;
}

QLineEdit* millimetreField(QWidget* parent, const char* name, const char* text, int x, int y, int w)
{
    auto* edit = place<QLineEdit>(parent, name, x, y, w, 21, QString::fromUtf8(text));
    edit->setAlignment(Qt::AlignCenter);
    return edit;
}

QComboBox* fixedList(QWidget* parent, const char* name, int x, int y, int w, const QStringList& items)
{
    auto* list = place<QComboBox>(parent, name, x, y, w, 21);
    list->setEditable(false);
    list->addItems(items);
    return list;
}

QString numberText(int n) { return QString::number(n); }

// Printers known by name only: they can be listed and chosen, but report no
// resolution and print nothing.
class ListedPrinters : public PrinterBackend {
public:
    explicit ListedPrinters(Tfrm_Print_config::PrinterLister list) : list_(std::move(list)) {}
    QStringList printers() override { return list_ ? list_() : QStringList(); }
    bool selectPrinter(const QString& name) override
    {
        if (!printers().contains(name))
            return false;
        current_ = name;
        return true;
    }
    QString currentPrinter() const override { return current_; }
    void setPaper(PaperTenths) override {}
    PrinterResolution resolution() override { return {}; }
    QSize physicalPage() override { return {}; }
    PrintResult printBitmap(const QImage&, QPoint, const QString&) override
    {
        return PrintResult::failure(QStringLiteral("no printer"));
    }

private:
    Tfrm_Print_config::PrinterLister list_;
    QString current_;
};

// While the spooler is slow to answer, or does not answer at all, the
// windows keep painting and their timers keep running; the printing waits
// for its answer or its time limit. Clicks and keys wait for the answer too:
// taken now, a second OK or print would start inside the first.
void keepWindowsAliveWhileWaiting(PrinterBackend& printers)
{
    printers.setWhileWaiting([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50); });
}

} // namespace

// The thread that asks the spooler may outlive the dialog (a spooler that
// does not answer holds it for its time limit); it hands the answer over
// only while the dialog still wants it.
struct Tfrm_Print_config::ListingLink {
    std::mutex mutex;
    Tfrm_Print_config* dialog = nullptr;
};

Tfrm_Print_config::Tfrm_Print_config(QWidget* parent)
    : QDialog(parent), ownPrinters_(std::make_unique<CupsPrinterBackend>()), printers_(ownPrinters_.get())
{
    setObjectName(QStringLiteral("frm_Print_config"));
    buildForm();
    FormCreate();
    keepWindowsAliveWhileWaiting(*printers_);
}

Tfrm_Print_config::Tfrm_Print_config(QWidget* parent, PrinterBackend& printers)
    : QDialog(parent), printers_(&printers)
{
    setObjectName(QStringLiteral("frm_Print_config"));
    buildForm();
    FormCreate();
    keepWindowsAliveWhileWaiting(*printers_);
}

Tfrm_Print_config::Tfrm_Print_config(QWidget* parent, PrinterLister listPrinters)
    : QDialog(parent), ownPrinters_(std::make_unique<ListedPrinters>(std::move(listPrinters))),
      printers_(ownPrinters_.get())
{
    setObjectName(QStringLiteral("frm_Print_config"));
    buildForm();
    FormCreate();
    keepWindowsAliveWhileWaiting(*printers_);
}

Tfrm_Print_config::~Tfrm_Print_config()
{
    if (listing_) {
        const std::lock_guard lock(listing_->mutex);
        listing_->dialog = nullptr;
    }
}

void Tfrm_Print_config::buildForm()
{
    setWindowTitle(QStringLiteral("打印设置"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    buildPaperRow();
    buildRollPrinterGroup();
    buildSheetGroup();
    buildPrinterRow();
    connectHandlers();
}

// Paper kind and sheet size, across the top.
void Tfrm_Print_config::buildPaperRow()
{
    // The line reads as one sentence, so each piece follows the width the
    // font gives the one before it.
    auto* kind = caption(this, "Label_paper_kind", QStringLiteral("标签尺寸（毫米），选择打印纸类型  ==>>"), 8, 12);
    cb_a4 = place<QCheckBox>(this, "cb_a4", kind->geometry().right() + 8, 10, 0, 17, QStringLiteral("A4 版打印纸"));
    cb_a4->resize(cb_a4->sizeHint().width(), 17);
    auto* pageW = caption(this, "Label_page_w", QStringLiteral("宽"), cb_a4->geometry().right() + 12, 12);
    edt_page_w = millimetreField(this, "edt_page_w", "210", pageW->geometry().right() + 4, 8, 44);
    auto* pageH = caption(this, "Label_page_h", QStringLiteral("高"), edt_page_w->geometry().right() + 8, 12);
    edt_page_h = millimetreField(this, "edt_page_h", "297", pageH->geometry().right() + 4, 8, 44);
    caption(this, "Label_page_mm", QStringLiteral("毫米"), edt_page_h->geometry().right() + 6, 12);
}

void Tfrm_Print_config::buildRollPrinterGroup()
{
    gb_not_a4 = place<QGroupBox>(this, "gb_not_a4", 8, 34, 302, 300, QStringLiteral("标签打印机（支持常见的热敏打印机）"));
    cb_cols = fixedList(gb_not_a4, "cb_cols", 10, 22, 282, entries(kStripColumnEntries));
    cb_cols->setCurrentIndex(0);

    auto* gbSize = place<QGroupBox>(gb_not_a4, "gb_label_size", 10, 50, 282, 54, QStringLiteral("单个标签尺寸（毫米）"));
    caption(gbSize, "Label_print_w", QStringLiteral("打印纸宽度"), 8, 26);
    edt_print_w = millimetreField(gbSize, "edt_print_w", "50", 76, 22, 56);
    caption(gbSize, "Label_print_h", QStringLiteral("打印纸高度"), 144, 26);
    edt_print_h = millimetreField(gbSize, "edt_print_h", "30", 212, 22, 56);

    auto* gbMargins = place<QGroupBox>(gb_not_a4, "gb_print_margins", 10, 110, 282, 80,
                                       QStringLiteral("整体排版（毫米），多列的整体边距"));
    caption(gbMargins, "Label_print_L", QStringLiteral("左边距"), 8, 26);
    edt_print_L = millimetreField(gbMargins, "edt_print_L", "0", 56, 22, 56);
    caption(gbMargins, "Label_print_r", QStringLiteral("右边距"), 144, 26);
    edt_print_r = millimetreField(gbMargins, "edt_print_r", "0", 192, 22, 56);
    caption(gbMargins, "Label_print_t", QStringLiteral("上边距"), 8, 52);
    edt_print_t = millimetreField(gbMargins, "edt_print_t", "0", 56, 48, 56);
    caption(gbMargins, "Label_print_b", QStringLiteral("下边距"), 144, 52);
    edt_print_b = millimetreField(gbMargins, "edt_print_b", "0", 192, 48, 56);

    cb_centerPrinter = place<QCheckBox>(gb_not_a4, "cb_centerPrinter", 12, 198, 130, 17, QStringLiteral("宽幅的居中打印"));
    cb_centerPrinter->setChecked(true);
    cb_centerPrinterV = place<QCheckBox>(gb_not_a4, "cb_centerPrinterV", 154, 198, 130, 17, QStringLiteral("垂直居中打印"));
    cb_centerPrinterV->setChecked(true);

    caption(gb_not_a4, "Label_freq", QStringLiteral("每分钟打印"), 12, 230);
    cb_print_freq = fixedList(gb_not_a4, "cb_print_freq", 82, 226, 56, entries(kPrintFreqEntries));
    cb_print_freq->setCurrentIndex(5);
    caption(gb_not_a4, "Label_freq_unit", QStringLiteral("行条码"), 144, 230);

    caption(gb_not_a4, "Label_speed_hint", QStringLiteral("不宜打印过快，超出打印机能力，造成打印错误"), 12, 252)->hide();
    caption(gb_not_a4, "Label_edge_hint", QStringLiteral("如打印的条码出现锯齿毛边，可以微调打印纸边距或留白边距"), 12, 252)->hide();

    Lb_help = place<LinkLabel>(gb_not_a4, "Lb_help", 12, 272, 160, 16, QStringLiteral("小标签打印机设置教程"));
}

// The A4 sheet, in the roll printer's place; only one of the two groups shows.
void Tfrm_Print_config::buildSheetGroup()
{
    gb_a4 = place<QGroupBox>(this, "gb_a4", 8, 34, 302, 300, QStringLiteral("A4版打印机（A4 整版排版 ）"));
    QStringList oneToFifty;
    for (int i = 1; i <= kSheetGridMax; ++i)
        oneToFifty << numberText(i);
    auto* gbGrid = place<QGroupBox>(gb_a4, "gb_grid", 10, 22, 282, 54, QStringLiteral("排列布局"));
    caption(gbGrid, "Label_rows", QStringLiteral("行数"), 8, 26);
    cb_a4_rows = fixedList(gbGrid, "cb_a4_rows", 44, 22, 60, oneToFifty);
    caption(gbGrid, "Label_cols", QStringLiteral("列数"), 144, 26);
    cb_a4_cols = fixedList(gbGrid, "cb_a4_cols", 180, 22, 60, oneToFifty);

    auto* gbSheetMargins = place<QGroupBox>(gb_a4, "gb_a4_margins", 10, 82, 282, 80,
                                            QStringLiteral("A4 版空白边距（毫米），不是每个标签的"));
    caption(gbSheetMargins, "Label_a4_left", QStringLiteral("左边距"), 8, 26);
    edt_a4_left = millimetreField(gbSheetMargins, "edt_a4_left", "0", 56, 22, 56);
    caption(gbSheetMargins, "Label_a4_right", QStringLiteral("右边距"), 144, 26);
    edt_a4_right = millimetreField(gbSheetMargins, "edt_a4_right", "0", 192, 22, 56);
    caption(gbSheetMargins, "Label_a4_top", QStringLiteral("上边距"), 8, 52);
    edt_a4_top = millimetreField(gbSheetMargins, "edt_a4_top", "0", 56, 48, 56);
    caption(gbSheetMargins, "Label_a4_bot", QStringLiteral("下边距"), 144, 52);
    edt_a4_bot = millimetreField(gbSheetMargins, "edt_a4_bot", "0", 192, 48, 56);

    // Kept only so that stored values survive a save; they steer nothing.
    cb_90 = place<QCheckBox>(gb_a4, "cb_90", 12, 170, 130, 17, QStringLiteral("旋转90度打印"));
    cb_90->hide();
    rg_dir = place<RadioGroup>(gb_a4, "rg_dir", 10, 168, 282, 64, QStringLiteral("排版方向"), entries(kSheetDirEntries), 1);
    rg_dir->setCurrentIndex(0);
    rg_dir->hide();
    cb_a4_pic = place<QCheckBox>(gb_a4, "cb_a4_pic", 12, 236, 120, 17, QStringLiteral("保存A4版拼图"));
    cb_a4_pic->setChecked(true);
    cb_a4_pic->hide();
    cb_no_single = place<QCheckBox>(gb_a4, "cb_no_single", 140, 236, 120, 17, QStringLiteral("不存单个条码图"));
    cb_no_single->setChecked(true);
    cb_no_single->hide();
    cb_pic_type = fixedList(gb_a4, "cb_pic_type", 230, 170, 60, entries(kSheetPicTypeEntries));
    cb_pic_type->setCurrentIndex(0);
    cb_pic_type->hide();

    Button1 = place<QPushButton>(gb_a4, "Button1", 10, 176, 75, 25, QStringLiteral("预览图"));
    Label1 = place<LinkLabel>(gb_a4, "Label1", 12, 272, 160, 16, QStringLiteral("A4 版打印设置教程"));
}

// The illustrations of the two modes, the printer and the confirmation.
void Tfrm_Print_config::buildPrinterRow()
{
    // FormCreate puts both illustrations in one place.
    Image_noa4 = place<QLabel>(this, "Image_noa4", 0, 0, kIllustrationSide, kIllustrationSide);
    Image_noa4->setPixmap(rollPrinterIllustration(kIllustrationSide));
    Image_a4 = place<QLabel>(this, "Image_a4", 0, 0, kIllustrationSide, kIllustrationSide);
    Image_a4->setPixmap(sheetIllustration(kIllustrationSide));

    // Printer and confirmation, along the bottom.
    caption(this, "Label_printer", QStringLiteral("打印机"), 8, 348);
    cb_printers = place<QComboBox>(this, "cb_printers", 56, 344, 300, 21);
    cb_printers->setEditable(false);
    lb_error = place<QLabel>(this, "lb_error", 366, 348, 60, 14);
    btn_OK = place<QPushButton>(this, "btn_OK", 543, 342, 75, 25, QStringLiteral("确定"));
    btn_OK->setDefault(true);
    btn_OK->setAutoDefault(true);

    Timer_configload = new QTimer(this);
    Timer_configload->setObjectName(QStringLiteral("Timer_configload"));
    Timer_configload->setInterval(kConfigLoadDelayMs);
    Timer_configload->setSingleShot(true);
}

void Tfrm_Print_config::connectHandlers()
{
    connect(btn_OK, &QPushButton::clicked, this, &Tfrm_Print_config::btn_OKClick);
    connect(Button1, &QPushButton::clicked, this, &Tfrm_Print_config::Button1Click);
    connect(cb_a4, &QCheckBox::toggled, this, &Tfrm_Print_config::cb_a4Click);
    // The derived column count and speed follow their lists whatever changed
    // them, so a settings load that stops half-way cannot leave the printer
    // working with another number than the list shows.
    connect(cb_cols, &QComboBox::currentIndexChanged, this, &Tfrm_Print_config::cb_colsChange);
    connect(cb_print_freq, &QComboBox::currentIndexChanged, this, &Tfrm_Print_config::cb_print_freqChange);
    // Only the user's choice of printer resets the image size mode; the
    // settings load restoring the stored printer must not.
    connect(cb_printers, &QComboBox::activated, this, &Tfrm_Print_config::cb_printersChange);
    connect(cb_a4_pic, &QCheckBox::toggled, this, [this](bool checked) {
        if (checked)
            cb_no_single->setChecked(true);
    });
    for (QLineEdit* field : {edt_print_w, edt_print_h, edt_print_L, edt_print_r, edt_print_t, edt_print_b,
                             edt_a4_left, edt_a4_right, edt_a4_top, edt_a4_bot, edt_page_w, edt_page_h}) {
        connect(field, &QLineEdit::textChanged, this, [this, field] { filterMillimetres(field); });
    }
    connect(Lb_help, &LinkLabel::clicked, this, [this] { emit tutorialRequested(QString::fromLatin1(kTutorialLabelPrinter)); });
    connect(Label1, &LinkLabel::clicked, this, [this] { emit tutorialRequested(QString::fromLatin1(kTutorialA4)); });
    connect(Timer_configload, &QTimer::timeout, this, &Tfrm_Print_config::configLoadDue);
}

void Tfrm_Print_config::FormCreate()
{
    setFixedSize(kFormWidth, kFormHeight);
    Image_noa4->move(kIllustrationLeft, kIllustrationTop);
    Image_a4->move(kIllustrationLeft, kIllustrationTop);

    cb_a4_rows->setCurrentIndex(kDefaultSheetRows - 1);
    cb_a4_cols->setCurrentIndex(kDefaultSheetCols - 1);
    listPrinters();

    cb_a4Click();
    Timer_configload->start();
}

void Tfrm_Print_config::listPrinters()
{
    std::function<PrinterListing()> lister = printers_->listerForAnotherThread();
    if (!lister) {
        PrinterListing listing;
        listing.names = printers_->printers();
        listing.problem = printers_->spoolerProblem();
        fillPrinters(listing);
        return;
    }
    if (listingUnderWay_)
        return;
    // Until the spooler answers the list holds no printer: a settings load
    // meanwhile keeps its pick for the answer, and nothing reads the
    // waiting text for a printer's name.
    // A printer chosen before stays the pick; with none, only a settings
    // load makes one.
    if (!printerListPending()) {
        cb_printers->setProperty(kAwaitingEntries, true);
        cb_printers->setProperty(kAwaitedPick,
                                 cb_printers->currentIndex() >= 0 ? QVariant(cb_printers->currentText()) : QVariant());
    }
    cb_printers->clear();
    cb_printers->setPlaceholderText(QString::fromUtf8(kLookingForPrinters));
    listingUnderWay_ = true;
    const int number = ++listingNumber_;
    if (!listing_) {
        listing_ = std::make_shared<ListingLink>();
        listing_->dialog = this;
    }
    // libcups is asked on that thread alone, through a backend of its own.
    std::thread([link = listing_, lister = std::move(lister), number] {
        const PrinterListing listing = lister();
        const std::lock_guard lock(link->mutex);
        if (Tfrm_Print_config* dialog = link->dialog) {
            QMetaObject::invokeMethod(
                dialog,
                [dialog, listing, number] {
                    if (number != dialog->listingNumber_)
                        return;
                    dialog->listingUnderWay_ = false;
                    dialog->fillPrinters(listing);
                },
                Qt::QueuedConnection);
        }
    }).detach();
}

bool Tfrm_Print_config::printerListPending() const { return cb_printers->property(kAwaitingEntries).toBool(); }

QString Tfrm_Print_config::chosenPrinter() const
{
    if (printerListPending())
        return cb_printers->property(kAwaitedPick).toString();
    return cb_printers->currentText();
}

void Tfrm_Print_config::fillPrinters(const PrinterListing& listing)
{
    if (!listing.answered()) {
        // No answer: the pick a settings load made stays for the next
        // question, and the print commands try it with the spooler's own
        // reason should it still not answer.
        cb_printers->clear();
        const QString said = QString::fromUtf8(print_text::kSpoolerUnreachableForList).arg(listing.problem);
        cb_printers->setPlaceholderText(said);
        // The spooler's address makes the sentence longer than the list is
        // wide: the whole of it shows when the pointer rests there.
        cb_printers->setToolTip(said);
        emit printersListed();
        return;
    }
    const bool hadPick = printerListPending() && cb_printers->property(kAwaitedPick).isValid();
    const QString pick = cb_printers->property(kAwaitedPick).toString();
    cb_printers->setProperty(kAwaitingEntries, QVariant());
    cb_printers->setProperty(kAwaitedPick, QVariant());
    cb_printers->clear();
    cb_printers->addItems(listing.names);
    cb_printers->setPlaceholderText(listing.names.isEmpty() ? QString::fromUtf8(print_text::kNoPrinter) : QString());
    cb_printers->setToolTip(QString());
    // The first installed printer, not the system's default one, unless a
    // settings load asked for one while the list was waiting: then the one
    // barcode-cli takes for the same stored name, the last one listed when
    // that name is empty or not installed.
    if (hadPick)
        cb_printers->setCurrentIndex(printerIndexFor(listing.names, pick));
    else
        cb_printers->setCurrentIndex(listing.names.isEmpty() ? -1 : 0);
    emit printersListed();
}

void Tfrm_Print_config::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Printers installed, or a spooler started, since the last question.
    if (cb_printers->count() == 0 && !listingUnderWay_)
        listPrinters();
}

void Tfrm_Print_config::filterMillimetres(QLineEdit* field)
{
    if (!isDecimalText(field->text()))
        field->clear();
}

void Tfrm_Print_config::cb_a4Click()
{
    const bool sheet = cb_a4->isChecked();
    gb_a4->setVisible(sheet);
    gb_not_a4->setVisible(!sheet);
    Image_a4->setVisible(sheet);
    Image_noa4->setVisible(!sheet);
    edt_page_w->setEnabled(sheet);
    edt_page_h->setEnabled(sheet);
}

void Tfrm_Print_config::cb_colsChange()
{
    if (const auto columns = stripColumnsForEntry(cb_cols->currentIndex()))
        derived_.strip_columns = *columns;
}

void Tfrm_Print_config::cb_print_freqChange()
{
    if (const auto speed = rowsPerMinuteForEntry(cb_print_freq->currentIndex()))
        derived_.rows_per_minute = *speed;
}

void Tfrm_Print_config::cb_printersChange() { emit printerChanged(); }

void Tfrm_Print_config::btn_OKClick()
{
    struct BusyCursor {
        BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
        ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    } busy;

    // The dialog's own small label shows how far the confirmation got.
    const bool sheet = cb_a4->isChecked();
    progress(sheet ? "3" : "1");

    ConfirmationContext context;
    context.settingsLoading = settingsLoading();
    context.sizeFollowsPaper = design_ && design_->sizeFollowsPaper();
    PrintSettings s = settings();
    // Before the spooler's list is in, the pick is the stored name, which
    // the confirmation matches against the installed printers as the list
    // will.
    context.nameIsStored = printerListPending();
    const PrintConfirmation confirmation = confirmPrintSettings(s, *printers_, chosenPrinter(), context);
    showPaperFields(s);
    // The derived values, as far as the confirmation got.
    derived_ = s;
    if (!reportBadField(confirmation.paper))
        return;
    progress(sheet ? "4" : "2");
    applyToLabelDesign(confirmation);

    if (design_)
        design_->runPreview();
    progress("9");

    if (!settingsLoading()) {
        QString error;
        if (!Printsave(&error)) {
            // The preview has run; the dialog stays open with the reason.
            emit confirmationError(error);
            return;
        }
    }
    progress("10");

    progress("11");
    if (!a4_preview_)
        accept();
}

void Tfrm_Print_config::progress(const char* step) { lb_error->setText(QString::fromLatin1(step)); }

void Tfrm_Print_config::applyToLabelDesign(const PrintConfirmation& c)
{
    // Without the printer's answer the image keeps its size; the fonts may
    // still follow a new label height.
    progress("4.8");
    if (!design_)
        return;
    if (c.printer != PrinterAnswer::NoPrinters) {
        progress("4.9");
        if (c.printer == PrinterAnswer::Answered) {
            progress("5");
            progress("6");
            // The horizontal resolution twice, as the label has always shown it.
            design_->showResolution(QStringLiteral("%1   %1").arg(derived_.dpi_x));
            progress("7");
            if (c.design.image)
                design_->setImageSize(c.design.image->width, c.design.image->height);
            if (c.design.image && c.design.margins)
                design_->setImageMargins(c.design.image->marginLeftRight, c.design.image->marginTopBottom);
            progress("8");
        }
    }
    if (c.design.fontEntry)
        design_->selectFontEntry(*c.design.fontEntry);
}

bool Tfrm_Print_config::Printsave(QString* error)
{
    // Without a program folder there is nowhere the print commands would
    // look for the marker.
    if (programDir_.isEmpty())
        return true;
    progress("20");
    if (!writePrintMarkerFile(ProgramFolder(programDir_).printMarkerFile(), error))
        return false;
    progress("22");
    progress("23");
    return true;
}

void Tfrm_Print_config::Button1Click() { runSheetPreview(); }

void Tfrm_Print_config::setFieldText(QLineEdit* field, const QString& text)
{
    if (field->text() != text)
        field->setText(text);
}

void Tfrm_Print_config::showPaperFields(const PrintSettings& s)
{
    // Empty fields now show the defaults they were given.
    const std::pair<QLineEdit*, const QString*> fields[] = {
        {edt_page_w, &s.edt_page_w},   {edt_page_h, &s.edt_page_h},   {edt_a4_left, &s.edt_a4_left},
        {edt_a4_right, &s.edt_a4_right}, {edt_a4_top, &s.edt_a4_top}, {edt_a4_bot, &s.edt_a4_bot},
        {edt_print_w, &s.edt_print_w}, {edt_print_h, &s.edt_print_h}, {edt_print_L, &s.edt_print_L},
        {edt_print_r, &s.edt_print_r}, {edt_print_t, &s.edt_print_t}, {edt_print_b, &s.edt_print_b},
    };
    for (const auto& [field, text] : fields)
        setFieldText(field, *text);
}

bool Tfrm_Print_config::reportBadField(const PaperDerivation& paper)
{
    if (paper.ok)
        return true;
    if (auto* bad = findChild<QLineEdit*>(paper.badField)) {
        bad->setFocus();
        bad->selectAll();
    }
    emit confirmationError(QString::fromUtf8(kNotANumberMessage).arg(paper.badText));
    return false;
}

void Tfrm_Print_config::runSheetPreview()
{
    // The confirmation first, so the sheet follows what the dialog shows;
    // with the preview flag set it leaves the dialog open.
    a4_preview_ = true;
    btn_OKClick();
    if (design_)
        design_->sheetPreview();
    a4_preview_ = false;
}

int Tfrm_Print_config::chosenSheetRows() const { return cb_a4_rows->currentIndex() + 1; }

int Tfrm_Print_config::chosenSheetCols() const { return cb_a4_cols->currentIndex() + 1; }

PrintSettings Tfrm_Print_config::settings() const
{
    PrintSettings s = derived_;
    s.cb_printers = chosenPrinter();
    s.printerNameIsStored = printerListPending();
    s.cb_a4 = cb_a4->isChecked();
    s.edt_page_w = edt_page_w->text();
    s.edt_page_h = edt_page_h->text();
    s.cb_cols = cb_cols->currentIndex();
    s.edt_print_w = edt_print_w->text();
    s.edt_print_h = edt_print_h->text();
    s.edt_print_L = edt_print_L->text();
    s.edt_print_r = edt_print_r->text();
    s.edt_print_t = edt_print_t->text();
    s.edt_print_b = edt_print_b->text();
    s.cb_centerPrinter = cb_centerPrinter->isChecked();
    s.cb_centerPrinterV = cb_centerPrinterV->isChecked();
    s.cb_print_freq = cb_print_freq->currentIndex();
    s.cb_a4_rows = cb_a4_rows->currentIndex();
    s.cb_a4_cols = cb_a4_cols->currentIndex();
    s.edt_a4_left = edt_a4_left->text();
    s.edt_a4_right = edt_a4_right->text();
    s.edt_a4_top = edt_a4_top->text();
    s.edt_a4_bot = edt_a4_bot->text();
    s.cb_90 = cb_90->isChecked();
    s.rg_dir = rg_dir->currentIndex();
    s.cb_a4_pic = cb_a4_pic->isChecked();
    s.cb_no_single = cb_no_single->isChecked();
    s.cb_pic_type = cb_pic_type->currentIndex();
    return s;
}

} // namespace bc
