/*
 * Moves settings between named controls and a SettingsRow keyed by column name. For each entry of
 * settingsColumns(), controlOf finds the control by objectName in the column's window, skipping
 * the other window's subtree. readValue and writeValue then dispatch on the column's form to
 * helpers for each widget kind. read collects every value it can read, apply writes only the
 * columns the row holds, and unboundColumns reports columns whose control is missing or of a kind
 * its form cannot read.
 */
#include "SettingsBinder.h"

#include "PrinterChoice.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QWidget>

#include <optional>

namespace bc {

// A null or empty list is left alone; otherwise pickIndex gets the item texts, the stored text and
// the current index, and its answer becomes the selection.
void SelectItemByText(QComboBox* list, const QString& text)
{
    if (!list || list->count() == 0)
        return;
    QStringList entries;
    entries.reserve(list->count());
    for (int i = 0; i < list->count(); ++i)
        entries << list->itemText(i);
    list->setCurrentIndex(pickIndex(entries, text, list->currentIndex()));
}

// A null box reads as unchecked, so its column still gets a value.
QString CheckToText(const QAbstractButton* box)
{
    return textFromCheck(box && box->isChecked());
}

QString CheckToText(const QAction* action)
{
    return textFromCheck(action && action->isChecked());
}

void TextToCheck(QAbstractButton* box, const QString& text)
{
    if (box)
        box->setChecked(checkFromText(text));
}

void TextToCheck(QAction* action, const QString& text)
{
    if (action)
        action->setChecked(checkFromText(text));
}

namespace {

// Depth-first search by objectName that does not descend into `skip`, so a
// print dialog parented to the main window does not lend the main window its
// controls (both have a `cb_pic_type`).
QObject* findNamed(QObject* root, const QString& name, const QObject* skip)
{
    // Children are searched in their stored order and each subtree is searched fully before the
    // next sibling, so the first match in that order wins over any later control of the same name.
    for (QObject* child : root->children()) {
        if (child == skip)
            continue;
        if (child->objectName() == name)
            return child;
        if (QObject* found = findNamed(child, name, skip))
            return found;
    }
    return nullptr;
}

// The radio buttons a radio group is made of, in order.
QList<QAbstractButton*> radioButtonsOf(QObject* control)
{
    // A QButtonGroup gives its own buttons; a widget gives every QRadioButton below it at any
    // depth, since findChildren searches recursively.
    if (auto* group = qobject_cast<QButtonGroup*>(control))
        return group->buttons();
    QList<QAbstractButton*> buttons;
    if (auto* widget = qobject_cast<QWidget*>(control)) {
        for (QRadioButton* radio : widget->findChildren<QRadioButton*>())
            buttons << radio;
    }
    return buttons;
}

std::optional<QVariant> readIndex(QObject* control)
{
    if (auto* list = qobject_cast<QComboBox*>(control))
        return list->currentIndex();
    const QList<QAbstractButton*> buttons = radioButtonsOf(control);
    // Neither a list nor a radio group: the column is not readable as an index, and read() leaves
    // it out of the row.
    if (buttons.isEmpty())
        return std::nullopt;
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons[i]->isChecked())
            return i;
    }
    // A radio group with nothing checked reads as -1, which writeIndex later turns back into a
    // cleared group.
    return -1;
}

bool writeIndex(QObject* control, int index)
{
    if (auto* list = qobject_cast<QComboBox*>(control)) {
        // A position beyond the list leaves it without a selection.
        list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
        return true;
    }
    const QList<QAbstractButton*> buttons = radioButtonsOf(control);
    if (buttons.isEmpty())
        return false;
    if (index >= 0 && index < buttons.size()) {
        buttons[index]->setChecked(true);
        return true;
    }
    // No position: clear the group, which an exclusive group only allows
    // while its exclusivity is lifted. The group may be the control itself
    // or one that a radio-group widget keeps inside.
    QList<QButtonGroup*> exclusiveGroups;
    // Each group is collected once, so it is switched back to exclusive only once after the
    // buttons are cleared.
    for (QAbstractButton* button : buttons) {
        QButtonGroup* group = button->group();
        if (group && group->exclusive() && !exclusiveGroups.contains(group)) {
            exclusiveGroups << group;
            group->setExclusive(false);
        }
    }
    for (QAbstractButton* button : buttons) {
        // An auto-exclusive radio button refuses to uncheck itself while it is the checked one, so
        // the flag is lifted around setChecked(false) and then restored.
        const bool autoExclusive = button->autoExclusive();
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(autoExclusive);
    }
    for (QButtonGroup* group : exclusiveGroups)
        group->setExclusive(true);
    return true;
}

std::optional<QVariant> readText(QObject* control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(control))
        return edit->toPlainText();
    if (auto* edit = qobject_cast<QTextEdit*>(control))
        return edit->toPlainText();
    // An editable list yields its typed text here, which writeText puts back with setEditText.
    if (auto* list = qobject_cast<QComboBox*>(control))
        return list->currentText();
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    return std::nullopt;
}

bool writeText(QObject* control, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // A stored text is restored whole. The field's length limit belongs
        // to the state before the load (the data field's limit follows the
        // code type, which the load's refresh applies only afterwards), and
        // QLineEdit would cut the text to it.
        if (edit->maxLength() < text.size())
            edit->setMaxLength(int(text.size()));
        edit->setText(text);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(control))
        edit->setPlainText(text);
    else if (auto* edit = qobject_cast<QTextEdit*>(control))
        edit->setPlainText(text);
    else if (auto* list = qobject_cast<QComboBox*>(control))
        list->isEditable() ? list->setEditText(text) : list->setCurrentText(text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else
        return false;
    return true;
}

