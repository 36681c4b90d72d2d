#pragma once
// print.dll: the marker of a confirmed print set-up. Printing starts only
// once it exists (otherwise the print settings open first); what it holds is
// one fixed line that nothing reads back.

#include <QString>

namespace bc {

// The marker's one line, CR LF ended.
inline constexpr const char* kPrintMarkerText = "just to check whether have saved print config\r\n";
// Shown when the marker cannot be written: the file, then the reason.
inline constexpr const char* kPrintMarkerError = "无法写入文件“%1”：%2";

// Writes the marker at `path`, replacing what was there. False, with the
// reason in `error`, when it cannot.
bool writePrintMarkerFile(const QString& path, QString* error = nullptr);

} // namespace bc
