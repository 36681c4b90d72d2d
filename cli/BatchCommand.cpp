// barcode-cli batch: the batch run of the window without the window. The run
// itself (sources, names, validation, the label pipeline, its messages) is
// the core's; this file turns options into its setup, shows progress on
// standard error and maps how the run ended to an exit status.

#include "CliCommon.h"

#include "BatchRun.h"
#include "BatchTexts.h"
#include "CodeType.h"
#include "ColorFile.h"
#include "Composer.h"
#include "HeadlessBatchHost.h"
#include "ImageWriter.h"
#include "LabelOutput.h"
#include "ProgramFolder.h"
#include "SequenceSource.h"
#include "SymbologyTable.h"
#include "TextUtil.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <cstdio>
#include <limits>
#include <optional>
#include <unistd.h>

namespace bc::cli {

namespace {

int usage(const QString& why) { return usageError(why, kBatchUsage); }

QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// ---- Ctrl-C ---------------------------------------------------------------

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void onInterrupt(int)
{
    g_interrupted = 1;
}

// The first Ctrl-C asks the run to stop before its next record; the handler
// then falls back to the default, so a second one ends the program at once.
// A shell that started us with SIGINT ignored (a background job) keeps it so.
class InterruptHandler {
public:
    InterruptHandler()
    {
        g_interrupted = 0;
        struct sigaction previous {};
        sigaction(SIGINT, nullptr, &previous);
        if (previous.sa_handler == SIG_IGN)
            return;
        struct sigaction sa {};
        sa.sa_handler = onInterrupt;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART | SA_RESETHAND;
        installed_ = sigaction(SIGINT, &sa, &previous_) == 0;
    }
    ~InterruptHandler()
    {
        if (installed_)
            sigaction(SIGINT, &previous_, nullptr);
    }
    InterruptHandler(const InterruptHandler&) = delete;
    InterruptHandler& operator=(const InterruptHandler&) = delete;

private:
    struct sigaction previous_ {};
    bool installed_ = false;
};

// zint runs to its end like the window's runner, but a Ctrl-C at the
// terminal (sent to the whole foreground group) must not kill it halfway
// through a label: the run finishes the record in progress and stops after.
ProgramLauncher zintLauncher(int timeoutMs = 30000)
{
    return [timeoutMs](const QString& program, const QStringList& arguments) {
        if (program.isEmpty())
            return false;
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setChildProcessModifier([] {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            sigaction(SIGINT, &ignore, nullptr);
        });
        process.start(program, arguments);
        if (!process.waitForStarted(timeoutMs))
            return false;
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished(1000);
            return false;
        }
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    };
}

// ---- the host -------------------------------------------------------------

class CliBatchHost : public HeadlessBatchHost {
public:
    CliBatchHost(LabelSettings design, BatchRunSetup setup, BatchRunState& state)
        : HeadlessBatchHost(std::move(design), std::move(setup)), state_(state),
          terminal_(::isatty(STDERR_FILENO) == 1)
    {
    }

    int written = 0;            // label files on disk
    bool stopped = false;       // the pipeline raised stop_run: that label was not written
    bool designRefused = false; // a design field or the size was refused by the composer
    bool nothingDrawn = false;  // the library gave no symbol for a label: no file
    bool vectorMessageShown = false;

    // Every line of ours and of the run goes through here, so the progress
    // bar is never drawn over.
    void line(const QString& text)
    {
        endBar();
        printErr(text);
    }

    void endBar()
    {
        if (barShown_) {
            std::fputc('\n', stderr);
            barShown_ = false;
        }
    }

    void applyCodeType() override
    {
        // The window shows this switch (EAN-13 meeting letters) in a box.
        const CodeTypeApplication a = bc::applyCodeType(design().cb_codetype, design().memo1);
        if (!a.message.isEmpty())
            line(a.message);
        HeadlessBatchHost::applyCodeType();
    }

    QString placeData(const QString& data) override
    {
        ++record_;
        placedData_.clear();
        const int codeTypeBefore = design().cb_codetype;
        placedData_ = HeadlessBatchHost::placeData(data);
        if (design().cb_codetype != codeTypeBefore)
            line(QStringLiteral("barcode-cli: record %1: data longer than 13 characters; "
                                "the run goes on as CODE-128")
                     .arg(record_ + 1));
        return placedData_;
    }

    void dataChanged(int record, const QString& given, const QString& placed) override
    {
        line(QStringLiteral("barcode-cli: record %1: %2 cut to %3 (EAN-13 takes 13 characters; "
                            "--ean13-long code128 switches to CODE-128 instead)")
                 .arg(record + 1)
                 .arg(quoted(given), quoted(placed)));
    }

