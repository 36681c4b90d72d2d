#pragma once
// Ctrl-C during a batch run or a print job: the first asks it to stop
// before its next label, a second ends the program at once.

namespace bc::cli {

// True once Ctrl-C was pressed while an InterruptHandler was alive.
bool interruptRequested();

// The first Ctrl-C asks the run or job to stop before its next label; the
// handler then falls back to the default, so a second one ends the program
// at once. A shell that started us with SIGINT ignored (a background job)
// keeps it so.
class InterruptHandler {
public:
    InterruptHandler();
    ~InterruptHandler();
    InterruptHandler(const InterruptHandler&) = delete;
    InterruptHandler& operator=(const InterruptHandler&) = delete;

private:
    struct Saved;
    Saved* saved_;
};

// Blocks for `ms` milliseconds, or until Ctrl-C.
void sleepUnlessInterrupted(int ms);

} // namespace bc::cli
