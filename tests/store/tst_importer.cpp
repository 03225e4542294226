// The importer's run logic, its byte windows and fallbacks, and the record writers, on real dive
// log files in a fresh program folder.

#include "StoreFixture.h"

#include "store/DiveDeletion.h"
#include "store/DiveLog.h"
#include "store/RecordChecks.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sys/inotify.h>
#include <unistd.h>

using namespace marlune;
using namespace marlune::test;

namespace {

const QString kDone = QStringLiteral("Dive(s) put into database.");

QByteArray framed(const QByteArray &body)
{
    return QByteArray(14, ' ') + body + "\r\n";
}

QByteArray soundData(const QString &name = QStringLiteral("sound-dive.txt"))
{
    return readFile(testData(QStringLiteral("dives/") + name));
}

QStringList expectedSoundMain()
{
    // Field, stored text of sound-dive.txt imported as MyLatestDives1.txt with RunId 1FFCBDAE.
    return {"Location=MyLatestDives1.txt", "Username=QK30001234567AB\r", "startdate=Jul/15/2023 10:12:34",
            "finisheddate=Jul/15/2023 11:03:51", "Duration=51:17", "MaxDepth=0045.1",
            "Suit=QK30001234567AB\r", "Startcode=995278354", "descend=0", "Dstack=120",
            "HPCylinder=2345", "Version=V3.1\r", "Interval=10", "otu=27", "systemid=QK3",
            "datmos=1013", "Dusage=35", "dbtxtname=1FFCBDAEMyLatestDives1.txt"};
}

// Counts the opens of each file of the folders it watches, from its start on.
class OpenCount {
public:
    explicit OpenCount(const QStringList &folders) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        for (const QString &folder : folders)
            m_watches.insert(inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN),
                             QFileInfo(folder).fileName());
    }
    ~OpenCount() { ::close(m_fd); }
    bool valid() const { return m_fd >= 0 && !m_watches.contains(-1); }
    // How often "folder/name" was opened.
    int opens(const QString &file)
    {
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (char *p = buffer; p < buffer + n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(p);
                if (event->len > 0)
                    ++m_opens[m_watches.value(event->wd) + '/' + QFile::decodeName(event->name)];
                p += sizeof(inotify_event) + event->len;
            }
        }
        return m_opens.value(file);
    }

private:
    int m_fd;
    QHash<int, QString> m_watches;
    QHash<QString, int> m_opens;
};

} // namespace

class TestImporter : public QObject {
    Q_OBJECT
private slots:
    void init() { m_log = std::make_unique<DiveLogFolder>(); }
    void cleanup()
    {
        QVERIFY2(m_log->dialogs().unexpected.isEmpty(),
                 qPrintable(m_log->dialogs().unexpected.join(" | ")));
        QCOMPARE(m_log->dialogs().pending(), 0);
        m_log.reset();
    }

    void runOfThreeFiles();
    void noFilesDoesNothing();
    void byteWindows_data();
    void byteWindows();
    void fallbacks_data();
    void fallbacks();
    void refusals_data();
    void refusals();
    void durationBeyondTheLongRange_data();
    void durationBeyondTheLongRange();
    void stopDuringARun();
    void secondCallWhileRunning();
    void lowerFileCountEndsTheRun();
    void sameLastCharactersGetTheirOwnCopies();
    void writersStayOnTheFilesOwnDive();
    void twoRecordsInOneFileGiveTwoDives();
    void runOfCrsStartsOneDive_data();
    void runOfCrsStartsOneDive();
    void gasLineOfThreeValuesKeepsTheLoneCr();
    void importedDivesPassTheChecks();
    void diveThatCannotBeStoredIsDroppedWhole();
    void deletedNewestIdentifierIsIssuedAgain();
    void copiesNeverWriteThroughPlantedLinks_data();
    void copiesNeverWriteThroughPlantedLinks();
    void waitingFileKeepsItsCopy_data();
    void waitingFileKeepsItsCopy();
    void stoppedRunsFileIsStoredWithItsFirstCopy();
    void yieldsComeByTime();
    void storedFilesLeftInNewAreNotStoredAgain_data();
    void storedFilesLeftInNewAreNotStoredAgain();
    void listedGroupThatWasNotCommittedIsImportedOnce();
    void linkInNewGetsACopyOfItsOwnInOld();
    void earlierRefusedFileIsMovedAside_data();
    void earlierRefusedFileIsMovedAside();
    void listNamingOneFileManyTimesReadsItOnce_data();
    void listNamingOneFileManyTimesReadsItOnce();

private:
    // One run at local time `at`.
    void importAt(const QDateTime &at)
    {
        RecordingHost host;
        Importer importer(host);
        importer.setClock([at] { return at; });
        importer.run();
    }
    // Imports what waits in `new` with a fixed clock; returns the host's record.
    std::unique_ptr<RecordingHost> importAll(const std::function<void(Importer &, RecordingHost &)>
                                                 &duringYield = {},
                                             Importer **out = nullptr);
    std::unique_ptr<DiveLogFolder> m_log;
    std::unique_ptr<Importer> m_importer;
};

std::unique_ptr<RecordingHost>
TestImporter::importAll(const std::function<void(Importer &, RecordingHost &)> &duringYield,
                        Importer **out)
{
    auto host = std::make_unique<RecordingHost>();
    m_importer = std::make_unique<Importer>(*host);
    m_importer->setClock(fixedTime);
    // A yield at every chance, as the cases count them.
    m_importer->setYieldInterval(0);
    if (out)
        *out = m_importer.get();
    if (duringYield) {
        Importer *imp = m_importer.get();
        RecordingHost *h = host.get();
        host->onYield = [=] { duringYield(*imp, *h); };
    }
    m_importer->run();
    return host;
}

