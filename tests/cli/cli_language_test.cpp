// barcode-cli speaks the window's language: every text it can print for
// people, and what real runs of every kind print on standard error, holds
// no English word of ours. Latin letters that are names pass: code types
// (EAN-13, CODE-128), options (--out), file names and extensions, units
// (dpi, mm), PDF, zint, CUPS, the usage texts' placeholders (FILE, WxH), and
// the barcode library's own detail inside the sentence that wraps it.

#include "CliPrintFixture.h"
#include "CliRunner.h"

#include "BatchTexts.h"
#include "CliTexts.h"
#include "OutputTexts.h"
#include "PrintTexts.h"
#include "ZintTexts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The sources write Chinese as UTF-8 literals. This helper turns them into QString.
QString u(const char* s) { return QString::fromUtf8(s); }

// Latin words that are names, not English sentences of ours.
const QSet<QString> kNames = {
    QStringLiteral("zint"), QStringLiteral("dpi"),  QStringLiteral("mm"),      QStringLiteral("png"),
    QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("bmp"),     QStringLiteral("gif"),
    QStringLiteral("eps"),  QStringLiteral("svg"),  QStringLiteral("pcx"),     QStringLiteral("pdf"),
    QStringLiteral("xlsx"), QStringLiteral("xls"),  QStringLiteral("ods"),     QStringLiteral("csv"),
    QStringLiteral("txt"),  QStringLiteral("cut"),   // --ean13-long's values
    QStringLiteral("code128"), QStringLiteral("null"),  // JSON's
    QStringLiteral("Ctrl"),
    QStringLiteral("Excel"), QStringLiteral("Windows"),   // in the window's own words
};

// The English words of `text`. A word is English when it has two lower-case
// letters in a row (placeholders and code names are upper-case: FILE, WxH,
// EAN-13) and is not a name. What is not ours to word is taken out first:
// placeholders, options, paths and file names, the JSON keys the check
// usage shows, the printer list's own words, the library's detail inside
// its wrapper, and data and names in quotes.
QStringList englishWords(QString text)
{
    // Removed in this order, from a copy of the text. The numbered zint detail runs up to the
    // closing full-width parenthesis or the end of the line, and must come before the plain
    // "zint：" form. The other patterns are placeholders like %1, quoted data, the JSON keys,
    // command names, names_with_underscores, options, anything printable that holds a slash, and
    // file names. For example, "/tmp/a b/out/" loses "/tmp/a" and "b/out/".
    static const QRegularExpression removed[] = {
        QRegularExpression(QStringLiteral("%\\d")),
        QRegularExpression(QStringLiteral("zint (错误|警告) \\d+：[^）\\n]*")),
        QRegularExpression(QStringLiteral("zint：[^）\\n]*")),
        QRegularExpression(QStringLiteral("“[^”]*”")),
        QRegularExpression(QStringLiteral("\"(checked|problems|record|row|data|name|problem)\"")),
        QRegularExpression(QStringLiteral("\"resolution unknown\"")),
        QRegularExpression(QStringLiteral("barcode-cli( (render|batch|check|printers|print)\\b)?")),
        // A settings field by its name in the database: edt_page_w.
        QRegularExpression(QStringLiteral("[A-Za-z0-9]+_[A-Za-z0-9_]+")),
        QRegularExpression(QStringLiteral("(?<![A-Za-z0-9])--?[A-Za-z][A-Za-z0-9-]*")),
        QRegularExpression(QStringLiteral("[\\x21-\\x7e]*/[\\x21-\\x7e]*")),
        QRegularExpression(QStringLiteral("[A-Za-z0-9_-]*\\.(png|jpe?g|bmp|gif|eps|svg|pcx|pdf|xlsx?|ods|csv|txt|mdb|dll)\\b")),
    };
    // Removes every match of each pattern before looking for words. That is why the parameter is
    // taken by value.
    for (const QRegularExpression& re : removed)
        text.remove(re);
    // A word starts with a letter and runs over letters and digits, so "EAN-13" yields only "EAN"
    // and "13" is never a word.
    static const QRegularExpression word(QStringLiteral("[A-Za-z][A-Za-z0-9]*"));
    static const QRegularExpression lowerPair(QStringLiteral("[a-z]{2}"));
    QStringList found;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured();
        // "Error" has the lower pair "rr", so it counts. "PDF" and "WxH" have none, so they pass.
        // "dpi" and "Ctrl" have a pair but are names.
        if (w.contains(lowerPair) && !kNames.contains(w))
            found << w;
    }
    return found;
}

