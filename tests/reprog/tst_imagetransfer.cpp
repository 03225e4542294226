// The firmware transfer's rules: the first byte, the blocks on the line, the byte sum, the end
// test, the abort markers and the verification of the count the instrument reports.

#include "reprog/ImageTransfer.h"
#include "support/Fixture.h"

#include <QTest>

using namespace marlune;

// Registered so that the two enums can be columns of QTest data tables.
Q_DECLARE_METATYPE(marlune::FirstByte)
Q_DECLARE_METATYPE(marlune::CountCheck)

namespace {

// A file of `length` bytes starting with `first`, the rest a repeating pattern.
QByteArray patternFile(char first, qsizetype length)
{
    // Byte i after the first is (i * 7 + 3) % 256, so byte 1 is 10 and byte 2 is 17; byte 0 is
    // written unconditionally, and every caller passes at least one byte.
    QByteArray bytes(length, '\0');
    bytes[0] = first;
    for (qsizetype i = 1; i < length; ++i)
        bytes[i] = char((i * 7 + 3) % 256);
    return bytes;
}

qint64 byteSumOf(const QByteArray &bytes)
{
    qint64 sum = 0;
    // Each char is taken as 0 to 255 through quint8, so bytes from 0x80 up add their unsigned
    // value rather than a negative one.
    for (const char c : bytes)
        sum += quint8(c);
    return sum;
}

} // namespace

class TestImageTransfer : public QObject {
    Q_OBJECT
private slots:
    void firstByte_data();
    void firstByte();
    void refusedFiles_data();
    void refusedFiles();
    void wireBytes_data();
    void wireBytes();
    void blockWrites_data();
    void blockWrites();
    void shortImagesGoOutWhole_data();
    void shortImagesGoOutWhole();
    void longImagePassesEndTest_data();
    void longImagePassesEndTest();
    void endTest_data();
    void endTest();
    void progressWrites_data();
    void progressWrites();
    void abortMarkers_data();
    void abortMarkers();
    void countCheck_data();
    void countCheck();
    void imageVerifiesAtItsSum_data();
    void imageVerifiesAtItsSum();
};

void TestImageTransfer::firstByte_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<char>("first");
    QTest::addColumn<FirstByte>("handling");
    QTest::addColumn<bool>("notice");   // "Wait....." and "Sending..." while it goes out
    // A name ending in .sog, in small letters or all capitals, is an image: * goes out after a
    // lead & with the sending notice, & goes out plain without it, and any other first byte is
    // refused.
    QTest::newRow("image with *") << "/r/Reprog/fw.sog" << '*' << FirstByte::AfterLead << true;
    QTest::newRow("image with &") << "/r/Reprog/fw.sog" << '&' << FirstByte::Plain << false;
    QTest::newRow("image in capitals with *") << "/r/FW.SOG" << '*' << FirstByte::AfterLead << true;
    QTest::newRow("image in capitals with &") << "/r/FW.SOG" << '&' << FirstByte::Plain << false;
    QTest::newRow("image with a letter") << "/r/fw.sog" << 'A' << FirstByte::Refused << false;
    QTest::newRow("image with zero") << "/r/fw.sog" << '\0' << FirstByte::Refused << false;
    // Outside images the rule turns: & goes out plain with the notice and * is refused, except
    // under a sogs folder, where & is sent after a lead.
    QTest::newRow("text with &") << "/r/note.txt" << '&' << FirstByte::Plain << true;
    QTest::newRow("text with & in a sog folder")
        << "/r/sogs/note.txt" << '&' << FirstByte::AfterLead << true;
    QTest::newRow("text with *") << "/r/note.txt" << '*' << FirstByte::Refused << false;
    // Mixed-case .Sog is not an image, so it follows the text rules.
    QTest::newRow(".Sog is no image") << "/r/fw.Sog" << '*' << FirstByte::Refused << false;
    QTest::newRow(".Sog with & is no image") << "/r/fw.Sog" << '&' << FirstByte::Plain << true;
}

