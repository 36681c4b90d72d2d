#pragma once
// The printing core behind the label pipeline: a label to be printed takes
// the print step (a roll strip, or a sheet in sheet mode), a label composed
// in sheet mode without printing takes the sheet step and lands in a saved
// sheet picture. The host supplies what only it knows: the print settings
// as confirmed, the printer, how to warn and how to wait after a strip.

#include "LabelOutput.h"
#include "PrintSettings.h"
#include "PrinterBackend.h"

#include <functional>

namespace bc {

class PrintSink : public LabelSink {
public:
    struct Hooks {
        std::function<PrintSettings()> settings;          // the confirmed print settings
        PrinterBackend* printer = nullptr;
        std::function<void(const QString&)> warn;         // "没有找到打印机！", once per label
        // After a strip went to the printer: wait so the printer is fed no
        // faster than its speed. Hosts with a window keep it painting.
        std::function<void(int ms)> pause;
        std::function<int()> picType;                     // sheet pictures take the image format
        // The sheet preview writes its one sheet here as PNG (temp.png).
        bool preview = false;
        QString previewPath;
    };

    explicit PrintSink(Hooks hooks) : hooks_(std::move(hooks)) {}
    Hooks& hooks() { return hooks_; }

    void beginJob(BatchRunState& state, int width, int height, bool sheetMode) override;
    bool place(const QImage& label, const QString& fileName, bool print, BatchRunState& state,
               QString* error) override;
    bool flush(BatchRunState& state, QString* error) override;

    int labelsPlaced() const override { return placed_; }
    int labelsHandedOver() const override { return handedOver_; }

    // Strips and sheets that went to the printer, and sheets saved.
    int printedDocuments() const { return printed_; }
    QStringList savedSheets() const { return saved_; }

private:
    // The print or sheet step for one label (`blank`: no label of the job,
    // only a white cell that sends what waits).
    bool step(const QImage& label, const QString& fileName, bool print, BatchRunState& state, bool blank,
              QString* error);

    Hooks hooks_;
    // The way the last label went, for flush().
    QString lastFileName_;
    bool lastPrint_ = true;
    int printed_ = 0;
    QStringList saved_;
    // Labels on the strip or sheet being filled, and those that left on one.
    int waiting_ = 0;
    int placed_ = 0;
    int handedOver_ = 0;
};

} // namespace bc
