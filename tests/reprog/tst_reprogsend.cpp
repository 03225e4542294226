// The send exchange against a scripted instrument on a made-up clock: what goes on the line and
// in which order, the trigger wait, the refusal of files that are no image, the abort markers,
// the end test, the verification of the count in every round, and the line's pace.

#include "reprog/ReprogSend.h"
#include "support/Fixture.h"

#include <QTest>

using namespace marlune;
using Event = ReprogSend::Event;

namespace {

// A file of `length` bytes starting with `first`, the rest a repeating pattern.
QByteArray patternFile(char first, qsizetype length)
{
    QByteArray bytes(length, '\0');
    bytes[0] = first;
    for (qsizetype i = 1; i < length; ++i)
        bytes[i] = char((i * 13 + 5) % 256);
    return bytes;
}

QByteArray countLine(qint64 count)
{
    return "\r\n" + QByteArray::number(count, 16).toUpper().rightJustified(8, '0') + "  Prog count\r\n";
}

// Runs a send to its end. Bytes in `schedule` reach the exchange at their time; times from
// `afterEnd` count from the step that reached the file's end.
struct Run {
    ReprogSend send;
    qint64 now = 1000;
    qint64 endAt = -1;        // when the file's end was reached
    QByteArray wire;
    QList<QByteArray> writes;
    QList<Event> events;
    QStringList shownTexts;   // Text4 at each change passed on after the file
    QString verdictText;      // Text4 as the verdict comes
    QList<QPair<qint64, QByteArray>> schedule;   // absolute times
    QList<QPair<qint64, QByteArray>> afterEnd;   // times after the end of the file
    int lineRate = 0;

    void deliver()
    {
        for (auto it = schedule.begin(); it != schedule.end();) {
            if (it->first <= now) {
                send.received(it->second);
                it = schedule.erase(it);
            } else {
                ++it;
            }
        }
        if (endAt < 0)
            return;
        for (auto it = afterEnd.begin(); it != afterEnd.end();) {
            if (endAt + it->first <= now) {
                send.received(it->second);
                it = afterEnd.erase(it);
            } else {
                ++it;
            }
        }
    }

    void go(const ReprogSend::Request &request)
    {
        if (lineRate > 0)
            send.setLineRate(lineRate, 200);
        send.start(request, now);
        for (int guard = 0; send.running() && guard < 200000; ++guard) {
            deliver();
            const ReprogSend::Step step = send.next(now);
            if (!step.write.isEmpty()) {
                wire += step.write;
                writes << step.write;
            }
            events += step.events;
            if (step.events.contains(Event::TextChanged))
                shownTexts << send.text4();
            if (step.events.contains(Event::Verified) || step.events.contains(Event::NotVerified))
                verdictText = send.text4();
            if (step.events.contains(Event::EndReached))
                endAt = now;
            now += std::min<qint64>(step.waitMsecs, 50);
        }
    }
};

ReprogSend::Request imageRequest(const QByteArray &file, const QString &path = QStringLiteral("/r/Reprog/fw.sog"))
{
    ReprogSend::Request r;
    r.command = QStringLiteral("Q");
    r.filePath = path;
    r.file = file;
    r.fileLength = file.size();
    return r;
}

} // namespace

class TestReprogSend : public QObject {
    Q_OBJECT
private slots:
    void wireOfAVerifiedImage_data();
    void wireOfAVerifiedImage();
    void refusedFilesPutNothingOnTheLine_data();
    void refusedFilesPutNothingOnTheLine();
    void blockWritesOfAnImage_data();
    void blockWritesOfAnImage();
    void countAtItsLimits_data();
    void countAtItsLimits();
    void lateCountStillVerifies_data();
    void lateCountStillVerifies();
    void noCountGivesElevenRoundsOfASecond();
    void triggerWait_data();
    void triggerWait();
    void waitsCanBeSetShorter_data();
    void waitsCanBeSetShorter();
    void abortMarkersCountAfterTheTenthWrite_data();
    void abortMarkersCountAfterTheTenthWrite();
    void endTestUsesTheBytesRead_data();
    void endTestUsesTheBytesRead();
    void blinkShowsTwoUpdatesAndHidesOne();
    void paceKeepsToTheLine();
    void sendingNotice_data();
    void sendingNotice();
    void roundsShowTheInstrumentsText();
};

