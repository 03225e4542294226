// The viewer's exports and hand-offs: the dive record CSV, the DAN DL7 file (against a golden
// file written by hand, and that file against the format's rules), the save dialogs' cancel, a
// write that fails, printing, the spreadsheet switch, the hidden channel item, the passing
// on to the dive list and the details window, and the pictures that repeat the commands.

#include "common/AppState.h"
#include "divelog/DetailsWindow.h"
#include "platform/Controls.h"
#include "platform/Grid.h"
#include "platform/Database.h"
#include "platform/Helpers.h"
#include "platform/WindowRegistry.h"
#include "store/StoreFixture.h"
#include "support/Fixture.h"
#include "support/ModalScript.h"
#include "viewer/DanExport.h"
#include "viewer/ProfileReader.h"
#include "viewer/RecordCsv.h"
#include "viewer/Capture.h"
#include "viewer/ViewerExports.h"
#include "viewer/ViewerState.h"
#include "viewer/ViewerWindow.h"

#include <QAction>
#include <QPushButton>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>

using namespace marlune;

namespace {

// The PDF file the next confirmed printer dialog prints to.
QString printFile;

// The record CSV header has 35 names, which recordCsvFile counts. Each data line has 35 commas,
// one more than the header's 34, because it ends with a comma after the eighth T-stick value.
const QString kHeader = QStringLiteral(
    "Dive ID,Record ID,Depth,Gas,PPO2,Temp,Stk Tm,Bat2V,Bat1V,HPDil,HPO2,PPO2a,PPO2b,PPO2c,"
    "SetPoint,Ceiling,Alarm1,Alarm2,Alarm3,Alarm4,Alarm5,Alarm6,Alarm7,Alarm8,Alarm9,Alarm10,"
    "Alarm11,T-stick1,T-stick2,T-stick3,T-stick4,T-stick5,T-stick6,T-stick7,T-stick8");

// Sample 2 of the rich test dive (position 5): 12 m, gas 1, PPO2 1.30, T20, ceiling C3,
// battery 1 3.11, cylinders 199 and 189 bar, cells 1.20 to 1.22, set point 1.30, two alarms.
const QString kMetricLine = QStringLiteral(
    "D0000012,5,12,1,1.30,20,,0,3.11,199,189,1.20,1.21,1.22,1.30,3,PREDIVE,LOW BATT,,,,,,,,,,"
    "0,0,0,0,0,0,0,0,");
// The same sample written in feet. The temperature 20 becomes 68 (20 × 9/5 + 32), while the dive
// id, position, gas, PPO2, battery, cell and set point fields stay as in the metric line.
const QString kFeetLine = QStringLiteral(
    "D0000012,5,38.5,1,1.30,68,,0,3.11,2925,2778,1.20,1.21,1.22,1.30,9.6,PREDIVE,LOW BATT,,,,,,,,,,"
    "0,0,0,0,0,0,0,0,");

// Reads the rich test dive through the real profile reader. `feet` makes the reader fill the
// channels in feet, so one source file gives both unit variants that the CSV and DL7 tests check.
ProfileChannels richDive(bool feet)
{
    ProfileChannels ch;
    ProfileReadOptions options;
    options.feet = feet;
    readProfile(test::readFile(test::testData(QStringLiteral("viewer/rich-dive.txt"))), ch,
                options);
    return ch;
}

// The small dive of the golden file: eight samples at positions 4 to 11.
ProfileChannels smallDive()
{
    struct Sample {
        // Values of one sample in metres and degrees Celsius, kept as floats like the channels.
        float depth, gas, ppo2, temp;
    };
    const Sample samples[] = {{1.5f, 0, 0.21f, 18},  {3.0f, 0, 0, 17},      {3.05f, 1, 1.3f, 16},
                              {2.9f, 1, 1.28f, 16},  {1.23f, 2, 1.2f, 17},  {1.23f, 2, 1.2f, 17},
                              {0.5f, 0, 0.5f, 18},   {0.0f, 5, 0.21f, 18}};
    ProfileChannels ch;
    // The samples start at position 4, as the exports expect: the record CSV's first line is
    // position 4. After eight samples the loop leaves p at 12, so samplecount becomes 11, the last
    // position filled.
    int p = 4;
    for (const Sample &s : samples) {
        ch.set(DepthMetres, p, s.depth);
        // The plotting channel holds the depth negated, e.g. 1.5 m is stored as -1.5.
        ch.set(DepthPlot, p, -s.depth);
        ch.set(GasNumber, p, s.gas);
        ch.set(Ppo2, p, s.ppo2);
        ch.set(WaterTemp, p, s.temp);
        ++p;
    }
    ch.samplecount = p - 1;
    return ch;
}

// A fixed clock for the DAN exports. It keeps the time stamps in the written file the same on
// every run, so the golden file can be compared byte for byte.
const QDateTime kExportTime(QDate(2026, 12, 14), QTime(15, 0, 0));

// Inserts the small dive's main row and three gas rows. `start` lets dl7StartNotADate store a
// start text that is not a date. The N2/He pairs 79/0, 68/0 and 44/35 are the ones the gas-code
// rows of dl7Texts turn into 1, 2.32 and 6.210440.
void insertSmallDive(const QString &start = QStringLiteral("Mar/05/2009 14:07:09"))
{
    Database &db = app().db();
    db.execute(QStringLiteral("INSERT INTO main (DiveID, startdate, finisheddate, MaxDepth, "
                              "Interval, Location) VALUES (?, ?, ?, ?, ?, ?)"),
               {QStringLiteral("D0000012"), start, QStringLiteral("Mar/05/2009 14:08:19"),
                QStringLiteral("3.05"), QStringLiteral("10"), QStringLiteral("DIVE0012.txt")});
    const int gases[3][2] = {{79, 0}, {68, 0}, {44, 35}};
    for (const auto &g : gases)
        db.execute(QStringLiteral("INSERT INTO GAS (diveid, Gastype, GasN2, GasHe, gasmod, "
                                  "Gasstat) VALUES (?, ?, ?, ?, ?, ?)"),
                   {QStringLiteral("D0000012"), QStringLiteral("1"), QString::number(g[0]),
                    QString::number(g[1]), QStringLiteral("660"), QStringLiteral("1")});
}

void setStoredUnits(const QString &word)
{
    // Writes the stored units word into every Display row. recordCsvFile uses this to see which
    // word the export follows when the viewer passes none.
    app().db().execute(QStringLiteral("UPDATE Display SET display = ?"), {word});
}

QStringList lines(const QByteArray &file)
{
    // The file is split at CR LF only, so a bare LF stays inside a line. E.g. "A\r\nB\r\n" gives
    // A, B and an empty piece, and the next step drops the empty piece.
    QStringList l = QString::fromLatin1(file).split(QStringLiteral("\r\n"));
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

// The DL7 rules a reader relies on; the first rule broken, or empty.
QString dl7Fault(const QByteArray &file)
{
    // Checked first, because lines() would hide a missing final CR LF: it only drops a trailing
    // empty piece.
    if (!file.endsWith("\r\n"))
        return QStringLiteral("the last line has no CR LF");
    // Removing every CR LF pair leaves any bare LF or CR behind. E.g. "A\nB\r\n" becomes "A\nB",
    // which still holds an LF, so that line fails.
    if (QByteArray(file).replace("\r\n", "").contains('\n')
        || QByteArray(file).replace("\r\n", "").contains('\r'))
        return QStringLiteral("a line does not end with CR LF");
    const QStringList l = lines(file);
    // Seven lines is the frame with no samples: FSH, ZRH, ZAR{}, ZDH, ZDP{, ZDP} and ZDT, as
    // dl7UnknownValues writes for a dive without samples.
    if (l.size() < 7)
        return QStringLiteral("too few lines");

    // A stamp is exactly fourteen digits, and `whole` is an optionally negative integer. `number`
    // allows a decimal part; `elapsed` demands one, so "1" is refused where "1.0" passes.
    const QRegularExpression stamp(QStringLiteral("^\\d{14}$"));
    const QRegularExpression whole(QStringLiteral("^-?\\d+$"));
    const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    const QRegularExpression elapsed(QStringLiteral("^\\d+\\.\\d+$"));
    // Gas codes: air is 1, nitrox is 2 with two digits, and mixes are 6.<O2>0<N2>0, e.g. 6.210440
    // for 21 % oxygen and 44 % nitrogen.
    const QRegularExpression gasCode(QStringLiteral("^(1|2\\.\\d\\d|6\\.\\d\\d0\\d\\d0)$"));
    // Every DL7 line ends with the separator, so splitting leaves an empty last field, which the
    // checks below require. E.g. "|0.5|24||1.25|T|F||19|" splits into ten fields, with the first
    // and last empty.
    const auto fields = [](const QString &line) {
        QStringList f = line.split(QLatin1Char('|'));
        return f;
    };
    // Two double quotes are how the file writes an unknown value; several fields accept this in
    // place of a number.
    const auto isNull = [](const QString &v) { return v == QLatin1String("\"\""); };

    // Segment order: FSH, ZRH, ZAR{}, ZDH, ZDP{, profile lines, ZDP}, ZDT.
    QStringList f = fields(l[0]);
    // FSH: six fields, the separator set as its second field, a fourteen-digit stamp in the fifth
    // and an empty last field.
    if (f.size() != 6 || f[0] != QLatin1String("FSH") || f[1] != QLatin1String("^~<>{}")
        || !stamp.match(f[4]).hasMatch() || !f[5].isEmpty())
        return QStringLiteral("FSH: ") + l[0];
    f = fields(l[1]);
    // ZRH: ten fields, with the unit words MSWG, ThM and C in fields 4 to 6;
    // dl7GoldenFollowsTheRules swaps two of them to prove the check bites.
    if (f.size() != 10 || f[0] != QLatin1String("ZRH") || f[4] != QLatin1String("MSWG")
        || f[5] != QLatin1String("ThM") || f[6] != QLatin1String("C") || !f[9].isEmpty())
        return QStringLiteral("ZRH: ") + l[1];
    if (l[2] != QLatin1String("ZAR{}"))
        return QStringLiteral("ZAR: ") + l[2];
    f = fields(l[3]);
    // ZDH: two whole numbers (the second is the dive number, so a letter in it fails), I, the
    // sample interval as Q<seconds>S, a stamp, then a whole temperature or unknown.
    if (f.size() != 8 || f[0] != QLatin1String("ZDH") || !whole.match(f[1]).hasMatch()
        || !whole.match(f[2]).hasMatch() || f[3] != QLatin1String("I")
        || !QRegularExpression(QStringLiteral("^Q\\d+S$")).match(f[4]).hasMatch()
        || !stamp.match(f[5]).hasMatch() || !(isNull(f[6]) || whole.match(f[6]).hasMatch())
        || !f[7].isEmpty())
        return QStringLiteral("ZDH: ") + l[3];
    if (l[4] != QLatin1String("ZDP{"))
        return QStringLiteral("ZDP{: ") + l[4];
    // The closing ZDP} must be the second-to-last line, so a file cut before its trailer fails
    // here even if it ends in CR LF.
    if (l[l.size() - 2] != QLatin1String("ZDP}"))
        return QStringLiteral("ZDP}: ") + l[l.size() - 2];
    // Profile lines lie between ZDP{ (l[4]) and ZDP} (second from the end). With no samples the
    // loop does not run.
    for (int i = 5; i < l.size() - 2; ++i) {
        f = fields(l[i]);
        // Fields: an empty lead, elapsed minutes with a decimal point, depth, gas code or empty,
        // PPO2 or empty, the ascent flag T or F, an F, an empty field, a whole temperature or
        // unknown, and an empty tail.
        const bool ok = f.size() == 10 && f[0].isEmpty() && f[9].isEmpty()
                        && elapsed.match(f[1]).hasMatch() && number.match(f[2]).hasMatch()
                        && (f[3].isEmpty() || gasCode.match(f[3]).hasMatch())
                        && (f[4].isEmpty() || number.match(f[4]).hasMatch())
                        && (f[5] == QLatin1String("T") || f[5] == QLatin1String("F"))
                        && f[6] == QLatin1String("F") && f[7].isEmpty()
                        && (isNull(f[8]) || whole.match(f[8]).hasMatch());
        if (!ok)
            return QStringLiteral("profile line: ") + l[i];
        // The first profile line must be at time 0.0 and name a gas; emptying that gas is the
        // noGas case of dl7GoldenFollowsTheRules.
        if (i == 5 && (f[1] != QLatin1String("0.0") || f[3].isEmpty()))
            return QStringLiteral("the first profile line is not at 0.0 with a gas: ") + l[i];
    }
    f = fields(l.last());
    // ZDT: seven fields, two whole numbers, then the maximum depth, the exit stamp and the lowest
    // temperature, each of the last three allowed to be unknown, and an empty tail.
    if (f.size() != 7 || f[0] != QLatin1String("ZDT") || !whole.match(f[1]).hasMatch()
        || !whole.match(f[2]).hasMatch() || !(isNull(f[3]) || number.match(f[3]).hasMatch())
        || !(isNull(f[4]) || stamp.match(f[4]).hasMatch())
        || !(isNull(f[5]) || whole.match(f[5]).hasMatch()) || !f[6].isEmpty())
        return QStringLiteral("ZDT: ") + l.last();
    return QString();
}

// Every file in `folder` (hidden ones too).
QStringList filesIn(const QString &folder)
{
    // Gives names only, in QDir's default order, so two listings taken before and after an action
    // compare directly to show that nothing was added or removed.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Imports the viewer's test dive (or `dive`) into `log` and opens the viewer on it; its location
// is "MyDive.txt". The start-up sets the feature flag to 1.
ViewerWindow *openImportedDive(test::DiveLogFolder &log, int featureFlag = 1,
                               const QByteArray &dive = QByteArray())
{
    // The capture window must be registered before the viewer can load. The import's confirmation
    // box is queued before the importer runs, so it is not counted as unexpected.
    registerForm<CaptureWindow>();
    log.addNewFile(QStringLiteral("MyDive.txt"),
                   dive.isEmpty()
                       ? test::readFile(test::testData(QStringLiteral("viewer/viewer-dive.txt")))
                       : dive);
    log.dialogs().expectBox(QStringLiteral("Dive(s) put into database."));
    test::RecordingHost host;
    Importer importer(host);
    // A fixed clock makes the imported records the same on every run.
    importer.setClock(test::fixedTime);
    importer.run();
    // Set after the import and before the viewer is shown, because the viewer's loading reads the
    // feature flag to decide which commands it offers (see loadingOffersTheCommands).
    app().CurrentSystemID = QStringLiteral("QK3");
    app().FeatureFlag = featureFlag;
    showForm<ViewerWindow>();
    // showForm<ViewerWindow> loads the viewer under the registry name "rbinterface", so the cast
    // holds; the pointer is null if loading failed, which callers check.
    return static_cast<ViewerWindow *>(
        WindowRegistry::instance().loadedForm(QStringLiteral("rbinterface")));
}

// The viewer's DAN item with `name` chosen in its dialog: the file written.
QByteArray exportDl7(test::DiveLogFolder &log, ViewerWindow *w, const QString &name)
{
    const QString zxu = log.path(name);
    // The dialog's answer has to be queued before the item is triggered, because the export asks
    // for its path while the item runs. No box is queued, since a DAN export that succeeds shows
    // none.
    log.dialogs().expectFile(zxu);
    w->findChild<QAction *>(QStringLiteral("mnudivedan"))->trigger();
    return test::readFile(zxu);
}

QSize jpegSize(const test::DiveLogFolder &log, const QString &name)
{
    // Reads the picture the program left in the log's jpg folder. A missing file gives a null
    // image, whose size fails the tests' 800 × 600 comparison.
    return QImage(log.path(QStringLiteral("jpg/") + name)).size();
}

// The viewer shown on the small dive of a fresh log. The small dive has no text file: the
// viewer's loading says so.
WindowRegistry &showSmallDiveViewer(test::ProgramFolder &folder)
{
    app().openDiveLog();
    insertSmallDive();
    // The viewer loads the dive named by CurrentDiveID, so this must be set before it is shown.
    app().CurrentDiveID = QStringLiteral("D0000012");
    // Queued before showing, because the small dive's location names no existing text file and the
    // loading reports it.
    folder.dialogs().expectBox(QStringLiteral("bad file - delete record and try another"));
    WindowRegistry &w = WindowRegistry::instance();
    w.show(QStringLiteral("rbinterface"));
    return w;
}

} // namespace

// QTest runs each private slot as a test in the order declared. A slot ending in _data fills rows
// for the slot of the same name, which reads them with QFETCH.
class TestExports : public QObject {
    Q_OBJECT
private slots:
    void recordCsvFile_data();
    void recordCsvFile();
    void recordCsvLines_data();
    void recordCsvLines();
    void recordCsvEmptyAndTrimmed();

    void dl7Golden();
    void dl7GoldenFollowsTheRules();
    void dl7RichDiveFollowsTheRules();
    void dl7Texts_data();
    void dl7Texts();
    void dl7Ascent_data();
    void dl7Ascent();
    void dl7UnknownValues();
    void dl7FromFeetChannels();
    void dl7TemperatureWithinTheLongRange_data();
    void dl7TemperatureWithinTheLongRange();
    void dl7TemperatureBeyondTheLongRangeFromTheViewer();
    void dl7LongDiveTimesKeepRising();

    void cancelWritesNothing_data();
    void cancelWritesNothing();
    void bareNameGetsTheFiltersExtension_data();
    void bareNameGetsTheFiltersExtension();
    void writeFailureLeavesNoFile_data();
    void writeFailureLeavesNoFile();
    void dl7StartNotADate();

    void printWindow();
    void printWindowCancelled();
    void printWindowFails();
    void printGrid();
    void printSpreadsheetDialogCancelled();
    void spreadsheetSwitch();
    void hiddenChannelItem();

    void diveListHandOff();
    void detailsHandOff();
    void gasAndTissueClose();

    void viewerCommands();
    void loadingOffersTheCommands_data();
    void loadingOffersTheCommands();
    void pictureAliases_data();
    void pictureAliases();
    void exportsKeepTheLoadedUnits_data();
    void exportsKeepTheLoadedUnits();
    void detailsFromTheViewer();
    void scrSaveMenu();
};

// ---- Dive record CSV ----

void TestExports::recordCsvFile_data()
{
    // The viewer's units word, when given, decides the file's units over the stored Display word;
    // when it is empty, the stored word decides. The channels' own units never decide: the last
    // two rows read channels in one unit and expect the other's line.
    QTest::addColumn<QString>("viewerUnits");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("channelsFeet");
    QTest::addColumn<QString>("expectedLine");
    QTest::newRow("viewer metre") << "metre" << "Feet" << false << kMetricLine;
    QTest::newRow("viewer Feet") << "Feet" << "metre" << true << kFeetLine;
    QTest::newRow("stored Feet") << "" << "Feet" << true << kFeetLine;
    QTest::newRow("stored metre") << "" << "metre" << false << kMetricLine;
    QTest::newRow("feet channels, metre file") << "metre" << "metre" << true << kMetricLine;
    QTest::newRow("metre channels, feet file") << "Feet" << "Feet" << false << kFeetLine;
}

void TestExports::recordCsvFile()
{
    QFETCH(QString, viewerUnits);
    QFETCH(QString, stored);
    QFETCH(bool, channelsFeet);
    QFETCH(QString, expectedLine);
    test::ProgramFolder folder;
    app().openDiveLog();
    setStoredUnits(stored);
    // The shared word is metre, yet the stored-Feet row expects feet, so the export must read the
    // stored word and not this one; the final check shows it leaves the shared word untouched.
    app().DisplayUnits = QStringLiteral("metre");

    const ProfileChannels ch = richDive(channelsFeet);
    const QString path = folder.file(QStringLiteral("record.csv"));
    folder.dialogs().expectFile(path);
    folder.dialogs().expectBox(QStringLiteral("Dive Record save as file ") + path);
    // The source is given as channels, whether they hold feet, the dive id and the viewer's units
    // word, in that order; the same order recurs in every ExportSource below.
    ExportDiveRecordCsv({ch, channelsFeet, QStringLiteral("D0000012"), viewerUnits});

    QCOMPARE(folder.dialogs().fileDialogs.size(), 1);
    QCOMPARE(folder.dialogs().fileDialogs.first().filter,
             QStringLiteral("Text Files (*.csv)|*.csv|All Files (*.*)|*.*"));
    // Unlike DAN, the CSV export confirms a successful save with a box naming the path.
    QCOMPARE(folder.dialogs().boxes.last().text, QStringLiteral("Dive Record save as file ") + path);
    const QStringList l = lines(test::readFile(path));
    // Header, then positions 4 to 7 (the dive's four samples).
    QCOMPARE(l.size(), 5);
    QCOMPARE(l[0], kHeader);
    QCOMPARE(l[0].split(QLatin1Char(',')).size(), 35);
    // l[2] is position 5, the sample that kMetricLine and kFeetLine spell out.
    QCOMPARE(l[2], expectedLine);
    for (int i = 1; i < l.size(); ++i) {
        QVERIFY(l[i].startsWith(QStringLiteral("D0000012,%1,").arg(i + 3)));
        QCOMPARE(l[i].count(QLatin1Char(',')), 35);
    }
    // Checked on the raw bytes, because lines() would hide a missing final CR LF.
    QVERIFY(test::readFile(path).endsWith("\r\n"));
    // The shared units word stays as it was.
    QCOMPARE(app().DisplayUnits, QStringLiteral("metre"));
}

void TestExports::recordCsvLines_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("feet");
    QTest::addColumn<QString>("expected");
    // Position 4: ceiling C0 and no alarms; battery 2 of position 7 comes from C450 in field 8.
    QTest::newRow("first sample metric") << 4 << false
        << "D1,4,0,0,0.21,18,,0,3.12,200,190,0.45,0.46,0.47,0.70,0,,,,,,,,,,,,0,0,0,0,0,0,0,0,";
    QTest::newRow("thermistors feet") << 6 << true
        << "D1,6,96.3,1,1.28,66,,0,3.1,2911,2764,1.19,1.18,1.17,1.30,0,,,,,,,,,,,,10,11,0,0,0,0,0,0,";
    QTest::newRow("battery 2 and one alarm") << 7 << false
        << "D1,7,24,2,1.25,19,,4.5,0,197,187,1.18,1.17,1.16,1.30,0,CO2 HIGH,,,,,,,,,,,20,21,0,0,0,0,0,0,";
}

void TestExports::recordCsvLines()
{
    QFETCH(int, position);
    QFETCH(bool, feet);
    QFETCH(QString, expected);
    const ProfileChannels ch = richDive(false);
    // The channels are read in metres (the first false); `feet` picks the units of the line, e.g.
    // 96.3 for the depth at position 6 in the feet row.
    QCOMPARE(recordCsvLine(recordFields(ch, false, QStringLiteral("D1"), position, feet), feet),
             expected);
}

void TestExports::recordCsvEmptyAndTrimmed()
{
    // A dive without an identifier gives an empty first field; blanks before it go.
    const ProfileChannels ch = richDive(false);
    // An empty identifier still leaves its separator, so the line starts with a comma; leading
    // blanks of " D7" are trimmed below.
    QVERIFY(recordCsvLine(recordFields(ch, false, QString(), 4, false), false).startsWith(",4,0,"));
    QVERIFY(recordCsvLine(recordFields(ch, false, QStringLiteral("  D7"), 4, false), false)
                .startsWith("D7,4,0,"));
    // The header is the same whatever the units.
    QCOMPARE(recordCsv(ch, false, QStringLiteral("D1"), true).left(kHeader.size() + 2),
             (kHeader + QStringLiteral("\r\n")).toLatin1());
    // No shown sample: the header alone.
    ProfileChannels none;
    // Empty channels have no sample at position 4 or later, so only the header line is written.
    QCOMPARE(recordCsv(none, false, QStringLiteral("D1"), false),
             (kHeader + QStringLiteral("\r\n")).toLatin1());
}

// ---- DAN DL7 ----

void TestExports::dl7Golden()
{
    test::ProgramFolder folder;
    app().openDiveLog();
    insertSmallDive();
    // The shared word says Feet while the channels are passed as metres, and the golden file is in
    // metres: the DL7 output does not follow the display word, and the export must leave the word
    // as it was.
    app().DisplayUnits = QStringLiteral("Feet");
    const ProfileChannels ch = smallDive();
    const QString path = folder.file(QStringLiteral("dive.zxu"));
    folder.dialogs().expectFile(path);
    // The lambda is the export's clock; returning kExportTime keeps the stamps equal to those in
    // the golden file.
    ExportDan({ch, false, QStringLiteral("D0000012"), QString()}, [] { return kExportTime; });

    QCOMPARE(folder.dialogs().fileDialogs.first().filter,
             QStringLiteral("Text Files (*.zxu)|*.zxu|All Files (*.*)|*.*"));
    // A DAN export that succeeds shows no box, unlike the record CSV.
    QVERIFY(folder.dialogs().boxes.isEmpty());
    const QByteArray written = test::readFile(path);
    const QByteArray golden = test::readFile(test::testData(QStringLiteral("viewer/small-dive.zxu")));
    QVERIFY(!golden.isEmpty());
    // Comparing the lines first gives a readable message when content differs; the byte comparison
    // then also covers the CR LF endings.
    QCOMPARE(lines(written), lines(golden));
    QCOMPARE(written, golden);
    QCOMPARE(app().DisplayUnits, QStringLiteral("Feet"));
    // Only the file itself is left in the folder.
    QVERIFY(!filesIn(folder.path()).join(' ').contains(QStringLiteral(".part")));
}

void TestExports::dl7GoldenFollowsTheRules()
{
    const QByteArray golden = test::readFile(test::testData(QStringLiteral("viewer/small-dive.zxu")));
    QCOMPARE(dl7Fault(golden), QString());
    // The checker itself finds the faults it is there for.
    QByteArray noGas = golden;
    // Empties the gas field of the first profile line, which must always carry one.
    noGas.replace("|0.0|1.5|1|", "|0.0|1.5||");
    QVERIFY(!dl7Fault(noGas).isEmpty());
    QByteArray letters = golden;
    // Letters in the dive number fail the ZDH whole-number check.
    letters.replace("ZDH|1|12|", "ZDH|1|D0000012|");
    QVERIFY(!dl7Fault(letters).isEmpty());
    QByteArray lfOnly = golden;
    // Bare LF endings fail the CR LF check before any field is read.
    lfOnly.replace("\r\n", "\n");
    QVERIFY(!dl7Fault(lfOnly).isEmpty());
    // Cuts just before "ZDT|": the file still ends in CR LF, but its last two lines are no longer
    // ZDP} and the trailer.
    QByteArray noTrailer = golden.left(golden.indexOf("ZDT|"));
    QVERIFY(!dl7Fault(noTrailer).isEmpty());
    QByteArray oldUnits = golden;
    // Other unit words in ZRH fail its field checks.
    oldUnits.replace("|MSWG|ThM|", "|barg|bar|");
    QVERIFY(!dl7Fault(oldUnits).isEmpty());
    QByteArray wholeMinute = golden;
    // A whole-number time has no decimal point, so `elapsed` refuses it.
    wholeMinute.replace("|1.0|0.5|", "|1|0.5|");
    QVERIFY(!dl7Fault(wholeMinute).isEmpty());
}

void TestExports::dl7RichDiveFollowsTheRules()
{
    DanDive dive;
    dive.diveId = QStringLiteral("D0000003");
    dive.interval = QStringLiteral("10");
    dive.start = QDateTime(QDate(2001, 7, 16), QTime(10, 12, 34));
    // 3077 s is 51 min 17 s, so the exit stamp in the trailer ends in 110351 after the 10:12:34
    // start.
    dive.exit = dive.start.addSecs(3077);
    dive.maxDepth = QStringLiteral("30.4");
    dive.gases = {{79, 0}, {68, 0}};
    // Both unit variants of the same dive must give the same lines, since the file is always in
    // metres and Celsius.
    for (bool feet : {false, true}) {
        const DanFile file = danDl7(dive, richDive(feet), feet, kExportTime);
        QVERIFY(file.error.isEmpty());
        QCOMPARE(dl7Fault(file.bytes), QString());
        const QStringList l = lines(file.bytes);
        // Seven frame lines plus one line for each of positions 4 to 7.
        QCOMPARE(l.size(), 11);   // four samples
        // Metres and Celsius whatever the channels hold.
        QCOMPARE(l[6], QStringLiteral("|0.1666|12|2.32|1.30|F|F||20|"));
        // Field 5 is the ascent flag that dl7Ascent exercises; here the depth drops to 24 m over
        // one 10 s interval, which is flagged T.
        QCOMPARE(l[8], QStringLiteral("|0.5|24||1.25|T|F||19|"));
        QCOMPARE(l.last(), QStringLiteral("ZDT|1|3|30.4|20010716110351|18|"));
    }
}

void TestExports::dl7Texts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // Dive numbers keep the digits after the leading letter, without leading zeros, so D0000000
    // gives 0; a text with no digits gives an empty number.
    QTest::newRow("number D0000012") << "number" << "D0000012" << "12";
    QTest::newRow("number D0000000") << "number" << "D0000000" << "0";
    QTest::newRow("number Q0001230") << "number" << "Q0001230" << "1230";
    QTest::newRow("number none") << "number" << "DIVE" << "";
    // Gas rows give N2 and He percentages. Oxygen is what remains: 44 and 35 leave 21, written
    // 6.210440. A sum over 100, or no N2 and no He at all, gives an empty code.
    QTest::newRow("gas air") << "gas" << "79 0" << "1";
    QTest::newRow("gas nitrox 32") << "gas" << "68 0" << "2.32";
    QTest::newRow("gas nitrox 8") << "gas" << "92 0" << "2.08";
    QTest::newRow("gas trimix 21/35") << "gas" << "44 35" << "6.210440";
    QTest::newRow("gas heliox") << "gas" << "0 79" << "6.210000";
    QTest::newRow("gas trimix 10/70") << "gas" << "20 70" << "6.100200";
    QTest::newRow("gas over 100") << "gas" << "80 30" << "";
    QTest::newRow("gas oxygen") << "gas" << "0 0" << "";
    // Elapsed rows give seconds, which the test divides by 60. The minutes are cut, not rounded,
    // to four decimals, with at least one kept: 10 s is 0.16666… min, written 0.1666, and 600030 s
    // is 10000.5.
    QTest::newRow("elapsed 0") << "elapsed" << "0" << "0.0";
    QTest::newRow("elapsed 1") << "elapsed" << "60" << "1.0";
    QTest::newRow("elapsed 10 s") << "elapsed" << "10" << "0.1666";
    QTest::newRow("elapsed 30 s") << "elapsed" << "30" << "0.5";
    QTest::newRow("elapsed 70 s") << "elapsed" << "70" << "1.1666";
    QTest::newRow("elapsed 2 h") << "elapsed" << "7210" << "120.1666";
    QTest::newRow("elapsed past 1000 min") << "elapsed" << "60002" << "1000.0333";
    QTest::newRow("elapsed 1000 h") << "elapsed" << "600030" << "10000.5";
    QTest::newRow("elapsed 1000 h and 2 s") << "elapsed" << "600032" << "10000.5333";
    // Depths are rounded to two decimals and trailing zeros are dropped: 12.187 gives 12.19, 3.10
    // gives 3.1 and 0.004 gives 0.
    QTest::newRow("depth 12.19") << "depth" << "12.19" << "12.19";
    QTest::newRow("depth 12.187") << "depth" << "12.187" << "12.19";
    QTest::newRow("depth 3.10") << "depth" << "3.10" << "3.1";
    QTest::newRow("depth 45") << "depth" << "45" << "45";
    QTest::newRow("depth 0.004") << "depth" << "0.004" << "0";
}

