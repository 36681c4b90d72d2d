#pragma once
// Applying a code type to the data field: what the window must reflect
// afterwards. The window sets its controls from this result.

#include "SymbologyTable.h"

#include <QString>

namespace bc {

struct CodeTypeApplication {
    int selectedIndex = kEan13;   // list selection afterwards (EAN-13 may turn into CODE-128)
    int symbology = 0;            // the new current symbology
    int maxLength = 0;            // maximum length of the data field, 0 = none
    QString data;                 // data field text afterwards
    bool dataCut = false;         // the text was shortened (its change handler runs)
    QString message;              // plain message box to show, empty for none
    OptionBox visibleOption = OptionBox::None;
    QString optionCaption;        // caption of the visible option box
};

CodeTypeApplication applyCodeType(int index, const QString& data);

// Text shown when EAN-13 meets non-digit data and switches to CODE-128.
QString ean13SwitchMessage();

} // namespace bc
