#pragma once
// Moves a settings row into and out of the windows' controls. Controls are
// found by objectName under the window that owns the column (the main window
// or the print settings dialog), so the windows only have to name their
// controls like the columns.
//
// Kinds of control per value form:
//   index       QComboBox (current index), QButtonGroup or a widget holding
//               QRadioButtons (position of the checked button)
//   text        QLineEdit, QPlainTextEdit, QTextEdit (plain text), QComboBox
//               (edit text), QLabel (caption)
//   pick        QComboBox, through SelectItemByText; a list whose
//               "awaitingEntries" property is set keeps the pick in its
//               "awaitedPick" property until its owner fills it
//   flag, flag# QAbstractButton (check boxes) or a checkable QAction

#include "SettingsRow.h"

#include <QStringList>

class QAbstractButton;
class QAction;
class QComboBox;
class QObject;
class QWidget;

namespace bc {

// A list that waits for its entries (the printer list while the spooler is
// asked) carries these two properties, set by the list's owner: the pick is
// kept there, read back from there, and selected by the owner when the
// entries come.
inline constexpr const char* kAwaitingEntries = "awaitingEntries";
inline constexpr const char* kAwaitedPick = "awaitedPick";

// Selects the first entry whose text equals `text` exactly (case-sensitive);
// when none does, the last entry ends up selected; an empty list is left alone.
void SelectItemByText(QComboBox* list, const QString& text);

// "1" when checked, "0" otherwise.
QString CheckToText(const QAbstractButton* box);
QString CheckToText(const QAction* action);

// Checks the box when `text` is exactly "1" and clears it otherwise.
void TextToCheck(QAbstractButton* box, const QString& text);
void TextToCheck(QAction* action, const QString& text);

class SettingsBinder {
public:
    SettingsBinder(QWidget* mainWindow, QWidget* printDialog);

    // The row as the controls hold it now. Columns whose control is missing
    // (or of a kind that cannot hold the value) are left out, so a save
    // keeps their stored values.
    SettingsRow read() const;

    // Puts every column the row holds into its control, in table order.
    // Columns the row lacks are not touched. With `quiet` the controls emit
    // no change signals while their values are set.
    void apply(const SettingsRow& row, bool quiet = false) const;

    // Columns without a usable control, for the windows' own tests.
    QStringList unboundColumns() const;

private:
    QObject* controlOf(const SettingsColumn& column) const;

    QWidget* mainWindow_;
    QWidget* printDialog_;
};

} // namespace bc
