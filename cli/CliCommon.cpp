/*
 * Holds the shared pieces of the barcode-cli subcommands: usage texts, output to standard error
 * and standard output, and loading a settings database into a label design. It also reads the
 * record-source, format and EAN-13 options, handles Ctrl-C, and defines the host that shows a run
 * on standard error with its exit status and summary. The pieces fit in an order:
 * withSettingsDatabase rewrites the raw arguments before parsing, SourceOptions reads the chosen
 * source, and prepareBatchDesign loads and settles the design before a run. InterruptHandler
 * installs a SIGINT handler that only sets a flag, which interruptRequested,
 * sleepUnlessInterrupted and the host's letEventsRun poll.
 */
#include "CliCommon.h"

#include "BatchTexts.h"
#include "CodeType.h"
#include "ColorFile.h"
#include "Composer.h"
#include "ImageWriter.h"
#include "LabelSettingsRow.h"
#include "ProgramFolder.h"
#include "SequenceSource.h"
#include "SettingsStore.h"
#include "SymbologyTable.h"
#include "TextUtil.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <limits>
#include <thread>
#include <unistd.h>

namespace bc::cli {

// usageError prints this text in full on standard error after the reason for a refusal.
const char* const kRenderUsage =
    "usage: barcode-cli render --type INDEX --data TEXT [--title TEXT] [--size WxH] -o FILE\n"
    "       barcode-cli render --settings [DB] [--type INDEX] [--data TEXT] [--title TEXT]\n"
    "                          [--size WxH] -o FILE\n"
    "\n"
    "  --type INDEX   code type, 0-18, in the order of the program's code-type list\n"
    "                 (7 = EAN-13, 4 = CODE-128, 16 = PDF417, ...)\n"
    "  --data TEXT    data to encode\n"
    "  --title TEXT   title line (default: the design's sample title)\n"
    "  --size WxH     label size in pixels (default 1200x720)\n"
    "  -o FILE        output file; .png, .jpg, .bmp or .gif\n"
    "  --settings DB  take the design, code type, data and size from a settings\n"
    "                 database (default DB: config.mdb beside barcode-cli); the\n"
    "                 options above still override it\n"
    "\n"
    "exit status: 0 written, 1 data rejected by the encoder, 2 bad arguments,\n"
    "3 the file could not be written\n";

const char* const kBatchUsage =
    "usage: barcode-cli batch --sequence START --qty N --out DIR [options]\n"
    "       barcode-cli batch --xlsx FILE --out DIR [options]\n"
    "       barcode-cli batch --xls FILE --out DIR [options]\n"
    "       barcode-cli batch --txt FILE [--titles FILE] [--numbered] --out DIR [options]\n"
    "\n"
    "One label picture per record, with the label design of a settings database.\n"
    "\n"
    "Records (exactly one source):\n"
    "  --sequence START  codes counting up from START; its trailing digits (at\n"
    "                    most seven) count, so X99 is followed by X100\n"
    "  --qty N           how many codes the sequence makes (1 or more)\n"
    "  --xlsx FILE       a workbook (.xlsx or .xls; --xls is the same option):\n"
    "  --xls FILE        row 1 a header, then column 1 the data, column 2 the\n"
    "                    picture name, column 3 the title\n"
    "  --txt FILE        a text file, one record per line\n"
    "  --titles FILE     with --txt: a text file of titles, line by line\n"
    "  --numbered        with --txt: name the pictures 1, 2, 3 ... instead of\n"
    "                    after their data\n"
    "\n"
    "Output:\n"
    "  --out DIR         folder for the pictures; it is created when it does not\n"
    "                    exist. Pictures of the same name are overwritten.\n"
    "  --format F        png, jpg, bmp, gif, eps, svg or pcx (default: the picture\n"
    "                    type stored in the settings); eps, svg and pcx need the\n"
    "                    zint program beside barcode-cli\n"
    "  --settings [DB]   settings database with the label design: code type,\n"
    "                    size, margins, fonts, title, picture type (default DB:\n"
    "                    config.mdb beside barcode-cli); the bar colour comes from\n"
    "                    color.dll beside DB when there is one\n"
    "  --ean13-long cut|code128\n"
    "                    data longer than 13 characters while EAN-13 is the code\n"
    "                    type: cut (the default) keeps the first 13 characters;\n"
    "                    code128 switches the rest of the run to CODE-128\n"
    "\n"
    "Standard error shows the progress (a bar on a terminal, otherwise a line now\n"
    "and then), the run's own messages, the first record whose data breaks the\n"
    "code type's rules (later ones are not checked), every record the encoder or\n"
    "zint refuses, and a summary naming how the run ended and its first problem.\n"
    "Ctrl-C stops the run before the next record; the pictures written so far\n"
    "stay; a second Ctrl-C ends it at once.\n"
    "\n"
    "exit status:\n"
    "  0    every record was written\n"
    "  1    some data was refused by the encoder or breaks the code type's rules\n"
    "       (EAN-13 data that turned the run into CODE-128 too); all labels were\n"
    "       still written, except those zint refused\n"
    "  2    bad arguments, or a settings database that cannot be used\n"
    "  3    a picture could not be written or the run failed; earlier pictures stay,\n"
    "       none behind the failed one is written\n"
    "  4    the input file could not be read or has no records\n"
    "  5    a record's picture name holds one of \\ / : * ? \" < > |; the run\n"
    "       stopped there, earlier pictures stay\n"
    "  130  interrupted by Ctrl-C; the pictures written so far stay\n";

const char* const kPrintersUsage =
    "usage: barcode-cli printers\n"
    "\n"
    "The installed printers, in the spooler's order, one a line with its\n"
    "resolution: NAME<TAB>XxY dpi (\"resolution unknown\" when the printer does\n"
    "not tell).\n"
    "\n"
    "exit status: 0 listed, 2 bad arguments, 6 no printer is installed\n"
    "(\"没有找到打印机！\" on standard error), 7 the spooler cannot be reached\n"
    "(\"无法连接打印服务：\" and the reason on standard error)\n";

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

// The text passes through the local 8-bit encoding. Each call adds its own newline, so callers
// pass text without one.
void printErr(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}

// The text is written as given, with no conversion and no newline added.
void printOut(const char* text)
{
    std::fputs(text, stdout);
}

// The function always returns kBadArguments, so a command can return its result directly. The
// reason comes first, after the program name, followed by the whole usage text.
int usageError(const QString& why, const char* usage)
{
    printErr(QStringLiteral("barcode-cli: ") + why);
    std::fputs(usage, stderr);
    return kBadArguments;
}

// A bare --settings gets the program's default database inserted right after it. For example,
// [--settings, -o, x.png] becomes [--settings, DB, -o, x.png], so the parser always finds a value
// for the option.
QStringList withSettingsDatabase(const QStringList& args, const QStringList& valueOptions)
{
    QStringList out;
    out.reserve(args.size() + 1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        out << a;
        // After --, every argument is copied unchanged and none is looked at.
        if (a == QLatin1String("--")) {
            out << args.mid(i + 1);
            break;
        }
        // A value option's value is copied and skipped, so a value that reads --settings is not
        // taken for the option. A value option at the very end is copied alone.
        if (valueOptions.contains(a)) {
            if (i + 1 < args.size())
                out << args.at(++i);
            continue;
        }
        // A following argument that starts with - counts as the next option, so a database path
        // beginning with - cannot follow --settings here.
        if (a == QLatin1String("--settings")
            && (i + 1 >= args.size() || args.at(i + 1).startsWith(QLatin1Char('-'))))
            out << programConfigDatabase();
    }
    return out;
}

QString programConfigDatabase()
{
    return ProgramFolder::ofRunningProgram().configPath();
}

// The suffix is compared, ignoring case, against each picture type's extension. -1 means no format
// matched.
int picTypeForSuffix(const QString& suffix)
{
    const QString dotted = QLatin1Char('.') + suffix.toLower();
    for (int t = 0; t < kPicTypeCount; ++t) {
        if (picTypeExtension(t) == dotted)
            return t;
    }
    // The one spelling of a format that is not its extension.
    if (dotted == QLatin1String(".jpeg"))
        return picTypeForSuffix(QStringLiteral("jpg"));
    return -1;
}

// Any outcome other than Read is an error, and row is then left as it was.
bool loadSettingsRow(const QString& database, SettingsRow* row, QString* error)
{
    const LoadResult loaded = loadSettings(database);
    if (loaded.outcome != LoadOutcome::Read) {
        *error = QStringLiteral("cannot read the settings in ") + database;
        return false;
    }
    *row = loaded.values;
    return true;
}

// design is replaced only after the row was read.
bool loadDesign(const QString& database, LabelSettings* design, QString* error)
{
    SettingsRow row;
    if (!loadSettingsRow(database, &row, error))
        return false;
    *design = labelSettingsFromRow(row);
    return true;
}

void applyStoredBarColor(LabelSettings& design, const QString& database)
{
    // The colour file is looked up in the database's folder. Whatever loadBarColor returns
    // overwrites all three colour fields.
    const BarColor color = loadBarColor(colorFilePath(QFileInfo(database).absolutePath()));
    design.tb_red = color.red;
    design.tb_green = color.green;
    design.tb_blue = color.blue;
}

// Fills empty size fields with the window's defaults, writes them back into the design, then
// parses and range-checks them.
std::optional<QString> settleLabelSize(LabelSettings& design, BatchRunSetup& setup)
{
    // A field that is empty after trimControl gets the default; any other field is kept untrimmed.
    setup.widthText = trimControl(design.edt_w).isEmpty() ? QString::fromLatin1(kImageWidthWhenEmpty) : design.edt_w;
    setup.heightText = trimControl(design.edt_h).isEmpty() ? QString::fromLatin1(kImageHeightWhenEmpty) : design.edt_h;
    design.edt_w = setup.widthText;
    design.edt_h = setup.heightText;
    int w = 0, h = 0;
    // If either field fails to parse, the one message covers both fields.
    if (!parseWholeNumber(setup.widthText, &w) || !parseWholeNumber(setup.heightText, &h))
        return QStringLiteral("the stored image size is not a whole number");
    // Sides must be 1 or more. The area is multiplied in 64 bits so it cannot overflow int before
    // it is compared.
    if (w < 1 || h < 1 || w > kMaxLabelSide || h > kMaxLabelSide || qint64(w) * h > kMaxLabelPixels)
        return QStringLiteral("the label size %1x%2 is out of range (at most %3 pixels a side, %4 pixels in all)")
            .arg(w).arg(h).arg(kMaxLabelSide).arg(kMaxLabelPixels);
    return std::nullopt;
}

void placeSequenceStart(LabelSettings& design, BatchRunSetup& setup)
{
    QString& start = setup.source.startCode;
    // Only an all-digit EAN-13 start longer than 12 characters is cut, so 1234567890123 becomes
    // 123456789012. Other starts pass unchanged.
    if (symbologyAt(design.cb_codetype).symbology == kSymEan13 && start.size() > 12 && isDigitText(start)) {
        start = start.left(12);
        printErr(QString::fromUtf8(batch_text::kEan13StartTooLong));
    }
    // The data field becomes the start code in every case.
    design.memo1 = start;
}

// An absent --format is not an error and leaves picType as the caller had it. picType is set only
// when a format matches.
std::optional<QString> readPicTypeOption(const QCommandLineParser& p, const QCommandLineOption& format,
                                         std::optional<int>& picType)
{
    if (!p.isSet(format))
        return std::nullopt;
    // jpeg and upper-case spellings are accepted through picTypeForSuffix.
    const int t = picTypeForSuffix(p.value(format));
    if (t < 0)
        return QStringLiteral("--format takes png, jpg, bmp, gif, eps, svg or pcx");
    picType = t;
    return std::nullopt;
}

// switchToCode128 is changed only when the option is given with a valid word.
std::optional<QString> readEan13LongOption(const QCommandLineParser& p, const QCommandLineOption& option,
                                           bool& switchToCode128)
{
    if (!p.isSet(option))
        return std::nullopt;
    const QString v = p.value(option);
    // Only the exact lower-case words are accepted, so CUT is refused.
    if (v != QLatin1String("cut") && v != QLatin1String("code128"))
        return QStringLiteral("--ean13-long takes cut or code128");
    switchToCode128 = v == QLatin1String("code128");
    return std::nullopt;
}

// Loads the design and bar colour, checks the code and picture types, settles the size, then
// places the sequence start or checks the input files. It stops at the first refusal, leaving
// design and setup partly filled.
std::optional<BatchDesignRefusal> prepareBatchDesign(const QString& database, std::optional<int> picType,
                                                     const SourceChoice& source, const QString& inputFile,
                                                     LabelSettings& design, BatchRunSetup& setup)
{
    auto refuse = [](const QString& why) { return BatchDesignRefusal{why, false}; };
    QString error;
    if (!loadDesign(database, &design, &error))
        return refuse(error);
    applyStoredBarColor(design, database);
    // The code type is checked before the picture type, so when both are bad the code type is
    // reported.
    if (!validCodeIndex(design.cb_codetype))
        return refuse(QStringLiteral("the stored code type is not one of 0 to 18"));
    // The --format choice is applied before the range check, so it can replace a stored type that
    // is out of range.
    if (picType)
        design.cb_pic_type = *picType;
    if (design.cb_pic_type < 0 || design.cb_pic_type >= kPicTypeCount)
        return refuse(
            QStringLiteral("the stored picture type is not one of the seven formats; choose one with --format"));
    // setup.source must be assigned before placeSequenceStart, which edits its startCode.
    setup.source = source;
    if (const auto sizeError = settleLabelSize(design, setup))
        return refuse(*sizeError);
    if (source.autoadd) {
        placeSequenceStart(design, setup);
    } else {
        // The records give a file run its data, so the stored data field is cleared.
        design.memo1.clear();
        // An empty titlePath is skipped. This refusal carries no text because the reason has
        // already been printed.
        if (!inputFilesReadable({inputFile, source.titlePath}))
            return BatchDesignRefusal{{}, true};
    }
    return std::nullopt;
}

// Each option's third argument names its value, except numbered, which is a flag. All descriptions
// are empty.
SourceOptions::SourceOptions()
    : sequence(QStringLiteral("sequence"), {}, QStringLiteral("START")),
      qty(QStringLiteral("qty"), {}, QStringLiteral("N")),
      xlsx(QStringLiteral("xlsx"), {}, QStringLiteral("FILE")),
      xls(QStringLiteral("xls"), {}, QStringLiteral("FILE")),
      txt(QStringLiteral("txt"), {}, QStringLiteral("FILE")),
      titles(QStringLiteral("titles"), {}, QStringLiteral("FILE")),
      numbered(QStringLiteral("numbered"))
{
}

QList<QCommandLineOption> SourceOptions::options() const
{
    return {sequence, qty, xlsx, xls, txt, titles, numbered};
}

// The names carry their dashes, as in the raw arguments that withSettingsDatabase reads. numbered
// is left out because it takes no value.
QStringList SourceOptions::valueOptionNames()
{
    return {QStringLiteral("--sequence"), QStringLiteral("--qty"), QStringLiteral("--xlsx"),
            QStringLiteral("--xls"),      QStringLiteral("--txt"), QStringLiteral("--titles")};
}

// Counts the sources given so callers can demand exactly one. Giving both --xlsx and --xls counts
// as two.
int SourceOptions::chosen(const QCommandLineParser& p) const
{
    return int(p.isSet(sequence)) + int(p.isSet(xlsx)) + int(p.isSet(xls)) + int(p.isSet(txt));
}

std::optional<QString> SourceOptions::read(const QCommandLineParser& p, SourceChoice& source, QString& inputFile) const
{
    // --sequence and --qty must be given both or neither.
    if (p.isSet(qty) != p.isSet(sequence))
        return QStringLiteral("--sequence and --qty go together");
    if ((p.isSet(titles) || p.isSet(numbered)) && !p.isSet(txt))
        return QStringLiteral("--titles and --numbered go with --txt");

    if (p.isSet(sequence)) {
        const QString start = p.value(sequence);
        // The trailing digits are the part that counts; for ABC001 the tail is 001. A start with
        // no trailing digits, or a tail that does not convert, is refused.
        const int tail = sequenceTailWidth(start);
        qint64 base = 0;
        if (tail == 0 || !convertBatchInteger(start.right(tail), &base))
            return QStringLiteral("--sequence takes a start code that ends in digits, for example ABC001");
        const QString n = p.value(qty);
        qint64 count = 0;
        // The count must fit in int. It is stored back as decimal text, so 007 becomes 7.
        if (!convertBatchInteger(n, &count) || count < 1 || count > std::numeric_limits<int>::max())
            return QStringLiteral("--qty takes a whole number from 1 up");
        source.autoadd = true;
        source.startCode = start;
        source.quantity = QString::number(count);
    } else if (p.isSet(txt)) {
        // inputFile is set even when the check below refuses. A missing --numbered means pictures
        // are named after their data.
        inputFile = p.value(txt);
        source.textPath = inputFile;
        source.titlePath = p.value(titles);
        source.nameFromData = !p.isSet(numbered);
        // --titles given with an empty value is refused. An absent --titles leaves titlePath
        // empty, and that is accepted.
        if (inputFile.isEmpty() || (p.isSet(titles) && source.titlePath.isEmpty()))
            return QStringLiteral("--txt and --titles need a file name");
    } else if (p.isSet(xlsx) || p.isSet(xls)) {
        // When both workbook options are given, --xlsx wins here. chosen counts them as two
        // sources.
        inputFile = p.value(p.isSet(xlsx) ? xlsx : xls);
        // Only the extension is checked, ignoring case, so either option accepts either kind of
        // workbook.
        const QString suffix = QFileInfo(inputFile).suffix().toLower();
        if (suffix != QLatin1String("xlsx") && suffix != QLatin1String("xls"))
            return QStringLiteral("--xlsx and --xls take a workbook ending in .xlsx or .xls");
        source.workbookPath = inputFile;
    }
    // With no source option, nothing is set and no error is returned; counting sources is left to
    // chosen.
    return std::nullopt;
}

// Empty names are skipped, so an optional titles path can be passed as it is. The first missing
// file or non-file, such as a directory, is printed and ends the check.
bool inputFilesReadable(const QStringList& files)
{
    for (const QString& file : files) {
        const QFileInfo info(file);
        if (!file.isEmpty() && !info.isFile()) {
            printErr(QStringLiteral("barcode-cli: cannot read %1: %2")
                         .arg(file, info.exists() ? QStringLiteral("not a file") : QStringLiteral("no such file")));
            return false;
        }
    }
    return true;
}

QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// plural(1, "problem", "problems") gives "1 problem", and 3 gives "3 problems".
QString plural(int n, const char* one, const char* many)
{
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

// ---- Ctrl-C ---------------------------------------------------------------

namespace {

// The flag is written only by the handler below and read by polling, so the handler does nothing
// but set it.
volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void onInterrupt(int)
{
    // The handler only sets the flag; the work is left to the code that polls it.
    g_interrupted = 1;
}

} // namespace

// The flag stays up until the next InterruptHandler is built.
bool interruptRequested() { return g_interrupted != 0; }

// Saved keeps the previous action so the destructor can put it back.
struct InterruptHandler::Saved {
    struct sigaction previous {};
    bool installed = false;
};

InterruptHandler::InterruptHandler() : saved_(new Saved)
{
    // Each new handler clears the flag, so an earlier interrupt does not carry over.
    g_interrupted = 0;
    struct sigaction current {};
    sigaction(SIGINT, nullptr, &current);
    // When SIGINT is already ignored, it stays ignored, installed stays false, and Ctrl-C has no
    // effect.
    if (current.sa_handler == SIG_IGN)
        return;
    struct sigaction sa {};
    sa.sa_handler = onInterrupt;
    sigemptyset(&sa.sa_mask);
    // SA_RESETHAND brings back the default action after the first signal, so a second Ctrl-C ends
    // the program at once. SA_RESTART resumes system calls that the signal interrupted.
    sa.sa_flags = SA_RESTART | SA_RESETHAND;
    // installed records whether the new action took hold, so the destructor restores the previous
    // one only in that case.
    saved_->installed = sigaction(SIGINT, &sa, &saved_->previous) == 0;
}

InterruptHandler::~InterruptHandler()
{
    if (saved_->installed)
        sigaction(SIGINT, &saved_->previous, nullptr);
    // saved_ is owned here and freed only after the old action is back.
    delete saved_;
}

// A wait of 0 or less returns at once, and so does one begun after an interrupt.
void sleepUnlessInterrupted(int ms)
{
    // Short naps, so Ctrl-C ends the wait at once rather than after it.
    QElapsedTimer clock;
    clock.start();
    while (!interruptRequested()) {
        const qint64 left = ms - clock.elapsed();
        if (left <= 0)
            break;
        // Each nap lasts at most 20 ms, so a 150 ms wait is seven 20 ms naps and a last one of
        // about 10 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(left, 20)));
    }
}

// ---- the host -------------------------------------------------------------

CliBatchHost::CliBatchHost(LabelSettings design, BatchRunSetup setup, BatchRunState& state)
    : HeadlessBatchHost(std::move(design), std::move(setup)), state_(state), terminal_(::isatty(STDERR_FILENO) == 1)
{
}

// Every line goes through here so the progress bar is closed before any text follows it.
void CliBatchHost::line(const QString& text)
{
    endBar();
    printErr(text);
}

void CliBatchHost::endBar()
{
    // The bar has no newline of its own, so one is written once before other text.
    if (barShown_) {
        std::fputc('\n', stderr);
        barShown_ = false;
    }
}

QString CliBatchHost::which(const QString& data) const
{
    // record_ stays -1 until placeData first runs, which is the case for copies of one label. A
    // run shows record_ 0 as record 1.
    if (record_ < 0)
        return quoted(data);
    return QStringLiteral("record %1 %2").arg(record_ + 1).arg(quoted(data));
}

void CliBatchHost::applyCodeType()
{
    // The window shows this switch (EAN-13 meeting letters) in a box.
    const CodeTypeApplication a = bc::applyCodeType(design().cb_codetype, design().memo1);
    // The switch message is printed before the base applies the code type.
    if (!a.message.isEmpty())
        line(a.message);
    HeadlessBatchHost::applyCodeType();
}

QString CliBatchHost::placeData(const QString& data)
{
    // The record advances before placing, so the first record is 0.
    ++record_;
    placedData_.clear();
    // A code type that differs after the base call means the run has switched to CODE-128.
    const int codeTypeBefore = design().cb_codetype;
    placedData_ = HeadlessBatchHost::placeData(data);
    if (design().cb_codetype != codeTypeBefore)
        line(QStringLiteral("barcode-cli: record %1: data longer than 13 characters; "
                            "the run goes on as CODE-128")
                 .arg(record_ + 1));
    return placedData_;
}

void CliBatchHost::dataChanged(int record, const QString& given, const QString& placed)
{
    // The record index comes from the run and is 0-based; the line shows the data before and after
    // the cut.
    line(QStringLiteral("barcode-cli: record %1: %2 cut to %3 (EAN-13 takes 13 characters; "
                        "--ean13-long code128 switches to CODE-128 instead)")
             .arg(record + 1)
             .arg(quoted(given), quoted(placed)));
}

bool CliBatchHost::validate(const QString& trimmedData)
{
    // The base returns true when it recorded a problem; the newest entry of errorLines holds it.
    if (!HeadlessBatchHost::validate(trimmedData))
        return false;
    const QString text = QStringLiteral("barcode-cli: %1: %2").arg(which(trimmedData), errorLines.constLast());
    // Copies of one label break the same rule each time; once is enough.
    if (record_ < 0 && reported_.contains(text))
        return true;
    // In a run the text includes the record number, so every record's problem is printed.
    reported_ << text;
    line(text);
    return true;
}

void CliBatchHost::reflect(const LabelOutcome& outcome, const LabelSettings& settings)
{
    HeadlessBatchHost::reflect(outcome, settings);
    // For copies the data is the design's own; in a run it is what placeData returned.
    const QString data = record_ < 0 ? trimControl(settings.memo1) : trimControl(placedData_);
    if (outcome.status == LabelOutcome::Status::BadField)
        designRefused = true;
    if (outcome.status == LabelOutcome::Status::PrintFailed)
        printFailed = true;
    if (outcome.status == LabelOutcome::Status::NothingDrawn) {
        nothingDrawn = true;
        line(QStringLiteral("barcode-cli: %1: the barcode library could not start; nothing was written")
                 .arg(which(data)));
    }
    // A label during which stop_run went up is not counted. Otherwise, only Done labels that zint
    // did not refuse are counted.
    if (state_.stop_run)
        stopped = true;
    else if (outcome.status == LabelOutcome::Status::Done && outcome.zintRefusal.isEmpty())
        ++written;
    if (outcome.composed.fellBackToCode128)
        line(QStringLiteral("barcode-cli: %1: EAN-13 cannot carry this data; the run goes on as CODE-128")
                 .arg(which(data)));
    // A zint refusal takes precedence over an encoder failure in what is printed.
    if (!outcome.zintRefusal.isEmpty()) {
        line(QStringLiteral("barcode-cli: %1: zint refused the data, no picture written: %2")
                 .arg(which(data), outcome.zintRefusal));
    } else if (outcome.composed.encodeFailed) {
        // The library's message is appended when there is one, as "error: message".
        QString why = outcome.composed.errorLine;
        if (!outcome.composed.libraryMessage.isEmpty())
            why += QStringLiteral(": ") + outcome.composed.libraryMessage;
        line(QStringLiteral("barcode-cli: %1: %2").arg(which(data), why));
    }
}

void CliBatchHost::progressStart(int maximum)
{
    HeadlessBatchHost::progressStart(maximum);
    // step_ is about one hundredth of the total, at least 1: 250 labels give 3. Starting one step
    // below zero makes a report at done 0 due.
    step_ = std::max(1, (maximum + 99) / 100);
    lastPrinted_ = -step_;
}

void CliBatchHost::progress(int done, const QString& text)
{
    HeadlessBatchHost::progress(done, text);
    if (terminal_) {
        constexpr int kWidth = 30;
        // The product is taken in 64 bits: 50 of 200 fills 7 of 30 columns. A maximum of 0 shows a
        // full bar.
        const int filled = progressMaximum > 0 ? int(qint64(done) * kWidth / progressMaximum) : kWidth;
        const QByteArray bar = QByteArray(filled, '#') + QByteArray(kWidth - filled, ' ');
        // The \r redraws the bar over itself on the same line.
        std::fprintf(stderr, "\r[%s] %s", bar.constData(), text.toLocal8Bit().constData());
        std::fflush(stderr);
        barShown_ = true;
    } else if ((done >= lastPrinted_ + step_ || done == progressMaximum) && done != lastPrinted_) {
        // Pictures are counted as they reach the disk: the count can stand
        // still or jump, so a line is due once it has moved a step on.
        lastPrinted_ = done;
        printErr(QStringLiteral("barcode-cli: progress ") + text);
    }
}

void CliBatchHost::letEventsRun()
{
    // The batch run reads the one flag, the copies loop the other.
    if (interruptRequested()) {
        // This hook only raises the flags and never lowers them.
        state_.cancel_requested = true;
        state_.print_cancel_requested = true;
    }
}

void CliBatchHost::allDone(const QString& question, const QString& statement, const QString& folder)
{
    (void)question;
    (void)folder;
    // The statement is printed as a plain message, with no answer awaited.
    say(Message::Kind::Plain, statement);
}

void CliBatchHost::say(Message::Kind kind, const QString& text)
{
    // Every message is printed after the base has seen it.
    HeadlessBatchHost::say(kind, text);
    line(text);
}

int exitCodeForRun(const BatchRun::Summary& summary, CliBatchHost& host, const QString& inputFile)
{
    // Only a completed run without problems exits 0, and problems there give kRejected.
    switch (summary.end) {
    case BatchRun::End::Completed:
        return summary.problems.empty() ? kOk : kRejected;
    case BatchRun::End::Cancelled:
        return kInterrupted;
    case BatchRun::End::NoSource:
    case BatchRun::End::SourceRefused:
        // The "has no records" line is added only when the summary has no message of its own.
        if (summary.message.isEmpty())
            host.line(QStringLiteral("barcode-cli: %1 has no records").arg(inputFile));
        return kInputUnreadable;
    case BatchRun::End::BadName:
        return kBadName;
    case BatchRun::End::FolderCancelled:
    case BatchRun::End::FolderMissing:
    case BatchRun::End::Stopped:
    case BatchRun::End::Failed:
        break;
    }
    // For the other ends, a print failure by host or printer gives kPrintFailed, a refused design
    // gives kBadArguments, and anything else gives kWriteFailed.
    return host.printFailed || summary.printerFailed ? kPrintFailed : host.designRefused ? kBadArguments : kWriteFailed;
}

QString runOutcomeText(const BatchRun::Summary& summary)
{
    QStringList parts;
    // stoppedAt is 0-based, and a negative value leaves at empty.
    const QString at = summary.stoppedAt >= 0 ? QStringLiteral(" at record %1").arg(summary.stoppedAt + 1) : QString();
    // The run's own message, on one line, without the window's "出错了"
    // before a reason.
    QString why = summary.message;
    const QString generic = QString::fromUtf8(batch_text::kGenericFailure) + QLatin1Char('\n');
    // Only the generic text followed directly by a newline is stripped. The remaining newlines
    // become dashes so the summary stays on one line.
    if (why.startsWith(generic))
        why = why.mid(generic.size());
    why.replace(QLatin1Char('\n'), QStringLiteral(" — "));
    switch (summary.end) {
    case BatchRun::End::Completed:
        break;
    case BatchRun::End::Cancelled:
        parts << QStringLiteral("interrupted");
        break;
    case BatchRun::End::BadName:
        parts << QStringLiteral("stopped%1: the picture name holds one of \\ / : * ? \" < > |").arg(at);
        break;
    case BatchRun::End::Stopped:
    case BatchRun::End::Failed:
    case BatchRun::End::NoSource:
    case BatchRun::End::SourceRefused:
    case BatchRun::End::FolderCancelled:
    case BatchRun::End::FolderMissing:
        parts << (why.isEmpty() ? QStringLiteral("stopped%1").arg(at) : QStringLiteral("stopped%1: %2").arg(at, why));
        break;
    }
    if (!summary.problems.empty()) {
        const BatchRun::Problem& first = summary.problems.front();
        // One problem reads "1 problem, it is at record 4 "name": reason"; with several, "the
        // first" replaces "it is".
        QString text = plural(int(summary.problems.size()), "problem", "problems");
        text += QStringLiteral(", %1 at record %2 %3: %4")
                    .arg(summary.problems.size() == 1 ? QStringLiteral("it is") : QStringLiteral("the first"))
                    .arg(first.record + 1)
                    .arg(quoted(first.name), first.reason);
        parts << text;
    }
    // Parts are joined with "; ", and an empty list means a clean completed run.
    return parts.isEmpty() ? QStringLiteral("no problems") : parts.join(QStringLiteral("; "));
}

} // namespace bc::cli