// The printer list selects what the one printer rule chooses for the
// stored name, as barcode-cli does for the same database.
void selectPrinter(QComboBox* list, const QString& stored)
{
    // With no installed printers the list is left as it is.
    if (list->count() == 0)
        return;
    QStringList installed;
    for (int i = 0; i < list->count(); ++i)
        installed << list->itemText(i);
    list->setCurrentIndex(printerIndexFor(installed, stored));
}

bool awaitsEntries(const QComboBox* list) { return list->property(kAwaitingEntries).toBool(); }

std::optional<QVariant> readPick(QObject* control)
{
    auto* list = qobject_cast<QComboBox*>(control);
    if (!list)
        return std::nullopt;
    // While the list still awaits its entries, the pick stored on the property stands for the
    // selection, so a save before the list fills keeps the stored name instead of an empty one.
    if (awaitsEntries(list))
        return list->property(kAwaitedPick).toString();
    // No selection reads as an empty string, not as a missing value.
    return list->currentIndex() >= 0 ? list->itemText(list->currentIndex()) : QString();
}

std::optional<QVariant> readFlag(QObject* control)
{
    if (auto* box = qobject_cast<QAbstractButton*>(control))
        return CheckToText(box);
    if (auto* action = qobject_cast<QAction*>(control))
        return CheckToText(action);
    return std::nullopt;
}

bool writeFlag(QObject* control, const QString& text)
{
    if (auto* box = qobject_cast<QAbstractButton*>(control))
        TextToCheck(box, text);
    else if (auto* action = qobject_cast<QAction*>(control))
        TextToCheck(action, text);
    else
        return false;
    return true;
}

std::optional<QVariant> readValue(QObject* control, ColumnForm form)
{
    switch (form) {
    case ColumnForm::Index:
        return readIndex(control);
    case ColumnForm::Text:
    case ColumnForm::CleanText:
        return readText(control);
    case ColumnForm::Pick:
        return readPick(control);
    case ColumnForm::Flag:
    case ColumnForm::FlagInt:
        return readFlag(control);
    }
    // Reached only for a form value outside the listed cases; such a column counts as unreadable.
    return std::nullopt;
}

bool writeValue(QObject* control, ColumnForm form, const QVariant& value)
{
    switch (form) {
    case ColumnForm::Index:
        return writeIndex(control, value.toInt());
    case ColumnForm::Text:
    case ColumnForm::CleanText:
        return writeText(control, value.toString());
    case ColumnForm::Pick:
        if (auto* list = qobject_cast<QComboBox*>(control)) {
            // A list still waiting for entries keeps the value on a property instead of choosing
            // an item; readPick returns it from there.
            if (awaitsEntries(list))
                list->setProperty(kAwaitedPick, value.toString());
            else if (list->objectName() == QLatin1String("cb_printers"))
                selectPrinter(list, value.toString());
            else
                SelectItemByText(list, value.toString());
            return true;
        }
        return false;
    case ColumnForm::Flag:
    case ColumnForm::FlagInt:
        return writeFlag(control, value.toString());
    }
    return false;
}

} // namespace

SettingsBinder::SettingsBinder(QWidget* mainWindow, QWidget* printDialog)
    : mainWindow_(mainWindow), printDialog_(printDialog)
{
}

QObject* SettingsBinder::controlOf(const SettingsColumn& column) const
{
    const bool onMain = column.window == SettingsWindow::Main;
    // The other window is passed as the subtree to skip, so a print dialog parented to the main
    // window cannot answer for a main-window column, and the reverse.
    QWidget* root = onMain ? mainWindow_ : printDialog_;
    QWidget* other = onMain ? printDialog_ : mainWindow_;
    // A window that was not given (a null print dialog) leaves all of its columns unbound.
    if (!root)
        return nullptr;
    return findNamed(root, QString::fromLatin1(column.control), other);
}

SettingsRow SettingsBinder::read() const
{
    SettingsRow row;
    for (const SettingsColumn& column : settingsColumns()) {
        QObject* control = controlOf(column);
        if (!control)
            continue;
        if (const std::optional<QVariant> value = readValue(control, column.form))
            row.insert(QString::fromLatin1(column.name), *value);
    }
    return row;
}

void SettingsBinder::apply(const SettingsRow& row, bool quiet) const
{
    for (const SettingsColumn& column : settingsColumns()) {
        const auto it = row.constFind(QString::fromLatin1(column.name));
        // A column missing from the row leaves its control as it is, so a partial row changes only
        // what it names.
        if (it == row.constEnd())
            continue;
        QObject* control = controlOf(column);
        if (!control)
            continue;
        // Constructed with nullptr the blocker blocks nothing, so a non-quiet apply lets each
        // control's change handlers run as they would for a user edit.
        const QSignalBlocker blocker(quiet ? control : nullptr);
        // The result of writeValue is not checked; a control of a kind the form cannot write
        // simply keeps its value.
        writeValue(control, column.form, it.value());
    }
}

QStringList SettingsBinder::unboundColumns() const
{
    QStringList unbound;
    for (const SettingsColumn& column : settingsColumns()) {
        QObject* control = controlOf(column);
        // readValue is used only as a probe of the control's kind; the value read is discarded.
        if (!control || !readValue(control, column.form))
            unbound << QString::fromLatin1(column.name);
    }
    return unbound;
}

} // namespace bc
