#pragma once
// The print settings dialog. It is created hidden at start and lives for the
// whole run: its controls are the persistent print settings (the settings
// binder finds them by objectName), and it keeps the derived print values
// that the print commands read.
//
// Its one-shot timer `Timer_configload` fires about a second after start;
// the main window connects `configLoadDue()` to the first settings load.
//
// The printers come from a PrinterBackend: the system's spooler unless the
// creator gives another. The confirmation also writes into the main window's
// label design; it reaches it only through the PrintDesignHost the main
// window sets once.

#include "PrintDerivation.h"
#include "PrintSettings.h"
#include "PrinterBackend.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace bc {

class LinkLabel;
class RadioGroup;

// What the confirmation reads from and writes into the main window's label
// design, and the two previews it starts there.
class PrintDesignHost {
public:
    virtual ~PrintDesignHost() = default;

    // settings_loading: a settings load runs the confirmation; image margins,
    // font sizes and print.dll are left alone then.
    virtual bool settingsLoading() = 0;
    // The image size list cb_ratio stands at "按打印纸比例" (follow the paper).
    virtual bool sizeFollowsPaper() = 0;
    // The resolution label lb_px.
    virtual void showResolution(const QString& text) = 0;
    // edt_w and edt_h, in pixels.
    virtual void setImageSize(int width, int height) = 0;
    // edt_left and edt_right, edt_top and edt_bot, in pixels.
    virtual void setImageMargins(int leftRight, int topBottom) = 0;
    // cb_size and cb_size1 select entry `entry`, which is the size
    // entry + 1. The entry is not bounded here: the lists know how many
    // entries they have.
    virtual void selectFontEntry(int entry) = 0;
    // The single preview, so the picture follows the settings.
    virtual void runPreview() = 0;
    // The sheet preview: a whole sheet of the current label composed into
    // temp.png and opened.
    virtual void sheetPreview() = 0;
};

class Tfrm_Print_config : public QDialog {
    Q_OBJECT

public:
    // Names of the installed printers in the platform's order; an empty list
    // means no printer.
    using PrinterLister = std::function<QStringList()>;

    // The system's printers.
    explicit Tfrm_Print_config(QWidget* parent = nullptr);
    // The printers of `printers`, which must outlive the dialog.
    Tfrm_Print_config(QWidget* parent, PrinterBackend& printers);
    // Names only: printers that report no resolution and print nothing.
    // For forms that are only looked at.
    Tfrm_Print_config(QWidget* parent, PrinterLister listPrinters);
    ~Tfrm_Print_config() override;

    // The label design the confirmation writes into, which must outlive the
    // dialog, and the executable's folder (print.dll is written there). Until
    // a design is set the confirmation derives the print values only; without
    // a folder it writes no marker.
    void setDesign(PrintDesignHost* design, const QString& programDir)
    {
        design_ = design;
        programDir_ = programDir;
    }

    // The printers this dialog lists and asks; the print commands use the
    // same ones.
    PrinterBackend& printerBackend() { return *printers_; }

    // The controls as one value, with the derived print values beside them
    // (those the confirmation and the two list handlers keep current).
    PrintSettings settings() const;

    // Rows and columns chosen for a sheet: the numbers the two grid lists
    // show, 0 where a list has no selection.
    int chosenSheetRows() const;
    int chosenSheetCols() const;

    // The printer the print settings name: the chosen entry of cb_printers,
    // or, while the list waits for the spooler's first answer, the one a
    // settings load asked for (the list selects it when the answer comes).
    QString chosenPrinter() const;
    // The spooler has not answered the printer list yet: the list shows
    // kLookingForPrinters, or why the spooler did not answer.
    bool printerListPending() const;
    // Asks the spooler for the printers again (the list shows
    // kLookingForPrinters until it answers). The dialog does so itself when
    // it is shown and the last question found no printer.
    void listPrinters();

    // While the sheet preview runs the confirmation leaves the dialog open.
    void setSheetPreviewRunning(bool running) { a4_preview_ = running; }

