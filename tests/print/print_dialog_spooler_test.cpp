// The print settings dialog over the system's printers, here the private
// spooler of the ctest fixture: it lists the spooler's queues and takes the
// chosen queue's resolution into the label design.

#include "Tfrm_Print_config.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

TEST(PrintDialogSpoolerTest, TheDialogListsTheSpoolersQueuesAndTakesTheChosenOnesResolution)
{
    if (!QFileInfo(qEnvironmentVariable("CUPS_SERVER")).exists())
        GTEST_SKIP() << "needs the private spooler: run through ctest";

    bc::Tfrm_Print_config dialog;
    dialog.Timer_configload->stop();
    QStringList listed;
    for (int i = 0; i < dialog.cb_printers->count(); ++i) {
        if (dialog.cb_printers->itemText(i).startsWith(QStringLiteral("Label")))
            listed << dialog.cb_printers->itemText(i);
    }
    EXPECT_EQ(listed, (QStringList{"Label203", "Label203Wide", "Label300"}));

    QTemporaryDir programDir;
    // The image size follows the paper; the resolution and the image size
    // are kept.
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
    } design;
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

} // namespace
