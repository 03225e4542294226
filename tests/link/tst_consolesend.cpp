// The console's send without a window: the command line each command writes, the wait for the
// echo (an echo that comes, in one read or a later one, and one that never comes), the body
// written a character at a time, the checks that stop a send and a closed port.

#include "link/ConsoleCommands.h"
#include "link/ConsoleSend.h"

#include <QTest>

using namespace marlune;
using Event = ConsoleSend::Event;
using Fields = ConsoleSend::Fields;

// Declaring the metatypes lets the data rows carry Event and Fields values through
// QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(ConsoleSend::Event)
Q_DECLARE_METATYPE(ConsoleSend::Fields)

namespace {

// A single byte 27 (ESC), which closes the body in the expected writes and is the last thing sent
// after a body.
const QByteArray kEsc(1, '\x1b');

// The fields as configuring `command` leaves them.
Fields configured(int command)
{
    const ConsoleCommand *row = consoleCommand(command);
    Fields f;
    f.command = command;
    f.letter = QString::fromLatin1(row->letter);
    f.echo = QString::fromLatin1(row->echo);
    f.prefix = QString::fromLatin1(row->prefix);
    // A negative limit in the command's row becomes 1, so a row with -1 configures a one-character
    // value.
    f.valueLimit = row->valueLimit < 0 ? 1 : row->valueLimit;
    f.suffix = QString::fromLatin1(row->suffix);
    return f;
}

// One write per character.
QList<QByteArray> characters(const QByteArray &bytes)
{
    QList<QByteArray> out;
    // One QByteArray per byte, matching a body written one character at a time.
    for (const char c : bytes)
        out << QByteArray(1, c);
    return out;
}

} // namespace

class TestConsoleSend : public QObject {
    Q_OBJECT
private slots:
    void commandLine_data();
    void commandLine();
    void echoArrives_data();
    void echoArrives();
    void echoNeverArrives();
    void closedPort_data();
    void closedPort();
    void bodyInPieces_data();
    void bodyInPieces();
    void refusals_data();
    void refusals();
};

void TestConsoleSend::commandLine_data()
{
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("value");   // the value box after the send
    QTest::addColumn<Event>("event");

    Fields interval = configured(IntervalSend);
    interval.value = QStringLiteral("5");
    // The value is padded with zeros to "005", the box is rewritten with the padded text, and the
    // line is the letter, value and suffix with CR LF.
    QTest::newRow("interval 5 padded to 005") << interval << QByteArray("S005F\r\n") << QStringLiteral("005") << Event::Waiting;
    interval.value = QStringLiteral("1234");
    // A value longer than the limit is neither cut nor refused: it goes out whole and the box
    // keeps it.
    QTest::newRow("interval longer than the limit as it stands")
        << interval << QByteArray("S1234F\r\n") << QStringLiteral("1234") << Event::Waiting;

    Fields user = configured(UserId);
    user.value = QStringLiteral("Bob");
    // The name is padded to 32 characters: 2 + 3 + 29 + 4 + 30 + 2 = 70 bytes. The value box shows
    // the padded name, without the fixed tail.
    const QByteArray userLine = "A^Bob" + QByteArray(29, ' ') + "B*@ " + QByteArray(30, 'C') + "\r\n";
    QTest::newRow("user id: 70 characters") << user << userLine << QStringLiteral("Bob") + QString(29, QLatin1Char(' ')) << Event::Waiting;
    // A limit other than 32 (typed before any configuration) leaves the name as typed.
    user.valueLimit = 100;
    // Under limit 100 no padding happens, so the line is 2 + 3 + 4 + 30 + 2 = 41 bytes.
    QTest::newRow("user id under another limit")
        << user << QByteArray("A^BobB*@ ") + QByteArray(30, 'C') + "\r\n" << QStringLiteral("Bob") << Event::Waiting;

    // The dive list's refresh sets the letter only: the rest is the interval's configuration.
    Fields refresh = configured(IntervalSend);
    refresh.value = QStringLiteral("005");
    refresh.letter = QStringLiteral("M");
    refresh.echo.clear();
    refresh.command = DiveSummary;
    // With the echo cleared there is nothing to wait for, so the send is Done at once. The
    // interval's value and suffix still shape the line.
    QTest::newRow("M after an interval configuration") << refresh << QByteArray("M005F\r\n") << QStringLiteral("005") << Event::Done;

    // Only the letter is written, and the send then waits for its echo.
    QTest::newRow("setup: G then the echo g") << configured(SetupUpload) << QByteArray("G") << QString() << Event::Waiting;
    QTest::newRow("interval get: no echo") << configured(IntervalGet) << QByteArray("R") << QString() << Event::Done;
    QTest::newRow("status") << configured(StatusCommand) << QByteArray("J") << QString() << Event::Done;
    QTest::newRow("quit") << configured(QuitCommand) << QByteArray("Q") << QString() << Event::Done;
    Fields other = configured(OtherCommand);
    other.value = QStringLiteral("hello there");
    // The typed text is written unchanged, with no CR LF added.
    QTest::newRow("other: the text as typed") << other << QByteArray("hello there") << QStringLiteral("hello there") << Event::Done;
}

