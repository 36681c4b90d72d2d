// barcode-cli printers and print: the window's print commands without the
// window. The print settings and the label design come from the settings
// database, as the window holds them after loading it; the print job, the
// printing batch run and the strip and sheet steps are the core's. This file
// turns options into their setup, picks the printer (the spooler's, or PDF
// files) and maps how the job ended to an exit status.

#include "CliCommon.h"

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

namespace {

int usage(const QString& why) { return usageError(why, kPrintUsage); }

QString u(const char* s) { return QString::fromUtf8(s); }

// The resolution a PDF takes when neither --dpi nor the spooler tells: the
// usual label printer's.
constexpr PrinterResolution kPdfFallbackDpi{203, 203};
constexpr int kMaxCopies = 1'000'000;   // what the print job accepts
constexpr int kMaxDpi = 10'000;

// ---- options --------------------------------------------------------------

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
        return QStringLiteral("unknown argument: ") + p.positionalArguments().constFirst();

    if (sources.chosen(p) + int(p.isSet(copies)) != 1)
        return QStringLiteral("choose exactly one of --copies, --sequence, --xlsx, --xls or --txt");
    if (const auto err = sources.read(p, out.source, out.inputFile))
        return err;
    if (p.isSet(copies)) {
        int n = 0;
        if (!positiveNumber(p.value(copies), kMaxCopies, &n))
            return QStringLiteral("--copies takes a whole number from 1 to %1").arg(kMaxCopies);
        out.copies = n;
    }
    if (p.isSet(data)) {
        if (!p.isSet(copies))
            return QStringLiteral("--data goes with --copies; a batch takes its data from its records");
        out.data = p.value(data);
    }
    if (p.isSet(printer)) {
        out.printer = p.value(printer);
        if (out.printer->isEmpty())
            return QStringLiteral("--printer needs a name");
    }
    if (p.isSet(pdf)) {
        out.pdf = p.value(pdf);
        if (out.pdf.isEmpty() || pdfTarget(out.pdf).stem.isEmpty())
            return QStringLiteral("--pdf needs a file name, for example out/label.pdf");
    }
    if (p.isSet(pdfPerJob)) {
        if (!p.isSet(pdf))
            return QStringLiteral("--pdf-per-job goes with --pdf");
        out.pdfPerJob = true;
    }
    if (p.isSet(dpi)) {
        if (!p.isSet(pdf))
            return QStringLiteral("--dpi goes with --pdf; a printer tells its own resolution");
        out.dpi = parseDpi(p.value(dpi));
        if (!out.dpi)
            return QStringLiteral("--dpi takes N or NxM dots per inch, 1 to %1").arg(kMaxDpi);
    }
    for (const auto& [option, target] : {std::pair{&startRow, &out.startRow}, std::pair{&startCol, &out.startCol}}) {
        if (!p.isSet(*option))
            continue;
        int n = 0;
        if (!positiveNumber(p.value(*option), kSheetGridMax, &n))
            return QStringLiteral("--%1 takes a whole number from 1 to %2").arg(option->names().constFirst()).arg(kSheetGridMax);
        *target = n;
    }
    out.database = p.isSet(settings) ? p.value(settings) : programConfigDatabase();
    return std::nullopt;
}

// ---- the print settings -----------------------------------------------------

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
        return QStringLiteral("the stored print settings: %1 (%2) \"%3\" is not a number")
            .arg(fieldCaption(field), field, text);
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
        return QStringLiteral("the stored print settings give a label of %1 x %2 mm; nothing can be printed on it")
            .arg(double(s.label_w_mm))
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

QString resolutionText(PrinterResolution dpi)
{
    if (dpi.x <= 0 || dpi.y <= 0)
        return QStringLiteral("resolution unknown");
    return QStringLiteral("%1x%2 dpi").arg(dpi.x).arg(dpi.y);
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

} // namespace

// ---- printers -----------------------------------------------------------------

