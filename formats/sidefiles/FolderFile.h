#pragma once
// folder.dll: the default-folder setting beside the executable, two text
// lines ended by CR LF — the folder option (0 asks at every run, anything
// else uses the default folder) and the default folder as the dialog shows
// it. Written as UTF-8; a file carried over from a Chinese Windows machine
// (GB18030) is still read.

#include <QString>

namespace bc {

struct FolderSetting {
    int option = 0;        // 0 or 1 after reading: any other number means 1
    QString folder;        // a path ending in a separator, or the placeholder
};

enum class FolderFileRead { Read, Missing, Unreadable };

// Reads `path` into `setting`. Missing or unreadable files, and a first line
// that is no whole number, leave `setting` as it was; `error` then says why
// (empty for a missing file).
FolderFileRead readFolderFile(const QString& path, FolderSetting* setting, QString* error = nullptr);

// Replaces `path` with the two lines, whole or not at all. False with the
// reason when it cannot be written.
bool writeFolderFile(const QString& path, const FolderSetting& setting, QString* error = nullptr);

} // namespace bc