    bool validate(const QString& trimmedData) override
    {
        if (!HeadlessBatchHost::validate(trimmedData))
            return false;
        line(QStringLiteral("barcode-cli: record %1 %2: %3")
                 .arg(record_ + 1)
                 .arg(quoted(trimmedData), errorLines.constLast()));
        return true;
    }

    void reflect(const LabelOutcome& outcome, const LabelSettings& settings) override
    {
        HeadlessBatchHost::reflect(outcome, settings);
        if (outcome.status == LabelOutcome::Status::BadField)
            designRefused = true;
        if (outcome.status == LabelOutcome::Status::NothingDrawn) {
            nothingDrawn = true;
            line(QStringLiteral("barcode-cli: record %1 %2: the barcode library could not start; nothing was written")
                     .arg(record_ + 1)
                     .arg(quoted(trimControl(placedData_))));
        }
        if (state_.stop_run)
            stopped = true;
        else if (outcome.status == LabelOutcome::Status::Done)
            ++written;
        if (outcome.composed.encodeFailed) {
            QString why = outcome.composed.errorLine;
            if (!outcome.composed.libraryMessage.isEmpty())
                why += QStringLiteral(": ") + outcome.composed.libraryMessage;
            line(QStringLiteral("barcode-cli: record %1 %2: %3")
                     .arg(record_ + 1)
                     .arg(quoted(trimControl(placedData_)), why));
        }
    }

    void progressStart(int maximum) override
    {
        HeadlessBatchHost::progressStart(maximum);
        step_ = std::max(1, (maximum + 99) / 100);
    }

    void progress(int done, const QString& text) override
    {
        HeadlessBatchHost::progress(done, text);
        if (terminal_) {
            constexpr int kWidth = 30;
            const int filled = progressMaximum > 0 ? int(qint64(done) * kWidth / progressMaximum) : kWidth;
            const QByteArray bar = QByteArray(filled, '#') + QByteArray(kWidth - filled, ' ');
            std::fprintf(stderr, "\r[%s] %s", bar.constData(), text.toLocal8Bit().constData());
            std::fflush(stderr);
            barShown_ = true;
        } else if (done % step_ == 0 || done == progressMaximum) {
            printErr(QStringLiteral("barcode-cli: progress ") + text);
        }
    }