void TestExports::dl7Texts()
{
    QFETCH(QString, kind);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QString got;
    if (kind == QLatin1String("number")) {
        got = danDiveNumber(input);
    } else if (kind == QLatin1String("gas")) {
        const QStringList v = input.split(QLatin1Char(' '));
        // Each gas input is "N2 He", split at the blank into two integers.
        got = danGasCode(v[0].toInt(), v[1].toInt());
    } else if (kind == QLatin1String("elapsed")) {
        got = danElapsedText(input.toDouble() / 60);
    } else {
        got = danDepthText(input.toDouble());
    }
    QCOMPARE(got, expected);
}

void TestExports::dl7Ascent_data()
{
    QTest::addColumn<QString>("interval");
    QTest::addColumn<float>("from");
    QTest::addColumn<float>("to");
    QTest::addColumn<QString>("flag");
    // from and to are the depths of two samples `interval` seconds apart. E.g. 3.0 − 1.33 = 1.67 m
    // in 10 s is 10.02 m/min and gives T, while 1.66 m is 9.96 m/min and gives F.
    QTest::newRow("10.02 m/min") << "10" << 3.0f << 1.33f << "T";
    QTest::newRow("9.96 m/min") << "10" << 3.0f << 1.34f << "F";
    QTest::newRow("1.2 m/min") << "10" << 3.0f << 2.8f << "F";
    QTest::newRow("descent") << "10" << 1.0f << 5.0f << "F";
    // With a 2 s interval, 0.4 m is 12 m/min and gives T; an interval of 0 gives F even for a 30 m
    // rise.
    QTest::newRow("interval 2, 12 m/min") << "2" << 3.0f << 2.6f << "T";
    QTest::newRow("interval 0") << "0" << 30.0f << 0.0f << "F";
}

