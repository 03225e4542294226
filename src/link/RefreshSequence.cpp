#include "link/RefreshSequence.h"

#include "link/DiveListText.h"

namespace marlune {

RefreshSequence::Answer RefreshSequence::tick(const QByteArray &received, qint64 now)
{
    if (received.contains(ListEndMarker)) {
        // The record's wait runs from the follow-up; bytes that are not the record (a
        // presence marker) do not move it.
        m_recordWait.setSilenceMsecs(m_recordWaitMsecs);
        m_recordWait.start(now);
        return {Step::List, followUpCommand(received)};
    }
    if (holdsSettingsRecord(received)) {
        m_recordWait.stop();
        return {Step::SettingsRecord, {}};
    }
    if (m_recordWait.expired(now)) {
        m_recordWait.stop();
        return {Step::RecordTimedOut, {}};
    }
    return {};
}

} // namespace marlune
