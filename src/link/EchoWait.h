#pragma once
// The console's wait for a command's echo character without a window: every read replaces the
// one before, the echo counts only within the latest read, and the wait ends at a fixed
// deadline from the send (bytes that are not the echo do not move it).

#include "link/ExchangeDeadline.h"

#include <QByteArray>
#include <QString>

namespace marlune {

class EchoWait {
public:
    enum class Outcome { Waiting, Echoed, NoEcho };

    // The command line went out at `now`; `echo` is awaited for `limitMsecs`.
    void start(const QString &echo, qint64 now, qint64 limitMsecs);
    // One read of the port at `now`.
    Outcome read(const QByteArray &bytes, qint64 now);
    // The time at `now` without a read.
    Outcome tick(qint64 now);
    bool running() const { return m_deadline.running(); }
    // The latest read, as the receive view shows it.
    const QByteArray &lastRead() const { return m_lastRead; }

private:
    ExchangeDeadline m_deadline;
    QString m_echo;
    QByteArray m_lastRead;
};

} // namespace marlune