void TestImageTransfer::firstByte()
{
    QFETCH(QString, path);
    QFETCH(char, first);
    QFETCH(FirstByte, handling);
    QFETCH(bool, notice);
    QCOMPARE(firstByteHandling(path, first), handling);
    QCOMPARE(showsSendingNotice(path, first), notice);
}

void TestImageTransfer::refusedFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("file");
    // frameImage gives no frames for an empty file or a refused first byte, image or text alike.
    QTest::newRow("image with a wrong first byte") << "/r/fw.sog" << QByteArray("#1234567890");
    QTest::newRow("empty image") << "/r/fw.sog" << QByteArray();
    QTest::newRow("empty text") << "/r/note.txt" << QByteArray();
    QTest::newRow("text not starting with &") << "/r/note.txt" << QByteArray("hello");
}

void TestImageTransfer::refusedFiles()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, file);
    QVERIFY(!frameImage(path, file).has_value());
}

void TestImageTransfer::wireBytes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<int>("writes");
    QTest::addColumn<qint64>("byteSum");

    // "*ABC": "&", then "*" alone, then a block of "ABC" and 126 zeros.
    QTest::newRow("* image") << "/r/fw.sog" << QByteArray("*ABC")
                             << QByteArray("&*ABC") + QByteArray(126, '\0') << 2 << qint64(42 + 65 + 66 + 67);
    // An "&" image of one full block goes out as it is, without an extra "&"; the block's last
    // byte is written but not summed.
    const QByteArray full = "&" + QByteArray(128, 'a') + "z";
    // The first write is the & itself and the second the 129 bytes after it; & is 38 and a is 97,
    // and z is left out as the block's last byte.
    QTest::newRow("& image") << "/r/fw.sog" << full << full << 2 << qint64(38 + 128 * 97);
    // A short last block keeps the previous block's bytes past the end, and sums them.
    const QByteArray twoBlocks = "*" + QByteArray(129, 'a') + "bb";
    // Worked through: the writes are *, the first 129 a, then bb written over the buffer's stale
    // a; the sum is 42, plus 128 a, plus two b, plus 126 of the 127 stale a, the last again left
    // out.
    QTest::newRow("stale padding") << "/r/fw.sog" << twoBlocks << "&" + twoBlocks + QByteArray(127, 'a') << 3
                                   << qint64(42 + 128 * 97 + 2 * 98 + 126 * 97);
    // With no blocks the only write is the first byte; the lead & is on the line but neither
    // counts as a write nor goes into the sum.
    QTest::newRow("first byte alone") << "/r/fw.sog" << QByteArray("*") << QByteArray("&*") << 1 << qint64(42);
    // A & under a sogs folder is sent after a lead, giving two & on the line but only one in the
    // sum.
    QTest::newRow("text with & in a sog folder") << "/r/sogs/a.txt" << QByteArray("&")
                                                 << QByteArray("&&") << 1 << qint64(38);
}

void TestImageTransfer::wireBytes()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, wire);
    QFETCH(int, writes);
    QFETCH(qint64, byteSum);

    const std::optional<ImageFrames> frames = frameImage(path, file);
    QVERIFY(frames.has_value());
    QCOMPARE(frames->wireBytes(), wire);
    QCOMPARE(frames->writes.size(), writes);
    // The first write is always one byte and each later one a full ImageBlockSize, a short last
    // block included, since padding fills it.
    QCOMPARE(frames->writes.first().size(), 1);
    for (int i = 1; i < frames->writes.size(); ++i)
        QCOMPARE(frames->writes.at(i).size(), ImageBlockSize);
    QCOMPARE(frames->byteSum, byteSum);
}

void TestImageTransfer::blockWrites_data()
{
    // The counts sit on both sides of 50 and reach 2000, so the shape holds for long images; with
    // whole blocks there is no padding.
    QTest::addColumn<int>("blocks");   // m: the image is 1 + 129 m bytes
    for (int m : {0, 1, 2, 49, 50, 51, 1000, 2000})
        QTest::newRow(qPrintable(QStringLiteral("m = %1").arg(m))) << m;
}

