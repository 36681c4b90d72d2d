#include "PrintSink.h"

#include "PrintTexts.h"
#include "SpareCanvases.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace bc {

// The thread that lays out sheets and hands them over. It owns the job
// state (BatchRunState::job) and the sink's counts while it has labels
// queued; the sink's own thread touches them only after drain().
class PrintSink::SheetWorker {
public:
    struct Task {
        QImage label;
        QString fileName;
        PrintSettings settings;
        bool lastLabel = false;
        BatchRunState* state = nullptr;
    };

    explicit SheetWorker(PrintSink& sink) : sink_(sink), thread_([this] { run(); }) {}
    ~SheetWorker()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    // Queues a label; waits while kDepth labels are queued already, so the
    // composer stays at most that far ahead.
    void submit(Task task)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return tasks_.size() < kDepth; });
        tasks_.push_back(std::move(task));
        lock.unlock();
        changed_.notify_all();
    }

    // Waits until every label queued is laid out, or dropped behind a
    // failed sheet.
    void drain()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return tasks_.empty() && !busy_; });
    }

    bool failed() const
    {
        std::lock_guard lock(mutex_);
        return failure_.has_value();
    }

    // What the worker has to report since it was last asked: the failed
    // sheet's message, the warnings, and the labels counted as placed that
    // did not go onto a sheet after all (no printer, or behind a failure).
    struct Report {
        std::optional<QString> failure;
        QStringList warnings;
        int unplaced = 0;
    };
    Report takeReport()
    {
        std::lock_guard lock(mutex_);
        Report report{std::move(failure_), std::move(warnings_), unplaced_};
        failure_.reset();
        warnings_.clear();
        unplaced_ = 0;
        return report;
    }

    QImage spare(QSize size, QImage::Format format)
    {
        std::lock_guard lock(mutex_);
        return spares_.take(size, format);
    }

private:
    static constexpr size_t kDepth = 2;

    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty())
                return;
            Task task = std::move(tasks_.front());
            tasks_.pop_front();
            busy_ = true;
            const bool behindFailure = failure_.has_value();
            lock.unlock();
            changed_.notify_all();

            // A label behind a sheet that failed goes nowhere: the run ends
            // with that failure, as it would have before this label.
            std::optional<PrintStep> step;
            if (!behindFailure)
                step = PrintLabel(task.state->job, task.settings, *sink_.printer_, task.label, task.fileName,
                                  task.lastLabel);

            lock.lock();
            if (!step) {
                ++unplaced_;
            } else if (step->outcome == PrintStep::NoPrinter) {
                ++unplaced_;
                warnings_ << step->message;
            } else if (!sink_.account(*step, false)) {
                failure_ = step->message;
            }
            spares_.giveBack(std::move(task.label));
            busy_ = false;
            lock.unlock();
            changed_.notify_all();
            lock.lock();
        }
    }

    PrintSink& sink_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Task> tasks_;
    bool busy_ = false;
    bool stopping_ = false;
    std::optional<QString> failure_;
    QStringList warnings_;
    int unplaced_ = 0;
    SpareCanvases spares_{kDepth + 1};
    std::thread thread_;
};

PrintSink::PrintSink(PrintSinkHost& host, PrinterBackend* printer) : host_(host), printer_(printer) {}

PrintSink::~PrintSink() = default;

void PrintSink::beginJob(BatchRunState& state, int width, int height, bool sheetMode)
{
    // A failure the last job left unsaid ended with that job (it was
    // cancelled before it could be told); its counts already leave out the
    // sheet.
    settleWorker(nullptr);
    const PrintSettings settings = host_.printSettings();
    waiting_ = 0;
    if (sheetMode)
        beginSheetJob(state.job, settings, QSize(width, height));
    else
        beginStripJob(state.job, settings, QSize(width, height));
}

bool PrintSink::forWorker(const PrintSettings& settings, bool print) const
{
    return print && settings.a4_mode && printer_ && printer_->printsOffThread();
}

bool PrintSink::settleWorker(QString* error)
{
    if (!worker_)
        return false;
    worker_->drain();
    SheetWorker::Report report = worker_->takeReport();
    placed_ -= report.unplaced;
    for (const QString& warning : report.warnings)
        host_.warnNoPrinter(warning);
    if (!report.failure)
        return false;
    if (error)
        *error = *report.failure;
    return true;
}

