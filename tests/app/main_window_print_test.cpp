// Printing from the real main window over a recording printer: the single
// print with copies and its cancel, a batch print, a batch of A4 sheets from
// a start cell, the sheet preview and a missing printer. The private spooler
// tests of the printing core show the same documents reach CUPS.

#include "Decoders.h"
#include "FileBytes.h"
#include "MainWindowFixture.h"
#include "RecordingPrinterBackend.h"
#include "SymbologyTable.h"
#include "TfrmBatchCheck.h"
#include "Tfrm_a4_position.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace {

using Kind = bc::ScriptedUserPrompts::Kind;
using Op = bc::RecordingShellServices::Op;

QString u(const char* s) { return QString::fromUtf8(s); }

class PrintWindow : public bctest::MainWindowFixture {
protected:
    void SetUp() override
    {
        printers.installed = {QStringLiteral("Label203")};
        MainWindowFixture::SetUp();
        config()->cb_printers->setCurrentText(QStringLiteral("Label203"));
        config()->cb_print_freq->setCurrentIndex(0);   // 120 rows a minute: half a second between strips
        config()->cb_cols->setCurrentIndex(1);         // 2 columns
        confirm();
        ui().cb_codetype->setCurrentIndex(bc::kCode128);
        ui().memo1->setText(QStringLiteral("PRINT-1"));
    }
    bc::Tfrm_Print_config* config() { return window->printConfig(); }
    // The print settings' OK: derives the paper and writes print.dll.
    void confirm()
    {
        config()->btn_OKClick();
        ASSERT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("print.dll"))));
    }
    // Confirms whatever modal dialog opens next (a start-position dialog).
    void confirmNextModal()
    {
        modal.whenShown<bc::A4StartPositionDialog>([](bc::A4StartPositionDialog* dialog) { dialog->btn_ok->click(); });
    }
    static bool blank(const QImage& image, QRect area)
    {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    return false;
        return true;
    }
};

TEST_F(PrintWindow, ThreeCopiesInTwoColumnsPrintTwoStripsOfPaperSize)
{
    ui().edt_copys->setText(QStringLiteral("3"));
    ui().btn_print_v->click();
    ASSERT_EQ(printers.documents.size(), 2) << prompts.texts().join(u" | ").toStdString();
    // The image follows the paper: 50 × 30 mm at 203 dpi.
    const QImage second = printers.documents[1].image;
    const int w = ui().edt_w->text().toInt();
    EXPECT_EQ(second.size(), QSize(2 * w, ui().edt_h->text().toInt()));
    EXPECT_TRUE(blank(second, QRect(w, 0, w, second.height())));
    EXPECT_EQ(printers.documents[0].paper, (bc::PaperTenths{1000, 300}));
    EXPECT_TRUE(ui().btn_print_v->isEnabled());
}

TEST_F(PrintWindow, CopiesFieldRules)
{
    ui().edt_copys->setText(QStringLiteral("x"));
    EXPECT_EQ(ui().edt_copys->text(), QString());
    emit ui().edt_copys->editingFinished();
    EXPECT_EQ(ui().edt_copys->text(), QStringLiteral("1"));

    ui().edt_copys->setText(QStringLiteral("1 2"));   // digits and blanks pass the field
    prompts.clear();
    ui().btn_print_v->click();
    EXPECT_TRUE(printers.documents.isEmpty());
    ASSERT_EQ(prompts.callsOf(Kind::Error).size(), 1);
    EXPECT_TRUE(prompts.callsOf(Kind::Error)[0].text.contains(QStringLiteral("1 2")));
}

// Cancel is clicked once the third strip (copies 5 and 6) has gone out,
// while the job waits after it: no copy after the cancel is printed, and
// none before it is lost. The next job prints in full.
TEST_F(PrintWindow, CancelStopsACopiesJob)
{
    ui().edt_copys->setText(QStringLiteral("50"));
    bool clicked = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!clicked && printers.documents.size() >= 3) {
            clicked = true;
            ui().btn_pnt_cancel->click();
        }
    });
    watch.start(0);
    ui().btn_print_v->click();
    watch.stop();
    ASSERT_TRUE(clicked);
    EXPECT_EQ(printers.documents.size(), 3);
    EXPECT_TRUE(ui().btn_print_v->isEnabled());

    ui().edt_copys->setText(QStringLiteral("4"));
    ui().btn_print_v->click();
    EXPECT_EQ(printers.documents.size(), 5) << "a cancel lingered into the next job";
}

TEST_F(PrintWindow, BatchPrintSendsStripsAndSaysSo)
{
    ui().cb_autoadd->setChecked(true);
    ui().edt_start->setText(QStringLiteral("B1"));
    ui().edt_qty->setText(QStringLiteral("3"));
    prompts.clear();
    ui().btn_print_batch->click();
    EXPECT_EQ(printers.documents.size(), 2);
    EXPECT_EQ(prompts.callsOf(Kind::Plain).back().text, u("打印完成，已经发送到默认打印机。"));
    EXPECT_TRUE(shell.callsOf(Op::ChooseFolder).isEmpty()) << "a printing run asks for no folder";
}

