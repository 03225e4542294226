// The link's window-free logic: the port number box's reading, the chunk count, the search's
// markers, the monitor's choice of status and its indicator, the interval reply, and the
// comport.txt record.

#include "link/ComPortFile.h"
#include "link/LinkText.h"
#include "support/Fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace marlune;

// Registering the two enums as metatypes lets them serve as QTest data columns and be read back
// with QFETCH.
Q_DECLARE_METATYPE(marlune::ScanFind)
Q_DECLARE_METATYPE(marlune::LinkVerdict)

class TestLinkText : public QObject {
    Q_OBJECT
private slots:
    void portNumber_data();
    void portNumber();
    void chunkEnd_data();
    void chunkEnd();
    void scanMarkers_data();
    void scanMarkers();
    void verdict_data();
    void verdict();
    void activitySquares_data();
    void activitySquares();
    void intervalProbe_data();
    void intervalProbe();
    void intervalProbeStopsAfterTenRequests();
    void replyValues_data();
    void replyValues();

    void comPortRecordIsLengthAndText_data();
    void comPortRecordIsLengthAndText();
    void comPortMissingFileIsCreatedEmpty();
    void comPortUnchangedIsNotRewritten();
    void comPortUnreadableRecordIsReplaced();
    void comPortUnwritableFails();
    void comPortTooLongIsRefused();
};

// The rows fix the accepted range at 1 to 16. Blanks around the number are dropped, and a fraction
// is rounded half to even: "2.5" gives 2 and "3.5" gives 4. Letters, zero, negatives and values
// such as 70000 read as no port.
void TestLinkText::portNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port");   // 0: ignored
    QTest::newRow("1") << "1" << 1;
    QTest::newRow("12") << "12" << 12;
    QTest::newRow("16") << "16" << 16;
    QTest::newRow("17") << "17" << 0;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("negative") << "-3" << 0;
    QTest::newRow("blanks around") << " 3 " << 3;
    QTest::newRow("half to even down") << "2.5" << 2;
    QTest::newRow("half to even up") << "3.5" << 4;
    QTest::newRow("letters") << "com3" << 0;
    QTest::newRow("beyond 16 bits") << "70000" << 0;
}

void TestLinkText::portNumber()
{
    QFETCH(QString, text);
    QFETCH(int, port);
    const std::optional<int> n = portNumberFromText(text);
    // An absent port compares as 0, which is why 0 marks an ignored entry in the table.
    QCOMPARE(n.value_or(0), port);
}

// The rows are decided by the last byte. It counts when its code lies from 33 to 191, so a
// trailing blank (32), line feed or ESC does not count, and 192 already fails. An empty buffer
// never counts.
void TestLinkText::chunkEnd_data()
{
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<bool>("counts");
    QTest::newRow("letter") << QByteArray("PPP") << true;
    QTest::newRow("CR LF") << QByteArray("r= 010\r\n") << false;
    QTest::newRow("blank") << QByteArray("PPP ") << false;
    QTest::newRow("code 33") << QByteArray("x!") << true;
    QTest::newRow("code 191") << QByteArray("x\xBF") << true;
    QTest::newRow("code 192") << QByteArray("x\xC0") << false;
    QTest::newRow("ESC") << QByteArray("x\x1B") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestLinkText::chunkEnd()
{
    QFETCH(QByteArray, buffer);
    QFETCH(bool, counts);
    QCOMPARE(endsInPrintable(buffer), counts);
}

// Three capital P give PcLink, also when another byte comes before them. A run of eleven 'o' or
// nine 'O' gives Boot, while one fewer gives None. Lower-case p is ignored, and when both markers
// appear, PcLink wins.
void TestLinkText::scanMarkers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<ScanFind>("find");
    QTest::newRow("presence") << QByteArray("\x80PPP") << ScanFind::PcLink;
    QTest::newRow("two P") << QByteArray("PP") << ScanFind::None;
    QTest::newRow("eleven o") << QByteArray(11, 'o') << ScanFind::Boot;
    QTest::newRow("ten o") << QByteArray(10, 'o') << ScanFind::None;
    QTest::newRow("nine O") << QByteArray(9, 'O') << ScanFind::Boot;
    QTest::newRow("eight O") << QByteArray(8, 'O') << ScanFind::None;
    QTest::newRow("lower case p") << QByteArray("ppp") << ScanFind::None;
    QTest::newRow("boot and presence") << QByteArray(11, 'o') + "PPP" << ScanFind::PcLink;
}

