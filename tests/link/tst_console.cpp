// The command console against the simulated instrument: the bytes each command writes (line,
// echo, body), the echo that never comes, the settings-record frame, the reply readings, the
// checks before a send, the settings window's upload preparation and the setup items.

#include "LinkFixture.h"

#include "app/MainWindow.h"
#include "common/AppState.h"
#include "link/ConsoleCommands.h"
#include "link/RawTextBox.h"
#include "platform/CommPort.h"
#include "platform/Controls.h"
#include "settings/SettingsRecordFile.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace marlune;
using marlune::sim::InstrumentSim;
using marlune::test::LinkCase;
using marlune::test::writeFile;

namespace {

// The ESC byte that ends logo and book bodies and the settings-record frame, as the expected rows
// below show.
const QByteArray kEsc(1, '\x1b');

// The link found and connected on `port`, the instrument's markers stopped and its log empty.
LinkWindow &connected(LinkCase &c, int port, const std::function<void(InstrumentSim &)> &setup = {})
{
    // The instrument starts in the case's ports folder before the window loads, so its "PPP"
    // marker is already waiting when the port search and the connect tick run.
    InstrumentSim &instrument = c.instrument(port, setup);
    LinkWindow &w = c.load();
    if (!c.findInstrument(port) || !c.connect())
        qFatal("no instrument on port %d", port);
    // With presence markers stopped and a settle before the log is cleared, a marker still on the
    // line cannot turn up later in a test's log. Each log then starts empty and holds only the
    // command bytes under test.
    instrument.setPresenceInterval(0);
    if (!c.settle())
        qFatal("the instrument on port %d did not settle", port);
    instrument.clearLog();
    return w;
}

// Checks in two stages: first until at least `bytes.size()` bytes have come, then until the
// instrument has read everything written. A longer stream fails the final exact comparison instead
// of passing on a matching prefix. Either wait timing out gives false.
bool receivedExactly(InstrumentSim &instrument, const QByteArray &bytes, int msecs = 3000)
{
    if (!QTest::qWaitFor([&] { return instrument.receivedBytes().size() >= bytes.size(); }, msecs))
        return false;
    // Nothing more follows: the instrument has read all that was written.
    return QTest::qWaitFor([&] { return instrument.settled(); }, msecs)
        && instrument.receivedBytes() == bytes;
}

} // namespace

// Tests that use the fixture build a fresh LinkCase each, so ports, instruments and windows do not
// carry over between tests. The frame and parsing tests call the free functions directly, with no
// window.
class TestConsole : public QObject {
    Q_OBJECT
private slots:
    void frames_data();
    void frames();
    void bookSkipCount_data();
    void bookSkipCount();
    void optionsShownAsTheWindowOpens();

    void commandBytes_data();
    void commandBytes();
    void sameBodyTwiceIsTheSameBytes();
    void echoThatNeverComes();
    void settingsRecordFrame();
    void replyReadings_data();
    void replyReadings();
    void checksBeforeTheSend();
    void settingsWindowUploadPreparation();
    void setupItems();
};

// Worked frames: padLeftZeros("5", 3) gives "005", while "1234" is longer than 3 and is kept
// whole. For a book body with skip 3, "ab;cd" loses "ab;" and keeps "cd" plus ESC. With skip 0,
// ';' and '*' become ':'. "ab" plus ESC is exactly 3 bytes, so skip 3 leaves nothing. A logo body
// keeps ';' and '*' and ignores the skip.
void TestConsole::frames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("interval 5 padded")
        << commandLine("S", "", padLeftZeros("5", 3), "F\r\n") << QByteArray("S005F\r\n");
    QTest::newRow("interval as long as the limit")
        << commandLine("S", "", padLeftZeros("1234", 3), "F\r\n") << QByteArray("S1234F\r\n");
    QTest::newRow("book skip 3")
        << bodyCharacters("ab;cd", true, 3) << QByteArray("cd") + kEsc;
    QTest::newRow("book skip 0")
        << bodyCharacters("ab;c*", true, 0) << QByteArray("ab:c:") + kEsc;
    QTest::newRow("book skip reaches the ESC")
        << bodyCharacters("ab", true, 3) << QByteArray();
    QTest::newRow("logo body keeps ; and *")
        << bodyCharacters("a;*", false, 2) << QByteArray("a;*") + kEsc;
    // The settings-record frame is "G", three blanks, the record, ESC, then CR LF.
    QTest::newRow("settings record frame")
        << setupFrame("A079") << QByteArray("G   A079") + kEsc + "\r\n";
}

