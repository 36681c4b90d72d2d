#pragma once
// Conversion between a settings row and the controls of the print settings
// dialog. Only the controls are stored; the derived values (label size in
// millimetres, resolution, strip columns, ...) come from a confirmation.

#include "PrintSettings.h"
#include "SettingsRow.h"

namespace bc {

// The print settings the row describes. Columns absent from the row keep
// the value they have in `base`; the derived block is `base`'s.
PrintSettings printSettingsFromRow(const SettingsRow& row, const PrintSettings& base = PrintSettings());

// Writes the dialog's columns into `row`, leaving every other column as it is.
void writePrintSettings(const PrintSettings& settings, SettingsRow& row);

} // namespace bc