void TestExports::dl7Ascent()
{
    QFETCH(QString, interval);
    QFETCH(float, from);
    QFETCH(float, to);
    QFETCH(QString, flag);
    ProfileChannels ch;
    ch.set(DepthMetres, 4, from);
    ch.set(DepthMetres, 5, to);
    // Two samples at positions 4 and 5 become the profile lines l[5] and l[6].
    ch.samplecount = 5;
    DanDive dive;
    dive.diveId = QStringLiteral("D1");
    dive.interval = interval;
    dive.start = kExportTime;
    dive.gases = {{79, 0}};
    const DanFile file = danDl7(dive, ch, false, kExportTime);
    const QStringList l = lines(file.bytes);
    QCOMPARE(l[6].split(QLatin1Char('|'))[5], flag);
    // The first line compares with the surface: a start deeper than 0 is a descent.
    QCOMPARE(l[5].split(QLatin1Char('|'))[5], QStringLiteral("F"));
}

void TestExports::dl7UnknownValues()
{
    DanDive dive;
    dive.diveId = QStringLiteral("DIVE");
    dive.interval = QStringLiteral("10");
    dive.start = kExportTime;
    dive.gases = {};
    // No gases and no samples. The air temperature of 24.4 is written as 24, and the dive number
    // of "DIVE" is unknown.
    dive.airTemperature = 24.4;
    ProfileChannels none;
    const DanFile file = danDl7(dive, none, false, kExportTime);
    const QStringList l = lines(file.bytes);
    QCOMPARE(l[3], QStringLiteral("ZDH|1|\"\"|I|Q10S|20261214150000|24|"));
    // No samples: the profile still closes and the trailer follows, unknown values "".
    QCOMPARE(l.mid(4), QStringList({QStringLiteral("ZDP{"), QStringLiteral("ZDP}"),
                                    QStringLiteral("ZDT|1|\"\"|\"\"|\"\"|\"\"|")}));
}