void TestImageTransfer::blockWrites()
{
    QFETCH(int, blocks);
    const QByteArray file = patternFile('*', 1 + qsizetype(ImageBlockSize) * blocks);
    const std::optional<ImageFrames> frames = frameImage(QStringLiteral("/r/fw.sog"), file);
    QVERIFY(frames.has_value());
    QCOMPARE(frames->writes.size(), blocks + 1);
    // sendPosition counts 128 per write, not the 129 each block carries: for m = 2 it gives 3 *
    // 128 = 384 while the file holds 259 bytes, and bytesRead gives the 259.
    QCOMPARE(ImageFrames::sendPosition(int(frames->writes.size())), qint64(128) * (blocks + 1));
    QCOMPARE(frames->bytesRead(int(frames->writes.size())), qint64(file.size()));
    // A * image, so the whole file follows the lead &.
    QCOMPARE(frames->wireBytes(), "&" + file);
    // Without padding the sum is that of every byte but each block's last.
    qint64 unsummed = 0;
    // Block i covers file bytes 1 + 129 (i - 1) through 129 i, so its unsummed last byte is at 129
    // i; block 1 ends at byte 129.
    for (int i = 1; i <= blocks; ++i)
        unsummed += quint8(file.at(qsizetype(i) * ImageBlockSize));
    QCOMPARE(frames->byteSum, byteSumOf(file) - unsummed);
}

void TestImageTransfer::shortImagesGoOutWhole_data()
{
    // Images whose shown position runs ahead of the bytes sent at a progress write (writes 1,
    // 51 and 101): the whole image still goes out.
    QTest::addColumn<int>("length");
    QTest::newRow("2 bytes") << 2;
    QTest::newRow("100 bytes") << 100;
    QTest::newRow("127 bytes") << 127;
    QTest::newRow("6,500 bytes") << 6500;
    QTest::newRow("12,920 bytes") << 12920;
}

void TestImageTransfer::shortImagesGoOutWhole()
{
    QFETCH(int, length);
    const QByteArray file = patternFile('&', length);
    const std::optional<ImageFrames> frames = frameImage(QStringLiteral("/r/fw.sog"), file);
    QVERIFY(frames.has_value());
    // One write for the first byte plus one per started block of the rest: 100 bytes make 1 +
    // ceil(99 / 129) = 2 writes, and 12,920 bytes make 1 + 101 = 102.
    const int writes = 1 + (length - 1 + ImageBlockSize - 1) / ImageBlockSize;
    QCOMPARE(frames->writes.size(), writes);
    // Only the file's length is compared, since the last block's padding follows it on the line.
    QCOMPARE(frames->wireBytes().left(length), file);
    QCOMPARE(frames->bytesRead(writes), qint64(length));
    // Judged on the bytes actually read, not on the shown position that runs ahead of them.
    QVERIFY(transferReachedEnd(frames->bytesRead(writes), frames->length));
}

void TestImageTransfer::longImagePassesEndTest_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("274 KB") << 274 * 1024;
    QTest::newRow("300,000 bytes") << 300000;
    QTest::newRow("500,000 bytes") << 500000;
    QTest::newRow("600,000 bytes") << 600000;
}

void TestImageTransfer::longImagePassesEndTest()
{
    QFETCH(int, length);
    const QByteArray file = patternFile('*', length);
    const std::optional<ImageFrames> frames = frameImage(QStringLiteral("/r/fw.sog"), file);
    QVERIFY(frames.has_value());
    // For 300,000 bytes there are 1 + ceil(299,999 / 129) = 2,327 writes, whose shown position
    // 2,327 * 128 = 297,856 falls below the end test's bar although every byte went out.
    const int writes = int(frames->writes.size());
    // The shown position, 128 per write, would judge this image short.
    QVERIFY(ImageFrames::sendPosition(writes) < length - EndTestMargin);
    QCOMPARE(frames->bytesRead(writes), qint64(length));
    QVERIFY(transferReachedEnd(frames->bytesRead(writes), frames->length));
}

