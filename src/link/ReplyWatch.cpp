/*
 * Tracks one outstanding exchange with the instrument: a dive request or the backup command. A
 * start method records the kind, resets the seen-byte count, arms a silence deadline and returns
 * the bytes to send. tick is then called with the growing receive buffer and reports a reply, idle
 * markers, silence or still waiting. Any outcome but waiting stops the deadline, so later ticks
 * report waiting until the next start.
 */
#include "link/ReplyWatch.h"

#include "link/DiveListText.h"

namespace marlune {

std::optional<QByteArray> ReplyWatch::startDive(const QString &diveNumberText, qint64 now, qint64 silenceMsecs)
{
    std::optional<QByteArray> request = diveRequest(diveNumberText);
    // An unusable dive number leaves the previous kind and deadline untouched.
    if (!request)
        return std::nullopt;
    m_kind = Kind::Dive;
    m_seen = 0;
    m_deadline.setSilenceMsecs(silenceMsecs);
    m_deadline.start(now);
    return request;
}

QByteArray ReplyWatch::startBackup(qint64 now, qint64 silenceMsecs)
{
    m_kind = Kind::Backup;
    m_seen = 0;
    m_deadline.setSilenceMsecs(silenceMsecs);
    m_deadline.start(now);
    return QByteArray(BackupCommand);
}

ReplyWatch::Outcome ReplyWatch::tick(const QByteArray &received, qint64 now)
{
    if (!m_deadline.running())
        return Outcome::Waiting;
    // Growth since the last tick counts as bytes arriving now.
    if (received.size() != m_seen) {
        // A buffer that shrank still counts as at least one byte arriving.
        m_deadline.received(qMax<qsizetype>(1, received.size() - m_seen), now);
        m_seen = received.size();
    }
    Outcome outcome = Outcome::Waiting;
    if (m_kind == Kind::Dive) {
        if (received.contains(ListEndMarker))
            outcome = Outcome::Reply;
        else if (received.contains(IdleRunMarker))
            outcome = Outcome::IdleMarkers;
    } else if (received.contains(IdleRunMarker) || received.contains(BackupDoneMarker)) {
        outcome = Outcome::Reply;
    }
    if (outcome == Outcome::Waiting && m_deadline.expired(now))
        outcome = Outcome::Silent;
    if (outcome != Outcome::Waiting)
        m_deadline.stop();
    return outcome;
}

} // namespace marlune