void TestImporter::runOfThreeFiles()
{
    const QByteArray one = soundData(), two = soundData("sound-dive-2.txt"),
                     three = soundData("sound-dive-3.txt");
    m_log->addNewFile("MyLatestDives1.txt", one);
    m_log->addNewFile("MyLatestDives2.txt", two);
    m_log->addNewFile("MyLatestDives3.txt", three);
    m_log->dialogs().expectBox(kDone);

    bool runningWhileScanning = false;
    auto host = importAll([&](Importer &, RecordingHost &) {
        runningWhileScanning = runningWhileScanning || app().ImportRunning;
    });

    QCOMPARE(host->currentFiles, (QList<int>{1, 2, 3}));
    QCOMPARE(host->totalFiles, 3);
    QCOMPARE(host->totalSize, 1 + one.size() + two.size() + three.size());
    QCOMPARE(host->calls, (QStringList{"begin", "start", "results", "end"}));
    QCOMPARE(m_log->dialogs().boxes.size(), 1);
    QCOMPARE(m_log->dialogs().boxes.first().text, kDone);
    QVERIFY(runningWhileScanning);
    QVERIFY(!app().ImportRunning);
    QCOMPARE(app().DiveFileCount, 3);
    QCOMPARE(m_importer->RunId(), QString("1FFCBDAE"));

    // new is empty, old and dbtxt hold byte-for-byte copies.
    QVERIFY(m_log->files("new").isEmpty());
    QCOMPARE(m_log->files("old"),
             (QStringList{"MyLatestDives1.txt", "MyLatestDives2.txt", "MyLatestDives3.txt"}));
    QCOMPARE(readFile(m_log->path("old/MyLatestDives2.txt")), two);
    QCOMPARE(m_log->files("dbtxt"), (QStringList{"1FFCBDAEMyLatestDives1.txt",
                                                 "1FFCBDAEMyLatestDives2.txt",
                                                 "1FFCBDAEMyLatestDives3.txt"}));
    QCOMPARE(readFile(m_log->path("dbtxt/1FFCBDAEMyLatestDives3.txt")), three);

    // The installed log's counter is Null: the first dive is D0000002.
    QCOMPARE(rows("SELECT DiveID FROM main ORDER BY DiveID"),
             (QList<QVariantList>{{"D0000002"}, {"D0000003"}, {"D0000004"}}));
    QCOMPARE(rows("SELECT serial_no FROM SERIALNO").first().first().toString(), QString("D0000004"));
    QCOMPARE(app().CurrentDiveID, QString("D0000004"));
    for (const QString &pair : expectedSoundMain()) {
        const QString field = pair.section('=', 0, 0), value = pair.section('=', 1);
        QCOMPARE(mainField("D0000002", field).toString(), value);
    }
    QCOMPARE(mainField("D0000003", "MaxDepth").toString(), QString("0018.4"));
    QCOMPARE(mainField("D0000004", "Interval").toString(), QString("5"));
    QCOMPARE(mainField("D0000004", "MaxDepth").toString(), QString("31"));

    QCOMPARE(rows("SELECT * FROM GAS WHERE diveid = 'D0000002'"),
             (QList<QVariantList>{{"D0000002", "0001", "79", "0", "567", "1\r"},
                                  {"D0000002", "0002", "68", "0", "337", "1\r"},
                                  {"D0000002", "0003", "37", "45", "677", "1\r"},
                                  {"D0000002", "0004", "50", "0", "180", "1\r"},
                                  {"D0000002", "0005", "0", "0", "60", "0\r"}}));
    const auto tissue = rows("SELECT * FROM tissue WHERE diveid = 'D0000002'");
    QCOMPARE(tissue.size(), 16);
    QCOMPARE(tissue.first(), (QVariantList{"D0000002", "0001", "140", "14\r"}));
    QCOMPARE(tissue.last(), (QVariantList{"D0000002", "0016", "295", "89\r"}));
    QCOMPARE(count("GAS"), 5 + 1 + 2);
    QCOMPARE(count("tissue"), 48);
}

void TestImporter::noFilesDoesNothing()
{
    app().DiveFileCount = 4;
    auto host = importAll();
    QCOMPARE(host->calls, (QStringList{"begin", "noFiles"}));
    QCOMPARE(app().DiveFileCount, 4);
    QVERIFY(m_log->dialogs().boxes.isEmpty());
    QCOMPARE(count("main"), 0);
}

void TestImporter::byteWindows_data()
{
    QTest::addColumn<QByteArray>("lines");   // what follows "ver= V3.1" CR LF
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("gasRows");        // whether the Gas line after them was still found

    const QVariant none;   // Null: never written
    QTest::newRow("version keeps its CR")
        << QByteArray("Recint=10\r\n SN=QK30001234567AB\r\n") << "Version" << QVariant("V3.1\r") << 1;
    QTest::newRow("recint 100") << QByteArray("Recint=100\r\n ") << "Interval" << QVariant("100") << 1;
    QTest::newRow("recint 100.5") << QByteArray("Recint=100.5\r\n ") << "Interval" << QVariant("10") << 1;
    QTest::newRow("recint 250") << QByteArray("Recint=250\r\n ") << "Interval" << QVariant("10") << 1;
    QTest::newRow("recint eats two bytes after its CR")
        << QByteArray("Recint=10\r\n") << "Interval" << QVariant("10") << 0;
    QTest::newRow("serial up to its first CR")
        << QByteArray("SN=QK30001234567AB\r\n") << "Username" << QVariant("QK30001234567AB\r") << 1;
    QTest::newRow("second CR among the 17 bytes writes again")
        << QByteArray("SN=QK3\r\n1234\r\n1234567\r\n") << "Suit" << QVariant("QK3\r\n1234\r") << 1;
    QTest::newRow("start") << QByteArray("Start     , 995278354\r\n") << "Startcode"
                           << QVariant("995278354") << 1;
    QTest::newRow("start 11 digits") << QByteArray("Start     , 12345678901\r\n") << "Startcode"
                                     << QVariant("12345678901") << 1;
    QTest::newRow("start 12 digits: no CR in the window")
        << QByteArray("Start     , 123456789012\r\n") << "Startcode" << none << 1;
    QTest::newRow("maxd four characters") << QByteArray("MaxD     , 12.5\r\n") << "MaxDepth"
                                          << QVariant("0012.5") << 1;
    QTest::newRow("maxd five characters") << QByteArray("MaxD     , 12345\r\n") << "MaxDepth"
                                          << QVariant("012345") << 1;
    QTest::newRow("maxd three characters") << QByteArray("MaxD     , 9.5\r\n") << "MaxDepth"
                                           << QVariant("9.5") << 1;
    QTest::newRow("maxd seven characters") << QByteArray("MaxD     , 1234567\r\n") << "MaxDepth"
                                           << QVariant("1234567") << 1;
    QTest::newRow("maxd letters dropped") << QByteArray("MaxD     , 45.1m\r\n") << "MaxDepth"
                                          << QVariant("0045.1") << 1;
    QTest::newRow("comma right after the keyword swallows the next keyword")
        << QByteArray("MaxD, 45.1\r\n") << "MaxDepth" << QVariant("0045.1") << 0;
    QTest::newRow("comma beyond the window: no value")
        << QByteArray("MaxD       , 45.1\r\n") << "MaxDepth" << none << 1;
    QTest::newRow("hp cylinder after a blank") << QByteArray("HPCylinder     , 2345\r\n")
                                               << "HPCylinder" << QVariant("2345") << 1;
    QTest::newRow("hp cylinder without the blank loses a digit")
        << QByteArray("HPCylinder     ,2345\r\n") << "HPCylinder" << QVariant("345\r") << 1;
    QTest::newRow("descend prob") << QByteArray("Descend prob     , 3\r\n") << "descend"
                                  << QVariant("3") << 1;
    QTest::newRow("descend alone reads into the next line")
        << QByteArray("Descend     , 3\r\n") << "descend" << QVariant("3") << 0;
    QTest::newRow("datmos") << QByteArray("DAtmos     , 1013\r\n") << "datmos" << QVariant("1013") << 1;
    QTest::newRow("dstack") << QByteArray("DStack     , 120\r\n") << "Dstack" << QVariant("120") << 1;
    QTest::newRow("dusage") << QByteArray("DUsage     , 35\r\n") << "Dusage" << QVariant("35") << 1;
    QTest::newRow("otu") << QByteArray("OTU     , 27\r\n") << "otu" << QVariant("27") << 1;
}

