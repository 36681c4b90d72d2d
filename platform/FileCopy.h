#pragma once
// Copying one file over another, as the settings commands and the shell
// services do it.

#include <QString>

namespace bc {

// Copies `source` over `target`. The copy is written beside the target and
// renamed into place, so a failure (missing source, read-only folder, full
// disk) leaves the target exactly as it was; a symbolic link under the
// target's name is replaced by the copy, never written through, and what a
// killed copy to the same target left behind is removed first. Copying a file onto itself
// succeeds without touching it. `error` receives the reason on failure.
bool copyFileOver(const QString& source, const QString& target, QString* error = nullptr);

} // namespace bc