void TestLinkText::scanMarkers()
{
    QFETCH(QByteArray, text);
    QFETCH(ScanFind, find);
    QCOMPARE(scanFind(text), find);
}

// The columns are the received text, the acknowledgement count, the ticks with no text and the
// ticks since the last command. "PPP" means Connected for up to 11 idle ticks. "Wait.." means
// Saving, but with "PPP" also present the result is Connected.
void TestLinkText::verdict_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("ackCount");
    QTest::addColumn<int>("idleTicks");
    QTest::addColumn<int>("commandTicks");
    QTest::addColumn<LinkVerdict>("verdict");
    QTest::newRow("presence, text arriving") << "PPP" << 0 << 0 << 100 << LinkVerdict::Connected;
    QTest::newRow("presence, 11 idle ticks") << "PPP" << 0 << 11 << 100 << LinkVerdict::Connected;
    // From 12 idle ticks presence no longer counts: with a command 10 ticks back the verdict is
    // CommandSent, and with one 100 ticks back it is NotConnected.
    QTest::newRow("presence, 12 idle ticks, old command")
        << "PPP" << 0 << 12 << 100 << LinkVerdict::NotConnected;
    QTest::newRow("presence, 12 idle ticks, recent command")
        << "PPP" << 0 << 12 << 10 << LinkVerdict::CommandSent;
    // Any of "+^+", "+++" or "+=+" gives DataUpdated, even ahead of "PPP", with counts of 0 and 4;
    // at a count of 5 the same kind of text falls back to Connected.
    QTest::newRow("ack first") << "+^+00010PPP" << 0 << 0 << 0 << LinkVerdict::DataUpdated;
    QTest::newRow("ack +++") << "+++" << 4 << 0 << 0 << LinkVerdict::DataUpdated;
    QTest::newRow("ack +=+") << "+=+" << 0 << 0 << 0 << LinkVerdict::DataUpdated;
    QTest::newRow("ack after five ticks") << "+^+PPP" << 5 << 0 << 0 << LinkVerdict::Connected;
    QTest::newRow("saving") << "Wait.." << 0 << 0 << 100 << LinkVerdict::Saving;
    QTest::newRow("saving and presence") << "PPPWait.." << 0 << 3 << 0 << LinkVerdict::Connected;
    // With no marker in the text the time since the command decides alone: 50 ticks still reads as
    // CommandSent, 51 as NotConnected.
    QTest::newRow("50 ticks after a command") << "" << 0 << 50 << 50 << LinkVerdict::CommandSent;
    QTest::newRow("51 ticks after a command") << "" << 0 << 51 << 51 << LinkVerdict::NotConnected;
}

void TestLinkText::verdict()
{
    QFETCH(QString, text);
    QFETCH(int, ackCount);
    QFETCH(int, idleTicks);
    QFETCH(int, commandTicks);
    QFETCH(LinkVerdict, verdict);
    QCOMPARE(linkVerdict(text, ackCount, idleTicks, commandTicks), verdict);
}