void TestImporter::byteWindows()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, field);
    QFETCH(QVariant, stored);
    QFETCH(int, gasRows);
    m_log->addNewFile("MyLatestDives1.txt",
                      framed("ver= V3.1\r\n" + lines + "Gas 0001, 79, 0, 567, 1\r\nProfile\r\nEnd"));
    m_log->dialogs().expectBox(kDone);
    importAll();
    const QVariant value = mainField("D0000002", field);
    QCOMPARE(value.isNull(), stored.isNull());
    if (!stored.isNull())
        QCOMPARE(value.toString(), stored.toString());
    QCOMPARE(count("GAS"), gasRows);
}

void TestImporter::fallbacks_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("expected");   // field=value
    QTest::newRow("recint first: version Null")
        << "recint-first.txt"
        << QStringList{"Version=Null", "Interval=10", "Startcode=995278354", "Duration=51:17"};
    QTest::newRow("no recint: interval 10")
        << "no-recint.txt" << QStringList{"Version=V3.1\r", "Interval=10", "Duration=51:17"};
    QTest::newRow("finish without start")
        << "no-start.txt"
        << QStringList{"Startcode=140000000", "startdate=Jun/07/1996 08:53:20",
                       "finisheddate=Jul/15/2023 11:03:51", "Duration=14254690:31",
                       "Interval=10"};
    QTest::newRow("maxd without start and finish")
        << "no-start-finish.txt"
        << QStringList{"Startcode=140000000", "startdate=Jun/07/1996 08:53:20", "Interval=10",
                       "finisheddate=Oct/01/1996 02:40:00", "Duration=166666:40",
                       "MaxDepth=0045.1"};
}

void TestImporter::fallbacks()
{
    QFETCH(QString, file);
    QFETCH(QStringList, expected);
    m_log->addNewDataFile("MyLatestDives1.txt", file);
    m_log->dialogs().expectBox(kDone);
    importAll();
    for (const QString &pair : expected)
        QCOMPARE(pair.section('=', 0, 0) + "=" + mainField("D0000002", pair.section('=', 0, 0)).toString(),
                 pair);
    // The rest of the file still arrives.
    QCOMPARE(count("GAS"), 1);
    QCOMPARE(count("tissue"), 16);
    QVERIFY(m_log->files("new").isEmpty());
}

// The Duration's minutes are a 32-bit whole number: a finish beyond them fails the writer and
// the field keeps what it held. Without a "Start" line the start is 140000000; the interval's
// line passes over the two bytes after its CR.
void TestImporter::durationBeyondTheLongRange_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QVariant>("duration");   // Null: never written
    QTest::newRow("most minutes")
        << framed("Recint=20\r\n Finish     ,128989018879\r\n") << QVariant("2147483647:59");
    QTest::newRow("one second more")
        << framed("Recint=20\r\n Finish     ,128989018880\r\n") << QVariant();
    // The fuzzer's file of 104 bytes: a finish beyond the calendar stays digits, so the digits
    // of the three lines add up (12, 24 and 36 digits); no duration fits.
    QTest::newRow("fuzzer: three finish lines")
        << framed("Recint=20\r\n Finish     ,999999999999\r\nFinish     ,999999999999\r\n"
                  "Finish   ,999999999999\r\n")
        << QVariant();
}

void TestImporter::durationBeyondTheLongRange()
{
    QFETCH(QByteArray, file);
    QFETCH(QVariant, duration);
    if (QTest::currentDataTag() == QLatin1String("fuzzer: three finish lines"))
        QCOMPARE(file.size(), 104);
    m_log->addNewFile("MyLatestDives1.txt", file);
    m_log->dialogs().expectBox(kDone);
    importAll();
    QCOMPARE(count("main"), 1);
    const QVariant stored = mainField("D0000002", "Duration");
    QCOMPARE(stored.isNull(), duration.isNull());
    if (!duration.isNull())
        QCOMPARE(stored.toString(), duration.toString());
    QCOMPARE(mainField("D0000002", "Interval").toString(), QStringLiteral("20"));
}

void TestImporter::refusals_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("mainRows");
    QTest::addColumn<int>("gasRows");
    QTest::addColumn<int>("tissueRows");
    QTest::newRow("no version or interval before start")
        << "version-missing.txt" << "Version or Interval not found !" << 0 << 0 << 0;
    QTest::newRow("gas line of six values")
        << "gas-six-values.txt" << "Errors Gas - Too many parameters  !" << 1 << 2 << 0;
    QTest::newRow("gas value of ten characters")
        << "gas-long-value.txt" << "Errors Gas - Too many parameters  !" << 1 << 2 << 0;
    QTest::newRow("tissue line of four values")
        << "tissue-four-values.txt" << "Errors Tissue - Too many parametre  !" << 1 << 2 << 2;
    QTest::newRow("tissue value of ten characters")
        << "tissue-long-value.txt" << "Errors Tissue - Too many parametre  !" << 1 << 2 << 2;
}

void TestImporter::refusals()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    QFETCH(int, mainRows);
    QFETCH(int, gasRows);
    QFETCH(int, tissueRows);
    m_log->addNewDataFile("MyLatestDives1.txt", "sound-dive.txt");
    m_log->addNewDataFile("MyLatestDives2.txt", file);
    m_log->addNewDataFile("MyLatestDives3.txt", "sound-dive-2.txt");
    m_log->dialogs().expectBox(message);
    auto host = importAll();

    QCOMPARE(m_log->dialogs().boxes.size(), 1);   // no "Dive(s) put into database."
    QCOMPARE(host->calls, (QStringList{"begin", "start", "end"}));
    QVERIFY(!app().ImportRunning);
    // The refused file went to corrupt; the later file waits in new; all three have copies.
    QCOMPARE(m_log->files("corrupt"), QStringList{"MyLatestDives2.txt"});
    QCOMPARE(readFile(m_log->path("corrupt/MyLatestDives2.txt")),
             readFile(testData("dives/" + file)));
    QCOMPARE(m_log->files("new"), QStringList{"MyLatestDives3.txt"});
    QCOMPARE(m_log->files("old").size(), 3);
    QCOMPARE(m_log->files("dbtxt").size(), 3);
    // The first dive is whole; the refused one keeps the rows before its bad line.
    QCOMPARE(count("main"), 1 + mainRows);
    QCOMPARE(rows("SELECT COUNT(*) FROM GAS WHERE diveid = 'D0000003'").first().first().toInt(), gasRows);
    QCOMPARE(rows("SELECT COUNT(*) FROM tissue WHERE diveid = 'D0000003'").first().first().toInt(),
             tissueRows);
    QCOMPARE(rows("SELECT COUNT(*) FROM GAS WHERE diveid = 'D0000002'").first().first().toInt(), 5);

    // The next run goes on with the file that waited.
    m_log->dialogs().expectBox(kDone);
    importAll();
    QVERIFY(m_log->files("new").isEmpty());
    QCOMPARE(count("main"), 2 + mainRows);
}

