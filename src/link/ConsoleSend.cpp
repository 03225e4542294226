#include "link/ConsoleSend.h"

#include "link/ConsoleCommands.h"
#include "platform/Helpers.h"

namespace marlune {

namespace {

const QString kNoResponse = QStringLiteral("No Response - Check Connection");

} // namespace

std::optional<QString> ConsoleSend::refusal(const Fields &fields)
{
    if (fields.command == LogoUpload && !logoFileNameAccepted(fields.fileBox))
        return QStringLiteral("Wrong file format. BMT format required");
    if (fields.command == IntervalSend && !isNumeric(fields.value) && !fields.hudShown)
        return QStringLiteral("Wrong data format, only numeric accepted");
    return std::nullopt;
}

ConsoleSend::Answer ConsoleSend::start(const Fields &fields, bool portOpen, qint64 now, qint64 echoLimitMsecs)
{
    m_echo = EchoWait();
    Answer answer;
    if (const std::optional<QString> message = refusal(fields)) {
        answer.event = Event::Refused;
        answer.message = *message;
        return settle(answer);
    }
    m_fields = fields;
    m_portOpen = portOpen;
    // The value as the command takes it: a name filled with blanks, an interval with leading
    // zeros; a value already as long as the limit is sent as it stands.
    if (fields.command == UserId && fields.valueLimit == 32)
        m_fields.value = padRight(fields.value, fields.valueLimit);
    if (fields.command == IntervalSend)
        m_fields.value = padLeftZeros(fields.value, fields.valueLimit);
    answer.value = m_fields.value;
    answer.shown = fields.letter;
    answer.lastSent = fields.letter;
    if (portOpen)
        answer.writes << commandLine(fields.letter, fields.prefix, m_fields.value, fields.suffix);

    if (fields.echo.isEmpty()) {
        const Answer rest = body(m_fields, portOpen);
        answer.writes << rest.writes;
        if (rest.lastSent)
            answer.lastSent = rest.lastSent;
        if (rest.shown)
            answer.shown = rest.shown;
        answer.event = Event::Done;
        return settle(answer);
    }
    // A closed port cannot answer.
    if (!portOpen) {
        answer.event = Event::NoEcho;
        answer.message = kNoResponse;
        return settle(answer);
    }
    m_echo.start(fields.echo, now, echoLimitMsecs);
    m_echoDeadline = now + echoLimitMsecs;
    answer.event = Event::Waiting;
    return settle(answer);
}

ConsoleSend::Answer ConsoleSend::read(const QByteArray &bytes, qint64 now)
{
    if (m_state != Event::Waiting)
        return Answer{m_state, {}, {}, {}, {}, {}};
    Answer answer = echoOutcome(m_echo.read(bytes, now));
    // The receive view shows the latest read, the one holding the echo too, unless the body
    // emptied it.
    if (!answer.shown)
        answer.shown = QString::fromLatin1(bytes);
    return settle(answer);
}

ConsoleSend::Answer ConsoleSend::tick(qint64 now)
{
    if (m_state != Event::Waiting)
        return Answer{m_state, {}, {}, {}, {}, {}};
    return settle(echoOutcome(m_echo.tick(now)));
}

ConsoleSend::Answer ConsoleSend::settle(Answer answer)
{
    m_state = answer.event;
    m_message = answer.message;
    return answer;
}

ConsoleSend::Answer ConsoleSend::echoOutcome(EchoWait::Outcome outcome)
{
    Answer answer;
    switch (outcome) {
    case EchoWait::Outcome::Waiting:
        answer.event = Event::Waiting;
        break;
    case EchoWait::Outcome::Echoed:
        answer = body(m_fields, m_portOpen);
        break;
    case EchoWait::Outcome::NoEcho:
        answer.event = Event::NoEcho;
        answer.message = kNoResponse;
        break;
    }
    return answer;
}

ConsoleSend::Answer ConsoleSend::body(const Fields &fields, bool portOpen)
{
    Answer answer;
    answer.event = Event::Done;
    if (!fields.fileBoxShown || fields.fileBox.isEmpty())
        return answer;
    const bool book = fields.command == BookUpload;
    const int skip = book ? bookSkipCount(fields.bookIndex) : 0;
    // ESC closes the body on the wire; the shared body keeps its text, so the same body sent
    // again is the same bytes.
    const QByteArray characters = bodyCharacters(fields.body, book, skip);
    for (const char c : characters) {
        if (portOpen)
            answer.writes << QByteArray(1, c);
        answer.lastSent = QString(QLatin1Char(c));
    }
    if (book) {
        if (portOpen)
            answer.writes << QByteArray(BookTrailer);
        answer.shown = QString();
    }
    return answer;
}

} // namespace marlune
