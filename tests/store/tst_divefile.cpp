// Dive text files: framing, names, the backup cutter; the run identifier and copy names.

#include "store/DiveFile.h"
#include "store/Importer.h"
#include "support/Fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

using namespace marlune;

// Qt Test runs each slot once per row of its matching `_data` slot and reads the columns by name
// through QFETCH, so a case is added by adding a row, not by writing code.
class TestDiveFile : public QObject {
    Q_OBJECT
private slots:
    void framingIsByteForByte();
    void downloadedDiveNames_data();
    void downloadedDiveNames();
    void numberWithoutDigitsGivesNoName();
    void numberBeyondTheLongRangeGivesNoName_data();
    void numberBeyondTheLongRangeGivesNoName();
    void writingReplacesAFileAndFailsOnAMissingFolder();
    void writingReplacesAPlantedLink_data();
    void writingReplacesAPlantedLink();
    void backupCut_data();
    void backupCut();
    void backupFilesAreFramedAndNumbered();
    void runId_data();
    void runId();
    void dbtxtCopyNames_data();
    void dbtxtCopyNames();
    void uniqueNamesSkipExistingFiles();
    void earlierCopiesFoundByNameAndBytes_data();
    void earlierCopiesFoundByNameAndBytes();
};

// framedDiveFile puts 14 spaces before the body and CR LF after it, so "abc" grows to 14 + 3 + 2 =
// 19 bytes.
void TestDiveFile::framingIsByteForByte()
{
    QCOMPARE(framedDiveFile("abc"), QByteArray(14, ' ') + "abc\r\n");
    QCOMPARE(framedDiveFile("abc").size(), 19);
    // No line-end conversion, no trimming, bytes above 127 as they came.
    const QByteArray body("\n ver=\r\xe9\xff\0End  ", 15);
    // The explicit length of 15 keeps the NUL and the bytes after it; a lone LF, a lone CR and the
    // bytes 0xE9 and 0xFF must come through unchanged between the same 14 spaces and CR LF.
    QCOMPARE(framedDiveFile(body), QByteArray(14, ' ') + body + "\r\n");
}

// Each name is the series, then the number read as a whole number, then ".txt". Leading zeros are
// dropped, and a fraction is rounded half to even, so "2.5" gives S2 and "2.6" gives S3.
void TestDiveFile::downloadedDiveNames_data()
{
    QTest::addColumn<QString>("series");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::newRow("default series") << "MyLatestDives" << "12" << "MyLatestDives12.txt";
    // With an empty series the name is the number alone: "7" gives "7.txt".
    QTest::newRow("empty series") << "" << "7" << "7.txt";
    QTest::newRow("leading zeros") << "" << "007" << "7.txt";
    QTest::newRow("get dives") << "MyLatestDives" << "0" << "MyLatestDives0.txt";
    QTest::newRow("rounded half to even") << "S" << "2.5" << "S2.txt";
    QTest::newRow("rounded up") << "S" << "2.6" << "S3.txt";
}

void TestDiveFile::downloadedDiveNames()
{
    QFETCH(QString, series);
    QFETCH(QString, number);
    QFETCH(QString, name);
    QCOMPARE(diveFileName(series, number), name);
}

// A number text that is partly or wholly without digits, including the empty text, throws
// std::invalid_argument and gives no name.
void TestDiveFile::numberWithoutDigitsGivesNoName()
{
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, diveFileName("MyLatestDives", "1x"));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, diveFileName("MyLatestDives", ""));
}

// The number is rounded half to even first, then held to the 32-bit whole numbers; beyond
// them there is no name, as for a number text without digits.
void TestDiveFile::numberBeyondTheLongRangeGivesNoName_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");   // empty: no name
    QTest::newRow("largest") << "2147483647" << "S2147483647.txt";
    QTest::newRow("half below the largest") << "2147483646.5" << "S2147483646.txt";
    // 2147483647.5 rounds half to even up to 2147483648, one past the largest 32-bit value, so
    // this row expects no name.
    QTest::newRow("half above the largest") << "2147483647.5" << "";
    QTest::newRow("one above") << "2147483648" << "";
    QTest::newRow("lowest") << "-2147483648" << "S-2147483648.txt";
    // -2147483648.5 rounds half to even to -2147483648, the even neighbour, so it stays inside the
    // range and still gets a name.
    QTest::newRow("half below the lowest") << "-2147483648.5" << "S-2147483648.txt";
    QTest::newRow("one below") << "-2147483649" << "";
    QTest::newRow("fuzzer: 1e30") << "1e30" << "";
    QTest::newRow("-1e30") << "-1e30" << "";
}