void TestImporter::stopDuringARun()
{
    for (int i = 1; i <= 4; ++i)
        m_log->addNewDataFile(QString("MyLatestDives%1.txt").arg(i), "sound-dive.txt");
    m_log->dialogs().expectBox(kDone);
    int yieldsInSecond = 0;
    auto host = importAll([&](Importer &imp, RecordingHost &h) {
        if (h.fileNumber == 2 && h.stopShown && ++yieldsInSecond == 20)
            imp.requestStop();
    });
    QCOMPARE(host->currentFiles, (QList<int>{1, 2}));
    // The second file was scanned to its end: its dive is whole.
    QCOMPARE(count("main"), 2);
    QCOMPARE(rows("SELECT COUNT(*) FROM tissue WHERE diveid = 'D0000003'").first().first().toInt(), 16);
    QCOMPARE(mainField("D0000003", "otu").toString(), QString("27"));
    QCOMPARE(m_log->files("new"), (QStringList{"MyLatestDives3.txt", "MyLatestDives4.txt"}));
    QCOMPARE(m_log->files("old").size(), 4);
    QCOMPARE(m_log->files("dbtxt").size(), 4);
    QCOMPARE(m_log->dialogs().boxes.size(), 1);
    QVERIFY(!app().ImportRunning);
}

void TestImporter::secondCallWhileRunning()
{
    m_log->addNewDataFile("MyLatestDives1.txt", "sound-dive.txt");
    m_log->dialogs().expectBox(kDone);
    bool called = false;
    QString runIdDuring;
    Importer *imp = nullptr;
    auto host = importAll(
        [&](Importer &importer, RecordingHost &) {
            if (called)
                return;
            called = true;
            importer.setClock([] { return QDateTime(QDate(2030, 1, 1), QTime(1, 2, 3)); });
            importer.run();
            runIdDuring = importer.RunId();
        },
        &imp);
    QVERIFY(called);
    QCOMPARE(runIdDuring, QString("1FFCBDAE"));
    QCOMPARE(host->calls, (QStringList{"begin", "start", "results", "end"}));
    QCOMPARE(count("main"), 1);
    QCOMPARE(m_log->dialogs().boxes.size(), 1);
}

void TestImporter::lowerFileCountEndsTheRun()
{
    m_log->addNewDataFile("MyLatestDives1.txt", "sound-dive.txt");
    m_log->addNewDataFile("MyLatestDives2.txt", "sound-dive-2.txt");
    auto host = importAll([](Importer &, RecordingHost &h) {
        if (h.fileNumber == 1)
            app().DiveFileCount = 1;   // the link window's download sets it meanwhile
    });
    QCOMPARE(count("main"), 1);
    QCOMPARE(m_log->files("new"), QStringList{"MyLatestDives2.txt"});
    QVERIFY(m_log->dialogs().boxes.isEmpty());
    QCOMPARE(host->calls.last(), QString("end"));
    QVERIFY(!app().ImportRunning);
}

void TestImporter::sameLastCharactersGetTheirOwnCopies()
{
    // Both names end in the same 20 characters; a copy of that name exists from an earlier run
    // in the same second.
    const QByteArray earlier = "an earlier dive's copy";
    QVERIFY(writeFile(m_log->path("dbtxt/1FFCBDAEMyLatestDives123.txt"), earlier));
    m_log->addNewDataFile("firstMyLatestDives123.txt", "sound-dive.txt");
    m_log->addNewDataFile("otherMyLatestDives123.txt", "sound-dive-2.txt");
    m_log->dialogs().expectBox(kDone);
    importAll();

    QCOMPARE(readFile(m_log->path("dbtxt/1FFCBDAEMyLatestDives123.txt")), earlier);
    const QString first = mainField("D0000002", "dbtxtname").toString();
    const QString other = mainField("D0000003", "dbtxtname").toString();
    QCOMPARE(first, QString("1FFCBDAEMyLatestDives123_2.txt"));
    QCOMPARE(other, QString("1FFCBDAEMyLatestDives123_3.txt"));
    QCOMPARE(readFile(m_log->path("dbtxt/" + first)), soundData());
    QCOMPARE(readFile(m_log->path("dbtxt/" + other)), soundData("sound-dive-2.txt"));
    QCOMPARE(mainField("D0000003", "Location").toString(), QString("otherMyLatestDives123.txt"));
}

void TestImporter::writersStayOnTheFilesOwnDive()
{
    m_log->addNewDataFile("MyLatestDives1.txt", "sound-dive.txt");
    m_log->dialogs().expectBox(kDone);
    importAll();
    const auto before = rows("SELECT * FROM main WHERE DiveID = 'D0000002'");

    // A file whose serial and pressure lines come before its "ver=" line, while the dive
    // list points CurrentDiveID at the earlier dive during every yield.
    m_log->addNewFile("MyLatestDives2.txt",
                      framed("SN=XXXXXXXXXXXXXXX\r\nDAtmos     , 999\r\nver= V3.2\r\nRecint=20\r\n "
                             "Start     , 995360405\r\nFinish     , 995362925\r\n"
                             "Gas 0001, 79, 0, 567, 1\r\nTissue 0001, 140, 14\r\nProfile\r\nEnd"));
    m_log->dialogs().expectBox(kDone);
    importAll([](Importer &, RecordingHost &) { app().CurrentDiveID = "D0000002"; });

    QCOMPARE(rows("SELECT * FROM main WHERE DiveID = 'D0000002'"), before);
    QCOMPARE(rows("SELECT COUNT(*) FROM GAS WHERE diveid = 'D0000002'").first().first().toInt(), 5);
    QCOMPARE(mainField("D0000003", "Version").toString(), QString("V3.2\r"));
    QCOMPARE(mainField("D0000003", "Interval").toString(), QString("20"));
    QCOMPARE(mainField("D0000003", "Startcode").toString(), QString("995360405"));
    QCOMPARE(mainField("D0000003", "Duration").toString(), QString("42:0"));
    // The lines met before the dive's row existed wrote nothing anywhere.
    QVERIFY(mainField("D0000003", "Username").isNull());
    QVERIFY(mainField("D0000003", "datmos").isNull());
    QCOMPARE(rows("SELECT * FROM GAS WHERE diveid = 'D0000003'").size(), 1);
    QCOMPARE(rows("SELECT * FROM tissue WHERE diveid = 'D0000003'").size(), 1);
}

void TestImporter::twoRecordsInOneFileGiveTwoDives()
{
    m_log->addNewFile("MyLatestDives1.txt",
                      framed("ver= V3.1\r\nRecint=10\r\n Start     , 995278354\r\n"
                             "Gas 0001, 79, 0, 567, 1\r\n"
                             "ver= V3.2\r\nRecint=20\r\n Start     , 995360405\r\n"
                             "Gas 0002, 68, 0, 337, 1\r\nProfile\r\nEnd"));
    m_log->dialogs().expectBox(kDone);
    importAll();
    QCOMPARE(rows("SELECT DiveID, Startcode, dbtxtname FROM main ORDER BY DiveID"),
             (QList<QVariantList>{{"D0000002", "995278354", "1FFCBDAEMyLatestDives1.txt"},
                                  {"D0000003", "995360405", "1FFCBDAEMyLatestDives1.txt"}}));
    QCOMPARE(mainField("D0000002", "Version").toString(), QString("V3.1\r"));
    QCOMPARE(mainField("D0000002", "Interval").toString(), QString("10"));
    // The version text runs on over the file's dives: the second keeps the first's line too.
    QCOMPARE(mainField("D0000003", "Version").toString(), QString("V3.1\r\n V3.2\r"));
    QCOMPARE(rows("SELECT diveid, Gastype FROM GAS ORDER BY diveid"),
             (QList<QVariantList>{{"D0000002", "0001"}, {"D0000003", "0002"}}));
}