int runPrinters(const QStringList& args)
{
    if (!args.isEmpty())
        return usageError(QStringLiteral("unknown argument: ") + args.constFirst(), kPrintersUsage);
    CupsPrinterBackend printers;
    const QStringList names = printers.printers();
    // An empty list from a spooler that did not answer says nothing about
    // what is installed.
    auto unreachable = [&printers] {
        printErr(u(print_text::kSpoolerUnreachableForList).arg(printers.spoolerProblem()));
        return kPrintFailed;
    };
    if (names.isEmpty()) {
        if (!printers.spoolerProblem().isEmpty())
            return unreachable();
        printErr(u(print_text::kNoPrinter));
        return kNoPrinter;
    }
    for (const QString& name : names) {
        const bool answered = printers.selectPrinter(name);
        if (!answered && !printers.spoolerProblem().isEmpty())
            return unreachable();
        const PrinterResolution dpi = answered ? printers.resolution() : PrinterResolution{};
        std::fputs((name + QLatin1Char('\t') + resolutionText(dpi) + QLatin1Char('\n')).toLocal8Bit().constData(),
                   stdout);
    }
    return kOk;
}

// ---- print --------------------------------------------------------------------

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

    // The design and the print settings, as the window holds them after
    // loading these settings.
    SettingsRow row;
    QString error;
    if (!loadSettingsRow(pa.database, &row, &error))
        return usage(error);
    LabelSettings design = labelSettingsFromRow(row);
    applyStoredBarColor(design, pa.database);
    if (!validCodeIndex(design.cb_codetype))
        return usage(QStringLiteral("the stored code type is not one of 0 to 18"));
    PrintSettings print = printSettingsFromRow(row);
    if (pa.printer)
        print.cb_printers = *pa.printer;
    if (const auto err = confirmPaper(print))
        return usage(*err);

    if (pa.startRow || pa.startCol) {
        if (!print.a4_mode)
            return usage(QStringLiteral("--start-row and --start-col are for A4 sheets; the stored print settings are for a label printer"));
        if (pa.startRow.value_or(1) > print.sheet_rows || pa.startCol.value_or(1) > print.sheet_cols)
            return usage(QStringLiteral("the sheet has %1 rows and %2 columns; start at row %3, column %4 is not on it")
                             .arg(print.sheet_rows)
                             .arg(print.sheet_cols)
                             .arg(pa.startRow.value_or(1))
                             .arg(pa.startCol.value_or(1)));
    }

    // The printer: the spooler's, or PDF files at a resolution of their own.
    std::unique_ptr<PrinterBackend> printer;
    PdfPrinterBackend* pdf = nullptr;
    QString printerShown;
    if (!pa.pdf.isEmpty()) {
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
        if (!QDir().mkpath(target.folder) || !QFileInfo(target.folder).isDir()) {
            printErr(QStringLiteral("barcode-cli: cannot create the folder %1").arg(target.folder));
            return kPrintFailed;
        }
        auto backend = pa.pdfPerJob ? std::make_unique<PdfPrinterBackend>(target.folder, dpi, target.stem)
                                    : PdfPrinterBackend::intoOneFile(target.file, dpi, target.stem);
        pdf = backend.get();
        printer = std::move(backend);
        // The print steps select the printer of the settings by name.
        print.cb_printers = target.stem;
        printerShown = pa.pdfPerJob ? QDir::toNativeSeparators(target.folder + QLatin1Char('/') + target.stem)
                + QStringLiteral("-NNNN.pdf")
                                    : QDir::toNativeSeparators(target.file);
    } else {
        printer = std::make_unique<CupsPrinterBackend>();
        const QStringList installed = printer->printers();
        if (installed.isEmpty()) {
            // No list from a spooler that does not answer says nothing about
            // what is installed: that is a spooler that cannot be reached.
            const QString unreachable = unreachableSpoolerMessage(*printer, print.cb_printers);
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
        printerShown = print.cb_printers;
    }
    switch (followPaper(design, print, *printer)) {
    case PrinterAnswer::NoPrinters:
        printErr(u(print_text::kNoPrinter));
        return kNoPrinter;
    case PrinterAnswer::NotInstalled:
        printErr(u(print_text::kPrinterGone).arg(print.cb_printers));
        printErr(QStringLiteral("barcode-cli: `barcode-cli printers` lists the installed printers; choose one with --printer"));
        return kNoPrinter;
    case PrinterAnswer::Answered:
        break;
    }

    BatchRunSetup setup;
    setup.source = pa.source;
    setup.a4Mode = print.a4_mode;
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

    BatchRunState state;
    state.print_mode = !pa.copies;
    state.save_files = false;
    if (print.a4_mode)
        setSheetStart(state.job, pa.startRow.value_or(1), pa.startCol.value_or(1));
    CliBatchHost host(design, setup, state);

    CliPrintSinkHost sinkHost(host, print, !pdf);
    PrintSink sink(sinkHost, printer.get());

    Composer composer;
    LabelOutput output(composer, state, ProgramFolder::ofRunningProgram().path(), &sink);

    int code = kOk;
    // What went out: copies handed over, or records done with the labels
    // made; the text is put together once the PDF is in place.
    int handedOver = 0;
    std::function<QString(int)> doneText;
    {
        const InterruptHandler interrupts;
        if (pa.copies) {
            const QString copiesText = QString::number(*pa.copies);
            const PrintJobResult r = printCopies(host, output, state, [&copiesText] { return copiesText; },
                                                 print.a4_mode);
            switch (r.end) {
            case PrintJobResult::End::Done:
                code = host.errorLines.isEmpty() ? kOk : kRejected;
                break;
            case PrintJobResult::End::EncodeFailed:
                code = kRejected;
                break;
            case PrintJobResult::End::Cancelled:
                code = kInterrupted;
                break;
            case PrintJobResult::End::Failed:
                code = host.printFailed || r.printerFailed ? kPrintFailed
                       : host.designRefused                ? kBadArguments
                                                           : kWriteFailed;
                break;
            }
            // A copy counts once its strip or sheet went out.
            handedOver = r.handedOver;
            doneText = [copies = *pa.copies](int n) {
                return QStringLiteral("%1 of %2 done").arg(n).arg(plural(copies, "copy", "copies"));
            };
        } else {
            const BatchRun::Summary summary = BatchRun(host, output, state).run();
            code = exitCodeForRun(summary, host, pa.inputFile);
            handedOver = summary.done;
            doneText = [summary](int n) {
                return QStringLiteral("%1 of %2 done, %3")
                    .arg(n)
                    .arg(plural(summary.announced, "record", "records"), plural(summary.labels, "label", "labels"));
            };
        }
    }
    host.endBar();
    // Labels the job dropped because the printers went away printed nothing.
    if (sinkHost.printerMissing && (code == kOk || code == kRejected))
        code = kNoPrinter;

    int documents = sink.printedDocuments();
    if (pdf) {
        // The one file goes in place now, with every page printed into it,
        // also after Ctrl-C or a failure part-way.
        QString why;
        if (!pdf->finish(&why)) {
            if (code != kPrintFailed)
                printErr(u(print_text::kPrintFileFailed).arg(print.cb_printers, why));
            code = kPrintFailed;
            handedOver = 0;
        }
        documents = pdf->pages();
        for (const QString& file : pdf->documents())
            std::fputs((QDir::toNativeSeparators(file) + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    }
    host.line(QStringLiteral("barcode-cli: %1, %2 %3 %4 (%5, %6)")
                  .arg(doneText(handedOver), plural(documents, "document", "documents"),
                       pdf ? QStringLiteral("written as") : QStringLiteral("sent to"), printerShown,
                       print.a4_mode ? QStringLiteral("A4 sheets of %1 x %2").arg(print.sheet_rows).arg(print.sheet_cols)
                                     : QStringLiteral("%1 a strip").arg(plural(print.strip_columns, "label", "labels")),
                       QStringLiteral("labels of %1x%2 pixels at %3").arg(design.edt_w, design.edt_h,
                                                                          resolutionText({print.dpi_x, print.dpi_y}))));
    return code;
}

} // namespace bc::cli
