// The link's sequences without a window: the download watcher's request bytes and the outcome of each
// tick, the silence limit, and the console's echo wait, driven by a clock of the test's own.

#include "link/DiveListText.h"
#include "link/EchoWait.h"
#include "link/RefreshSequence.h"
#include "link/ExchangeDeadline.h"
#include "link/ReplyWatch.h"
#include "settings/GasRecord.h"

#include <QTest>

using namespace marlune;
using Outcome = ReplyWatch::Outcome;

// Registering both Outcome enums lets them serve as data columns that QFETCH reads back in the
// data-driven tests below.
Q_DECLARE_METATYPE(ReplyWatch::Outcome)
Q_DECLARE_METATYPE(EchoWait::Outcome)

class TestReplyWatch : public QObject {
    Q_OBJECT
private slots:
    void requests();
    void outcomes_data();
    void outcomes();
    void silenceCountsFromTheLastByte_data();
    void silenceCountsFromTheLastByte();
    void deadline();
    void echoWait_data();
    void echoWait();
    void refreshSteps_data();
    void refreshSteps();
    void refreshRecordWaitEnds();
};

// One watch can be started twice: startBackup after startDive switches its kind to Backup and
// returns that request's bytes.
void TestReplyWatch::requests()
{
    ReplyWatch watch;
    QCOMPARE(watch.startDive(QStringLiteral("1"), 0).value_or("none"), QByteArray("D0"));
    QVERIFY(watch.running());
    QCOMPARE(watch.kind(), ReplyWatch::Kind::Dive);
    QCOMPARE(watch.startBackup(0), QByteArray("Dy"));
    QCOMPARE(watch.kind(), ReplyWatch::Kind::Backup);
    // A number without a request character starts nothing.
    ReplyWatch other;
    QVERIFY(!other.startDive(QStringLiteral("209"), 0));
    QVERIFY(!other.running());
    // A watch that never started reports Waiting even for text holding "End", so a tick decides
    // nothing before a start.
    QCOMPARE(other.tick("End", 0), Outcome::Waiting);
}

// Nine trailing P in a dive reply end it as IdleMarkers, seven do not, and an "End" anywhere
// outranks them; in a backup a run of eight P counts as the finished Reply.
void TestReplyWatch::outcomes_data()
{
    QTest::addColumn<bool>("backup");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<Outcome>("outcome");
    QTest::newRow("dive: nothing yet") << false << QByteArray() << Outcome::Waiting;
    QTest::newRow("dive: part of the reply") << false << QByteArray("ver= V3.1\r\nRecint=10") << Outcome::Waiting;
    QTest::newRow("dive: whole") << false << QByteArray("ver= V3.1\r\nProfile\r\nEnd\r\n") << Outcome::Reply;
    QTest::newRow("dive: broke off, idle markers") << false << QByteArray("ver= V3PPPPPPPPP") << Outcome::IdleMarkers;
    QTest::newRow("dive: seven P are not the idle marker") << false << QByteArray("ver PPPPPPP") << Outcome::Waiting;
    QTest::newRow("dive: End wins over the markers") << false << QByteArray("EndPPPPPPPP") << Outcome::Reply;
    QTest::newRow("backup: records") << true << QByteArray("ver=1 End\r\nver=2 End\r\n") << Outcome::Waiting;
    QTest::newRow("backup: done") << true << QByteArray("ver=1 End\r\nbacksenddone") << Outcome::Reply;
    QTest::newRow("backup: idle markers") << true << QByteArray("ver=1 EPPPPPPPP") << Outcome::Reply;
}

void TestReplyWatch::outcomes()
{
    QFETCH(bool, backup);
    QFETCH(QByteArray, received);
    QFETCH(Outcome, outcome);
    ReplyWatch watch;
    if (backup)
        watch.startBackup(1000);
    else
        QVERIFY(watch.startDive(QStringLiteral("3"), 1000));
    // Started at 1000 and ticked at 1500, the 500 ms gap is far inside the silence limit, so the
    // received bytes alone pick the outcome.
    QCOMPARE(watch.tick(received, 1500), outcome);
    // A decided reply ends the wait; an undecided one keeps it.
    QCOMPARE(watch.running(), outcome == Outcome::Waiting);
}

