// The status watch's tick over the window's screen with a recording host: the order of its
// steps on a scripted stream of instrument texts, the checksum comparison, the final tasks and
// the recovery, the automatic refresh, and the steps that run only with the port ready.

#include "reprog/SogChecksum.h"
#include "reprog/StatusWatch.h"
#include "support/Fixture.h"

#include <QTemporaryDir>
#include <QTest>

using namespace marlune;

Q_DECLARE_METATYPE(marlune::Paint)

namespace {

const QByteArray BootMenu = "\r\nQK3 boot loader\r\nR, Enter reprog mode\r\n1, Status\r\n";
const QByteArray ReprogStatus = "\r\nREPROG MODE\r\nqk3 boot loader ready\r\nMEMORY A Erased\r\n"
                                "MEMORY B Erased\r\nMEMORY C Erased\r\n";
const QByteArray Programmed = "MEMORY A Programmed\r\nMEMORY B Programmed\r\nMEMORY C Programmed\r\n";

QByteArray shellLine(const QByteArray &checksum)
{
    return "shell:" + QByteArray(" firmware check sum =").leftJustified(23, ' ') + checksum + "\r\n";
}

// The window as the watch sees it: a port with queued input, keys that write and clear the
// receive box as theirs do, a scripted answer to "Try again?".
class RecordingHost : public StatusWatchHost {
public:
    explicit RecordingHost(ReprogScreen &screen) : m_screen(screen) {}
    bool portOpen() override { return open; }
    int portNumber() override { return 3; }
    QByteArray readInput() override
    {
        const QByteArray bytes = input;
        input.clear();
        return bytes;
    }
    void pressKey(int index) override
    {
        presses << index;
        if (index == KeyRefresh || index == KeyEnterReprog)
            m_screen.text4.clear();
        m_screen.phase = 0;
    }
    bool askTryAgain() override
    {
        ++tryAgainAsked;
        return tryAgain;
    }
    // A new send that is verified: the box is emptied and the final tasks start again.
    void sendToInstrument() override
    {
        ++sends;
        m_screen.text4.clear();
        m_screen.phase = 2;
    }
    void recoveryGaveUp() override { ++gaveUp; }
    QString imagePath(const QString &name) override { return QStringLiteral("/R/") + name; }
    QString checksumListPath() override { return listPath; }

    bool open = true;
    QString listPath = QStringLiteral("/nowhere/chklst.txt");
    QByteArray input;
    QList<int> presses;
    bool tryAgain = false;
    int tryAgainAsked = 0;
    int sends = 0;
    int gaveUp = 0;

private:
    ReprogScreen &m_screen;
};

// The screen as the window's loading leaves it with its port open.
ReprogScreen loadedScreen()
{
    ReprogScreen s;
    s.chooseImage(QStringLiteral("/R/bpcsp2shchk.sog"), QStringLiteral("/nowhere/chklst.txt"));
    s.enableLinkControls();
    return s;
}

// A checksum list in a folder of the case naming the instrument's own image.
QString writeList(const QTemporaryDir &dir, const QString &checksum)
{
    const QString path = dir.filePath(QStringLiteral("chklst.txt"));
    QByteArray text = "bpcsp2shchk.sog  chksum= 7777\r\n";
    if (!checksum.isEmpty())
        text += "hdcqk3chk.sog  chksum= " + checksum.toLatin1() + "\r\n";
    test::writeFile(path, text);
    return path;
}

} // namespace

class TestStatusWatch : public QObject {
    Q_OBJECT
private slots:
    void stepsInOrderOnAScriptedStream();
    void reportedChecksum_data();
    void reportedChecksum();
    void checksumComparison_data();
    void checksumComparison();
    void memories_data();
    void memories();
    void finalTasksAndRecovery_data();
    void finalTasksAndRecovery();
    void recoveryDisplayEndsWithItsBar_data();
    void recoveryDisplayEndsWithItsBar();
    void autoRefreshHoldsSendThenRefreshes();
    void automaticStepsWaitForThePort();
};

