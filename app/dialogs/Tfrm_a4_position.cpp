/*
 * Asks on which row and column of the first A4 sheet printing should start, then reports the
 * choice. Each time the dialog is shown, its two lists are refilled with 1 to N from the sheet
 * size the print settings chose, or from the default grid when that size is unknown. Confirming
 * disables the button, emits startPositionChosen with the column shifted down by one, and closes
 * the dialog. The two subclasses only give the shared dialog different object names.
 */
#include "Tfrm_a4_position.h"

#include "FormControls.h"
#include "PrintSettings.h"
#include "Tfrm_Print_config.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace bc {

using forms::caption;
using forms::place;

namespace {

// Fills `list` with "1" to "count" and selects the first entry; a count of 3 gives "1", "2", "3".
void fillNumbers(QComboBox* list, int count)
{
    QStringList numbers;
    for (int i = 1; i <= count; ++i)
        numbers << QString::number(i);
    list->clear();
    list->addItems(numbers);
    list->setCurrentIndex(0);
}

} // namespace

A4StartPositionDialog::A4StartPositionDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("A4 版标签起始打印位置"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The widgets below are placed at fixed coordinates inside this 300 × 128 client area, so the
    // size and positions change together.
    setFixedSize(300, 128);

    caption(this, "Label_from", QStringLiteral("从第"), 24, 22);
    cb_start_row = place<QComboBox>(this, "cb_start_row", 60, 18, 64, 21);
    caption(this, "Label_row", QStringLiteral("行"), 130, 22);
    cb_start_col = place<QComboBox>(this, "cb_start_col", 60, 50, 64, 21);
    caption(this, "Label_col", QStringLiteral("列     开始"), 130, 54);
    btn_ok = place<QPushButton>(this, "btn_ok", 204, 32, 75, 25, QStringLiteral("确定"));
    btn_ok->setDefault(true);

    auto* note = caption(this, "Label_note", QStringLiteral("支持从A4版的中间某个位置开始打印"), 24, 94);
    QPalette p = note->palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    note->setPalette(p);

    connect(btn_ok, &QPushButton::clicked, this, &A4StartPositionDialog::btn_okClick);
}

void A4StartPositionDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Refilling here rather than in the constructor picks up a sheet size changed in the print
    // settings since the last showing.
    FormActivate();
}

void A4StartPositionDialog::FormActivate()
{
    // Undoes the disabling done by the previous confirmation, so a reopened dialog can be
    // confirmed again.
    btn_ok->setEnabled(true);
    int rows = config_ ? config_->chosenSheetRows() : 0;
    int cols = config_ ? config_->chosenSheetCols() : 0;
    // A grid list without a selection would leave nothing to choose from;
    // offer the grid the confirmation falls back to instead.
    if (rows <= 0)
        rows = kDefaultSheetRows;
    if (cols <= 0)
        cols = kDefaultSheetCols;
    fillNumbers(cb_start_row, rows);
    fillNumbers(cb_start_col, cols);
}

void A4StartPositionDialog::btn_okClick()
{
    // A second click while the job is being started must not start another.
    btn_ok->setEnabled(false);
    // When a list is empty its text converts to 0, so no signal is sent, but the dialog still
    // closes as accepted.
    const int row = cb_start_row->currentText().toInt();
    const int col = cb_start_col->currentText().toInt();
    if (row > 0 && col > 0)
        emit startPositionChosen(row, col - 1);
    accept();
}

Tfrm_a4_position::Tfrm_a4_position(QWidget* parent) : A4StartPositionDialog(parent)
{
    setObjectName(QStringLiteral("frm_a4_position"));
}

Tfrm_a4_position_re::Tfrm_a4_position_re(QWidget* parent) : A4StartPositionDialog(parent)
{
    setObjectName(QStringLiteral("frm_a4_position_re"));
}

} // namespace bc
