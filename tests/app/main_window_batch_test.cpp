// The batch group of the real main window: choosing sources, running a batch
// from the buttons, cancelling it, the sequence fields and the default
// folder with its side file.

#include "FileBytes.h"
#include "MainWindowFixture.h"
#include "TfrmFolder.h"
#include "RadioGroup.h"
#include "SymbologyTable.h"

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

using Kind = bc::ScriptedUserPrompts::Kind;
using Op = bc::RecordingShellServices::Op;

// Builds a QString from UTF-8 bytes, so the Chinese prompt texts written in this source compare
// equal to the window's strings.
QString u(const char* s) { return QString::fromUtf8(s); }

// Each test gets the fixture's open main window, a fresh temporary work folder, and an empty out
// folder inside it that the tests hand to the shell as the output-folder answer.
class BatchWindow : public bctest::MainWindowFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs before any of the window's fields are changed here.
        MainWindowFixture::SetUp();
        out = work.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        // Room for the symbol under the title and above the text row.
        customSize(QStringLiteral("300"), QStringLiteral("200"));
        // Code 128 takes letters and dashes, so text records such as "T-1" and sequences such as
        // "C001" can be encoded.
        ui().cb_codetype->setCurrentIndex(bc::kCode128);
    }
    // Writes the bytes to a file of that name in the work folder and returns its full path, ready
    // to queue as a scripted file answer.
    QString file(const char* name, const QByteArray& bytes)
    {
        const QString path = work.filePath(u(name));
        bctest::writeAll(path, bytes);
        return path;
    }
    // Only files, sorted by name, so a batch's output compares as an ordered list such as T-1.png,
    // T-2.png, T-3.png.
    QStringList written() const { return QDir(out).entryList(QDir::Files, QDir::Name); }
    // Closes whatever modal dialog opens next (the default-folder dialog).
    void rejectNextModal()
    {
        modal.whenShown<QDialog>([](QDialog* dialog) { dialog->reject(); });
    }

    // Removed with the fixture; it holds the source files and the out folder.
    QTemporaryDir work;
    // Output folder created in SetUp and given as the shell's folder answer.
    QString out;
};

TEST_F(BatchWindow, TextBatchFromTheButtons)
{
    // The queued path is consumed by the open-file prompt that the text button raises; the CRLF
    // line ends must not reach the names, which come out as "T-1.png".
    prompts.fileAnswers.push_back(file("codes.txt", "T-1\r\nT-2\r\nT-3\r\n"));
    ui().btn_txt->click();
    EXPECT_FALSE(ui().Memo2->isHidden());
    // Two titles for three codes, so the third record finds no title.
    prompts.fileAnswers.push_back(file("titles.txt", "第一\n第二\n"));
    ui().btn_txt_t->click();
    // Choosing text files leaves the workbook source empty.
    EXPECT_EQ(ui().lb_xfile->text(), QString());

    // The batch asks the shell for an output folder before writing, and gets out.
    shell.folderAnswers.push_back(out);
    prompts.answers.push_back(bc::PromptAnswer::Yes);   // open the folder
    // The click returns only when the run is over, so every check below sees the finished state.
    ui().btn_start_v->click();

    // One picture per line, each named after its code.
    EXPECT_EQ(written(), (QStringList{"T-1.png", "T-2.png", "T-3.png"}));
    EXPECT_EQ(ui().lb_progress->text(), QStringLiteral("3 / 3"));
    EXPECT_EQ(ui().ProgressBar1->value(), 3);
    EXPECT_EQ(ui().ProgressBar1->maximum(), 3);
    // The preview data holds the last record once the run ends.
    EXPECT_EQ(ui().memo1->text(), QStringLiteral("T-3"));
    EXPECT_EQ(ui().edt_note->text(), QString());   // the title file ran out
    // The finished message, with its count, is the only yes/no question; Yes leads to ShowFolder
    // below.
    const auto questions = prompts.callsOf(Kind::YesNoInformation);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].text, u("3 个全部完成，是否打开文件夹查看？"));
    ASSERT_EQ(shell.callsOf(Op::ShowFolder).size(), 1);
    // The folder is shown with a trailing slash added to the chosen path.
    EXPECT_EQ(shell.callsOf(Op::ShowFolder)[0].text, out + QLatin1Char('/'));
    EXPECT_TRUE(ui().btn_start_v->isEnabled());
    // Every queued answer was consumed; on failure, all the prompt texts are printed.
    EXPECT_TRUE(prompts.allScripted()) << prompts.texts().join(u" | ").toStdString();
}

