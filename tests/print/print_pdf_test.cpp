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
    ASSERT_TRUE(printer.printBitmap(printtest::framedLabel(QSize(1181, 354)), {0, 0}, "label").ok);
    const QStringList images = printtest::embeddedImages(printer.documents()[0]);
    ASSERT_EQ(images.size(), 1);
    const QStringList columns = images[0].simplified().split(QLatin1Char(' '));
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi ...
    ASSERT_GE(columns.size(), 14);
    EXPECT_EQ(columns[3], "1181");
    EXPECT_EQ(columns[4], "354");
    EXPECT_EQ(columns[12], "600");
    EXPECT_EQ(columns[13], "300");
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
    const QStringList images = printtest::embeddedImages(pdf);
    ASSERT_EQ(images.size(), 1);
    EXPECT_TRUE(images[0].contains(QStringLiteral(" 4965 ")) && images[0].contains(QStringLiteral(" 7020 ")))
        << images[0].toStdString();
    EXPECT_FALSE(images[0].contains(QStringLiteral("jpeg")));

    const QImage page = printtest::rasterise(pdf, 600);
    ASSERT_FALSE(page.isNull());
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