void TestImporter::runOfCrsStartsOneDive_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("hpCylinder");
    QTest::addColumn<int>("gasRows");
    QTest::addColumn<int>("tissueRows");
    QTest::addColumn<bool>("wholeHeader");   // every header field of sound-dive.txt is stored

    const QByteArray rest = "Recint=10\r\n Start     , 995278354\r\nFinish     , 995281431\r\n"
                            "HPCylinder     , 2345\r\nGas 0001, 79, 0, 567, 1\r\nProfile\r\nEnd";
    QByteArray crCrLf = soundData();
    crCrLf.replace("\r\n", "\r\r\n");
    QTest::newRow("2,000 CRs after the version")
        << framed("ver= V3.1" + QByteArray(2000, '\r') + "\n" + rest) << "V3.1\r" << "2345" << 1 << 0
        << false;
    QTest::newRow("two CRs after the version")
        << framed("ver= V3.1\r\r\n" + rest) << "V3.1\r" << "2345" << 1 << 0 << false;
    QTest::newRow("CR CR LF line ends") << crCrLf << "V3.1\r" << "2345" << 5 << 16 << true;
    QTest::newRow("a run of CRs after the cylinder pressure")
        << framed("ver= V3.1\r\nRecint=10\r\n Start     , 995278354\r\nFinish     , 995281431\r\n"
                  "HPCylinder     , 2345" + QByteArray(50, '\r') + "\nGas 0001, 79, 0, 567, 1\r\n"
                  "Profile\r\nEnd")
        << "V3.1\r" << "2345" << 1 << 0 << false;
}

// A run of CRs in the version's window starts the file's dive once, at its first CR; the rest of
// the run stays in the version text and the window still reads past it, so the lines after it
// are found as before and go to that one dive. The cylinder pressure is written once the same way.
void TestImporter::runOfCrsStartsOneDive()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, version);
    QFETCH(QString, hpCylinder);
    QFETCH(int, gasRows);
    QFETCH(int, tissueRows);
    QFETCH(bool, wholeHeader);
    m_log->addNewFile("MyLatestDives1.txt", file);
    m_log->dialogs().expectBox(kDone);
    importAll();
    QCOMPARE(rows("SELECT DiveID, Version, Interval, Startcode, startdate, finisheddate, Duration, "
                  "HPCylinder, dbtxtname FROM main"),
             (QList<QVariantList>{{"D0000002", version, "10", "995278354", "Jul/15/2023 10:12:34",
                                   "Jul/15/2023 11:03:51", "51:17", hpCylinder,
                                   "1FFCBDAEMyLatestDives1.txt"}}));
    if (wholeHeader) {
        for (const QString &pair : expectedSoundMain())
            QVERIFY2(!mainField("D0000002", pair.section('=', 0, 0)).isNull(), qPrintable(pair));
    }
    QCOMPARE(count("GAS"), gasRows);
    QCOMPARE(count("tissue"), tissueRows);
    QVERIFY(m_log->files("new").isEmpty());
}

void TestImporter::gasLineOfThreeValuesKeepsTheLoneCr()
{
    // After a line of five values the fifth entry holds the CR; a later line of three values
    // leaves it there.
    m_log->addNewFile("MyLatestDives1.txt",
                      framed("ver= V3.1\r\nRecint=10\r\n Gas 0001, 79, 0, 567, 1\r\n"
                             "Gas 0002, 68, 5\r\nProfile\r\nEnd"));
    m_log->dialogs().expectBox(kDone);
    importAll();
    QCOMPARE(rows("SELECT Gastype, GasN2, GasHe, gasmod, Gasstat FROM GAS ORDER BY Gastype"),
             (QList<QVariantList>{{"0001", "79", "0", "567", "1\r"}, {"0002", "68", "5\r", "", "\r"}}));
}

void TestImporter::importedDivesPassTheChecks()
{
    m_log->addNewDataFile("MyLatestDives1.txt", "sound-dive.txt");
    m_log->addNewDataFile("MyLatestDives2.txt", "sound-dive-2.txt");
    m_log->addNewDataFile("MyLatestDives3.txt", "sound-dive-3.txt");
    m_log->addNewDataFile("MyLatestDives4.txt", "recint-first.txt");
    m_log->dialogs().expectBox(kDone);
    importAll();
    QCOMPARE(count("main"), 4);
    // The last value of each Gas and Tissue line ends with CR; the checks take it as a number.
    QVERIFY(mainField("D0000002", "Version").toString().endsWith('\r'));
    for (const QString id : {"D0000002", "D0000003", "D0000004", "D0000005"}) {
        QString faults = CheckDive(id);
        QVERIFY2(faults.isEmpty(), qPrintable(id + QString(":") + faults.replace('\r', " | ")));
    }
}

void TestImporter::diveThatCannotBeStoredIsDroppedWhole()
{
    // The log refuses the first file's rows: none of them may stay, the counter stays, the file
    // stays in new for a later run, and the run ends without claiming success.
    app().db().execute("CREATE TRIGGER refuse_first BEFORE INSERT ON GAS "
                       "WHEN NEW.Gasstat = '0' || char(13) BEGIN SELECT RAISE(ABORT, 'refused'); END");
    m_log->addNewDataFile("MyLatestDives1.txt", "sound-dive.txt");
    m_log->addNewDataFile("MyLatestDives2.txt", "sound-dive-2.txt");
    // The message ends with the dive log's own refusal: the trigger's text, the driver's and the
    // statement.
    m_log->dialogs().expectBox("The dive of MyLatestDives1.txt could not be stored in the database. "
                               "The file stays in the folder new. refused Unable to fetch row "
                               "[INSERT INTO GAS (diveid, Gastype, GasN2, GasHe, gasmod, Gasstat) "
                               "VALUES (?, ?, ?, ?, ?, ?)]");
    importAll();
    QCOMPARE(m_log->dialogs().boxes.size(), 1);
    QCOMPARE(m_log->files("new"), (QStringList{"MyLatestDives1.txt", "MyLatestDives2.txt"}));
    QCOMPARE(count("main"), 0);
    QCOMPARE(count("GAS"), 0);
    QCOMPARE(count("tissue"), 0);
    QVERIFY(rows("SELECT serial_no FROM SERIALNO").first().first().isNull());
    QVERIFY(!app().ImportRunning);

    // Once the log takes the dive again, the next run imports both files.
    app().db().execute("DROP TRIGGER refuse_first");
    m_log->dialogs().expectBox(kDone);
    importAll();
    QVERIFY(m_log->files("new").isEmpty());
    QCOMPARE(count("main"), 2);
}

void TestImporter::deletedNewestIdentifierIsIssuedAgain()
{
    for (int i = 1; i <= 3; ++i)
        m_log->addNewDataFile(QString("MyLatestDives%1.txt").arg(i), "sound-dive.txt");
    m_log->dialogs().expectBox(kDone);
    importAll();
    QCOMPARE(count("main"), 3);
    // The dive list deletes the newest dive and resynchronises the counter.
    app().CurrentDiveID = "D0000004";
    DeleteDiveRecords();
    UpdateSerialNo();
    QCOMPARE(rows("SELECT serial_no FROM SERIALNO").first().first().toString(), QString("D0000003"));

    m_log->addNewDataFile("MyLatestDives9.txt", "sound-dive-2.txt");
    m_log->dialogs().expectBox(kDone);
    importAll();
    QCOMPARE(mainField("D0000004", "Location").toString(), QString("MyLatestDives9.txt"));
    QCOMPARE(rows("SELECT COUNT(*) FROM GAS WHERE diveid = 'D0000004'").first().first().toInt(), 1);
}

