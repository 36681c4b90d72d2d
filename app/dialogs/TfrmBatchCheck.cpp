/*
 * Shows one batch check result: a bold summary line, an optional red code-type notice and a
 * read-only problem table. The problems go into BatchCheckProblemModel, which the view sees
 * through a QSortFilterProxyModel that sorts by Qt::UserRole, so the record and row columns sort
 * as numbers while the others sort by text. fitColumns shares out the column widths again whenever
 * results arrive or the dialog is shown or resized, and tableText turns the selected rows, or all
 * rows, in view order into tab-separated text for the copy button and the copy shortcut.
 */
#include "TfrmBatchCheck.h"

#include "TextUtil.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace bc {

namespace {

// Shared by the table header and the first line of copied text, in column order.
const char* const kHeaders[] = {"记录", "行", "数据", "图片名", "问题"};
constexpr int kColumns = 5;
// Rows up to this many are made as tall as their wrapped problem text;
// beyond it, measuring every row would keep the user waiting.
constexpr int kRowsMeasured = 2000;

} // namespace

// The problems as table rows. Numbers sort as numbers; a sequence has no row.
class BatchCheckProblemModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // A model reset, since the whole list is replaced at once.
    void setProblems(std::vector<BatchCheckProblem> problems)
    {
        beginResetModel();
        problems_ = std::move(problems);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(problems_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kColumns; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const BatchCheckProblem& p = problems_[size_t(index.row())];
        // Record and row are given as numbers under UserRole for the proxy's sorting; the other
        // columns fall through and sort by their text.
        if (role == Qt::UserRole) {
            switch (index.column()) {
            case 0: return p.record;
            case 1: return p.row;
            default: break;
            }
        }
        if (role == Qt::TextAlignmentRole && index.column() < 2)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::UserRole)
            return {};
        switch (index.column()) {
        case 0: return QString::number(p.record);
        // A row of zero or less shows empty, yet still sorts by its number under UserRole.
        case 1: return p.row > 0 ? QString::number(p.row) : QString();
        case 2: return p.data;
        case 3: return p.name;
        default: return p.text;
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kColumns)
            return u(kHeaders[section]);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    std::vector<BatchCheckProblem> problems_;
};