// The rows show two phases. From 0 to 19 ticks, green grows from the left by one square every two
// ticks, so 5 ticks light three squares. At 20 and 21 all squares are blue. Green then grows from
// the right at the same pace, so 39 leaves only square 0 blue. At 5000 all ten are green.
void TestLinkText::activitySquares_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("squares");   // one character a square, G green, b light blue
    QTest::newRow("0") << 0 << "Gbbbbbbbbb";
    QTest::newRow("5") << 5 << "GGGbbbbbbb";
    QTest::newRow("19") << 19 << "GGGGGGGGGG";
    QTest::newRow("20") << 20 << "bbbbbbbbbb";
    QTest::newRow("21") << 21 << "bbbbbbbbbb";
    QTest::newRow("22") << 22 << "bbbbbbbbbG";
    QTest::newRow("39") << 39 << "bGGGGGGGGG";
    QTest::newRow("5000") << 5000 << "GGGGGGGGGG";
}

void TestLinkText::activitySquares()
{
    QFETCH(int, ticks);
    QFETCH(QString, squares);
    QString drawn;
    // Each square is asked about separately, and the answers are joined into a string shaped like
    // the table's, so a failure prints the whole row.
    for (int i = 0; i < 10; ++i)
        drawn += activitySquareGreen(ticks, i) ? QLatin1Char('G') : QLatin1Char('b');
    QCOMPARE(drawn, squares);
}

// An empty or non-numeric box starts at 0.1, each request is 0.1 above the box, and from 1 on
// there is no request. "0.9" leads to "1", written without a trailing zero.
void TestLinkText::intervalProbe_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("next");   // "-": no request
    QTest::newRow("empty") << "" << "0.1";
    QTest::newRow("not a number") << "abc" << "0.1";
    QTest::newRow("0.3") << "0.3" << "0.4";
    QTest::newRow("0.7") << "0.7" << "0.8";
    QTest::newRow("0.9") << "0.9" << "1";
    QTest::newRow("1") << "1" << "-";
    QTest::newRow("10") << "10" << "-";
}

void TestLinkText::intervalProbe()
{
    QFETCH(QString, box);
    QFETCH(QString, next);
    QCOMPARE(nextIntervalProbe(box).value_or(QStringLiteral("-")), next);
}

// Starting from an empty box and feeding each answer back walks 0.1, 0.2 and so on up to 1, which
// is ten requests. The check inside the loop fails at an eleventh request instead of looping
// forever, and prints the box it reached.
void TestLinkText::intervalProbeStopsAfterTenRequests()
{
    QString box;
    int requests = 0;
    while (const std::optional<QString> next = nextIntervalProbe(box)) {
        box = *next;
        QVERIFY2(++requests <= 10, qPrintable(box));
    }
    QCOMPARE(requests, 10);
    QCOMPARE(box, QStringLiteral("1"));
}

// The length is how many characters form the number. "r= 010 A050" gives 10 from 010, and the text
// after it is ignored. "+^+00010" gives 10 from five characters. The marker may follow other text,
// and non-digits, too few characters or a missing marker give no value.
void TestLinkText::replyValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("value");   // -1: none
    QTest::newRow("interval") << "r= 010 A050\r\n" << "r" << 3 << 10;
    QTest::newRow("interval after other text") << "xyr= 240" << "r" << 3 << 240;
    QTest::newRow("interval send reply") << "s+^+00010" << "+^+" << 5 << 10;
    QTest::newRow("not a number") << "r= abc" << "r" << 3 << -1;
    QTest::newRow("cut short") << "r= " << "r" << 3 << -1;
    QTest::newRow("no marker") << "PPP" << "r" << 3 << -1;
    QTest::newRow("marker never sent") << "PPP r= 010" << "will no be in" << 0 << -1;
}

void TestLinkText::replyValues()
{
    QFETCH(QString, text);
    QFETCH(QString, marker);
    QFETCH(int, length);
    QFETCH(int, value);
    QCOMPARE(replyValue(text, marker, length).value_or(-1), value);
}

void TestLinkText::comPortRecordIsLengthAndText_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("golden");
    QTest::newRow("one digit") << "5" << "link/comport-5.txt";
    QTest::newRow("two digits") << "12" << "link/comport-12.txt";
}

