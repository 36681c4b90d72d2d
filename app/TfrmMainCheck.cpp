// 检查批量数据 of the 文件 menu: the batch source the batch group has chosen,
// checked against the design the window holds, before a label is made. The
// check is the core's; the window shows its progress on long sources and its
// findings in a dialog. No run starts and no field changes.

#include "TfrmMain.h"

#include "BatchCheck.h"
#include "PrintDerivation.h"
#include "ProgramFolder.h"
#include "TextUtil.h"
#include "TfrmBatchCheck.h"
#include "Tfrm_Print_config.h"
#include "UserPrompts.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressDialog>

#include <memory>

namespace bc {

namespace {

// What was checked, in the batch group's own words.
QString sourceCaption(const SourceChoice& choice)
{
    if (choice.autoadd)
        return u("数字自动递增 ") + choice.startCode + u("，共 ")
               + (choice.quantity.isEmpty() ? QStringLiteral("10") : choice.quantity) + u(" 个");
    if (!choice.workbookPath.isEmpty() && QFileInfo(choice.workbookPath).isFile())
        return QFileInfo(choice.workbookPath).fileName();
    return QFileInfo(choice.textPath).fileName();
}

constexpr char kJudgedOnPaper[] = "（按打印判断：%1 × %2 点，%3 dpi）";

} // namespace

void TfrmMain::M_checkClick()
{
    if (session_.batch_running)
        return;
    const SourceChoice choice = batchSourceChoice();

    // A progress bar only once the check takes a while; the window waits
    // meanwhile and the bar's Cancel stops the check.
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QProgressDialog> progress;
    BatchCheckOptions options;
    options.longEan13 = BatchCheckOptions::LongEan13::Ask;
    options.progress = [&](int done, int total) {
        if (!progress && clock.elapsed() >= checkProgressAfterMs && done < total) {
            progress = std::make_unique<QProgressDialog>(u("正在检查批量数据……"), u("取消"), 0, total, this);
            progress->setWindowTitle(u("检查批量数据"));
            progress->setWindowModality(Qt::WindowModal);
            progress->setMinimumDuration(0);
            progress->setAutoClose(false);
            progress->setAutoReset(false);
        }
        if (!progress)
            return true;
        progress->setValue(done);
        return !progress->wasCanceled();
    };
    // Once printing is set up, the check judges the labels as a batch print
    // makes them: for the printer's dots, the size following the paper
    // (what the print commands switch the image size to). Otherwise as the
    // pictures of the image size fields.
    QString judgedAs;
    if (print_config_ && QFileInfo::exists(ProgramFolder(session_.programDir).printMarkerFile())) {
        const PrintSettings paper = print_config_->settings();
        const LabelImageGeometry geometry = labelImageGeometry(paper);
        options.target = LabelTarget::paper(paper.dpi_x, !paper.a4_mode);
        options.width = geometry.width;
        options.height = geometry.height;
        judgedAs = u(kJudgedOnPaper).arg(geometry.width).arg(geometry.height).arg(paper.dpi_x);
    } else {
        // The sizes an empty field gets once a run starts, without filling it.
        BatchRunSetup size;
        if (!ui_.edt_w->text().trimmed().isEmpty())
            size.widthText = ui_.edt_w->text();
        if (!ui_.edt_h->text().trimmed().isEmpty())
            size.heightText = ui_.edt_h->text();
        readLabelSize(size, &options.width, &options.height, nullptr);
    }
    const BatchCheckResult result = checkBatch(readLabelSettings(), choice, options);
    progress.reset();

    switch (result.end) {
    case BatchCheckResult::End::Stopped:
        return;
    case BatchCheckResult::End::NoSource:
    case BatchCheckResult::End::NoRecords:
        prompts_->information(result.message);
        return;
    case BatchCheckResult::End::SourceRefused:
        prompts_->error(result.message);
        return;
    case BatchCheckResult::End::Checked:
        break;
    }
    TfrmBatchCheck dialog(this);
    dialog.showResult(result, sourceCaption(choice) + judgedAs);
    dialog.exec();
}

} // namespace bc
