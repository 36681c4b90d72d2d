// The desktop program: the main window and its dialogs over the core.

#include "MainTexts.h"
#include "TfrmMain.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("barcode"));
    QApplication::setApplicationDisplayName(QString::fromUtf8(bc::main_text::kProductName));
    QApplication::setApplicationVersion(QString::fromUtf8(bc::main_text::kVersion));

    bc::TfrmMain mainWindow;
    mainWindow.createSecondaryWindows();

    // Without its settings database the program ends before it shows
    // anything and before the first settings load.
    if (mainWindow.terminateRequested())
        return 0;

    if (const QScreen* screen = mainWindow.screen()) {
        QRect frame = mainWindow.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        mainWindow.move(frame.topLeft());
    }
    mainWindow.show();
    return app.exec();
}