void TestReprogSend::wireOfAVerifiedImage_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("expectedImageBytes");

    const QByteArray star = patternFile('*', 1 + 129 * 3);
    QTest::newRow("* image gets an & in front") << star << "&" + star;
    const QByteArray amp = patternFile('&', 1 + 129 * 3);
    QTest::newRow("& image goes as it is") << amp << amp;
}

void TestReprogSend::wireOfAVerifiedImage()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, expectedImageBytes);
    Run run;
    // The instrument reports its count after the "&&" half way through the idle time.
    run.afterEnd << qMakePair(qint64(1200), countLine(0xFFFFFF));
    run.go(imageRequest(file));
    // The command letter, the image, the closing "&&", the "&&" half way
    // (the count came in the idle time, so the first round finds it), and the verdict.
    QCOMPARE(run.wire, "Q" + expectedImageBytes + "&&&&y");
    QCOMPARE(run.writes.first(), QByteArray("Q"));
    QVERIFY(run.events.contains(Event::Verified));
    QCOMPARE(run.events.last(), Event::Finished);
    QCOMPARE(run.send.phase(), 2);
}

void TestReprogSend::refusedFilesPutNothingOnTheLine_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("image with a wrong first byte") << "/r/Reprog/fw.sog" << patternFile('#', 400);
    QTest::newRow("text file not starting with &") << "/r/notes.txt" << QByteArray("hello instrument");
    QTest::newRow("missing or empty file") << "/r/Reprog/gone.sog" << QByteArray();
}

void TestReprogSend::refusedFilesPutNothingOnTheLine()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, file);
    Run run;
    run.go(imageRequest(file, path));
    QCOMPARE(run.wire, QByteArray("Q"));
    QCOMPARE(run.events, (QList<Event>{Event::CommandSent, Event::Prepared, Event::BadFile, Event::Finished}));
    QCOMPARE(run.send.phase(), 0);
}

void TestReprogSend::blockWritesOfAnImage_data()
{
    QTest::addColumn<int>("m");
    for (int m : {0, 1, 50, 200})
        QTest::newRow(qPrintable(QStringLiteral("m = %1").arg(m))) << m;
}

void TestReprogSend::blockWritesOfAnImage()
{
    QFETCH(int, m);
    Run run;
    run.afterEnd << qMakePair(qint64(1200), countLine(0xFFFFFFF));
    run.go(imageRequest(patternFile('&', 1 + 129 * qsizetype(m))));
    // m + 1 writes of the image: its first byte alone, then m blocks of 129.
    QCOMPARE(run.send.writeCount(), m + 1);
    QCOMPARE(run.send.sendPosition(), qint64(128) * (m + 1));
    const QList<QByteArray> image = run.writes.mid(1, m + 1);
    QCOMPARE(image.first().size(), 1);
    for (qsizetype i = 1; i < image.size(); ++i)
        QCOMPARE(image.at(i).size(), 129);
}

void TestReprogSend::countAtItsLimits_data()
{
    QTest::addColumn<qint64>("overSum");
    QTest::addColumn<bool>("verified");
    QTest::newRow("sum + 38 verifies") << qint64(38) << true;
    QTest::newRow("sum + 39 verifies") << qint64(39) << true;
    QTest::newRow("sum + 37 does not") << qint64(37) << false;
    QTest::newRow("sum alone does not") << qint64(0) << false;
}