void TestImageTransfer::endTest_data()
{
    QTest::addColumn<qint64>("bytesRead");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("reached");
    // The rows put the end at 2,000 bytes short of the limit or closer: 298,000 of 300,000 passes
    // and 297,999 does not.
    QTest::newRow("whole file") << qint64(300000) << qint64(300000) << true;
    QTest::newRow("2000 short") << qint64(298000) << qint64(300000) << true;
    QTest::newRow("2001 short") << qint64(297999) << qint64(300000) << false;
    // A limit under 2,000 is met with nothing read at all.
    QTest::newRow("small file, nothing read") << qint64(0) << qint64(1500) << true;
    QTest::newRow("stopped half way") << qint64(150000) << qint64(300000) << false;
}

void TestImageTransfer::endTest()
{
    QFETCH(qint64, bytesRead);
    QFETCH(qint64, limit);
    QFETCH(bool, reached);
    QCOMPARE(transferReachedEnd(bytesRead, limit), reached);
}

void TestImageTransfer::progressWrites_data()
{
    QTest::addColumn<int>("write");
    QTest::addColumn<bool>("progress");
    // Progress falls on writes 1, 51 and 101, and not on those between or on 150.
    QTest::newRow("1") << 1 << true;
    QTest::newRow("2") << 2 << false;
    QTest::newRow("50") << 50 << false;
    QTest::newRow("51") << 51 << true;
    QTest::newRow("101") << 101 << true;
    QTest::newRow("150") << 150 << false;
}

void TestImageTransfer::progressWrites()
{
    QFETCH(int, write);
    QFETCH(bool, progress);
    QCOMPARE(isProgressWrite(write), progress);
}

void TestImageTransfer::abortMarkers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("abort");
    QTest::newRow("progress line") << "Sending data byte: 6528   ..." << false;
    // MEMORY counts only in capitals, anywhere in the text.
    QTest::newRow("memory") << "xx MEMORY A Erased" << true;
    QTest::newRow("memory in small letters") << "memory" << false;
    // Four o in a row, in either case, are a marker; three are not.
    QTest::newRow("boot lower") << "oooo" << true;
    QTest::newRow("boot upper") << "OOOO" << true;
    QTest::newRow("three o") << "ooo" << false;
    QTest::newRow("reprog mode") << "REPROG MODE" << true;
    QTest::newRow("status check") << "Status check" << true;
    // to counts only with a blank on each side.
    QTest::newRow("blank to blank") << "press 1 to go" << true;
    QTest::newRow("to without blanks") << "toto" << false;
}

void TestImageTransfer::abortMarkers()
{
    QFETCH(QString, text);
    QFETCH(bool, abort);
    QCOMPARE(containsAbortMarker(text), abort);
}