void TestDiveFile::numberBeyondTheLongRangeGivesNoName()
{
    QFETCH(QString, number);
    QFETCH(QString, name);
    // An empty expected name means out of range. Both diveFileName and writeDiveFile must throw
    // std::overflow_error, and the folder must stay empty, so nothing may be written before the
    // name has been checked.
    if (name.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, diveFileName("S", number));
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, writeDiveFile(dir.path(), "S", number, "x"));
        QVERIFY(QDir(dir.path()).isEmpty());
    } else {
        QCOMPARE(diveFileName("S", number), name);
    }
}

// "3" and "03" give the same name, so the second write goes to the same file. Its shorter body
// must replace the file whole, with no tail of the longer first reply left. A folder that does not
// exist throws std::runtime_error.
void TestDiveFile::writingReplacesAFileAndFailsOnAMissingFolder()
{
    QTemporaryDir dir;
    const QString path = writeDiveFile(dir.path(), "MyLatestDives", "3", "first reply, longer");
    QCOMPARE(path, dir.filePath("MyLatestDives3.txt"));
    writeDiveFile(dir.path(), "MyLatestDives", "03", "second");
    QCOMPARE(test::readFile(path), QByteArray(14, ' ') + "second\r\n");
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             writeDiveFile(dir.filePath("missing"), "S", "1", "x"));
}

// A symbolic link sits at the target name. In one case it points at an existing file in another
// folder, in the other at a path that does not exist yet.
void TestDiveFile::writingReplacesAPlantedLink_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("link to a file outside") << true;
    QTest::newRow("link to no file yet") << false;
}

void TestDiveFile::writingReplacesAPlantedLink()
{
    QFETCH(bool, targetExists);
    QTemporaryDir outside, dir;
    const QString victim = outside.filePath("victim.txt");
    if (targetExists)
        QVERIFY(test::writeFile(victim, "not the program's"));
    // The link takes the exact name that writeDiveFile derives from series "MyLatestDives" and
    // number "3".
    QVERIFY(QFile::link(victim, dir.filePath("MyLatestDives3.txt")));

    const QString path = writeDiveFile(dir.path(), "MyLatestDives", "3", "reply");
    // After the write the name holds a regular file with the framed reply, not the link.
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(test::readFile(path), QByteArray(14, ' ') + "reply\r\n");
    // The link's target is never created or changed: it exists only when it existed before, and
    // then it keeps its own bytes.
    QCOMPARE(QFileInfo::exists(victim), targetExists);
    if (targetExists)
        QCOMPARE(test::readFile(victim), QByteArray("not the program's"));
    // Nothing is left under a temporary name, and nothing but the file appeared.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"MyLatestDives3.txt"});
}

// Builds one backup record that starts with "ver=" and ends with "End". The tag makes each
// record's bytes different, so the order of the cut records can be checked.
static QByteArray record(char tag)
{
    return QByteArray("ver= V3.1\r\nRecint=10\r\nStart     , 99") + tag
           + "\r\nProfile\r\n1,2,3,4\r\nEnd";
}