void TestReprogSend::countAtItsLimits()
{
    QFETCH(qint64, overSum);
    QFETCH(bool, verified);
    const QByteArray file = patternFile('*', 1 + 129 * 4);
    const qint64 sum = frameImage(QStringLiteral("/r/fw.sog"), file)->byteSum;
    Run run;
    run.afterEnd << qMakePair(qint64(1200), countLine(sum + overSum));
    run.go(imageRequest(file));
    QCOMPARE(run.events.contains(Event::Verified), verified);
    QCOMPARE(run.events.contains(Event::NotVerified), !verified);
    QCOMPARE(run.events.contains(Event::CountTooSmall), !verified);
    QCOMPARE(run.wire.right(1), verified ? QByteArray("y") : QByteArray("n"));
    QCOMPARE(run.send.phase(), verified ? 2 : 0);
}

void TestReprogSend::lateCountStillVerifies_data()
{
    QTest::addColumn<int>("round");
    for (int round = 0; round < 11; ++round)
        QTest::newRow(qPrintable(QStringLiteral("count during round %1").arg(round))) << round;
}

void TestReprogSend::lateCountStillVerifies()
{
    QFETCH(int, round);
    Run run;
    // Half way through the round's listening time.
    run.afterEnd << qMakePair(qint64(SendIdleMsecs + round * VerifyRoundMsecs + VerifyRoundMsecs / 2),
                              countLine(0xFFFFFFF));
    run.go(imageRequest(patternFile('&', 1 + 129 * 2)));
    QVERIFY(run.events.contains(Event::Verified));
    QVERIFY(!run.events.contains(Event::NotVerified));
    QCOMPARE(run.wire.right(1), QByteArray("y"));
}

void TestReprogSend::noCountGivesElevenRoundsOfASecond()
{
    Run run;
    const QByteArray file = patternFile('&', 1 + 129 * 2);
    run.go(imageRequest(file));
    QVERIFY(run.events.contains(Event::NotVerified));
    // After the image: "&&" at its end, "&&" half way through the idle time, one "&" per round
    // and a second one at the end of rounds 6 to 10, then "n".
    QCOMPARE(run.wire, "Q" + file + "&&&&" + QByteArray(11 + 5, '&') + "n");
    // Every round listened its full second.
    QVERIFY(run.now - run.endAt >= SendIdleMsecs + 11 * VerifyRoundMsecs);
    QCOMPARE(run.send.phase(), 0);
}

void TestReprogSend::triggerWait_data()
{
    QTest::addColumn<qint64>("triggerAfter");   // -1: never
    QTest::addColumn<bool>("sent");
    QTest::newRow("at once") << qint64(0) << true;
    QTest::newRow("just inside the wait") << qint64(TriggerWaitMsecs - 100) << true;
    QTest::newRow("never") << qint64(-1) << false;
}

void TestReprogSend::triggerWait()
{
    QFETCH(qint64, triggerAfter);
    QFETCH(bool, sent);
    Run run;
    if (triggerAfter >= 0)
        run.schedule << qMakePair(run.now + triggerAfter, QByteArray("xx s"));
    ReprogSend::Request r;
    r.command = QStringLiteral("S");
    r.trigger = QStringLiteral("s");
    r.commandText = QStringLiteral("005F\r\n");
    r.option = SendOption::IntervalSend;
    const qint64 started = run.now;
    run.go(r);
    if (sent) {
        QCOMPARE(run.wire, QByteArray("S005F\r\n"));
        QCOMPARE(run.events, (QList<Event>{Event::CommandSent, Event::Prepared, Event::NoFile, Event::Finished}));
    } else {
        QCOMPARE(run.wire, QByteArray("S"));
        QCOMPARE(run.events, (QList<Event>{Event::CommandSent, Event::NoResponse, Event::Finished}));
        QVERIFY(run.now - started >= TriggerWaitMsecs);
    }
}

void TestReprogSend::waitsCanBeSetShorter_data()
{
    QTest::addColumn<qint64>("trigger");
    QTest::addColumn<qint64>("idle");
    QTest::addColumn<qint64>("round");
    QTest::newRow("as named") << TriggerWaitMsecs << SendIdleMsecs << VerifyRoundMsecs;
    QTest::newRow("shortened") << qint64(400) << qint64(300) << qint64(200);
}

