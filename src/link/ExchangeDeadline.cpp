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
    return m_running && now - m_lastByteAt >= m_silence;
}

} // namespace marlune