void TestExports::dl7FromFeetChannels()
{
    // Channels read in feet: depths from the metre channel, temperatures back to Celsius.
    ProfileChannels ch = smallDive();
    // Stores each Celsius temperature as whole Fahrenheit, as a feet reading would hold it, e.g.
    // 17 × 9/5 + 32 = 62.6 rounds to 63. With feet set, the export must turn these back into the
    // golden file's Celsius values.
    for (int p = 4; p <= ch.samplecount; ++p)
        ch.set(WaterTemp, p, float(roundHalfEven(ch.at(WaterTemp, p) * 9 / 5 + 32)));
    DanDive dive;
    dive.diveId = QStringLiteral("D0000012");
    dive.interval = QStringLiteral("10");
    dive.start = QDateTime(QDate(2009, 3, 5), QTime(14, 7, 9));
    dive.exit = QDateTime(QDate(2009, 3, 5), QTime(14, 8, 19));
    dive.maxDepth = QStringLiteral("3.05");
    dive.gases = {{79, 0}, {68, 0}, {44, 35}};
    // The stamps come from kExportTime, so the whole file must match the golden one byte for byte.
    const DanFile file = danDl7(dive, ch, true, kExportTime);
    QCOMPARE(file.bytes,
             test::readFile(test::testData(QStringLiteral("viewer/small-dive.zxu"))));
}

