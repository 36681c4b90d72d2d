#pragma once
// Conversion between a settings row and the label design. The design keeps
// the size lists' entry texts while the row keeps their positions
// (position n is size n + 1); everything else shares the column's name.

#include "LabelSettings.h"
#include "SettingsRow.h"

namespace bc {

// The design the row describes. Columns absent from the row keep the value
// they have in `base`. The bar colour is not stored in the row and is taken
// from `base`.
LabelSettings labelSettingsFromRow(const SettingsRow& row, const LabelSettings& base = LabelSettings());

// Writes the design's columns into `row`, leaving every other column as it is.
void writeLabelSettings(const LabelSettings& settings, SettingsRow& row);

// Entry text of a font-size list position: "1".."500", or "" for a position
// outside the list (no selection).
QString fontSizeText(int index);
// List position of a font-size entry text, -1 when the text is no entry.
int fontSizeIndex(const QString& text);

} // namespace bc
