#pragma once
// Program start and end.

namespace marlune {

// Ends the program where the windows end it (a key on the splash, the main window's unloading,
// No to the missing-log question). Tests read whether it was asked for.
void requestProgramEnd();
bool programEndRequested();
void resetProgramEnd();

// Whether another copy of the program runs on the same program folder. The first copy to ask
// takes the folder's lock and holds it for the rest of the run.
bool anotherCopyRunning();
void releaseInstanceLock();

// The whole program: lays out the program folder, registers the windows, shows the splash.
int runProgram(int argc, char **argv);

} // namespace marlune