void TestDiveFile::backupCut_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QList<QByteArray>>("records");

    // Records are joined by CR LF. The outcome tells whether the reply ended cleanly (Complete),
    // stopped part-way (Broken) or held no "ver=" at all (NoRecord).
    const QByteArray a = record('1'), b = record('2'), c = record('3');
    QTest::newRow("three records")
        << QByteArray("PPP" + a + "\r\n" + b + "\r\n" + c + "\r\nbacksenddone PPPPPPPP")
        << int(BackupCut::Complete) << QList<QByteArray>{a, b, c};
    QTest::newRow("ver at the first character")
        << QByteArray(a + "\r\n" + b + "\r\nbacksenddone") << int(BackupCut::Complete)
        << QList<QByteArray>{a, b};
    // After the last End, 51 trailing characters with no new "ver=" make the reply Broken, while
    // 50 in the next row still count as Complete. The records found so far are returned in both
    // cases.
    QTest::newRow("51 characters after the last End without ver")
        << QByteArray(a + "\r\n" + b + QByteArray(51, 'P')) << int(BackupCut::Broken)
        << QList<QByteArray>{a, b};
    QTest::newRow("50 characters after the last End")
        << QByteArray(a + "\r\n" + b + QByteArray(50, 'P')) << int(BackupCut::Complete)
        << QList<QByteArray>{a, b};
    // Chopping three bytes removes the closing "End", which leaves this record open.
    QByteArray noEnd = a;
    noEnd.chop(3);
    // The open record runs on to the next End, so the first cut record takes in both records and
    // the CR LF between them.
    QTest::newRow("a record without its End spans the next")
        << QByteArray(noEnd + "\r\n" + b + "\r\nbacksenddone") << int(BackupCut::Complete)
        << QList<QByteArray>{noEnd + "\r\n" + b};
    // A last "ver=" with no End after it is left out of the records, and the reply is Broken.
    QTest::newRow("ver without End")
        << QByteArray(a + "\r\n" + noEnd + QByteArray(60, 'x')) << int(BackupCut::Broken)
        << QList<QByteArray>{a};
    // This 14-character reply holds both "ver=" and "End", yet it gives no records and still
    // counts as Complete.
    QTest::newRow("51 characters or fewer") << QByteArray("ver= V3.1\r\nEnd") << int(BackupCut::Complete)
                                            << QList<QByteArray>{};
    // With no "ver=" anywhere the outcome is NoRecord, and there are no records.
    QTest::newRow("no ver= at all") << QByteArray(200, 'P') << int(BackupCut::NoRecord)
                                    << QList<QByteArray>{};
}

void TestDiveFile::backupCut()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, outcome);
    QFETCH(QList<QByteArray>, records);
    const BackupCut cut = cutBackupReply(reply);
    QCOMPARE(int(cut.outcome), outcome);
    QCOMPARE(cut.records, records);
}

// writeBackupDiveFiles cuts the reply as in backupCut. It writes each record framed like a dive
// file, numbered from 1 in reply order, so backdive2.txt holds the second record.
void TestDiveFile::backupFilesAreFramedAndNumbered()
{
    QTemporaryDir dir;
    const QByteArray a = record('1'), b = record('2'), c = record('3');
    const BackupCut cut = writeBackupDiveFiles(
        dir.path(), "PPP" + a + "\r\n" + b + "\r\n" + c + "\r\nbacksenddone PPPPPPPP");
    QCOMPARE(cut.records.size(), 3);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
             (QStringList{"backdive1.txt", "backdive2.txt", "backdive3.txt"}));
    QCOMPARE(test::readFile(dir.filePath("backdive2.txt")), QByteArray(14, ' ') + b + "\r\n");
}

void TestDiveFile::runId_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("runId");
    // 15 Mar 2024 is day 45366: (0.5732638... + 5366) * 100000 = 536657326.39 -> 1FFCBDAE.
    QTest::newRow("afternoon") << QDateTime(QDate(2024, 3, 15), QTime(13, 45, 30)) << "1FFCBDAE";
    // At midnight the part of the day is zero, which leaves 5366 * 100000 = 536600000, written in
    // upper-case hexadecimal.
    QTest::newRow("midnight") << QDateTime(QDate(2024, 3, 15), QTime(0, 0, 0))
                              << QString::number(536600000, 16).toUpper();
    // 54 s is 62.5 hundred-thousandths of a day: the half goes to the even 62; 162 s is 187.5 -> 188.
    QTest::newRow("half to even, down") << QDateTime(QDate(2024, 3, 15), QTime(0, 0, 54))
                                        << QString::number(536600062, 16).toUpper();
    QTest::newRow("half to even, up") << QDateTime(QDate(2024, 3, 15), QTime(0, 2, 42))
                                      << QString::number(536600188, 16).toUpper();
    // Adding 10000 days leaves the last four digits of the day number, 5366, unchanged, so the
    // identifier repeats.
    QTest::newRow("repeats after 10000 days")
        << QDateTime(QDate(2024, 3, 15).addDays(10000), QTime(13, 45, 30)) << "1FFCBDAE";
}

void TestDiveFile::runId()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, runId);
    QCOMPARE(runIdAt(time), runId);
}

// A copy name is the run id followed by the last 20 characters of the file name at most.
// "OtherMyLatestDives123.txt" has 25 characters and so loses "Other".
void TestDiveFile::dbtxtCopyNames_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("copy");
    QTest::newRow("19 characters") << "MyLatestDives12.txt" << "1FFCBDAEMyLatestDives12.txt";
    QTest::newRow("20 characters") << "MyLatestDives123.txt" << "1FFCBDAEMyLatestDives123.txt";
    QTest::newRow("25 characters keep the last 20")
        << "OtherMyLatestDives123.txt" << "1FFCBDAEMyLatestDives123.txt";
}

