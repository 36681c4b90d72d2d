// The print settings confirmation, printer and design half: the printer's
// resolution, the label image that follows the paper, the font sizes, the
// preview, the marker print.dll and the dialog's progress label, through the
// real dialog over a recording printer. The form itself is in dialogs_test.

#include "PrintSettings.h"
#include "RecordingPrinterBackend.h"
#include "Tfrm_Print_config.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

using bc::Tfrm_Print_config;

// The main window's side, as the confirmation sees it.
struct Design : bc::PrintDesignHost {
    bool loading = false;
    bool followsPaper = true;
    QString lb_px;
    // Optional, so a test can tell "never set" apart from any size; `margins` works the same way.
    std::optional<QSize> imageSize;
    std::optional<std::pair<int, int>> margins;
    // Appended on each call, in order, so a confirmation that leaves the fonts alone adds nothing
    // to it.
    std::vector<int> fontEntries;
    int previews = 0;

    bool settingsLoading() override { return loading; }
    bool sizeFollowsPaper() override { return followsPaper; }
    void showResolution(const QString& text) override { lb_px = text; }
    void setImageSize(int w, int h) override { imageSize = QSize(w, h); }
    void setImageMargins(int lr, int tb) override { margins = std::make_pair(lr, tb); }
    void selectFontEntry(int entry) override { fontEntries.push_back(entry); }
    void runPreview() override { ++previews; }
    void sheetPreview() override {}
};

class PrintConfigTest : public ::testing::Test {
protected:
    // Four printers, where "Odd" reports different horizontal and vertical resolutions; a test may
    // change these entries after the dialog exists, because the dialog reads the backend when it
    // confirms.
    PrintConfigTest()
    {
        printers.installed = {QStringLiteral("Roll-203"), QStringLiteral("Roll-300"), QStringLiteral("Sheet-600"),
                              QStringLiteral("Odd")};
        printers.resolutions[QStringLiteral("Roll-203")] = {203, 203};
        printers.resolutions[QStringLiteral("Roll-300")] = {300, 300};
        printers.resolutions[QStringLiteral("Sheet-600")] = {600, 600};
        printers.resolutions[QStringLiteral("Odd")] = {600, 300};
    }

    // Runs before each test and again at the top of each loop case, giving every case a fresh
    // design record and a new dialog; the old dialog is destroyed when `dialog` is reassigned.
    void SetUp() override
    {
        ASSERT_TRUE(programDir.isValid());
        design = {};
        dialog = std::make_unique<Tfrm_Print_config>(nullptr, printers);
        // Stopped so the timer cannot act on the dialog while the test drives it.
        dialog->Timer_configload->stop();
        // The program folder is given with a trailing slash; `markerPath()` expects print.dll to
        // be written there.
        dialog->setDesign(&design, programDir.path() + QLatin1Char('/'));
    }

    QString markerPath() const { return programDir.filePath(QStringLiteral("print.dll")); }

    void choosePrinter(const QString& name)
    {
        // `findText` returns -1 for an unknown name, which clears the selection, so the assertion
        // catches a misspelt printer.
        dialog->cb_printers->setCurrentIndex(dialog->cb_printers->findText(name));
        ASSERT_EQ(dialog->cb_printers->currentText(), name);
    }

    void confirm()
    {
        // Shown first, because later checks read `isVisible()` to tell a closed dialog from one
        // kept open.
        dialog->show();
        QTest::mouseClick(dialog->btn_OK, Qt::LeftButton);
    }

    bc::RecordingPrinterBackend printers;
    QTemporaryDir programDir;
    Design design;
    std::unique_ptr<Tfrm_Print_config> dialog;
};

TEST_F(PrintConfigTest, TheDialogListsThePrintersOfItsBackend)
{
    QStringList listed;
    for (int i = 0; i < dialog->cb_printers->count(); ++i)
        listed << dialog->cb_printers->itemText(i);
    EXPECT_EQ(listed, printers.installed);
    EXPECT_EQ(dialog->cb_printers->currentIndex(), 0);
    // The dialog holds this very backend, so later edits to `printers.installed` reach it.
    EXPECT_EQ(&dialog->printerBackend(), &printers);
}