void TestConsoleSend::commandLine()
{
    QFETCH(Fields, fields);
    QFETCH(QByteArray, line);
    QFETCH(QString, value);
    QFETCH(Event, event);
    ConsoleSend send;
    // true stands for an open port and 1000 for the current time in milliseconds.
    const ConsoleSend::Answer answer = send.start(fields, true, 1000);
    QCOMPARE(answer.event, event);
    QCOMPARE(send.state(), event);
    // The file box is hidden: the line is the only write.
    QCOMPARE(answer.writes, QList<QByteArray>{line});
    // "none" tells an unset optional from an empty one; rows expecting QString() need the value
    // box rewritten to empty.
    QCOMPARE(answer.value.value_or(QStringLiteral("none")), value);
    QCOMPARE(answer.shown.value_or(QStringLiteral("none")), fields.letter);
    QCOMPARE(answer.lastSent.value_or(QStringLiteral("none")), fields.letter);
    QVERIFY(answer.message.isEmpty());
    // The send reports waiting exactly when the start left it in Waiting.
    QCOMPARE(send.waiting(), event == Event::Waiting);
}

void TestConsoleSend::echoArrives_data()
{
    // Read i comes at (i + 1) * 500 ms. With the 3000 ms wait used below, the sixth read falls on
    // the deadline itself.
    QTest::addColumn<QList<QByteArray>>("reads");   // one read every 500 ms from the send
    QTest::addColumn<int>("echoedAt");              // the read that ends the wait
    QTest::addColumn<QString>("shown");
    QTest::newRow("at once") << QList<QByteArray>{"l"} << 0 << QStringLiteral("l");
    // What is shown is only the current read's bytes, not the bytes gathered since the send.
    QTest::newRow("after markers") << QList<QByteArray>{"PPPP", "PPl"} << 1 << QStringLiteral("PPl");
    // An empty read keeps the wait, and the echo is found anywhere inside a read.
    QTest::newRow("within other bytes") << QList<QByteArray>{"P", "", "xlx"} << 2 << QStringLiteral("xlx");
    // The echo arriving at 3000 ms, the deadline, still counts. A read without the echo at that
    // same moment ends in NoEcho, as echoNeverArrives shows.
    QTest::newRow("at the last moment")
        << QList<QByteArray>{"P", "P", "P", "P", "P", "l"} << 5 << QStringLiteral("l");
    // The comparison holds case: "L" is the command's own letter, not its echo.
    QTest::newRow("upper case first") << QList<QByteArray>{"L", "l"} << 1 << QStringLiteral("l");
}

void TestConsoleSend::echoArrives()
{
    QFETCH(QList<QByteArray>, reads);
    QFETCH(int, echoedAt);
    QFETCH(QString, shown);
    Fields logo = configured(LogoUpload);
    logo.fileBox = QStringLiteral("C:\\logos\\mine.bmt");
    logo.fileBoxShown = true;
    logo.body = QStringLiteral("ab");
    ConsoleSend send;
    // At time 0 with a 3000 ms wait, only the letter goes out; the body waits for the echo.
    QCOMPARE(send.start(logo, true, 0, 3000).writes, QList<QByteArray>{"L"});
    for (int i = 0; i < echoedAt; ++i) {
        const ConsoleSend::Answer answer = send.read(reads.at(i), (i + 1) * 500);
        QCOMPARE(answer.event, Event::Waiting);
        QVERIFY(answer.writes.isEmpty());
        QCOMPARE(answer.shown.value_or(QStringLiteral("none")), QString::fromLatin1(reads.at(i)));
    }
    const ConsoleSend::Answer answer = send.read(reads.at(echoedAt), (echoedAt + 1) * 500);
    QCOMPARE(answer.event, Event::Done);
    // The body "ab" and the closing ESC go out one byte per write, all in the answer to the
    // echoing read.
    QCOMPARE(answer.writes, characters("ab" + kEsc));
    QCOMPARE(answer.shown.value_or(QStringLiteral("none")), shown);
    // After a body, the last thing sent is the ESC, not the letter.
    QCOMPARE(answer.lastSent.value_or(QStringLiteral("none")), QString(QChar(27)));
    QVERIFY(!send.waiting());
    // Reads after the end belong to the monitor: they write nothing.
    const ConsoleSend::Answer after = send.read("l", 3500);
    QCOMPARE(after.event, Event::Done);
    QVERIFY(after.writes.isEmpty());
    QVERIFY(!after.shown);
}

