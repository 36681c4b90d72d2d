#pragma once
// Run-time state of one program run that the windows, the composer calls,
// the print steps and the batch run share. The main window owns the one
// instance and hands it by reference to whoever needs it.

#include "Composer.h"

#include <QImage>
#include <QString>

namespace bc {

struct Session {
    // The executable's folder, ending with '/'; every side file is found here.
    QString programDir;

    // From the creation of the main window until the first settings load
    // ends, and during every load: the single preview does nothing.
    bool settings_loading = true;

    // libzint symbology number of the code type last applied; 0 before the
    // first application.
    int current_symbology = 0;

    // The last composition received an error text from the library.
    bool encode_failed = false;
    // The preview shows the composer's failure hint (the reference-page click
    // only does something then).
    bool preview_failed = false;

    // Flags of a command or batch run.
    bool save_files = false;
    bool stop_run = false;
    bool cancel_requested = false;
    bool print_mode = false;
    bool last_label = false;
    bool print_cancel_requested = false;
    QString a4_sheet_name;

    // Bar colour: always the three slider positions of the colour dialog.
    int tb_red = 0;
    int tb_green = 0;
    int tb_blue = 0;

    // The composer owns the label and symbol images for the whole run.
    Composer composer;
    // The strip or sheet being filled by printing.
    QImage print_image;
    int strip_column = 0;
};

} // namespace bc