void TestConsole::frames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    QCOMPARE(bytes, expected);
}

// Leading and trailing blanks are allowed, and "3.0" counts as whole. Fractions, negatives,
// non-numbers and the empty string all give 0.
void TestConsole::bookSkipCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("skip");
    QTest::newRow("3") << "3" << 3;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("blanks around") << " 4 " << 4;
    QTest::newRow("3.0 is whole") << "3.0" << 3;
    QTest::newRow("2.5 is not whole") << "2.5" << 0;
    QTest::newRow("3.5 is not whole") << "3.5" << 0;
    QTest::newRow("0.4 is not whole") << "0.4" << 0;
    QTest::newRow("negative") << "-3" << 0;
    QTest::newRow("no number") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
}

// A Book Index that is not a whole number of 0 or more skips nothing: it is neither rounded
// nor cut to a whole number.
void TestConsole::bookSkipCount()
{
    QFETCH(QString, text);
    QFETCH(int, skip);
    QCOMPARE(marlune::bookSkipCount(text), skip);
}

// isVisible only holds for a shown, exposed window, so the window is shown and exposure awaited
// before the twelve options are checked.
void TestConsole::optionsShownAsTheWindowOpens()
{
    LinkCase c;
    LinkWindow &w = c.load();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // "Summary Last", "Other" and "Status" are hidden, and index 7 has no command; the user
    // sees the others, each with its caption.
    const QList<int> hidden = {4, 7, 9, 11};
    for (int i = 0; i < 12; ++i) {
        QCOMPARE(w.Option1[i]->isVisible(), !hidden.contains(i));
        if (!hidden.contains(i))
            QVERIFY(!w.Option1[i]->text().isEmpty());
    }
    QCOMPARE(w.Option1[0]->text(), QStringLiteral("Logo Upload"));
    QCOMPARE(w.Option1[10]->text(), QStringLiteral("Quit"));
}

// A null value or book index means the box is left as ConfigureCommand set it. A null file means
// no file dialog is expected.
void TestConsole::commandBytes_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("value");        // typed into the value box; null: as configured
    QTest::addColumn<QByteArray>("file");      // the upload file chosen in the dialog
    QTest::addColumn<QString>("bookIndex");
    QTest::addColumn<QByteArray>("expected");

    const QString keep;
    // In both logo rows only the text after the two blanks is sent, between "L" and ESC. The
    // header before them never goes out.
    QTest::newRow("logo upload") << 0 << keep << QByteArray("BMT header  PAYLOAD") << QString()
                                 << QByteArray("LPAYLOAD") + kEsc;
    QTest::newRow("interval get") << 1 << keep << QByteArray() << QString() << QByteArray("R");
    QTest::newRow("interval send 5") << 2 << QStringLiteral("5") << QByteArray() << QString()
                                     << QByteArray("S005F\r\n");
    QTest::newRow("dive summary") << 3 << keep << QByteArray() << QString() << QByteArray("M");
    QTest::newRow("summary last") << 4 << keep << QByteArray() << QString() << QByteArray("C");
    QTest::newRow("setup") << 5 << keep << QByteArray() << QString() << QByteArray("G");
    // Book sends are "B", the skipped body, ESC and " * * ". A skip of 9 passes the whole 6-byte
    // body-with-ESC, leaving "B * * ".
    QTest::newRow("book skip 3") << 6 << keep << QByteArray("ab;cd") << QStringLiteral("3")
                                 << QByteArray("Bcd") + kEsc + " * * ";
    QTest::newRow("book skip 0") << 6 << keep << QByteArray("ab;cd") << QStringLiteral("0")
                                 << QByteArray("Bab:cd") + kEsc + " * * ";
    QTest::newRow("book skip 2.5 is no whole number: skips nothing") << 6 << keep << QByteArray("ab;cd") << QStringLiteral("2.5")
                                 << QByteArray("Bab:cd") + kEsc + " * * ";
    QTest::newRow("book skip beyond the body") << 6 << keep << QByteArray("ab;cd") << QStringLiteral("9")
                                               << QByteArray("B * * ");
    // Length check: 5 bytes ("A^abc"), plus 29 blanks, plus 4 ("B*@ "), plus 30 'C', plus CR LF,
    // gives 70. The test asserts this at its end.
    QTest::newRow("user id") << 8 << QStringLiteral("abc") << QByteArray() << QString()
                             << QByteArray("A^abc") + QByteArray(29, ' ') + "B*@ " + QByteArray(30, 'C') + "\r\n";
    QTest::newRow("other") << 9 << QStringLiteral("XYZ") << QByteArray() << QString() << QByteArray("XYZ");
    QTest::newRow("quit") << 10 << keep << QByteArray() << QString() << QByteArray("Q");
    QTest::newRow("status") << 11 << keep << QByteArray() << QString() << QByteArray("J");
}

