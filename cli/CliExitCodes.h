#pragma once
// The exit statuses of barcode-cli.

namespace bc::cli {

// Scripts branch on these; README.md and the usage texts list them.
enum ExitCode : int {
    kOk = 0,
    kRejected = 1,         // data refused by the encoder or breaking the code type's rules; labels still written
    kBadArguments = 2,
    kWriteFailed = 3,      // a file could not be written, or the run failed
    kInputUnreadable = 4,  // the batch input could not be read or has no records
    kBadName = 5,          // a record's image name holds a character file names cannot take
    kNoPrinter = 6,        // no printer installed, or not the one asked for
    kPrintFailed = 7,      // a document was refused by the spooler or could not be written
    kInterrupted = 130,    // Ctrl-C; 128 + SIGINT, as shells report it
};

} // namespace bc::cli
