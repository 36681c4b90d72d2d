#pragma once
// EPS, SVG and PCX files come from zint's command-line program, started from
// the executable's folder. The program gets an argument vector, never a
// command line for a shell, so a data text or a path with blanks reaches it
// as one argument each. The launch is not waited for.

#include "Composer.h"
#include "ProgramRunner.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace bc {

// Starts `program` with `arguments`: how it went, as far as the launcher
// knows (a detached start only knows that it started; a launcher that waits
// knows the exit status and what zint said). Tests record or run the argv
// instead.
using ProgramLauncher = std::function<ProgramRun(const QString& program, const QStringList& arguments)>;

// The real launcher: QProcess::startDetached, no shell, no waiting.
ProgramLauncher detachedLauncher();

// zint's command-line program in the executable's folder (`programDir`, with
// or without its trailing '/').
QString zintProgramPath(const QString& programDir);

// Bar colour as six upper-case hex digits, red, green, blue ("FF0010").
// Parts outside 0-255 are clamped.
QString fgColorText(int red, int green, int blue);

// Trunc(barH * 100 / barW), in floating point. A width of 0 or less gives 0
// and a ratio beyond int is held at the int limits; zint warns about a height
// outside its range, ignores it and keeps its default.
int heightRatio(int barW, int barH);

// CreatePic's argument vector: "--scale=2" ["--notext"] "--height=N"
// "--fg=RRGGBB" "-b" TYPE "-o" PATH "-d" DATA. An empty colour is "000000".
QStringList createPicArguments(int barType, int heightRatio, const QString& fullPicName,
                               const QString& sourceCode, const QString& fgcolor, bool showtext);

// CreatePic: starts the program at `zintPath` with the arguments above.
// Returns the launcher's answer; the caller does not wait for the file.
bool createPic(const ProgramLauncher& launch, const QString& zintPath, int barType,
               int heightRatio, const QString& fullPicName, const QString& sourceCode,
               const QString& fgcolor, bool showtext);

// Everything the vector step needs from its surroundings.
struct VectorExportEnvironment {
    QString programDir;                                // where zint is expected
    ProgramLauncher launch;                            // detachedLauncher() in the program
};

struct VectorExportOutcome {
    bool zintMissing = false;       // no zint program in the program folder
    bool started = false;           // the launcher reported success
    // zint ran and refused the data or an option (its exit status says so);
    // `run.output` holds its own message. It wrote no file.
    bool refused = false;
    ProgramRun run;
    QString program;                // what was started (empty when nothing was)
    QStringList arguments;
};

// zint's exit status for data or options it refuses (too long, invalid
// characters, a wrong check digit, an option it cannot take), as opposed to
// a file it could not open or write.
bool isZintRefusal(int exitCode);

// The vector file step for output format `picType` (4 EPS, 5 SVG, 6 PCX):
// 1. No zint in the program folder: `stopRun` is set, no message, and
//    nothing is started.
// 2. zint is started with `args` and fullPicName + ".eps"/".svg"/".pcx".
// Blanks in the path need no check: the argument vector keeps it whole.
// `stopRun` is the command's stop flag, raised here, never cleared.
VectorExportOutcome exportVector(const VectorExportArgs& args, const QString& fullPicName,
                                 int picType, bool& stopRun, const VectorExportEnvironment& env);

// Why a file zint reported as written is not a whole picture of type
// `picType`, or the empty text when it is. zint exits with 0 also when its
// writes failed (a full disk, a file-size limit) and leaves a short or empty
// file behind; the system's reason is given where it can be seen.
QString vectorFileFault(const QString& path, int picType);

} // namespace bc
