#pragma once
// The one label pipeline: every label — the single preview and save, each
// record of a batch, each printed copy — is composed here and then goes one
// way: written as an image file, placed on a printer strip, or placed on an
// A4 sheet. Hosts (the main window, barcode-cli, tests) only reflect what the
// outcome says: the preview, the error line, a message.

#include "BatchRunState.h"
#include "Composer.h"
#include "ProgramRunner.h"
#include "VectorExport.h"

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace bc {

class LabelFileQueue;
class ShellServices;

struct LabelRequest {
    int symbology = 0;     // libzint number of the applied code type
    int width = 0;         // label size in pixels
    int height = 0;
    QString basePath;      // folder + name without extension; empty: no file
    QString data;          // the data field's text, trimmed
    QString title;         // the title field's text
    bool print = false;    // the label goes to the printer (prnt)
    bool sheet = false;    // A4 sheet mode: labels that are not printed go onto a sheet
};

// Where labels go after the file step: the printer strip or the A4 sheet.
// The printing core provides it (PrintSink); without one, a label that
// should be printed or placed on a sheet is refused.
class LabelSink {
public:
    virtual ~LabelSink() = default;

    // A job begins: the strip or sheet is prepared for labels of `width` ×
    // `height` pixels.
    virtual void beginJob(BatchRunState& state, int width, int height, bool sheetMode) = 0;

    // The print step (print = true) or, in sheet mode, the sheet step with
    // print = false. `fileName` is the label's path without extension (the
    // sheet picture is named after the first label of the sheet). False with
    // a message when the strip or sheet could not be handed over or saved;
    // a missing printer is reported by the sink and is no failure.
    virtual bool place(const QImage& label, const QString& fileName, bool print, BatchRunState& state,
                       QString* error) = 0;

    // The job went to its end: a strip or sheet that labels still wait on
    // is sent or saved as it is (its empty cells white), so no label placed
    // is left behind. False with a message when it could not be handed over.
    virtual bool flush(BatchRunState& state, QString* error) = 0;

    // Labels put on a strip or sheet so far (a label dropped for want of a
    // printer is not), and those of them handed over: on a strip or sheet
    // that reached the printer, or in a saved sheet picture. Labels still
    // waiting on a strip or sheet, and those on one that failed, were not.
    virtual int labelsPlaced() const = 0;
    virtual int labelsHandedOver() const = 0;

    // A canvas of that size and format for the next label, no longer held
    // by the sink, or a null image. A sink that keeps labels after place()
    // returns gives them back here, so the composer need not copy them.
    virtual QImage spareCanvas(QSize /*size*/, QImage::Format /*format*/) { return {}; }

    // What the labels it prints are made for: the printer's dots (a label
    // printer's text one-bit), or pictures for a sink that only saves.
    virtual LabelTarget target() const { return LabelTarget::picture(); }
};

struct LabelOutcome {
    enum class Status {
        Done,          // composed (the symbol may still have failed: composed.encodeFailed)
        NothingDrawn,  // no symbol from the library; nothing to say
        BadField,      // a design field is no whole number, or the size is refused; `error` says which
        WriteFailed,   // the file could not be written; `error` says why
        PrintFailed,   // the strip or sheet could not be placed or handed over
    };
    Status status = Status::Done;
    ComposeResult composed;
    // The label has no room for a symbol that scans (composed.noRoom): a
    // label on its way to paper was not placed on a strip or sheet; a
    // picture was written without a symbol, as one the encoder refused,
    // and is not counted as made.
    bool refusedForRoom() const { return composed.noRoom; }
    // The picture was handed to the file queue rather than written here.
    bool queued = false;
    // zint refused the data of a vector picture: its own message. No file
    // was written; composed.encodeFailed is set, as for a raster label the
    // library refused.
    QString zintRefusal;
    QString error;
    bool ok() const { return status == Status::Done || status == Status::NothingDrawn; }
};

// How a label's picture reaches the disk: the zint program writes the
// vector formats, the raster writer the others. DiskPictureWriter is the real
// one; tests stand in for it to hold a write back.
class PictureWriter {
public:
    virtual ~PictureWriter() = default;

    // Runs the zint program with an argument vector and waits for it, so a
    // label counted as written is on disk: how the run ended.
    virtual ProgramRun runZint(const QString& program, const QStringList& arguments) = 0;
    // Writes `basePath` + the format's extension; false with the reason when
    // it could not. A batch calls it on the file queue's worker threads.
    virtual bool writeRaster(const QImage& image, const QString& basePath, int picType, QString* error) = 0;
};

// zint through runProgram with `zintOptions` (at most 30 s by default), the
// raster formats through writeRasterImage.
class DiskPictureWriter : public PictureWriter {
public:
    explicit DiskPictureWriter(ProgramRunOptions zintOptions = {}) : zintOptions_(zintOptions) {}

    ProgramRun runZint(const QString& program, const QStringList& arguments) override;
    bool writeRaster(const QImage& image, const QString& basePath, int picType, QString* error) override;

private:
    ProgramRunOptions zintOptions_;
};

// zint through the shell seam, as the window runs its programs.
class ShellPictureWriter : public DiskPictureWriter {
public:
    explicit ShellPictureWriter(ShellServices& shell) : shell_(shell) {}

    ProgramRun runZint(const QString& program, const QStringList& arguments) override;

private:
    ShellServices& shell_;
};

class LabelOutput {
public:
    // `programDir` is where zint lives. `printSink` takes the labels to be
    // printed or put on a sheet (none: they are refused); `pictures` writes
    // the files (null: a DiskPictureWriter). Both must outlive the pipeline.
    LabelOutput(Composer& composer, BatchRunState& state, QString programDir, LabelSink* printSink = nullptr,
                PictureWriter* pictures = nullptr);

    // Composes one label from `settings` (normalised fields are written back,
    // for the host to mirror) and sends it its way. File writing follows the
    // state's save_files flag, as the single save and the batch run set it.
    LabelOutcome produce(LabelSettings& settings, const LabelRequest& request);

    Composer& composer() { return composer_; }

    // Raster files go to this queue (written on worker threads) instead of
    // being written before produce() returns; null: written at once.
    void setFileQueue(LabelFileQueue* queue) { fileQueue_ = queue; }

    bool hasPrintSink() const { return printSink_ != nullptr; }
    // The print sink's counts; 0 without one.
    int labelsPlaced() const { return printSink_ ? printSink_->labelsPlaced() : 0; }
    int labelsHandedOver() const { return printSink_ ? printSink_->labelsHandedOver() : 0; }
    void setPrintSink(LabelSink* sink) { printSink_ = sink; }
    // A print job or a sheet run begins (the strip or sheet starts white).
    void beginJob(int width, int height, bool sheetMode)
    {
        if (printSink_)
            printSink_->beginJob(state_, width, height, sheetMode);
    }
    // The job went to its end: the strip or sheet its last labels wait on
    // leaves (LabelSink::flush). False with a message when it could not.
    bool endJob(QString* error) { return !printSink_ || printSink_->flush(state_, error); }

    // What the batch's file queue writes raster pictures with.
    std::function<bool(const QImage&, const QString& basePath, int picType, QString* error)> rasterWriter() const;

private:
    // The steps of produce(); each false when the outcome is final.
    bool composeLabel(LabelSettings& settings, const LabelRequest& request, LabelOutcome& out);
    bool writeVectorFile(const LabelSettings& settings, const LabelRequest& request, LabelOutcome& out);
    bool writeRasterFile(const LabelSettings& settings, const LabelRequest& request, LabelOutcome& out);
    bool placeForPrintOrSheet(const LabelRequest& request, LabelOutcome& out);

    Composer& composer_;
    BatchRunState& state_;
    QString programDir_;
    LabelSink* printSink_ = nullptr;
    DiskPictureWriter ownPictures_;
    PictureWriter* pictures_ = nullptr;
    LabelFileQueue* fileQueue_ = nullptr;
    // Where zint writes, before the picture is copied to its folder: made
    // for this pipeline alone (0700), so no one can plant a link for zint
    // to follow between the file's naming and zint's open.
    std::unique_ptr<QTemporaryDir> zintFolder_;
};

// The caption a user knows a design field by ("上边距" for edt_top).
QString designFieldCaption(const QString& objectName);
// The text of the design field named `objectName` in `settings`.
QString designFieldText(const LabelSettings& settings, const QString& objectName);

// The message for a composition that refused its fields or size.
QString badNumberMessage(const QString& objectName, const QString& text);
QString badSizeMessage(int width, int height);
// The message for a file that could not be written: the file, then the reason.
QString writeFailedMessage(const QString& file, const QString& reason);

} // namespace bc