void TestStatusWatch::stepsInOrderOnAScriptedStream()
{
    QTemporaryDir dir;
    ReprogScreen s = loadedScreen();
    RecordingHost host(s);
    host.listPath = writeList(dir, QStringLiteral("1A2B"));

    // Tick 1: the boot menu arrives. The keys are decided before the tick reads the port, so
    // they are still enabled; the lights are painted after it, so "talking" is green and
    // "reprogramming mode" red; the tick then asks for reprogramming mode by itself and empties
    // the file box.
    host.input = BootMenu;
    runStatusWatch(s, host);
    QCOMPARE(host.presses, QList<int>{KeyEnterReprog});
    QVERIFY(s.keyEnabled[0]);
    QCOMPARE(s.lights[0].colour, Paint::Green);
    QCOMPARE(s.lights[1].colour, Paint::Green);
    QCOMPARE(s.lights[2].colour, Paint::Red);
    QCOMPARE(s.text5, QString());
    QCOMPARE(s.text8, QStringLiteral("3"));

    // Tick 2: reprogramming mode arrives. The emptied file box gets the default image back first,
    // then the image named after what the instrument says it is, with that image's checksum;
    // "Send to QK" stays off, as it was decided before the text came.
    host.input = ReprogStatus;
    runStatusWatch(s, host);
    QCOMPARE(host.presses, QList<int>{KeyEnterReprog});
    QCOMPARE(s.lights[2].colour, Paint::Green);
    QCOMPARE(s.text5, QStringLiteral("/R/hdcqk3chk.sog"));
    QCOMPARE(s.text13, QStringLiteral("1A2B"));
    QCOMPARE(s.command2Back, Paint::Green);
    QVERIFY(!s.command2Enabled);
    QCOMPARE(s.lights[3].colour, Paint::Red);
    QCOMPARE(s.lights[3].caption, QStringLiteral("QK not Ready"));
    QCOMPARE(s.label10, QString::number(ReprogStatus.size()));

    // Tick 3: nothing new; now "REPROG MODE" is in the box when "Send to QK" is decided, and
    // the "ready to send" light follows the button.
    runStatusWatch(s, host);
    QVERIFY(s.command2Enabled);
    QCOMPARE(s.lights[3].colour, Paint::Green);
    QCOMPARE(s.lights[3].caption, QStringLiteral("Ready to Send"));
    QCOMPARE(s.lights[4].caption, QStringLiteral("QK Not Programmed"));

    // Tick 4: a verified send left phase 2; the memories and the shell's report come in the
    // same tick. The programmed light sees the memories programmed (they were read earlier in
    // the tick) but compares the checksums before the reported one is taken from the box, so it
    // says "Not sent new code"; the final tasks count the phase on.
    s.phase = 2;
    s.codeSent = true;
    host.input = Programmed + shellLine("1A2B");
    runStatusWatch(s, host);
    QCOMPARE(s.text14, QStringLiteral("1A2B"));
    QCOMPARE(s.text14Back, Paint::Green);
    QCOMPARE(s.lights[4].colour, Paint::Yellow);
    QCOMPARE(s.lights[4].caption, QStringLiteral("Not sent new code"));
    QCOMPARE(s.phase, 3);

    // Tick 5: now the programmed light has the reported checksum too.
    runStatusWatch(s, host);
    QCOMPARE(s.lights[4].colour, Paint::Green);
    QCOMPARE(s.lights[4].caption, QStringLiteral("OK to Restart"));
    QCOMPARE(s.keyBack[KeyRestart], Paint::Green);
    QVERIFY(s.keyEnabled[KeyRestart]);
    QCOMPARE(s.phase, 4);
    QVERIFY(s.finalTasksVisible);
    QCOMPARE(s.finalTasksBar, 4);
    QCOMPARE(host.presses, QList<int>{KeyEnterReprog});
}

void TestStatusWatch::reportedChecksum_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reported");
    QTest::newRow("hexadecimal kept") << QString::fromLatin1(shellLine("1A2B")) << "1A2B";
    QTest::newRow("digits lose their leading zero") << QString::fromLatin1(shellLine("0123")) << "123";
    QTest::newRow("digits read as hexadecimal") << QString::fromLatin1(shellLine("0010")) << "10";
    QTest::newRow("shell in capitals") << QString::fromLatin1("x" + shellLine("BEEF").replace("shell:", "SHELL:")) << "BEEF";
    QTest::newRow("the first report counts")
        << QString::fromLatin1(shellLine("1111") + shellLine("2222")) << "1111";
}

void TestStatusWatch::reportedChecksum()
{
    QFETCH(QString, text);
    QFETCH(QString, reported);
    QCOMPARE(marlune::reportedChecksum(text).value_or(QStringLiteral("none")), reported);
}

void TestStatusWatch::checksumComparison_data()
{
    QTest::addColumn<QByteArray>("reported");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<Paint>("back");
    QTest::addColumn<QString>("light4");

    QTest::newRow("leading zero on both sides") << QByteArray("0123") << "0123" << Paint::Green << "OK to Restart";
    QTest::newRow("case does not matter") << QByteArray("1a2b") << "1A2B" << Paint::Green << "OK to Restart";
    QTest::newRow("the alternative agrees") << QByteArray("32E6") << "1A2B" << Paint::Green << "OK to Restart";
    QTest::newRow("another checksum") << QByteArray("1A2C") << "1A2B" << Paint::Red
                                      << "QK Not same Check sum as chosen file";
    QTest::newRow("none expected: neutral") << QByteArray("1A2C") << "" << Paint::Face << "Not sent new code";
}

