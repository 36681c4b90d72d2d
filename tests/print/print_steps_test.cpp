// The print step and the sheet step over a recording printer: which labels
// end up in which strip or sheet, when a strip or sheet goes out, what paper
// and position the printer is given, and how a missing or failing printer
// ends a job. Real printouts are in print_spooler_test.cpp.

#include "PrintSteps.h"
#include "RecordingPrinterBackend.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

using bc::PrintJobState;
using bc::PrintSettings;
using bc::PrintStep;
using bc::RecordingPrinterBackend;

const QSize kLabel(40, 24);

// Label n is a flat colour of its own, so a cell tells which label it got.
QColor labelColour(int n) { return QColor::fromHsv((n * 47) % 360, 200, 180); }

QImage label(int n)
{
    QImage image(kLabel, QImage::Format_RGB32);
    image.fill(labelColour(n));
    return image;
}

// The label number found at the centre of `cell`; 0 for white, -1 for
// anything else.
int labelAt(const QImage& image, const QRect& cell)
{
    const QRgb c = image.pixel(cell.center());
    if (c == qRgb(255, 255, 255))
        return 0;
    for (int n = 1; n < 100; ++n) {
        if (c == labelColour(n).rgb())
            return n;
    }
    return -1;
}

PrintSettings rollSettings(int columns)
{
    PrintSettings s;
    s.cb_printers = QStringLiteral("Roll");
    s.strip_columns = columns;
    s.label_w_mm = 50;
    s.label_h_mm = 30;
    return s;
}

PrintSettings sheetSettings(int rows, int cols)
{
    PrintSettings s;
    s.cb_printers = QStringLiteral("Roll");
    s.a4_mode = true;
    s.sheet_rows = rows;
    s.sheet_cols = cols;
    return s;
}

struct Printer : RecordingPrinterBackend {
    Printer() { installed = {QStringLiteral("Roll"), QStringLiteral("Office")}; }
};

// Prints `count` labels as a single print with copies does: the last one
// flagged.
std::vector<PrintStep> printCopies(PrintJobState& job, const PrintSettings& s, Printer& printer, int count,
                                   int firstLabel = 1)
{
    std::vector<PrintStep> steps;
    for (int i = 0; i < count; ++i)
        steps.push_back(bc::PrintLabel(job, s, printer, label(firstLabel + i), {}, i == count - 1));
    return steps;
}

std::vector<int> stripLabels(const QImage& strip, int columns)
{
    std::vector<int> found;
    for (int c = 0; c < columns; ++c)
        found.push_back(labelAt(strip, QRect(c * kLabel.width(), 0, kLabel.width(), kLabel.height())));
    return found;
}