// Each wait lasts what was set, no more and no less, and the writes stay as they are.
void TestReprogSend::waitsCanBeSetShorter()
{
    QFETCH(qint64, trigger);
    QFETCH(qint64, idle);
    QFETCH(qint64, round);
    ReprogSend::Waits waits;
    waits.trigger = trigger;
    waits.idle = idle;
    waits.verifyRound = round;

    Run noCount;
    noCount.send.setWaits(waits);
    const QByteArray file = patternFile('&', 1 + 129 * 2);
    noCount.go(imageRequest(file));
    QCOMPARE(noCount.wire, "Q" + file + "&&&&" + QByteArray(11 + 5, '&') + "n");
    QCOMPARE(noCount.now - noCount.endAt, idle + 11 * round);

    Run silent;
    silent.send.setWaits(waits);
    ReprogSend::Request r;
    r.command = QStringLiteral("S");
    r.trigger = QStringLiteral("s");
    const qint64 started = silent.now;
    silent.go(r);
    QCOMPARE(silent.wire, QByteArray("S"));
    QVERIFY(silent.events.contains(Event::NoResponse));
    QCOMPARE(silent.now - started, trigger);
}

void TestReprogSend::abortMarkersCountAfterTheTenthWrite_data()
{
    QTest::addColumn<int>("beforeWrite");   // the marker arrives before this write
    QTest::addColumn<bool>("aborts");
    QTest::newRow("before write 51") << 51 << true;
    QTest::newRow("before write 1, read and replaced there") << 1 << false;
}

void TestReprogSend::abortMarkersCountAfterTheTenthWrite()
{
    QFETCH(int, beforeWrite);
    QFETCH(bool, aborts);
    ReprogSend send;
    send.start(imageRequest(patternFile('&', 1 + 129 * 120)), 0);
    QList<Event> events;
    QByteArray wire;
    bool fed = false;
    for (int guard = 0; send.running() && guard < 1000 && !events.contains(Event::EndReached); ++guard) {
        if (!fed && send.writeCount() == beforeWrite - 1) {
            send.received("REPROG MODE");
            fed = true;
        }
        const auto step = send.next(0);
        wire += step.write;
        events += step.events;
    }
    QVERIFY(fed);
    QCOMPARE(events.contains(Event::Aborted), aborts);
    if (aborts) {
        QVERIFY(!send.running());
        QCOMPARE(send.writeCount(), 51);
        QCOMPARE(send.phase(), 0);
        QCOMPARE(events.last(), Event::Finished);
    }
}

void TestReprogSend::endTestUsesTheBytesRead_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<qsizetype>("readBytes");
    QTest::addColumn<int>("phaseAtEnd");
    QTest::newRow("274 KB read whole") << qsizetype(274 * 1024) << qsizetype(274 * 1024) << 1;
    QTest::newRow("400,000 bytes read whole") << qsizetype(400000) << qsizetype(400000) << 1;
    QTest::newRow("2000 short") << qsizetype(300000) << qsizetype(298000) << 1;
    QTest::newRow("read stopped half way") << qsizetype(300000) << qsizetype(150000) << -1;
}

void TestReprogSend::endTestUsesTheBytesRead()
{
    QFETCH(qsizetype, size);
    QFETCH(qsizetype, readBytes);
    QFETCH(int, phaseAtEnd);
    ReprogSend::Request r = imageRequest(patternFile('*', readBytes));
    r.fileLength = size;
    ReprogSend send;
    send.start(r, 0);
    int phase = 0;
    for (int guard = 0; send.running() && guard < 10000; ++guard) {
        if (send.next(0).events.contains(Event::EndReached)) {
            phase = send.phase();
            break;
        }
    }
    QCOMPARE(phase, phaseAtEnd);
    QCOMPARE(send.endReached(), phaseAtEnd == 1);
}

