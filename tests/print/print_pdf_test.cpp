// The PDF printer: each document a file with one page of the paper set, the
// bitmap at its dots, at the resolution chosen; and the largest page the
// program makes, a 600-dpi sheet of 20 x 5 labels.

#include "Decoders.h"
#include "PdfPrinterBackend.h"
#include "PrintDerivation.h"
#include "PrintSteps.h"
#include "PrintedPages.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

using bc::PdfPrinterBackend;

TEST(PdfPrinterTest, EachDocumentIsAFileWithThePaperAndTheBitmapAtItsDots)
{
    QTemporaryDir dir;
    PdfPrinterBackend printer(dir.path(), {203, 203});
    EXPECT_EQ(printer.printers(), QStringList{"PDF"});
    EXPECT_FALSE(printer.selectPrinter(QStringLiteral("Other")));
    ASSERT_TRUE(printer.selectPrinter(QStringLiteral("PDF")));
    printer.setPaper({1040, 320});
    EXPECT_EQ(printer.physicalPage(), QSize(831, 256));

    for (int n = 0; n < 2; ++n)
        ASSERT_TRUE(printer.printBitmap(printtest::framedLabel(QSize(400, 240)), {16 + n * 400, 8}, "strip").ok);
    ASSERT_EQ(printer.documents().size(), 2);
    EXPECT_TRUE(printer.documents()[1].endsWith(QStringLiteral("/PDF-0002.pdf")));
    const QSizeF mm = printtest::pageSizeMm(printer.documents()[0]);
    EXPECT_NEAR(mm.width(), 104.0, 0.3);
    EXPECT_NEAR(mm.height(), 32.0, 0.3);
    const QImage page = printtest::rasterise(printer.documents()[1], 203);
    // The rasteriser may blacken the dot a drawn edge only touches.
    const QRect box = printtest::darkBox(page, page.rect());
    EXPECT_NEAR(box.left(), 416, 1);
    EXPECT_NEAR(box.top(), 8, 1);
    EXPECT_NEAR(box.right(), std::min(815, page.width() - 1), 1);
    EXPECT_NEAR(box.bottom(), 247, 1);
}

TEST(PdfPrinterTest, UnequalResolutionsGiveDotsOfTheirOwnSizeEachWay)
{
    QTemporaryDir dir;
    PdfPrinterBackend printer(dir.path(), {600, 300});
    ASSERT_TRUE(printer.selectPrinter(QStringLiteral("PDF")));
    printer.setPaper({500, 300});
    EXPECT_EQ(printer.physicalPage(), QSize(1181, 354));
    // 1181 dots across at 600 dpi and 354 down at 300 dpi both fill 50 x 30 mm.
    const QImage label = printtest::framedLabel(QSize(1181, 354));
    ASSERT_TRUE(printer.printBitmap(label, {0, 0}, "label").ok);
    const QImage page = printtest::rasterise(printer.documents()[0], 600, 300, 1);
    ASSERT_EQ(page.size(), QSize(1182, 355));   // the dots 50 x 30 mm touch
    EXPECT_EQ(page.copy(0, 0, 1181, 354), label);
}

TEST(PdfPrinterTest, AFolderThatCannotBeWrittenIsAFailureThatSaysSo)
{
    QTemporaryDir dir;
    PdfPrinterBackend printer(dir.filePath(QStringLiteral("missing")), {203, 203});
    printer.selectPrinter(QStringLiteral("PDF"));
    printer.setPaper({500, 300});
    const bc::PrintResult result = printer.printBitmap(printtest::framedLabel(QSize(40, 24)), {0, 0}, "x");
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("无法生成打印文件，标签没有打印："))) << result.message.toStdString();
    EXPECT_TRUE(printer.documents().isEmpty());
}

// The default sheet at 600 dpi: cells of 993 x 351, one picture of
// 4965 x 7020 pixels on 210 x 297 mm, every label where it belongs.
TEST(PdfPrinterTest, A600DpiSheetOfTwentyByFiveLabelsPrintsAsOnePage)
{
    bc::PrintSettings s;
    s.cb_printers = QStringLiteral("PDF");
    s.cb_a4 = true;
    ASSERT_TRUE(bc::derivePaper(s).ok);
    bc::applyResolution(s, 600, 600);
    const bc::LabelImageGeometry g = bc::labelImageGeometry(s);
    const QSize cell(g.width, g.height);
    ASSERT_EQ(cell, QSize(993, 351));

    QTemporaryDir dir;
    PdfPrinterBackend printer(dir.path(), {600, 600});
    bc::PrintJobState job;
    bc::setSheetStart(job, 1, 1);
    bc::beginSheetJob(job, s, cell);
    EXPECT_EQ(job.print_image.size(), QSize(4965, 7020));
    for (int n = 1; n <= 100; ++n) {
        const QImage label =
            printtest::composedLabel(bc::kSymCode128, QStringLiteral("S%1").arg(n, 3, 10, QLatin1Char('0')), cell);
        ASSERT_FALSE(label.isNull());
        const bc::PrintStep step = bc::PrintLabel(job, s, printer, label, {}, n == 100);
        ASSERT_EQ(step.outcome, n == 100 ? bc::PrintStep::Printed : bc::PrintStep::Kept) << n;
    }
    ASSERT_EQ(printer.documents().size(), 1);
    const QString pdf = printer.documents()[0];
    const QSizeF mm = printtest::pageSizeMm(pdf);
    EXPECT_NEAR(mm.width(), 210.0, 0.5);
    EXPECT_NEAR(mm.height(), 297.0, 0.5);
    // Stored in bands of the sheet's width, losslessly: the page at 600 dpi
    // is the sheet, pixel for pixel.
    const QStringList images = printtest::embeddedImages(pdf);
    ASSERT_FALSE(images.isEmpty());
    for (const QString& image : images) {
        EXPECT_TRUE(image.contains(QStringLiteral(" 4965 "))) << image.toStdString();
        EXPECT_FALSE(image.contains(QStringLiteral("jpeg"))) << image.toStdString();
    }
    const QImage page = printtest::rasterise(pdf, 600);
    ASSERT_EQ(page.size(), QSize(4961, 7016));   // 210 x 297 mm at 600 dpi: 4960.6 x 7015.7 dots
    EXPECT_EQ(page, job.print_image.copy(page.rect()).convertToFormat(page.format()));
    const struct {
        int row, column;
        const char* data;
    } cells[] = {{1, 1, "S001"}, {10, 3, "S048"}, {20, 5, "S100"}};
    for (const auto& c : cells) {
        const QRect area((c.column - 1) * cell.width(), (c.row - 1) * cell.height(), cell.width(), cell.height());
        EXPECT_EQ(bctest::zxingDecode(page.copy(area & page.rect())).text, c.data) << c.row << "," << c.column;
    }
}

} // namespace
