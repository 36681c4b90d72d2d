#pragma once
// The design fields of LabelSettings as one table. Each row names the
// settings column that stores the field, the main-window control that edits
// it, the form its value takes and, for the fields a message can name, the
// caption the user reads. The settings row conversion, the window's reading
// of its controls, the composer's number parsing and the label pipeline's
// messages all walk this table, so adding a field means adding one row here
// (and its column in the settings table, which a test holds in step).
//
// A row reaches its member through a small accessor function rather than a
// member pointer: the line spacings live in an array and the modes are
// enums, neither of which a single pointer-to-member type can cover.

#include "LabelSettings.h"

#include <QString>
#include <QStringView>
#include <array>
#include <span>

namespace bc {

enum class LabelFieldForm {
    Text,      // free text kept as typed (the data, the title)
    Number,    // a whole number the user types; parsed when a label is made
    FontSize,  // a size list's entry text "1".."500"; stored as its position
    Pick,      // a font list's entry text, selected again by that text
    Index,     // a position in a choice list; modes are stored by number
    Flag,      // a check box
};

// Margins and line spacings in pixels, as a label is laid out with them.
struct LabelLayoutNumbers {
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
    // Three above the title, one between title and symbol, one between
    // symbol and text, three below the text.
    std::array<int, 8> line{};
};

struct LabelField {
    const char* column;    // settings column, in the database's spelling
    const char* control;   // objectName of the main window's control
    LabelFieldForm form;
    const char* caption;   // UTF-8 name in messages, or nullptr when none is shown

    // One accessor per form: `text` for Text, Number, FontSize and Pick;
    // `index`/`setIndex` for Index; `flag` for Flag.
    QString& (*text)(LabelSettings&) = nullptr;
    int (*index)(const LabelSettings&) = nullptr;
    void (*setIndex)(LabelSettings&, int) = nullptr;
    bool& (*flag)(LabelSettings&) = nullptr;

    // Margin and spacing fields: an empty field counts as "0", and the
    // parsed value lands here.
    int& (*layout)(LabelLayoutNumbers&) = nullptr;

    bool hasText() const { return text != nullptr; }
};

// Every stored design field, in the settings table's column order. The bar
// colour is not among them: it is kept outside the settings database.
std::span<const LabelField> labelFields();

// The field whose control has this objectName (exact match), or nullptr.
const LabelField* findLabelField(QStringView control);

// The value of a Text, Number, FontSize or Pick field, and of a Flag field.
const QString& fieldText(const LabelField& field, const LabelSettings& settings);
bool fieldFlag(const LabelField& field, const LabelSettings& settings);

// Empty margin and spacing fields become "0" in `settings` (the window then
// shows what the label used); each is then read as a whole number. Returns
// the first field, in table order, that is not one, or nullptr when all are.
const LabelField* readLayoutNumbers(LabelSettings& settings, LabelLayoutNumbers* out);

// Copies the margin and spacing texts, which a composition may have
// normalised, from one design to another.
void copyLayoutTexts(const LabelSettings& from, LabelSettings& to);

} // namespace bc
