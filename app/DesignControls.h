#pragma once
// The main window's design controls, paired once with their rows of the
// design field table: the window reads the label design by walking the
// table, not by naming each control again.

#include "LabelFields.h"

#include <utility>
#include <vector>

class QObject;
class QWidget;

namespace bc {

class DesignControls {
public:
    DesignControls() = default;
    // Finds each field's control by objectName among the children of `root`.
    // A field whose control is missing keeps its value from the base design.
    explicit DesignControls(QWidget* root);

    // The design as the controls hold it now, over `base` (which supplies
    // what no control edits, such as the bar colour).
    LabelSettings read(const LabelSettings& base) const;

    // Shows the margin and spacing texts a composition normalised; a control
    // that already shows its text is left alone (and emits nothing).
    void mirrorLayoutTexts(const LabelSettings& design) const;

private:
    std::vector<std::pair<const LabelField*, QObject*>> controls_;
};

} // namespace bc