// The written bytes must equal the golden file for that port and read back as the same text, so
// the writer and the reader agree on the record's layout.
void TestLinkText::comPortRecordIsLengthAndText()
{
    QFETCH(QString, port);
    QFETCH(QString, golden);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("comport.txt"));
    QVERIFY(writeComPortRecord(path, port));
    QCOMPARE(test::readFile(path), test::readFile(test::testData(golden)));
    QString back;
    QVERIFY(readComPortRecord(path, &back));
    QCOMPARE(back, port);
    // A longer record before it leaves nothing behind.
    QVERIFY(writeComPortRecord(path, QStringLiteral("1234567")));
    QVERIFY(writeComPortRecord(path, port));
    QCOMPARE(test::readFile(path), test::readFile(test::testData(golden)));
}

// Reading a file that does not exist counts as success: the output is cleared from "old" to empty,
// and a zero-byte file is left in place.
void TestLinkText::comPortMissingFileIsCreatedEmpty()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("comport.txt"));
    QString text = QStringLiteral("old");
    QVERIFY(readComPortRecord(path, &text));
    QCOMPARE(text, QString());
    QVERIFY(QFile::exists(path));
    QCOMPARE(QFile(path).size(), 0);
}

void TestLinkText::comPortUnchangedIsNotRewritten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("comport.txt"));
    // Bytes after the record show whether the file was written again.
    const QByteArray stored = QByteArray("\x01\x00" "5", 3) + "tail";
    QVERIFY(test::writeFile(path, stored));
    // The stored record already says "5", so nothing is written and the tail survives. A different
    // port rewrites the file to the bare golden record, and the tail is gone.
    QCOMPARE(saveComPortIfChanged(path, QStringLiteral("5")), ComPortSave::Unchanged);
    QCOMPARE(test::readFile(path), stored);
    QCOMPARE(saveComPortIfChanged(path, QStringLiteral("12")), ComPortSave::Written);
    QCOMPARE(test::readFile(path), test::readFile(test::testData(QStringLiteral("link/comport-12.txt"))));
}

void TestLinkText::comPortUnreadableRecordIsReplaced()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("comport.txt"));
    // A length that no record can hold.
    QVERIFY(test::writeFile(path, QByteArray("\xFF\x7F" "5", 3)));
    // A failed read still clears the output. The save that follows writes a fresh record instead
    // of failing, so a damaged file is replaced on the next save.
    QString text;
    QVERIFY(!readComPortRecord(path, &text));
    QCOMPARE(text, QString());
    QCOMPARE(saveComPortIfChanged(path, QStringLiteral("5")), ComPortSave::Written);
    QCOMPARE(test::readFile(path), test::readFile(test::testData(QStringLiteral("link/comport-5.txt"))));
}

void TestLinkText::comPortUnwritableFails()
{
    QTemporaryDir dir;
    // A folder in the file's place can be neither read nor written.
    const QString path = dir.filePath(QStringLiteral("comport.txt"));
    QVERIFY(QDir().mkpath(path));
    QString text;
    QVERIFY(!readComPortRecord(path, &text));
    // The folder makes both calls fail, and the save reports Failed rather than Written or
    // Unchanged.
    QCOMPARE(saveComPortIfChanged(path, QStringLiteral("5")), ComPortSave::Failed);
}

void TestLinkText::comPortTooLongIsRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("comport.txt"));
    QVERIFY(writeComPortRecord(path, QStringLiteral("5")));
    // 126 characters is the longest port text accepted: 127 is refused with false, while 126 is
    // written and read back at full length.
    QVERIFY(!writeComPortRecord(path, QString(127, QLatin1Char('9'))));
    QVERIFY(writeComPortRecord(path, QString(126, QLatin1Char('9'))));
    QString back;
    QVERIFY(readComPortRecord(path, &back));
    QCOMPARE(back.size(), 126);
}

QTEST_GUILESS_MAIN(TestLinkText)
#include "tst_linktext.moc"