// Every send leaves the status at "Checking..", sets CommandWatch to 1 and consumes every queued
// dialog answer without raising an unexpected one.
void TestConsole::commandBytes()
{
    QFETCH(int, option);
    QFETCH(QString, value);
    QFETCH(QByteArray, file);
    QFETCH(QString, bookIndex);
    QFETCH(QByteArray, expected);
    LinkCase c;
    LinkWindow &w = connected(c, 3);
    InstrumentSim &instrument = c.instrument(3);

    // The file dialog's answer is queued before the click, because Command2_Click asks for the
    // upload file during the send. Option 0 uses a logo file; the book option uses a text file.
    if (!file.isNull()) {
        const QString path = c.folder().file(option == 0 ? QStringLiteral("logo.bmt") : QStringLiteral("book.txt"));
        QVERIFY(writeFile(path, file));
        c.folder().dialogs().expectFile(path);
    }
    w.Option1[option]->setChecked(true);
    w.ConfigureCommand();
    if (!value.isNull())
        w.Text9->setText(value);
    if (!bookIndex.isNull())
        w.Text12->setText(bookIndex);
    // The shared GasData text is snapshotted before the click, to show the send does not rewrite
    // it.
    const QString body = app().GasData;
    w.Command2_Click();
    QVERIFY(receivedExactly(instrument, expected));
    QCOMPARE(w.AFLabel3->text(), QStringLiteral("Checking.."));
    QCOMPARE(w.CommandWatch, 1);
    // The shared body keeps its text.
    QCOMPARE(app().GasData, body);
    QCOMPARE(c.folder().dialogs().pending(), 0);
    QVERIFY(c.folder().dialogs().unexpected.isEmpty());
    if (option == 8)
        QCOMPARE(expected.size(), 70);
}

// The log is not cleared between the two sends, so the second expectation is the first send's
// bytes followed by the same bytes again.
void TestConsole::sameBodyTwiceIsTheSameBytes()
{
    LinkCase c;
    LinkWindow &w = connected(c, 4);
    InstrumentSim &instrument = c.instrument(4);
    const QString path = c.folder().file(QStringLiteral("logo.bmt"));
    QVERIFY(writeFile(path, "head  LOGO"));
    c.folder().dialogs().expectFile(path);
    w.Option1[0]->setChecked(true);
    w.ConfigureCommand();
    w.Command2_Click();
    QVERIFY(receivedExactly(instrument, QByteArray("LLOGO") + kEsc));
    // The second click waits for the instrument's "+++" reply to the first upload.
    QVERIFY(c.waitForReceived("+++"));
    w.Command2_Click();
    QVERIFY(receivedExactly(instrument, QByteArray("LLOGO") + kEsc + "LLOGO" + kEsc));
    QCOMPARE(instrument.upload(InstrumentSim::Upload::Logo), QByteArray("LOGO"));
    QCOMPARE(app().GasData, QStringLiteral("LOGO"));
}

// A silent instrument never echoes. Command2_Click blocks for about three seconds (2900 to 5999 ms
// are accepted), then shows the no-response box, sets CommandTicks to 100 and turns the status
// yellow "Not Connected". Only the zero-padded "S030F\r\n" ever went out.
void TestConsole::echoThatNeverComes()
{
    LinkCase c;
    LinkWindow &w = connected(c, 5);
    InstrumentSim &instrument = c.instrument(5);
    instrument.setSilent(true);
    w.Option1[2]->setChecked(true);
    w.ConfigureCommand();
    w.Text9->setText(QStringLiteral("30"));
    c.folder().dialogs().expectBox(QStringLiteral("No Response - Check Connection"));
    QElapsedTimer clock;
    clock.start();
    w.Command2_Click();
    const qint64 waited = clock.elapsed();
    QVERIFY2(waited >= 2900 && waited < 6000, qPrintable(QString::number(waited)));
    QCOMPARE(c.folder().dialogs().pending(), 0);
    QCOMPARE(w.CommandTicks, 100);
    QCOMPARE(w.AFLabel3->text(), QStringLiteral("Not Connected"));
    QCOMPARE(backColor(w.AFLabel3), rgb(255, 255, 0));
    QCOMPARE(instrument.receivedBytes(), QByteArray("S030F\r\n"));

    // A closed port cannot echo: the same outcome without a wait.
    w.ComNum->setText(QString());
    // With ComNum empty, the port counts as closed, and the same box appears in under a second.
    c.folder().dialogs().expectBox(QStringLiteral("No Response - Check Connection"));
    clock.restart();
    w.Command2_Click();
    QVERIFY(clock.elapsed() < 1000);
    QCOMPARE(c.folder().dialogs().pending(), 0);
}

