#pragma once
// An exchange with the instrument that waits for its reply against a deadline: the wait ends
// when no byte came for a given time after the request or the last byte. The dive download and
// the full backup keep one each; the firmware exchange's fixed waits are the same deadline with no
// byte reported to it.

#include <QtGlobal>

namespace marlune {

class ExchangeDeadline {
public:
    explicit ExchangeDeadline(qint64 silenceMsecs = 0)
        : m_silence(silenceMsecs)
    {
    }

    void setSilenceMsecs(qint64 msecs) { m_silence = msecs; }
    qint64 silenceMsecs() const { return m_silence; }

    // The request went out at `now` (milliseconds on a steady clock).
    void start(qint64 now);
    // Bytes arrived at `now`; a count of 0 changes nothing.
    void received(qint64 count, qint64 now);
    void stop() { m_running = false; }
    bool running() const { return m_running; }
    // Whether the wait has gone the silence limit without a byte.
    bool expired(qint64 now) const;
    // Milliseconds left before the wait expires (0 once it has).
    qint64 remaining(qint64 now) const;

private:
    qint64 m_silence = 0;
    qint64 m_lastByteAt = 0;
    bool m_running = false;
};

} // namespace marlune