// The worked values: roll mode with the image size following the paper,
// equal resolutions, margins 0; and the default sheet at 600 dpi.
TEST_F(PrintConfigTest, ConfirmingGivesTheWorkedLabelDesignForEachPrinter)
{
    struct Case {
        const char* what;
        const char* printer;
        bool sheet;
        const char* width;
        const char* height;
        QSize image;
        int marginLR, marginTB, fontEntry;
        const char* lb_px;
    };
    // The roll sizes agree with mm / 25.4 × dpi rounded up; for example, 30 mm at 300 dpi is
    // 354.3, and the expected value is 355.
    const Case cases[] = {
        {"203 dpi, 50 x 30 mm", "Roll-203", false, "50", "30", {400, 240}, 31, 11, 19, "203   203"},
        {"300 dpi, 50 x 30 mm", "Roll-300", false, "50", "30", {591, 355}, 47, 17, 29, "300   300"},
        {"203 dpi, 50 x 20 mm", "Roll-203", false, "50", "20", {400, 160}, 31, 7, 13, "203   203"},
        {"600 dpi, sheet 210 x 297, 20 x 5", "Sheet-600", true, "", "", {993, 351}, 79, 17, 29, "600   600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh dialog per case matters: fonts are only set again on a new resolution or height,
        // so a reused dialog would skip the font entry.
        SetUp();
        choosePrinter(QString::fromLatin1(c.printer));
        dialog->cb_a4->setChecked(c.sheet);
        if (!c.sheet) {
            dialog->edt_print_w->setText(QString::fromLatin1(c.width));
            dialog->edt_print_h->setText(QString::fromLatin1(c.height));
        }
        confirm();

        EXPECT_EQ(design.imageSize, c.image);
        EXPECT_EQ(design.margins, std::make_pair(c.marginLR, c.marginTB));
        EXPECT_EQ(design.fontEntries, std::vector<int>{c.fontEntry});
        EXPECT_EQ(design.lb_px, QString::fromLatin1(c.lb_px));
        EXPECT_EQ(design.previews, 1);
        const bc::PrintSettings s = dialog->settings();
        EXPECT_EQ(s.a4_mode, c.sheet);
        EXPECT_DOUBLE_EQ(s.dpi_ratio, 1.0);

        QFile marker(markerPath());
        ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
        EXPECT_EQ(marker.readAll(), QByteArray("just to check whether have saved print config\r\n"));
        marker.close();
        // The program folder outlives the loop, so the marker is removed to make the next case
        // prove its own write.
        QFile::remove(markerPath());

        EXPECT_EQ(dialog->lb_error->text(), "11");
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
    }
}

TEST_F(PrintConfigTest, UnequalResolutionsTakeTheWidthAtTheVerticalOneAndKeepTheRatio)
{
    // The width and height fields keep their defaults (50 x 30 mm), which matches the 591 x 355
    // image at 300 dpi.
    choosePrinter(QStringLiteral("Odd"));
    confirm();
    // 300 dpi down: 50 x 30 mm is 591 x 355; printing stretches it by 2.
    EXPECT_EQ(design.imageSize, QSize(591, 355));
    EXPECT_DOUBLE_EQ(dialog->settings().dpi_ratio, 2.0);
    EXPECT_EQ(dialog->settings().dpi_y, 300);
    EXPECT_EQ(design.lb_px, "600   600");
}

TEST_F(PrintConfigTest, APrinterReportingNoResolutionCountsAsTwoHundredEachWay)
{
    // A zero vertical value falls back to 200 in both directions, even though the horizontal value
    // is 300.
    printers.resolutions[QStringLiteral("Odd")] = {300, 0};
    choosePrinter(QStringLiteral("Odd"));
    confirm();
    EXPECT_EQ(dialog->settings().dpi_x, 200);
    EXPECT_EQ(dialog->settings().dpi_y, 200);
    EXPECT_EQ(design.lb_px, "200   200");
    EXPECT_EQ(design.imageSize, QSize(394, 237));
}

TEST_F(PrintConfigTest, WithoutAPrinterOrWithTheChosenOneGoneTheResolutionAndImageStay)
{
    struct Case {
        const char* what;
        bool removeAll;
    };
    for (const Case c : {Case{"no printer installed", true}, Case{"chosen printer removed", false}}) {
        SCOPED_TRACE(c.what);
        SetUp();
        choosePrinter(QStringLiteral("Roll-300"));
        if (c.removeAll)
            printers.installed.clear();
        else
            printers.installed.removeAll(QStringLiteral("Roll-300"));
        confirm();
        // The list is restored so the next case's new dialog lists all four printers again.
        printers.installed = {QStringLiteral("Roll-203"), QStringLiteral("Roll-300"), QStringLiteral("Sheet-600"),
                              QStringLiteral("Odd")};

        // 200 is the value the dialog started with; nothing replaced it.
        EXPECT_EQ(dialog->settings().dpi_x, 200);
        EXPECT_EQ(design.lb_px, "");
        EXPECT_FALSE(design.imageSize);
        EXPECT_FALSE(design.margins);
        // The rest of the confirmation still happens: the label height is
        // new, so the fonts follow it at the resolution kept.
        EXPECT_EQ(design.fontEntries, std::vector<int>{19});
        EXPECT_EQ(design.previews, 1);
        EXPECT_TRUE(QFile::exists(markerPath()));
        EXPECT_FALSE(dialog->isVisible());
        // Nothing else was chosen in its place.
        EXPECT_NE(printers.currentPrinter(), "Roll-203");
        QFile::remove(markerPath());
    }
}

TEST_F(PrintConfigTest, FontSizesFollowOnlyANewResolutionOrLabelHeight)
{
    choosePrinter(QStringLiteral("Roll-203"));
    confirm();
    EXPECT_EQ(design.fontEntries, std::vector<int>{19});
    // Nothing changed: the sizes the user picked since stay.
    confirm();
    EXPECT_EQ(design.fontEntries, std::vector<int>{19});
    // Another resolution.
    choosePrinter(QStringLiteral("Roll-300"));
    confirm();
    EXPECT_EQ(design.fontEntries, (std::vector<int>{19, 29}));
    // Another label height.
    dialog->edt_print_h->setText(QStringLiteral("20"));
    confirm();
    EXPECT_EQ(design.fontEntries, (std::vector<int>{19, 29, 19}));
}

TEST_F(PrintConfigTest, DuringASettingsLoadOnlyTheImageSizeFollowsThePaper)
{
    // While settings load, only the image size is set; margins, fonts and the marker file are
    // skipped.
    design.loading = true;
    choosePrinter(QStringLiteral("Roll-203"));
    confirm();
    EXPECT_EQ(design.imageSize, QSize(400, 240));
    EXPECT_FALSE(design.margins);
    EXPECT_TRUE(design.fontEntries.empty());
    EXPECT_EQ(design.lb_px, "203   203");
    EXPECT_EQ(design.previews, 1);
    EXPECT_FALSE(QFile::exists(markerPath()));
    EXPECT_EQ(dialog->lb_error->text(), "11");
}

TEST_F(PrintConfigTest, AnImageSizeOfItsOwnIsLeftAloneWhileResolutionAndFontsStillFollow)
{
    // With the image size not following the paper, neither the size nor the margins are sent.
    design.followsPaper = false;
    choosePrinter(QStringLiteral("Roll-300"));
    confirm();
    EXPECT_FALSE(design.imageSize);
    EXPECT_FALSE(design.margins);
    EXPECT_EQ(design.lb_px, "300   300");
    EXPECT_EQ(design.fontEntries, std::vector<int>{29});
    EXPECT_EQ(dialog->settings().dpi_x, 300);
}

TEST_F(PrintConfigTest, AMarkerThatCannotBeWrittenIsReportedAfterThePreviewAndTheDialogStaysOpen)
{
    // A folder where the file should be.
    ASSERT_TRUE(QDir(programDir.path()).mkdir(QStringLiteral("print.dll")));
    QSignalSpy error(dialog.get(), &Tfrm_Print_config::confirmationError);
    confirm();
    ASSERT_EQ(error.count(), 1);
    // The first argument of the first emission carries the message, which begins with the marker
    // path.
    EXPECT_TRUE(error[0][0].toString().startsWith(QStringLiteral("无法写入文件“%1”：").arg(markerPath())))
        << error[0][0].toString().toStdString();
    EXPECT_EQ(design.previews, 1);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->lb_error->text(), "20");
}

TEST_F(PrintConfigTest, ABadNumberStopsARollConfirmationButNotASheetOne)
{
    QSignalSpy error(dialog.get(), &Tfrm_Print_config::confirmationError);
    // A width that is not a number stops the confirmation before the preview, the image size and
    // the marker file.
    dialog->edt_print_w->setText(QStringLiteral("5..0"));
    confirm();
    EXPECT_EQ(error.count(), 1);
    EXPECT_EQ(design.previews, 0);
    EXPECT_FALSE(design.imageSize);
    EXPECT_FALSE(QFile::exists(markerPath()));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->lb_error->text(), "1");

    // Sheet mode goes on quietly with what it had.
    dialog->cb_a4->setChecked(true);
    // This left margin is not a number either, yet sheet mode confirms without emitting an error.
    dialog->edt_a4_left->setText(QStringLiteral("."));
    choosePrinter(QStringLiteral("Sheet-600"));
    confirm();
    EXPECT_EQ(error.count(), 1);
    EXPECT_EQ(design.previews, 1);
    EXPECT_EQ(design.lb_px, "600   600");
    EXPECT_TRUE(QFile::exists(markerPath()));
    EXPECT_FALSE(dialog->isVisible());
}

} // namespace