void TestReprogSend::blinkShowsTwoUpdatesAndHidesOne()
{
    ReprogSend send;
    send.start(imageRequest(patternFile('&', 1 + 129 * 599)), 0);
    QString pattern;
    for (int guard = 0; send.running() && guard < 1000; ++guard) {
        const auto step = send.next(0);
        if (step.events.contains(Event::EndReached))
            break;
        if (step.events.contains(Event::Progress))
            pattern += send.blinkShown() ? QLatin1Char('+') : QLatin1Char('-');
    }
    // Progress on writes 1, 51, ..., 551: twelve updates.
    QCOMPARE(pattern, QStringLiteral("++-++-++-++-"));
}

void TestReprogSend::paceKeepsToTheLine()
{
    // At 38400 baud the image cannot leave faster than the line takes it, less the buffer.
    Run run;
    run.lineRate = 3840;
    const QByteArray file = patternFile('&', 1 + 129 * 300);
    run.afterEnd << qMakePair(qint64(1200), countLine(0xFFFFFFF));
    const qint64 started = run.now;
    run.go(imageRequest(file));
    QVERIFY(run.events.contains(Event::Verified));
    const qint64 lineMsecs = (file.size() + 1) * 1000 / 3840;
    QVERIFY2(run.endAt - started >= lineMsecs - 200 * 1000 / 3840,
             qPrintable(QStringLiteral("end after %1 ms, line time %2 ms").arg(run.endAt - started).arg(lineMsecs)));
    QVERIFY(run.endAt - started <= lineMsecs + 100);
}

void TestReprogSend::sendingNotice_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<char>("first");
    QTest::addColumn<bool>("notice");
    QTest::newRow("* image") << "/r/Reprog/fw.sog" << '*' << true;
    QTest::newRow("& image") << "/r/Reprog/fw.sog" << '&' << false;
    QTest::newRow("& file that is no image") << "/r/book.txt" << '&' << true;
}

// "Wait....." and "Sending..." come with a "*" image and a file that is no image, not with an
// image that starts with "&".
void TestReprogSend::sendingNotice()
{
    QFETCH(QString, path);
    QFETCH(char, first);
    QFETCH(bool, notice);
    Run run;
    run.afterEnd << qMakePair(qint64(1200), countLine(0xFFFFFFF));
    run.go(imageRequest(patternFile(first, 1 + 129 * 3), path));
    QCOMPARE(run.events.contains(Event::Sending), notice);
    QVERIFY(run.events.contains(Event::Verified));
}

// A count too small in every round: each round passes the instrument's text on, "Wait....."
// goes before the first round, and the verdict comes over the last round's text.
void TestReprogSend::roundsShowTheInstrumentsText()
{
    Run run;
    const QByteArray tooSmall = countLine(0x30);
    for (qint64 at = 300; at < SendIdleMsecs + 12 * VerifyRoundMsecs; at += 300)
        run.afterEnd << qMakePair(at, tooSmall);
    run.go(imageRequest(patternFile('&', 1 + 129 * 3)));
    QVERIFY(run.events.contains(Event::NotVerified));

    const qsizetype roundsStart = run.events.indexOf(Event::RoundsStart);
    QVERIFY(roundsStart > run.events.indexOf(Event::EndReached));
    QVERIFY(roundsStart < run.events.indexOf(Event::CountTooSmall));
    QCOMPARE(run.events.count(Event::RoundsStart), 1);
    // Eleven rounds, each with the count shown.
    QVERIFY2(run.shownTexts.filter(QStringLiteral("Prog")).size() >= VerifyRoundCount,
             qPrintable(run.shownTexts.join(QLatin1Char('|'))));
    QVERIFY2(run.verdictText.contains(QString::fromLatin1(tooSmall.trimmed())),
             qPrintable(run.verdictText));
}

QTEST_MAIN(TestReprogSend)
#include "tst_reprogsend.moc"
