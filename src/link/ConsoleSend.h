#pragma once
// The console's send without a window: the checks before it, the command line, the wait for
// the command's echo character and the body written one character at a time. The window hands
// it the console's fields, then the port's reads and the clock, and writes what it answers.

#include "link/EchoWait.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace marlune {

class ConsoleSend {
public:
    // The console as the send finds it.
    struct Fields {
        int command = -1;        // the selected option (ConsoleOption); -1: none
        QString letter;          // written first
        QString prefix;
        QString value;
        int valueLimit = 0;      // the value's typed length limit
        QString suffix;
        QString echo;            // awaited after the command line; empty: no wait
        QString fileBox;         // the upload file box
        bool fileBoxShown = false;
        QString body;            // the shared body
        QString bookIndex;       // the book's skip count as typed
        bool hudShown = false;   // the HUD frame: with it shown Interval Send takes any value
    };

    enum class Event {
        Refused,   // a check failed: `message` is shown and nothing is written
        Waiting,   // the command line went out and the echo is awaited
        Done,      // the send ended: the body, if any, is in `writes`
        NoEcho,    // the echo did not come in time: `message` is shown, no body
    };

    struct Answer {
        Event event = Event::Done;
        QList<QByteArray> writes;          // in order, one write each
        QString message;                   // for Refused and NoEcho
        std::optional<QString> value;      // the value as sent, for the value box
        std::optional<QString> shown;      // new text of the receive view
        std::optional<QString> lastSent;   // the last thing written
    };

    // The echo's time limit from the command line.
    static constexpr qint64 EchoWaitMsecs = 3000;

    // The message that stops a send before anything is written, or nothing.
    static std::optional<QString> refusal(const Fields &fields);

    // Starts a send at `now`: the checks, the command line, and the body at once when no echo
    // is awaited. A closed port writes nothing and cannot echo.
    Answer start(const Fields &fields, bool portOpen, qint64 now, qint64 echoLimitMsecs = EchoWaitMsecs);
    // One read of the port during the echo wait; each read replaces the one before.
    Answer read(const QByteArray &bytes, qint64 now);
    // The clock during the echo wait, without a read.
    Answer tick(qint64 now);
    bool waiting() const { return m_echo.running(); }
    // The event of the latest answer: Waiting while the echo is awaited.
    Event state() const { return m_state; }
    // The message of the latest answer that ended the send with one (Refused, NoEcho).
    const QString &message() const { return m_message; }
    // When the echo wait runs out.
    qint64 echoDeadline() const { return m_echoDeadline; }

    // The body alone: each character in its own write, then a book's trailer. Nothing when the
    // file box is hidden or empty.
    static Answer body(const Fields &fields, bool portOpen);

private:
    Answer echoOutcome(EchoWait::Outcome outcome);
    Answer settle(Answer answer);

    EchoWait m_echo;
    Fields m_fields;
    bool m_portOpen = false;
    Event m_state = Event::Done;
    QString m_message;
    qint64 m_echoDeadline = 0;
};

} // namespace marlune
