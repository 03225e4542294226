#pragma once
// The dive list's refresh sequence without a window: on each tick, what was received decides
// the step. The list's end marker is answered with the follow-up ("N" or "H") that asks for the
// settings record; the record is then handed over; a record that does not come within its
// limit ends the sequence.

#include "link/ExchangeDeadline.h"

#include <QByteArray>

namespace marlune {

class RefreshSequence {
public:
    enum class Step {
        Nothing,          // keep watching
        List,             // the list is complete: parse it, write `write`, empty the buffer
        SettingsRecord,   // the settings record arrived: hand it over; the sequence ends
        RecordTimedOut,   // no record within the limit: the sequence ends
    };
    struct Answer {
        Step step = Step::Nothing;
        QByteArray write;   // bytes to write to the instrument
    };

    static constexpr qint64 SettingsRecordWaitMsecs = 30000;

    // A refresh starts the sequence again: no record is awaited.
    void restart() { m_recordWait.stop(); }
    // One tick at `now` with the text received since the buffer was last emptied.
    Answer tick(const QByteArray &received, qint64 now);
    // Whether the follow-up went out and the record is awaited.
    bool awaitingRecord() const { return m_recordWait.running(); }
    void setRecordWaitMsecs(qint64 msecs) { m_recordWaitMsecs = msecs; }

private:
    ExchangeDeadline m_recordWait;
    qint64 m_recordWaitMsecs = SettingsRecordWaitMsecs;
};

} // namespace marlune
