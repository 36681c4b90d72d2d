// The print settings dialog over the system's printers, here the private
// spooler of the ctest fixture: it lists the spooler's queues and classes
// without waiting for them, and takes the chosen queue's resolution into the
// label design.

#include "SpoolerQueues.h"
#include "Tfrm_Print_config.h"
#include "WidgetWaits.h"

#include "CupsPrinterBackend.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// The image size follows the paper; the resolution and the image size are
// kept.
struct Design : bc::PrintDesignHost {
    QString lb_px;
    QSize image;
    bool settingsLoading() override { return false; }
    bool sizeFollowsPaper() override { return true; }
    void showResolution(const QString& text) override { lb_px = text; }
    void setImageSize(int w, int h) override { image = QSize(w, h); }
    void setImageMargins(int, int) override {}
    void selectFontEntry(int) override {}
    void runPreview() override {}
    void sheetPreview() override {}
};

QStringList listed(const bc::Tfrm_Print_config& dialog)
{
    QStringList names;
    for (int i = 0; i < dialog.cb_printers->count(); ++i)
        names << dialog.cb_printers->itemText(i);
    return names;
}

TEST(PrintDialogSpoolerTest, TheDialogListsTheSpoolersQueuesAndTakesTheChosenOnesResolution)
{
    if (!QFileInfo(qEnvironmentVariable("CUPS_SERVER")).exists())
        GTEST_SKIP() << "needs the private spooler: run through ctest";

    bc::Tfrm_Print_config dialog;
    dialog.Timer_configload->stop();
    ASSERT_TRUE(bctest::waitUntil([&] { return !dialog.printerListPending(); }, 20000));
    QStringList labels = listed(dialog).filter(QRegularExpression(QStringLiteral("^Label")));
    EXPECT_EQ(labels, (QStringList{"Label203", "Label203Wide", "Label300"}));

    QTemporaryDir programDir;
    Design design;
    const QString& lb_px = design.lb_px;
    const QSize& image = design.image;
    dialog.setDesign(&design, programDir.path() + QLatin1Char('/'));

    const struct {
        const char* queue;
        const char* lb_px;
        QSize image;
    } cases[] = {{"Label300", "300   300", {591, 355}}, {"Label203", "203   203", {400, 240}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queue);
        dialog.cb_printers->setCurrentIndex(dialog.cb_printers->findText(QString::fromLatin1(c.queue)));
        dialog.show();
        QTest::mouseClick(dialog.btn_OK, Qt::LeftButton);
        EXPECT_EQ(lb_px, QString::fromLatin1(c.lb_px));
        EXPECT_EQ(image, c.image);
        EXPECT_EQ(dialog.lb_error->text(), "11");
        EXPECT_EQ(dialog.printerBackend().currentPrinter(), c.queue);
    }
}

// A class of printers is listed beside the queues; chosen, it prints at its
// member's resolution, and its jobs reach that member.
TEST(PrintDialogSpoolerTest, APrinterClassIsListedAndPrintsAtItsMembersResolution)
{
    const printtest::TestSpooler spooler = printtest::TestSpooler::fromEnvironment();
    if (!spooler.valid())
        GTEST_SKIP() << "needs the private spooler: run through ctest";
    const QString member = QStringLiteral("ShelfMember_%1").arg(::getpid());
    const QString shelf = QStringLiteral("Shelf_%1").arg(::getpid());
    QString error;
    ASSERT_TRUE(spooler.addQueue(member, &error, QStringLiteral("label300.ppd"))) << error.toStdString();
    ASSERT_TRUE(spooler.addClass(shelf, member, &error)) << error.toStdString();
    struct Remove {
        const printtest::TestSpooler& spooler;
        QString shelf, member;
        ~Remove()
        {
            spooler.removeQueue(shelf);
            spooler.removeQueue(member);
        }
    } remove{spooler, shelf, member};

    bc::Tfrm_Print_config dialog;
    dialog.Timer_configload->stop();
    ASSERT_TRUE(bctest::waitUntil([&] { return !dialog.printerListPending(); }, 20000));
    ASSERT_TRUE(listed(dialog).contains(shelf)) << listed(dialog).join(u' ').toStdString();

    Design design;
    QTemporaryDir programDir;
    dialog.setDesign(&design, programDir.path() + QLatin1Char('/'));
    dialog.cb_printers->setCurrentIndex(dialog.cb_printers->findText(shelf));
    dialog.btn_OKClick();
    EXPECT_EQ(design.lb_px, "300   300");
    EXPECT_EQ(design.image, QSize(591, 355));

    bc::PrinterBackend& printer = dialog.printerBackend();
    ASSERT_EQ(printer.currentPrinter(), shelf);
    printer.setPaper({500, 300});
    QImage label(591, 355, QImage::Format_Grayscale8);
    label.fill(Qt::white);
    const bc::PrintResult result = printer.printBitmap(label, {0, 0}, QStringLiteral("class"));
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(spooler.waitForJobFiles(member, 1).size(), 1);
}

// With a spooler that does not answer, the dialog is there at once, says
// that it is looking, then that the spooler did not answer; once the
// spooler answers again, opening the dialog lists its printers.
TEST(PrintDialogSpoolerTest, AFrozenSpoolerDoesNotHoldTheDialog)
{
    if (!printtest::TestSpooler::fromEnvironment().valid())
        GTEST_SKIP() << "needs the private spooler: run through ctest";
    printtest::FaultQueue frozen;
    QString error;
    ASSERT_TRUE(frozen.open(printtest::QueueFault::SpoolerFrozen, QStringLiteral("Frozen"), &error))
        << error.toStdString();
    const printtest::ProcessOnSpooler onSpooler(frozen.spooler());
    ASSERT_TRUE(frozen.spooler().freeze());

    bc::Tfrm_Print_config dialog;
    dialog.Timer_configload->stop();
    // Built without the answer: a dialog that had waited would show the
    // spooler's silence, not the search.
    EXPECT_TRUE(dialog.printerListPending());
    EXPECT_EQ(dialog.cb_printers->placeholderText(), QString::fromUtf8("正在查找打印机…"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QDir().mkpath(QStringLiteral(BARCODE_ARTIFACT_DIR));
    dialog.grab().save(QStringLiteral(BARCODE_ARTIFACT_DIR "/print-config-looking.png"));

    const QString silent = QString::fromUtf8("打印服务（%1）8 秒没有应答，无法列出打印机。").arg(frozen.spooler().socket());
    ASSERT_TRUE(bctest::waitUntil([&] { return dialog.cb_printers->placeholderText() == silent; }, 30000))
        << dialog.cb_printers->placeholderText().toStdString();
    EXPECT_EQ(dialog.cb_printers->count(), 0);
    EXPECT_EQ(dialog.cb_printers->toolTip(), silent) << "the whole sentence, cut in the list";
    dialog.grab().save(QStringLiteral(BARCODE_ARTIFACT_DIR "/print-config-no-answer.png"));

    ASSERT_TRUE(frozen.spooler().thaw());
    dialog.hide();
    dialog.show();
    ASSERT_TRUE(bctest::waitUntil([&] { return !dialog.printerListPending(); }, 20000));
    EXPECT_TRUE(listed(dialog).contains(QStringLiteral("Label203"))) << listed(dialog).join(u' ').toStdString();
    EXPECT_EQ(dialog.cb_printers->currentIndex(), 0);
}

} // namespace
