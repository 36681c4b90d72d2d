/*
 * Builds a titled, column-wise grid of radio buttons whose button-group ids are their positions in
 * the item list, and turns the group's toggles into currentIndexChanged. report() is the only
 * emitter and compares with lastReported_, so each real change of the checked position is
 * signalled once.
 */
#include "RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace bc {

RadioGroup::RadioGroup(const QString& title, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(title, parent), group_(new QButtonGroup(this)), columns_(columns < 1 ? 1 : columns)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    // Rows are rounded up: 5 items in 2 columns give 3 rows, and item 4 goes to row 1, column 1.
    const int rows = (int(items.size()) + columns_ - 1) / columns_;
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], this);
        group_->addButton(radio, i);
        layout->addWidget(radio, rows ? i % rows : 0, rows ? i / rows : 0);
    }
    // A switch toggles two buttons; only the newly checked one reports.
    connect(group_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            report();
    });
}

int RadioGroup::count() const { return int(group_->buttons().size()); }

QString RadioGroup::itemText(int index) const
{
    const auto* radio = button(index);
    return radio ? radio->text() : QString();
}

QRadioButton* RadioGroup::button(int index) const
{
    return qobject_cast<QRadioButton*>(group_->button(index));
}

int RadioGroup::currentIndex() const { return group_->checkedId(); }

void RadioGroup::setCurrentIndex(int index)
{
    if (count() == 0)
        return;
    if (index >= count())
        index = count() - 1;
    if (index < 0) {
        // An exclusive group refuses to uncheck its last checked button.
        group_->setExclusive(false);
        for (auto* b : group_->buttons())
            b->setChecked(false);
        group_->setExclusive(true);
        // Unchecking emits only unchecked toggles, which do not report, so the cleared choice is
        // reported here.
        report();
        return;
    }
    button(index)->setChecked(true);
}

void RadioGroup::report()
{
    const int now = currentIndex();
    if (now == lastReported_)
        return;
    lastReported_ = now;
    emit currentIndexChanged(now);
}

} // namespace bc