TEST_F(BatchWindow, CancelWorksWhileTheStartButtonsAreInert)
{
    // A 200-label sequence is long enough for the zero-delay timer to fire while the run is still
    // going.
    ui().cb_autoadd->setChecked(true);
    ui().edt_start->setText(QStringLiteral("C001"));
    ui().edt_qty->setText(QStringLiteral("200"));
    shell.folderAnswers.push_back(out);
    bool startInert = false;
    // Fires while the run lets events run between records.
    QTimer::singleShot(0, [&] {
        // All three start buttons are disabled while a run is in progress.
        startInert = !ui().btn_start_v->isEnabled() && !ui().btn_print_batch->isEnabled()
                     && !ui().btn_createPic->isEnabled();
        ui().btn_start_v->click();   // ignored
        // Cancel still works, because the run processes events between records.
        ui().btn_cancel->click();
    });
    // Blocks until the run ends; the timer above fires inside this call.
    ui().btn_start_v->click();

    EXPECT_TRUE(startInert);
    // Fewer than 200 files proves that the cancel stopped the run early.
    EXPECT_LT(written().size(), 200);
    EXPECT_EQ(prompts.callsOf(Kind::Plain).back().text, u("成功取消。"));
    // The count on the label equals the files written, so no record is counted before its picture
    // exists.
    EXPECT_EQ(ui().lb_progress->text(), QString::number(written().size()) + QStringLiteral(" / 200"))
        << "every label counted is on disk";
    EXPECT_TRUE(ui().btn_start_v->isEnabled());
}

TEST_F(BatchWindow, WorkbookChooserAnswers)
{
    // Two bytes are enough: the chooser only checks that the file exists, as the missing.xlsx case
    // below shows.
    const QString book = file("book.xlsx", "PK");
    // A text source is set so the test can see that choosing a workbook clears it.
    ui().lb_tfile->setText(QStringLiteral("/some/text.txt"));

    // Cancel to the chooser's question leaves the placeholder text in the label.
    prompts.answers.push_back(bc::PromptAnswer::Cancel);
    ui().btn_ex->click();
    EXPECT_EQ(ui().lb_xfile->text(), u("Excel 文件名"));

    // No opens the bundled template through the shell and chooses no file.
    prompts.answers.push_back(bc::PromptAnswer::No);
    ui().btn_ex->click();
    ASSERT_EQ(shell.callsOf(Op::OpenDocument).size(), 1);
    EXPECT_TRUE(shell.callsOf(Op::OpenDocument)[0].text.endsWith(u("template/模板.xlsx")));
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral(BARCODE_PROGRAM_DIR) + u("/template/模板.xlsx")));

    // Yes leads to the open-file prompt, answered here with a path that does not exist.
    prompts.answers.push_back(bc::PromptAnswer::Yes);
    prompts.fileAnswers.push_back(work.filePath(QStringLiteral("missing.xlsx")));
    ui().btn_ex->click();
    EXPECT_EQ(ui().lb_xfile->text(), u("Excel 文件名")) << "a file that does not exist is ignored";

    // An existing workbook replaces the text source and is confirmed by a plain message.
    prompts.answers.push_back(bc::PromptAnswer::Yes);
    prompts.fileAnswers.push_back(book);
    ui().btn_ex->click();
    EXPECT_EQ(ui().lb_xfile->text(), book);
    EXPECT_EQ(ui().lb_tfile->text(), QString());
    EXPECT_EQ(prompts.callsOf(Kind::Plain).back().text, u("数据文件已选择好，可以批量制作了。"));
    // The filter is a description and its patterns, separated by "|", with ";" between the
    // patterns.
    EXPECT_EQ(prompts.callsOf(Kind::OpenFile).back().request.filter,
              u("Excel文件(*.xls *.xlsx *.ods *.csv)|*.xls;*.xlsx;*.ods;*.csv"));
    // The title-file memo is hidden while a workbook is the source.
    EXPECT_TRUE(ui().Memo2->isHidden());

    ui().btn_clearx->click();
    EXPECT_EQ(ui().lb_xfile->text(), QString());
    // Cleared so the only message is the one from the start button, which finds no source and runs
    // nothing.
    prompts.clear();
    ui().btn_start_v->click();
    EXPECT_EQ(prompts.callsOf(Kind::Information).back().text, u("无法生成条形码，请先选择文件。"));
}