void TestStatusWatch::checksumComparison()
{
    QFETCH(QByteArray, reported);
    QFETCH(QString, expected);
    QFETCH(Paint, back);
    QFETCH(QString, light4);
    QTemporaryDir dir;
    ReprogScreen s = loadedScreen();
    s.codeSent = true;
    RecordingHost host(s);
    host.listPath = writeList(dir, expected);
    host.input = ReprogStatus + Programmed + shellLine(reported);
    // The first tick compares the reported checksum before it takes the instrument's own image
    // and that image's expected checksum; the second tick compares with it.
    runStatusWatch(s, host);
    runStatusWatch(s, host);
    QCOMPARE(s.text14Back, back);
    QCOMPARE(s.lights[4].caption, light4);
    QCOMPARE(s.lights[4].colour == Paint::Green, back == Paint::Green);
}

void TestStatusWatch::memories_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("programmed");
    QTest::newRow("erased then programmed")
        << "MEMORY A Erased MEMORY B Erased MEMORY C Erased MEMORY A Programmed MEMORY B Programmed MEMORY C Programmed"
        << true;
    QTest::newRow("programmed without erased") << "MEMORY A Programmed MEMORY B Programmed MEMORY C Programmed" << true;
    QTest::newRow("C only erased")
        << "MEMORY A Erased MEMORY B Erased MEMORY A Programmed MEMORY B Programmed MEMORY C Erased" << false;
    // The first of each text counts: a memory erased after it was programmed still counts as
    // erased, whatever follows.
    QTest::newRow("A erased after programmed")
        << "MEMORY A Programmed MEMORY B Programmed MEMORY C Programmed MEMORY A Erased" << false;
    QTest::newRow("erased twice, programmed once between")
        << "MEMORY A Erased MEMORY B Erased MEMORY C Erased MEMORY A Programmed MEMORY B Programmed "
           "MEMORY C Programmed MEMORY A Erased" << true;
    QTest::newRow("B missing") << "MEMORY A Programmed MEMORY C Programmed" << false;
}

void TestStatusWatch::memories()
{
    QFETCH(QString, text);
    QFETCH(bool, programmed);
    QCOMPARE(memoriesProgrammed(text), programmed);
}

void TestStatusWatch::finalTasksAndRecovery_data()
{
    QTest::addColumn<QByteArray>("reported");
    QTest::addColumn<QByteArray>("later");       // arrives once the final tasks are over
    QTest::addColumn<bool>("tryAgain");
    QTest::addColumn<bool>("recoveryShown");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("sends");
    QTest::addColumn<int>("phaseAfter");

    QTest::newRow("agree: quiet end") << QByteArray("1A2B") << QByteArray("OOOO") << false << false << 0 << 0 << 61;
    QTest::newRow("disagree: recovery") << QByteArray("1A2C") << QByteArray() << false << true << 0 << 0 << 65;
    QTest::newRow("disagree, OOOO, No") << QByteArray("1A2C") << QByteArray("OOOO") << false << false << 1 << 0 << 0;
    // Yes sends again: the new send's final tasks start over.
    QTest::newRow("disagree, OOOO, Yes") << QByteArray("1A2C") << QByteArray("OOOO") << true << false << 1 << 1 << 6;
    QTest::newRow("disagree after 8:f") << QByteArray("1A2C 8:f") << QByteArray() << false << false << 0 << 0 << 65;
}

void TestStatusWatch::finalTasksAndRecovery()
{
    QFETCH(QByteArray, reported);
    QFETCH(QByteArray, later);
    QFETCH(bool, tryAgain);
    QFETCH(bool, recoveryShown);
    QFETCH(int, asked);
    QFETCH(int, sends);
    QFETCH(int, phaseAfter);
    QTemporaryDir dir;
    ReprogScreen s = loadedScreen();
    s.codeSent = true;
    s.phase = 2;
    RecordingHost host(s);
    host.listPath = writeList(dir, QStringLiteral("1A2B"));
    host.tryAgain = tryAgain;
    host.input = ReprogStatus + Programmed + shellLine(reported);
    // Phases 3 to 60: the final-tasks frame with its bar.
    for (int phase = 3; phase <= FinalTasksLastPhase; ++phase) {
        runStatusWatch(s, host);
        QCOMPARE(s.phase, phase);
        QVERIFY(s.finalTasksVisible);
        QCOMPARE(s.finalTasksBar, phase);
        QVERIFY(!s.recoveryVisible);
    }
    host.input = later;
    for (int tick = 0; tick < 5; ++tick)
        runStatusWatch(s, host);
    QCOMPARE(s.finalTasksVisible, s.phase > 0 && s.phase <= FinalTasksLastPhase);
    QCOMPARE(s.recoveryVisible, recoveryShown);
    QCOMPARE(host.tryAgainAsked, asked);
    QCOMPARE(host.sends, sends);
    QCOMPARE(s.phase, phaseAfter);
}