// ---- The rule itself -----------------------------------------------------------

TEST(CliLanguageRule, FindsEnglishAndPassesNames)
{
    struct Case {
        const char* text;
        bool english;
    };
    // Sentences with English anywhere in them, even after Chinese or a prefix, must be found.
    // Names, options, paths, file names, dimensions such as 400x240, and quoted data must pass.
    const Case cases[] = {
        {"barcode-cli: 2 of 12 records done, no problems", true},
        {"progress 0 / 12 行", true},
        {"EAN-13 cannot carry this data; the run goes on as CODE-128", true},
        {"源码格式有错误，请仔细检查: Error 260: Invalid AI (999)", true},
        {"无法连接打印服务：Host is down", true},
        {"interrupted", true},
        {"barcode-cli: 完成 2 / 12 条记录，2 张图片写入 /tmp/a b/out/，没有问题", false},
        {"条码库拒绝了这条数据（zint 错误 260：Invalid AI (999)）", false},
        {"--ean13-long 取 cut 或 code128；--format 取 png、jpg", false},
        {"用法：barcode-cli render --type INDEX --size WxH -o FILE", false},
        {"第 3 条 “Hello world”：EAN-13 无法容纳此数据，从这条记录起改用 CODE-128", false},
        {"打印完成，已写入 PDF 文件：/tmp/x-Ab/label.pdf。", false},
        {"标签 400x240 像素，203x203 dpi", false},
        {"config.mdb 旁边的 color.dll", false},
        {"设置里保存的打印设置“宽”（edt_page_w）的值“.”不是数字", false},
    };
    // Only whether any word is found is compared. The words found aren't compared.
    for (const Case& c : cases)
        EXPECT_EQ(!englishWords(u(c.text)).isEmpty(), c.english) << c.text;
}

// ---- Every template ------------------------------------------------------------

struct Template {
    // The name is only used in failure messages and compared with the names built from the
    // headers.
    const char* name;   // as the header spells it, with its namespace
    const char* text;
};
// Stringifies the namespace and the constant into "ns::k", the same form the header scan builds,
// and takes the text from bc::ns::k.
#define TEXT(ns, k) Template{#ns "::" #k, bc::ns::k}

