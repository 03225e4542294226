// The firmware image's expected checksum: the checksum list chklst.txt, the image's trailer,
// the alternative checksum, and the comparison with what the instrument reports.

#include "reprog/SogChecksum.h"
#include "support/Fixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

using namespace marlune;

// Registering the enum lets it serve as a QTest data column type in compare_data.
Q_DECLARE_METATYPE(marlune::ChecksumVerdict)

namespace {

// Name, two blanks, "chksum= ", value, CRLF. For "bpcsp2shchk.sog" with four value characters this
// is 31 bytes. The row with a single blank shows that the two blanks are required.
QByteArray listLine(const QByteArray &name, const QByteArray &value)
{
    return name + "  chksum= " + value + "\r\n";
}

// An image of `records` records of 138 bytes, then the trailer `high` `low`, then `extra` bytes.
QByteArray image(int records, quint8 high, quint8 low, int extra = 0)
{
    // The multiplication is done in qsizetype. Example: image(2, 0x00, 0x2F) is 2 × 138 = 276
    // bytes of 'x', then 0x00 0x2F, 278 bytes in all, and its trailer reads "002F".
    QByteArray bytes(qsizetype(records) * SogRecordSize, 'x');
    // With zero records the buffer is empty and no '*' is written, so image(0, …) is just the two
    // trailer bytes (row "bare trailer").
    if (!bytes.isEmpty())
        bytes[0] = '*';
    bytes.append(char(high));
    bytes.append(char(low));
    bytes.append(QByteArray(extra, 'y'));
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // The path is the failure message, so a row that cannot write its file names that file.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestSogChecksum : public QObject {
    Q_OBJECT
private slots:
    void listLookup_data();
    void listLookup();
    void loadChecksum_data();
    void loadChecksum();
    void defaultListIsInReprog();
    void notAFileIsNeverWaitedOn_data();
    void notAFileIsNeverWaitedOn();
    void alternative_data();
    void alternative();
    void compare_data();
    void compare();
};

void TestSogChecksum::listLookup_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("image");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("value");

    const QByteArray rb = "bpcsp2shchk.sog";
    const QString rbName = QStringLiteral("bpcsp2shchk.sog");
    QTest::newRow("one line") << listLine(rb, "1A2B") << rbName << true << "1A2B";
    // When the image appears twice, the later line's value wins.
    QTest::newRow("two lines: the later one") << listLine(rb, "1A2B") + listLine(rb, "3C4D") << rbName
                                              << true << "3C4D";
    // Matching ignores case on both sides: in the list line and in the image name asked for.
    QTest::newRow("line in capitals") << listLine("BPCSP2SHCHK.SOG", "0F0F") << rbName << true << "0F0F";
    QTest::newRow("name in capitals") << listLine(rb, "0F0F") << "BPCSP2SHCHK.SOG" << true << "0F0F";
    QTest::newRow("among other text") << "Firmware of today\r\n" + listLine("hdcqk3chk.sog", "1111")
                                             + listLine(rb, "2222") + "end\r\n"
                                      << rbName << true << "2222";
    QTest::newRow("other image only") << listLine("hdcqk3chk.sog", "1111") << rbName << false << "";
    QTest::newRow("one blank before chksum") << QByteArray("bpcsp2shchk.sog chksum= 1111\r\n") << rbName
                                             << false << "";
    // The asked name's extension is replaced by .sog before the search, so "update.bin" finds the
    // line for "update.sog".
    QTest::newRow("any extension looks for .sog") << listLine("update.sog", "4321") << "update.bin"
                                                  << true << "4321";
    // The value is up to four characters after "chksum= ". When the list ends sooner, what is
    // there ("1A") is returned.
    QTest::newRow("value cut by the list's end") << QByteArray("bpcsp2shchk.sog  chksum= 1A") << rbName
                                                 << true << "1A";
    QTest::newRow("four characters whatever they are") << listLine(rb, "12G4") << rbName << true << "12G4";
    QTest::newRow("empty list") << QByteArray() << rbName << false << "";
    // "sog" is too short to hold a name plus extension, so nothing is found even though a line
    // exists.
    QTest::newRow("name shorter than an extension") << listLine(rb, "1A2B") << "sog" << false << "";
    // The 31-byte line is followed by a full search span of '-', so the last span bytes contain no
    // part of the line.
    QTest::newRow("line before the last 30,000 characters")
        << listLine(rb, "1A2B") + QByteArray(ChecksumListSearchSpan, '-') << rbName << false << "";
    // The 31-byte line loses its CRLF and becomes 29 bytes; with span − 29 dashes after it, the
    // list is exactly span bytes long and the line starts at its very beginning.
    QTest::newRow("line just inside the last 30,000 characters")
        << listLine(rb, "1A2B").chopped(2) + QByteArray(ChecksumListSearchSpan - 29, '-') << rbName << true
        << "1A2B";
    QTest::newRow("older line outside, later inside") << listLine(rb, "1111") + QByteArray(29000, '-')
                                                             + listLine(rb, "2222")
                                                      << rbName << true << "2222";
}

