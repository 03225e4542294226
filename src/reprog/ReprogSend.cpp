/*
 * Runs one send to the instrument as a state machine with no port, window or clock of its own.
 * start() resets the per-send state and picks the first state, received() only queues incoming
 * bytes, and each next(now) call returns one Step holding at most one write, the events for the
 * window and how long the driver may wait. next() first holds writes back while the paced line is
 * still full, then advance() handles the current state in order: command, trigger wait, command
 * text, lead, blocks, end test, closing writes, the two idle halves, the verification rounds and
 * the verdict. Input is consumed only through takeInput(), so bytes that arrive between steps go
 * to whichever state reads next.
 */
#include "reprog/ReprogSend.h"

#include <algorithm>
#include <cmath>

namespace marlune {

// Resets the per-send counters, frames, input and verdict so a new request never sees the previous
// send's; m_phase, m_text4 and m_progressDots keep their old values until a later state sets them.
// The line's busy time starts at now, so an earlier send's pacing never holds back the first
// write.
void ReprogSend::start(const Request &request, qint64 now)
{
    m_request = request;
    m_frames.reset();
    m_input.clear();
    m_sendPosition = 0;
    m_sendLimit = InitialSendLimit;
    m_writeCount = 0;
    m_nextWrite = 0;
    m_blinkCount = 0;
    m_blinkShown = false;
    m_endReached = false;
    m_round = 0;
    m_verified = false;
    m_afterExtraLead = false;
    m_lineBusyUntil = double(now);
    // Without the command letter the send starts at Prepare and skips both Command and Trigger.
    m_state = request.withCommand ? State::Command : State::Prepare;
}

void ReprogSend::received(const QByteArray &bytes)
{
    // Bytes only pile up here; nothing looks at them until a state calls takeInput().
    m_input += bytes;
}

void ReprogSend::cancel()
{
    // Going straight to Idle makes running() false, so the driver loop stops without a Finished
    // event; the blink flag is cleared but no BlinkHide is sent, so the window has to hide the
    // blink itself.
    m_state = State::Idle;
    m_blinkShown = false;
}

bool ReprogSend::transferring() const
{
    return running();
}

QString ReprogSend::takeInput()
{
    // Latin-1 maps each byte to exactly one character, so no received byte is dropped or merged
    // whatever its value; clearing the buffer means the same bytes are never taken in twice.
    const QString text = QString::fromLatin1(m_input);
    m_input.clear();
    return text;
}

void ReprogSend::startWait(qint64 now, qint64 msecs)
{
    m_wait.setSilenceMsecs(msecs);
    m_wait.start(now);
}

ReprogSend::Step ReprogSend::finish(Step step)
{
    // BlinkHide is sent only when the blink is up, and Finished always comes after whatever events
    // the caller already put in the step.
    if (m_blinkShown) {
        m_blinkShown = false;
        step.events << Event::BlinkHide;
    }
    step.events << Event::Finished;
    m_state = State::Idle;
    return step;
}

// A progress update on writes 1, 51, 101, ...: the position in Text4, the instrument's text
// looked at for the abort markers, and the blink of the do-not-switch-off window.
void ReprogSend::progress(Step &step)
{
    m_progressDots += QLatin1Char('.');
    m_text4 = QStringLiteral("Sending data byte: ") + QString::number(m_sendPosition) + m_progressDots;
    // Only after MarkerWatchAfter writes is the input appended to the position line and searched
    // for abort markers; before that, each update's text is just the new input and is never
    // searched.
    if (m_writeCount > MarkerWatchAfter) {
        m_text4 += takeInput();
        if (containsAbortMarker(m_text4)) {
            m_phase = 0;
            step.events << Event::Aborted;
            step = finish(step);
            return;
        }
    } else {
        m_text4 = takeInput();
    }
    step.events << Event::Progress;
    // m_blinkCount counts updates while the window is up: BlinkShow sets it to 2, the next update
    // takes it to 1, and the one after takes it to 0 and hides it, so the window is up for two of
    // every three updates.
    m_blinkCount -= 1;
    if (m_blinkShown) {
        if (m_blinkCount < 1) {
            m_blinkShown = false;
            step.events << Event::BlinkHide;
        }
    } else {
        m_blinkCount = 2;
        m_blinkShown = true;
        step.events << Event::BlinkShow;
    }
}

// The count in Text4 against the byte sum: verified goes to the verdict, too small marks the phase.
void ReprogSend::checkRound(Step &step)
{
    // NoCount changes nothing, so the rounds simply go on listening; TooSmall marks the phase but
    // does not stop the rounds, so a later round can still verify.
    switch (checkReportedCount(m_text4, byteSum())) {
    case CountCheck::Verified:
        m_verified = true;
        break;
    case CountCheck::TooSmall:
        m_phase = -2;
        step.events << Event::CountTooSmall;
        break;
    case CountCheck::NoCount:
        break;
    }
}

// Text4 after the file: what the instrument said is passed on to the window as it comes.
void ReprogSend::showText(Step &step, const QString &text)
{
    // An equal text sends no TextChanged. Callers that pass takeInput() alone replace the text
    // outright, so an empty read blanks a non-empty Text4.
    if (text == m_text4)
        return;
    m_text4 = text;
    step.events << Event::TextChanged;
}

void ReprogSend::setLineRate(int bytesPerSecond, int outputBuffer)
{
    // A negative rate counts as 0, which turns pacing off; the buffer is never taken smaller than
    // one block, so the room left for a block is never negative.
    m_lineRate = std::max(0, bytesPerSecond);
    m_outputBuffer = std::max(outputBuffer, ImageBlockSize);
}

ReprogSend::Step ReprogSend::next(qint64 now)
{
    if (m_lineRate > 0 && running()) {
        // Bytes still on the line: at 960 bytes a second, with the line busy 500 ms past now, the
        // backlog is 480; with 200 bytes of room the wait is ceil(280 * 1000 / 960) = 292 ms. The
        // wait is at least 1 ms, and the state does not move on.
        const double backlog = (m_lineBusyUntil - double(now)) * m_lineRate / 1000.0;
        const double room = m_outputBuffer - ImageBlockSize;
        if (backlog > room) {
            Step wait;
            wait.waitMsecs = std::max<qint64>(1, qint64(std::ceil((backlog - room) * 1000.0 / m_lineRate)));
            return wait;
        }
    }
    Step step = advance(now);
    if (m_lineRate > 0 && !step.write.isEmpty()) {
        // Each write adds its line time after whichever is later, the previous end or now, so an
        // idle gap is never counted as busy; 100 bytes at 960 a second add about 104 ms.
        m_lineBusyUntil = std::max(m_lineBusyUntil, double(now))
            + double(step.write.size()) * 1000.0 / m_lineRate;
    }
    return step;
}

ReprogSend::Step ReprogSend::advance(qint64 now)
{
    Step step;
    switch (m_state) {
    case State::Idle:
    case State::Done:
        return step;

    case State::Command:
        // The command is both the first write and the start of the text the trigger is searched
        // in.
        m_text4 = m_request.command;
        step.write = m_request.command.toLatin1();
        step.events << Event::CommandSent;
        if (m_request.trigger.isEmpty()) {
            m_state = State::Prepare;
        } else {
            m_state = State::Trigger;
            startWait(now, m_waits.trigger);
        }
        return step;

    case State::Trigger:
        m_text4 += takeInput();
        // The whole text since the command is searched, so a trigger split over several reads
        // still matches.
        if (m_text4.contains(m_request.trigger)) {
            // The step goes out empty; Prepare runs on the next call.
            m_state = State::Prepare;
            return step;
        }
        if (m_wait.expired(now)) {
            step.events << Event::NoResponse;
            return finish(step);
        }
        step.waitMsecs = m_wait.remaining(now);
        return step;

    case State::Prepare:
        step.events << Event::Prepared;
        // The limit goes back to its initial value until Lead replaces it with the file's length.
        m_sendLimit = InitialSendLimit;
        step.write = m_request.commandText.toLatin1();
        m_state = State::Lead;
        return step;

    case State::Lead: {
        // The book's text goes out through the link window's upload, never from here.
        if (m_request.filePath.isEmpty() || m_request.option == SendOption::BookUpload) {
            step.events << Event::NoFile;
            return finish(step);
        }
        // A file frameImage cannot frame ends the send with BadFile before anything of it is
        // written.
        m_frames = frameImage(m_request.filePath, m_request.file);
        if (!m_frames) {
            step.events << Event::BadFile;
            return finish(step);
        }
        // The limit is the length at open time; the end test and the progress bar both measure
        // against it.
        m_sendLimit = m_request.fileLength;
        m_sendPosition = 0;
        m_writeCount = 0;
        m_nextWrite = 0;
        m_progressDots = QStringLiteral("   .");
        m_phase = 0;
        if (showsSendingNotice(m_request.filePath, m_request.file.at(0)))
            step.events << Event::Sending;
        step.write = m_frames->lead;
        m_state = State::Blocks;
        return step;
    }

    case State::Blocks:
        // One prepared write per call; the position grows by a fixed step per write, not by the
        // write's size.
        step.write = m_frames->writes.at(m_nextWrite++);
        m_sendPosition += SendPositionStep;
        m_writeCount += 1;
        if (isProgressWrite(m_writeCount)) {
            progress(step);
            // progress() may have ended the send on an abort marker; returning here keeps it Idle
            // instead of moving on to EndOfFile.
            if (m_state == State::Idle)
                return step;
        }
        if (m_nextWrite >= m_frames->writes.size())
            m_state = State::EndOfFile;
        return step;

    case State::EndOfFile: {
        // The end test counts the bytes actually read, not the shown position.
        m_endReached = transferReachedEnd(m_request.file.size(), m_sendLimit);
        // Phase 1 when the end test passes, -1 when it fails; the closing writes and the rounds
        // run either way.
        m_phase = m_endReached ? 1 : -1;
        step.events << Event::EndReached;
        if (m_blinkShown) {
            m_blinkShown = false;
            step.events << Event::BlinkHide;
        }
        m_text4 += takeInput();
        // The first closing lead byte; a Step carries only one write, so the second one goes out
        // from Closing.
        step.write = QByteArray(1, TransferLeadByte);
        m_state = State::Closing;
        return step;
    }

    case State::Closing:
        step.write = QByteArray(1, TransferLeadByte);
        showText(step, takeInput());
        // The idle time is split into halves with two lead bytes between them: with 2000 ms, that
        // is 1000 ms, a byte from IdleFirst and one from IdleMid, then 1000 ms more.
        startWait(now, m_waits.idle / 2);
        m_state = State::IdleFirst;
        return step;

    case State::IdleFirst:
        if (!m_wait.expired(now)) {
            step.waitMsecs = m_wait.remaining(now);
            return step;
        }
        step.write = QByteArray(1, TransferLeadByte);
        m_state = State::IdleMid;
        return step;

    case State::IdleMid:
        step.write = QByteArray(1, TransferLeadByte);
        startWait(now, m_waits.idle / 2);
        m_state = State::IdleSecond;
        return step;

    case State::IdleSecond:
        if (!m_wait.expired(now)) {
            step.waitMsecs = m_wait.remaining(now);
            return step;
        }
        // Appends rather than replaces, so a count sent during the idle time is still in the text
        // the first round checks.
        showText(step, m_text4 + takeInput());
        step.events << Event::RoundsStart;
        m_round = 0;
        m_state = State::RoundCheck;
        return step;

    case State::RoundCheck:
        if (m_afterExtraLead) {
            // What answered the previous round's extra "&" is the text this round checks.
            m_afterExtraLead = false;
            showText(step, takeInput());
        }
        // A count already in Text4 ends the rounds at once, with no further write.
        checkRound(step);
        if (m_verified) {
            m_state = State::Verdict;
            return step;
        }
        step.write = QByteArray(1, TransferLeadByte);
        // Each round restarts Text4 from the input taken at its start, then listens for the
        // round's full length.
        showText(step, takeInput());
        startWait(now, m_waits.verifyRound);
        m_state = State::RoundListen;
        return step;

    case State::RoundListen:
        // The text keeps growing on every poll and is shown as it comes, so a count split over
        // several reads is whole when it is checked.
        showText(step, m_text4 + takeInput());
        if (!m_wait.expired(now)) {
            step.waitMsecs = m_wait.remaining(now);
            return step;
        }
        // Rounds numbered above VerifyExtraLeadAfter, counting from 0 (with 5, round 6 onward),
        // end through RoundExtra with a second lead byte.
        if (m_round > VerifyExtraLeadAfter) {
            m_state = State::RoundExtra;
            return step;
        }
        m_round += 1;
        // A round that goes back to RoundCheck has its text checked there; reaching
        // VerifyRoundCount goes to the verdict instead.
        m_state = m_round < VerifyRoundCount ? State::RoundCheck : State::Verdict;
        return step;

    case State::RoundExtra:
        // A count that came during the round is looked at before the text is replaced by what
        // follows the extra "&": otherwise a count reported in a late round would be thrown away.
        checkRound(step);
        if (m_verified) {
            m_state = State::Verdict;
            return step;
        }
        // The round's text stays in view until the next round takes the answer to this "&": after
        // the last round the verdict's message comes over what the instrument said, not over the
        // blank of an answer that has not arrived yet.
        step.write = QByteArray(1, TransferLeadByte);
        m_afterExtraLead = true;
        m_round += 1;
        m_state = m_round < VerifyRoundCount ? State::RoundCheck : State::Verdict;
        return step;

    case State::Verdict:
        if (m_verified) {
            // The verdict byte is the send's last write; Verified or NotVerified comes before the
            // Finished that finish() adds.
            step.write = QByteArray(1, FirmwareAccepted);
            m_phase = 2;
            step.events << Event::Verified;
        } else {
            step.write = QByteArray(1, FirmwareRejected);
            m_phase = 0;
            step.events << Event::NotVerified;
        }
        return finish(step);
    }
    return step;
}

} // namespace marlune