TEST(PrintStepsTest, StripsGoOutWhenFullAndAtTheLastLabelWithBlankColumnsAfterIt)
{
    struct Case {
        const char* what;
        int columns, copies;
        std::vector<std::vector<int>> strips;   // label per column of each document
    };
    const Case cases[] = {
        {"3 copies in 2 columns", 2, 3, {{1, 2}, {3, 0}}},
        {"1 copy in 3 columns", 3, 1, {{1, 0, 0}}},
        {"4 copies in 4 columns", 4, 4, {{1, 2, 3, 4}}},
        {"5 copies in 1 column", 1, 5, {{1}, {2}, {3}, {4}, {5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Printer printer;
        PrintJobState job;
        const PrintSettings s = rollSettings(c.columns);
        bc::beginStripJob(job, s, kLabel);
        const std::vector<PrintStep> steps = printCopies(job, s, printer, c.copies);

        ASSERT_EQ(printer.documents.size(), qsizetype(c.strips.size()));
        for (size_t d = 0; d < c.strips.size(); ++d) {
            const auto& doc = printer.documents[qsizetype(d)];
            EXPECT_EQ(doc.image.size(), QSize(kLabel.width() * c.columns, kLabel.height()));
            EXPECT_EQ(stripLabels(doc.image, c.columns), c.strips[d]) << "document " << d + 1;
            EXPECT_EQ(doc.printer, "Roll");
        }
        // Every label but those completing a strip only waits in the strip.
        int printed = 0;
        for (const PrintStep& step : steps) {
            EXPECT_TRUE(step.outcome == PrintStep::Kept || step.outcome == PrintStep::Printed);
            if (step.outcome == PrintStep::Printed) {
                ++printed;
                EXPECT_EQ(step.pauseMs, 2000);   // 30 rows per minute
            } else {
                EXPECT_EQ(step.pauseMs, 0);
            }
        }
        EXPECT_EQ(printed, int(c.strips.size()));
    }
}

TEST(PrintStepsTest, ANewJobStartsWithAnEmptyStrip)
{
    Printer printer;
    PrintJobState job;
    const PrintSettings s = rollSettings(2);
    bc::beginStripJob(job, s, kLabel);
    printCopies(job, s, printer, 1, 1);
    bc::beginStripJob(job, s, kLabel);
    printCopies(job, s, printer, 1, 7);
    ASSERT_EQ(printer.documents.size(), 2);
    EXPECT_EQ(stripLabels(printer.documents[1].image, 2), (std::vector<int>{7, 0}));

    // A job that stopped early (cancelled after copy 2 of 5 in 3 columns)
    // leaves its strip unsent, and the next job does not send it either.
    printer.documents.clear();
    const PrintSettings three = rollSettings(3);
    bc::beginStripJob(job, three, kLabel);
    bc::PrintLabel(job, three, printer, label(1), {}, false);
    bc::PrintLabel(job, three, printer, label(2), {}, false);
    EXPECT_TRUE(printer.documents.isEmpty());
    bc::beginStripJob(job, three, kLabel);
    printCopies(job, three, printer, 1, 9);
    ASSERT_EQ(printer.documents.size(), 1);
    EXPECT_EQ(stripLabels(printer.documents[0].image, 3), (std::vector<int>{9, 0, 0}));
}

TEST(PrintStepsTest, EachStripSetsUpTheChosenPrinterWithItsPaperAndPosition)
{
    Printer printer;
    printer.resolutions[QStringLiteral("Roll")] = {203, 203};
    printer.fixedPhysicalPage = QSize(812, 1218);
    PrintSettings s = rollSettings(2);
    s.margin_left_mm = 2;
    s.margin_right_mm = 2;
    s.margin_top_mm = 1;
    s.margin_bottom_mm = 1;
    s.cb_centerPrinterV = false;
    s.rows_per_minute = 120;
    PrintJobState job;
    bc::beginStripJob(job, s, kLabel);
    const std::vector<PrintStep> steps = printCopies(job, s, printer, 2);

    EXPECT_EQ(printer.selections, QStringList{"Roll"});
    ASSERT_EQ(printer.papers.size(), 1);
    EXPECT_EQ(printer.papers[0], (bc::PaperTenths{1040, 320}));
    ASSERT_EQ(printer.documents.size(), 1);
    // 104 mm = 831.2 dots on 812: too wide to centre, so the left margin
    // (15.98 dots); the top margin (7.99 dots) with vertical centring off.
    EXPECT_EQ(printer.documents[0].dots, QPoint(16, 8));
    EXPECT_EQ(steps.back().pauseMs, 500);
}

TEST(PrintStepsTest, UnequalResolutionsSendTheStripStretchedAcross)
{
    Printer printer;
    printer.resolutions[QStringLiteral("Roll")] = {600, 300};
    PrintSettings s = rollSettings(2);
    s.dpi_x = 600;
    s.dpi_y = 300;
    s.dpi_ratio = 2.0;
    PrintJobState job;
    bc::beginStripJob(job, s, kLabel);
    printCopies(job, s, printer, 2);
    ASSERT_EQ(printer.documents.size(), 1);
    const QImage sent = printer.documents[0].image;
    EXPECT_EQ(sent.size(), QSize(kLabel.width() * 4, kLabel.height()));
    EXPECT_EQ(labelAt(sent, QRect(0, 0, 80, 24)), 1);
    EXPECT_EQ(labelAt(sent, QRect(80, 0, 80, 24)), 2);
    // The strip itself keeps its size for the next labels.
    EXPECT_EQ(job.print_image.size(), QSize(80, 24));
}

TEST(PrintStepsTest, WithoutAnyPrinterEveryLabelIsReportedAndNothingIsKept)
{
    Printer printer;
    printer.installed.clear();
    const PrintSettings s = rollSettings(2);
    PrintJobState job;
    bc::beginStripJob(job, s, kLabel);
    const std::vector<PrintStep> steps = printCopies(job, s, printer, 3);
    for (const PrintStep& step : steps) {
        EXPECT_EQ(step.outcome, PrintStep::NoPrinter);
        EXPECT_EQ(step.message, QStringLiteral("没有找到打印机！"));
    }
    EXPECT_EQ(job.strip_column, 0);
    EXPECT_TRUE(printer.documents.isEmpty());

    // Sheet mode alike: the sheet is not filled.
    PrintSettings a4 = sheetSettings(2, 2);
    bc::beginSheetJob(job, a4, kLabel);
    EXPECT_EQ(bc::PrintLabel(job, a4, printer, label(1), QStringLiteral("x"), true).outcome, PrintStep::NoPrinter);
    EXPECT_EQ(job.sheet_col, 0);
}

TEST(PrintStepsTest, APrinterThatIsGoneOrFailsEndsTheJobWithItsReason)
{
    struct Case {
        const char* what;
        bool sheet;
        QString chosen;
        QString failWith;
        QString message;
    };
    const Case cases[] = {
        {"roll, printer removed since the settings", false, QStringLiteral("Gone"), {},
         QStringLiteral("找不到打印机“Gone”，标签没有打印。请在“打印设置”里重新选择打印机。")},
        {"sheet, printer removed since the settings", true, QStringLiteral("Gone"), {},
         QStringLiteral("找不到打印机“Gone”，标签没有打印。请在“打印设置”里重新选择打印机。")},
        {"roll, spooler refuses", false, QStringLiteral("Roll"), QStringLiteral("refused"), QStringLiteral("refused")},
        {"sheet, spooler refuses", true, QStringLiteral("Roll"), QStringLiteral("refused"), QStringLiteral("refused")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Printer printer;
        printer.failWith = c.failWith;
        PrintSettings s = c.sheet ? sheetSettings(1, 2) : rollSettings(2);
        s.cb_printers = c.chosen;
        PrintJobState job;
        if (c.sheet) {
            bc::setSheetStart(job, 1, 1);
            bc::beginSheetJob(job, s, kLabel);
        } else {
            bc::beginStripJob(job, s, kLabel);
        }
        EXPECT_EQ(bc::PrintLabel(job, s, printer, label(1), {}, false).outcome, PrintStep::Kept);
        const PrintStep step = bc::PrintLabel(job, s, printer, label(2), {}, true);
        EXPECT_EQ(step.outcome, PrintStep::Failed);
        EXPECT_EQ(step.message, c.message);
        EXPECT_EQ(step.pauseMs, 0);
        EXPECT_TRUE(printer.documents.isEmpty());
        // Nothing falls back to another printer.
        EXPECT_EQ(printer.currentPrinter(), c.failWith.isEmpty() ? QString() : QStringLiteral("Roll"));
    }
}

std::vector<std::vector<int>> sheetLabels(const QImage& image, int rows, int cols)
{
    std::vector<std::vector<int>> grid(size_t(rows), std::vector<int>(size_t(cols), 0));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c)
            grid[size_t(r)][size_t(c)] =
                labelAt(image, QRect(c * kLabel.width(), r * kLabel.height(), kLabel.width(), kLabel.height()));
    }
    return grid;
}

TEST(PrintStepsTest, SheetStartedInTheMiddlePrintsWhenFullThenTheLastLabelAlone)
{
    Printer printer;
    printer.resolutions[QStringLiteral("Roll")] = {300, 300};
    PrintSettings s = sheetSettings(3, 2);
    s.margin_left_mm = 5;
    s.margin_top_mm = 8;
    s.dpi_ratio = 1.0;
    PrintJobState job;
    bc::setSheetStart(job, 2, 2);
    bc::beginSheetJob(job, s, kLabel);

    std::vector<PrintStep::Outcome> outcomes;
    for (int n = 1; n <= 4; ++n)
        outcomes.push_back(bc::PrintLabel(job, s, printer, label(n), QStringLiteral("/out/L%1").arg(n), n == 4).outcome);
    EXPECT_EQ(outcomes, (std::vector<PrintStep::Outcome>{PrintStep::Kept, PrintStep::Kept, PrintStep::Printed,
                                                         PrintStep::Printed}));
    ASSERT_EQ(printer.documents.size(), 2);
    EXPECT_EQ(sheetLabels(printer.documents[0].image, 3, 2),
              (std::vector<std::vector<int>>{{0, 0}, {0, 1}, {2, 3}}));
    EXPECT_EQ(sheetLabels(printer.documents[1].image, 3, 2),
              (std::vector<std::vector<int>>{{4, 0}, {0, 0}, {0, 0}}));
    for (const auto& doc : printer.documents) {
        EXPECT_EQ(doc.image.size(), QSize(80, 72));
        EXPECT_EQ(doc.paper, (bc::PaperTenths{2100, 2970}));
        EXPECT_EQ(doc.dots, QPoint(59, 94));
    }
    // The second sheet is named after its first label; the first sheet,
    // started in the middle, had no label in its first cell.
    EXPECT_EQ(job.a4_sheet_name, "/out/L4_A4");
    EXPECT_EQ(job.sheet_row, 1);
    EXPECT_EQ(job.sheet_col, 1);
}

TEST(PrintStepsTest, AFullSheetFromTheFirstCellGoesOutOnce)
{
    Printer printer;
    const PrintSettings s = sheetSettings(2, 2);
    PrintJobState job;
    bc::setSheetStart(job, 1, 1);
    bc::beginSheetJob(job, s, kLabel);
    for (int n = 1; n <= 4; ++n)
        bc::PrintLabel(job, s, printer, label(n), {}, n == 4);
    ASSERT_EQ(printer.documents.size(), 1);
    EXPECT_EQ(sheetLabels(printer.documents[0].image, 2, 2), (std::vector<std::vector<int>>{{1, 2}, {3, 4}}));
}

// A sheet is not whitened whole when the next one starts: every cell the
// sheet before filled and this one did not must still come out white, for
// labels copied in row by row (the sheet's own pixel format) and for labels
// drawn over the cell (another format, a transparent one).
TEST(PrintStepsTest, CellsTheSheetBeforeFilledAreWhiteOnTheNextSheet)
{
    const auto inFormat = [](int n, QImage::Format format) {
        QImage image(kLabel, format);
        image.fill(labelColour(n));
        return image;
    };
    QImage seeThrough(kLabel, QImage::Format_ARGB32);
    seeThrough.fill(Qt::transparent);
    const std::vector<std::pair<const char*, QImage>> cases = {
        {"copied rows", inFormat(5, QImage::Format_RGB888)},
        {"drawn", inFormat(5, QImage::Format_RGB32)},
        {"transparent", seeThrough},
    };
    for (const auto& [what, fifth] : cases) {
        SCOPED_TRACE(what);
        Printer printer;
        const PrintSettings s = sheetSettings(2, 2);
        PrintJobState job;
        bc::setSheetStart(job, 1, 1);
        bc::beginSheetJob(job, s, kLabel);
        for (int n = 1; n <= 4; ++n)
            bc::PrintLabel(job, s, printer, inFormat(n, QImage::Format_RGB888), {}, false);
        bc::PrintLabel(job, s, printer, fifth, {}, true);
        ASSERT_EQ(printer.documents.size(), 2);
        EXPECT_EQ(sheetLabels(printer.documents[0].image, 2, 2), (std::vector<std::vector<int>>{{1, 2}, {3, 4}}));
        const int fifthFound = fifth.hasAlphaChannel() ? 0 : 5;
        EXPECT_EQ(sheetLabels(printer.documents[1].image, 2, 2),
                  (std::vector<std::vector<int>>{{fifthFound, 0}, {0, 0}}));
        // Not one pixel of the first sheet is left on the second.
        const QImage second = printer.documents[1].image.convertToFormat(QImage::Format_RGB32);
        const QRect firstCell(0, 0, kLabel.width(), kLabel.height());
        for (int y = 0; y < second.height(); ++y) {
            for (int x = 0; x < second.width(); ++x) {
                if (fifthFound == 0 || !firstCell.contains(x, y)) {
                    ASSERT_EQ(second.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
                }
            }
        }
    }
}

TEST(PrintStepsTest, ASheetOfGreyLabelsTakesColourWhenAColouredLabelComesAndKeepsEveryLabelExact)
{
    // Grey labels with black, white and mid-grey pixels; then one in colour.
    const auto grey = [](int n) {
        QImage image(kLabel, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int x = n; x < kLabel.width(); x += 3)
            for (int y = 2; y < kLabel.height() - 2; ++y)
                image.setPixel(x, y, x % 2 ? qRgb(0, 0, 0) : qRgb(90 + n, 90 + n, 90 + n));
        return image;
    };
    Printer printer;
    const PrintSettings s = sheetSettings(2, 2);
    PrintJobState job;
    bc::setSheetStart(job, 1, 1);
    bc::beginSheetJob(job, s, kLabel);
    const QImage labels[] = {grey(1), grey(2), label(3), grey(4), grey(5)};
    for (int i = 0; i < 5; ++i)
        bc::PrintLabel(job, s, printer, labels[i], {}, i == 4);
    ASSERT_EQ(printer.documents.size(), 2);
    // Every label pixel for pixel in its cell, the grey ones placed before
    // the colour came and the one after the sheet turned.
    const auto cellOf = [](int i) {
        return QRect((i % 2) * kLabel.width(), (i / 2) * kLabel.height(), kLabel.width(), kLabel.height());
    };
    const QImage first = printer.documents[0].image.convertToFormat(QImage::Format_RGB32);
    const QImage second = printer.documents[1].image.convertToFormat(QImage::Format_RGB32);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(first.copy(cellOf(i)), labels[i]) << "label " << i + 1;
    EXPECT_EQ(second.copy(cellOf(0)), labels[4]);

    // A sheet of grey labels alone is printed grey; saved as a picture it
    // is a colour picture as ever.
    PrintJobState greyJob;
    bc::setSheetStart(greyJob, 1, 1);
    bc::beginSheetJob(greyJob, s, kLabel);
    for (int i = 1; i <= 4; ++i)
        bc::PrintLabel(greyJob, s, printer, grey(i), {}, false);
    ASSERT_EQ(printer.documents.size(), 3);
    EXPECT_EQ(printer.documents[2].image.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(printer.documents[2].image.convertToFormat(QImage::Format_RGB32).copy(cellOf(3)), grey(4));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    bc::SheetSaving saving;
    const QString name = dir.filePath(QStringLiteral("grey"));
    bc::PrintStep saved;
    for (int i = 1; i <= 4; ++i)
        saved = bc::PlaceOnSheet(greyJob, s, grey(i), name, false, false, nullptr, saving);
    ASSERT_EQ(saved.outcome, PrintStep::Saved) << saved.message.toStdString();
    const QImage picture(saved.savedPath);
    EXPECT_FALSE(picture.isGrayscale() && picture.format() == QImage::Format_Grayscale8);
    EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32).copy(cellOf(1)), grey(2));
}

TEST(PrintStepsTest, SheetsThatAreNotPrintedAreSavedAsPicturesNamedAfterTheirFirstLabel)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString base = dir.filePath(QStringLiteral("code"));
    struct Case {
        const char* what;
        int picType;
        const char* extension;
        const char* format;
    };
    const Case cases[] = {
        {"PNG", 0, ".png", "png"}, {"JPG", 1, ".jpg", "jpeg"}, {"BMP", 2, ".bmp", "bmp"}, {"GIF", 3, ".gif", "gif"},
        // A vector format cannot hold the mosaic: PNG instead.
        {"SVG", 5, ".png", "png"}, {"EPS", 4, ".png", "png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PrintSettings s = sheetSettings(1, 2);
        PrintJobState job;
        bc::setSheetStart(job, 1, 1);
        bc::beginSheetJob(job, s, kLabel);
        bc::SheetSaving saving;
        saving.picType = c.picType;
        const QString first = base + QString::number(c.picType) + QStringLiteral("-1");
        const PrintStep a = bc::PlaceOnSheet(job, s, label(1), first, false, false, nullptr, saving);
        EXPECT_EQ(a.outcome, PrintStep::Kept);
        const PrintStep b = bc::PlaceOnSheet(job, s, label(2), base + QStringLiteral("-2"), false, false, nullptr, saving);
        ASSERT_EQ(b.outcome, PrintStep::Saved) << b.message.toStdString();
        EXPECT_EQ(b.savedPath, first + QStringLiteral("_A4") + QString::fromLatin1(c.extension));
        QImageReader reader(b.savedPath);
        EXPECT_EQ(reader.format(), QByteArray(c.format));
        const QImage saved = reader.read();
        EXPECT_EQ(saved.size(), QSize(80, 24));
    }
}

TEST(PrintStepsTest, SheetPreviewGoesToTempPngAndALabelWithoutFileNameSavesNothing)
{
    QTemporaryDir dir;
    const PrintSettings s = sheetSettings(2, 2);
    PrintJobState job;
    bc::setSheetStart(job, 1, 1);
    bc::beginSheetJob(job, s, kLabel);
    bc::SheetSaving preview;
    preview.preview = true;
    preview.previewPath = dir.filePath(QStringLiteral("temp.png"));
    preview.picType = 1;   // the preview is PNG whatever the format
    PrintStep step;
    for (int n = 1; n <= 4; ++n)
        step = bc::PlaceOnSheet(job, s, label(1), dir.filePath(QStringLiteral("temp")), false, false, nullptr, preview);
    ASSERT_EQ(step.outcome, PrintStep::Saved);
    const QImage saved(preview.previewPath, "PNG");
    EXPECT_EQ(sheetLabels(saved, 2, 2), (std::vector<std::vector<int>>{{1, 1}, {1, 1}}));

    // A composition with no file name still takes its cell but writes no
    // picture.
    bc::setSheetStart(job, 1, 1);
    bc::beginSheetJob(job, s, kLabel);
    step = bc::PlaceOnSheet(job, s, label(3), {}, false, true, nullptr, {});
    EXPECT_EQ(step.outcome, PrintStep::Kept);
    EXPECT_EQ(job.sheet_col, 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"temp.png"});
}

// A link planted under temp.png's name in the program folder, or under a
// sheet picture's name in the output folder, is replaced by the picture;
// the file it points to is left as it was.
TEST(PrintStepsTest, APreviewOrSheetPictureReplacesALinkUnderItsName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder")));
    const QString victim = dir.filePath(QStringLiteral("victim.txt"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("V\n");
    }
    struct Case {
        const char* what;
        bool preview;
        const char* file;
    };
    const Case cases[] = {{"temp.png", true, "folder/temp.png"}, {"sheet picture", false, "folder/code_A4.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString target = dir.filePath(QLatin1String(c.file));
        ASSERT_TRUE(QFile::link(QStringLiteral("../victim.txt"), target));
        const PrintSettings s = sheetSettings(1, 1);
        PrintJobState job;
        bc::setSheetStart(job, 1, 1);
        bc::beginSheetJob(job, s, kLabel);
        bc::SheetSaving saving;
        saving.preview = c.preview;
        saving.previewPath = target;
        saving.picType = 0;
        const PrintStep step =
            bc::PlaceOnSheet(job, s, label(1), dir.filePath(QStringLiteral("folder/code")), false, false, nullptr, saving);
        ASSERT_EQ(step.outcome, PrintStep::Saved) << step.message.toStdString();
        EXPECT_EQ(step.savedPath, target);
        EXPECT_FALSE(QFileInfo(target).isSymLink());
        EXPECT_EQ(sheetLabels(QImage(target, "PNG"), 1, 1), (std::vector<std::vector<int>>{{1}}));
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "V\n");
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("folder"))).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{QFileInfo(target).fileName()});
        QFile::remove(target);
    }
}

