#pragma once
// The printing core behind the label pipeline: a label to be printed takes
// the print step (a roll strip, or a sheet in sheet mode), a label composed
// in sheet mode without printing takes the sheet step and lands in a saved
// sheet picture. The host supplies what only it knows (PrintSinkHost): the
// print settings as confirmed, how to warn and how to wait after a strip.

#include "LabelOutput.h"
#include "PrintSettings.h"
#include "PrinterBackend.h"
#include "PrintSteps.h"

#include <memory>

namespace bc {

// What the print sink asks of the program that prints: the window, the
// command line, a test.
class PrintSinkHost {
public:
    virtual ~PrintSinkHost() = default;

    // The print settings as last confirmed; asked at each job and label.
    virtual PrintSettings printSettings() = 0;
    // "没有找到打印机！", once per label that found no printer.
    virtual void warnNoPrinter(const QString& text) = 0;
    // A strip went to the printer: wait `ms` so the printer is fed no faster
    // than its speed. Hosts with a window keep it painting.
    virtual void pauseAfterStrip(int ms) = 0;
    // The image format (cb_pic_type) that saved sheet pictures take.
    virtual int sheetPictureType() = 0;
};

// Sheets printed on a backend that prints off the calling thread
// (PrinterBackend::printsOffThread) are laid out and handed over on a thread
// of the sink's own while the next labels are composed: place() then only
// queues the label, and a sheet that failed is reported by a later place()
// or by flush(). The counts wait for the labels still queued, so they are
// exact whenever they are read. Everything else happens before place()
// returns.
class PrintSink : public LabelSink {
public:
    // `host` and `printer` must outlive the sink; without a printer every
    // label to be printed meets "没有找到打印机！".
    PrintSink(PrintSinkHost& host, PrinterBackend* printer);
    ~PrintSink() override;
    PrintSink(const PrintSink&) = delete;
    PrintSink& operator=(const PrintSink&) = delete;

    // The sheet preview: the one sheet is written as PNG to `path`
    // (temp.png) instead of being saved as a sheet picture.
    void setSheetPreview(bool preview, const QString& path)
    {
        preview_ = preview;
        previewPath_ = path;
    }

    void beginJob(BatchRunState& state, int width, int height, bool sheetMode) override;
    bool place(const QImage& label, const QString& fileName, bool print, BatchRunState& state,
               QString* error) override;
    bool flush(BatchRunState& state, QString* error) override;

    int labelsPlaced() const override { return placed_; }
    int labelsHandedOver() const override;
    QImage spareCanvas(QSize size, QImage::Format format) override;
    // The printer's dots across the label; text one-bit on a roll label
    // printer, smooth on A4 sheets (office printers render grey well).
    LabelTarget target() const override;

    // Strips and sheets that went to the printer, and sheets saved.
    int printedDocuments() const;
    QStringList savedSheets() const;

private:
    class SheetWorker;

    // The print or sheet step for one label (`blank`: no label of the job,
    // only a white cell that sends what waits).
    bool step(const QImage& label, const QString& fileName, bool print, BatchRunState& state,
              const PrintSettings& settings, bool blank, QString* error);
    // What a step's outcome does to the counts; false when it failed.
    bool account(const PrintStep& step, bool blank);
    // Whether this label goes to the worker: a sheet to be printed, on a
    // backend that prints off this thread and lists a printer.
    bool forWorker(const PrintSettings& settings, bool print) const;
    // Waits until the worker has laid out every label queued, then says
    // what it left to report: warnings to the host, and a failed sheet
    // (true, with its message in `error`).
    bool settleWorker(QString* error);

    PrintSinkHost& host_;
    PrinterBackend* printer_ = nullptr;
    bool preview_ = false;
    QString previewPath_;
    // The way the last label went, for flush().
    QString lastFileName_;
    bool lastPrint_ = true;
    int printed_ = 0;
    QStringList saved_;
    // Labels on the strip or sheet being filled, and those that left on one.
    int waiting_ = 0;
    int placed_ = 0;
    int handedOver_ = 0;
    // Started with the first label it takes; the counts above are its own
    // while it has labels queued.
    std::unique_ptr<SheetWorker> worker_;
};

} // namespace bc