void TestConsoleSend::echoNeverArrives()
{
    ConsoleSend send;
    Fields interval = configured(IntervalSend);
    interval.value = QStringLiteral("10");
    QCOMPARE(send.start(interval, true, 1000, 3000).event, Event::Waiting);
    // The deadline is start time plus wait: 1000 + 3000 = 4000.
    QCOMPARE(send.echoDeadline(), qint64(4000));
    // Bytes that are not the echo do not move the deadline.
    QCOMPARE(send.read("PPPP", 2000).event, Event::Waiting);
    // "S" is the command's own letter; the echo is lower case "s". At 3999 ms the wait still
    // holds.
    QCOMPARE(send.read("S", 3999).event, Event::Waiting);
    QCOMPARE(send.tick(3999).event, Event::Waiting);
    // A tick at exactly the deadline ends the wait; one millisecond earlier did not.
    const ConsoleSend::Answer late = send.tick(4000);
    QCOMPARE(late.event, Event::NoEcho);
    QCOMPARE(late.message, QStringLiteral("No Response - Check Connection"));
    QVERIFY(late.writes.isEmpty());
    QCOMPARE(send.state(), Event::NoEcho);
    QCOMPARE(send.message(), QStringLiteral("No Response - Check Connection"));
    // An echo after the deadline sends no body.
    const ConsoleSend::Answer after = send.read("s", 4100);
    QCOMPARE(after.event, Event::NoEcho);
    QVERIFY(after.writes.isEmpty());

    // A read that comes only after the deadline ends the wait without a body too.
    Fields logo = configured(LogoUpload);
    logo.fileBox = QStringLiteral("x.bmt");
    logo.fileBoxShown = true;
    logo.body = QStringLiteral("ab");
    // The same object is reused after a NoEcho, and start resets it to Waiting.
    QCOMPARE(send.start(logo, true, 0, 3000).event, Event::Waiting);
    // The first read comes at 3000 ms, the deadline, and holds no echo, so the wait ends without a
    // body.
    const ConsoleSend::Answer tooLate = send.read("P", 3000);
    QCOMPARE(tooLate.event, Event::NoEcho);
    QVERIFY(tooLate.writes.isEmpty());
    // A new send starts a new wait.
    QCOMPARE(send.start(logo, true, 5000, 3000).event, Event::Waiting);
    QCOMPARE(send.read("l", 5100).writes, characters("ab" + kEsc));
}

void TestConsoleSend::closedPort_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<Event>("event");
    QTest::addColumn<QString>("lastSent");
    // With the port closed, a command that awaits an echo ends in NoEcho at once. "G" still counts
    // as last sent even though nothing was written.
    QTest::newRow("echo awaited: no response at once") << int(SetupUpload) << Event::NoEcho << QStringLiteral("G");
    // The body is walked to its ESC, which becomes lastSent, though no byte is written.
    QTest::newRow("no echo: the body is gone through unwritten") << int(OtherCommand) << Event::Done << QString(QChar(27));
    QTest::newRow("no echo, no body") << int(IntervalGet) << Event::Done << QStringLiteral("R");
}