// A temperature is written as a whole number only within the 32-bit range; beyond it, as
// unknown, and the trailer's lowest temperature leaves it out. Channels hold singles: 2147483520
// is the largest below 2^31, -2147483904 the next below -2^31.
void TestExports::dl7TemperatureWithinTheLongRange_data()
{
    QTest::addColumn<float>("temp");
    QTest::addColumn<QString>("written");
    // When the first temperature is out of range, the lowest in the trailer is the other sample's
    // 18; −2^31 itself is in range and becomes the lowest.
    QTest::addColumn<QString>("lowest");   // the trailer, with a second sample at 18
    QTest::newRow("largest") << 2147483520.0f << "2147483520" << "18";
    QTest::newRow("2^31") << 2147483648.0f << "\"\"" << "18";
    QTest::newRow("lowest") << -2147483648.0f << "-2147483648" << "-2147483648";
    QTest::newRow("below the lowest") << -2147483904.0f << "\"\"" << "18";
    QTest::newRow("fuzzer: T-1e20") << -1e20f << "\"\"" << "18";
    QTest::newRow("1e30") << 1e30f << "\"\"" << "18";
}

void TestExports::dl7TemperatureWithinTheLongRange()
{
    QFETCH(float, temp);
    QFETCH(QString, written);
    QFETCH(QString, lowest);
    ProfileChannels ch;
    ch.set(WaterTemp, 4, temp);
    ch.set(WaterTemp, 5, 18);
    ch.samplecount = 5;
    DanDive dive;
    dive.diveId = QStringLiteral("D1");
    dive.interval = QStringLiteral("10");
    dive.start = kExportTime;
    dive.gases = {{79, 0}};
    const DanFile file = danDl7(dive, ch, false, kExportTime);
    QVERIFY(file.error.isEmpty());
    const QStringList l = lines(file.bytes);
    // Seven frame lines plus the two samples.
    QCOMPARE(l.size(), 9);
    QCOMPARE(l[5].split(QLatin1Char('|'))[8], written);
    QCOMPARE(l[6].split(QLatin1Char('|'))[8], QStringLiteral("18"));
    // Field 5 of the trailer is the dive's lowest temperature.
    QCOMPARE(l.last().split(QLatin1Char('|'))[5], lowest);
}

// The fuzzer's sample "T-1e20" through the viewer: the dive loads whole and its DL7 file holds
// the sample with an unknown temperature.
void TestExports::dl7TemperatureBeyondTheLongRangeFromTheViewer()
{
    resetViewerState();
    test::DiveLogFolder log;
    QByteArray dive = test::readFile(test::testData(QStringLiteral("viewer/viewer-dive.txt")));
    // Matched with its leading LF, so only the intended sample line is changed; the QVERIFY proves
    // the text is still present in the test dive.
    const QByteArray sample = "\n5,124,0,128,M0,T14,";
    QVERIFY(dive.contains(sample));
    dive.replace(sample, "\n5,124,0,128,M0,T-1e20,");
    ViewerWindow *w = openImportedDive(log, 1, dive);
    QVERIFY(w);
    // The full sample count shows the out-of-range temperature did not stop the loading, and
    // position 9 keeps the value exactly as read.
    QCOMPARE(viewerState().channels.samplecount, 363);
    QCOMPARE(viewerState().channels.at(WaterTemp, 9), -1e20f);

    const QByteArray dl7 = exportDl7(log, w, QStringLiteral("dive.zxu"));
    QCOMPARE(dl7Fault(dl7), QString());
    const QStringList l = lines(dl7);
    // Position 9 is the sixth profile line; its neighbours keep their temperatures.
    QCOMPARE(l[10].split(QLatin1Char('|'))[8], QStringLiteral("\"\""));
    QCOMPARE(l[9].split(QLatin1Char('|'))[8], QStringLiteral("14"));
    QCOMPARE(l[11].split(QLatin1Char('|'))[8], QStringLiteral("14"));
    // The lowest temperature of the dive is that of the other samples.
    QCOMPARE(l.last().split(QLatin1Char('|'))[5], QStringLiteral("9"));
    QVERIFY(log.dialogs().unexpected.isEmpty());
}

void TestExports::dl7LongDiveTimesKeepRising()
{
    // A dive of 2-second samples running past 1000 minutes, exported by the viewer's DAN item:
    // every profile line's time is later than the one before.
    resetViewerState();
    test::DiveLogFolder log;
    const QByteArray viewerDive =
        test::readFile(test::testData(QStringLiteral("viewer/viewer-dive.txt")));
    // Adding 9, the length of "Profile\r\n", keeps the dive's header up to and including that line
    // and drops its samples.
    QByteArray dive = viewerDive.left(viewerDive.indexOf("Profile\r\n") + 9);
    dive.replace("Recint=10\r\n", "Recint=2\r\n");
    // 30200 samples of 2 s reach 60400 s, about 1006.7 min, past the 1000 minutes that the final
    // check requires.
    for (int i = 0; i < 30200; ++i)
        dive += QByteArray::number(i) + ",107,1,130,M0,T20,C0,B310\r\n";
    // Closes the profile as the test dive file does, with an empty line after End.
    dive += "End\r\n\r\n";
    ViewerWindow *w = openImportedDive(log, 1, dive);
    QVERIFY(w);
    const QByteArray dl7 = exportDl7(log, w, QStringLiteral("long.zxu"));
    QCOMPARE(dl7Fault(dl7), QString());
    const QStringList l = lines(dl7);
    // The sample interval appears in the dive header as Q<seconds>S, so Recint=2 gives Q2S.
    QCOMPARE(l[3].split(QLatin1Char('|'))[4], QStringLiteral("Q2S"));
    double previous = -1;
    QString previousText;
    // The times must rise strictly; the message names the two texts out of order.
    for (int i = 5; i < l.size() - 2; ++i) {
        const QString time = l[i].split(QLatin1Char('|'))[1];
        QVERIFY2(time.toDouble() > previous,
                 qPrintable(previousText + QStringLiteral(" then ") + time));
        previous = time.toDouble();
        previousText = time;
    }
    QVERIFY2(previous > 1000, qPrintable(previousText));
    // Line k stands at k times 2 s: four decimals, cut, at every length.
    QCOMPARE(l[5 + 30001].split(QLatin1Char('|'))[1], QStringLiteral("1000.0333"));
    QVERIFY(log.dialogs().unexpected.isEmpty());
}

// ---- Dialogs and failures ----

void TestExports::cancelWritesNothing_data()
{
    QTest::addColumn<bool>("dan");
    QTest::newRow("Save Csv") << false;
    QTest::newRow("DAN") << true;
}

void TestExports::cancelWritesNothing()
{
    QFETCH(bool, dan);
    test::ProgramFolder folder;
    app().openDiveLog();
    insertSmallDive();
    const QStringList before = filesIn(folder.path());
    const ProfileChannels ch = smallDive();
    // An empty path stands for a cancelled file dialog; both exports then show the same not-saved
    // box.
    folder.dialogs().expectFile(QString());
    folder.dialogs().expectBox(QStringLiteral("Data is not saved to a file....!!"));
    const ExportSource source{ch, false, QStringLiteral("D0000012"), QStringLiteral("metre")};
    if (dan)
        ExportDan(source, [] { return kExportTime; });
    else
        ExportDiveRecordCsv(source);
    QCOMPARE(folder.dialogs().boxes.size(), 1);
    QCOMPARE(folder.dialogs().boxes.first().text, QStringLiteral("Data is not saved to a file....!!"));
    // The folder listing is unchanged, so no file, partial or final, was left behind.
    QCOMPARE(filesIn(folder.path()), before);
}

void TestExports::bareNameGetsTheFiltersExtension_data()
{
    // The same two rows: record CSV and DAN.
    cancelWritesNothing_data();
}