// send_data frames whatever GasData holds. The 227-character record plus "G" and three blanks, ESC
// and CR LF makes 4 + 227 + 1 + 2 = 234 bytes. It leaves ReceiveBuffer and CommandTicks as they
// were.
void TestConsole::settingsRecordFrame()
{
    LinkCase c;
    LinkWindow &w = connected(c, 6);
    InstrumentSim &instrument = c.instrument(6);
    // The record as the settings window reads it back: 227 characters.
    const QString record = readRecordBack(lastRecordFileBytes(QString())).text;
    QCOMPARE(record.size(), 227);
    app().GasData = record;
    w.ReceiveBuffer = "kept";
    w.CommandTicks = 7;
    w.send_data();
    const QByteArray expected = "G   " + record.toLatin1() + kEsc + "\r\n";
    QCOMPARE(expected.size(), 234);
    QVERIFY(receivedExactly(instrument, expected));
    QVERIFY(w.ReceiveBuffer.startsWith("kept"));
    QCOMPARE(w.CommandTicks, 7);
    // The instrument took it as its new settings record.
    QVERIFY(c.waitForReceived("+=+"));
    // After replying "+=+", the instrument stores only the first 225 characters, followed by ESC.
    QCOMPARE(instrument.settingsRecord(), record.toLatin1().mid(0, 225) + kEsc);
}

// Worked readings. "s+^+00010": five digits after "+^+" give 10. "r= 010 A050": after "r", skip "=
// ", read "010". "xR  123": after "R", skip two blanks, read "123". A non-number, or an option
// with no reply value, leaves TextResponse as it was.
void TestConsole::replyReadings_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("shown");
    QTest::newRow("interval send: +^+ and five digits") << 2 << "s+^+00010" << "10 secs";
    QTest::newRow("interval get: r, two characters, three digits") << 1 << "r= 010 A050" << "10 secs";
    QTest::newRow("status: R, two characters, three digits") << 11 << "xR  123" << "123 secs";
    QTest::newRow("not a number keeps the text") << 1 << "r= 0x0" << "before";
    QTest::newRow("no reply value configured") << 3 << "r= 010" << "before";
}

// Needs no instrument: ShowResponseValue parses Text4 against the option that ConfigureCommand
// selected.
void TestConsole::replyReadings()
{
    QFETCH(int, option);
    QFETCH(QString, received);
    QFETCH(QString, shown);
    LinkCase c;
    LinkWindow &w = c.load();
    w.Option1[option]->setChecked(true);
    w.ConfigureCommand();
    w.TextResponse->setText(QStringLiteral("before"));
    w.Text4->setText(received);
    w.ShowResponseValue();
    QCOMPARE(w.TextResponse->text(), shown);
}

void TestConsole::checksBeforeTheSend()
{
    LinkCase c;
    LinkWindow &w = connected(c, 7);
    InstrumentSim &instrument = c.instrument(7);

    // Only the part after the last folder separator counts.
    c.folder().dialogs().expectFile(QString());
    w.Option1[0]->setChecked(true);
    w.ConfigureCommand();
    // "c:\logos.bmt\logo" ends in "logo" after its last separator, and "/tmp/logo.bmp" has the
    // wrong extension, so each click must raise the format box.
    for (const char *name : {"c:\\logos.bmt\\logo", "/tmp/logo.bmp"}) {
        w.Text5->setText(QString::fromLatin1(name));
        c.folder().dialogs().expectBox(QStringLiteral("Wrong file format. BMT format required"));
        w.Command2_Click();
    }
    // The check accepts ".BMT" or ".bmt" after either kind of separator.
    QVERIFY(logoFileNameAccepted(QStringLiteral("C:\\x\\LOGO.BMT")));
    QVERIFY(logoFileNameAccepted(QStringLiteral("/home/x/logoa.bmt")));

    // A value that is not a number, while the HUD frame is hidden.
    w.Option1[2]->setChecked(true);
    w.ConfigureCommand();
    w.Text9->setText(QStringLiteral("abc"));
    c.folder().dialogs().expectBox(QStringLiteral("Wrong data format, only numeric accepted"));
    w.Command2_Click();
    QCOMPARE(c.folder().dialogs().pending(), 0);
    QVERIFY(c.settle());
    QVERIFY(instrument.receivedBytes().isEmpty());
}

