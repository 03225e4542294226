/*
 * Keeps the run's single ViewerState in a function-local static, created on first use;
 * resetViewerState swaps in a fresh default instance.
 */
#include "viewer/ViewerState.h"

#include <memory>

namespace marlune {

namespace {
std::unique_ptr<ViewerState> &instance()
{
    static std::unique_ptr<ViewerState> state = std::make_unique<ViewerState>();
    return state;
}
} // namespace

ViewerState &viewerState()
{
    return *instance();
}

void resetViewerState()
{
    // The old instance is destroyed here, so a reference taken from viewerState() before this call
    // no longer refers to a live object.
    instance() = std::make_unique<ViewerState>();
}

} // namespace marlune
