// The PDF the program writes, read back with poppler: pages exactly the
// paper's size, every dot of the bitmap where it was drawn and as it was
// (rendered at the printer's resolution, the page is the bitmap), images in
// the fewest colours that hold them, and one file of many pages.

#include "PdfDocument.h"
#include "PdfPage.h"
#include "PdfPrinterBackend.h"
#include "PrintedPages.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

using bc::PdfImageColour;
using bc::PrinterResolution;

constexpr double kPointsPerMm = 72.0 / 25.4;

// A label-like test picture: a black frame two pixels wide (its last column
// and row show whether the edge arrived), bars that repeat down the rows,
// and a band of `kind` pixels: grey steps, colours, or more black and white.
QImage testPicture(QSize size, PdfImageColour kind, quint32 seed = 7)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(Qt::white);
    QRandomGenerator random(seed);
    const int barsEnd = size.height() * 2 / 3;
    for (int x = 4; x < size.width() - 4; ++x) {
        const bool bar = random.bounded(2) == 0;
        for (int y = 4; y < barsEnd; ++y)
            image.setPixel(x, y, bar ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
    for (int y = barsEnd; y < size.height() - 4; ++y) {
        for (int x = 4; x < size.width() - 4; ++x) {
            const int v = int(random.bounded(256));
            switch (kind) {
            case PdfImageColour::BlackWhite:
                image.setPixel(x, y, v < 128 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
                break;
            case PdfImageColour::Grey:
                image.setPixel(x, y, qRgb(v, v, v));
                break;
            case PdfImageColour::Rgb:
                image.setPixel(x, y, qRgb(v, 255 - v, (v * 7) & 255));
                break;
            }
        }
    }
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (x < 2 || y < 2 || x >= size.width() - 2 || y >= size.height() - 2)
                image.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
    return image;
}

// The pixels of `page` from `at` that differ from `image`, counting only
// what lies on the page.
int differingPixels(const QImage& page, const QImage& image, QPoint at)
{
    int differing = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QPoint p(at.x() + x, at.y() + y);
            if (page.rect().contains(p) && page.pixel(p) != image.pixel(x, y))
                ++differing;
        }
    }
    return differing;
}

TEST(PdfDocumentTest, PagesAreThePapersExactSizeAndTheBitmapArrivesDotForDot)
{
    const struct Case {
        const char* what;
        QSizeF mm;
        PrinterResolution dpi;
        QSize image;
        QPoint dots;
        PdfImageColour kind;
    } cases[] = {
        // 799.2 dots of paper: a page rounded to 283 points lost the right
        // label's last two columns.
        {"two 50 mm labels at 203 dpi", {100, 30}, {203, 203}, {800, 240}, {0, 0}, PdfImageColour::Grey},
        {"one 40 x 30 mm label at 203 dpi, off the corner", {40, 30}, {203, 203}, {300, 200}, {16, 8},
         PdfImageColour::BlackWhite},
        {"one 50 x 30 mm label at 300 dpi", {50, 30}, {300, 300}, {591, 355}, {0, 0}, PdfImageColour::Rgb},
        {"an A4 sheet of 3 x 8 at 300 dpi, 4 rows beyond the paper", {210, 297}, {300, 300}, {2481, 3512}, {0, 0},
         PdfImageColour::Grey},
        {"a label printer of 600 x 300 dpi", {50, 30}, {600, 300}, {1181, 355}, {0, 0}, PdfImageColour::Grey},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
        const QImage image = testPicture(c.image, c.kind);
        QString error;
        ASSERT_TRUE(bc::writePdfPage(pdf, c.mm, c.dpi, image, c.dots, &error)) << error.toStdString();

        const QList<QRectF> boxes = printtest::mediaBoxes(pdf);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].topLeft(), QPointF(0, 0));
        EXPECT_NEAR(boxes[0].width(), c.mm.width() * kPointsPerMm, 1e-4);
        EXPECT_NEAR(boxes[0].height(), c.mm.height() * kPointsPerMm, 1e-4);

        const QImage page = printtest::rasterise(pdf, c.dpi.x, c.dpi.y, 1);
        ASSERT_FALSE(page.isNull());
        // Every dot the paper touches.
        EXPECT_EQ(page.width(), int(std::ceil(c.mm.width() / 25.4 * c.dpi.x)));
        EXPECT_EQ(page.height(), int(std::ceil(c.mm.height() / 25.4 * c.dpi.y)));
        EXPECT_EQ(differingPixels(page, image, c.dots), 0);
        // The right edge of the image, on the paper: its frame is there.
        const int lastColumn = std::min(c.dots.x() + c.image.width(), page.width()) - 1;
        EXPECT_EQ(page.pixel(lastColumn, c.dots.y() + c.image.height() / 2), qRgb(0, 0, 0));
        if (c.dots != QPoint(0, 0))
            EXPECT_TRUE(printtest::blank(page, QRect(0, 0, c.dots.x(), page.height())));
    }
}

