#pragma once
// Run-time state of the window: what the single-label commands and the
// dialogs share. The state a batch run, the label pipeline and printing share
// is the core's BatchRunState, which the session carries. The main window
// owns the one instance and hands it by reference to whoever needs it.

#include "BatchRunState.h"
#include "Composer.h"

#include <QImage>
#include <QString>

namespace bc {

struct Session : BatchRunState {
    // The executable's folder, ending with '/'; every side file is found here.
    QString programDir;

    // From the creation of the main window until the first settings load
    // ends, and during every load: the single preview does nothing.
    bool settings_loading = true;
    // A settings load has read the whole stored row since start-up. Until
    // then the controls hold the design defaults (or part of the row), and
    // the exit save must not write them over the stored settings.
    bool settings_loaded = false;
    // A settings load stopped part-way (the file held by another program, a
    // column missing) before any load was complete.
    bool settings_load_failed = false;

    // libzint symbology number of the code type last applied; 0 before the
    // first application.
    int current_symbology = 0;

    // The last composition received an error text from the library.
    bool encode_failed = false;
    // The preview shows the composer's failure hint (the reference-page click
    // only does something then).
    bool preview_failed = false;

    // A batch run is in progress: the start buttons are inert.
    bool batch_running = false;

    // Bar colour: always the three slider positions of the colour dialog.
    int tb_red = 0;
    int tb_green = 0;
    int tb_blue = 0;

    // The composer owns the label and symbol images for the whole run.
    Composer composer;
};

} // namespace bc