TEST_F(PrintWindow, NoPrinterWarnsOncePerLabel)
{
    closeWindow();
    printers.installed.clear();
    open();
    bctest::writeAll(folder.file(QStringLiteral("print.dll")), "1");
    ui().edt_copys->setText(QStringLiteral("2"));
    prompts.clear();
    ui().btn_print_v->click();
    EXPECT_EQ(prompts.callsOf(Kind::Warning).size(), 2);
    EXPECT_EQ(prompts.callsOf(Kind::Warning)[0].text, u("没有找到打印机！"));
}

TEST_F(PrintWindow, SheetBatchFromAStartCellAndTheSheetPreview)
{
    config()->cb_a4->setChecked(true);
    config()->cb_a4Click();
    config()->cb_a4_rows->setCurrentIndex(2);   // 3 rows
    config()->cb_a4_cols->setCurrentIndex(1);   // 2 columns
    confirm();

    // Preview: a whole sheet of the current label in temp.png, opened.
    config()->Button1Click();
    const QImage sheet(folder.file(QStringLiteral("temp.png")));
    ASSERT_FALSE(sheet.isNull());
    QDir().mkpath(QStringLiteral(BARCODE_ARTIFACT_DIR));
    sheet.save(QStringLiteral(BARCODE_ARTIFACT_DIR "/sheet-preview.png"));
    const int w = ui().edt_w->text().toInt(), h = ui().edt_h->text().toInt();
    EXPECT_EQ(sheet.size(), QSize(2 * w, 3 * h));
    EXPECT_EQ(sheet.copy(w, 2 * h, w, h), sheet.copy(0, 0, w, h));
    ASSERT_FALSE(shell.callsOf(Op::OpenDocument).isEmpty());
    EXPECT_TRUE(shell.callsOf(Op::OpenDocument).back().text.endsWith(QStringLiteral("temp.png")));

    // A batch of 4 images from row 2, column 2: two sheet pictures.
    QTemporaryDir out;
    ui().cb_autoadd->setChecked(true);
    ui().edt_start->setText(QStringLiteral("S1"));
    ui().edt_qty->setText(QStringLiteral("4"));
    shell.folderAnswers.push_back(out.path());
    bool batchDone = false;
    window->afterBatch = [&](const bc::BatchRun::Summary&) { batchDone = true; };
    modal.whenShown<bc::A4StartPositionDialog>([](bc::A4StartPositionDialog* dialog) {
        dialog->cb_start_row->setCurrentIndex(1);
        dialog->cb_start_col->setCurrentIndex(1);
        dialog->btn_ok->click();
    });
    ui().btn_start_v->click();
    ASSERT_TRUE(bctest::waitUntil([&] { return batchDone; }));
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files, QDir::Name), (QStringList{"S1_A4.png", "S4_A4.png"}));
    const QImage first(out.filePath(QStringLiteral("S1_A4.png")));
    EXPECT_TRUE(blank(first, QRect(0, 0, 2 * w, h)));   // row 1 is left free
    EXPECT_FALSE(blank(first, QRect(w, h, w, h)));      // the first label at (2, 2)
    EXPECT_TRUE(printers.documents.isEmpty());
}

// A sheet picture batch cannot make vector pictures: with EPS, SVG or PCX
// chosen the window says so before the start cell is asked, and the sheets
// are saved as PNG; with a raster type it says nothing.
TEST_F(PrintWindow, AVectorPictureTypeIsWarnedOfBeforeASheetPictureBatch)
{
    config()->cb_a4->setChecked(true);
    config()->cb_a4Click();
    config()->cb_a4_rows->setCurrentIndex(1);   // 2 rows
    config()->cb_a4_cols->setCurrentIndex(1);   // 2 columns
    confirm();
    ui().cb_autoadd->setChecked(true);
    ui().edt_start->setText(QStringLiteral("V1"));
    ui().edt_qty->setText(QStringLiteral("2"));
    const QString warning = u("A4版拼图不支持矢量图，请选择PNG JPG GIF BMP，默认保存为PNG格式。\n"
                              "或者在打印设置里，选择非A4版格式，批量生成单个的矢量图条码。");
    const struct {
        const char* what;
        int picType;
        bool warned;
        const char* sheet;
    } cases[] = {
        {"PNG", 0, false, "V1_A4.png"}, {"GIF", 3, false, "V1_A4.gif"}, {"EPS", 4, true, "V1_A4.png"},
        {"SVG", 5, true, "V1_A4.png"},  {"PCX", 6, true, "V1_A4.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui().cb_pic_type->setCurrentIndex(c.picType);
        QTemporaryDir out;
        shell.folderAnswers.push_back(out.path());
        prompts.clear();
        bool batchDone = false;
        window->afterBatch = [&](const bc::BatchRun::Summary&) { batchDone = true; };
        qsizetype warningsAtTheDialog = -1;
        modal.whenShown<bc::A4StartPositionDialog>([&](bc::A4StartPositionDialog* dialog) {
            warningsAtTheDialog = prompts.texts().count(warning);
            dialog->cb_start_row->setCurrentIndex(0);
            dialog->cb_start_col->setCurrentIndex(0);
            dialog->btn_ok->click();
        });
        ui().btn_start_v->click();
        QTRY_VERIFY_WITH_TIMEOUT(batchDone, 10000);
        EXPECT_EQ(warningsAtTheDialog, c.warned ? 1 : 0) << prompts.texts().join(u" | ").toStdString();
        EXPECT_EQ(prompts.texts().count(warning), c.warned ? 1 : 0);
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files, QDir::Name), QStringList{QString::fromUtf8(c.sheet)});
    }
}

} // namespace

