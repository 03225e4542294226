#pragma once
// One "Send to QK" / "Send Command" / "Send File/Text" exchange with the instrument, without a
// port or a window: the command letter, the wait for its trigger character, the file in blocks
// with its progress and abort checks, the closing "&" writes and the verification of the count
// the instrument reports. The window feeds it what the port received and the time, writes what
// it answers, and shows its events; a test does the same with bytes and a made-up clock.
//
// Every wait the instrument gets is bounded in time, not in a count of polls: the trigger wait,
// the idle time after the file (with "&&" half way) and each verification round.

#include "link/ExchangeDeadline.h"
#include "reprog/ImageTransfer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace marlune {

// The trigger character may take this long to come after the command letter.
inline constexpr qint64 TriggerWaitMsecs = 3000;
// The idle time after the file's closing "&&"; a second "&&" goes out half way.
inline constexpr qint64 SendIdleMsecs = 2000;
// Each of the eleven verification rounds listens at least this long: the rounds are the
// instrument's only chance to report its count.
inline constexpr qint64 VerifyRoundMsecs = 1000;
// The verdicts after the count was checked.
inline constexpr char FirmwareAccepted = 'y';
inline constexpr char FirmwareRejected = 'n';
// Rounds after this one write a second "&" at their end.
inline constexpr int VerifyExtraLeadAfter = 5;

inline constexpr char NoResponseMessage[] = "No Response - Check Connection";
inline constexpr char NoResponseTitle[] = "No Response";
inline constexpr char NotReprogrammedMessage[] =
    "Not reprogrammed! Click refresh, and try again.\r\n"
    "Problem probably due to leaving QK too long before clicking Download OK!";
inline constexpr char SendingCaption[] = "Sending. This can take 10mins+..";

// The command panel's options that change a send.
enum class SendOption { Plain, IntervalSend, BookUpload, PersonalData };

class ReprogSend {
public:
    struct Request {
        QString command;        // Text3: written alone first
        QString trigger;        // Text6: awaited after the command ("" none)
        QString commandText;    // prefix, padded value and suffix (optionCommandText)
        QString filePath;       // Text5 ("" sends no file)
        QByteArray file;        // the file's bytes as read
        qint64 fileLength = 0;  // the file's length when opened: the end test's limit
        SendOption option = SendOption::Plain;
        bool withCommand = true;   // "Send File/Text" alone starts without the command letter
    };

    enum class Event {
        CommandSent,    // the command letter went out (Text4 shows it; the port counts as ready)
        NoResponse,     // no trigger in time: "No Response - Check Connection"; the send ends
        Prepared,       // the file part starts: keys and "Send to QK" disabled, light 4 red
        NoFile,         // nothing to send: the keys come back; the send ends
        BadFile,        // "Bad input file..."; the send ends
        Sending,        // the file goes out with "Wait....." and "Sending..." shown (not for
                        // an image starting with "&")
        Progress,       // a progress update: Text4, the position, the bar
        BlinkShow,      // the do-not-switch-off window comes up (status watch stopped)
        BlinkHide,      // it goes away
        Aborted,        // the instrument left the transfer: the window closes
        EndReached,     // the file was read to its end (end test passed or not: phase 1 or -1)
        TextChanged,    // after the file, the instrument's text in Text4 changed: shown at once
        RoundsStart,    // the closing writes and the idle time are over: "Wait....." goes away
        CountTooSmall,  // a count below the byte sum came (phase -2)
        Verified,       // "y" went out; phase 2
        NotVerified,    // "n" went out: "Not reprogrammed!..."; phase 0
        Finished,       // the send is over: controls back, status watch on again
    };

    struct Step {
        QByteArray write;       // one write on the port, or nothing
        QList<Event> events;
        qint64 waitMsecs = 0;   // how long the driver may wait for bytes before the next step
    };

    // The exchange's waits; each starts from the named constant above. A test or a bench may
    // shorten them to run against a quick simulated instrument.
    struct Waits {
        qint64 trigger = TriggerWaitMsecs;
        qint64 idle = SendIdleMsecs;
        qint64 verifyRound = VerifyRoundMsecs;
    };
    void setWaits(const Waits &waits) { m_waits = waits; }
    Waits waits() const { return m_waits; }

    // The line's pace: bytes a second, and the port's output buffer. A write waits until the
    // bytes still on the line leave room for a whole block, so that the exchange never runs
    // ahead of the line and its waits start when the instrument has the bytes. 0: no pacing.
    void setLineRate(int bytesPerSecond, int outputBuffer);

    void start(const Request &request, qint64 now);
    // Bytes the port received; they are taken in where the exchange reads its input.
    void received(const QByteArray &bytes);
    // The next step at time `now` (milliseconds on a steady clock).
    Step next(qint64 now);
    // Stops a send from outside (the window closing): no more writes.
    void cancel();

    bool running() const { return m_state != State::Idle; }
    // Whether the file itself is going out (the window disables its panel and keys then).
    bool transferring() const;

    // What the window shows.
    QString text4() const { return m_text4; }
    qint64 sendPosition() const { return m_sendPosition; }
    qint64 sendLimit() const { return m_sendLimit; }
    int writeCount() const { return m_writeCount; }
    qint64 byteSum() const { return m_frames ? m_frames->byteSum : 0; }
    int phase() const { return m_phase; }
    bool endReached() const { return m_endReached; }   // the end test passed
    bool blinkShown() const { return m_blinkShown; }
    // What was received and not taken in by the end of the send: it stays the port's, for the
    // status watch to read.
    QByteArray unread() const { return m_input; }
    int verifyRound() const { return m_round; }

private:
    enum class State {
        Idle, Command, Trigger, Prepare, Lead, Blocks, EndOfFile, Closing, IdleFirst, IdleMid,
        IdleSecond, RoundCheck, RoundListen, RoundExtra, Verdict, Done
    };

    Step advance(qint64 now);
    QString takeInput();
    void startWait(qint64 now, qint64 msecs);
    void progress(Step &step);
    Step finish(Step step);
    void checkRound(Step &step);
    void showText(Step &step, const QString &text);

    State m_state = State::Idle;
    Request m_request;
    std::optional<ImageFrames> m_frames;
    QString m_text4;
    QByteArray m_input;          // received, not yet taken in
    ExchangeDeadline m_wait;     // the current fixed wait (trigger, idle halves, a round)
    qint64 m_sendPosition = 0;
    qint64 m_sendLimit = InitialSendLimit;
    int m_writeCount = 0;
    int m_nextWrite = 0;
    QString m_progressDots;
    int m_blinkCount = 0;
    bool m_blinkShown = false;
    int m_phase = 0;
    bool m_endReached = false;
    int m_round = 0;
    bool m_verified = false;
    bool m_afterExtraLead = false;   // the next round reads the answer to an extra "&"
    Waits m_waits;
    int m_lineRate = 0;
    int m_outputBuffer = 0;
    double m_lineBusyUntil = 0;   // when the bytes written so far are off the line
};

} // namespace marlune