void TestReplyWatch::silenceCountsFromTheLastByte_data()
{
    QTest::addColumn<bool>("backup");
    QTest::newRow("dive") << false;
    QTest::newRow("backup") << true;
}

void TestReplyWatch::silenceCountsFromTheLastByte()
{
    QFETCH(bool, backup);
    ReplyWatch watch;
    const qint64 limit = ReplyWatch::SilenceMsecs;
    // Pinning the constant to 60000 makes a changed limit fail here, not only in the timing checks
    // below.
    QCOMPARE(limit, qint64(60000));
    if (backup)
        watch.startBackup(0);
    else
        QVERIFY(watch.startDive(QStringLiteral("2"), 0));
    // With no bytes at all the limit counts from the start time, so 59999 ms after a start at 0
    // still waits.
    QCOMPARE(watch.tick(QByteArray(), limit - 1), Outcome::Waiting);
    // A byte at 50 s moves the limit on.
    QCOMPARE(watch.tick("v", 50000), Outcome::Waiting);
    QCOMPARE(watch.tick("v", 50000 + limit - 1), Outcome::Waiting);
    // At 50000 + 60000 = 110000 exactly, silence is reached: the limit is met on equality, not
    // only past it.
    QCOMPARE(watch.tick("v", 50000 + limit), Outcome::Silent);
    QVERIFY(!watch.running());

    // A shortened limit.
    if (backup)
        watch.startBackup(0, 1500);
    else
        QVERIFY(watch.startDive(QStringLiteral("2"), 0, 1500));
    // The extra argument replaces the 60 s limit: 1500 ms after a start at 0 gives Silent, one
    // millisecond earlier still waits.
    QCOMPARE(watch.tick(QByteArray(), 1499), Outcome::Waiting);
    QCOMPARE(watch.tick(QByteArray(), 1500), Outcome::Silent);
}

void TestReplyWatch::deadline()
{
    // A 100 ms window: start(10) expires at 110, and a receive of 3 bytes at 100 pushes the expiry
    // to 200.
    ExchangeDeadline d(100);
    QVERIFY(!d.running());
    QVERIFY(!d.expired(1000));   // not started: never expired
    d.start(10);
    QVERIFY(!d.expired(109));
    QVERIFY(d.expired(110));
    d.received(0, 100);          // no bytes: no move
    QVERIFY(d.expired(110));
    d.received(3, 100);
    QVERIFY(!d.expired(199));
    QVERIFY(d.expired(200));
    d.stop();
    QVERIFY(!d.expired(10000));
}

void TestReplyWatch::echoWait_data()
{
    QTest::addColumn<QList<QByteArray>>("reads");   // one read every 1000 ms from the send
    QTest::addColumn<EchoWait::Outcome>("outcome");
    QTest::addColumn<QByteArray>("shown");          // the latest read
    QTest::newRow("echo at once") << QList<QByteArray>{"s"} << EchoWait::Outcome::Echoed << QByteArray("s");
    QTest::newRow("echo in the second read") << QList<QByteArray>{"PPP", "xs+^+"} << EchoWait::Outcome::Echoed << QByteArray("xs+^+");
    QTest::newRow("other bytes do not move the deadline")
        << QList<QByteArray>{"P", "P", "P", "P"} << EchoWait::Outcome::NoEcho << QByteArray("P");
    QTest::newRow("upper case is not the echo") << QList<QByteArray>{"S", "S", "S"} << EchoWait::Outcome::NoEcho << QByteArray("S");
}

void TestReplyWatch::echoWait()
{
    QFETCH(QList<QByteArray>, reads);
    QFETCH(EchoWait::Outcome, outcome);
    QFETCH(QByteArray, shown);
    EchoWait wait;
    // Waits for the lower-case echo "s" with a 3000 ms limit from a send at time 0.
    wait.start(QStringLiteral("s"), 0, 3000);
    EchoWait::Outcome got = EchoWait::Outcome::Waiting;
    // The loop stops at the first read that decides, so rows may list more reads than are used and
    // lastRead is the deciding read.
    for (int i = 0; i < reads.size() && got == EchoWait::Outcome::Waiting; ++i)
        got = wait.read(reads.at(i), (i + 1) * 1000);
    QCOMPARE(got, outcome);
    QCOMPARE(wait.lastRead(), shown);
    // Every decided outcome, echo or not, leaves the wait stopped.
    QVERIFY(!wait.running());
}