void TestImporter::copiesNeverWriteThroughPlantedLinks_data()
{
    QTest::addColumn<QString>("dataFile");
    QTest::addColumn<QString>("link");            // planted in the program folder
    QTest::addColumn<bool>("targetExists");       // the file outside the link points at
    QTest::addColumn<QString>("box");
    QTest::newRow("old, to a file") << "sound-dive.txt" << "old/MyLatestDives1.txt" << true << kDone;
    QTest::newRow("old, to no file yet") << "sound-dive.txt" << "old/MyLatestDives1.txt" << false << kDone;
    QTest::newRow("dbtxt, to no file yet")
        << "sound-dive.txt" << "dbtxt/1FFCBDAEMyLatestDives1.txt" << false << kDone;
    QTest::newRow("corrupt, to a file") << "gas-six-values.txt" << "corrupt/MyLatestDives1.txt" << true
                                        << "Errors Gas - Too many parameters  !";
    QTest::newRow("corrupt, to no file yet") << "gas-six-values.txt" << "corrupt/MyLatestDives1.txt"
                                             << false << "Errors Gas - Too many parameters  !";
}

void TestImporter::copiesNeverWriteThroughPlantedLinks()
{
    QFETCH(QString, dataFile);
    QFETCH(QString, link);
    QFETCH(bool, targetExists);
    QFETCH(QString, box);
    QTemporaryDir outside;
    const QString victim = outside.filePath("victim.txt");
    if (targetExists)
        QVERIFY(writeFile(victim, "not the program's"));
    QVERIFY(QFile::link(victim, m_log->path(link)));
    m_log->addNewDataFile("MyLatestDives1.txt", dataFile);
    m_log->dialogs().expectBox(box);
    importAll();

    // The file outside is as it was (or still missing); the link was replaced by the copy.
    QCOMPARE(QFileInfo::exists(victim), targetExists);
    if (targetExists)
        QCOMPARE(readFile(victim), QByteArray("not the program's"));
    const QFileInfo copy(m_log->path(link));
    QVERIFY(!copy.isSymLink());
    QCOMPARE(readFile(copy.filePath()), soundData(dataFile));
    // No copy is left under a temporary name in any of the folders.
    for (const char *sub : {"old", "dbtxt", "corrupt", "new"}) {
        const QStringList hidden = QDir(m_log->path(sub)).entryList(QDir::Hidden | QDir::Files
                                                                    | QDir::System);
        for (const QString &name : hidden)
            QVERIFY2(!name.startsWith('.'), qPrintable(name));
    }
    if (link.startsWith("dbtxt"))
        QCOMPARE(mainField("D0000002", "dbtxtname").toString(), QString("1FFCBDAEMyLatestDives1.txt"));
}

void TestImporter::waitingFileKeepsItsCopy_data()
{
    QTest::addColumn<QByteArray>("change");       // appended to the waiting file after run 1
    QTest::addColumn<bool>("sameSizeOtherBytes");
    QTest::addColumn<int>("copiesAfterThreeRuns");
    QTest::newRow("unchanged") << QByteArray() << false << 1;
    QTest::newRow("grown") << QByteArray("more") << false << 3;
    QTest::newRow("same size, other bytes") << QByteArray() << true << 3;
}

void TestImporter::waitingFileKeepsItsCopy()
{
    QFETCH(QByteArray, change);
    QFETCH(bool, sameSizeOtherBytes);
    QFETCH(int, copiesAfterThreeRuns);
    // Every run imports a file of its own first and is stopped there, so the same file waits in
    // new run after run.
    const QString waiting = QStringLiteral("MyLatestDives1.txt");
    m_log->addNewDataFile(waiting, "sound-dive-2.txt");
    const QList<QDateTime> runs{fixedTime(), fixedTime().addSecs(3600), fixedTime().addDays(1)};
    for (int r = 0; r < runs.size(); ++r) {
        if (r > 0 && (!change.isEmpty() || sameSizeOtherBytes)) {
            QByteArray bytes = readFile(m_log->path("new/" + waiting));
            if (sameSizeOtherBytes)
                bytes[bytes.size() - 3] = bytes[bytes.size() - 3] == 'x' ? 'y' : 'x';
            else
                bytes += change;
            QVERIFY(writeFile(m_log->path("new/" + waiting), bytes));
        }
        m_log->addNewDataFile(QString("AStopped%1.txt").arg(r), "sound-dive.txt");
        m_log->dialogs().expectBox(kDone);
        RecordingHost host;
        Importer importer(host);
        importer.setYieldInterval(0);
        const QDateTime at = runs.at(r);
        importer.setClock([at] { return at; });
        host.onYield = [&] {
            if (host.fileNumber == 1)
                importer.requestStop();
        };
        importer.run();
        QCOMPARE(m_log->files("new"), QStringList{waiting});
    }
    QStringList copies = m_log->files("dbtxt");
    copies.removeIf([](const QString &name) { return name.contains("AStopped"); });
    QCOMPARE(copies.size(), copiesAfterThreeRuns);
    QVERIFY(copies.contains(QString("1FFCBDAEMyLatestDives1.txt")));
    // The third run's copy is named by its time, a day after the first's.
    QCOMPARE(copies.contains(QString("1FFE444EMyLatestDives1.txt")), copiesAfterThreeRuns == 3);
    // One copy holds the file as it is now.
    bool latestFound = false;
    for (const QString &c : copies)
        latestFound = latestFound || readFile(m_log->path("dbtxt/" + c)) == readFile(m_log->path("new/" + waiting));
    QVERIFY(latestFound);
    // The run that finally imports it stores the name of that copy.
    m_log->dialogs().expectBox(kDone);
    importAt(fixedTime().addDays(2));
    const QString stored = mainField("D0000005", "dbtxtname").toString();
    QVERIFY2(copies.contains(stored), qPrintable(stored));
    QCOMPARE(readFile(m_log->path("dbtxt/" + stored)), readFile(m_log->path("old/" + waiting)));
    QCOMPARE(m_log->files("dbtxt").size(), copies.size() + 3);
}