// With UploadFileShown set, dooptioncheck switches the console to the setup option with "G"/"g"
// markers and a limit of 1. It hides Command2 and Shape1, checks the gas-upload menu, and shows
// the GasBlend window and the main window's prompt.
void TestConsole::settingsWindowUploadPreparation()
{
    LinkCase c;
    LinkWindow &w = c.load();
    w.UploadFileShown = QStringLiteral("profile.mit");
    w.dooptioncheck();
    QVERIFY(w.Option1[5]->isChecked());
    QCOMPARE(w.Text3->text(), QStringLiteral("G"));
    QCOMPARE(w.Text6->text(), QStringLiteral("g"));
    QCOMPARE(w.Text5->text(), QStringLiteral("G"));
    QVERIFY(LinkWindow::shown(w.Text5));
    QCOMPARE(w.Text9Limit, 1);
    QCOMPARE(w.OptionFileName, QStringLiteral("profile.mit"));
    QCOMPARE(w.ReplyMarker, QStringLiteral("will no be in"));
    QVERIFY(!LinkWindow::shown(w.Command2));
    QVERIFY(!LinkWindow::shown(w.Shape1));
    QVERIFY(w.mnuGasUp->isChecked());
    QCOMPARE(w.Command2->text(), QStringLiteral("Gas Upload"));
    QVERIFY(WindowRegistry::instance().form(QStringLiteral("GasBlend"))->isVisible());
    QVERIFY(form<MainWindow>().lbltotaldive->text().startsWith(QStringLiteral("Modify Gas list as required.")));
}

// Setup items go through Label19_Click with the item's index. Each part clears the instrument log
// first, so receivedExactly sees only that item's bytes.
void TestConsole::setupItems()
{
    LinkCase c;
    LinkWindow &w = connected(c, 8);
    InstrumentSim &instrument = c.instrument(8);

    // Item 2 writes the interval as typed and waits for nothing.
    w.Text16[0]->setText(QStringLiteral("30"));
    // Unlike option 2, item 2 sends Text16[0] unpadded: "30" gives "S30F\r\n", and an empty box
    // gives "SF\r\n".
    w.Label19_Click(2);
    QVERIFY(receivedExactly(instrument, "S30F\r\n"));
    instrument.clearLog();
    w.Text16[0]->clear();
    w.Label19_Click(2);
    QVERIFY(receivedExactly(instrument, "SF\r\n"));

    // Item 1 asks while the status shows a command, not while it shows no connection.
    instrument.clearLog();
    w.AFLabel3->setText(QStringLiteral("Not Connected"));
    app().LinkConnected = 0;
    // While the status reads "Not Connected", item 1 only selects option 1 with reply marker "r"
    // and sends nothing. Once the status shows "Command Sent..", it sends "R".
    w.Label19_Click(1);
    QVERIFY(w.Option1[1]->isChecked());
    QCOMPARE(w.ReplyMarker, QStringLiteral("r"));
    QVERIFY(!LinkWindow::shown(w.Command2));
    QVERIFY(c.settle());
    QVERIFY(instrument.receivedBytes().isEmpty());
    w.AFLabel3->setText(QStringLiteral("Command Sent.."));
    w.Label19_Click(1);
    QVERIFY(receivedExactly(instrument, "R"));

    // Item 10 asks first.
    instrument.clearLog();
    // Answering No to the restart question selects option 10 but sends nothing. Answering Yes
    // sends "Q", with the box titled "Restart?" and the button captioned "Quit QK".
    c.folder().dialogs().expectBox(QStringLiteral("Are you sure you want to restart QK/Corva"), MsgAnswer::No);
    w.Label19_Click(10);
    QVERIFY(c.settle());
    QVERIFY(instrument.receivedBytes().isEmpty());
    QVERIFY(w.Option1[10]->isChecked());
    c.folder().dialogs().expectBox(QStringLiteral("Are you sure you want to restart QK/Corva"), MsgAnswer::Yes);
    w.Label19_Click(10);
    QVERIFY(receivedExactly(instrument, "Q"));
    QCOMPARE(c.folder().dialogs().boxes.last().title, QStringLiteral("Restart?"));
    QCOMPARE(w.Command2->text(), QStringLiteral("Quit QK"));
}

QTEST_MAIN(TestConsole)
#include "tst_console.moc"