    // Named controls, for the windows and the tests that drive this form.
    QComboBox* cb_printers = nullptr;
    QCheckBox* cb_a4 = nullptr;
    QLineEdit* edt_page_w = nullptr;
    QLineEdit* edt_page_h = nullptr;
    QGroupBox* gb_not_a4 = nullptr;
    QGroupBox* gb_a4 = nullptr;
    QComboBox* cb_cols = nullptr;
    QLineEdit* edt_print_w = nullptr;
    QLineEdit* edt_print_h = nullptr;
    QLineEdit* edt_print_L = nullptr;
    QLineEdit* edt_print_r = nullptr;
    QLineEdit* edt_print_t = nullptr;
    QLineEdit* edt_print_b = nullptr;
    QCheckBox* cb_centerPrinter = nullptr;
    QCheckBox* cb_centerPrinterV = nullptr;
    QComboBox* cb_print_freq = nullptr;
    QComboBox* cb_a4_rows = nullptr;
    QComboBox* cb_a4_cols = nullptr;
    QLineEdit* edt_a4_left = nullptr;
    QLineEdit* edt_a4_right = nullptr;
    QLineEdit* edt_a4_top = nullptr;
    QLineEdit* edt_a4_bot = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* btn_OK = nullptr;
    LinkLabel* Lb_help = nullptr;
    LinkLabel* Label1 = nullptr;
    QLabel* lb_error = nullptr;
    QLabel* Image_noa4 = nullptr;
    QLabel* Image_a4 = nullptr;
    QCheckBox* cb_90 = nullptr;
    RadioGroup* rg_dir = nullptr;
    QCheckBox* cb_a4_pic = nullptr;
    QCheckBox* cb_no_single = nullptr;
    QComboBox* cb_pic_type = nullptr;
    QTimer* Timer_configload = nullptr;

public slots:
    void btn_OKClick();
    void Button1Click();
    void cb_a4Click();
    void cb_colsChange();
    void cb_print_freqChange();
    void cb_printersChange();

signals:
    // The first tick of Timer_configload: time for the first settings load.
    void configLoadDue();
    // The spooler answered the printer list (with or without printers), or
    // did not answer it in time.
    void printersListed();
    // The user picked another printer: the image size should follow the paper.
    void printerChanged();
    // A tutorial link was clicked.
    void tutorialRequested(const QString& topic);
    // The confirmation stopped at a field that holds no number; the dialog
    // stays open with that field focused. The message is for an error box.
    void confirmationError(const QString& message);

public:
    // Writes the marker print.dll into the program folder; false, with the
    // reason in `error`, when it cannot.
    bool Printsave(QString* error);

private:
    void buildForm();
    void buildPaperRow();
    void buildRollPrinterGroup();
    void buildSheetGroup();
    void buildPrinterRow();
    void connectHandlers();
    void FormCreate();
    void fillPrinters(const PrinterListing& listing);
    void showEvent(QShowEvent* event) override;
    void filterMillimetres(QLineEdit* field);

    // The confirmation is the core's (confirmPrintSettings); these show
    // its result: the defaults it gave empty fields, the field it stopped
    // at, and what it changes in the label design.
    void showPaperFields(const PrintSettings& confirmed);
    bool reportBadField(const PaperDerivation& paper);
    void setFieldText(QLineEdit* field, const QString& text);
    void applyToLabelDesign(const PrintConfirmation& confirmation);
    bool settingsLoading() const { return design_ && design_->settingsLoading(); }
    void progress(const char* step);

    // "预览图": the confirmation with the dialog left open, then the main
    // window's sheet preview (which needs the composer).
    void runSheetPreview();

    std::unique_ptr<PrinterBackend> ownPrinters_;
    PrinterBackend* printers_ = nullptr;
    PrintDesignHost* design_ = nullptr;
    QString programDir_;
    PrintSettings derived_;
    bool a4_preview_ = false;
    // The printer list on its own thread: the question under way (its
    // number, so a late answer to an older one is dropped) and the link
    // through which the thread hands the answer over while the dialog lives.
    struct ListingLink;
    std::shared_ptr<ListingLink> listing_;
    int listingNumber_ = 0;
    bool listingUnderWay_ = false;
};

// What the printer list shows while the spooler is asked.
inline constexpr const char* kLookingForPrinters = "正在查找打印机…";

// Shown when the confirmation meets a field that is no number.
inline constexpr const char* kNotANumberMessage = "“%1” 不是有效的数字";

// Topics of the two tutorial links.
inline constexpr const char* kTutorialLabelPrinter = "label-printer";
inline constexpr const char* kTutorialA4 = "a4-sheet";

} // namespace bc