void TestImporter::stoppedRunsFileIsStoredWithItsFirstCopy()
{
    m_log->addNewDataFile("MyLatestDives1.txt", "sound-dive.txt");
    m_log->addNewDataFile("MyLatestDives2.txt", "sound-dive-2.txt");
    m_log->addNewDataFile("MyLatestDives3.txt", "sound-dive-3.txt");
    // Run 1 stops after its first file: two files wait, each with its copy of run 1.
    m_log->dialogs().expectBox(kDone);
    importAll([](Importer &imp, RecordingHost &h) {
        if (h.fileNumber == 1)
            imp.requestStop();
    });
    QCOMPARE(m_log->files("new"), (QStringList{"MyLatestDives2.txt", "MyLatestDives3.txt"}));
    // Run 2, a day later, stops again; run 3 imports the last file.
    for (int r = 2; r <= 3; ++r) {
        m_log->dialogs().expectBox(kDone);
        RecordingHost host;
        Importer importer(host);
        importer.setYieldInterval(0);
        importer.setClock([r] { return fixedTime().addDays(r); });
        host.onYield = [&] {
            if (r == 2 && host.fileNumber == 1)
                importer.requestStop();
        };
        importer.run();
    }
    QVERIFY(m_log->files("new").isEmpty());
    QCOMPARE(m_log->files("dbtxt"), (QStringList{"1FFCBDAEMyLatestDives1.txt", "1FFCBDAEMyLatestDives2.txt",
                                                 "1FFCBDAEMyLatestDives3.txt"}));
    // Each file's raw copy in old, made again by every run, holds its bytes; no run left a
    // temporary name behind.
    QCOMPARE(QDir(m_log->path("old")).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"MyLatestDives1.txt", "MyLatestDives2.txt", "MyLatestDives3.txt"}));
    QCOMPARE(readFile(m_log->path("old/MyLatestDives3.txt")), soundData("sound-dive-3.txt"));
    QCOMPARE(rows("SELECT DiveID, dbtxtname FROM main ORDER BY DiveID"),
             (QList<QVariantList>{{"D0000002", "1FFCBDAEMyLatestDives1.txt"},
                                  {"D0000003", "1FFCBDAEMyLatestDives2.txt"},
                                  {"D0000004", "1FFCBDAEMyLatestDives3.txt"}}));
    QCOMPARE(readFile(m_log->path("dbtxt/1FFCBDAEMyLatestDives3.txt")), soundData("sound-dive-3.txt"));
    // The stored copy is what the checks and the viewer read: the dive passes.
    QCOMPARE(CheckDive("D0000004"), QString());
}

void TestImporter::yieldsComeByTime()
{
    for (int i = 1; i <= 3; ++i)
        m_log->addNewDataFile(QString("MyLatestDives%1.txt").arg(i), "sound-dive.txt");
    m_log->dialogs().expectBox(kDone);
    RecordingHost host;
    Importer importer(host);
    importer.setClock(fixedTime);
    QElapsedTimer clock;
    clock.start();
    importer.run();
    const qint64 ms = clock.elapsed();
    // One yield before the first file, then one per interval of work at most: not one per scan
    // cycle (3,000 here). The scan reads what it read before.
    QVERIFY2(host.yields >= 1 && host.yields <= 1 + ms / Importer::DefaultYieldInterval,
             qPrintable(QString("%1 yields in %2 ms").arg(host.yields).arg(ms)));
    QCOMPARE(host.currentFiles, (QList<int>{1, 2, 3}));
    QCOMPARE(count("main"), 3);
    QCOMPARE(count("tissue"), 48);
    QCOMPARE(mainField("D0000004", "otu").toString(), QString("27"));
    QVERIFY(m_log->files("new").isEmpty());
}

void TestImporter::storedFilesLeftInNewAreNotStoredAgain_data()
{
    QTest::addColumn<bool>("changedSince");   // the second file was rewritten before the next run
    QTest::newRow("files as they were") << false;
    QTest::newRow("one file rewritten since") << true;
}

