#pragma once
// The findings of a batch check: how many records were checked and every
// problem found, in a table (记录, 行, 数据, 图片名, 问题) that sorts by any
// column and copies as tab-separated lines for a spreadsheet. It only shows;
// the check itself is the core's and starts no run.

#include "BatchCheck.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace bc {

class BatchCheckProblemModel;

class TfrmBatchCheck : public QDialog {
    Q_OBJECT

public:
    explicit TfrmBatchCheck(QWidget* parent = nullptr);

    // Shows the findings of one check; `source` names what was checked.
    void showResult(const BatchCheckResult& result, const QString& source);

    // The selected rows (all rows when none is selected) in the table's
    // order, with the header line, tab-separated.
    QString tableText() const;

    QLabel* lb_summary = nullptr;
    QLabel* lb_notice = nullptr;
    QTableView* tv_problems = nullptr;
    QPushButton* btn_copy = nullptr;
    QPushButton* btn_close = nullptr;

public slots:
    void btn_copyClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Columns shared out by the table's width; rows as tall as their text.
    void fitColumns();

    BatchCheckProblemModel* model_ = nullptr;
    QSortFilterProxyModel* sorted_ = nullptr;
};

} // namespace bc
