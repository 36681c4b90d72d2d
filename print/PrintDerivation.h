#pragma once
// The arithmetic of confirming the print settings: from the dialog's texts to
// the label size in millimetres, from the printer's resolution to the label
// image in pixels, and when the label design's font sizes follow the paper.
// Pure functions over PrintSettings (the printer is asked in one place only,
// confirmPrinterResolution); the dialog, the main window and barcode-cli
// apply what they return.

#include "PrintSettings.h"
#include "PrinterBackend.h"

#include <QString>

#include <optional>

namespace bc {

struct LabelSettings;

// Inches per millimetre, as the image size derivation uses it.
inline constexpr double kInchPerMm = 0.03937008;

// Texts an empty field gets at a confirmation.
inline constexpr const char* kDefaultLabelWidth = "50";
inline constexpr const char* kDefaultLabelHeight = "20";   // not the field's initial "30"
inline constexpr const char* kDefaultPageWidth = "210";
inline constexpr const char* kDefaultPageHeight = "297";
inline constexpr const char* kDefaultMargin = "0";

struct PaperDerivation {
    bool ok = true;        // false: a roll field holds no number
    QString badField;      // objectName of that field
    QString badText;       // and its text
};

// Reads a millimetre text the way the confirmation does: blanks around the
// number are ignored, "12", "12.5", ".5" and "5." are numbers, "1.2.3", "."
// and an empty text are not.
bool parseMillimetres(const QString& text, double* out);

// The paper part of the confirmation. Empty fields of the active mode get
// their default texts (written back into `s`, as the dialog shows them), then
// the label and margin sizes follow:
//  - sheet mode: the cell of the sheet grid and the sheet margins. A text
//    that is no number ends this silently, keeping what was already derived;
//    the result still reports ok.
//  - roll mode: the label and row margins, field by field; a text that is no
//    number stops there and is reported, later fields stay as they were.
PaperDerivation derivePaper(PrintSettings& s);

// The printer's resolution as the confirmation keeps it: a value of 0 or
// less makes both 200; the ratio is horizontal over vertical.
void applyResolution(PrintSettings& s, int dpiX, int dpiY);

// The printer step of the confirmation: the printer named `name` becomes
// the current one and its resolution is kept as applyResolution keeps it.
// Without printers, or when that one is not installed, the resolution (and
// with it the image size) stays as it was.
enum class PrinterAnswer {
    NoPrinters,    // nothing installed
    NotInstalled,  // `name` is not among the installed printers
    Answered,      // dpi_x, dpi_y and dpi_ratio are the printer's
};
PrinterAnswer confirmPrinterResolution(PrintSettings& s, PrinterBackend& printers, const QString& name);

// The label image when its size follows the paper: one pixel per printer
// dot, with the width taken at the vertical resolution when the two differ
// (printing stretches it back by dpi_ratio).
struct LabelImageGeometry {
    int width = 0;            // edt_w
    int height = 0;           // edt_h
    int marginLeftRight = 0;  // edt_left and edt_right
    int marginTopBottom = 0;  // edt_top and edt_bot
};
LabelImageGeometry labelImageGeometry(const PrintSettings& s);

// The font size list entry (size = entry + 1) that suits a label of this
// height at this resolution. It is not bounded by the list: the caller keeps
// it within the entries it has.
int fontEntryForLabel(float labelHeightMm, int dpiX);

// Font sizes follow the paper only when the resolution or the label height
// changed with this confirmation, so sizes the user picked survive a
// confirmation that changed neither.
bool fontsFollowPaper(int dpiXBefore, float labelHeightBefore, const PrintSettings& after);

// ---- The confirmation as a whole -------------------------------------------

// Where a confirmation runs.
struct ConfirmationContext {
    // A settings load runs it: image margins and font sizes stay as loaded.
    bool settingsLoading = false;
    // The label design's image size list stands at "按打印纸比例".
    bool sizeFollowsPaper = false;
    // The print commands run it after putting that list there themselves.
    bool forceSizeFollowsPaper = false;
    // The name is the stored one, not yet matched against the installed
    // printers (the window's list still waits for the spooler): the printer
    // it means is decided by printerFor() (PrinterChoice.h), as the list
    // will decide it.
    bool nameIsStored = false;
};

// What a confirmation writes into the label design. Every part is optional:
// what is not set stays as the design has it.
struct DesignFromPaper {
    bool sizeModeToPaper = false;       // cb_ratio goes to "按打印纸比例"
    std::optional<LabelImageGeometry> image;   // edt_w, edt_h
    bool margins = false;               // and edt_left/edt_right, edt_top/edt_bot from `image`
    std::optional<int> fontEntry;       // cb_size and cb_size1 select this entry (size = entry + 1)
};

struct PrintConfirmation {
    PaperDerivation paper;              // not ok: it stopped at that roll field
    PrinterAnswer printer = PrinterAnswer::NoPrinters;
    QString printerName;                // the printer asked, when Answered
    DesignFromPaper design;
};

// One confirmation of the print settings, for the dialog and barcode-cli
// alike: the paper, the printer named `printerName` asked for its
// resolution, and what follows for the label design. `s` holds the derived
// values of the confirmation before (the fonts follow only what changed
// since) and receives the new ones.
PrintConfirmation confirmPrintSettings(PrintSettings& s, PrinterBackend& printers, const QString& printerName,
                                       const ConfirmationContext& context);

// The point size a font entry stands for, within the size lists' 1 … 500.
int fontSizeForEntry(int entry);

// Writes what a confirmation changes into a label design, as the window's
// controls take it.
void applyToDesign(const DesignFromPaper& change, LabelSettings& design);

} // namespace bc