bool PrintSink::place(const QImage& label, const QString& fileName, bool print, BatchRunState& state,
                      QString* error)
{
    lastFileName_ = fileName;
    lastPrint_ = print;
    const PrintSettings settings = host_.printSettings();
    if (forWorker(settings, print) && !(worker_ && worker_->failed())) {
        if (!worker_)
            worker_ = std::make_unique<SheetWorker>(*this);
        ++placed_;
        worker_->submit({label, fileName, settings, state.last_label, &state});
        return true;
    }
    if (settleWorker(error))
        return false;
    return step(label, fileName, print, state, settings, false, error);
}

bool PrintSink::flush(BatchRunState& state, QString* error)
{
    if (settleWorker(error))
        return false;
    if (waiting_ == 0)
        return true;
    // A white label in the next free cell leaves the strip or sheet as it
    // is, and as the job's last it is sent or saved. The sheet position
    // stays at the last real label, where the next job carries on.
    PrintJobState& job = state.job;
    const int row = job.sheet_row, col = job.sheet_col, column = job.strip_column;
    QImage blank(job.cell_size, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const bool wasLast = state.last_label;
    state.last_label = true;
    const bool ok = step(blank, lastFileName_, lastPrint_, state, host_.printSettings(), true, error);
    state.last_label = wasLast;
    job.sheet_row = row;
    job.sheet_col = col;
    job.strip_column = column;
    return ok;
}

int PrintSink::labelsHandedOver() const
{
    if (worker_)
        worker_->drain();
    return handedOver_;
}

int PrintSink::printedDocuments() const
{
    if (worker_)
        worker_->drain();
    return printed_;
}

QStringList PrintSink::savedSheets() const
{
    if (worker_)
        worker_->drain();
    return saved_;
}

LabelTarget PrintSink::target() const
{
    const PrintSettings settings = host_.printSettings();
    return LabelTarget::paper(settings.dpi_x > 0 ? settings.dpi_x : PrintSettings{}.dpi_x, !settings.a4_mode);
}

QImage PrintSink::spareCanvas(QSize size, QImage::Format format)
{
    return worker_ ? worker_->spare(size, format) : QImage();
}

bool PrintSink::step(const QImage& label, const QString& fileName, bool print, BatchRunState& state,
                     const PrintSettings& settings, bool blank, QString* error)
{
    PrintStep step;
    if (print) {
        if (!printer_) {
            step = {PrintStep::NoPrinter, QString::fromUtf8(print_text::kNoPrinter)};
        } else {
            step = PrintLabel(state.job, settings, *printer_, label, fileName, state.last_label);
        }
    } else {
        SheetSaving saving;
        saving.picType = host_.sheetPictureType();
        saving.preview = preview_;
        saving.previewPath = previewPath_;
        step = PlaceOnSheet(state.job, settings, label, fileName, false, state.last_label, nullptr, saving);
    }
    if (step.outcome != PrintStep::NoPrinter && !blank)
        ++placed_;
    if (!account(step, blank)) {
        if (error)
            *error = step.message;
        return false;
    }
    if (step.outcome == PrintStep::Printed && step.pauseMs > 0)
        host_.pauseAfterStrip(step.pauseMs);
    if (step.outcome == PrintStep::NoPrinter)
        host_.warnNoPrinter(step.message);
    return true;
}

bool PrintSink::account(const PrintStep& step, bool blank)
{
    const int label1 = blank ? 0 : 1;
    switch (step.outcome) {
    case PrintStep::Kept:
        waiting_ += label1;
        return true;
    case PrintStep::Printed:
        ++printed_;
        handedOver_ += waiting_ + label1;
        waiting_ = 0;
        return true;
    case PrintStep::Saved:
        saved_ << step.savedPath;
        handedOver_ += waiting_ + label1;
        waiting_ = 0;
        return true;
    case PrintStep::NoPrinter:
        return true;
    case PrintStep::Failed:
        // The labels waiting on that strip or sheet went nowhere.
        waiting_ = 0;
        return false;
    }
    return true;
}

} // namespace bc
