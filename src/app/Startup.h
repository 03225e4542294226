#pragma once
// Program start and end.

#include <QString>

namespace marlune {

// Ends the program where the windows end it (a key on the splash, the main window's unloading,
// No to the missing-log question). From then on every box is answered unseen, as its close box
// would answer it (answerBoxesUnseen). Tests read whether it was asked for.
void requestProgramEnd();
bool programEndRequested();
void resetProgramEnd();
// Takes the quit that requestProgramEnd() posted while no event loop has taken it yet, so that
// later loops run again: for a process that runs the program's windows again after an end (the
// tests, the benchmarks). Runs the main loop briefly.
void takePendingQuit();

// Who may work on the program folder. The first copy to ask takes the folder's lock and holds it
// for the rest of the run.
enum class InstanceCheck {
    Alone,              // this copy holds the lock
    AnotherCopy,        // a running copy holds it
    FolderNotWritable,  // the lock cannot be made: the folder cannot be written
    LockNotAFile,       // something else stands under the lock's name (a link, a folder, a FIFO)
};
InstanceCheck takeInstanceLock();
// Whether this copy may not work on the folder (another copy runs, or the lock cannot be made).
bool anotherCopyRunning();
void releaseInstanceLock();

// The text that names a program folder which cannot be written.
QString folderNotWritableText(const QString &folder);
// The text that names the lock file `path` when something else stands under its name, and says
// to remove it.
QString lockNotAFileText(const QString &path);

enum class StartOutcome {
    Running,     // the splash shows; the event loop runs the program
    Ended,       // another copy runs on the folder: this one ended without touching a file
    Failed,      // the program folder cannot be written, or its lock is not a plain file: the user
                 // was told and the program ended
};

// The start before the event loop: takes the program folder's lock before anything is written,
// lays out the folder and shows the splash. The dialog layer and the windows must be installed.
StartOutcome startProgram();

// At the start of a run, before the maintenance: when rb.mdb is there but does not open as a dive
// log, the user is asked whether to restore it from the newest usable backup. Returns whether the
// start goes on; on false every file is as it was (or rb.mdb was restored and its old file set
// aside, never deleted).
bool checkDiveLogAtStart();

// The whole program: lays out the program folder, registers the windows, shows the splash. Ended
// from outside (SIGTERM, SIGINT, SIGHUP), it closes its windows as a person would.
int runProgram(int argc, char **argv);

} // namespace marlune
