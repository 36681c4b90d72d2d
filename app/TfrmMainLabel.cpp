// The single-label commands of the main window: preview, save, output
// format, code type and data field, validation line and geometry editors.

#include "TfrmMain.h"

#include "CodeType.h"
#include "FontFitting.h"
#include "LabelOutput.h"
#include "LabelSettings.h"
#include "MainTexts.h"
#include "ShellServices.h"
#include "SymbologyTable.h"
#include "TextUtil.h"
#include "UserPrompts.h"
#include "Validation.h"
#include "WebLinks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>

namespace bc {

namespace {

// Setting this limit lifts any earlier length limit on memo1.
constexpr int kNoMaxLength = 32767;   // QLineEdit's "no limit"

// The brackets box speaks for the selected code type only: left checked from
// an earlier GS1 label, it must not hold the letter spacing of another type.
TextMode textModeOf(const MainForm& f)
{
    // The cast relies on cb_type's item order matching TextMode. An index of -1, meaning no
    // selection, is handled by the default branch in cb_typeChange.
    return static_cast<TextMode>(f.cb_type->currentIndex());
}

bool bracketsBoxLocksSpacing(const MainForm& f)
{
    // True only when the box is checked and the selected code type's option box is HideGs1.
    return f.cb_hide_gs1->isChecked()
           && symbologyAt(f.cb_codetype->currentIndex()).optionBox == OptionBox::HideGs1;
}

// The spacing list is for the custom text, and only without GS1 brackets.
void updateSpacingLock(MainForm& f)
{
    // For example, library text disables the list, and custom text with the GS1 brackets box
    // checked on a GS1 type also disables it.
    f.cmb_space->setEnabled(textModeOf(f) == TextMode::Custom && !bracketsBoxLocksSpacing(f));
}

} // namespace

LabelSettings TfrmMain::readLabelSettings() const
{
    LabelSettings base;
    base.tb_red = session_.tb_red;
    base.tb_green = session_.tb_green;
    base.tb_blue = session_.tb_blue;
    // The colour comes from session_ and everything else from the design controls, read over this
    // base.
    LabelSettings s = design_controls_.read(base);
    // A spacing list without a selection draws no spacing.
    s.cmb_space = std::max(0, s.cmb_space);
    return s;
}

void TfrmMain::showError(const QString& text)
{
    prompts_->error(text);
}

void TfrmMain::showNumberError(const QString& fieldName, const QString& text)
{
    showError(badNumberMessage(fieldName, text));
}

void TfrmMain::setCodeTypeSilently(int index)
{
    // Selecting from code never runs the code-type handler (it is bound to
    // the user's choice only).
    ui_.cb_codetype->setCurrentIndex(index);
}

void TfrmMain::fillEmptyImageSize()
{
    // Only a truly empty field gets the default; spaces are left for parseWholeNumber to reject.
    if (ui_.edt_w->text().isEmpty())
        ui_.edt_w->setText(QString::fromLatin1(kImageWidthWhenEmpty));
    if (ui_.edt_h->text().isEmpty())
        ui_.edt_h->setText(QString::fromLatin1(kImageHeightWhenEmpty));
}

bool TfrmMain::readImageSize(int* width, int* height)
{
    fillEmptyImageSize();
    // On failure the error names the field, and nothing is composed. When only the height fails,
    // *width has already been written.
    if (!parseWholeNumber(ui_.edt_w->text(), width)) {
        showNumberError(QStringLiteral("edt_w"), ui_.edt_w->text());
        return false;
    }
    if (!parseWholeNumber(ui_.edt_h->text(), height)) {
        showNumberError(QStringLiteral("edt_h"), ui_.edt_h->text());
        return false;
    }
    return true;
}

// ---- Composition ----------------------------------------------------------

bool TfrmMain::CreateBase(int width, int height, const QString& basePath, const QString& data,
                          const QString& title)
{
    LabelSettings s = readLabelSettings();
    LabelRequest request;
    request.symbology = session_.current_symbology;
    request.width = width;
    request.height = height;
    request.basePath = basePath;
    request.data = data;
    request.title = title;
    const LabelOutcome outcome = labelOutput().produce(s, request);
    // Reflected before the ok check, so the normalised texts and any code-type fallback show even
    // when the command then reports an error.
    reflectLabel(outcome, s);
    if (!outcome.ok()) {
        showError(outcome.error);
        return false;
    }
    return true;
}

LabelOutput& TfrmMain::labelOutput()
{
    if (!label_output_) {
        // zint is waited for, so a saved file is on disk when "保存完成" asks.
        pictures_ = std::make_unique<ShellPictureWriter>(*shell_);
        // Created on first use and kept. btn_startClick's BatchRun uses the same object, so single
        // labels and batches share one composer and session.
        label_output_ =
            std::make_unique<LabelOutput>(session_.composer, session_, session_.programDir, nullptr, pictures_.get());
    }
    return *label_output_;
}

void TfrmMain::reflectLabel(const LabelOutcome& outcome, const LabelSettings& s)
{
    MainForm& f = ui_;
    const ComposeResult& r = outcome.composed;

    // Mirror what the composer normalised: empty margins and spacings are "0",
    // the EAN-13 fallback selects CODE-128.
    if (r.status != ComposeResult::Status::BadSize)
        design_controls_.mirrorLayoutTexts(s);
    // Selects CODE-128 without running cb_codetypeChange.
    if (r.fellBackToCode128)
        setCodeTypeSilently(kCode128);
    session_.current_symbology = r.symbology;
    // Reset before the status check, so a compose that drew nothing leaves encode_failed false.
    session_.encode_failed = false;
    if (r.status != ComposeResult::Status::Ok)
        return;   // nothing drawn
    session_.encode_failed = r.encodeFailed;

    // Preview, at the control's top-left corner without further scaling.
    const QImage preview = session_.composer.preview(f.Image_bar->size());
    f.Image_bar->setPixmap(QPixmap::fromImage(preview));

    // A file that could not be written stops the command before the
    // composer's own report.
    if (outcome.status == LabelOutcome::Status::WriteFailed)
        return;

    // An empty errorLine clears only the tooltip and the flag. lb_error is hidden or kept by
    // flag_error, not here.
    if (r.errorLine.isEmpty()) {
        f.Image_bar->setToolTip(QString());
        session_.preview_failed = false;
    } else {
        f.lb_error->setText(r.errorLine);
        f.lb_error->show();
        f.Image_bar->setToolTip(r.previewHint);
        session_.preview_failed = true;
    }
}

void TfrmMain::fitFontSizes(int width, int height)
{
    MainForm& f = ui_;
    // Each font fit starts from the current size, the combo index plus one, and writes the result
    // back as an index. For example, index 11 starts at size 12, and a fitted 9 selects index 8.
    const double minHeight = minimumTextHeight(height, f.cb_nolimit->isChecked());

    const QString data = trimControl(f.memo1->text());
    if (!data.isEmpty()) {
        const int spaces = f.cmb_space->currentIndex();
        // Measured with the letter spacing the label will draw, so the fit matches the drawn
        // width.
        const QString measured = spaces > 0 ? spaceAdd(data, spaces) : data;
        const int size = fitFontSize(f.cb_name1->currentText(), f.cb_size1->currentIndex() + 1, measured,
                                     minHeight, width);
        f.cb_size1->setCurrentIndex(size - 1);
    }
    const QString title = trimControl(f.edt_note->text());
    if (!title.isEmpty()) {
        const int size = fitFontSize(f.cb_name->currentText(), f.cb_size->currentIndex() + 1, title,
                                     minHeight, width);
        f.cb_size->setCurrentIndex(size - 1);
    }
}

// ---- Preview and save ---------------------------------------------------------

void TfrmMain::btn_createClick()
{
    // Nothing is previewed while settings are being loaded into the controls.
    if (session_.settings_loading)
        return;
    session_.stop_run = false;
    int width = 0, height = 0;
    if (!readImageSize(&width, &height))
        return;
    // The fitted sizes are written into the combo boxes before composing, so readLabelSettings
    // picks them up.
    fitFontSizes(width, height);
    // Re-applying the code type may cut memo1, so the data is read only afterwards.
    cb_codetypeChange();
    const QString data = trimControl(ui_.memo1->text());
    if (!CreateBase(width, height, QString(), data, ui_.edt_note->text()))
        return;
    // The result is ignored here; flag_error only updates the error line and its clear button.
    flag_error(trimControl(ui_.memo1->text()));
    ui_.Label_fit->setVisible(isMaximized());
    if (afterPreview)
        afterPreview();
}

void TfrmMain::btn_createPicClick()
{
    MainForm& f = ui_;
    session_.stop_run = false;

    const QString format = f.cb_pic_type->currentText();
    FileDialogRequest request;
    // The suggested name is the data, a dash and the time, for example "ABC-142530".
    request.fileName = trimControl(f.memo1->text()) + QLatin1Char('-')
                       + QTime::currentTime().toString(QStringLiteral("hhmmss"));
    request.filter = format + QStringLiteral("|*.") + format;
    const QString chosen = prompts_->saveFile(request);
    if (chosen.isEmpty())
        return;

    // The writer appends the format's extension; a name that already ends in
    // it loses it first, any other name keeps what it has.
    QString basePath = chosen;
    // For example, format "png" and the chosen name "label.PNG" give "label", while "label.jpg" is
    // kept whole.
    const QString ownExtension = QLatin1Char('.') + format.toUpper();
    if (QFileInfo(chosen).fileName().toUpper().endsWith(ownExtension))
        basePath.chop(ownExtension.size());
    // A name made only of the extension, such as ".png", leaves nothing, and the command ends
    // without a message.
    if (QFileInfo(basePath).fileName().isEmpty())
        return;

    int width = 0, height = 0;
    if (!readImageSize(&width, &height))
        return;
    cb_codetypeChange();

    // Files are written only during this one compose.
    session_.save_files = true;
    const bool composed = CreateBase(width, height, basePath, trimControl(f.memo1->text()), f.edt_note->text());
    session_.save_files = false;
    if (!composed)
        return;
    flag_error(trimControl(f.memo1->text()));

    // Either flag, set while composing, turns the success question into a notice.
    if (session_.encode_failed || session_.stop_run) {
        prompts_->information(u(main_text::kSaveFailed));
        return;
    }
    if (prompts_->askYesNo(u(main_text::kSaveDoneQuestion)))
        openOrTellWhere(*shell_, *prompts_, QFileInfo(basePath).absolutePath(), true);
}

void TfrmMain::cb_pic_typeChange()
{
    MainForm& f = ui_;
    const int picType = f.cb_pic_type->currentIndex();
    QWidget* titleControls[] = {f.cb_note,  f.edt_note,       f.cb_name,        f.cb_size,
                                f.cb_align, f.Label_fontname, f.Label_fontsize, f.Label_alignment};
    // Vector formats carry no title. The title box is unchecked, its controls are disabled, and
    // custom data text falls back to library text.
    if (isVectorPicType(picType)) {
        f.cb_note->setChecked(false);
        for (QWidget* w : titleControls)
            w->setEnabled(false);
        const QString hint = f.cb_pic_type->currentText() + u(main_text::kVectorNoTitle);
        f.btn_createPic->setToolTip(hint);
        f.gb_title->setToolTip(hint);
        if (textModeOf(f) == TextMode::Custom) {
            f.cb_type->setCurrentIndex(int(TextMode::Library));
            cb_typeChange();
        }
    } else {
        for (QWidget* w : titleControls)
            w->setEnabled(true);
        f.btn_createPic->setToolTip(QString());
        f.gb_title->setToolTip(QString());
    }
    // Every format change ends with a fresh preview.
    btn_createClick();
}

// ---- Code type and data text -------------------------------------------------

void TfrmMain::cb_codetypeChange()
{
    MainForm& f = ui_;
    // The old type's limit is lifted before applyCodeType sees the text, so it cannot clip data
    // meant for the new type. All three option boxes are hidden, and at most one is shown again
    // below.
    f.memo1->setMaxLength(kNoMaxLength);
    f.cb_hide_gs1->hide();
    f.cb_itf14_noborder->hide();
    f.cb_code39_nostar->hide();

    const int index = f.cb_codetype->currentIndex();
    const CodeTypeApplication a = applyCodeType(index, f.memo1->text());
    session_.current_symbology = a.symbology;
    if (a.dataCut)
        f.memo1->setText(a.data);   // runs Memo1Change
    // A limit of zero or less from applyCodeType means no limit.
    f.memo1->setMaxLength(a.maxLength > 0 ? a.maxLength : kNoMaxLength);
    if (!a.message.isEmpty())
        prompts_->plain(a.message);
    if (a.selectedIndex != f.cb_codetype->currentIndex())
        setCodeTypeSilently(a.selectedIndex);

    QCheckBox* box = nullptr;
    switch (a.visibleOption) {
    case OptionBox::HideGs1: box = f.cb_hide_gs1; break;
    case OptionBox::Itf14NoBorder: box = f.cb_itf14_noborder; break;
    case OptionBox::Code39NoStar: box = f.cb_code39_nostar; break;
    case OptionBox::None: break;
    }
    if (box) {
        box->setText(a.optionCaption);
        box->show();
    }
    updateSpacingLock(f);
}

void TfrmMain::cb_typeChange()
{
    MainForm& f = ui_;
    // Vector formats cannot draw custom text, so the choice is put back to library text with a
    // notice.
    if (isVectorPicType(f.cb_pic_type->currentIndex()) && textModeOf(f) == TextMode::Custom) {
        f.cb_type->setCurrentIndex(int(TextMode::Library));
        prompts_->plain(f.cb_pic_type->currentText() + u(main_text::kVectorNoCustomText));
    }
    switch (textModeOf(f)) {
    case TextMode::Custom:
        Cust_type(true);
        break;
    case TextMode::Library:
        Cust_type(false);
        // Library text keeps the ITF-14 frame, matching cb_itf14_noborderClick.
        f.cb_itf14_noborder->setChecked(false);
        break;
    case TextMode::None:
    default:   // no selection
        Cust_type(false);
        break;
    }
}

void TfrmMain::Cust_type(bool enabled)
{
    MainForm& f = ui_;
    for (QWidget* w : std::initializer_list<QWidget*>{f.Label_font, f.Label_size, f.Label_align, f.Label_space,
                                                      f.cb_name1, f.cb_size1, f.cb_align1, f.cmb_space})
        w->setEnabled(enabled);
    // Brackets-free GS1 text is always drawn without letter spacing.
    if (enabled)
        updateSpacingLock(f);
}

void TfrmMain::cb_hide_gs1Click()
{
    MainForm& f = ui_;
    // Checking the brackets box on a GS1 type resets the spacing to its first entry before the
    // list is locked.
    if (bracketsBoxLocksSpacing(f))
        f.cmb_space->setCurrentIndex(0);
    updateSpacingLock(f);
}

void TfrmMain::cb_itf14_noborderClick()
{
    // The frame can only be removed while the data text is custom or hidden.
    if (textModeOf(ui_) == TextMode::Library && ui_.cb_itf14_noborder->isChecked())
        ui_.cb_itf14_noborder->setChecked(false);
}

void TfrmMain::Memo1Change()
{
    MainForm& f = ui_;
    const DataLengthCheck r = checkDataLength(f.cb_codetype->currentIndex(), f.memo1->text());
    f.lb_length->setText(r.lengthText);
    // in_memo1_change_ keeps a re-entry during the modal question from asking again; such a
    // re-entry only updates the length text.
    if (!r.askSwitchToCode128 || in_memo1_change_)
        return;
    in_memo1_change_ = true;
    const bool switchType = prompts_->askYesNo(u(validation_text::kEan13TooLongQuestion));
    in_memo1_change_ = false;
    if (switchType) {
        // Yes switches to the replacement type, lifts the length limit and hides the error line
        // with its button.
        setCodeTypeSilently(kEan13SwitchIndex);
        session_.current_symbology = kEan13SwitchSymbology;
        f.memo1->setMaxLength(kNoMaxLength);
        f.lb_error->hide();
        f.btn_clear_err->hide();
    } else {
        // No cuts the data instead. The cut text re-enters this handler through textChanged, and
        // it is short enough not to ask again.
        f.memo1->setText(cutToEan13Length(f.memo1->text()));
    }
}

void TfrmMain::placeData(const QString& text)
{
    // The line edit would cut a longer text to its limit; widening the limit
    // to the text keeps typing held back as before.
    if (text.size() > ui_.memo1->maxLength())
        ui_.memo1->setMaxLength(int(text.size()));
    // This runs Memo1Change, which updates the length text.
    ui_.memo1->setText(text);
}

bool TfrmMain::flag_error(const QString& input_code)
{
    MainForm& f = ui_;
    // An encoding failure from the last compose keeps lb_error visible. Otherwise it is hidden,
    // and a rule message, if any, shows it again.
    if (!session_.encode_failed)
        f.lb_error->hide();
    const QString message = dataRuleMessage(f.cb_codetype->currentIndex(), input_code);
    if (!message.isEmpty()) {
        f.lb_error->setText(message);
        f.lb_error->show();
    }
    // The clear button is shown exactly when the error line is shown. The return value is true
    // only for a data-rule message.
    f.btn_clear_err->setVisible(!f.lb_error->isHidden());
    return !message.isEmpty();
}

void TfrmMain::btn_clear_errClick()
{
    ui_.lb_error->hide();
    ui_.btn_clear_err->hide();
}

void TfrmMain::Timer_errorTimer()
{
    // Each tick flips the label's background colour between blue and red.
    error_blue_ = !error_blue_;
    QPalette p = ui_.lb_error->palette();
    p.setColor(QPalette::Window, error_blue_ ? QColor(0, 0, 255) : QColor(255, 0, 0));
    ui_.lb_error->setPalette(p);
}

void TfrmMain::referencePageClick()
{
    // The reference page is offered only after a failed preview, and an empty address does
    // nothing.
    if (!session_.preview_failed)
        return;
    const QString address = WebLinks(session_.programDir).referencePage(session_.current_symbology);
    if (!address.isEmpty())
        openAddressOrTellWhere(*shell_, *prompts_, address);
}

// ---- Geometry editors ---------------------------------------------------------

void TfrmMain::edt_wChange()
{
    QLineEdit* e = ui_.edt_w;
    const QString text = e->text();
    // Text failing the digit check empties the whole field.
    if (!isDigitText(text)) {
        e->clear();
        return;
    }
    if (text.isEmpty())
        return;
    int width = 0;
    if (!parseWholeNumber(text, &width))
        return;   // a blank between digits: the command that reads it reports it
    // The tooltip warns about small widths and is cleared once the width reaches the limit.
    if (width >= main_text::kSmallWidthLimit)
        e->setToolTip(QString());
    else
        e->setToolTip(u(main_text::kSmallWidthPrefix) + text + u(main_text::kSmallWidthSuffix));
}

void TfrmMain::edt_hChange()
{
    if (!isDigitText(ui_.edt_h->text()))
        ui_.edt_h->clear();
}

void TfrmMain::marginChange(QLineEdit* field)
{
    // Any text failing the digit check becomes "0", and marginExit fills an emptied field with
    // "0".
    if (!isDigitText(field->text()))
        field->setText(QStringLiteral("0"));
}

void TfrmMain::marginExit(QLineEdit* field)
{
    if (field->text().isEmpty())
        field->setText(QStringLiteral("0"));
}

void TfrmMain::cb_ratioChange()
{
    MainForm& f = ui_;
    // Entry 0 means the size follows the paper. The size fields are then disabled, and the paper
    // size is confirmed at once.
    const bool followPaper = f.cb_ratio->currentIndex() == 0;
    for (QWidget* w : std::initializer_list<QWidget*>{f.edt_w, f.edt_h, f.Label_w, f.Label_h})
        w->setEnabled(!followPaper);
    if (followPaper)
        printSettingsConfirm();
}

} // namespace bc