TEST(PrintStepsTest, ASheetPictureThatCannotBeWrittenFailsTheStep)
{
    QTemporaryDir dir;
    const PrintSettings s = sheetSettings(1, 1);
    PrintJobState job;
    bc::setSheetStart(job, 1, 1);
    bc::beginSheetJob(job, s, kLabel);
    const PrintStep step =
        bc::PlaceOnSheet(job, s, label(1), dir.filePath(QStringLiteral("missing/folder/x")), false, false, nullptr, {});
    EXPECT_EQ(step.outcome, PrintStep::Failed);
    EXPECT_FALSE(step.message.isEmpty());
}

} // namespace

namespace {

// Paper the printer cannot feed is refused at the set-up, before anything
// goes to it: a wider strip would land on its default medium, most of it
// off the page.
TEST(PrintStepsTest, PaperLargerThanThePrinterFeedsIsRefusedNamingBothSizes)
{
    auto roll = [](int columns, float w, float h) {
        PrintSettings s = rollSettings(columns);
        s.label_w_mm = w;
        s.label_h_mm = h;
        return s;
    };
    struct Case {
        const char* what;
        PrintSettings settings;
        bc::PaperTenths largest;   // empty: the printer does not tell
        QString message;           // empty: printed
    };
    const Case cases[] = {
        {"three columns of 80 mm on 215.9 mm", roll(3, 80, 30), {2159, 10001},
         QStringLiteral("打印纸宽 240 毫米，打印机“Roll”最宽只能用 215.9 毫米的纸，标签没有打印。")},
        {"a label longer than the longest medium", roll(1, 50, 200), {1016, 1524},
         QStringLiteral("打印纸长 200 毫米，打印机“Roll”最长只能用 152.4 毫米的纸，标签没有打印。")},
        {"an A4 sheet on a 4-inch printer", sheetSettings(2, 2), {1016, 1524},
         QStringLiteral("打印纸宽 210 毫米，打印机“Roll”最宽只能用 101.6 毫米的纸，标签没有打印。")},
        {"exactly the largest", roll(4, 54, 30), {2160, 10000}, {}},
        {"a printer that does not tell", roll(3, 80, 30), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Printer printer;
        printer.largestPaper = c.largest;
        PrintJobState job;
        if (c.settings.a4_mode)
            bc::beginSheetJob(job, c.settings, kLabel);
        else
            bc::beginStripJob(job, c.settings, kLabel);
        const PrintStep step = bc::PrintLabel(job, c.settings, printer, label(1), {}, true);
        if (c.message.isEmpty()) {
            EXPECT_EQ(step.outcome, PrintStep::Printed) << step.message.toStdString();
            EXPECT_EQ(printer.documents.size(), 1);
            continue;
        }
        EXPECT_EQ(step.outcome, PrintStep::Failed);
        EXPECT_EQ(step.message, c.message);
        EXPECT_TRUE(printer.documents.isEmpty());
        EXPECT_TRUE(printer.papers.isEmpty()) << "refused before the paper is set";
    }
}

} // namespace

// Bars of one colour on white, among black and grey labels: whatever the
// colour, the sheet goes out in colour and the bars keep it. Each colour
// here is one that a test for grey that looks at fewer than all three
// channels, or at a mix of them, would take for grey (pure red has green
// equal to blue, its luma is what a grey pixel could have, and so on).
TEST(PrintStepsTest, ASheetWithALabelOfAnyColourIsPrintedInColour)
{
    const struct {
        const char* what;
        QRgb colour;
    } colours[] = {
        {"pure red", qRgb(255, 0, 0)},       {"dark red", qRgb(128, 0, 0)},     {"pure green", qRgb(0, 255, 0)},
        {"pure blue", qRgb(0, 0, 255)},      {"dark blue", qRgb(0, 0, 128)},    {"yellow", qRgb(255, 255, 0)},
        {"cyan", qRgb(0, 255, 255)},         {"magenta", qRgb(255, 0, 255)},    {"red one step", qRgb(101, 100, 100)},
        {"green one step", qRgb(100, 101, 100)}, {"blue one step", qRgb(100, 100, 101)},
        {"white but red", qRgb(255, 254, 254)},  {"orange", qRgb(255, 128, 0)},
    };
    const auto bars = [](QRgb colour) {
        QImage image(kLabel, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int x = 2; x < kLabel.width() - 2; x += 4)
            for (int y = 2; y < kLabel.height() - 2; ++y)
                image.setPixel(x, y, colour);
        return image;
    };
    const PrintSettings s = sheetSettings(2, 2);
    for (const auto& c : colours) {
        SCOPED_TRACE(c.what);
        Printer printer;
        PrintJobState job;
        bc::setSheetStart(job, 1, 1);
        bc::beginSheetJob(job, s, kLabel);
        const QImage labels[] = {bars(qRgb(0, 0, 0)), bars(qRgb(128, 128, 128)), bars(c.colour), bars(qRgb(0, 0, 0))};
        for (int i = 0; i < 4; ++i)
            bc::PrintLabel(job, s, printer, labels[i], {}, i == 3);
        ASSERT_EQ(printer.documents.size(), 1);
        EXPECT_NE(printer.documents[0].image.format(), QImage::Format_Grayscale8);
        const QImage sheet = printer.documents[0].image.convertToFormat(QImage::Format_RGB32);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(sheet.copy((i % 2) * kLabel.width(), (i / 2) * kLabel.height(), kLabel.width(), kLabel.height()),
                      labels[i])
                << "label " << i + 1;
    }
}
