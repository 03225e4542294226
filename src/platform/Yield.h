#pragma once
// Yielding to the event loop from inside a handler (DoEvents): the pending events run, other
// windows' timers and reactions among them, and the handler goes on afterwards. Whatever ran
// meanwhile may have unloaded the handler's own window (its close box, the program's end): the
// window registry keeps an unloaded window in existence until the outermost yield has returned,
// and the handler asks Form::isUnloaded() after the yield before it touches its window again.

#include <functional>

namespace marlune {

// Runs the pending events once. Every call is counted while it runs.
void yieldEvents();

// Yields running now (nested in one another).
int runningYields();

// Told `true` as the first yield starts and `false` as the last one returns. One watcher at a
// time (the window registry).
void setYieldWatcher(std::function<void(bool anyRunning)> watcher);

} // namespace marlune