// Grouped by header, in the header's namespace. The one entry written by hand holds its text as a
// literal.
const Template kTemplates[] = {
    TEXT(cli_text, kProgramPrefix),
    TEXT(cli_text, kUnknownCommand),
    TEXT(cli_text, kUnknownArgument),
    TEXT(cli_text, kUnknownOption),
    TEXT(cli_text, kMissingValue),
    TEXT(cli_text, kUnexpectedValue),
    TEXT(cli_text, kBadOptions),
    TEXT(cli_text, kCannotReadSettings),
    TEXT(cli_text, kStoredCodeTypeInvalid),
    TEXT(cli_text, kStoredSizeNotANumber),
    TEXT(cli_text, kLabelSizeOutOfRange),
    TEXT(cli_text, kStoredLabelSizeOutOfRange),
    TEXT(cli_text, kCannotWriteFile),
    TEXT(cli_text, kLibraryDidNotStart),
    TEXT(cli_text, kTypeIndexRange),
    TEXT(cli_text, kSizeForm),
    TEXT(cli_text, kOutputNeedsName),
    TEXT(cli_text, kTypeRequired),
    TEXT(cli_text, kDataRequired),
    TEXT(cli_text, kOutputRequired),
    TEXT(cli_text, kOutputRasterOnly),
    TEXT(cli_text, kDesignFieldNotANumber),
    TEXT(cli_text, kChooseOneSource),
    TEXT(cli_text, kFormatValues),
    TEXT(cli_text, kEan13LongValues),
    TEXT(cli_text, kSequenceNeedsQty),
    TEXT(cli_text, kTitlesNeedTxt),
    TEXT(cli_text, kSequenceStartForm),
    TEXT(cli_text, kQtyRange),
    TEXT(cli_text, kTxtNeedsName),
    TEXT(cli_text, kWorkbookSuffix),
    TEXT(cli_text, kWorkbookAnyKind),
    TEXT(cli_text, kCannotReadInput),
    TEXT(cli_text, kNotAFile),
    TEXT(cli_text, kNoSuchFile),
    TEXT(cli_text, kStoredPicTypeInvalid),
    TEXT(cli_text, kOutRequired),
    TEXT(cli_text, kVectorNeedsZint),
    TEXT(cli_text, kZintDidNotStart),
    TEXT(cli_text, kOutcomeZintDidNotStart),
    TEXT(cli_text, kOutcomeLabelNotDrawn),
    TEXT(cli_text, kBatchSummary),
    TEXT(cli_text, kBatchSummaryNoPictures),
    TEXT(cli_text, kWhichRecord),
    TEXT(cli_text, kQuoted),
    TEXT(cli_text, kRecordSwitchedToCode128),
    TEXT(cli_text, kRecordCut),
    TEXT(cli_text, kLabelProblem),
    TEXT(cli_text, kLabelLibraryDidNotStart),
    TEXT(cli_text, kLabelFellBackToCode128),
    TEXT(cli_text, kLabelZintRefused),
    TEXT(cli_text, kProgress),
    TEXT(cli_text, kNoRecords),
    TEXT(cli_text, kAtRecord),
    TEXT(cli_text, kOutcomeInterrupted),
    TEXT(cli_text, kOutcomeBadName),
    TEXT(cli_text, kOutcomeStopped),
    TEXT(cli_text, kOutcomeStoppedBecause),
    TEXT(cli_text, kOutcomeOneProblem),
    TEXT(cli_text, kOutcomeProblems),
    TEXT(cli_text, kOutcomeSeparator),
    TEXT(cli_text, kNoProblems),
    // Standard output's, which scripts read; the rule lets the quoted form
    // of the usage text pass, not the bare words.
    Template{"cli_text::kResolutionUnknownListed", "\"resolution unknown\""},
    TEXT(cli_text, kResolutionUnknown),
    TEXT(cli_text, kResolution),
    TEXT(cli_text, kChooseOnePrintSource),
    TEXT(cli_text, kCopiesRange),
    TEXT(cli_text, kDataNeedsCopies),
    TEXT(cli_text, kPrinterNeedsName),
    TEXT(cli_text, kPdfNeedsName),
    TEXT(cli_text, kPdfPerJobNeedsPdf),
    TEXT(cli_text, kDpiNeedsPdf),
    TEXT(cli_text, kDpiRange),
    TEXT(cli_text, kCheckDpiNeedsPrint),
    TEXT(cli_text, kStartCellRange),
    TEXT(cli_text, kPrintFieldNotANumber),
    TEXT(cli_text, kNoLabelOnPaper),
    TEXT(cli_text, kStartCellNeedsSheets),
    TEXT(cli_text, kStartCellOffSheet),
    TEXT(cli_text, kPdfPerJobFiles),
    TEXT(cli_text, kStoredPrinterNotInstalled),
    TEXT(cli_text, kChooseInstalledPrinter),
    TEXT(cli_text, kCopiesDone),
    TEXT(cli_text, kRecordsDone),
    TEXT(cli_text, kPrintSummary),
    TEXT(cli_text, kWrittenAs),
    TEXT(cli_text, kSentTo),
    TEXT(cli_text, kA4Sheets),
    TEXT(cli_text, kLabelsAStrip),
    TEXT(cli_text, kLabelsOfSize),
    TEXT(cli_text, kPdfWritten),

    TEXT(batch_text, kNoSourceChosen),
    TEXT(batch_text, kSheetTooFewRows),
    TEXT(batch_text, kGenericFailure),
    TEXT(batch_text, kCannotCreateFolder),
    TEXT(batch_text, kEmptyData),
    TEXT(batch_text, kDataCut),
    TEXT(batch_text, kDataPadded),
    TEXT(batch_text, kEmptyName),
    TEXT(batch_text, kNameTooLong),
    TEXT(batch_text, kRecordProblem),
    TEXT(batch_text, kCancelled),
    TEXT(batch_text, kPrintDone),
    TEXT(batch_text, kAllDoneQuestion),
    TEXT(batch_text, kAllDoneStatement),
    TEXT(batch_text, kSwitchedToCode128),
    TEXT(batch_text, kDefaultFolderMissing),
    TEXT(batch_text, kChooseFolderCaption),
    TEXT(batch_text, kBadNamePrefix),
    TEXT(batch_text, kBadNameSuffix),
    TEXT(batch_text, kBadNameLine2),
    TEXT(batch_text, kBadNameLine3),
    TEXT(batch_text, kRowsSuffix),
    TEXT(batch_text, kA4NoVector),
    TEXT(batch_text, kEan13StartTooLong),

    TEXT(print_text, kNoPrinter),
    TEXT(print_text, kPrinterGone),
    TEXT(print_text, kPrinterPaused),
    TEXT(print_text, kPrinterRefused),
    TEXT(print_text, kSpoolerUnreachable),
    TEXT(print_text, kSpoolerNotReached),
    TEXT(print_text, kSpoolerSilent),
    TEXT(print_text, kSpoolerConnectionLost),
    TEXT(print_text, kSpoolerUnreachableForList),
    TEXT(print_text, kPaperTooWide),
    TEXT(print_text, kPaperTooLong),
    TEXT(print_text, kPrintFileFailed),
    TEXT(print_text, kPageSizeNotANumber),

    TEXT(output_text, kPrintingNotAvailable),

    TEXT(zint_text, kLibraryError),
    TEXT(zint_text, kLibraryWarning),
    TEXT(zint_text, kLibrarySaid),
    TEXT(zint_text, kLibraryRefused),
    TEXT(zint_text, kLibraryRefusedSilently),
    TEXT(zint_text, kLibraryRemarked),
    TEXT(zint_text, kProgramRefused),
};