TfrmBatchCheck::TfrmBatchCheck(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBatchCheck"));
    setWindowTitle(u("检查批量数据"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(900, 480);

    lb_summary = new QLabel(this);
    lb_summary->setObjectName(QStringLiteral("lb_summary"));
    QFont bold = lb_summary->font();
    bold.setBold(true);
    lb_summary->setFont(bold);
    lb_summary->setWordWrap(true);
    lb_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lb_notice = new QLabel(this);
    lb_notice->setObjectName(QStringLiteral("lb_notice"));
    lb_notice->setStyleSheet(QStringLiteral("color: #c00000;"));
    lb_notice->setWordWrap(true);
    lb_notice->hide();

    model_ = new BatchCheckProblemModel(this);
    sorted_ = new QSortFilterProxyModel(this);
    sorted_->setSourceModel(model_);
    // Sorting by UserRole puts record 10 after record 9 rather than after record 1.
    sorted_->setSortRole(Qt::UserRole);
    tv_problems = new QTableView(this);
    tv_problems->setObjectName(QStringLiteral("tv_problems"));
    tv_problems->setModel(sorted_);
    tv_problems->setSortingEnabled(true);
    tv_problems->sortByColumn(0, Qt::AscendingOrder);
    tv_problems->setSelectionBehavior(QAbstractItemView::SelectRows);
    tv_problems->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tv_problems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tv_problems->setWordWrap(true);
    tv_problems->setAlternatingRowColors(true);
    tv_problems->verticalHeader()->hide();
    QHeaderView* header = tv_problems->horizontalHeader();
    header->setStretchLastSection(true);
    header->setMinimumSectionSize(40);

    btn_copy = new QPushButton(u("复制"), this);
    btn_copy->setObjectName(QStringLiteral("btn_copy"));
    btn_copy->setToolTip(u("复制选中的行（没有选中时复制全部），可以粘贴到 Excel"));
    btn_close = new QPushButton(u("关闭"), this);
    btn_close->setObjectName(QStringLiteral("btn_close"));
    btn_close->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn_copy);
    buttons->addWidget(btn_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lb_summary);
    layout->addWidget(lb_notice);
    layout->addWidget(tv_problems, 1);
    layout->addLayout(buttons);

    connect(btn_copy, &QPushButton::clicked, this, &TfrmBatchCheck::btn_copyClick);
    connect(btn_close, &QPushButton::clicked, this, &QDialog::accept);
    // WidgetShortcut fires only while the table has focus, running the same copy as the button.
    auto* copyKeys = new QShortcut(QKeySequence::Copy, tv_problems);
    copyKeys->setContext(Qt::WidgetShortcut);
    connect(copyKeys, &QShortcut::activated, this, &TfrmBatchCheck::btn_copyClick);
}

void TfrmBatchCheck::showResult(const BatchCheckResult& result, const QString& source)
{
    QString summary = checkSummary(result);
    // The source name, when given, leads the summary, joined by a full-width colon.
    if (!source.isEmpty())
        summary = source + u("：") + summary;
    lb_summary->setText(summary);
    lb_notice->setText(result.codeTypeNotice);
    lb_notice->setVisible(!result.codeTypeNotice.isEmpty());
    model_->setProblems(result.problems);
    // With no problems the table is hidden and the copy button disabled, leaving only the summary
    // and notice.
    tv_problems->setVisible(!result.problems.empty());
    btn_copy->setEnabled(!result.problems.empty());
    fitColumns();
}

void TfrmBatchCheck::fitColumns()
{
    // The record and row numbers take what they need; data and name share
    // a part of the rest, the problem text takes what remains, so the text
    // stays readable in a small dialog too.
    QHeaderView* header = tv_problems->horizontalHeader();
    // The number columns fit six digits plus 12 pixels of padding.
    const int numbers = header->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12;
    const int width = tv_problems->viewport()->width();
    header->resizeSection(0, numbers);
    header->resizeSection(1, numbers);
    // Data and name take 22% and 18% of the width left after the number columns, with floors of 80
    // and 70; for a 760-pixel viewport with 60-pixel number columns that is 140 and 115, and the
    // stretched last column gets the rest.
    header->resizeSection(2, std::max(80, (width - 2 * numbers) * 22 / 100));
    header->resizeSection(3, std::max(70, (width - 2 * numbers) * 18 / 100));
    // Above kRowsMeasured rows, rows keep their default height and long problem text shows only
    // what fits.
    if (model_->rowCount() <= kRowsMeasured)
        tv_problems->resizeRowsToContents();
}

void TfrmBatchCheck::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Shares the widths out again for the new viewport width.
    fitColumns();
}

void TfrmBatchCheck::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Refits now that the dialog has its shown size.
    fitColumns();
}

QString TfrmBatchCheck::tableText() const
{
    std::set<int> rows;
    // selectedRows gives proxy rows, and the set both drops duplicates and orders them as the view
    // shows them.
    for (const QModelIndex& i : tv_problems->selectionModel()->selectedRows())
        rows.insert(i.row());
    if (rows.empty()) {
        for (int r = 0; r < sorted_->rowCount(); ++r)
            rows.insert(r);
    }
    QStringList header;
    for (const char* h : kHeaders)
        header << u(h);
    QString text = header.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (int r : rows) {
        QStringList cells;
        for (int c = 0; c < kColumns; ++c) {
            // Display text is copied, so a row cell shown empty copies empty rather than its
            // number.
            QString cell = sorted_->index(r, c).data(Qt::DisplayRole).toString();
            // A tab or line break inside a cell would split it in a spreadsheet.
            cell.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            cells << cell;
        }
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

void TfrmBatchCheck::btn_copyClick()
{
    QApplication::clipboard()->setText(tableText());
}

} // namespace bc