    void letEventsRun() override
    {
        if (g_interrupted)
            state_.cancel_requested = true;
    }

protected:
    void say(Message::Kind kind, const QString& text) override
    {
        HeadlessBatchHost::say(kind, text);
        line(text);
    }

private:
    BatchRunState& state_;
    const bool terminal_;
    bool barShown_ = false;
    int step_ = 1;
    int record_ = -1;
    QString placedData_;
};

// ---- options --------------------------------------------------------------

struct BatchArgs {
    SourceChoice source;
    QString inputFile;       // the workbook or text file
    QString outDir;
    QString database;
    std::optional<int> picType;
    HeadlessBatchHost::LongEan13 longEan13 = HeadlessBatchHost::LongEan13::Cut;
};

std::optional<QString> parseBatch(const QStringList& args, BatchArgs& out)
{
    QCommandLineParser p;
    const QCommandLineOption sequence(QStringLiteral("sequence"), {}, QStringLiteral("START"));
    const QCommandLineOption qty(QStringLiteral("qty"), {}, QStringLiteral("N"));
    const QCommandLineOption xlsx(QStringLiteral("xlsx"), {}, QStringLiteral("FILE"));
    const QCommandLineOption xls(QStringLiteral("xls"), {}, QStringLiteral("FILE"));
    const QCommandLineOption txt(QStringLiteral("txt"), {}, QStringLiteral("FILE"));
    const QCommandLineOption titles(QStringLiteral("titles"), {}, QStringLiteral("FILE"));
    const QCommandLineOption numbered(QStringLiteral("numbered"));
    const QCommandLineOption outDir({QStringLiteral("o"), QStringLiteral("out")}, {}, QStringLiteral("DIR"));
    const QCommandLineOption format(QStringLiteral("format"), {}, QStringLiteral("F"));
    const QCommandLineOption settings(QStringLiteral("settings"), {}, QStringLiteral("DB"));
    const QCommandLineOption ean13Long(QStringLiteral("ean13-long"), {}, QStringLiteral("cut|code128"));
    p.addOptions({sequence, qty, xlsx, xls, txt, titles, numbered, outDir, format, settings, ean13Long});
    const QStringList valueOptions = {
        QStringLiteral("--sequence"), QStringLiteral("--qty"),    QStringLiteral("--xlsx"),
        QStringLiteral("--xls"),      QStringLiteral("--txt"),    QStringLiteral("--titles"),
        QStringLiteral("-o"),         QStringLiteral("--out"),    QStringLiteral("--format"),
        QStringLiteral("--ean13-long")};
    if (!p.parse(QStringList{QStringLiteral("barcode-cli batch")} + withSettingsDatabase(args, valueOptions)))
        return p.errorText();
    if (!p.positionalArguments().isEmpty())
        return QStringLiteral("unknown argument: ") + p.positionalArguments().constFirst();

    const int sources = int(p.isSet(sequence)) + int(p.isSet(xlsx)) + int(p.isSet(xls)) + int(p.isSet(txt));
    if (sources != 1)
        return QStringLiteral("choose exactly one source: --sequence, --xlsx, --xls or --txt");
    if (p.isSet(qty) != p.isSet(sequence))
        return QStringLiteral("--sequence and --qty go together");
    if ((p.isSet(titles) || p.isSet(numbered)) && !p.isSet(txt))
        return QStringLiteral("--titles and --numbered go with --txt");

    if (p.isSet(sequence)) {
        const QString start = p.value(sequence);
        const int tail = sequenceTailWidth(start);
        qint64 base = 0;
        if (tail == 0 || !convertBatchInteger(start.right(tail), &base))
            return QStringLiteral("--sequence takes a start code that ends in digits, for example ABC001");
        const QString n = p.value(qty);
        qint64 count = 0;
        if (!convertBatchInteger(n, &count) || count < 1 || count > std::numeric_limits<int>::max())
            return QStringLiteral("--qty takes a whole number from 1 up");
        out.source.autoadd = true;
        out.source.startCode = start;
        out.source.quantity = QString::number(count);
    } else if (p.isSet(txt)) {
        out.inputFile = p.value(txt);
        out.source.textPath = out.inputFile;
        out.source.titlePath = p.value(titles);
        out.source.nameFromData = !p.isSet(numbered);
        if (out.inputFile.isEmpty() || (p.isSet(titles) && out.source.titlePath.isEmpty()))
            return QStringLiteral("--txt and --titles need a file name");
    } else {
        out.inputFile = p.value(p.isSet(xlsx) ? xlsx : xls);
        const QString suffix = QFileInfo(out.inputFile).suffix().toLower();
        if (suffix != QLatin1String("xlsx") && suffix != QLatin1String("xls"))
            return QStringLiteral("--xlsx and --xls take a workbook ending in .xlsx or .xls");
        out.source.workbookPath = out.inputFile;
    }

    out.outDir = p.value(outDir);
    if (out.outDir.isEmpty())
        return QStringLiteral("--out DIR is required");
    if (p.isSet(format)) {
        const QString f = p.value(format);
        const int t = picTypeForSuffix(f);
        if (t < 0)
            return QStringLiteral("--format takes png, jpg, bmp, gif, eps, svg or pcx");
        out.picType = t;
    }
    out.database = p.isSet(settings) ? p.value(settings) : programConfigDatabase();
    if (p.isSet(ean13Long)) {
        const QString v = p.value(ean13Long);
        if (v == QLatin1String("cut"))
            out.longEan13 = HeadlessBatchHost::LongEan13::Cut;
        else if (v == QLatin1String("code128"))
            out.longEan13 = HeadlessBatchHost::LongEan13::SwitchToCode128;
        else
            return QStringLiteral("--ean13-long takes cut or code128");
    }
    return std::nullopt;
}

QString plural(int n, const char* one, const char* many)
{
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

} // namespace

int runBatch(const QStringList& args)
{
    BatchArgs ba;
    if (const auto err = parseBatch(args, ba))
        return usage(*err);

    // The design, as the window would hold it after loading these settings.
    LabelSettings design;
    QString error;
    if (!loadDesign(ba.database, &design, &error))
        return usage(error);
    const BarColor color = loadBarColor(colorFilePath(QFileInfo(ba.database).absolutePath()));
    design.tb_red = color.red;
    design.tb_green = color.green;
    design.tb_blue = color.blue;
    if (!validCodeIndex(design.cb_codetype))
        return usage(QStringLiteral("the stored code type is not one of 0 to 18"));
    if (ba.picType)
        design.cb_pic_type = *ba.picType;
    if (design.cb_pic_type < 0 || design.cb_pic_type >= kPicTypeCount)
        return usage(QStringLiteral("the stored picture type is not one of the seven formats; choose one with --format"));

    BatchRunSetup setup;
    setup.source = ba.source;
    setup.widthText = trimControl(design.edt_w).isEmpty() ? QString::fromLatin1(kImageWidthWhenEmpty) : design.edt_w;
    setup.heightText = trimControl(design.edt_h).isEmpty() ? QString::fromLatin1(kImageHeightWhenEmpty) : design.edt_h;
    design.edt_w = setup.widthText;
    design.edt_h = setup.heightText;
    int w = 0, h = 0;
    if (!parseWholeNumber(setup.widthText, &w) || !parseWholeNumber(setup.heightText, &h))
        return usage(QStringLiteral("the stored image size is not a whole number"));
    if (w < 1 || h < 1 || w > kMaxLabelSide || h > kMaxLabelSide || qint64(w) * h > kMaxLabelPixels)
        return usage(QStringLiteral("the stored label size %1x%2 is out of range (at most %3 pixels a side, %4 pixels in all)")
                         .arg(w).arg(h).arg(kMaxLabelSide).arg(kMaxLabelPixels));

    if (ba.source.autoadd) {
        // Typing an EAN-13 start code keeps its first 12 digits: the 13th is
        // the check digit each code gets from the library.
        QString& start = setup.source.startCode;
        if (symbologyAt(design.cb_codetype).symbology == kSymEan13 && start.size() > 12 && isDigitText(start)) {
            start = start.left(12);
            printErr(QString::fromUtf8(batch_text::kEan13StartTooLong));
        }
        // The window's data field follows the start code of a sequence.
        design.memo1 = start;
    } else {
        design.memo1.clear();
        const QString titles = ba.source.titlePath;
        for (const QString& file : {ba.inputFile, titles}) {
            const QFileInfo info(file);
            if (!file.isEmpty() && !info.isFile()) {
                printErr(QStringLiteral("barcode-cli: cannot read %1: %2")
                             .arg(file, info.exists() ? QStringLiteral("not a file") : QStringLiteral("no such file")));
                return kInputUnreadable;
            }
        }
    }

    const QString folder = QDir::cleanPath(QFileInfo(ba.outDir).absoluteFilePath());
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        printErr(QStringLiteral("barcode-cli: cannot create the folder %1").arg(folder));
        return kWriteFailed;
    }
    const ProgramFolder programFolder = ProgramFolder::ofRunningProgram();
    if (isVectorPicType(design.cb_pic_type) && !QFileInfo(programFolder.zintProgram()).isExecutable()) {
        printErr(QStringLiteral("barcode-cli: cannot write %1 pictures: the zint program is not beside barcode-cli (%2)")
                     .arg(QString::fromLatin1(kPicTypeEntries[design.cb_pic_type]), programFolder.zintProgram()));
        return kWriteFailed;
    }

