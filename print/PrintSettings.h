#pragma once
// Everything printing needs to know about the paper and the printer.
//
// The first block mirrors the controls of the print settings dialog: each
// field bears the objectName of its control and of the settings column that
// stores it, and holds what the control holds (edit texts stay texts, lists
// their 0-based entry position, the printer list the selected name). The
// second block is what the confirmation and the two list handlers derive from
// those controls; the print commands read only that block.

#include <QString>
#include <optional>

namespace bc {

struct PrintSettings {
    // --- Controls ---------------------------------------------------------

    QString cb_printers;                        // selected printer name; empty without printers
    bool cb_a4 = false;                         // sheet mode instead of a roll label printer
    QString edt_page_w = QStringLiteral("210"); // sheet size, mm
    QString edt_page_h = QStringLiteral("297");

    // Roll label printer
    int cb_cols = 0;                            // labels side by side − 1
    QString edt_print_w = QStringLiteral("50"); // one label, mm
    QString edt_print_h = QStringLiteral("30");
    QString edt_print_L = QStringLiteral("0");  // margins around the whole row, mm
    QString edt_print_r = QStringLiteral("0");
    QString edt_print_t = QStringLiteral("0");
    QString edt_print_b = QStringLiteral("0");
    bool cb_centerPrinter = true;
    bool cb_centerPrinterV = true;
    int cb_print_freq = 5;                      // entry "30" rows per minute

    // A4 sheet
    int cb_a4_rows = 19;                        // entry "20"
    int cb_a4_cols = 4;                         // entry "5"
    QString edt_a4_left = QStringLiteral("0");  // sheet margins, mm
    QString edt_a4_right = QStringLiteral("0");
    QString edt_a4_top = QStringLiteral("0");
    QString edt_a4_bot = QStringLiteral("0");

    // Hidden options: stored and restored, they change nothing else.
    bool cb_90 = false;
    int rg_dir = 0;
    bool cb_a4_pic = true;
    bool cb_no_single = true;
    int cb_pic_type = 0;

    // --- Derived values -----------------------------------------------------

    bool a4_mode = false;          // sheet mode as it was at the last confirmation
    float label_w_mm = 50.0f;      // one label, or one sheet cell in sheet mode
    float label_h_mm = 20.0f;
    float margin_left_mm = 0.0f;   // roll margins, or sheet margins in sheet mode
    float margin_right_mm = 0.0f;
    float margin_top_mm = 0.0f;
    float margin_bottom_mm = 0.0f;
    int strip_columns = 1;         // follows cb_cols at once
    int rows_per_minute = 30;      // follows cb_print_freq at once
    int sheet_rows = 0;            // set by a confirmation in sheet mode
    int sheet_cols = 0;
    int dpi_x = 200;               // printer resolution, dots per inch
    int dpi_y = 200;
    // A quotient of two resolutions: kept real, since an integer ratio would
    // turn 300/600 into 0 and the image width derived from it into garbage.
    double dpi_ratio = 1.0;
    // cb_printers is the stored name, not yet matched against the installed
    // printers (the window's list still waits for the spooler): the print
    // steps take the printer printerFor() chooses for it.
    bool printerNameIsStored = false;
};

// Entries of the dialog's fixed lists, in list order.
inline constexpr const char* kStripColumnEntries[] = {
    "单列（标签打印机，不适用 A4 整版打印）",
    "2  列（标签打印机，不适用 A4 整版打印）",
    "3  列（标签打印机，不适用 A4 整版打印）",
    "4  列（标签打印机，不适用 A4 整版打印）",
};
inline constexpr const char* kPrintFreqEntries[] = {"120", "90", "60", "50", "40", "30", "20", "10"};
inline constexpr int kSheetGridMax = 50;    // row and column lists hold "1" .. "50"
inline constexpr const char* kSheetDirEntries[] = {
    "纵向（宽210毫米，高297毫米）",
    "横向（宽297毫米，高210毫米）",
};
inline constexpr const char* kSheetPicTypeEntries[] = {"PNG", "JPG", "BMP", "GIF"};

// The grid a sheet falls back to when no row or column entry is selected.
inline constexpr int kDefaultSheetRows = 20;
inline constexpr int kDefaultSheetCols = 5;

// The filter of every millimetre field: true when the trimmed text holds
// nothing but the digits 0-9 and points. An empty text passes. It does not
// promise a number ("1.2.3" passes); the confirmation finds that out.
bool isDecimalText(const QString& s);

// The speed shown by the entry at `index` of the speed list, or nothing when
// no entry is selected (a later division by the speed must not see 0).
std::optional<int> rowsPerMinuteForEntry(int index);

// Labels side by side for the entry at `index` of the column list; an index
// outside the list gives nothing.
std::optional<int> stripColumnsForEntry(int index);

} // namespace bc
