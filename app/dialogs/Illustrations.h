#pragma once
// The two pictures beside the print settings: a roll of labels for a label
// printer and a sheet divided into cells. Drawn, not loaded, so the dialog
// needs no picture files beside the program.

#include <QPixmap>

namespace bc {

QPixmap rollPrinterIllustration(int side);
QPixmap sheetIllustration(int side);

} // namespace bc
