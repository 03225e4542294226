/*
 * Tracks one wait. start arms it and sets the reference time, received moves that time forward
 * when bytes arrive, and expired and remaining measure the silence limit from it.
 */
#include "link/ExchangeDeadline.h"

namespace marlune {

void ExchangeDeadline::start(qint64 now)
{
    m_running = true;
    m_lastByteAt = now;
}

void ExchangeDeadline::received(qint64 count, qint64 now)
{
    if (count > 0)
        m_lastByteAt = now;
}

bool ExchangeDeadline::expired(qint64 now) const
{
    // A stopped wait never expires, and a silence of 0 expires at once.
    return m_running && now - m_lastByteAt >= m_silence;
}

qint64 ExchangeDeadline::remaining(qint64 now) const
{
    const qint64 left = m_lastByteAt + m_silence - now;
    return m_running && left > 0 ? left : 0;
}

} // namespace marlune