void TestImageTransfer::countCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("byteSum");
    QTest::addColumn<qint64>("count");   // -1: no count
    QTest::addColumn<CountCheck>("check");

    // The eight hex digits just before the line break ahead of Prog are the count: 00000030 is 48.
    const QString thirty = QStringLiteral("&&\r\n00000030\r\nProg done\r\n");
    // Verified while the count is at least the sum plus 38: 48 covers a sum of 10 but not 11,
    // which needs 49.
    QTest::newRow("48, sum 0") << thirty << qint64(0) << qint64(48) << CountCheck::Verified;
    QTest::newRow("48, sum 10") << thirty << qint64(10) << qint64(48) << CountCheck::Verified;
    QTest::newRow("48, sum 11") << thirty << qint64(11) << qint64(48) << CountCheck::TooSmall;
    QTest::newRow("no Prog") << "&&\r\n00000030\r\n" << qint64(0) << qint64(-1) << CountCheck::NoCount;
    // Prog is matched with its case, so PROG gives no count.
    QTest::newRow("Prog case matters") << "xx00000030\r\nPROG" << qint64(0) << qint64(-1) << CountCheck::NoCount;
    // With a single Prog and too few characters ahead of it, there is no count at all.
    QTest::newRow("Prog too near the start") << "00030\r\nProg" << qint64(0) << qint64(-1)
                                             << CountCheck::NoCount;
    // When the first Prog has no digits ahead of it, the digits ahead of the second one are read.
    QTest::newRow("Prog at the start, count before the next") << "Prog x 0000FFFF\r\nProg" << qint64(100)
                                                              << qint64(0xFFFF) << CountCheck::Verified;
    QTest::newRow("no digits before the first, digits before the next")
        << "waiting...\r\nProg 00000100\r\nProg" << qint64(0) << qint64(256) << CountCheck::Verified;
    // Characters ahead of a Prog that are not eight hex digits read as a count of 0, not as no
    // count, and a 0 fails the check.
    QTest::newRow("no digits before either") << "waiting...\r\nProg waiting..\r\nProg" << qint64(0) << qint64(0)
                                             << CountCheck::TooSmall;
    QTest::newRow("no digits, no second Prog") << "waiting...\r\nProg" << qint64(0) << qint64(0)
                                               << CountCheck::TooSmall;
    QTest::newRow("blank among the digits") << "0000 030\r\nProg" << qint64(0) << qint64(0)
                                            << CountCheck::TooSmall;
    QTest::newRow("small letters") << "0001abcd\r\nProg" << qint64(0) << qint64(0x1ABCD)
                                   << CountCheck::Verified;
    QTest::newRow("top of 32 bits") << "FFFFFFFF\r\nProg" << qint64(127000000) << qint64(0xFFFFFFFF)
                                    << CountCheck::Verified;
    QTest::newRow("exactly sum + 38") << "00001000\r\nProg" << qint64(0x1000 - 38) << qint64(0x1000)
                                      << CountCheck::Verified;
    QTest::newRow("one below sum + 38") << "00001000\r\nProg" << qint64(0x1000 - 37) << qint64(0x1000)
                                        << CountCheck::TooSmall;
    // Only the first two Prog are looked at, so digits ahead of the third are ignored.
    QTest::newRow("third Prog is not looked at") << "waiting...\r\nProg waiting..\r\nProg 00000100\r\nProg"
                                                 << qint64(0) << qint64(0) << CountCheck::TooSmall;
}

void TestImageTransfer::countCheck()
{
    QFETCH(QString, text);
    QFETCH(qint64, byteSum);
    QFETCH(qint64, count);
    QFETCH(CountCheck, check);
    const std::optional<quint32> got = reportedCount(text);
    QCOMPARE(got.has_value() ? qint64(*got) : qint64(-1), count);
    QCOMPARE(checkReportedCount(text, byteSum), check);
}

void TestImageTransfer::imageVerifiesAtItsSum_data()
{
    QTest::addColumn<QByteArray>("file");
    // 1 + 129 * 3 + 40 bytes end in a 40-byte block, so stale padding enters the sum; the & image
    // ends on a whole block.
    QTest::newRow("* image") << patternFile('*', 1 + 129 * 3 + 40);
    QTest::newRow("& image") << patternFile('&', 1 + 129 * 7);
}

void TestImageTransfer::imageVerifiesAtItsSum()
{
    // The instrument's count is checked against the sum of what the image put on the line,
    // not counting the extra "&".
    QFETCH(QByteArray, file);
    const std::optional<ImageFrames> frames = frameImage(QStringLiteral("/r/fw.sog"), file);
    QVERIFY(frames.has_value());
    const auto report = [](qint64 count) {
        // Formats a count as eight capital hex digits, zero-filled, then a line break and Prog,
        // the shape reportedCount reads: 4096 gives 00001000.
        return QStringLiteral("%1").arg(count, 8, 16, QLatin1Char('0')).toUpper() + QStringLiteral("\r\nProg");
    };
    // A count of exactly the sum plus CountAllowance passes and one less fails, which pins the
    // bound on byteSum itself.
    QCOMPARE(checkReportedCount(report(frames->byteSum + CountAllowance), frames->byteSum),
             CountCheck::Verified);
    QCOMPARE(checkReportedCount(report(frames->byteSum + CountAllowance - 1), frames->byteSum),
             CountCheck::TooSmall);
}

QTEST_MAIN(TestImageTransfer)
#include "tst_imagetransfer.moc"