    BatchRunState state;
    state.save_files = true;
    state.print_mode = false;
    CliBatchHost host(design, setup, state);
    host.chosenFolder = folder;
    host.openFolderAnswer = false;
    host.longEan13 = ba.longEan13;

    Composer composer;
    LabelOutput::Environment env;
    env.programDir = programFolder.path();
    env.runZint = zintLauncher();
    env.showInformation = [&host](const QString& text) {
        host.vectorMessageShown = true;
        host.line(text);
    };
    LabelOutput output(composer, state, env);

    BatchRun::Summary summary;
    {
        const InterruptHandler interrupts;
        summary = BatchRun(host, output, state).run();
    }
    host.endBar();

    int code = kOk;
    switch (summary.end) {
    case BatchRun::End::Completed:
        code = summary.problems.empty() ? kOk : kRejected;
        break;
    case BatchRun::End::Cancelled:
        code = kInterrupted;
        break;
    case BatchRun::End::NoSource:
    case BatchRun::End::SourceRefused:
        code = kInputUnreadable;
        if (summary.message.isEmpty())
            host.line(QStringLiteral("barcode-cli: %1 has no records").arg(ba.inputFile));
        break;
    case BatchRun::End::BadName:
        code = kBadName;
        break;
    case BatchRun::End::FolderCancelled:
    case BatchRun::End::FolderMissing:
    case BatchRun::End::Stopped:
    case BatchRun::End::Failed:
        code = host.designRefused ? kBadArguments : kWriteFailed;
        break;
    }
    // A label the pipeline stopped at was not written, also when it was the
    // last one and the run went on to its completion message.
    if (host.nothingDrawn && (code == kOk || code == kRejected))
        code = kWriteFailed;
    if (host.stopped && code != kInterrupted) {
        code = kWriteFailed;
        if (!host.vectorMessageShown)
            host.line(QStringLiteral("barcode-cli: the zint program beside barcode-cli could not be started"));
    }

    const int problems = int(summary.problems.size());
    host.line(QStringLiteral("barcode-cli: %1 of %2 done, %3 written to %4, %5")
                  .arg(summary.done)
                  .arg(plural(summary.announced, "record", "records"), plural(host.written, "label", "labels"),
                       QDir::toNativeSeparators(folder + QLatin1Char('/')),
                       problems == 0 ? QStringLiteral("no problems") : plural(problems, "problem", "problems")));
    return code;
}

} // namespace bc::cli