void TestSogChecksum::listLookup()
{
    QFETCH(QByteArray, list);
    QFETCH(QString, image);
    QFETCH(bool, found);
    QFETCH(QString, value);
    // An empty optional means not found. value_or then gives the empty string compared against the
    // row.
    const std::optional<QString> got = checksumFromList(list, image);
    QCOMPARE(got.has_value(), found);
    QCOMPARE(got.value_or(QString()), value);
}

void TestSogChecksum::loadChecksum_data()
{
    QTest::addColumn<bool>("hasList");
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<bool>("hasImage");
    QTest::addColumn<QByteArray>("imageBytes");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("alternative");
    QTest::addColumn<bool>("listed");

    const QByteArray line = listLine("bpcsp2shchk.sog", "1A2B");
    // From the list alone, expected is 1A2B, alternative is 32E6, and listed is true.
    QTest::newRow("list, no image") << true << line << false << QByteArray() << "1A2B" << "32E6" << true;
    // The image is 2 × 138 + 2 bytes, so its trailer "002F" replaces the list value. listed stays
    // true because the list still holds a line for the image.
    QTest::newRow("trailer replaces the list") << true << line << true << image(2, 0x00, 0x2F) << "002F"
                                               << "18EA" << true;
    QTest::newRow("trailer without a list") << false << QByteArray() << true << image(3, 0x00, 0x2F)
                                            << "002F" << "18EA" << false;
    QTest::newRow("trailer in capitals") << false << QByteArray() << true << image(1, 0xAB, 0x0C) << "AB0C"
                                         << "C3C7" << false;
    QTest::newRow("bare trailer") << true << line << true << image(0, 0x12, 0x34) << "1234" << "2AEF" << true;
    // Both neighbouring sizes (279 and 277 bytes) are not records × 138 + 2, so the trailer is
    // ignored and the list value is kept.
    QTest::newRow("one byte too many keeps the list") << true << line << true << image(2, 0x00, 0x2F, 1)
                                                      << "1A2B" << "32E6" << true;
    QTest::newRow("one byte too few keeps the list") << true << line << true << image(2, 0x00, 0x2F).chopped(1)
                                                     << "1A2B" << "32E6" << true;
    // No list and a malformed image give an empty expected value; its alternative is still "18BB".
    QTest::newRow("missing list, image not well formed") << false << QByteArray() << true
                                                         << image(1, 1, 2, 5) << "" << "18BB" << false;
    QTest::newRow("missing list, no image") << false << QByteArray() << false << QByteArray() << ""
                                            << "18BB" << false;
    QTest::newRow("empty list") << true << QByteArray() << false << QByteArray() << "" << "18BB" << false;
    QTest::newRow("list value F000") << true << listLine("bpcsp2shchk.sog", "F000") << false << QByteArray()
                                     << "F000" << "108BB" << true;
    // 3623 × 138 + 2 = 499,976 bytes: the trailer is read. 3624 × 138 + 2 = 500,114 bytes, past
    // 500,001, so that image falls back on the list.
    QTest::newRow("longest image whose trailer is read") << true << line << true << image(3623, 0x00, 0x01)
                                                         << "0001" << "18BC" << true;
    QTest::newRow("trailer beyond 500,001 bytes is not read") << true << line << true
                                                              << image(3624, 0x00, 0x01) << "1A2B" << "32E6"
                                                              << true;
    // With limit − 20 dashes, the value would start at limit + 5, outside the bytes read, so
    // nothing is found. With limit − 30, the value ends at limit − 1 and only the line's CRLF lies
    // beyond the limit.
    QTest::newRow("line after the first 32,000 bytes is not read")
        << true << QByteArray(ChecksumListReadLimit - 20, '-') + line << false << QByteArray() << "" << "18BB"
        << false;
    QTest::newRow("line within the first 32,000 bytes")
        << true << QByteArray(ChecksumListReadLimit - 30, '-') + line << false << QByteArray() << "1A2B"
        << "32E6" << true;
}

