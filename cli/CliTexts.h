#pragma once
// What barcode-cli says in its own words (English, for scripts and their
// logs). The run's and the printer's messages are the core's Chinese texts
// (BatchTexts.h, PrintTexts.h); the usage texts stand beside their
// subcommands.

namespace bc::cli_text {

// ---- What every subcommand says ----------------------------------------------

// Before every line of ours on standard error.
inline constexpr char kProgramPrefix[] = "barcode-cli: ";
inline constexpr char kUnknownCommand[] = "barcode-cli: unknown command: ";
inline constexpr char kUnknownArgument[] = "unknown argument: ";
// The database's path follows.
inline constexpr char kCannotReadSettings[] = "cannot read the settings in ";
inline constexpr char kStoredCodeTypeInvalid[] = "the stored code type is not one of 0 to 18";
inline constexpr char kStoredSizeNotANumber[] = "the stored image size is not a whole number";
// render's --size or stored size; %3 and %4 are the composer's limits.
inline constexpr char kLabelSizeOutOfRange[] =
    "label size %1x%2 is out of range (at most %3 pixels a side, %4 pixels in all)";
// The same for the stored size of a run.
inline constexpr char kStoredLabelSizeOutOfRange[] =
    "the label size %1x%2 is out of range (at most %3 pixels a side, %4 pixels in all)";
inline constexpr char kCannotCreateFolder[] = "barcode-cli: cannot create the folder %1";
inline constexpr char kCannotWriteFile[] = "barcode-cli: cannot write %1: %2";
inline constexpr char kLibraryDidNotStart[] = "barcode-cli: the barcode library could not start";

// ---- render ------------------------------------------------------------------

inline constexpr char kTypeIndexRange[] = "--type takes a code type index from 0 to 18";
inline constexpr char kSizeForm[] = "--size takes WIDTHxHEIGHT in pixels, for example 1200x720";
inline constexpr char kOutputNeedsName[] = "-o needs a file name";
inline constexpr char kTypeRequired[] = "--type is required";
inline constexpr char kDataRequired[] = "--data is required";
inline constexpr char kOutputRequired[] = "-o FILE is required";
inline constexpr char kOutputRasterOnly[] = "the output file must end in .png, .jpg, .bmp or .gif";
inline constexpr char kDesignFieldNotANumber[] = "the design field %1 is not a whole number";

// ---- The run options of batch, check and print -------------------------------

inline constexpr char kChooseOneSource[] = "choose exactly one source: --sequence, --xlsx, --xls or --txt";
inline constexpr char kFormatValues[] = "--format takes png, jpg, bmp, gif, eps, svg or pcx";
inline constexpr char kEan13LongValues[] = "--ean13-long takes cut or code128";
inline constexpr char kSequenceNeedsQty[] = "--sequence and --qty go together";
inline constexpr char kTitlesNeedTxt[] = "--titles and --numbered go with --txt";
inline constexpr char kSequenceStartForm[] = "--sequence takes a start code that ends in digits, for example ABC001";
inline constexpr char kQtyRange[] = "--qty takes a whole number from 1 up";
inline constexpr char kTxtNeedsName[] = "--txt and --titles need a file name";
inline constexpr char kWorkbookSuffix[] = "--xlsx and --xls take a workbook ending in .xlsx or .xls";
// %2 is one of the two below.
inline constexpr char kCannotReadInput[] = "barcode-cli: cannot read %1: %2";
inline constexpr char kNotAFile[] = "not a file";
inline constexpr char kNoSuchFile[] = "no such file";
inline constexpr char kStoredPicTypeInvalid[] =
    "the stored picture type is not one of the seven formats; choose one with --format";

// ---- batch -------------------------------------------------------------------

inline constexpr char kOutRequired[] = "--out DIR is required";
inline constexpr char kVectorNeedsZint[] =
    "barcode-cli: cannot write %1 pictures: the zint program is not beside barcode-cli (%2)";
inline constexpr char kZintDidNotStart[] = "barcode-cli: the zint program beside barcode-cli could not be started";
// The end of the summary line when the run itself said nothing.
inline constexpr char kOutcomeZintDidNotStart[] = "the zint program beside barcode-cli could not be started";
inline constexpr char kOutcomeLabelNotDrawn[] = "a label the barcode library could not draw was not written";
// Records done, records, labels written, the folder, the outcome.
inline constexpr char kBatchSummary[] = "barcode-cli: %1 of %2 done, %3 written to %4, %5";

// ---- What a run shows on standard error, per record and at its end -----------

// A record by number and data; copies of one label are named by their data alone.
inline constexpr char kWhichRecord[] = "record %1 %2";
inline constexpr char kRecordSwitchedToCode128[] =
    "barcode-cli: record %1: data longer than 13 characters; "
    "the run goes on as CODE-128";
inline constexpr char kRecordCut[] =
    "barcode-cli: record %1: %2 cut to %3 (EAN-13 takes 13 characters; "
    "--ean13-long code128 switches to CODE-128 instead)";
// Which label, and what the rules or the encoder say of it.
inline constexpr char kLabelProblem[] = "barcode-cli: %1: %2";
inline constexpr char kLabelLibraryDidNotStart[] =
    "barcode-cli: %1: the barcode library could not start; nothing was written";
inline constexpr char kLabelFellBackToCode128[] =
    "barcode-cli: %1: EAN-13 cannot carry this data; the run goes on as CODE-128";
inline constexpr char kLabelZintRefused[] = "barcode-cli: %1: zint refused the data, no picture written: %2";
// The run's own progress text follows.
inline constexpr char kProgress[] = "barcode-cli: progress ";
inline constexpr char kNoRecords[] = "barcode-cli: %1 has no records";
inline constexpr char kAtRecord[] = " at record %1";
inline constexpr char kOutcomeInterrupted[] = "interrupted";
inline constexpr char kOutcomeBadName[] = "stopped%1: the picture name holds one of \\ / : * ? \" < > |";
inline constexpr char kOutcomeStopped[] = "stopped%1";
inline constexpr char kOutcomeStoppedBecause[] = "stopped%1: %2";
// After the count of problems: the one or the first, its record, name and reason.
inline constexpr char kOutcomeProblems[] = ", %1 at record %2 %3: %4";
inline constexpr char kOnlyProblem[] = "it is";
inline constexpr char kFirstProblem[] = "the first";
inline constexpr char kNoProblems[] = "no problems";

// ---- printers and print ------------------------------------------------------

inline constexpr char kResolutionUnknown[] = "resolution unknown";
inline constexpr char kResolution[] = "%1x%2 dpi";
inline constexpr char kChooseOnePrintSource[] = "choose exactly one of --copies, --sequence, --xlsx, --xls or --txt";
inline constexpr char kCopiesRange[] = "--copies takes a whole number from 1 to %1";
inline constexpr char kDataNeedsCopies[] = "--data goes with --copies; a batch takes its data from its records";
inline constexpr char kPrinterNeedsName[] = "--printer needs a name";
inline constexpr char kPdfNeedsName[] = "--pdf needs a file name, for example out/label.pdf";
inline constexpr char kPdfPerJobNeedsPdf[] = "--pdf-per-job goes with --pdf";
inline constexpr char kDpiNeedsPdf[] = "--dpi goes with --pdf; a printer tells its own resolution";
inline constexpr char kDpiRange[] = "--dpi takes N or NxM dots per inch, 1 to %1";
// %1 is start-row or start-col.
inline constexpr char kStartCellRange[] = "--%1 takes a whole number from 1 to %2";
// The field's caption, its name, its text.
inline constexpr char kPrintFieldNotANumber[] = "the stored print settings: %1 (%2) \"%3\" is not a number";
inline constexpr char kNoLabelOnPaper[] =
    "the stored print settings give a label of %1 x %2 mm; nothing can be printed on it";
inline constexpr char kStartCellNeedsSheets[] =
    "--start-row and --start-col are for A4 sheets; the stored print settings are for a label printer";
inline constexpr char kStartCellOffSheet[] =
    "the sheet has %1 rows and %2 columns; start at row %3, column %4 is not on it";
// How the files of --pdf-per-job are shown, after their stem.
inline constexpr char kPdfPerJobFiles[] = "-NNNN.pdf";
inline constexpr char kChooseInstalledPrinter[] =
    "barcode-cli: `barcode-cli printers` lists the installed printers; choose one with --printer";
inline constexpr char kCopiesDone[] = "%1 of %2 done";
inline constexpr char kRecordsDone[] = "%1 of %2 done, %3";
// What was done, documents, written as or sent to, where, the paper, the labels.
inline constexpr char kPrintSummary[] = "barcode-cli: %1, %2 %3 %4 (%5, %6)";
inline constexpr char kWrittenAs[] = "written as";
inline constexpr char kSentTo[] = "sent to";
inline constexpr char kA4Sheets[] = "A4 sheets of %1 x %2";
inline constexpr char kLabelsAStrip[] = "%1 a strip";
inline constexpr char kLabelsOfSize[] = "labels of %1x%2 pixels at %3";

} // namespace bc::cli_text