void TestStatusWatch::recoveryDisplayEndsWithItsBar_data()
{
    QTest::addColumn<QString>("listed");        // the checksum list's value for the image
    QTest::addColumn<QByteArray>("reported");
    QTest::addColumn<QByteArray>("atTheEnd");   // arrives for the tick that fills the bar
    QTest::addColumn<int>("gaveUp");
    QTest::addColumn<int>("asked");
    QTest::newRow("nothing more: the display ends") << "1A2B" << QByteArray("0001") << QByteArray() << 1 << 0;
    QTest::newRow("OOOO with the last tick: Try again?")
        << "1A2B" << QByteArray("0001") << QByteArray("OOOO") << 0 << 1;
    // Nothing to compare with: the checksums never agree, and the display ends all the same.
    QTest::newRow("no checksum expected") << "" << QByteArray("1A2B") << QByteArray() << 1 << 0;
    // After "8:f" there is no display, so nothing ends it.
    QTest::newRow("after 8:f") << "1A2B" << QByteArray("0001 8:f") << QByteArray() << 0 << 0;
}

// The recovery display counts one tick at a time to its bar's end; with the bar full and no
// "OOOO", it ends with "Not reprogrammed!" (once), as no more answer is to be expected.
void TestStatusWatch::recoveryDisplayEndsWithItsBar()
{
    QFETCH(QString, listed);
    QFETCH(QByteArray, reported);
    QFETCH(QByteArray, atTheEnd);
    QFETCH(int, gaveUp);
    QFETCH(int, asked);
    QTemporaryDir dir;
    ReprogScreen s = loadedScreen();
    s.codeSent = true;
    s.phase = 2;
    RecordingHost host(s);
    host.listPath = writeList(dir, listed);
    host.input = ReprogStatus + Programmed + shellLine(reported);
    while (s.phase < FinalTasksLastPhase)
        runStatusWatch(s, host);
    const bool shown = !reported.contains("8:f");
    for (int tick = 1; tick < RecoveryBarMax; ++tick) {
        runStatusWatch(s, host);
        QCOMPARE(s.recoveryVisible, shown);
        QCOMPARE(s.recoveryBar, shown ? tick : 0);
    }
    QCOMPARE(host.gaveUp, 0);
    host.input = atTheEnd;
    runStatusWatch(s, host);
    QCOMPARE(host.gaveUp, gaveUp);
    QCOMPARE(host.tryAgainAsked, asked);
    QVERIFY(!s.recoveryVisible);
    QCOMPARE(s.recoveryBar, 0);
    QCOMPARE(s.phase == 0, gaveUp + asked > 0);
    for (int tick = 0; tick < 20; ++tick)
        runStatusWatch(s, host);
    QCOMPARE(host.gaveUp, gaveUp);
    QCOMPARE(host.tryAgainAsked, asked);
    QVERIFY(!s.recoveryVisible);
}

void TestStatusWatch::autoRefreshHoldsSendThenRefreshes()
{
    ReprogScreen s = loadedScreen();
    s.autoRefresh = true;
    RecordingHost host(s);
    host.input = ReprogStatus;
    runStatusWatch(s, host);   // tick 1 reads the status
    QString enabled;
    for (int tick = 2; tick <= 21; ++tick) {
        runStatusWatch(s, host);
        enabled += s.command2Enabled ? QLatin1Char('1') : QLatin1Char('0');
    }
    // Ticks 2 to 16 may send (the counter stood at 1 to 15); 17 to 21 hold it (16 to 20); 21
    // refreshes, which clears the box.
    QCOMPARE(enabled, QString(15, QLatin1Char('1')) + QString(5, QLatin1Char('0')));
    QCOMPARE(host.presses, QList<int>{KeyRefresh});
    QCOMPARE(s.refreshTicks, 0);
    QCOMPARE(s.text4, QString());
}

void TestStatusWatch::automaticStepsWaitForThePort()
{
    ReprogScreen s = loadedScreen();
    s.disableLinkControls();
    s.autoRefresh = true;
    s.text4 = QString::fromLatin1(BootMenu);
    RecordingHost host(s);
    for (int tick = 0; tick < 30; ++tick)
        runStatusWatch(s, host);
    // No refresh and no entry into reprogramming mode without a ready port.
    QVERIFY(host.presses.isEmpty());
    QCOMPARE(s.refreshTicks, 0);
    QCOMPARE(s.lights[0].colour, Paint::Red);
    QCOMPARE(s.text7Back, Paint::Yellow);
    QCOMPARE(s.keyBack[KeyEnterReprog], Paint::Face);
}

QTEST_MAIN(TestStatusWatch)
#include "tst_statuswatch.moc"
