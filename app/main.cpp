// The desktop program: the main window and its dialogs over the core.

#include "MainTexts.h"
#include "QtTranslation.h"
#include "TfrmMain.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("barcode"));
    // The menu entry is barcode-label.desktop; Wayland matches a window to it
    // by this name, not by the executable's.
    QGuiApplication::setDesktopFileName(QStringLiteral("barcode-label"));
    QApplication::setApplicationVersion(QString::fromUtf8(bc::main_text::kVersion));
    // Every text of the program is Chinese; so are Qt's own buttons, file
    // dialogs and error reasons, whatever the system's language.
    bc::installQtChineseTranslation();

    // The product name reaches the user as the main window's caption and the
    // message boxes' title. It is not the application's display name: the X11
    // platform appends that to every window caption ("关于 — 条码标签打印软件").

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