void TestSogChecksum::loadChecksum()
{
    QFETCH(bool, hasList);
    QFETCH(QByteArray, list);
    QFETCH(bool, hasImage);
    QFETCH(QByteArray, imageBytes);
    QFETCH(QString, expected);
    QFETCH(QString, alternative);
    QFETCH(bool, listed);

    // A fresh program folder per row. The Reprog folder under it is created here because the rows
    // write into it.
    test::ProgramFolder folder;
    QVERIFY(QDir().mkpath(reprogFolder()));
    const QString listPath = reprogFolder() + QStringLiteral("/chklst.txt");
    const QString imagePath = reprogFolder() + QStringLiteral("/bpcsp2shchk.sog");
    if (hasList)
        writeFile(listPath, list);
    if (hasImage)
        writeFile(imagePath, imageBytes);

    const SogChecksum got = loadSogChecksum(imagePath, listPath);
    QCOMPARE(got.expected, expected);
    QCOMPARE(got.alternative, alternative);
    QCOMPARE(got.listed, listed);
}

void TestSogChecksum::defaultListIsInReprog()
{
    // "Choose File" opens in Reprog, and the list is read from there.
    test::ProgramFolder folder;
    // Canonical paths are compared so that links or relative parts cannot make equal folders look
    // different.
    QCOMPARE(QDir(reprogFolder()).canonicalPath(), QDir(folder.file(QStringLiteral("Reprog"))).canonicalPath());
    writeFile(folder.file(QStringLiteral("Reprog/chklst.txt")), listLine("hdcqk3chk.sog", "0C0D"));
    // With only the image path given, chklst.txt is taken from the Reprog folder.
    const SogChecksum got = loadSogChecksum(folder.file(QStringLiteral("Reprog/hdcqk3chk.sog")));
    QCOMPARE(got.expected, QStringLiteral("0C0D"));
    QVERIFY(got.listed);
}

// The list or the image under its name replaced by a FIFO or a link to /dev/zero: taken for a
// missing file, never waited on or read without end. A link to a plain file is read.
void TestSogChecksum::notAFileIsNeverWaitedOn_data()
{
    QTest::addColumn<QString>("replaced");   // the name replaced
    QTest::addColumn<QString>("by");         // "fifo", "zero" or "image link"
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("listed");
    for (const QString &image : {QStringLiteral("bpcsp2shchk.sog"), QStringLiteral("hdcqk3chk.sog")}) {
        QTest::addRow("%s a FIFO", qPrintable(image)) << image << "fifo" << "0C0D" << true;
        QTest::addRow("%s a link to /dev/zero", qPrintable(image)) << image << "zero" << "0C0D" << true;
        QTest::addRow("%s a link to an image", qPrintable(image)) << image << "image link" << "002F" << true;
    }
    QTest::newRow("chklst.txt a FIFO") << "chklst.txt" << "fifo" << "002F" << false;
    QTest::newRow("chklst.txt a link to /dev/zero") << "chklst.txt" << "zero" << "002F" << false;
}

void TestSogChecksum::notAFileIsNeverWaitedOn()
{
    QFETCH(QString, replaced);
    QFETCH(QString, by);
    QFETCH(QString, expected);
    QFETCH(bool, listed);
    test::ProgramFolder folder;
    // When the list itself is replaced, the image is hdcqk3chk.sog.
    const QString imageName =
        replaced == QLatin1String("chklst.txt") ? QStringLiteral("hdcqk3chk.sog") : replaced;
    const QString imagePath = folder.file(QStringLiteral("Reprog/") + imageName);
    // The list says "0C0D" and the image trailer says "002F". The expected value shows which
    // source was used: "0C0D" means the image was taken as missing, and "002F" means its trailer
    // was read.
    writeFile(folder.file(QStringLiteral("Reprog/chklst.txt")), listLine(imageName.toLatin1(), "0C0D"));
    writeFile(imagePath, image(2, 0x00, 0x2F));
    const QString path = folder.file(QStringLiteral("Reprog/") + replaced);
    QVERIFY(QFile::remove(path));
    if (by == QLatin1String("fifo")) {
        // Opening a FIFO for reading blocks until a writer appears. If the loader opened it, this
        // row would hang instead of failing.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    } else if (by == QLatin1String("zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else {
        // The link points to a plain file of 2 × 138 + 2 bytes, so its trailer "002F" must be read
        // through the link.
        writeFile(folder.file(QStringLiteral("elsewhere.sog")), image(2, 0x00, 0x2F));
        QVERIFY(QFile::link(folder.file(QStringLiteral("elsewhere.sog")), path));
    }
    const SogChecksum got = loadSogChecksum(imagePath);
    QCOMPARE(got.expected, expected);
    QCOMPARE(got.listed, listed);
}