TEST(CliLanguage, EveryMessageTemplateIsChinese)
{
    for (const Template& t : kTemplates) {
        // Lists the offending words, so a failure shows exactly what to reword.
        const QStringList words = englishWords(u(t.text));
        EXPECT_TRUE(words.isEmpty()) << t.name << ": " << words.join(u(", ")).toStdString();
    }
}

// A template added to a header without a line above would go unchecked:
// the table holds every constant the text headers declare.
TEST(CliLanguage, TheTableHoldsEveryTemplateOfTheTextHeaders)
{
    // Each header path is relative to the source tree and paired with the namespace its constants
    // live in.
    const std::pair<const char*, const char*> headers[] = {
        {"cli/CliTexts.h", "cli_text"},     {"batch/BatchTexts.h", "batch_text"},
        {"print/PrintTexts.h", "print_text"}, {"output/OutputTexts.h", "output_text"},
        {"render/ZintTexts.h", "zint_text"},
    };
    QSet<QString> listed;
    for (const Template& t : kTemplates)
        listed << u(t.name);
    // Matches a declaration such as "constexpr char kName[] =": a k-name after constexpr and
    // before "=", with [] allowed in between.
    static const QRegularExpression declared(QStringLiteral("constexpr[^=;]*\\b(k[A-Za-z0-9_]+)\\s*(\\[\\])?\\s*="));
    int seen = 0;
    for (const auto& [path, ns] : headers) {
        // Reads the header's source at test time, so a constant added later is caught without this
        // file changing.
        QFile file(QStringLiteral(BARCODE_SOURCE_DIR "/") + u(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path;
        const QString source = QString::fromUtf8(file.readAll());
        for (auto it = declared.globalMatch(source); it.hasNext();) {
            const QString name = u(ns) + u("::") + it.next().captured(1);
            ++seen;
            // Every declared constant must be in the table.
            EXPECT_TRUE(listed.contains(name)) << name.toStdString() << " is not in the table";
        }
    }
    // Together with the check above, an equal count leaves no room for a table entry that no
    // header declares, unless names repeat.
    EXPECT_EQ(seen, int(std::size(kTemplates)));
}

// The library's English inside our sentence, with its number kept.
TEST(CliLanguage, TheLibrarysWordsAreWrappedWithItsNumber)
{
    using namespace bc::zint_text;
    struct Case {
        QString given;
        QString wrapped;
    };
    // A numbered error or warning becomes "zint 错误/警告 N：detail". An unnumbered "Error:" or bare
    // text becomes "zint：detail". Several lines are joined with "；". Text that is already Chinese
    // comes back unchanged. An empty message gives the plain sentence.
    const Case refused[] = {
        {u("Error 260: Invalid AI (999)"), u("条码库拒绝了这条数据（zint 错误 260：Invalid AI (999)）")},
        {u("Warning 261: AI (01) position 14: Bad checksum '1', expected '5'"),
         u("条码库拒绝了这条数据（zint 警告 261：AI (01) position 14: Bad checksum '1', expected '5'）")},
        {u("Error: something new"), u("条码库拒绝了这条数据（zint：something new）")},
        {u("Invalid input"), u("条码库拒绝了这条数据（zint：Invalid input）")},
        {u("Error 204: one\nError 205: two\n"), u("条码库拒绝了这条数据（zint 错误 204：one；zint 错误 205：two）")},
        {u("数字之间不能有空格"), u("数字之间不能有空格")},
        {QString(), u("条码库拒绝了这条数据")},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(libraryRefused(c.given), c.wrapped) << c.given.toStdString();
        // The wrapped form must pass the word rule, because the rule strips the library's detail
        // inside the wrapper.
        EXPECT_TRUE(englishWords(libraryRefused(c.given)).isEmpty()) << c.given.toStdString();
    }
    // The zint program's refusal is wrapped the same way, in a sentence of its own.
    EXPECT_EQ(programRefused(u("Error 204: Invalid character")),
              u("zint 程序拒绝了这条数据（zint 错误 204：Invalid character）"));
    EXPECT_EQ(libraryRemarked(u("Warning 503: Too much data")), u("条码库提示（zint 警告 503：Too much data）"));
}

// ---- Real runs -------------------------------------------------------------------

struct Said {
    QString what;
    int code = -1;
    // Standard error followed by standard output.
    QString text;   // what it printed for people
};

void expectChinese(const Said& r)
{
    QStringList english;
    // Checked line by line, so a failure shows the line that held each English word.
    for (const QString& line : r.text.split(QLatin1Char('\n'))) {
        if (const QStringList words = englishWords(line); !words.isEmpty())
            english << words.join(u(" ")) + u(" in: ") + line;
    }
    EXPECT_TRUE(english.isEmpty()) << r.what.toStdString() << "\n" << english.join(u("\n")).toStdString();
}

class CliLanguageRuns : public clitest::CliPrintTest {
protected:
    // Standard output is added too, because check prints its findings there.
    Said run(const QString& what, const QStringList& args, const QProcessEnvironment& environment)
    {
        // Standard output too: check prints its findings there.
        const clitest::CliResult r = clitest::runCli(args, environment);
        return {what, r.code, r.err + r.out};
    }
    // Runs with the fixture's environment.
    Said run(const QString& what, const QStringList& args) { return run(what, args, env); }
    QString file(const QString& name) const { return tmp.filePath(name); }
    // A failed open stops only this helper, as gtest asserts do, and the failure is still
    // recorded.
    void write(const QString& name, const QByteArray& content)
    {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
};

TEST_F(CliLanguageRuns, RenderBatchCheckAndTheirRefusalsSpeakChinese)
{
    // A settings database for each code type the runs need.
    auto database = [this](int codeType, const QString& name) {
        design.cb_codetype = codeType;
        const QString path = file(name);
        EXPECT_TRUE(QFile::copy(settings(), path));
        return path;
    };
    const QString db = database(bc::kCode128, QStringLiteral("code128.mdb"));
    const QString ean13 = database(bc::kEan13, QStringLiteral("ean13.mdb"));
    const QString channel = database(bc::kChannelCode, QStringLiteral("channel.mdb"));
    // A valid code, a wrong last digit, letters, 17 digits and an empty line, so one file hits
    // several EAN-13 rules.
    write(QStringLiteral("lines.txt"), "6971234567895\n6971234567891\nABC12\n69712345678951234\n\n");
    write(QStringLiteral("empty.txt"), "");
    // A folder named like the PDF, so printing into that name must fail.
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("taken.pdf")));
    const QString out = file(QStringLiteral("out"));
    const QStringList batch{QStringLiteral("batch"), QStringLiteral("--settings"), db, QStringLiteral("--out"), out};
    const QStringList check{QStringLiteral("check"), QStringLiteral("--settings"), db};
    // Index 2 is the value after "--settings" in both batch and check.
    auto with = [](QStringList args, const QString& database) {
        args[2] = database;
        return args;
    };

    struct Case {
        const char* what;
        QStringList args;
        int code;
        // Empty means the run is only held to its status and to the word rule.
        const char* said;   // a line of it, when there is one to name
    };
    // The statuses used are 0 when all is well, 1 for records with problems, 2 for refused
    // arguments, 3 when output can't be written, 4 for unusable input, and 7 when the print file
    // fails.
    const Case cases[] = {
        {"render", {"render", "--type", "7", "--data", "6971234567895", "-o", file("r.png")}, 0, ""},
        // CHANNEL CODE's largest value is 7742862: the library refuses more.
        {"render the library refuses",
         {"render", "--type", "0", "--data", "7742863", "-o", file("refused.png")},
         1,
         "条码库拒绝了这条数据（zint 错误 "},
        {"render the rules refuse", {"render", "--type", "18", "--data", "ABCDEFG", "-o", file("upce.png")}, 1, ""},
        {"render with a bad option", {"render", "--frobnicate"}, 2, "没有这个选项：--frobnicate"},
        {"render with an option missing its value", {"render", "--type"}, 2, "选项 --type 后面缺少值"},
        {"render without an output", {"render", "--type", "7", "--data", "1"}, 2, "缺少 -o FILE"},
        {"an unknown command", {"frobnicate"}, 2, "barcode-cli: 没有这个命令：“frobnicate”"},
        {"render into a folder that is not there",
         {"render", "--type", "7", "--data", "6971234567895", "-o", file("no-folder/r.png")},
         3,
         "barcode-cli: 无法写入 "},
        {"batch into a file", {"batch", "--settings", db, "--out", file("lines.txt"), "--sequence", "A1", "--qty", "1"},
         3,
         "无法建立文件夹 "},
        {"batch of a sequence", batch + QStringList{"--sequence", "X99", "--qty", "3"}, 0, "没有问题"},
        {"batch the library refuses a record of",
         with(batch, channel) + QStringList{"--sequence", "7742861", "--qty", "3"},
         1,
         "1 个问题，在第 3 条 “7742863”：条码库拒绝了这条数据（zint 错误 "},
        {"batch of a text file with problems", with(batch, ean13) + QStringList{"--txt", file("lines.txt")}, 1,
         "个问题，第一个在第 "},
        {"batch of a text file into SVG pictures that switches to CODE-128",
         with(batch, ean13) + QStringList{"--txt", file("lines.txt"), "--format", "svg", "--ean13-long", "code128"},
         1,
         "从这条记录起改用 CODE-128"},
        {"batch of an empty file", batch + QStringList{"--txt", file("empty.txt")}, 4, ""},
        {"batch of a missing file", batch + QStringList{"--txt", file("missing.txt")}, 4, "文件不存在"},
        {"batch with two sources", batch + QStringList{"--txt", file("lines.txt"), "--sequence", "A1"}, 2, ""},
        {"check", with(check, ean13) + QStringList{"--txt", file("lines.txt")}, 1, "发现"},
        {"check of a sequence the library refuses",
         with(check, channel) + QStringList{"--sequence", "7742861", "--qty", "3"},
         1,
         "条码库拒绝了这条数据（zint 错误 "},
        {"check of an empty file", check + QStringList{"--txt", file("empty.txt")}, 4, ""},
        {"print into a PDF whose name a folder holds",
         {"print", "--settings", db, "--copies", "1", "--pdf", file("taken.pdf")},
         7,
         "无法生成打印文件，标签没有打印："},
    };
    for (const Case& c : cases) {
        const Said r = run(u(c.what), c.args);
        EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.text.toStdString();
        // A run that fails must always say something.
        EXPECT_FALSE(r.text.isEmpty() && c.code != 0) << c.what << " said nothing";
        if (*c.said) {
            EXPECT_TRUE(r.text.contains(u(c.said))) << c.what << "\n" << r.text.toStdString();
        }
        expectChinese(r);
    }
}

TEST_F(CliLanguageRuns, EveryUsageTextIsChinese)
{
    // The empty command asks for the top-level help.
    for (const char* command : {"", "render", "batch", "check", "printers", "print"}) {
        QStringList args;
        if (*command)
            args << u(command);
        args << QStringLiteral("--help");
        QProcess p;
        p.start(bctest::cliProgram(), args);
        ASSERT_TRUE(p.waitForFinished(60000));
        const Said r{args.join(QLatin1Char(' ')), p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
        EXPECT_EQ(r.code, 0) << command;
        // Every usage text starts with the same Chinese word for usage.
        EXPECT_TRUE(r.text.startsWith(u("用法："))) << command;
        expectChinese(r);
    }
}

TEST_F(CliLanguageRuns, PrintIntoAPdfNamesTheFileItWrote)
{
    design.cb_codetype = bc::kCode128;
    write(QStringLiteral("codes.txt"), "P-1\nP-2\n");
    const QString one = file(QStringLiteral("copies.pdf"));
    const QString batch = file(QStringLiteral("batch.pdf"));
    const Said copies = run(u("print --copies into a PDF"), {"print", "--settings", settings(), "--copies", "2", "--pdf", one});
    const Said records =
        run(u("print a text file into a PDF"), {"print", "--settings", settings(), "--txt", file("codes.txt"), "--pdf", batch});
    // Both runs must finish, leave their PDF and name it in the message. They must not use the
    // sentence about sending labels to a printer.
    for (const auto& [r, pdf] : {std::pair{copies, one}, std::pair{records, batch}}) {
        EXPECT_EQ(r.code, 0) << r.text.toStdString();
        EXPECT_TRUE(QFile::exists(pdf));
        EXPECT_TRUE(r.text.contains(u("打印完成，已写入 PDF 文件：") + pdf + u("。"))) << r.text.toStdString();
        EXPECT_FALSE(r.text.contains(u(bc::batch_text::kPrintDone))) << "nothing went to a printer\n"
                                                                     << r.text.toStdString();
        expectChinese(r);
    }
}

// No spooler at all: named by its socket, and told apart from one without
// printers (exit 6) by its exit status.
TEST_F(CliLanguageRuns, AMissingSpoolerIsNamedByItsSocket)
{
    const QString socket = file(QStringLiteral("no-such-dir/cups.sock"));
    // Points the spooler at a socket inside a folder that doesn't exist.
    env.insert(QStringLiteral("CUPS_SERVER"), socket);
    const Said listed = run(u("printers"), {"printers"});
    // The status is 7 for an unreachable spooler, not 6, which is for a spooler without printers.
    EXPECT_EQ(listed.code, 7);
    EXPECT_EQ(listed.text.toStdString(), u("无法连接打印服务（%1），无法列出打印机。\n").arg(socket).toStdString());
    expectChinese(listed);

    // With a printer named, the message also names the printer that got no labels.
    const Said printed = run(u("print"), {"print", "--settings", settings(), "--printer", "Label203", "--copies", "1"});
    EXPECT_EQ(printed.code, 7);
    EXPECT_TRUE(printed.text.contains(u("无法连接打印服务（%1），标签没有打印（打印机“Label203”）").arg(socket)))
        << printed.text.toStdString();
    expectChinese(printed);

    // No printer stored or asked for: there is none to name.
    print.cb_printers.clear();
    // With no printer stored or given, the message falls back to the one about listing printers.
    const Said unnamed = run(u("print without a printer"), {"print", "--settings", settings(), "--copies", "1"});
    EXPECT_EQ(unnamed.code, 7);
    EXPECT_TRUE(unnamed.text.contains(u("无法连接打印服务（%1），无法列出打印机。").arg(socket))) << unnamed.text.toStdString();
    expectChinese(unnamed);
}

} // namespace