// The colour of every image in the file, as "gray 1", "gray 8" or "rgb 8".
QStringList storedColours(const QString& pdf)
{
    QStringList colours;
    for (const QString& line : printtest::embeddedImages(pdf)) {
        const QStringList columns = line.simplified().split(QLatin1Char(' '));
        if (columns.size() > 8)
            colours << columns[5] + QLatin1Char(' ') + columns[7];
    }
    colours.removeDuplicates();
    colours.sort();
    return colours;
}

// A bar of any colour on a black-and-white or grey picture makes it RGB:
// colours a test for grey that reads fewer than three channels, or a mix
// of them, would pass as grey (pure red has green equal to blue).
TEST(PdfDocumentTest, APictureWithAnyColourIsStoredInColour)
{
    const QRgb colours[] = {qRgb(255, 0, 0),     qRgb(128, 0, 0),     qRgb(0, 255, 0),     qRgb(0, 0, 255),
                            qRgb(0, 0, 128),     qRgb(255, 255, 0),   qRgb(0, 255, 255),   qRgb(255, 0, 255),
                            qRgb(101, 100, 100), qRgb(100, 101, 100), qRgb(100, 100, 101), qRgb(255, 254, 254)};
    for (const PdfImageColour base : {PdfImageColour::BlackWhite, PdfImageColour::Grey}) {
        for (const QRgb c : colours) {
            QImage picture = testPicture({64, 48}, base).convertToFormat(QImage::Format_RGB888);
            for (int y = 10; y < 30; ++y)
                picture.setPixel(20, y, c);
            EXPECT_EQ(bc::pdfImageColour(picture), PdfImageColour::Rgb)
                << qRed(c) << "," << qGreen(c) << "," << qBlue(c) << " on " << int(base);
            EXPECT_EQ(bc::pdfImageColour(picture.convertToFormat(QImage::Format_RGB32)), PdfImageColour::Rgb)
                << qRed(c) << "," << qGreen(c) << "," << qBlue(c) << " on " << int(base);
        }
    }
}

TEST(PdfDocumentTest, ImagesTakeTheFewestColoursThatHoldThem)
{
    EXPECT_EQ(bc::pdfImageColour(testPicture({64, 48}, PdfImageColour::BlackWhite)), PdfImageColour::BlackWhite);
    EXPECT_EQ(bc::pdfImageColour(testPicture({64, 48}, PdfImageColour::Grey)), PdfImageColour::Grey);
    EXPECT_EQ(bc::pdfImageColour(testPicture({64, 48}, PdfImageColour::Rgb)), PdfImageColour::Rgb);
    // One pixel decides: a near-white grey, a near-black colour.
    QImage almost = testPicture({64, 48}, PdfImageColour::BlackWhite);
    almost.setPixel(63, 47, qRgb(254, 254, 254));
    EXPECT_EQ(bc::pdfImageColour(almost), PdfImageColour::Grey);
    almost.setPixel(0, 0, qRgb(0, 0, 1));
    EXPECT_EQ(bc::pdfImageColour(almost), PdfImageColour::Rgb);
    // Other formats are judged by their pixels too.
    EXPECT_EQ(bc::pdfImageColour(testPicture({64, 48}, PdfImageColour::BlackWhite).convertToFormat(QImage::Format_Mono)),
              PdfImageColour::BlackWhite);
    EXPECT_EQ(bc::pdfImageColour(testPicture({64, 48}, PdfImageColour::Grey).convertToFormat(QImage::Format_ARGB32)),
              PdfImageColour::Grey);

    QTemporaryDir dir;
    const struct {
        PdfImageColour kind;
        QStringList stored;
    } cases[] = {
        {PdfImageColour::BlackWhite, {"gray 1"}},
        // The bars and the frame stay 1-bit beside the grey band.
        {PdfImageColour::Grey, {"gray 1", "gray 8"}},
        {PdfImageColour::Rgb, {"gray 1", "rgb 8"}},
    };
    for (const auto& c : cases) {
        const QString pdf = dir.filePath(QStringLiteral("colours.pdf"));
        ASSERT_TRUE(bc::writePdfPage(pdf, {50, 30}, {203, 203}, testPicture({400, 240}, c.kind), {0, 0}));
        EXPECT_EQ(storedColours(pdf), c.stored) << int(c.kind);
    }
}