namespace {

// 40 letters of CODE-128: more than a 40 mm label holds at 2 dots a module.
const QString kTooLong = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN");

class PrintWindowRoom : public PrintWindow {
protected:
    void SetUp() override
    {
        PrintWindow::SetUp();
        config()->edt_print_w->setText(QStringLiteral("40"));
        confirm();
    }
    // What the composer says of `data` on the window's label, for the
    // printer's dots at 203 dpi.
    QString roomFor(const QString& data)
    {
        bc::LabelSettings d = window->readLabelSettings();
        bc::Composer composer;
        composer.setTarget(bc::LabelTarget::paper(203, true));
        const bc::ComposeResult r = composer.judge(d, bc::symbologyAt(bc::kCode128).symbology,
                                                   ui().edt_w->text().toInt(), ui().edt_h->text().toInt(), data,
                                                   ui().edt_note->text());
        EXPECT_TRUE(r.noRoom);
        return r.roomMessage;
    }
};

} // namespace

// The single print of a label without room prints nothing: the error line
// and a box name the width that would hold it, as other refusals of the
// print are shown.
TEST_F(PrintWindowRoom, ASingleLabelWithoutRoomPrintsNothingAndSaysWhy)
{
    ui().memo1->setText(kTooLong);
    const QString words = roomFor(kTooLong);
    ASSERT_FALSE(words.isEmpty());
    ui().edt_copys->setText(QStringLiteral("3"));
    prompts.clear();
    ui().btn_print_v->click();
    EXPECT_TRUE(printers.documents.isEmpty());
    ASSERT_EQ(prompts.callsOf(Kind::Error).size(), 1) << prompts.texts().join(u" | ").toStdString();
    EXPECT_EQ(prompts.callsOf(Kind::Error)[0].text, words);
    EXPECT_EQ(ui().lb_error->text(), words);
    EXPECT_TRUE(ui().btn_print_v->isEnabled());
}

// A batch print where record 2 has no room: records 1 and 3 share the one
// strip; and the window's check, with printing set up, judges on paper and
// names record 2 alone, in the same words.
TEST_F(PrintWindowRoom, ABatchPrintSkipsTheRecordAndTheCheckForetellsIt)
{
    QTemporaryDir dir;
    const QString txt = dir.filePath(QStringLiteral("records.txt"));
    bctest::writeAll(txt, (QStringLiteral("R-1\n") + kTooLong + QStringLiteral("\nR-3\n")).toUtf8());
    ui().cb_autoadd->setChecked(false);
    ui().lb_xfile->clear();
    ui().lb_tfile->setText(txt);
    const QString words = roomFor(kTooLong);

    bool looked = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<bc::TfrmBatchCheck*>(QApplication::activeModalWidget());
        if (!dialog || looked)
            return;
        looked = true;
        poll.stop();
        const QString table = dialog->tableText();
        // The header and one row: record 2, line 2.
        EXPECT_EQ(table.count(QLatin1Char('\n')), 2) << table.toStdString();
        EXPECT_TRUE(table.contains(QStringLiteral("\n2\t2\t")) && table.contains(QString(words).replace(QLatin1Char('\n'), QLatin1Char(' '))))
            << table.toStdString();
        EXPECT_TRUE(dialog->lb_summary->text().contains(QStringLiteral("203 dpi"))) << dialog->lb_summary->text().toStdString();
        dialog->btn_close->click();
    });
    poll.start();
    ui().M_check->trigger();
    ASSERT_TRUE(looked);

    prompts.clear();
    ui().btn_print_batch->click();
    ASSERT_EQ(printers.documents.size(), 1);
    const QImage strip = printers.documents[0].image;
    const int w = ui().edt_w->text().toInt(), h = ui().edt_h->text().toInt();
    EXPECT_EQ(bctest::zxingDecode(strip.copy(0, 0, w, h)).text, QStringLiteral("R-1"));
    EXPECT_EQ(bctest::zxingDecode(strip.copy(w, 0, w, h)).text, QStringLiteral("R-3"));
    EXPECT_EQ(prompts.callsOf(Kind::Plain).back().text, u("打印完成，已经发送到默认打印机。"));
}