void TestConsoleSend::closedPort()
{
    QFETCH(int, command);
    QFETCH(Event, event);
    QFETCH(QString, lastSent);
    Fields f = configured(command);
    // Only this row gets a shown file box and a body, so the ESC case has a body to pass over.
    if (command == OtherCommand) {
        f.fileBox = QStringLiteral("notes.txt");
        f.fileBoxShown = true;
        f.body = QStringLiteral("xy");
    }
    ConsoleSend send;
    // false stands for a closed port.
    const ConsoleSend::Answer answer = send.start(f, false, 0);
    QCOMPARE(answer.event, event);
    QVERIFY(answer.writes.isEmpty());
    QCOMPARE(answer.lastSent.value_or(QStringLiteral("none")), lastSent);
    QCOMPARE(answer.message, event == Event::NoEcho ? QStringLiteral("No Response - Check Connection") : QString());
    QVERIFY(!send.waiting());
    // The body on its own writes nothing on a closed port either.
    QVERIFY(ConsoleSend::body(f, false).writes.isEmpty());
}

void TestConsoleSend::bodyInPieces_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("bookIndex");
    QTest::addColumn<bool>("fileBoxShown");
    QTest::addColumn<QString>("fileBox");
    QTest::addColumn<QList<QByteArray>>("writes");
    QTest::addColumn<bool>("viewEmptied");

    // The book's closing text goes out in one write after its ESC. Logo and other bodies have no
    // such trailer.
    const QList<QByteArray> trailer{" * * "};
    // The index counts characters to skip: "ab;cd" minus three leaves "cd".
    QTest::newRow("book, skip 3") << int(BookUpload) << QStringLiteral("ab;cd") << QStringLiteral("3") << true
                                  << QStringLiteral("book.txt") << characters("cd" + kEsc) + trailer << true;
    // In a book body, both ";" and "*" go out as ":".
    QTest::newRow("book, skip 0: ; and * sent as :")
        << int(BookUpload) << QStringLiteral("ab;c*") << QStringLiteral("0") << true << QStringLiteral("book.txt")
        << characters("ab:c:" + kEsc) + trailer << true;
    // The skip runs over the body and its ESC. Nine passes all six bytes, leaving only the
    // trailer.
    QTest::newRow("book, skip past the end") << int(BookUpload) << QStringLiteral("ab;cd") << QStringLiteral("9") << true
                                             << QStringLiteral("book.txt") << trailer << true;
    // Skipping two passes "ab" and lands on the ESC, which is still sent.
    QTest::newRow("book, skip onto the ESC") << int(BookUpload) << QStringLiteral("ab") << QStringLiteral("2") << true
                                             << QStringLiteral("book.txt") << characters(kEsc) + trailer << true;
    // A non-numeric index counts as zero.
    QTest::newRow("book, index not a number skips nothing")
        << int(BookUpload) << QStringLiteral("ab") << QStringLiteral("x") << true << QStringLiteral("book.txt")
        << characters("ab" + kEsc) + trailer << true;
    // A logo keeps ";" and "*", adds no trailer and leaves the view as it was.
    QTest::newRow("logo: ; and * as they are") << int(LogoUpload) << QStringLiteral("1;*") << QString() << true
                                               << QStringLiteral("a.bmt") << characters("1;*" + kEsc) << false;
    QTest::newRow("other: the data box text") << int(OtherCommand) << QStringLiteral("xy") << QString() << true
                                              << QStringLiteral("n.txt") << characters("xy" + kEsc) << false;
    // A hidden file box means no body at all, not even the ESC.
    QTest::newRow("file box hidden: no body") << int(OtherCommand) << QStringLiteral("xy") << QString() << false
                                              << QStringLiteral("n.txt") << QList<QByteArray>{} << false;
    // An empty file box also sends nothing.
    QTest::newRow("file box empty: no body") << int(BookUpload) << QStringLiteral("xy") << QStringLiteral("0") << true
                                             << QString() << QList<QByteArray>{} << false;
    // An empty body still sends its ESC.
    QTest::newRow("empty body: ESC alone") << int(OtherCommand) << QString() << QString() << true
                                           << QStringLiteral("n.txt") << characters(kEsc) << false;
}