TEST(PdfDocumentTest, OneFileHoldsAPagePerDocumentEachOfItsOwnPaper)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("run.pdf"));
    {
        auto printer = bc::PdfPrinterBackend::intoOneFile(file, {203, 203}, QStringLiteral("run"));
        ASSERT_TRUE(printer->selectPrinter(QStringLiteral("run")));
        const bc::PaperTenths papers[] = {{500, 300}, {1000, 300}, {500, 300}};
        for (int i = 0; i < 3; ++i) {
            printer->setPaper(papers[i]);
            const QImage label = testPicture(printer->physicalPage(), PdfImageColour::Grey, quint32(i));
            ASSERT_TRUE(printer->printBitmap(label, {0, 0}, QStringLiteral("label")).ok);
        }
        EXPECT_EQ(printer->pages(), 3);
        EXPECT_FALSE(QFileInfo::exists(file)) << "the file goes in place when finished";
        QString error;
        ASSERT_TRUE(printer->finish(&error)) << error.toStdString();
        EXPECT_EQ(printer->documents(), QStringList{file});
    }
    ASSERT_EQ(printtest::pageCount(file), 3);
    const double widths[] = {50, 100, 50};
    for (int page = 1; page <= 3; ++page) {
        EXPECT_NEAR(printtest::pageSizeMm(file, page).width(), widths[page - 1], 0.01) << page;
        EXPECT_NEAR(printtest::pageSizeMm(file, page).height(), 30, 0.01) << page;
        const QImage label = testPicture(bc::pageDots({widths[page - 1], 30}, {203, 203}), PdfImageColour::Grey,
                                         quint32(page - 1));
        EXPECT_EQ(differingPixels(printtest::rasterise(file, 203, page), label, {0, 0}), 0) << page;
    }

    // A run that printed nothing writes no file; one that is not finished
    // by hand is finished when it ends.
    const QString none = dir.filePath(QStringLiteral("none.pdf"));
    const QString unfinished = dir.filePath(QStringLiteral("unfinished.pdf"));
    {
        auto idle = bc::PdfPrinterBackend::intoOneFile(none);
        EXPECT_TRUE(idle->finish());
        auto busy = bc::PdfPrinterBackend::intoOneFile(unfinished);
        busy->selectPrinter(QStringLiteral("PDF"));
        busy->setPaper({500, 300});
        ASSERT_TRUE(busy->printBitmap(testPicture({400, 240}, PdfImageColour::Grey), {0, 0}, {}).ok);
    }
    EXPECT_FALSE(QFileInfo::exists(none));
    EXPECT_EQ(printtest::pageCount(unfinished), 1);
}

// Sheets of the same design repeat most of their rows: a page that comes
// again costs a small part of the first.
TEST(PdfDocumentTest, RowsMetBeforeAreStoredOnce)
{
    QTemporaryDir dir;
    const QImage sheet = testPicture({2481, 3508}, PdfImageColour::Grey);
    auto sizeOf = [&](int pages) {
        const QString pdf = dir.filePath(QStringLiteral("sheets-%1.pdf").arg(pages));
        bc::PdfDocument document(pdf);
        for (int i = 0; i < pages; ++i)
            EXPECT_TRUE(document.addPage({210, 297}, {300, 300}, sheet, {0, 0}));
        EXPECT_TRUE(document.finish()) << document.errorString().toStdString();
        return QFileInfo(pdf).size();
    };
    const qint64 one = sizeOf(1), three = sizeOf(3);
    EXPECT_LT(three, one + one / 10) << one << " " << three;
}

TEST(PdfDocumentTest, AFileThatCannotBeWrittenIsAFailureThatLeavesWhatWasThere)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("kept.pdf"));
    QFile earlier(pdf);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();

    bc::PdfDocument broken(pdf);
    EXPECT_FALSE(broken.addPage({50, 30}, {0, 0}, testPicture({40, 24}, PdfImageColour::Grey), {0, 0}));
    EXPECT_FALSE(broken.errorString().isEmpty());
    EXPECT_FALSE(broken.finish());
    EXPECT_FALSE(broken.addPage({50, 30}, {203, 203}, testPicture({40, 24}, PdfImageColour::Grey), {0, 0}))
        << "a failed document takes no more pages";

    bc::PdfDocument inMissingFolder(dir.filePath(QStringLiteral("missing/x.pdf")));
    EXPECT_FALSE(inMissingFolder.addPage({50, 30}, {203, 203}, testPicture({40, 24}, PdfImageColour::Grey), {0, 0}));
    EXPECT_FALSE(inMissingFolder.errorString().isEmpty());

    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.pdf"});
}

} // namespace