// A name typed without an extension into the real save dialog: the record CSV gets ".csv", the
// DL7 file ".zxu".
void TestExports::bareNameGetsTheFiltersExtension()
{
    QFETCH(bool, dan);
    test::ProgramFolder folder;
    app().openDiveLog();
    insertSmallDive();
    const ProfileChannels ch = smallDive();
    const QString saved = folder.file(dan ? QStringLiteral("dive.zxu") : QStringLiteral("dive.csv"));
    // The exports get Qt's own save dialog, which ModalScript answers below.
    folder.dialogs().useRealFileDialogs();
    // Only the CSV export announces its save; the DAN export shows no box when it succeeds.
    if (!dan)
        folder.dialogs().expectBox(QStringLiteral("Dive Record save as file ") + saved);
    // Created before the export runs, so its polling is active when the export's modal save dialog
    // opens; the step types the bare path and accepts.
    test::ModalScript script;
    script.then([&](QWidget *dialog) { test::typeAndAccept(dialog, folder.file(QStringLiteral("dive"))); });
    const ExportSource source{ch, false, QStringLiteral("D0000012"), QStringLiteral("metre")};
    if (dan)
        ExportDan(source, [] { return kExportTime; });
    else
        ExportDiveRecordCsv(source);
    // No step left means the dialog opened and was answered.
    QCOMPARE(script.pending(), 0);
    // The file must carry the filter's extension, so no file with the bare name exists.
    QVERIFY(!QFileInfo::exists(folder.file(QStringLiteral("dive"))));
    QVERIFY(test::readFile(saved).startsWith(dan ? "FSH|" : "Dive ID,"));
}

void TestExports::writeFailureLeavesNoFile_data()
{
    cancelWritesNothing_data();
}

void TestExports::writeFailureLeavesNoFile()
{
    QFETCH(bool, dan);
    test::ProgramFolder folder;
    app().openDiveLog();
    insertSmallDive();
    // The name chosen is a folder: the finished file cannot take its place.
    const QString out = folder.file(QStringLiteral("out"));
    // A folder with something inside stands at the chosen name, so the finished file cannot
    // replace it.
    QVERIFY(QDir().mkpath(out + QStringLiteral("/inner")));
    const QStringList before = filesIn(folder.path());
    const ProfileChannels ch = smallDive();
    folder.dialogs().expectFile(out);
    // The box joins the access error, naming the path and the system's reason, to the not-saved
    // text on a second line after CR LF.
    const QString expected = QStringLiteral("Path/File access error: ") + out
                             + QStringLiteral(" Is a directory\r\nData is not saved to a file....!!");
    folder.dialogs().expectBox(expected);
    const ExportSource source{ch, false, QStringLiteral("D0000012"), QStringLiteral("metre")};
    if (dan)
        ExportDan(source, [] { return kExportTime; });
    else
        ExportDiveRecordCsv(source);
    QCOMPARE(folder.dialogs().boxes.size(), 1);
    QCOMPARE(folder.dialogs().boxes.first().text, expected);
    // Nothing was added to the folder, and the folder at `out` still holds only its inner folder.
    QCOMPARE(filesIn(folder.path()), before);
    QVERIFY(QFileInfo(out).isDir());
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("inner")});
}

void TestExports::dl7StartNotADate()
{
    test::ProgramFolder folder;
    app().openDiveLog();
    // A start text that does not parse as a date stops the DAN export after the path is chosen.
    insertSmallDive(QStringLiteral("not a date"));
    const ProfileChannels ch = smallDive();
    const QString path = folder.file(QStringLiteral("dive.zxu"));
    folder.dialogs().expectFile(path);
    const QString expected =
        QStringLiteral("The dive's start is not a date\r\nData is not saved to a file....!!");
    folder.dialogs().expectBox(expected);
    ExportDan({ch, false, QStringLiteral("D0000012"), QString()}, [] { return kExportTime; });
    QCOMPARE(folder.dialogs().boxes.first().text, expected);
    // The export fails before writing, so no file exists at the chosen path.
    QVERIFY(!QFileInfo::exists(path));
}

// ---- Printing and the grid ----

void TestExports::printWindow()
{
    test::ProgramFolder folder;
    QWidget window;
    window.resize(400, 300);
    QWidget *grid = new QWidget(&window);
    grid->hide();
    // Set before the print runs, because printFile names the PDF the confirmed printer dialog
    // prints to.
    printFile = folder.file(QStringLiteral("window.pdf"));
    folder.dialogs().expectPrinter(true, printFile);
    // Prints the window. The grid passed in was hidden and must be visible afterwards.
    cmdsavegraph_Click(&window, grid);
    QVERIFY(folder.dialogs().boxes.isEmpty());
    QVERIFY(!grid->isHidden());
    // The printed file starts with the PDF header.
    QVERIFY(test::readFile(printFile).startsWith("%PDF"));
}

void TestExports::printWindowCancelled()
{
    test::ProgramFolder folder;
    QWidget window;
    QWidget *grid = new QWidget(&window);
    grid->hide();
    printFile = folder.file(QStringLiteral("window.pdf"));
    folder.dialogs().expectPrinter(false, printFile);
    // A cancelled printer dialog on the window print shows this box; the grid print below shows
    // none.
    folder.dialogs().expectBox(QStringLiteral("Cancel was selected. - Printer Not Found"));
    cmdsavegraph_Click(&window, grid);
    QCOMPARE(folder.dialogs().boxes.first().text,
             QStringLiteral("Cancel was selected. - Printer Not Found"));
    QVERIFY(!grid->isHidden());
    QVERIFY(!QFileInfo::exists(printFile));
}

void TestExports::printWindowFails()
{
    test::ProgramFolder folder;
    QWidget window;
    QWidget *grid = new QWidget(&window);
    grid->hide();
    // The folder "missing" does not exist, so the printer cannot open its output file.
    printFile = folder.file(QStringLiteral("missing/window.pdf"));
    folder.dialogs().expectPrinter(true, printFile);
    folder.dialogs().expectBox(QStringLiteral("Printer error - Printer Not Found"));
    cmdsavegraph_Click(&window, grid);
    QCOMPARE(folder.dialogs().boxes.first().text, QStringLiteral("Printer error - Printer Not Found"));
    QVERIFY(!grid->isHidden());
}

void TestExports::printGrid()
{
    test::ProgramFolder folder;
    QWidget grid;
    grid.resize(300, 200);
    printFile = folder.file(QStringLiteral("grid.pdf"));
    folder.dialogs().expectPrinter(true, printFile);
    mnuPrintspreadsheet_Click(&grid);
    QVERIFY(test::readFile(printFile).startsWith("%PDF"));

    // A cancelled dialog prints nothing and says nothing.
    printFile = folder.file(QStringLiteral("grid2.pdf"));
    folder.dialogs().expectPrinter(false, printFile);
    mnuPrintspreadsheet_Click(&grid);
    QVERIFY(!QFileInfo::exists(printFile));
    QVERIFY(folder.dialogs().boxes.isEmpty());

    // A printer that cannot print: the failure text, as the window print shows it.
    printFile = folder.file(QStringLiteral("missing/grid.pdf"));
    folder.dialogs().expectPrinter(true, printFile);
    folder.dialogs().expectBox(QStringLiteral("Printer error - Printer Not Found"));
    // Only this case makes QPainter warn, so the warning is expected here alone.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    mnuPrintspreadsheet_Click(&grid);
    QCOMPARE(folder.dialogs().boxes.size(), 1);
    QCOMPARE(folder.dialogs().boxes.first().text, QStringLiteral("Printer error - Printer Not Found"));
}

// "Print &Spreadsheet" on the viewer opens the real printer dialog; cancelled, it says nothing.
void TestExports::printSpreadsheetDialogCancelled()
{
    resetViewerState();
    test::DiveLogFolder log;
    ViewerWindow *w = openImportedDive(log);
    QVERIFY(w);
    log.dialogs().useRealPrinterDialog();
    const qsizetype boxesBefore = log.dialogs().boxes.size();
    bool printerDialog = false;
    test::ModalScript script;
    script.then([&](QWidget *dialog) {
        printerDialog = qobject_cast<QPrintDialog *>(dialog) != nullptr;
        test::cancelDialog(dialog);
    });
    w->findChild<QAction *>(QStringLiteral("mnuPrintspreadsheet"))->trigger();
    QCOMPARE(script.pending(), 0);
    QVERIFY(printerDialog);
    QCOMPARE(log.dialogs().boxes.size(), boxesBefore);
    QVERIFY(w->isVisible());
}