void TestConsoleSend::bodyInPieces()
{
    QFETCH(int, command);
    QFETCH(QString, body);
    QFETCH(QString, bookIndex);
    QFETCH(bool, fileBoxShown);
    QFETCH(QString, fileBox);
    QFETCH(QList<QByteArray>, writes);
    QFETCH(bool, viewEmptied);
    Fields f = configured(command);
    f.body = body;
    f.bookIndex = bookIndex;
    f.fileBoxShown = fileBoxShown;
    f.fileBox = fileBox;

    // The body alone (the Send File/Text button), twice: the shared body is not changed by a
    // send, so the second is the same bytes.
    for (int i = 0; i < 2; ++i) {
        const ConsoleSend::Answer alone = ConsoleSend::body(f, true);
        QCOMPARE(alone.event, Event::Done);
        QCOMPARE(alone.writes, writes);
        // Only book rows empty the view, shown as a present but empty text.
        QCOMPARE(alone.shown.has_value(), viewEmptied);
        if (viewEmptied)
            QVERIFY(alone.shown->isEmpty());
    }

    // After the command line and its echo: the same writes.
    ConsoleSend send;
    const ConsoleSend::Answer line = send.start(f, true, 0);
    // A command with no echo writes its line and body in one answer; mid(1) drops the line and
    // keeps the body.
    QCOMPARE(line.event, f.echo.isEmpty() ? Event::Done : Event::Waiting);
    QList<QByteArray> after = line.writes.mid(1);
    if (!f.echo.isEmpty()) {
        QCOMPARE(line.writes.size(), 1);
        const ConsoleSend::Answer echoed = send.read(f.echo.toLatin1(), 10);
        QCOMPARE(echoed.event, Event::Done);
        after = echoed.writes;
        // The echoing read shows the echo, unless the body emptied the view.
        QCOMPARE(echoed.shown.value_or(QStringLiteral("none")), viewEmptied ? QString() : f.echo);
    }
    QCOMPARE(after, writes);
}

void TestConsoleSend::refusals_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("fileBox");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("hudShown");
    QTest::addColumn<QString>("message");
    const QString format = QStringLiteral("Wrong file format. BMT format required");
    const QString numeric = QStringLiteral("Wrong data format, only numeric accepted");
    QTest::newRow("logo .bmt") << int(LogoUpload) << QStringLiteral("C:\\x\\logo.bmt") << QString() << false << QString();
    // The extension check ignores case.
    QTest::newRow("logo .BMT") << int(LogoUpload) << QStringLiteral("/home/d/LOGO.BMT") << QString() << false << QString();
    QTest::newRow("logo .bmp") << int(LogoUpload) << QStringLiteral("C:\\x\\logo.bmp") << QString() << false << format;
    // The extension is taken from the last path part only, so a folder named "a.bmt" does not
    // pass.
    QTest::newRow("logo: dot only in a folder") << int(LogoUpload) << QStringLiteral("C:\\a.bmt\\logo") << QString() << false << format;
    QTest::newRow("logo: empty box") << int(LogoUpload) << QString() << QString() << false << format;
    QTest::newRow("interval numeric") << int(IntervalSend) << QString() << QStringLiteral("30") << false << QString();
    QTest::newRow("interval not numeric") << int(IntervalSend) << QString() << QStringLiteral("3x") << false << numeric;
    QTest::newRow("interval empty") << int(IntervalSend) << QString() << QString() << false << numeric;
    // A shown HUD frame lifts the numeric check on the interval value.
    QTest::newRow("interval not numeric, HUD frame shown") << int(IntervalSend) << QString() << QStringLiteral("3x") << true << QString();
    // Other commands are not checked, whatever their value.
    QTest::newRow("other command, any value") << int(OtherCommand) << QString() << QStringLiteral("3x") << false << QString();
}

void TestConsoleSend::refusals()
{
    QFETCH(int, command);
    QFETCH(QString, fileBox);
    QFETCH(QString, value);
    QFETCH(bool, hudShown);
    QFETCH(QString, message);
    Fields f = configured(command);
    f.fileBox = fileBox;
    f.fileBoxShown = true;
    f.value = value;
    f.hudShown = hudShown;
    // The refusal text is empty when the fields pass; that same empty text stands for "no refusal"
    // in the rows above.
    QCOMPARE(ConsoleSend::refusal(f).value_or(QString()), message);
    ConsoleSend send;
    const ConsoleSend::Answer answer = send.start(f, true, 0);
    if (message.isEmpty()) {
        QVERIFY(answer.event != Event::Refused);
        // An accepted send writes at least its command line.
        QVERIFY(!answer.writes.isEmpty());
    } else {
        QCOMPARE(answer.event, Event::Refused);
        QCOMPARE(answer.message, message);
        QCOMPARE(send.message(), message);
        QVERIFY(answer.writes.isEmpty());
        // A refused send leaves the value box unchanged.
        QVERIFY(!answer.value);
        QVERIFY(!send.waiting());
    }
}

// The send needs no window, so the test runs on a GUI-less application object.
QTEST_GUILESS_MAIN(TestConsoleSend)
#include "tst_consolesend.moc"
