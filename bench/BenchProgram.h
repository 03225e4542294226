#pragma once
// For a benchmark that runs the program's windows several times in one process: what closing
// the main window leaves behind for the next run.

#include "app/Startup.h"

namespace marlune::bench {

// Closing the main window asks the program to end: from then on every box is answered unseen
// (never reaching the benchmark's dialog layer), and a quit is posted that makes every later
// event loop return at once. This forgets both, as a fresh start of the program would: the end
// asked for, and the quit, taken by one short run of the main loop.
inline void forgetProgramEnd()
{
    resetProgramEnd();
    takePendingQuit();
}

} // namespace marlune::bench