TEST_F(BatchWindow, SequenceFields)
{
    ui().cb_autoadd->setChecked(true);
    // A non-numeric quantity falls back to 10 as soon as it is set.
    ui().edt_qty->setText(QStringLiteral("ab"));
    EXPECT_EQ(ui().edt_qty->text(), QStringLiteral("10"));
    // An empty quantity falls back to 10 once editing finishes.
    ui().edt_qty->clear();
    emit ui().edt_qty->editingFinished();
    EXPECT_EQ(ui().edt_qty->text(), QStringLiteral("10"));
    // A blank start code becomes "001", and the preview data follows it.
    ui().edt_start->setText(QStringLiteral("   "));
    emit ui().edt_start->editingFinished();
    EXPECT_EQ(ui().edt_start->text(), QStringLiteral("001"));
    EXPECT_EQ(ui().memo1->text(), QStringLiteral("001"));

    // EAN-13 applied: the start code keeps 12 characters.
    previewWith(bc::kEan13, QStringLiteral("6971234567895"));
    // Cleared so that the last plain message is the EAN-13 one.
    prompts.clear();
    // Thirteen digits are cut to the first 12; the dropped last digit is the check digit.
    ui().edt_start->setText(QStringLiteral("6971234567895"));
    EXPECT_EQ(ui().edt_start->text(), QStringLiteral("697123456789"));
    EXPECT_EQ(prompts.callsOf(Kind::Plain).back().text,
              u("EAN13(国家商品码)只需要输入12位数字，第13位是自动校验码，无需输入。"));

    // With names not taken from the data, the text-source hint says that pictures are numbered
    // from 1.
    ui().cb_name_code->setChecked(false);
    EXPECT_EQ(ui().Label_txt->text(), u("Txt文件，每行生成一个条形码，，条码图片名从 1 开始自动编号"));
}

TEST_F(BatchWindow, DefaultFolderIsStoredInItsSideFileAndChecked)
{
    // Choosing out through the dialog's own folder button, selecting option 1 and pressing OK
    // writes the side file.
    bc::TfrmFolder* dialog = window->folderDialog();
    shell.folderAnswers.push_back(out);
    dialog->btn_folder->click();
    dialog->rg_folders->setCurrentIndex(1);
    dialog->btn_OK->click();
    // The side file holds the option line, then the folder with a trailing slash, each ending in
    // CRLF, with the folder in UTF-8.
    EXPECT_EQ(bctest::readAll(folder.file(QStringLiteral("folder.dll"))),
              "1\r\n" + (out + QLatin1Char('/')).toUtf8() + "\r\n");

    // The next run writes there without asking.
    ui().cb_autoadd->setChecked(true);
    ui().edt_start->setText(QStringLiteral("D1"));
    ui().edt_qty->setText(QStringLiteral("2"));
    ui().btn_start_v->click();
    EXPECT_EQ(written(), (QStringList{"D1.png", "D2.png"}));
    // The run asked for no folder, so the single chooser call is the dialog's.
    EXPECT_TRUE(shell.callsOf(Op::ChooseFolder).size() == 1) << "only the dialog's own chooser";

    // A fresh window reads the side file.
    closeWindow();
    open();
    EXPECT_EQ(window->folderDialog()->folderOption(), 1);
    EXPECT_EQ(window->folderDialog()->defaultFolder(), out + QLatin1Char('/'));

    // The folder deleted since: the warning, then the dialog, no image.
    QDir(out).removeRecursively();
    prompts.clear();
    ui().cb_autoadd->setChecked(true);
    bool dialogShown = false;
    modal.whenShown<QDialog>([&](QDialog* dialog) {
        dialogShown = dialog == window->folderDialog();
        dialog->reject();
    });
    ui().btn_start_v->click();
    EXPECT_EQ(prompts.callsOf(Kind::Warning).back().text, u("默认文件夹不存在，请重新设置"));
    EXPECT_TRUE(dialogShown);
    EXPECT_FALSE(QFileInfo::exists(out));
}

