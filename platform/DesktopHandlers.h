#pragma once
// Whether the desktop has a program for a kind of document, asked before
// the desktop's opener is called: an opener without a program for the kind
// (no browser, no file manager installed) reports success and shows
// nothing, so the user would be left with no word at all.
//
// The desktop is asked through `xdg-mime query default`, started with an
// argument vector and a time limit; it reads the user's and the system's
// mimeapps.list and desktop files (XDG_CONFIG_HOME, XDG_DATA_HOME,
// XDG_DATA_DIRS).

#include <QString>
#include <QStringList>

class QUrl;

namespace bc {

enum class DesktopHandler {
    Found,     // a program is named for the kind
    None,      // the desktop names none: the opener would show nothing
    Unknown,   // the desktop could not be asked (no xdg-mime, no answer in time)
};

// The kinds of document a local file, a folder or an address is opened as:
// the file's MIME type and the types it is a kind of (a program for
// text/plain also opens text/csv), inode/directory for a folder, and
// x-scheme-handler/SCHEME for an address that is no local file (but not
// application/octet-stream, which every file is). Empty for
// an address without a scheme.
QStringList openedAsTypes(const QString& localPath);
QStringList openedAsTypes(const QUrl& address);

// Found as soon as the desktop names a program for one of `types`; None when
// it names none for any of them; Unknown when it could not be asked.
DesktopHandler desktopHandlerFor(const QStringList& types, int timeoutMs = 5000);

} // namespace bc
