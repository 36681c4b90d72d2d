// barcode-cli render: one label picture, from options or a stored design.

#include "CliBatchDesign.h"
#include "CliCommands.h"
#include "CliExitCodes.h"
#include "CliOutput.h"
#include "CliRunOptions.h"
#include "CliSettings.h"
#include "CliTexts.h"

#include "CodeType.h"
#include "Composer.h"
#include "ImageWriter.h"
#include "LabelSettings.h"
#include "SymbologyTable.h"
#include "TextUtil.h"
#include "ZintTexts.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

namespace bc::cli {

// Covers both forms of the command. Without --settings, --type, --data and -o are required; with
// it, only -o is.
const char* const kRenderUsage =
    "用法：barcode-cli render --type INDEX --data TEXT [--title TEXT] [--size WxH] -o FILE\n"
    "      barcode-cli render --settings [DB] [--type INDEX] [--data TEXT] [--title TEXT]\n"
    "                         [--size WxH] -o FILE\n"
    "\n"
    "  --type INDEX   条码类型，0 到 18，按程序条码类型列表的顺序\n"
    "                 （7 = EAN-13，4 = CODE-128，16 = PDF417，……）\n"
    "  --data TEXT    要编码的数据\n"
    "  --title TEXT   标题行（默认：设计里的示例标题）\n"
    "  --size WxH     标签尺寸，单位像素（默认 1200x720）\n"
    "  -o FILE        输出文件：.png、.jpg、.bmp 或 .gif\n"
    "  --settings DB  从设置数据库取设计、条码类型、数据和尺寸（默认 DB：\n"
    "                 barcode-cli 旁边的 config.mdb）；条码颜色取自 DB 旁边的\n"
    "                 color.dll（如有）；上面的选项仍然优先\n"
    "\n"
    "图片里条码的每个模块至少 1 像素、条码至少 10 像素高；放不下这样的条码时，\n"
    "写出没有条码的标签，消息说明标签要多宽（或多高）才放得下。\n"
    "\n"
    "退出状态：0 已写入，1 编码器拒绝了数据或标签放不下能扫描的条码（标签仍写出，\n"
    "没有条码），2 参数有误，3 文件无法写入\n";

namespace {

// The parsed command line. typeGiven and dataGiven record whether the user set type and data, so
// that these override the stored design instead of being replaced by it.
struct RenderArgs {
    int type = kEan13;
    QString data;
    std::optional<QString> settings; // settings database to take the design from
    bool typeGiven = false;          // with --settings, --type and --data are optional
    bool dataGiven = false;
    std::optional<QString> title;
    std::optional<QSize> size;
    QString output;
};

// Raster formats only: the vector ones come from the zint program, which
// writes the symbol without the label around it.
int rasterPicTypeForFile(const QString& path)
{
    const int t = picTypeForSuffix(QFileInfo(path).suffix());
    return isVectorPicType(t) ? -1 : t;
}

// Returns an error text, or nothing when the arguments are complete.
std::optional<QString> parseRender(const QStringList& args, RenderArgs& out)
{
    QCommandLineParser p;
    const QCommandLineOption type(QStringLiteral("type"), {}, QStringLiteral("INDEX"));
    const QCommandLineOption data(QStringLiteral("data"), {}, QStringLiteral("TEXT"));
    const QCommandLineOption title(QStringLiteral("title"), {}, QStringLiteral("TEXT"));
    const QCommandLineOption size(QStringLiteral("size"), {}, QStringLiteral("WxH"));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")}, {}, QStringLiteral("FILE"));
    const QCommandLineOption settings(QStringLiteral("settings"), {}, QStringLiteral("DB"));
    p.addOptions({type, data, title, size, output, settings});
    const QStringList withDb = withSettingsDatabase(
        args, {QStringLiteral("--type"), QStringLiteral("--data"), QStringLiteral("--title"),
               QStringLiteral("--size"), QStringLiteral("-o"), QStringLiteral("--output")});
    // QCommandLineParser treats the first entry as the program name, so a fixed name is put in
    // front of the arguments.
    if (!p.parse(QStringList{QStringLiteral("barcode-cli render")} + withDb))
        return parserError(p);
    if (!p.positionalArguments().isEmpty())
        return u(cli_text::kUnknownArgument).arg(p.positionalArguments().constFirst());

    // A type that is not a number and one that fails validCodeIndex get the same message.
    if (p.isSet(type)) {
        bool ok = false;
        const int t = p.value(type).toInt(&ok);
        if (!ok || !validCodeIndex(t))
            return u(cli_text::kTypeIndexRange);
        out.type = t;
        out.typeGiven = true;
    }
    if (p.isSet(data)) {
        out.data = p.value(data);
        out.dataGiven = true;
    }
    if (p.isSet(title))
        out.title = p.value(title);
    if (p.isSet(size)) {
        // Each side has 1 to 9 digits, so any match fits in an int: "1200x720" and "1200X720"
        // match, "1200 x 720" and "-5x10" do not. "0x0" also passes here; the size range is
        // checked later by the composer, which reports BadSize.
        static const QRegularExpression re(QStringLiteral("^(\\d{1,9})[xX](\\d{1,9})$"));
        const QRegularExpressionMatch m = re.match(p.value(size));
        if (!m.hasMatch())
            return u(cli_text::kSizeForm);
        out.size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
    }
    if (p.isSet(settings))
        out.settings = p.value(settings);
    // An -o option with an empty value is refused here, so an empty output below can only mean -o
    // was never given.
    if (p.isSet(output)) {
        out.output = p.value(output);
        if (out.output.isEmpty())
            return u(cli_text::kOutputNeedsName);
    }

    // With --settings, a missing type or missing data is taken from the design later, in
    // runRender.
    if (!out.typeGiven && !out.settings)
        return u(cli_text::kTypeRequired);
    if (!out.dataGiven && !out.settings)
        return u(cli_text::kDataRequired);
    if (out.output.isEmpty())
        return u(cli_text::kOutputRequired);
    // Checked after the missing-output case, so an absent -o gets its own message. A suffix that
    // maps to a vector picture type is refused.
    if (rasterPicTypeForFile(out.output) < 0)
        return u(cli_text::kOutputRasterOnly);
    return std::nullopt;
}

int usage(const QString& why) { return usageError(why, kRenderUsage); }

// The label into the file -o names; false after saying why it could not be.
bool writeLabel(const QImage& label, const QString& output)
{
    const int picType = rasterPicTypeForFile(output);
    const QFileInfo out(output);
    // base is the output path without its last suffix: "out/a.b.png" gives "out/a.b", since
    // completeBaseName keeps the inner dots.
    const QString base = out.path() + QLatin1Char('/') + out.completeBaseName();
    QString writeError;
    // The writer appends the canonical extension; ".jpeg" is written as given.
    const bool written = out.suffix().toLower() == QLatin1String("jpeg")
        ? writeJpeg(label, output, &writeError)
        : writeRasterImage(label, base, picType, &writeError);
    // The reason is printed here, so the caller only returns kWriteFailed.
    if (!written)
        printErr(u(cli_text::kCannotWriteFile).arg(output, writeError));
    return written;
}

} // namespace

int runRender(const QStringList& args)
{
    RenderArgs ra;
    if (const auto err = parseRender(args, ra))
        return usage(*err);

    LabelSettings s;
    if (ra.settings) {
        QString error;
        // A design that cannot be loaded is reported as a usage error, so nothing is written.
        if (!loadDesign(*ra.settings, &s, &error))
            return usage(error);
        // The stored design's bar colour is color.dll beside the database,
        // as batch and print take it.
        applyStoredBarColor(s, *ra.settings);
        // Options given on the command line win over the stored design; only the missing ones come
        // from it.
        if (!ra.typeGiven)
            ra.type = s.cb_codetype;
        // parseRender checked only a --type index, so a code type taken from the database is
        // validated here.
        if (!validCodeIndex(ra.type))
            return usage(u(cli_text::kStoredCodeTypeInvalid));
        if (!ra.dataGiven)
            ra.data = s.memo1;
        // Empty sizes get the defaults the window's render commands give them.
        if (s.edt_w.trimmed().isEmpty())
            s.edt_w = QString::fromLatin1(kImageWidthWhenEmpty);
        if (s.edt_h.trimmed().isEmpty())
            s.edt_h = QString::fromLatin1(kImageHeightWhenEmpty);
    }
    s.cb_codetype = ra.type;
    // Every rendering applies the code type first, as the window does.
    const CodeTypeApplication applied = applyCodeType(ra.type, ra.data);
    // applyCodeType may change the index and the data. Its message is a remark only, and the run
    // goes on with applied.selectedIndex and applied.data.
    if (!applied.message.isEmpty())
        printErr(u(cli_text::kProgramPrefix) + applied.message);
    s.cb_codetype = applied.selectedIndex;
    s.memo1 = applied.data;
    if (ra.title)
        s.edt_note = *ra.title;

    // --size, when given, replaces the design's edt_w and edt_h, so only stored sizes need to
    // parse as whole numbers.
    int w = 0, h = 0;
    if (ra.size) {
        w = ra.size->width();
        h = ra.size->height();
    } else if (!parseWholeNumber(s.edt_w, &w) || !parseWholeNumber(s.edt_h, &h)) {
        return usage(u(cli_text::kStoredSizeNotANumber));
    }

    Composer composer;
    // The data passes through trimControl before encoding, while s.memo1 keeps applyCodeType's
    // form.
    const ComposeResult r = composer.compose(s, applied.symbology, w, h, trimControl(s.memo1), s.edt_note);
    // BadSize and BadNumber end as usage errors, and NoSymbol as a rejection. In all three cases
    // no file is written.
    switch (r.status) {
    case ComposeResult::Status::Ok:
        break;
    case ComposeResult::Status::BadSize:
        // When labelSizeRefusal gives no text, the usage error is shown with an empty reason.
        return usage(labelSizeRefusal(w, h, cli_text::kLabelSizeOutOfRange).value_or(QString()));
    case ComposeResult::Status::BadNumber:
        return usage(u(cli_text::kDesignFieldNotANumber).arg(r.badField));
    case ComposeResult::Status::NoSymbol:
        printErr(u(cli_text::kLibraryDidNotStart));
        return kRejected;
    }

    // The label is written before noRoom and encodeFailed are checked, so in those cases the file
    // still exists, without a symbol, and the status is kRejected.
    if (!writeLabel(composer.label(), ra.output))
        return kWriteFailed;
    // A picture without room for a symbol that scans is written without
    // one, as data the library refuses is, and named in its own words.
    if (r.noRoom) {
        printErr(u(cli_text::kProgramPrefix) + r.roomMessage);
        return kRejected;
    }
    if (r.encodeFailed) {
        printErr(u(cli_text::kProgramPrefix) + r.errorLine + QStringLiteral("：")
                 + zint_text::libraryRefused(r.libraryMessage));
        printErr(u(cli_text::kProgramPrefix) + r.previewHint);
        return kRejected;
    }
    // A library remark on successful encoding is printed, but the run still ends with kOk.
    if (!r.libraryMessage.isEmpty())
        printErr(u(cli_text::kProgramPrefix) + zint_text::libraryRemarked(r.libraryMessage));
    return kOk;
}

} // namespace bc::cli
