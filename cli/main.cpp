// barcode-cli: the headless front door to the label composer, for scripts,
// tests and benchmarks.

#include "CodeType.h"
#include "Composer.h"
#include "ImageWriter.h"
#include "LabelSettings.h"
#include "LabelSettingsRow.h"
#include "SettingsStore.h"
#include "SymbologyTable.h"
#include "TextUtil.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

enum ExitCode { kOk = 0, kRejected = 1, kBadArguments = 2, kWriteFailed = 3 };

const char* const kUsage =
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

void printErr(const QString& s)
{
    std::fputs(s.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}

int usageError(const QString& why)
{
    printErr(QStringLiteral("barcode-cli: ") + why);
    std::fputs(kUsage, stderr);
    return kBadArguments;
}

struct RenderArgs {
    int type = bc::kEan13;
    QString data;
    std::optional<QString> settings; // settings database to take the design from
    bool typeGiven = false;          // with --settings, --type and --data are optional
    bool dataGiven = false;
    std::optional<QString> title;
    std::optional<QSize> size;
    QString output;
};

int picTypeForFile(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("png"))
        return 0;
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return 1;
    if (ext == QLatin1String("bmp"))
        return 2;
    if (ext == QLatin1String("gif"))
        return 3;
    return -1;
}

// Returns an error text, or nothing when the arguments are complete.
std::optional<QString> parseRender(const QStringList& args, RenderArgs& out)
{
    bool haveType = false, haveData = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args.at(++i);
        };
        if (a == QLatin1String("--type")) {
            const auto v = value();
            bool ok = false;
            const int t = v ? v->toInt(&ok) : -1;
            if (!ok || !bc::validCodeIndex(t))
                return QStringLiteral("--type takes a code type index from 0 to 18");
            out.type = t;
            haveType = true;
        } else if (a == QLatin1String("--data")) {
            const auto v = value();
            if (!v)
                return QStringLiteral("--data needs a text");
            out.data = *v;
            haveData = true;
        } else if (a == QLatin1String("--title")) {
            const auto v = value();
            if (!v)
                return QStringLiteral("--title needs a text");
            out.title = *v;
        } else if (a == QLatin1String("--size")) {
            const auto v = value();
            static const QRegularExpression re(QStringLiteral("^(\\d{1,9})[xX](\\d{1,9})$"));
            const auto m = v ? re.match(*v) : QRegularExpressionMatch();
            if (!m.hasMatch())
                return QStringLiteral("--size takes WIDTHxHEIGHT in pixels, for example 1200x720");
            out.size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
        } else if (a == QLatin1String("--settings")) {
            // The file name may be left out: the program's own database.
            if (i + 1 < args.size() && !args.at(i + 1).startsWith(QLatin1Char('-')))
                out.settings = args.at(++i);
            else
                out.settings = bc::configPathIn(QCoreApplication::applicationDirPath());
        } else if (a == QLatin1String("-o") || a == QLatin1String("--output")) {
            const auto v = value();
            if (!v || v->isEmpty())
                return QStringLiteral("-o needs a file name");
            out.output = *v;
        } else {
            return QStringLiteral("unknown argument: ") + a;
        }
    }
    if (!haveType && !out.settings)
        return QStringLiteral("--type is required");
    if (!haveData && !out.settings)
        return QStringLiteral("--data is required");
    out.typeGiven = haveType;
    out.dataGiven = haveData;
    if (out.output.isEmpty())
        return QStringLiteral("-o FILE is required");
    if (picTypeForFile(out.output) < 0)
        return QStringLiteral("the output file must end in .png, .jpg, .bmp or .gif");
    return std::nullopt;
}

int render(const QStringList& args)
{
    RenderArgs ra;
    if (const auto err = parseRender(args, ra))
        return usageError(*err);

    bc::LabelSettings s;
    if (ra.settings) {
        const bc::LoadResult loaded = bc::loadSettings(*ra.settings);
        if (loaded.outcome != bc::LoadOutcome::Read)
            return usageError(QStringLiteral("cannot read the settings in ") + *ra.settings);
        s = bc::labelSettingsFromRow(loaded.values);
        if (!ra.typeGiven)
            ra.type = s.cb_codetype;
        if (!bc::validCodeIndex(ra.type))
            return usageError(QStringLiteral("the stored code type is not one of 0 to 18"));
        if (!ra.dataGiven)
            ra.data = s.memo1;
        // Empty sizes get the defaults the window's render commands give them.
        if (s.edt_w.trimmed().isEmpty())
            s.edt_w = QStringLiteral("500");
        if (s.edt_h.trimmed().isEmpty())
            s.edt_h = QStringLiteral("200");
    }
    s.cb_codetype = ra.type;
    // Every rendering applies the code type first, as the window does.
    const bc::CodeTypeApplication applied = bc::applyCodeType(ra.type, ra.data);
    if (!applied.message.isEmpty())
        printErr(QStringLiteral("barcode-cli: ") + applied.message);
    s.cb_codetype = applied.selectedIndex;
    s.memo1 = applied.data;
    if (ra.title)
        s.edt_note = *ra.title;

    int w = 0, h = 0;
    if (ra.size) {
        w = ra.size->width();
        h = ra.size->height();
    } else if (!bc::parseWholeNumber(s.edt_w, &w) || !bc::parseWholeNumber(s.edt_h, &h)) {
        return usageError(QStringLiteral("the stored image size is not a whole number"));
    }

    bc::Composer composer;
    const bc::ComposeResult r =
        composer.compose(s, applied.symbology, w, h, bc::trimControl(s.memo1), s.edt_note);
    switch (r.status) {
    case bc::ComposeResult::Status::Ok:
        break;
    case bc::ComposeResult::Status::BadSize:
        return usageError(QStringLiteral("label size %1x%2 is out of range (at most %3 pixels a side, %4 pixels in all)")
                              .arg(w).arg(h).arg(bc::kMaxLabelSide).arg(bc::kMaxLabelPixels));
    case bc::ComposeResult::Status::BadNumber:
        return usageError(QStringLiteral("the design field %1 is not a whole number").arg(r.badField));
    case bc::ComposeResult::Status::NoSymbol:
        printErr(QStringLiteral("barcode-cli: the barcode library could not start"));
        return kRejected;
    }

    const int picType = picTypeForFile(ra.output);
    const QFileInfo out(ra.output);
    const QString base = out.path() + QLatin1Char('/') + out.completeBaseName();
    QString writeError;
    // The writer appends the canonical extension; ".jpeg" is written as given.
    const bool written = out.suffix().toLower() == QLatin1String("jpeg")
        ? composer.label().save(ra.output, "JPG")
        : bc::writeRasterImage(composer.label(), base, picType, &writeError);
    if (!written) {
        printErr(QStringLiteral("barcode-cli: cannot write %1: %2").arg(ra.output, writeError));
        return kWriteFailed;
    }
    if (r.encodeFailed) {
        printErr(r.errorLine + QStringLiteral(": ") + r.libraryMessage);
        printErr(r.previewHint);
        return kRejected;
    }
    if (!r.libraryMessage.isEmpty())
        printErr(QStringLiteral("barcode-cli: ") + r.libraryMessage);
    return kOk;
}

} // namespace

int main(int argc, char** argv)
{
    // A command-line program never needs a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        std::fputs(kUsage, args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? kBadArguments : kOk;
    }
    const QString command = args.takeFirst();
    if (command == QLatin1String("render")) {
        if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
            std::fputs(kUsage, stdout);
            return kOk;
        }
        return render(args);
    }
    return usageError(QStringLiteral("unknown command: ") + command);
}
