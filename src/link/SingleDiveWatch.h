#pragma once
// The monitor's watch of one requested dive without a window: on each tick, what the reply
// holds decides whether the store button is offered and whether the dive is complete.

#include <QByteArray>
#include <QString>

namespace marlune {

struct SingleDiveTick {
    bool profileShown = false;   // the reply shown so far holds the profile
    bool diveComplete = false;   // the reply holds "End" and no file was written for it yet
};

// One tick: `shown` is the reply as the receive view showed it before this tick, `received`
// everything received since the request, `fileWritten` whether its file was written already.
SingleDiveTick singleDiveTick(const QString &shown, const QByteArray &received, bool fileWritten);

} // namespace marlune
