#pragma once
// The label composer: turns the label settings, one data text and one title
// text into the label image. Every label (preview, save, print, batch) is
// composed here. It never touches widgets: the result says what the caller
// must reflect in the window.

#include "EncoderInput.h"
#include "LabelSettings.h"
#include "LabelSize.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace bc {

// What the vector writer (the zint program) needs to redraw the same symbol.
struct VectorExportArgs {
    int barType = 0;        // libzint symbology number
    int heightRatio = 0;    // Trunc(bar_h * 100 / bar_w)
    QString data;           // exactly the bytes the library was given, as text
    QString fgColor;        // "RRGGBB", upper-case hex
    bool showText = true;   // false only for "不显示"
};

// Where a label goes. A picture is drawn as designed, its symbol stretched
// into the space the layout gives it. On paper every module of the symbol is
// a whole number of the printer's dots, at least the narrowest a thermal head
// prints reliably, with the code's quiet zones; a label with no room for such
// a symbol is refused rather than printed unscannable.
struct LabelTarget {
    int dpi = 0;           // the printer's dots per inch across the label; 0: a picture
    bool oneBit = false;   // text drawn black and white on the dot grid (label printers)

    bool onPaper() const { return dpi > 0; }
    static LabelTarget picture() { return {}; }
    static LabelTarget paper(int dpi, bool oneBit) { return {dpi, oneBit}; }
};

struct ComposeResult {
    enum class Status {
        Ok,           // the label was composed (the symbol may still have failed: see encodeFailed)
        NoSymbol,     // the library gave no symbol; nothing was drawn
        BadNumber,    // a margin, spacing or font size is not a whole number; nothing was drawn
        BadSize,      // the image size is zero, negative or too large to allocate
    };
    Status status = Status::Ok;
    QString badField;          // objectName of the field that failed to parse (BadNumber)

    // EAN-13 data that EAN-13 cannot carry is rendered as CODE-128: the caller
    // selects list entry 4 without running the code-type handler.
    bool fellBackToCode128 = false;
    int symbology = 0;         // the current symbology after the call

    bool encodeFailed = false;       // the library refused the data
    // The data was empty: refused without asking the library; the label has
    // no symbol.
    bool emptyData = false;
    // The code the symbol carries and how it stands to the data (cut,
    // padded, check digit replaced), for the types that make a check digit.
    CarriedCode carried;
    QString libraryMessage;          // the library's own text (errors and warnings)
    // The label has no room for a symbol that scans: on paper, narrower than
    // the symbol at its smallest module with its quiet zones, or too short;
    // in a picture, under one pixel a module or too short. No symbol was
    // drawn; encodeFailed is set too, and errorLine, previewHint and
    // libraryMessage carry `roomMessage`, which names the size that would do.
    bool noRoom = false;
    QString roomMessage;
    int moduleDots = 0;              // on paper: the width of one module in dots; 0 otherwise
    QString errorLine;               // text for lb_error; empty when the line is left alone
    QString previewHint;             // hint for the preview; empty: clear and hide it

    VectorExportArgs vector;

    bool ok() const { return status == Status::Ok; }
};

class Composer {
public:
    Composer();

    // Composes one label. `settings` is read, and written back where the
    // composer normalises a field (empty margins and spacings become "0",
    // the EAN-13 fallback selects CODE-128); the caller mirrors those fields
    // into its controls.
    ComposeResult compose(LabelSettings& settings, int symbology, int width, int height,
                          const QString& data, const QString& title);

    // Where the next labels go; a picture until told otherwise.
    void setTarget(LabelTarget target) { target_ = target; }
    LabelTarget target() const { return target_; }

    // What compose() would say of this label, without drawing it or
    // touching label(): the batch check asks it of every record.
    ComposeResult judge(LabelSettings& settings, int symbology, int width, int height, const QString& data,
                        const QString& title);

    // The composed label (opaque RGB, white background, 96 dpi) and the
    // library's raster of the last call. The label is kept 32 bits per pixel,
    // the layout Qt paints fastest; the writers store it as 24-bit files.
    const QImage& label() const { return label_; }
    const QImage& symbol() const { return symbol_; }

    // The next compose() paints into `canvas` (when it has the label's size
    // and format; else into a new image) instead of the image label()
    // returned last, so whoever still holds that one keeps it as it is
    // without a copy. A canvas shared with anyone else is not used.
    void provideCanvas(QImage canvas);

    // The label scaled to fit a preview area, never enlarged.
    QImage preview(QSize area) const;

private:
    ComposeResult run(LabelSettings& settings, int symbology, int width, int height, const QString& data,
                      const QString& title, bool paint);

    LabelTarget target_;
    QImage label_;
    QImage symbol_;
};

// Size of the preview of a label of size `label` in an area `area`: the label
// itself when it fits, else scaled down keeping its proportions.
QSize previewSize(QSize label, QSize area);

// The text "生成失败，源码错误。请仔细检查 <type> 的编码规则" for a code type.
QString encodeFailureHint(int codeIndex);
// The error line text shown after the library refused the data.
QString encodeFailureLine();

} // namespace bc