void TestSogChecksum::alternative_data()
{
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("alternative");
    // Each row equals the expected value read as hexadecimal plus 0x18BB, in capitals. An empty or
    // non-hexadecimal value counts as zero. Examples: 002F + 18BB = 18EA; F000 + 18BB = 108BB, so
    // five digits can occur.
    QTest::newRow("empty") << "" << "18BB";
    QTest::newRow("zero") << "0000" << "18BB";
    QTest::newRow("002F") << "002F" << "18EA";
    QTest::newRow("F000: five digits") << "F000" << "108BB";
    QTest::newRow("FFFF") << "FFFF" << "118BA";
    QTest::newRow("small letters") << "abc" << "2377";
    QTest::newRow("two digits") << "1A" << "18D5";
    QTest::newRow("not hexadecimal") << "12G4" << "18BB";
    QTest::newRow("blank inside") << "12 4" << "18BB";
}

void TestSogChecksum::alternative()
{
    QFETCH(QString, expected);
    QFETCH(QString, alternative);
    QCOMPARE(alternativeChecksum(expected), alternative);
}

void TestSogChecksum::compare_data()
{
    QTest::addColumn<QString>("reported");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("alternative");
    QTest::addColumn<ChecksumVerdict>("verdict");
    // The alternative is the one the program derives from the expected checksum (see alternative()).
    QTest::newRow("same") << "1A2B" << "1A2B" << "32E6" << ChecksumVerdict::Agree;
    // Values are compared as numbers, not text, so a dropped or added leading zero and letter case
    // do not matter.
    QTest::newRow("leading zero dropped in the report") << "123" << "0123" << "19DE" << ChecksumVerdict::Agree;
    QTest::newRow("leading zero in the report") << "0123" << "123" << "19DE" << ChecksumVerdict::Agree;
    QTest::newRow("case") << "1a2b" << "1A2B" << "32E6" << ChecksumVerdict::Agree;
    // A report equal to the alternative also agrees.
    QTest::newRow("alternative") << "32E6" << "1A2B" << "32E6" << ChecksumVerdict::Agree;
    QTest::newRow("different") << "1A2C" << "1A2B" << "32E6" << ChecksumVerdict::Disagree;
    // "11A2B" contains "1A2B" yet disagrees, so the match is on the whole value.
    QTest::newRow("report containing the expected digits") << "11A2B" << "1A2B" << "32E6" << ChecksumVerdict::Disagree;
    QTest::newRow("empty report") << "" << "1A2B" << "32E6" << ChecksumVerdict::Disagree;
    QTest::newRow("report not hexadecimal") << "1A2X" << "1A2B" << "32E6" << ChecksumVerdict::Disagree;
    // With no expected value the verdict is Neutral, even when the report equals that empty
    // value's alternative.
    QTest::newRow("no expected checksum") << "1A2B" << "" << "18BB" << ChecksumVerdict::Neutral;
    QTest::newRow("no expected, report equals 18BB") << "18BB" << "" << "18BB" << ChecksumVerdict::Neutral;
    QTest::newRow("expected not hexadecimal, report its alternative") << "18BB" << "12G4" << "18BB"
                                                                      << ChecksumVerdict::Agree;
    // "12G4" equals the expected text exactly yet disagrees. A non-hexadecimal expected value only
    // ever agrees through its alternative, 18BB (row above).
    QTest::newRow("expected not hexadecimal, other report") << "12G4" << "12G4" << "18BB" << ChecksumVerdict::Disagree;
}

void TestSogChecksum::compare()
{
    QFETCH(QString, reported);
    QFETCH(QString, expected);
    QFETCH(QString, alternative);
    QFETCH(ChecksumVerdict, verdict);
    QCOMPARE(compareChecksums(reported, expected, alternative), verdict);
}

QTEST_MAIN(TestSogChecksum)
#include "tst_sogchecksum.moc"
