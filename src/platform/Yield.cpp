/*
 * Counts the yields running now, nested ones included, and tells the one registered watcher `true`
 * as the count goes from 0 to 1 and `false` as it falls back to 0.
 */
#include "platform/Yield.h"

#include <QCoreApplication>

namespace marlune {

namespace {

int g_running = 0;

std::function<void(bool)> &watcher()
{
    static std::function<void(bool)> current;
    return current;
}

// One yield: counted from its start until it has returned, however it ends.
class RunningYield {
public:
    RunningYield()
    {
        if (++g_running == 1 && watcher())
            watcher()(true);
    }
    ~RunningYield()
    {
        if (--g_running == 0 && watcher())
            watcher()(false);
    }
    RunningYield(const RunningYield &) = delete;
    RunningYield &operator=(const RunningYield &) = delete;
};

} // namespace

void yieldEvents()
{
    // The guard spans the whole processEvents call, so a yield started inside it only raises the
    // count to 2 and sends no second `true`.
    const RunningYield running;
    QCoreApplication::processEvents();
}

int runningYields()
{
    return g_running;
}

void setYieldWatcher(std::function<void(bool anyRunning)> w)
{
    watcher() = std::move(w);
}

} // namespace marlune
