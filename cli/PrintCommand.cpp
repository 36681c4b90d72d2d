// barcode-cli print: the window's print commands without the window. The
// print settings and the label design come from the settings database, as
// the window holds them after loading it; the print job, the printing batch
// run and the strip and sheet steps are the core's. This file turns options
// into their setup, picks the printer (the spooler's, or PDF files) and maps
// how the job ended to an exit status.

#include "CliBatchDesign.h"
#include "CliBatchHost.h"
#include "CliCommands.h"
#include "CliExitCodes.h"
#include "CliInterrupt.h"
#include "CliOutput.h"
#include "CliRunOptions.h"
#include "CliSettings.h"
#include "CliTexts.h"

#include "BatchRun.h"
#include "CupsPrinterBackend.h"
#include "FontFitting.h"
#include "LabelSettingsRow.h"
#include "PdfPrinterBackend.h"
#include "PrintDerivation.h"
#include "PrintJob.h"
#include "PrintSink.h"
#include "PrintSettingsRow.h"
#include "PrintSteps.h"
#include "PrintTexts.h"
#include "ProgramFolder.h"
#include "SequenceSource.h"
#include "SymbologyTable.h"
#include "TextUtil.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>
#include <malloc.h>
#include <memory>
#include <optional>

namespace bc::cli {

const char* const kPrintUsage =
    "usage: barcode-cli print --copies N [--data TEXT] [options]\n"
    "       barcode-cli print --sequence START --qty N [options]\n"
    "       barcode-cli print --xlsx FILE [options]          (or --xls FILE)\n"
    "       barcode-cli print --txt FILE [--titles FILE] [--numbered] [options]\n"
    "\n"
    "Prints labels as the window's print commands do, with the label design and\n"
    "the print settings (paper, columns, margins, centring, speed, A4 sheet grid,\n"
    "printer) of a settings database. On a label printer the labels go side by\n"
    "side into strips of the stored number of columns, one print job per strip,\n"
    "with the stored speed's pause after each; in A4 mode they fill sheets, one\n"
    "job per sheet. The label image always follows the paper: its size is the\n"
    "label's millimetres at the printer's resolution (200 dpi when the printer\n"
    "does not tell).\n"
    "\n"
    "What to print (exactly one):\n"
    "  --copies N        N copies of the stored label (1 to 1000000)\n"
    "  --data TEXT       with --copies: this data instead of the stored data\n"
    "  --sequence START  a printing batch of codes counting up from START\n"
    "  --qty N           how many codes the sequence makes\n"
    "  --xlsx FILE       a printing batch of a workbook's rows (.xlsx or .xls;\n"
    "  --xls FILE        --xls is the same option); column 4 holds the copies,\n"
    "                    a whole number from 0 up (anything else: one copy)\n"
    "  --txt FILE        a printing batch of a text file's lines\n"
    "  --titles FILE     with --txt: a text file of titles, line by line\n"
    "  --numbered        with --txt: records are named 1, 2, 3 ...\n"
    "\n"
    "Options:\n"
    "  --printer NAME    print on this printer instead of the stored one (with no\n"
    "                    printer stored: the spooler's first)\n"
    "  --settings [DB]   settings database with the design and the print settings\n"
    "                    (default DB: config.mdb beside barcode-cli)\n"
    "  --start-row R     A4 mode: the first label goes to row R, column C of the\n"
    "  --start-col C     first sheet (default 1 and 1)\n"
    "  --pdf FILE        no spooler: every print job (strip or sheet) becomes a\n"
    "                    page of the one PDF FILE, each page exactly the paper's\n"
    "                    size, the labels one pixel per dot; FILE is listed on\n"
    "                    standard output and replaces a file of that name once\n"
    "                    complete. No pause between strips.\n"
    "  --pdf-per-job     with --pdf: a one-page PDF per print job instead,\n"
    "                    FILE-0001.pdf, FILE-0002.pdf ... (FILE without its .pdf)\n"
    "  --dpi N[xM]       with --pdf: the resolution of the pages (default: the\n"
    "                    printer's, when the spooler knows it, else 203)\n"
    "\n"
    "Standard error shows the run's own messages (in Chinese, as the window shows\n"
    "them), data refused by the code type's rules or the encoder, progress of a\n"
    "batch, and a summary. Ctrl-C stops before the next label (also between the\n"
    "copies of a workbook row and during the pause after a strip); a strip or\n"
    "sheet not yet full is not printed; a second Ctrl-C ends the program at\n"
    "once. A run that goes to its end sends the strip or sheet its last labels\n"
    "wait on.\n"
    "\n"
    "exit status:\n"
    "  0    every label was printed\n"
    "  1    some data was refused by the encoder or breaks the code type's rules;\n"
    "       with --copies the job stops after a copy the encoder refuses\n"
    "  2    bad arguments, or settings that cannot be used (unreadable database,\n"
    "       a print settings field that is no number, a label size out of range)\n"
    "  3    a label could not be composed or the run failed\n"
    "  4    the input file could not be read or has no records\n"
    "  5    a record's name holds one of \\ / : * ? \" < > |; the run stopped there\n"
    "  6    no printer is installed (\"没有找到打印机！\"), or the printer asked for\n"
    "       is not; those labels were not printed\n"
    "  7    the spooler refused a print job, the queue is paused or cannot be\n"
    "       reached, or a PDF could not be written; the reason is on standard\n"
    "       error, jobs sent before it stay\n"
    "  130  interrupted by Ctrl-C\n";

namespace {

int usage(const QString& why) { return usageError(why, kPrintUsage); }

// The resolution a PDF takes when neither --dpi nor the spooler tells: the
// usual label printer's.
constexpr PrinterResolution kPdfFallbackDpi{203, 203};
constexpr int kMaxCopies = 1'000'000;   // what the print job accepts
constexpr int kMaxDpi = 10'000;

// ---- options ----------------------------------------------------------------

struct PrintArgs {
    std::optional<QString> printer;
    std::optional<int> copies;          // the single print
    SourceChoice source;                // or a printing batch run
    QString inputFile;
    QString database;
    std::optional<QString> data;
    QString pdf;                        // a PDF file instead of the spooler
    bool pdfPerJob = false;             // a PDF file per print job instead
    std::optional<PrinterResolution> dpi;
    std::optional<int> startRow;
    std::optional<int> startCol;
};

bool positiveNumber(const QString& text, int max, int* out)
{
    qint64 value = 0;
    if (!convertBatchInteger(text, &value) || value < 1 || value > max)
        return false;
    *out = int(value);
    return true;
}

std::optional<PrinterResolution> parseDpi(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,5})(?:x(\\d{1,5}))?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int x = m.captured(1).toInt();
    const int y = m.captured(2).isEmpty() ? x : m.captured(2).toInt();
    if (x < 1 || y < 1 || x > kMaxDpi || y > kMaxDpi)
        return std::nullopt;
    return PrinterResolution{x, y};
}

