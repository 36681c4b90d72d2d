#pragma once
// Why the system refused a file operation, in the program's language. The
// system's own words (strerror) follow the system's language and are English
// on most machines; Qt's catalogue translates only a few of them.

#include <QString>

namespace bc {

// The reason for the errno value `err`, in Chinese. An error without its own
// text is named by its number.
QString systemErrorText(int err);

} // namespace bc
