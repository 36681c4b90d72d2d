#pragma once
// The two dialogs that ask where on the first A4 sheet printing starts, so a
// partly used sheet of labels can be fed again. Tfrm_a4_position comes before
// a batch run, Tfrm_a4_position_re before a single print; they differ only in
// what the main window starts when the user confirms.

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace bc {

class Tfrm_Print_config;

class A4StartPositionDialog : public QDialog {
    Q_OBJECT

public:
    // The grid comes from the print settings' row and column lists each time
    // the dialog is shown; without them it offers the default 20 × 5 grid.
    void setPrintConfig(const Tfrm_Print_config* config) { config_ = config; }

    QComboBox* cb_start_row = nullptr;
    QComboBox* cb_start_col = nullptr;
    QPushButton* btn_ok = nullptr;

public slots:
    void btn_okClick();

signals:
    // The user confirmed: the next label goes into the cell after
    // (sheet_row, sheet_col), that is row `sheet_row`, column `sheet_col` + 1.
    void startPositionChosen(int sheet_row, int sheet_col);

protected:
    explicit A4StartPositionDialog(QWidget* parent);
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();

    const Tfrm_Print_config* config_ = nullptr;
};

class Tfrm_a4_position : public A4StartPositionDialog {
    Q_OBJECT

public:
    explicit Tfrm_a4_position(QWidget* parent = nullptr);
};

class Tfrm_a4_position_re : public A4StartPositionDialog {
    Q_OBJECT

public:
    explicit Tfrm_a4_position_re(QWidget* parent = nullptr);
};

} // namespace bc