void TestDiveFile::dbtxtCopyNames()
{
    QFETCH(QString, file);
    QFETCH(QString, copy);
    QCOMPARE(dbtxtCopyName("1FFCBDAE", file), copy);
}

// uniqueFileName returns the name as it is while no file has it. Otherwise it puts _2, _3 and so
// on before the extension and takes the first number that no file has.
void TestDiveFile::uniqueNamesSkipExistingFiles()
{
    QTemporaryDir dir;
    QCOMPARE(uniqueFileName(dir.path(), "1FFCBDAEA.txt"), QString("1FFCBDAEA.txt"));
    QVERIFY(test::writeFile(dir.filePath("1FFCBDAEA.txt"), "x"));
    QCOMPARE(uniqueFileName(dir.path(), "1FFCBDAEA.txt"), QString("1FFCBDAEA_2.txt"));
    QVERIFY(test::writeFile(dir.filePath("1FFCBDAEA_2.txt"), "x"));
    QCOMPARE(uniqueFileName(dir.path(), "1FFCBDAEA.txt"), QString("1FFCBDAEA_3.txt"));
}




// A copy is found when its name is a run id of upper-case hexadecimal digits, eight at most, then
// the last 20 characters of the waiting file's name, with an optional _N. Its bytes must also
// equal the waiting file's bytes. "theFirstMyLatestDives12345.txt" keeps "LatestDives12345.txt".
void TestDiveFile::earlierCopiesFoundByNameAndBytes_data()
{
    QTest::addColumn<QString>("copy");        // the file in dbtxt, holding "dive"
    QTest::addColumn<QString>("fileName");    // the file waiting in new
    QTest::addColumn<QByteArray>("bytes");    // its bytes
    QTest::addColumn<QString>("found");
    QTest::newRow("same run id form") << "1FFCBDAEMyLatestDives1.txt" << "MyLatestDives1.txt" << QByteArray("dive")
                                      << "1FFCBDAEMyLatestDives1.txt";
    QTest::newRow("short run id") << "7D0MyLatestDives1.txt" << "MyLatestDives1.txt" << QByteArray("dive")
                                  << "7D0MyLatestDives1.txt";
    QTest::newRow("name starting with hex digits") << "1FFCBDAEABC1.txt" << "ABC1.txt" << QByteArray("dive")
                                                   << "1FFCBDAEABC1.txt";
    QTest::newRow("numbered copy") << "1FFCBDAEMyLatestDives1_3.txt" << "MyLatestDives1.txt"
                                   << QByteArray("dive") << "1FFCBDAEMyLatestDives1_3.txt";
    QTest::newRow("long name, last 20") << "1FFCBDAELatestDives12345.txt" << "theFirstMyLatestDives12345.txt"
                                        << QByteArray("dive") << "1FFCBDAELatestDives12345.txt";
    // "diva" has the same size as "dive" but finds nothing, so the bytes themselves are compared
    // and not only the size.
    QTest::newRow("other bytes, same size") << "1FFCBDAEMyLatestDives1.txt" << "MyLatestDives1.txt"
                                            << QByteArray("diva") << "";
    QTest::newRow("other size") << "1FFCBDAEMyLatestDives1.txt" << "MyLatestDives1.txt" << QByteArray("dive!")
                                << "";
    QTest::newRow("other file") << "1FFCBDAEMyLatestDives2.txt" << "MyLatestDives1.txt" << QByteArray("dive")
                                << "";
    QTest::newRow("lower-case prefix is no run id") << "1ffcbdaeMyLatestDives1.txt" << "MyLatestDives1.txt"
                                                    << QByteArray("dive") << "";
    QTest::newRow("nine-digit prefix") << "1FFCBDAE0MyLatestDives1.txt" << "MyLatestDives1.txt"
                                       << QByteArray("dive") << "";
}

// Each row writes one copy holding "dive" into an empty folder. find must return that copy's name,
// or an empty string when the name or the bytes do not match.
void TestDiveFile::earlierCopiesFoundByNameAndBytes()
{
    QFETCH(QString, copy);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, found);
    QTemporaryDir dir;
    QVERIFY(test::writeFile(dir.filePath(copy), "dive"));
    QCOMPARE(DbtxtCopies(dir.path()).find(fileName, bytes), found);
}

QTEST_MAIN(TestDiveFile)
#include "tst_divefile.moc"