void TestImporter::storedFilesLeftInNewAreNotStoredAgain()
{
    QFETCH(bool, changedSince);
    const QStringList names{"MyLatestDives1.txt", "MyLatestDives2.txt", "MyLatestDives3.txt"};
    m_log->addNewDataFile(names.at(0), "sound-dive.txt");
    m_log->addNewDataFile(names.at(1), "sound-dive-2.txt");
    m_log->addNewDataFile(names.at(2), "sound-dive-3.txt");
    m_log->dialogs().expectBox(kDone);

    // The program ends between the commit of the files' rows and their removal from new: what
    // new holds at that moment is all that is left of it.
    QTemporaryDir left;
    int commits = 0;
    RecordingHost host;
    Importer importer(host);
    importer.setClock(fixedTime);
    importer.setAfterCommit([&] {
        ++commits;
        for (const QString &name : QDir(m_log->path("new")).entryList(QDir::Files | QDir::Hidden))
            QVERIFY(QFile::copy(m_log->path("new/" + name), left.filePath(name)));
    });
    importer.run();
    QCOMPARE(commits, 1);
    QCOMPARE(count("main"), 3);
    QVERIFY(QDir(m_log->path("new")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    const QStringList leftBehind = QDir(left.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(leftBehind.size(), names.size() + 1);   // the files and the group's list
    for (const QString &name : leftBehind)
        QVERIFY(QFile::copy(left.filePath(name), m_log->path("new/" + name)));
    if (changedSince)
        QVERIFY(writeFile(m_log->path("new/" + names.at(1)), soundData("sound-dive-3.txt")));

    // The next run stores none of them again; a file rewritten since is a new file.
    if (changedSince)
        m_log->dialogs().expectBox(kDone);
    auto next = importAll();
    QCOMPARE(next->calls, changedSince ? (QStringList{"begin", "start", "results", "end"})
                                       : (QStringList{"begin", "noFiles"}));
    QCOMPARE(rows("SELECT Location FROM main ORDER BY DiveID"),
             changedSince ? (QList<QVariantList>{{names.at(0)}, {names.at(1)}, {names.at(2)}, {names.at(1)}})
                          : (QList<QVariantList>{{names.at(0)}, {names.at(1)}, {names.at(2)}}));
    QCOMPARE(count("tissue"), changedSince ? 64 : 48);
    QVERIFY(QDir(m_log->path("new")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

void TestImporter::listedGroupThatWasNotCommittedIsImportedOnce()
{
    m_log->addNewDataFile("MyLatestDives1.txt", "sound-dive.txt");
    m_log->addNewDataFile("MyLatestDives2.txt", "sound-dive-2.txt");
    {
        // A second reader holds the log while the run commits: the commit waits for it and gives
        // up, after the group's list reached the disk. The files stay in new.
        QSqlDatabase reader = QSqlDatabase::addDatabase("QSQLITE", "reader");
        reader.setDatabaseName(m_log->path("rb.mdb"));
        QVERIFY(reader.open());
        QVERIFY(reader.transaction());
        QSqlQuery q(reader);
        QVERIFY(q.exec("SELECT COUNT(*) FROM main") && q.next());
        m_log->dialogs().expectBox("The dive of MyLatestDives1.txt could not be stored in the "
                                   "database. The file stays in the folder new. database is locked "
                                   "Unable to commit transaction");
        importAll();
        q.finish();
        reader.commit();
        reader.close();
    }
    QSqlDatabase::removeDatabase("reader");
    QCOMPARE(count("main"), 0);
    QCOMPARE(QDir(m_log->path("new")).entryList(QDir::Files | QDir::Hidden).size(), 3);

    // The next run finds the list of a group whose rows are not in the log: both files are
    // imported, once each.
    m_log->dialogs().expectBox(kDone);
    importAll();
    QCOMPARE(rows("SELECT DiveID, Location FROM main ORDER BY DiveID"),
             (QList<QVariantList>{{"D0000002", "MyLatestDives1.txt"}, {"D0000003", "MyLatestDives2.txt"}}));
    QVERIFY(QDir(m_log->path("new")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

void TestImporter::linkInNewGetsACopyOfItsOwnInOld()
{
    // A dive file in new that is a link to a file elsewhere: old gets a plain copy of the bytes,
    // not the link, so a later change of the file elsewhere does not reach old.
    QTemporaryDir outside;
    const QString target = outside.filePath("dive.txt");
    QVERIFY(writeFile(target, soundData()));
    QVERIFY(QFile::link(target, m_log->path("new/MyLatestDives1.txt")));
    m_log->addNewDataFile("MyLatestDives2.txt", "sound-dive-2.txt");
    m_log->dialogs().expectBox(kDone);
    importAll();
    QCOMPARE(count("main"), 2);
    QVERIFY(m_log->files("new").isEmpty());
    QVERIFY(QFileInfo::exists(target));
    const QFileInfo copy(m_log->path("old/MyLatestDives1.txt"));
    QVERIFY(copy.isFile() && !copy.isSymLink());
    QVERIFY(writeFile(target, "changed elsewhere"));
    QCOMPARE(readFile(copy.filePath()), soundData());
    QCOMPARE(readFile(m_log->path("old/MyLatestDives2.txt")), soundData("sound-dive-2.txt"));
}

void TestImporter::earlierRefusedFileIsMovedAside_data()
{
    QTest::addColumn<QByteArray>("earlier");       // in corrupt under the refused file's name
    QTest::addColumn<bool>("firstAsideTaken");     // a file set aside before holds the first free name
    QTest::addColumn<bool>("fromList");            // sent on by a later run from the stored list
    QTest::addColumn<QStringList>("corrupt");      // what corrupt holds afterwards
    const QByteArray other = "an earlier refused file";
    const QByteArray same = "the same file";
    const QString name = QStringLiteral("MyLatestDives2.txt");
    const QString first = name + ".earlier-1", second = name + ".earlier-2";
    QTest::newRow("refused in a run, an earlier file")
        << other << false << false << QStringList{name, first};
    QTest::newRow("refused in a run, the first free name taken")
        << other << true << false << QStringList{name, first, second};
    QTest::newRow("refused in a run, the same file there") << same << false << false << QStringList{name};
    QTest::newRow("sent on from the list, an earlier file")
        << other << false << true << QStringList{name, first};
    QTest::newRow("sent on from the list, the same file there")
        << same << false << true << QStringList{name};
}

// The file refused now takes its own name in corrupt, where the dive list's mail looks for it;
// an earlier, different file under that name is moved aside to the first free "NAME.earlier-N",
// never lost. One with the same bytes is kept once.
void TestImporter::earlierRefusedFileIsMovedAside()
{
    QFETCH(QByteArray, earlier);
    QFETCH(bool, firstAsideTaken);
    QFETCH(bool, fromList);
    QFETCH(QStringList, corrupt);
    const QString name = QStringLiteral("MyLatestDives2.txt");
    const QByteArray refused = soundData("gas-six-values.txt");
    if (earlier == "the same file")
        earlier = refused;
    const QString corruptFolder = m_log->path("corrupt");
    const QString refusedBox = QStringLiteral("Errors Gas - Too many parameters  !");
    m_log->addNewDataFile("MyLatestDives1.txt", "sound-dive.txt");
    m_log->addNewFile(name, refused);
    if (fromList) {
        // A run whose refused file could not reach corrupt (a plain file stands in its place):
        // the file's rows are stored and it stays in new, named in the stored list.
        QVERIFY(QDir(corruptFolder).removeRecursively());
        QVERIFY(writeFile(corruptFolder, "in the folder's place"));
        m_log->dialogs().expectBox(refusedBox);
        m_log->dialogs().expectBox(QString("The dive of %1 was put into the database, but the file "
                                           "could not be moved to the folder corrupt. Path/File "
                                           "access error: %2/%1 Not a directory\nIt stays in the "
                                           "folder new and will not be stored again.")
                                       .arg(name, corruptFolder));
        importAll();
        QCOMPARE(m_log->files("new"), QStringList{name});
        QVERIFY(QFile::remove(corruptFolder));
        QVERIFY(QDir().mkpath(corruptFolder));
    } else {
        m_log->dialogs().expectBox(refusedBox);
    }
    QVERIFY(writeFile(corruptFolder + "/" + name, earlier));
    if (firstAsideTaken)
        QVERIFY(writeFile(corruptFolder + "/" + name + ".earlier-1", "set aside before"));
    // The run that refuses it, or the next one, which sends it on quietly.
    importAll();

    QVERIFY(m_log->files("new").isEmpty());
    QCOMPARE(m_log->files("corrupt"), corrupt);
    QCOMPARE(readFile(corruptFolder + "/" + name), refused);
    if (corrupt.size() > 1)
        QCOMPARE(readFile(corruptFolder + "/" + corrupt.last()), earlier);
    if (firstAsideTaken)
        QCOMPARE(readFile(corruptFolder + "/" + name + ".earlier-1"), QByteArray("set aside before"));
    QCOMPARE(rows("SELECT Location FROM main ORDER BY DiveID"),
             (QList<QVariantList>{{"MyLatestDives1.txt"}, {name}}));
}

void TestImporter::listNamingOneFileManyTimesReadsItOnce_data()
{
    QTest::addColumn<bool>("toCorrupt");
    QTest::newRow("stored file") << false;
    QTest::newRow("stored file marked corrupt") << true;
}

// A stored list that names one stored file 200 times: the file and its copy are read once, and
// the file is sent on once.
void TestImporter::listNamingOneFileManyTimesReadsItOnce()
{
    QFETCH(bool, toCorrupt);
    const QByteArray dive = soundData();
    m_log->addNewFile("victim.txt", dive);
    QVERIFY(writeFile(m_log->path("dbtxt/1FFCBDAEvictim.txt"), dive));
    app().db().execute("INSERT INTO main (DiveID, Location, dbtxtname) VALUES "
                       "('D0000900', 'victim.txt', '1FFCBDAEvictim.txt')");
    QJsonArray list;
    for (int i = 0; i < 200; ++i)
        list.append(QJsonObject{{"name", "victim.txt"},
                                {"dbtxtname", "1FFCBDAEvictim.txt"},
                                {"ids", QJsonArray{"D0000900"}},
                                {"corrupt", toCorrupt}});
    QVERIFY(writeFile(m_log->path("new/.marlune-stored"), QJsonDocument(list).toJson()));
    OpenCount watch({m_log->path("new"), m_log->path("dbtxt")});
    QVERIFY(watch.valid());

    auto host = importAll();
    QCOMPARE(host->calls, (QStringList{"begin", "noFiles"}));
    // Read once to hold it against its copy, and once more to copy it to corrupt.
    QCOMPARE(watch.opens("new/victim.txt"), toCorrupt ? 2 : 1);
    QCOMPARE(watch.opens("dbtxt/1FFCBDAEvictim.txt"), 1);
    // Sent on once; the list is gone with it.
    QVERIFY(QDir(m_log->path("new")).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
    QCOMPARE(m_log->files("corrupt"), toCorrupt ? QStringList{"victim.txt"} : QStringList());
    if (toCorrupt)
        QCOMPARE(readFile(m_log->path("corrupt/victim.txt")), dive);
    QCOMPARE(count("main"), 1);
}

QTEST_MAIN(TestImporter)
#include "tst_importer.moc"
