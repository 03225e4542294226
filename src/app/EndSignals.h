#pragma once
// Ending the program from outside. A desktop session ends its programs at logout with SIGTERM
// (SIGHUP when their terminal goes away; Ctrl-C in a terminal sends SIGINT). The program answers
// as a person closing it would, so every window saves its state and the program ends normally:
// an open message box or file dialog is closed by its close box first (No, Cancel, or the OK of a
// box that only informs), then the main window is closed as its close box would, which unloads
// the other windows in the shutdown order and ends the program.

namespace marlune {

// Makes SIGTERM, SIGINT and SIGHUP end the program that way. The handlers only write a byte to
// a pipe; the event loop does the rest. A second signal of the same kind ends the program at
// once, as it would without these handlers. Needs the application object.
void installEndSignals();
// Whether one of those signals came in this run.
bool endAskedFromOutside();

// One step of an ending asked for from outside, run every 100 ms until the program ends (tests
// call it directly): it closes the box or dialog on top, or, when none is open, the window that
// ends the program: the main window, else the reprogramming window (whose closing shows the main
// window again), else the getting-started window (whose closing shows the main window); the
// splash ends the program as a key on it does, and with no window at all the program ends.
void endStep();

} // namespace marlune