// A list ends at "End"; its follow-up write is "N" when the text holds "V3." and "H" otherwise, as
// "ver=V3.14" against "ver=V2.9" shows.
void TestReplyWatch::refreshSteps_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<int>("step");
    QTest::addColumn<QByteArray>("write");
    using S = RefreshSequence::Step;
    QTest::newRow("nothing yet") << QByteArray("ver=V3.1 Recint") << int(S::Nothing) << QByteArray();
    QTest::newRow("list of a V3 instrument") << QByteArray("xver=V3.14 QK3\r\nEnd") << int(S::List) << QByteArray("N");
    QTest::newRow("list without V3.") << QByteArray("ver=V2.9\r\nEnd") << int(S::List) << QByteArray("H");
    GasRecord nitrox;
    nitrox.gases[0].n2 = 68;
    // The default GasRecord, encoded, is the whole settings record the rows put after "QK3  ".
    const QByteArray air = encodeGasRecord(GasRecord{}).toLatin1();
    QTest::newRow("settings record") << QByteArray("QK3  ") + air << int(S::SettingsRecord) << QByteArray();
    QTest::newRow("settings record, gas 0 not air")
        << QByteArray("QK3  ") + encodeGasRecord(nitrox).toLatin1() << int(S::SettingsRecord) << QByteArray();
    // Cutting the record to 200 characters, and a short fragment with a Y, must both fail to count
    // as a record.
    QTest::newRow("record cut before its Y") << QByteArray("QK3  ") + air.left(200) << int(S::Nothing) << QByteArray();
    QTest::newRow("A079 and a Y, no record") << QByteArray("QK3  A079 000 0400 0 Y1 Z") << int(S::Nothing) << QByteArray();
}

void TestReplyWatch::refreshSteps()
{
    QFETCH(QByteArray, received);
    QFETCH(int, step);
    QFETCH(QByteArray, write);
    RefreshSequence refresh;
    const RefreshSequence::Answer answer = refresh.tick(received, 100);
    QCOMPARE(int(answer.step), step);
    QCOMPARE(answer.write, write);
    // Only a List step leaves the sequence waiting for a settings record.
    QCOMPARE(refresh.awaitingRecord(), step == int(RefreshSequence::Step::List));
}

void TestReplyWatch::refreshRecordWaitEnds()
{
    using S = RefreshSequence::Step;
    RefreshSequence refresh;
    QCOMPARE(refresh.tick("ver=V3.1 End", 1000).step, S::List);
    // Presence markers do not move the record's limit.
    QCOMPARE(refresh.tick("PPP", 1000 + RefreshSequence::SettingsRecordWaitMsecs - 1).step, S::Nothing);
    // The limit counts from the list at 1000, not from later bytes: marker text at exactly the
    // wait length still gives RecordTimedOut.
    QCOMPARE(refresh.tick("PPPPPP", 1000 + RefreshSequence::SettingsRecordWaitMsecs).step, S::RecordTimedOut);
    QVERIFY(!refresh.awaitingRecord());
    // Without a list nothing times out.
    QCOMPARE(refresh.tick(QByteArray(), 10000000).step, S::Nothing);
    // A refresh restarts: the record is no longer awaited.
    QCOMPARE(refresh.tick("End", 0).step, S::List);
    // After restart the list at time 0 no longer arms a wait, so a tick at exactly the wait length
    // gives Nothing rather than RecordTimedOut.
    refresh.restart();
    QCOMPARE(refresh.tick(QByteArray(), RefreshSequence::SettingsRecordWaitMsecs).step, S::Nothing);
}

// No widgets are used here, so the test runs on a core application without a GUI.
QTEST_GUILESS_MAIN(TestReplyWatch)
#include "tst_replywatch.moc"