// --pdf out/label.pdf: every print job a page of out/label.pdf; with
// --pdf-per-job a file each, out/label-0001.pdf, -0002.pdf, ...
struct PdfTarget {
    QString folder;
    QString stem;   // the file name without .pdf; also the PDF printer's name
    QString file;   // the one file
};
PdfTarget pdfTarget(const QString& file)
{
    const QFileInfo info(file);
    QString stem = info.fileName();
    if (stem.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        stem.chop(4);
    const QString folder = QDir::cleanPath(info.absolutePath());
    return {folder, stem, folder + QLatin1Char('/') + info.fileName()};
}

std::optional<QString> parsePrint(const QStringList& args, PrintArgs& out)
{
    QCommandLineParser p;
    const SourceOptions sources;
    const QCommandLineOption printer(QStringLiteral("printer"), {}, QStringLiteral("NAME"));
    const QCommandLineOption copies(QStringLiteral("copies"), {}, QStringLiteral("N"));
    const QCommandLineOption settings(QStringLiteral("settings"), {}, QStringLiteral("DB"));
    const QCommandLineOption pdf(QStringLiteral("pdf"), {}, QStringLiteral("FILE"));
    const QCommandLineOption pdfPerJob(QStringLiteral("pdf-per-job"));
    const QCommandLineOption dpi(QStringLiteral("dpi"), {}, QStringLiteral("N[xM]"));
    const QCommandLineOption data(QStringLiteral("data"), {}, QStringLiteral("TEXT"));
    const QCommandLineOption startRow(QStringLiteral("start-row"), {}, QStringLiteral("R"));
    const QCommandLineOption startCol(QStringLiteral("start-col"), {}, QStringLiteral("C"));
    p.addOptions(sources.options());
    p.addOptions({printer, copies, settings, pdf, pdfPerJob, dpi, data, startRow, startCol});
    const QStringList valueOptions = SourceOptions::valueOptionNames()
        + QStringList{QStringLiteral("--printer"), QStringLiteral("--copies"),    QStringLiteral("--pdf"),
                      QStringLiteral("--dpi"),     QStringLiteral("--data"),      QStringLiteral("--start-row"),
                      QStringLiteral("--start-col")};
    if (!p.parse(QStringList{QStringLiteral("barcode-cli print")} + withSettingsDatabase(args, valueOptions)))
        return p.errorText();
    if (!p.positionalArguments().isEmpty())
        return u(cli_text::kUnknownArgument) + p.positionalArguments().constFirst();

    if (sources.chosen(p) + int(p.isSet(copies)) != 1)
        return u(cli_text::kChooseOnePrintSource);
    if (const auto err = sources.read(p, out.source, out.inputFile))
        return err;
    if (p.isSet(copies)) {
        int n = 0;
        if (!positiveNumber(p.value(copies), kMaxCopies, &n))
            return u(cli_text::kCopiesRange).arg(kMaxCopies);
        out.copies = n;
    }
    if (p.isSet(data)) {
        if (!p.isSet(copies))
            return u(cli_text::kDataNeedsCopies);
        out.data = p.value(data);
    }
    if (p.isSet(printer)) {
        out.printer = p.value(printer);
        if (out.printer->isEmpty())
            return u(cli_text::kPrinterNeedsName);
    }
    if (p.isSet(pdf)) {
        out.pdf = p.value(pdf);
        if (out.pdf.isEmpty() || pdfTarget(out.pdf).stem.isEmpty())
            return u(cli_text::kPdfNeedsName);
    }
    if (p.isSet(pdfPerJob)) {
        if (!p.isSet(pdf))
            return u(cli_text::kPdfPerJobNeedsPdf);
        out.pdfPerJob = true;
    }
    if (p.isSet(dpi)) {
        if (!p.isSet(pdf))
            return u(cli_text::kDpiNeedsPdf);
        out.dpi = parseDpi(p.value(dpi));
        if (!out.dpi)
            return u(cli_text::kDpiRange).arg(kMaxDpi);
    }
    for (const auto& [option, target] : {std::pair{&startRow, &out.startRow}, std::pair{&startCol, &out.startCol}}) {
        if (!p.isSet(*option))
            continue;
        int n = 0;
        if (!positiveNumber(p.value(*option), kSheetGridMax, &n))
            return u(cli_text::kStartCellRange).arg(option->names().constFirst()).arg(kSheetGridMax);
        *target = n;
    }
    out.database = p.isSet(settings) ? p.value(settings) : programConfigDatabase();
    return std::nullopt;
}

// ---- the print settings ---------------------------------------------------

// The caption a user knows a print settings field by.
QString fieldCaption(const QString& objectName)
{
    static const std::pair<const char*, const char*> captions[] = {
        {"edt_print_w", "打印纸宽度"}, {"edt_print_h", "打印纸高度"}, {"edt_print_L", "左边距"},
        {"edt_print_r", "右边距"},     {"edt_print_t", "上边距"},     {"edt_print_b", "下边距"},
        {"edt_page_w", "宽"},          {"edt_page_h", "高"},          {"edt_a4_left", "A4 左边距"},
        {"edt_a4_right", "A4 右边距"}, {"edt_a4_top", "A4 上边距"},   {"edt_a4_bot", "A4 下边距"},
    };
    for (const auto& [name, caption] : captions) {
        if (objectName == QLatin1String(name))
            return u(caption);
    }
    return objectName;
}

// The paper part of the confirmation the settings load runs, and the two
// list handlers it runs before. A field that holds no number is refused here
// in both modes: the window skips the rest of a sheet silently, which would
// print on a grid nobody chose.
std::optional<QString> confirmPaper(PrintSettings& s)
{
    if (const auto columns = stripColumnsForEntry(s.cb_cols))
        s.strip_columns = *columns;
    if (const auto speed = rowsPerMinuteForEntry(s.cb_print_freq))
        s.rows_per_minute = *speed;

    const PaperDerivation paper = derivePaper(s);
    auto notANumber = [](const QString& field, const QString& text) {
        return u(cli_text::kPrintFieldNotANumber).arg(fieldCaption(field), field, text);
    };
    if (!paper.ok)
        return notANumber(paper.badField, paper.badText);
    if (s.a4_mode) {
        const std::pair<const char*, const QString*> fields[] = {
            {"edt_page_w", &s.edt_page_w},   {"edt_page_h", &s.edt_page_h}, {"edt_a4_left", &s.edt_a4_left},
            {"edt_a4_right", &s.edt_a4_right}, {"edt_a4_top", &s.edt_a4_top}, {"edt_a4_bot", &s.edt_a4_bot},
        };
        for (const auto& [name, text] : fields) {
            double value = 0;
            if (!parseMillimetres(*text, &value))
                return notANumber(QString::fromLatin1(name), *text);
        }
    }
    if (!(s.label_w_mm > 0.0f) || !(s.label_h_mm > 0.0f))
        return u(cli_text::kNoLabelOnPaper).arg(double(s.label_w_mm))
            .arg(double(s.label_h_mm));
    return std::nullopt;
}

// The confirmations the window runs before its print job, through the one
// core confirmation: the settings load's, which sizes the image to the paper
// when the design follows it and leaves margins and fonts as stored; and,
// when the stored image size was the user's own, the print commands' own,
// which switches it to follow the paper and brings the margins (and, where
// the resolution or label height changed, the font sizes) along.
PrinterAnswer followPaper(LabelSettings& design, PrintSettings& s, PrinterBackend& printer)
{
    ConfirmationContext load;
    load.settingsLoading = true;
    load.sizeFollowsPaper = design.cb_ratio == 0;
    const PrintConfirmation loaded = confirmPrintSettings(s, printer, s.cb_printers, load);
    applyToDesign(loaded.design, design);
    if (loaded.printer != PrinterAnswer::Answered || design.cb_ratio == 0)
        return loaded.printer;

    ConfirmationContext printing;
    printing.forceSizeFollowsPaper = true;
    const PrintConfirmation forced = confirmPrintSettings(s, printer, s.cb_printers, printing);
    applyToDesign(forced.design, design);
    return forced.printer;
}

// The single preview that follows every confirmation fits the two font
// sizes to the new image size, on the data and title the window shows; the
// print job then composes with those sizes.
void fitFonts(LabelSettings& design)
{
    int width = 0, height = 0;
    if (!parseWholeNumber(design.edt_w, &width) || !parseWholeNumber(design.edt_h, &height))
        return;
    const double minHeight = minimumTextHeight(height, design.cb_nolimit);
    const QString data = trimControl(design.memo1);
    if (!data.isEmpty()) {
        const int spaces = design.cmb_space;
        const QString measured = spaces > 0 ? spaceAdd(data, spaces) : data;
        design.cb_size1 = QString::number(fitFontSize(design.cb_name1, design.cb_size1.toInt(), measured, minHeight, width));
    }
    const QString title = trimControl(design.edt_note);
    if (!title.isEmpty())
        design.cb_size = QString::number(fitFontSize(design.cb_name, design.cb_size.toInt(), title, minHeight, width));
}

// The command line as the print sink's host: the settings given, the
// missing printer as a line (and remembered for the exit code), and a wait
// after each strip that a Ctrl-C ends.
class CliPrintSinkHost : public PrintSinkHost {
public:
    // `paced`: a printer is fed no faster than its speed; a file needs no wait.
    CliPrintSinkHost(CliBatchHost& host, const PrintSettings& print, bool paced)
        : host_(host), print_(print), paced_(paced)
    {
    }

    bool printerMissing = false;

    PrintSettings printSettings() override { return print_; }
    void warnNoPrinter(const QString& text) override
    {
        printerMissing = true;
        host_.line(text);
    }
    void pauseAfterStrip(int ms) override
    {
        if (paced_)
            sleepUnlessInterrupted(ms);
    }
    int sheetPictureType() override { return host_.design().cb_pic_type; }

private:
    CliBatchHost& host_;
    const PrintSettings& print_;
    bool paced_;
};

// ---- loading ----------------------------------------------------------------

// The design and the print settings, as the window holds them after loading
// these settings, with --printer and the sheet's start cell. An exit status
// when they cannot be used.
std::optional<int> loadPrintSettings(const PrintArgs& pa, LabelSettings& design, PrintSettings& print)
{
    SettingsRow row;
    QString error;
    if (!loadSettingsRow(pa.database, &row, &error))
        return usage(error);
    design = labelSettingsFromRow(row);
    applyStoredBarColor(design, pa.database);
    if (!validCodeIndex(design.cb_codetype))
        return usage(u(cli_text::kStoredCodeTypeInvalid));
    print = printSettingsFromRow(row);
    if (pa.printer)
        print.cb_printers = *pa.printer;
    if (const auto err = confirmPaper(print))
        return usage(*err);

    if (pa.startRow || pa.startCol) {
        if (!print.a4_mode)
            return usage(u(cli_text::kStartCellNeedsSheets));
        if (pa.startRow.value_or(1) > print.sheet_rows || pa.startCol.value_or(1) > print.sheet_cols)
            return usage(u(cli_text::kStartCellOffSheet).arg(print.sheet_rows)
                             .arg(print.sheet_cols)
                             .arg(pa.startRow.value_or(1))
                             .arg(pa.startCol.value_or(1)));
    }
    return std::nullopt;
}

// ---- the printer ------------------------------------------------------------

// The spooler's printer, or PDF files at a resolution of their own.
struct ChosenPrinter {
    std::unique_ptr<PrinterBackend> backend;
    PdfPrinterBackend* pdf = nullptr;   // the backend, when it writes PDF files
    QString shown;                      // the printer or file the summary names
};

std::optional<int> choosePdfPrinter(const PrintArgs& pa, PrintSettings& print, ChosenPrinter& chosen)
{
    PrinterResolution dpi = pa.dpi.value_or(PrinterResolution{});
    if (!pa.dpi && !print.cb_printers.isEmpty()) {
        // The PDF shows what that printer would get, when the spooler knows it.
        CupsPrinterBackend spooler;
        if (spooler.selectPrinter(print.cb_printers))
            dpi = spooler.resolution();
    }
    if (dpi.x <= 0 || dpi.y <= 0)
        dpi = kPdfFallbackDpi;
    const PdfTarget target = pdfTarget(pa.pdf);
    auto backend = pa.pdfPerJob ? std::make_unique<PdfPrinterBackend>(target.folder, dpi, target.stem)
                                : PdfPrinterBackend::intoOneFile(target.file, dpi, target.stem);
    backend->makeFolderWithFirstPage();
    chosen.pdf = backend.get();
    chosen.backend = std::move(backend);
    // The print steps select the printer of the settings by name.
    print.cb_printers = target.stem;
    chosen.shown = pa.pdfPerJob ? QDir::toNativeSeparators(target.folder + QLatin1Char('/') + target.stem)
            + u(cli_text::kPdfPerJobFiles)
                                : QDir::toNativeSeparators(target.file);
    return std::nullopt;
}

std::optional<int> chooseSpoolerPrinter(PrintSettings& print, ChosenPrinter& chosen)
{
    chosen.backend = std::make_unique<CupsPrinterBackend>();
    const QStringList installed = chosen.backend->printers();
    if (installed.isEmpty()) {
        // No list from a spooler that does not answer says nothing about
        // what is installed: that is a spooler that cannot be reached.
        const QString unreachable = unreachableSpoolerMessage(*chosen.backend, print.cb_printers);
        if (!unreachable.isEmpty()) {
            printErr(unreachable);
            return kPrintFailed;
        }
        printErr(u(print_text::kNoPrinter));
        return kNoPrinter;
    }
    // No printer stored: the dialog's first entry.
    if (print.cb_printers.isEmpty())
        print.cb_printers = installed.constFirst();
    chosen.shown = print.cb_printers;
    return std::nullopt;
}

// The printer chosen, and the design brought to its paper and resolution.
std::optional<int> choosePrinter(const PrintArgs& pa, LabelSettings& design, PrintSettings& print,
                                 ChosenPrinter& chosen)
{
    const auto refused = pa.pdf.isEmpty() ? chooseSpoolerPrinter(print, chosen) : choosePdfPrinter(pa, print, chosen);
    if (refused)
        return refused;
    switch (followPaper(design, print, *chosen.backend)) {
    case PrinterAnswer::NoPrinters:
        printErr(u(print_text::kNoPrinter));
        return kNoPrinter;
    case PrinterAnswer::NotInstalled:
        printErr(u(print_text::kPrinterGone).arg(print.cb_printers));
        printErr(u(cli_text::kChooseInstalledPrinter));
        return kNoPrinter;
    case PrinterAnswer::Answered:
        break;
    }
    return std::nullopt;
}

// ---- the job ----------------------------------------------------------------

// The label size, the data field and the fonts of what is printed: --copies
// of the stored label (or of --data), or a printing batch run.
std::optional<int> prepareJob(const PrintArgs& pa, LabelSettings& design, BatchRunSetup& setup)
{
    if (const auto sizeError = settleLabelSize(design, setup))
        return usage(*sizeError);
    if (pa.copies) {
        if (pa.data)
            design.memo1 = *pa.data;
        fitFonts(design);
    } else if (pa.source.autoadd) {
        placeSequenceStart(design, setup);
        fitFonts(design);
    } else {
        fitFonts(design);
        design.memo1.clear();
        if (!inputFilesReadable({pa.inputFile, pa.source.titlePath}))
            return kInputUnreadable;
    }
    return std::nullopt;
}

// How a job ended: its exit status, and what went out (copies handed over,
// or records done with the labels made), the words for it put together
// once a PDF is in place.
struct JobEnd {
    int code = kOk;
    int handedOver = 0;
    std::function<QString(int)> doneText;
};

JobEnd printCopiesJob(int copies, CliBatchHost& host, LabelOutput& output, BatchRunState& state, bool a4Mode)
{
    JobEnd end;
    const QString copiesText = QString::number(copies);
    const PrintJobResult r = printCopies(host, output, state, [&copiesText] { return copiesText; }, a4Mode);
    switch (r.end) {
    case PrintJobResult::End::Done:
        end.code = host.errorLines.isEmpty() ? kOk : kRejected;
        break;
    case PrintJobResult::End::EncodeFailed:
        end.code = kRejected;
        break;
    case PrintJobResult::End::Cancelled:
        end.code = kInterrupted;
        break;
    case PrintJobResult::End::Failed:
        end.code = host.printFailed || r.printerFailed ? kPrintFailed
                   : host.designRefused                ? kBadArguments
                                                       : kWriteFailed;
        break;
    }
    // A copy counts once its strip or sheet went out.
    end.handedOver = r.handedOver;
    end.doneText = [copies](int n) {
        return u(cli_text::kCopiesDone).arg(n).arg(plural(copies, "copy", "copies"));
    };
    return end;
}

JobEnd printBatchJob(const QString& inputFile, CliBatchHost& host, LabelOutput& output, BatchRunState& state)
{
    JobEnd end;
    const BatchRun::Summary summary = BatchRun(host, output, state).run();
    end.code = exitCodeForRun(summary, host, inputFile);
    end.handedOver = summary.done;
    end.doneText = [summary](int n) {
        return u(cli_text::kRecordsDone).arg(n)
            .arg(plural(summary.announced, "record", "records"), plural(summary.labels, "label", "labels"));
    };
    return end;
}

// The one PDF file goes in place now, with every page printed into it, also
// after Ctrl-C or a failure part-way; the files written are listed on
// standard output. Returns the documents written.
int finishPdf(PdfPrinterBackend& pdf, const QString& printerName, JobEnd& end)
{
    QString why;
    if (!pdf.finish(&why)) {
        if (end.code != kPrintFailed)
            printErr(u(print_text::kPrintFileFailed).arg(printerName, why));
        end.code = kPrintFailed;
        end.handedOver = 0;
    }
    for (const QString& file : pdf.documents())
        std::fputs((QDir::toNativeSeparators(file) + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    return pdf.pages();
}

QString summaryLine(const JobEnd& end, int documents, const ChosenPrinter& chosen, const PrintSettings& print,
                    const LabelSettings& design)
{
    return u(cli_text::kPrintSummary).arg(end.doneText(end.handedOver), plural(documents, "document", "documents"),
             chosen.pdf ? u(cli_text::kWrittenAs) : u(cli_text::kSentTo), chosen.shown,
             print.a4_mode ? u(cli_text::kA4Sheets).arg(print.sheet_rows).arg(print.sheet_cols)
                           : u(cli_text::kLabelsAStrip).arg(plural(print.strip_columns, "label", "labels")),
             u(cli_text::kLabelsOfSize).arg(design.edt_w, design.edt_h, resolutionText(print.dpi_x, print.dpi_y)));
}

} // namespace

int runPrint(const QStringList& args)
{
    PrintArgs pa;
    if (const auto err = parsePrint(args, pa))
        return usage(*err);
    // Every label allocates and frees a few megabytes (the symbol, its
    // stretched copies). With the C library's default the freed top of the
    // heap went back to the kernel after each label and was faulted in
    // again for the next: a fifth of a sheet run's time. The memory is kept
    // for the next label instead; the peak stays what it was.
    mallopt(M_TRIM_THRESHOLD, 128 << 20);

    LabelSettings design;
    PrintSettings print;
    if (const auto code = loadPrintSettings(pa, design, print))
        return *code;
    ChosenPrinter printer;
    if (const auto code = choosePrinter(pa, design, print, printer))
        return *code;
    BatchRunSetup setup;
    setup.source = pa.source;
    setup.a4Mode = print.a4_mode;
    if (const auto code = prepareJob(pa, design, setup))
        return *code;

    BatchRunState state;
    state.print_mode = !pa.copies;
    state.save_files = false;
    if (print.a4_mode)
        setSheetStart(state.job, pa.startRow.value_or(1), pa.startCol.value_or(1));
    CliBatchHost host(design, setup, state);

    CliPrintSinkHost sinkHost(host, print, !printer.pdf);
    PrintSink sink(sinkHost, printer.backend.get());

    Composer composer;
    LabelOutput output(composer, state, ProgramFolder::ofRunningProgram().path(), &sink);

    JobEnd end;
    {
        const InterruptHandler interrupts;
        end = pa.copies ? printCopiesJob(*pa.copies, host, output, state, print.a4_mode)
                        : printBatchJob(pa.inputFile, host, output, state);
    }
    host.endBar();
    // Labels the job dropped because the printers went away printed nothing.
    if (sinkHost.printerMissing && (end.code == kOk || end.code == kRejected))
        end.code = kNoPrinter;

    const int documents = printer.pdf ? finishPdf(*printer.pdf, print.cb_printers, end) : sink.printedDocuments();
    host.line(summaryLine(end, documents, printer, print, design));
    return end.code;
}

} // namespace bc::cli
