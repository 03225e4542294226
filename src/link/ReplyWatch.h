#pragma once
// The download watcher's sequence without a window: the request of one dive or of the full
// backup, then, tick by tick, the reading of what came back until the reply is complete, the
// instrument fell back to its idle markers, or it fell silent.

#include "link/ExchangeDeadline.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace marlune {

class ReplyWatch {
public:
    enum class Kind { Dive, Backup };
    enum class Outcome {
        Waiting,       // nothing decided yet: the next tick looks again
        Reply,         // a dive reply holding "End", or a backup that reached its end marker
        IdleMarkers,   // a dive reply that ended in the idle markers without "End"
        Silent,        // no byte for the silence limit
    };

    // The limit a silent instrument is given.
    static constexpr qint64 SilenceMsecs = 60000;

    // Starts the request of dive `diveNumberText` at `now`: the bytes to write, or nothing when
    // the number has no request character (then nothing starts).
    std::optional<QByteArray> startDive(const QString &diveNumberText, qint64 now, qint64 silenceMsecs = SilenceMsecs);
    // Starts the full backup at `now`: the bytes to write.
    QByteArray startBackup(qint64 now, qint64 silenceMsecs = SilenceMsecs);

    // One tick at `now` with everything received since the request.
    Outcome tick(const QByteArray &received, qint64 now);

    bool running() const { return m_deadline.running(); }
    Kind kind() const { return m_kind; }
    void stop() { m_deadline.stop(); }

private:
    ExchangeDeadline m_deadline;
    Kind m_kind = Kind::Dive;
    qsizetype m_seen = 0;   // bytes of the reply seen at the last tick
};

} // namespace marlune
