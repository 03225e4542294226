/*
 * Waits for an echo string within each read's bytes, using an ExchangeDeadline that start arms and
 * that read and tick check. The deadline is never told of received bytes, so it expires at a fixed
 * time after start.
 */
#include "link/EchoWait.h"

namespace marlune {

void EchoWait::start(const QString &echo, qint64 now, qint64 limitMsecs)
{
    m_echo = echo;
    m_lastRead.clear();
    m_deadline.setSilenceMsecs(limitMsecs);
    m_deadline.start(now);
}

EchoWait::Outcome EchoWait::read(const QByteArray &bytes, qint64 now)
{
    // Before start, or after an outcome, reads are ignored and lastRead keeps its earlier bytes.
    if (!m_deadline.running())
        return Outcome::Waiting;
    m_lastRead = bytes;
    // Compared as the receive view holds it: one character per byte, case-sensitive.
    if (QString::fromLatin1(bytes).contains(m_echo)) {
        m_deadline.stop();
        return Outcome::Echoed;
    }
    return tick(now);
}

EchoWait::Outcome EchoWait::tick(qint64 now)
{
    if (!m_deadline.running())
        return Outcome::Waiting;
    if (m_deadline.expired(now)) {
        m_deadline.stop();
        return Outcome::NoEcho;
    }
    return Outcome::Waiting;
}

} // namespace marlune
