#pragma once
// The persisted settings as one table: every column of the settings row with
// its value form, the window that owns its control and the control's
// objectName. Save, load, the control binder and the factory database builder
// all walk this table, so a column exists in exactly one place.

#include <QString>
#include <span>

namespace bc {

// How a column's value is written, stored and read back.
enum class ColumnForm {
    Index,     // INTEGER: 0-based selected position of a list or radio group, -1 for none
    Text,      // TEXT: the control's text, unchanged
    CleanText, // TEXT: the control's text with every double quote turned into a blank
    Pick,      // TEXT: text of the selected entry, restored by first exact match
    Flag,      // TEXT: "1" checked, "0" cleared
    FlagInt,   // INTEGER: 1 checked, 0 cleared; read back as the text "1"/"0"
};

enum class SettingsWindow { Main, Print };

struct SettingsColumn {
    const char* name;       // column name, in the spelling the database declares
    ColumnForm form;
    SettingsWindow window;
    const char* control;    // objectName of the control that edits the value
    const char* initial;    // factory value (UTF-8): a number for Index, "1"/"0" for flags
};

// The columns in storage order: the order of the UPDATE and of the load.
std::span<const SettingsColumn> settingsColumns();

// The column of that name (matched without regard to case), or nullptr.
const SettingsColumn* findSettingsColumn(QStringView name);

// SQL type the shipped database declares for a column of this form.
const char* sqlTypeOf(ColumnForm form);

// True for the forms whose value in a settings row is an integer.
inline bool isIndexForm(ColumnForm form) { return form == ColumnForm::Index; }
inline bool isFlagForm(ColumnForm form) { return form == ColumnForm::Flag || form == ColumnForm::FlagInt; }

} // namespace bc