void TestExports::spreadsheetSwitch()
{
    test::ProgramFolder folder;
    QWidget window;
    QWidget *grid = new QWidget(&window);
    QAction mnuSpread(QStringLiteral("&Spreadsheet"));
    mnuSpread.setCheckable(true);
    // The lambda runs after QAction has toggled its check mark, so mnuSpread_Click sees the new
    // state.
    QObject::connect(&mnuSpread, &QAction::triggered, [&] { mnuSpread_Click(&mnuSpread, grid); });
    grid->hide();
    // The first trigger checks the item and shows the grid; the second unchecks it and hides the
    // grid.
    mnuSpread.trigger();
    QVERIFY(mnuSpread.isChecked());
    QVERIFY(!grid->isHidden());
    mnuSpread.trigger();
    QVERIFY(grid->isHidden());

    // A print leaves the grid visible and the mark off: the next click marks it, the one after
    // hides the grid.
    printFile = folder.file(QStringLiteral("window.pdf"));
    folder.dialogs().expectPrinter(true, printFile);
    // Printing shows the grid but leaves the item unchecked, so the next trigger checks it with
    // the grid already visible, and only the trigger after that hides it.
    cmdsavegraph_Click(&window, grid);
    QVERIFY(!grid->isHidden());
    mnuSpread.trigger();
    QVERIFY(!grid->isHidden());
    mnuSpread.trigger();
    QVERIFY(grid->isHidden());
}

void TestExports::hiddenChannelItem()
{
    QWidget window;
    std::array<QWidget *, 3> check15{new QWidget(&window), new QWidget(&window),
                                     new QWidget(&window)};
    QWidget *check13 = new QWidget(&window);
    // All three widgets in check15 start hidden and check13 starts shown.
    for (QWidget *w : check15)
        w->hide();
    check13->show();
    QAction mnuRD(QStringLiteral("RnD"));
    mnuRD.setCheckable(true);
    QObject::connect(&mnuRD, &QAction::triggered, [&] { mnuRD_Click(&mnuRD, check15, check13); });
    // Checking the item shows the second and third widgets of check15, leaves the first hidden and
    // does not touch check13.
    mnuRD.trigger();
    QVERIFY(check15[0]->isHidden());
    QVERIFY(!check15[1]->isHidden());
    QVERIFY(!check15[2]->isHidden());
    QVERIFY(!check13->isHidden());
    check15[0]->show();
    // Unchecking hides all of check15, including the first one shown by hand, and check13.
    mnuRD.trigger();
    QVERIFY(!mnuRD.isChecked());
    for (QWidget *w : check15)
        QVERIFY(w->isHidden());
    QVERIFY(check13->isHidden());
}

// ---- Hand-offs ----

void TestExports::diveListHandOff()
{
    test::ProgramFolder folder;
    WindowRegistry &w = showSmallDiveViewer(folder);
    w.show(QStringLiteral("rbdetails"));
    // Cleared so the journal holds only the loads and unloads caused by the close.
    w.journal().clear();
    cmdclose_Click();
    QVERIFY(!w.isLoaded(QStringLiteral("rbinterface")));
    QVERIFY(!w.isLoaded(QStringLiteral("rbdetails")));
    QVERIFY(w.isLoaded(QStringLiteral("rbmain")));
    QVERIFY(w.loadedForm(QStringLiteral("rbmain"))->isVisible());
    QVERIFY(!app().ViewerOpen);
    // The viewer's closing runs before the dive list is loaded.
    const QStringList &j = w.journal();
    QVERIFY(j.indexOf(QStringLiteral("unload:rbinterface")) >= 0);
    // The viewer's unload is recorded before the dive list's load.
    QVERIFY(j.indexOf(QStringLiteral("unload:rbinterface")) < j.indexOf(QStringLiteral("load:rbmain")));
}

void TestExports::detailsHandOff()
{
    test::ProgramFolder folder;
    WindowRegistry &w = showSmallDiveViewer(folder);
    w.journal().clear();
    Command1_Click();
    // A second click does not load the details window again, and the viewer stays loaded.
    Command1_Click();
    QCOMPARE(w.journal().count(QStringLiteral("load:rbdetails")), 1);
    QVERIFY(w.loadedForm(QStringLiteral("rbdetails"))->isVisible());
    QVERIFY(w.isLoaded(QStringLiteral("rbinterface")));
}

void TestExports::gasAndTissueClose()
{
    test::ProgramFolder folder;
    WindowRegistry &w = showSmallDiveViewer(folder);
    w.show(QStringLiteral("rbdetails"));
    // This command unloads the viewer and the details window without loading the dive list.
    cmdgas_Click();
    QVERIFY(!w.isLoaded(QStringLiteral("rbinterface")));
    QVERIFY(!w.isLoaded(QStringLiteral("rbdetails")));
    QVERIFY(!w.isLoaded(QStringLiteral("rbmain")));
    QVERIFY(!app().ViewerOpen);
}

// The viewer's menu items and buttons reach the exports, on a dive imported and opened.
void TestExports::viewerCommands()
{
    resetViewerState();
    test::DiveLogFolder log;
    registerForm<CaptureWindow>();
    log.addNewFile(QStringLiteral("MyDive.txt"),
                   test::readFile(test::testData(QStringLiteral("viewer/viewer-dive.txt"))));
    log.dialogs().expectBox(QStringLiteral("Dive(s) put into database."));
    test::RecordingHost host;
    Importer importer(host);
    importer.setClock(test::fixedTime);
    importer.run();
    app().CurrentSystemID = QStringLiteral("QK3");
    app().FeatureFlag = 1;   // as the start-up sets it
    showForm<ViewerWindow>();
    auto *w = static_cast<ViewerWindow *>(
        WindowRegistry::instance().loadedForm(QStringLiteral("rbinterface")));
    QVERIFY(w);
    // The number of samples the viewer loaded; the exports cover positions 4 to this number.
    const int shown = viewerState().channels.samplecount;
    QVERIFY(shown > 100);

    const QByteArray dl7 = exportDl7(log, w, QStringLiteral("dive.zxu"));
    QCOMPARE(dl7Fault(dl7), QString());
    // Positions 4 to `shown` make shown − 3 profile lines, plus the seven frame lines.
    QCOMPARE(lines(dl7).size(), shown - 3 + 7);

    const QString csv = log.path(QStringLiteral("dive.csv"));
    log.dialogs().expectFile(csv);
    log.dialogs().expectBox(QStringLiteral("Dive Record save as file ") + csv);
    w->findChild<QAction *>(QStringLiteral("mnudivesavecsv"))->trigger();
    const QStringList l = lines(test::readFile(csv));
    // The same shown − 3 samples plus the header line.
    QCOMPARE(l.size(), shown - 3 + 1);
    QCOMPARE(l.first(), kHeader);
    QVERIFY(l[1].startsWith(app().CurrentDiveID + QStringLiteral(",4,")));

    // Command4 opens an export whose file dialog is answered with a cancel, so only the not-saved
    // box appears.
    log.dialogs().expectFile(QString());
    log.dialogs().expectBox(QStringLiteral("Data is not saved to a file....!!"));
    w->findChild<QPushButton *>(QStringLiteral("Command4"))->click();

    // Closing the viewer unloads it and brings the dive list back.
    w->findChild<QPushButton *>(QStringLiteral("cmdclose"))->click();
    QVERIFY(!WindowRegistry::instance().isLoaded(QStringLiteral("rbinterface")));
    QVERIFY(WindowRegistry::instance().isLoaded(QStringLiteral("rbmain")));
    QVERIFY(log.dialogs().unexpected.isEmpty());
}

// "Save as CSV" and the "&View" menu wait for the loading, which offers them by the feature
// flag; "&Spreadsheet" starts unmarked.
void TestExports::loadingOffersTheCommands_data()
{
    QTest::addColumn<int>("featureFlag");
    QTest::newRow("flag 1") << 1;
    QTest::newRow("flag 0") << 0;
}

void TestExports::loadingOffersTheCommands()
{
    QFETCH(int, featureFlag);
    resetViewerState();
    test::DiveLogFolder log;
    {
        // A viewer that was never loaded offers none of the commands. It is destroyed at the end
        // of the block, before the registry's viewer is opened.
        ViewerWindow unloaded;
        QVERIFY(unloaded.findChild<ClickLabel *>(QStringLiteral("Picture2"))->isHidden());
        QVERIFY(!unloaded.findChild<QAction *>(QStringLiteral("mnudivesavecsv"))->isEnabled());
        QVERIFY(!unloaded.findChild<QAction *>(QStringLiteral("mnuView"))->isEnabled());
    }
    ViewerWindow *w = openImportedDive(log, featureFlag);
    QVERIFY(w);
    QVERIFY(w->isVisible());
    // Flag 1 offers the picture, the CSV item and the View menu; flag 0 leaves all three off,
    // while the frame is shown either way.
    const bool offered = featureFlag == 1;
    QCOMPARE(w->findChild<ClickLabel *>(QStringLiteral("Picture2"))->isVisible(), offered);
    QCOMPARE(w->findChild<QAction *>(QStringLiteral("mnudivesavecsv"))->isEnabled(), offered);
    QCOMPARE(w->findChild<QAction *>(QStringLiteral("mnuView"))->isEnabled(), offered);
    QVERIFY(w->findChild<QFrame *>(QStringLiteral("Frame1"))->isVisible());
    QAction *mnuSpread = w->findChild<QAction *>(QStringLiteral("mnuSpread"));
    QVERIFY(!mnuSpread->isChecked());
    // The first click marks it and keeps the grid, the next hides the grid.
    mnuSpread->trigger();
    QVERIFY(w->MSFlexGrid1->isVisible());
    mnuSpread->trigger();
    QVERIFY(!w->MSFlexGrid1->isVisible());
    QVERIFY(log.dialogs().unexpected.isEmpty());
}