TEST_F(BatchWindow, FolderFileFromAnOldWindowsMachineAndBadFirstLines)
{
    // Closed first, so the next open reads the rewritten side file.
    closeWindow();
    // GB18030 bytes of "D:\标签\" after the option line.
    const QByteArray gb = QByteArray("1\r\nD:\\") + QByteArray::fromHex("b1eac7a9") + "\\\r\n";
    // The bytes are not UTF-8, yet they are read as GB18030, and the backslashes are kept as
    // written.
    bctest::writeAll(folder.file(QStringLiteral("folder.dll")), gb);
    open();
    EXPECT_EQ(window->folderDialog()->defaultFolder(), u("D:\\标签\\"));
    EXPECT_EQ(window->folderDialog()->folderOption(), 1);

    closeWindow();
    // A first line that is not a number gives option 0 and the placeholder folder text; the path
    // line is then ignored.
    bctest::writeAll(folder.file(QStringLiteral("folder.dll")), "yes\r\n/tmp/\r\n");
    open();
    EXPECT_EQ(window->folderDialog()->folderOption(), 0);
    EXPECT_EQ(window->folderDialog()->defaultFolder(), u("默认文件夹"));
}

} // namespace

namespace {

// Without a desktop file opener the template buttons and the "open the
// folder?" answers used to do nothing visible: each now tells, in one
// information box, where the file or folder is. Where opening works,
// nothing is said.
TEST_F(BatchWindow, FilesAndFoldersThatCannotBeOpenedAreNamedInOneBox)
{
    // Three small files in the program folder's template folder give each button something to
    // open.
    const QString templates = folder.file(QStringLiteral("template"));
    QDir().mkpath(templates);
    for (const char* name : {"模板.xlsx", "例子.txt", "标题.txt"})
        bctest::writeAll(templates + QLatin1Char('/') + u(name), "x");

    struct Case {
        const char* what;
        QPushButton* button;
        QString path;
    };
    const Case cases[] = {
        {"Excel 模板", ui().btn_open_ex, templates + u("/模板.xlsx")},
        {"Txt 模板", ui().btn_open_txt, templates + u("/例子.txt")},
        {"标题模板", ui().btn_open_txt_t, templates + u("/标题.txt")},
    };
    // The shell's openResult decides whether opening is reported as working; each button is tried
    // both ways.
    for (const bool opens : {true, false}) {
        shell.openResult = opens;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (opens ? ", opened" : ", no opener"));
            prompts.clear();
            c.button->click();
            if (opens) {
                // When opening works, no prompt of any kind appears.
                EXPECT_TRUE(prompts.calls().isEmpty()) << prompts.texts().join(u" | ").toStdString();
                continue;
            }
            // When there is no opener, exactly one information box names the full path and says it
            // was copied to the clipboard.
            ASSERT_EQ(prompts.calls().size(), 1);
            EXPECT_EQ(prompts.calls()[0].kind, Kind::Information);
            EXPECT_EQ(prompts.calls()[0].text, u("没有可以打开此文件的程序，请自行打开。文件位置：\n") + c.path + u("\n（已复制到剪贴板）"));
        }
    }

    // A batch answered Yes to "open the folder?".
    shell.openResult = false;
    prompts.clear();
    prompts.fileAnswers.push_back(file("codes.txt", "F-1\n"));
    ui().btn_txt->click();
    shell.folderAnswers.push_back(out);
    prompts.answers.push_back(bc::PromptAnswer::Yes);
    ui().btn_start_v->click();
    EXPECT_EQ(written(), QStringList{"F-1.png"});
    // The only information box is the failure one, and it comes last.
    ASSERT_EQ(prompts.callsOf(Kind::Information).size(), 1) << prompts.texts().join(u" | ").toStdString();
    EXPECT_EQ(prompts.calls().back().kind, Kind::Information);
    // This box names the folder as chosen, without the trailing slash that ShowFolder was given.
    EXPECT_EQ(prompts.calls().back().text, u("没有可以打开文件夹的程序，请自行打开。文件夹位置：\n") + out + u("\n（已复制到剪贴板）"));

    // The single save answered Yes to its "open the folder?".
    prompts.clear();
    // The single save takes its path from a file answer, then asks whether to open the folder.
    prompts.fileAnswers.push_back(out + QStringLiteral("/single.png"));
    prompts.answers.push_back(bc::PromptAnswer::Yes);
    ui().memo1->setText(QStringLiteral("SAVE-1"));
    ui().btn_createPic->click();
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/single.png")));
    ASSERT_EQ(prompts.callsOf(Kind::Information).size(), 1) << prompts.texts().join(u" | ").toStdString();
    EXPECT_EQ(prompts.calls().back().kind, Kind::Information);
    // The folder named is the one holding the saved picture.
    EXPECT_EQ(prompts.calls().back().text, u("没有可以打开文件夹的程序，请自行打开。文件夹位置：\n") + out + u("\n（已复制到剪贴板）"));
}

} // namespace