// Each picture runs its command, as its button and menu item do; the exports make the grid's
// header row the current row.
void TestExports::pictureAliases_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("effect");
    QTest::newRow("Picture2, CSV") << "Picture2" << "csv";
    QTest::newRow("Picture11, DAN") << "Picture11" << "zxu";
    QTest::newRow("Picture3, print") << "Picture3" << "pdf";
    QTest::newRow("Picture5, details") << "Picture5" << "details";
    QTest::newRow("Picture4, dive list") << "Picture4" << "list";
}

void TestExports::pictureAliases()
{
    QFETCH(QString, picture);
    QFETCH(QString, effect);
    resetViewerState();
    test::DiveLogFolder log;
    ViewerWindow *w = openImportedDive(log);
    QVERIFY(w);
    auto *p = w->findChild<ClickLabel *>(picture);
    QVERIFY(p);
    QVERIFY(p->isVisible());
    // A data row is made current, so the checks below can see whether the command moves the
    // current row.
    w->MSFlexGrid1->setCurrentCell(5, 1);
    // Each effect that writes a file gets its answer queued under dive.<effect> before the click.
    const QString out = log.path(QStringLiteral("dive.") + effect);
    if (effect == QLatin1String("csv")) {
        log.dialogs().expectFile(out);
        log.dialogs().expectBox(QStringLiteral("Dive Record save as file ") + out);
    } else if (effect == QLatin1String("zxu")) {
        log.dialogs().expectFile(out);
    } else if (effect == QLatin1String("pdf")) {
        log.dialogs().expectPrinter(true, out);
    }
    QTest::mouseClick(p, Qt::LeftButton);

    WindowRegistry &r = WindowRegistry::instance();
    if (effect == QLatin1String("details")) {
        QVERIFY(r.isLoaded(QStringLiteral("rbdetails")));
        QVERIFY(r.loadedForm(QStringLiteral("rbdetails"))->isVisible());
        QVERIFY(r.isLoaded(QStringLiteral("rbinterface")));
    } else if (effect == QLatin1String("list")) {
        QVERIFY(!r.isLoaded(QStringLiteral("rbinterface")));
        QVERIFY(r.isLoaded(QStringLiteral("rbmain")));
    } else {
        const QByteArray bytes = test::readFile(out);
        QVERIFY2(!bytes.isEmpty(), qPrintable(out));
        if (effect == QLatin1String("pdf")) {
            QVERIFY(bytes.startsWith("%PDF"));
            // Printing leaves the current row at 5, while both file exports move it to the header
            // row 0.
            QCOMPARE(w->MSFlexGrid1->row(), 5);
        } else {
            QCOMPARE(w->MSFlexGrid1->row(), 0);
        }
    }
    QVERIFY(log.dialogs().unexpected.isEmpty());
}

// The exports convert the channels from the units they were read in, also when another window
// has changed the shared units word since the viewer loaded.
void TestExports::exportsKeepTheLoadedUnits_data()
{
    QTest::addColumn<QString>("viewerUnits");
    QTest::addColumn<QString>("laterWord");
    QTest::newRow("read in metres, word now Feet") << "metre" << "Feet";
    QTest::newRow("read in feet, word now metre") << "Feet" << "metre";
}

void TestExports::exportsKeepTheLoadedUnits()
{
    QFETCH(QString, viewerUnits);
    QFETCH(QString, laterWord);
    resetViewerState();
    // The viewer's units word must be set before opening, because loading copies it into the
    // shared word, as the next check shows.
    viewerState().ViewerUnits = viewerUnits;
    test::DiveLogFolder log;
    ViewerWindow *w = openImportedDive(log);
    QVERIFY(w);
    QCOMPARE(app().DisplayUnits, viewerUnits);
    // Runs both exports through the viewer's menu and returns their lines, apart from the DL7
    // file's first line.
    const auto exportBoth = [&](const QString &tag) {
        const QString zxu = log.path(tag + QStringLiteral(".zxu"));
        log.dialogs().expectFile(zxu);
        w->findChild<QAction *>(QStringLiteral("mnudivedan"))->trigger();
        const QString csv = log.path(tag + QStringLiteral(".csv"));
        log.dialogs().expectFile(csv);
        log.dialogs().expectBox(QStringLiteral("Dive Record save as file ") + csv);
        w->findChild<QAction *>(QStringLiteral("mnudivesavecsv"))->trigger();
        // The DL7 file's first line holds the time of the export.
        return lines(test::readFile(zxu)).mid(1) + lines(test::readFile(csv));
    };
    const QStringList before = exportBoth(QStringLiteral("before"));
    QVERIFY(before.size() > 100);
    // The shared word changes after loading; the exports must still give exactly the same lines.
    app().DisplayUnits = laterWord;   // as the main window's unit menu sets it
    QCOMPARE(exportBoth(QStringLiteral("after")), before);
    QVERIFY(log.dialogs().unexpected.isEmpty());
}

// "INFO" opens the details of the dive shown; its edits and picture survive a close and a
// reopening through its picture; closing each window leaves its 800 x 600 picture in jpg.
void TestExports::detailsFromTheViewer()
{
    resetViewerState();
    test::DiveLogFolder log;
    QImage photo(QSize(80, 50), QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    const QString photoPath = log.path(QStringLiteral("wreck.png"));
    // An 80 × 50 picture in the log folder is offered as the dive's photo.
    QVERIFY(photo.save(photoPath));
    ViewerWindow *w = openImportedDive(log);
    QVERIFY(w);
    const QString dive = app().CurrentDiveID;
    WindowRegistry &r = WindowRegistry::instance();

    w->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    auto *d = static_cast<DetailsWindow *>(r.loadedForm(QStringLiteral("rbdetails")));
    QVERIFY(d);
    QVERIFY(d->isVisible());
    QCOMPARE(d->txtdiveid->text(), dive);
    d->txtcomments->setText(QStringLiteral("O'Neil's torch"));
    // Image1_Click asks for a picture through a file dialog, answered here with the photo's path.
    log.dialogs().expectFile(photoPath);
    d->Image1_Click(0);
    d->close();
    QVERIFY(!r.isLoaded(QStringLiteral("rbdetails")));
    // Closing the details window leaves its 800 × 600 picture, while the viewer's own picture is
    // not written yet.
    QCOMPARE(jpegSize(log, QStringLiteral("MyDived.jpg")), QSize(800, 600));
    QVERIFY(!QFileInfo::exists(log.path(QStringLiteral("jpg/MyDive.jpg"))));

    QTest::mouseClick(w->findChild<ClickLabel *>(QStringLiteral("Picture5")), Qt::LeftButton);
    d = static_cast<DetailsWindow *>(r.loadedForm(QStringLiteral("rbdetails")));
    QVERIFY(d);
    QCOMPARE(d->txtcomments->text(), QStringLiteral("O'Neil's torch"));
    // The reopened window shows the photo at its own 80 × 50 size, not the 800 × 600 of the saved
    // picture.
    QCOMPARE(d->Image1[0]->pixmap().size(), QSize(80, 50));

    w->findChild<QPushButton *>(QStringLiteral("cmdclose"))->click();
    QVERIFY(!r.isLoaded(QStringLiteral("rbinterface")));
    QVERIFY(!r.isLoaded(QStringLiteral("rbdetails")));
    // Closing the viewer also unloads the details window and leaves the viewer's picture at 800 ×
    // 600.
    QCOMPARE(jpegSize(log, QStringLiteral("MyDive.jpg")), QSize(800, 600));
    QVERIFY(log.dialogs().unexpected.isEmpty());
}

// "ScrSave" leaves the viewer's picture and the viewer open.
void TestExports::scrSaveMenu()
{
    resetViewerState();
    test::DiveLogFolder log;
    ViewerWindow *w = openImportedDive(log);
    QVERIFY(w);
    // The picture does not exist until the menu item runs.
    QVERIFY(!QFileInfo::exists(log.path(QStringLiteral("jpg/MyDive.jpg"))));
    w->findChild<QAction *>(QStringLiteral("mnuScrSave"))->trigger();
    QCOMPARE(jpegSize(log, QStringLiteral("MyDive.jpg")), QSize(800, 600));
    QVERIFY(WindowRegistry::instance().isLoaded(QStringLiteral("rbinterface")));
    // The save goes through a form that must not stay loaded afterwards.
    QVERIFY(!WindowRegistry::instance().isLoaded(QStringLiteral("ScrSavForm1")));
    QVERIFY(log.dialogs().unexpected.isEmpty());
}

QTEST_MAIN(TestExports)
#include "tst_exports.moc"
