// The dive list without its window, on a real dive log: sort letters and dsort.txt, headings,
// formats and column order, the check pass, the selection rules, the deletion walk, the CSV file
// and the dive's mail.

#include "DiveLogRows.h"

#include "divelog/DiveListChecks.h"
#include "divelog/DiveListDeletion.h"
#include "divelog/DiveListExport.h"
#include "divelog/DiveListTable.h"
#include "divelog/DiveListWindow.h"
#include "platform/Outside.h"
#include "store/RecordChecks.h"

#include <QSettings>
#include <QTest>

using namespace marlune;
using namespace marlune::test;

namespace {

// Tests drive the dive list's free functions against a fresh log folder and the shared app()
// database, then compare their outputs with fixed expectations. The helpers reduce results to
// plain values: ids lists each row's identifier, load reads the log as the list would, and
// paintText spells the paint vector as one letter per row. init and cleanup run around every test
// function, so each test starts with a new folder, an empty mail record and a recording mail
// sender. The *_data tables feed the data-driven tests one row at a time through QFETCH.
QStringList ids(const DiveListTable &table)
{
    QStringList out;
    for (int r = 0; r < table.rowCount(); ++r)
        out << table.diveId(r);
    return out;
}

// A log with no dive rows only raises a warning; the table is still returned, so callers compare
// against an empty result instead of failing here. The defaults give identifier order with metric
// units.
DiveListTable load(int mode = SortById, const QString &units = "metre")
{
    DiveListTable table;
    if (!loadDiveList(app().db(), mode, units, table))
        qWarning("empty dive log");
    return table;
}

// Normal becomes '.', Fault becomes 'R', and any other paint becomes 'B'. For example, four rows
// painted Normal, Fault, Normal, highlighted give ".R.B".
QString paintText(const QVector<RowPaint> &paints)
{
    QString s;
    for (RowPaint p : paints)
        s += p == RowPaint::Normal ? '.' : p == RowPaint::Fault ? 'R' : 'B';
    return s;
}

} // namespace

// Each private slot is one QtTest case. Pairs ending in _data supply table rows that QtTest runs
// the matching slot with, once per row.
class TestDiveListCore : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before every test function. The recording sender appends each request to
    // m_mails instead of starting a mail program, so a test can inspect what would have been sent.
    void init()
    {
        m_log = std::make_unique<DiveLogFolder>();
        m_mails.clear();
        installMailSender(std::make_unique<RecordingMailSender>(&m_mails));
    }
    // The sender is replaced before m_mails and the folder go, so no installed sender is left
    // pointing at state of a finished test. The empty starter puts program starting back after
    // desktopMailArguments swaps it out.
    void cleanup()
    {
        installMailSender(nullptr);
        setProgramStarter({});
        m_log.reset();
    }

    void sortLetter_data();
    void sortLetter();
    void sortFileRoundTrip();
    void sortOrders_data();
    void sortOrders();
    void headings_data();
    void headings();
    void cellFormats_data();
    void cellFormats();
    void loadArrangesColumns();
    void loadOfAnEmptyLog();
    void checkPassPaintsFaultyDiveOnly();
    void checkPassGoesOnPastAMissingFile();
    void checkPassGoesOnPastAFailingCheck();
    void checkPassMatchesDiveByDiveChecks();
    void deletingThreeDives();
    void blankRowDoesNotEndTheDeletion();
    void csvOfThreeDives();
    void csvValues_data();
    void csvValues();
    void csvWriteFailureLeavesNoFile();
    void mailRequest();
    void mailAttachments_data();
    void mailAttachments();
    void desktopMailArguments();
    void supportAddressSetting();

private:
    // Recreated in init for every test, so files written by one test never reach the next.
    std::unique_ptr<DiveLogFolder> m_log;
    // Filled by the RecordingMailSender that init installs; the sender writes through a pointer to
    // this list.
    QList<MailRequest> m_mails;
};

// The expected letter rules: only the lower-case letters l, m, d and s pick a sort, and anything
// else falls back to identifier order.
void TestDiveListCore::sortLetter_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("clause");
    // An empty or unknown line gives identifier order, whose clause is the only one without "asc".
    QTest::newRow("none") << "" << int(SortById) << " ORDER BY diveid ";
    QTest::newRow("unknown") << "x" << int(SortById) << " ORDER BY diveid ";
    QTest::newRow("l") << "l" << int(SortByLocation) << " ORDER BY location asc ";
    // Depth is cast to REAL first, so numbers sort by value; the raw text then breaks ties between
    // equal values.
    QTest::newRow("m") << "m" << int(SortByMaxDepth)
                       << " ORDER BY CAST(maxdepth AS REAL) asc, maxdepth asc ";
    QTest::newRow("d") << "d" << int(SortByStartDate)
                       << " ORDER BY marlune_datekey(startdate) asc ";
    QTest::newRow("s") << "s" << int(SortBySite) << " ORDER BY site asc ";
    // When a line holds several letters, s outranks m and l outranks d, whatever order they appear
    // in.
    QTest::newRow("ms: s first") << "ms" << int(SortBySite) << " ORDER BY site asc ";
    QTest::newRow("dl: l before d") << "dl" << int(SortByLocation) << " ORDER BY location asc ";
    // Letters are matched with case, so "S" picks nothing.
    QTest::newRow("upper case is no letter") << "S" << int(SortById) << " ORDER BY diveid ";
}

void TestDiveListCore::sortLetter()
{
    QFETCH(QString, line);
    QFETCH(int, mode);
    QFETCH(QString, clause);
    QCOMPARE(sortModeForLetter(line), mode);
    QCOMPARE(sortClause(mode), clause);
    // For every non-default mode, the letter it writes must read back as the same mode, so a saved
    // choice survives a restart. SortById is skipped because the letter rules give it no letter.
    if (mode != SortById)
        QCOMPARE(sortModeForLetter(sortLetterOf(mode)), mode);
}

// dsort.txt holds the chosen letter on its first line, ended by CR LF.
void TestDiveListCore::sortFileRoundTrip()
{
    const QString path = m_log->path("dsort.txt");
    QFile::remove(path);
    // A missing file reads as no letter, which the rules above turn into identifier order.
    QCOMPARE(readSortLetter(path), QString());
    QVERIFY(writeSortLetter(path, "s"));
    QCOMPARE(readFile(path), QByteArray("s\r\n"));
    QCOMPARE(readSortLetter(path), QString("s"));
    QVERIFY(writeSortLetter(path, ""));
    // Clearing the choice writes a bare CR LF line, not an empty file.
    QCOMPARE(readFile(path), QByteArray("\r\n"));
    QCOMPARE(readSortLetter(path), QString());
    // Only the first line counts; the "l" on the second line is ignored.
    QVERIFY(writeFile(path, "ms\r\nl\r\n"));
    QCOMPARE(readSortLetter(path), QString("ms"));
    // A write into a folder that does not exist reports failure instead of creating the folder.
    QVERIFY(!writeSortLetter(m_log->path("no-such-folder/dsort.txt"), "d"));
}

void TestDiveListCore::sortOrders_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("order");
    // The four dives below are added out of order, so each expected list shows the sort actually
    // happened.
    QTest::newRow("identifier") << int(SortById)
                                << QStringList{"D0000001", "D0000002", "D0000003", "D0000004"};
    // "100" < "12" < "9.5" as texts; as numbers 9.5 < 12 < 100.
    QTest::newRow("depth as a number") << int(SortByMaxDepth)
                                       << QStringList{"D0000004", "D0000002", "D0000001", "D0000003"};
    // By month name Feb 2024 would come before Mar 2023 and Dec 2023.
    QTest::newRow("start date by time")
        << int(SortByStartDate) << QStringList{"D0000003", "D0000001", "D0000004", "D0000002"};
    // "bay" sorts between "Anchor" and "Cove", so site order ignores case; plain byte order would
    // put lowercase "bay" after every capital.
    QTest::newRow("site") << int(SortBySite)
                          << QStringList{"D0000002", "D0000004", "D0000001", "D0000003"};
    // The Location field is headed "Dive Name". Arch, coral, Lagoon, zebra is again an order that
    // ignores case.
    QTest::newRow("dive name") << int(SortByLocation)
                               << QStringList{"D0000003", "D0000001", "D0000004", "D0000002"};
}

// Each dive gets distinct values in every sort field, so any one ordering can be told apart from
// the others.
void TestDiveListCore::sortOrders()
{
    QFETCH(int, mode);
    QFETCH(QStringList, order);
    addDive("D0000002", {{"MaxDepth", "12"}, {"startdate", "Feb/01/2024 09:00:00"},
                         {"site", "Anchor"}, {"Location", "zebra.txt"}});
    addDive("D0000004", {{"MaxDepth", "9.5"}, {"startdate", "Dec/24/2023 08:00:00"},
                         {"site", "bay"}, {"Location", "Lagoon.txt"}});
    addDive("D0000001", {{"MaxDepth", "100"}, {"startdate", "Dec/01/2023 08:00:00"},
                         {"site", "Cove"}, {"Location", "coral.txt"}});
    addDive("D0000003", {{"MaxDepth", "101.5"}, {"startdate", "Mar/01/2023 07:00:00"},
                         {"site", "Dock"}, {"Location", "Arch.txt"}});
    // load runs with the default "metre" units; only the order of identifiers is compared.
    QCOMPARE(ids(load(mode)), order);
    // app().SqlText keeps the last query the loader built. Comparing it checks that the chosen
    // clause is put after "SELECT * FROM main" unchanged.
    QCOMPARE(app().SqlText, "SELECT * FROM main " + sortClause(mode));
}

// Heading names are matched with case: a field is renamed only when spelled exactly as listed, so
// "suit" and "location" keep their own names.
void TestDiveListCore::headings_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("heading");
    QTest::newRow("Suit") << "Suit" << "S\\N";
    QTest::newRow("suit keeps its name") << "suit" << "suit";
    QTest::newRow("coments") << "coments" << "Comments";
    QTest::newRow("Username") << "Username" << "User Name";
    QTest::newRow("datmos") << "datmos" << "Atmospheric";
    QTest::newRow("sitenote") << "sitenote" << "Site Notes";
    QTest::newRow("Divenote") << "Divenote" << "Dive Notes";
    QTest::newRow("otu") << "otu" << "OTU";
    QTest::newRow("Dstack") << "Dstack" << "Stack Use";
    QTest::newRow("Dusage") << "Dusage" << "Usage hours";
    // "Location" holds the dive file's name, yet it is shown as "Dive Name".
    QTest::newRow("Location") << "Location" << "Dive Name";
    QTest::newRow("Interval") << "Interval" << "Interval";
    QTest::newRow("MaxDepth") << "MaxDepth" << "MaxDepth";
    QTest::newRow("location") << "location" << "location";
}

void TestDiveListCore::headings()
{
    QFETCH(QString, name);
    QFETCH(QString, heading);
    QCOMPARE(headingOf(name), heading);
}

// Position is the field's place in the stored record, not its shown column: depth is field 9 here
// but column 2 after load. Each row is position, stored value, unit setting and the expected text.
void TestDiveListCore::cellFormats_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("units");
    QTest::addColumn<QString>("text");
    QTest::newRow("depth metres") << 9 << QVariant("12.4") << "metre" << "12m";
    // Feet multiply metres by about 3.28: 12.4 × 3.28084 = 40.68, which rounds to 41.
    QTest::newRow("depth feet") << 9 << QVariant("12.4") << "Feet" << "41ft";
    // Halves round away from zero: 12.5 gives 13 here, and -2.5 gives -3 further down.
    QTest::newRow("depth half up") << 9 << QVariant("12.5") << "metre" << "13m";
    // Blanks and leading zeros are dropped by the number reading: " 0045.1" gives 45.
    QTest::newRow("depth padded") << 9 << QVariant(" 0045.1") << "metre" << "45m";
    // Text that is no number is shown as stored, with no unit added.
    QTest::newRow("depth not a number") << 9 << QVariant("deep") << "Feet" << "deep";
    // A Null value gives empty text whatever the units.
    QTest::newRow("depth Null") << 9 << QVariant() << "Feet" << "";
    QTest::newRow("duration") << 8 << QVariant("45:30") << "metre" << "45mins";
    // Duration keeps only the minutes before any colon, and a value without a colon is taken
    // whole.
    QTest::newRow("duration without colon") << 8 << QVariant("45") << "metre" << "45mins";
    QTest::newRow("interval") << 16 << QVariant("10") << "metre" << "10secs";
    QTest::newRow("atmospheric") << 21 << QVariant("1013") << "metre" << "1013mBar";
    // Usage is held in seconds and shown in whole minutes: 300 / 60 = 5.
    QTest::newRow("usage") << 22 << QVariant("300") << "metre" << "5mins";
    // Figures a corrupt file gathers: shown with their digits, never wrapped to a negative one.
    QTest::newRow("depth 20 digits")
        << 9 << QVariant("12345678901278901234") << "metre" << "12345678901278901234m";
    QTest::newRow("depth int64 max") << 9 << QVariant("9223372036854775807") << "metre"
                                     << "9223372036854775807m";
    QTest::newRow("depth int64 min") << 9 << QVariant("-9223372036854775808") << "metre"
                                     << "-9223372036854775808m";
    QTest::newRow("depth just above int64") << 9 << QVariant("9223372036854775808") << "metre"
                                            << "9223372036854775808m";
    // 1e38 is printed as every integer digit of the nearest double, not in exponent form, so the
    // digits after the seventeenth are not zeros.
    QTest::newRow("depth 1e38") << 9 << QVariant("1e38") << "metre"
                                << "99999999999999997748809823456034029568m";
    // A value too large for a double is kept as written, with the unit added.
    QTest::newRow("depth beyond a double") << 9 << QVariant("1e400") << "metre" << "1e400m";
    QTest::newRow("depth negative half") << 9 << QVariant("-2.5") << "metre" << "-3m";
    // In feet the product is shown as a double's integer digits: 12345678901278901234 × 3.28084 is
    // about 4.0504e19.
    QTest::newRow("depth 20 digits in feet")
        << 9 << QVariant("12345678901278901234") << "Feet" << "40504197166471864320ft";
    QTest::newRow("depth int64 max in feet")
        << 9 << QVariant("9223372036854775807") << "Feet" << "30260407913394622464ft";
    // Huge usage figures are divided as doubles: 9223372036854775807 / 60 is about 1.5372e17,
    // shown with the double's digits.
    QTest::newRow("usage 20 digits")
        << 22 << QVariant("99999999999999999999") << "metre" << "1666666666666666752mins";
    QTest::newRow("usage int64 max")
        << 22 << QVariant("9223372036854775807") << "metre" << "153722867280912928mins";
    QTest::newRow("usage int64 min")
        << 22 << QVariant("-9223372036854775808") << "metre" << "-153722867280912928mins";
    QTest::newRow("usage 1e38") << 22 << QVariant("1e38") << "metre"
                                << "1666666666666666688176411426804465664mins";
    QTest::newRow("usage beyond a double") << 22 << QVariant("1e400") << "metre" << "1e400mins";
    QTest::newRow("usage not a number") << 22 << QVariant("n/a") << "metre" << "n/a";
    QTest::newRow("Null usage") << 22 << QVariant() << "metre" << "";
    // A field with no format is passed through untouched, blanks included, and units have no
    // effect on it.
    QTest::newRow("other field unchanged") << 17 << QVariant(" 27 ") << "Feet" << " 27 ";
    QTest::newRow("Null other") << 1 << QVariant() << "metre" << "";
}

void TestDiveListCore::cellFormats()
{
    QFETCH(int, position);
    QFETCH(QVariant, value);
    QFETCH(QString, units);
    QFETCH(QString, text);
    QCOMPARE(diveCellText(position, value, units), text);
}

// One dive with a value in most named fields, read in both units, so only the depth cell may
// differ between the two passes.
void TestDiveListCore::loadArrangesColumns()
{
    addDive("D0000001", {{"site", "Reef"}, {"department", "Club"}, {"weather", "Sunny"},
                         {"Username", "Ann"}, {"Duration", "45:30"}, {"MaxDepth", "12.4"},
                         {"Dusage", "300"}, {"datmos", "1013"}, {"otu", "27"},
                         {"Startcode", "S1"}, {"coments", "fine"}});
    // The braced list holds C strings, each converted to a QString for one pass of the loop.
    for (const QString units : {"metre", "Feet"}) {
        const DiveListTable t = load(SortById, units);
        // Twenty-seven columns; the shown order differs from the stored one, for example Duration
        // and MaxDepth come straight after DiveID.
        QCOMPARE(t.columnCount(), 27);
        QCOMPARE(t.headings.mid(0, 11),
                 (QStringList{"DiveID", "Duration", "MaxDepth", "startdate", "Dive Name", "weather",
                              "Usage hours", "site", "department", "User Name", "finisheddate"}));
        QCOMPARE(t.headings.mid(11, 12),
                 (QStringList{"S\\N", "Startcode", "descend", "Stack Use", "HPCylinder", "Version",
                              "Interval", "OTU", "systemid", "spare1", "spare2", "Atmospheric"}));
        QCOMPARE(t.headings.mid(23),
                 (QStringList{"Dive Notes", "Site Notes", "Comments", "dbtxtname"}));
        // Hidden: the identifier, and fields 11 (Startcode), 18, 19, 20.
        QCOMPARE(t.widths.mid(0, 11),
                 (QVector<int>{0, 900, 900, 2000, 2500, 2000, 900, 2000, 2000, 2000, 2000}));
        // Columns 12 (Startcode) and 20 to 22 (systemid, spare1, spare2) get width 0. Together
        // with DiveID's 0 in the first block, these are the hidden columns.
        QCOMPARE(t.widths.mid(11, 12),
                 (QVector<int>{2000, 0, 1100, 1100, 1100, 1100, 1100, 1100, 0, 0, 0, 1100}));
        QCOMPARE(t.rowCount(), 1);
        const QString depth = units == "Feet" ? "41ft" : "12m";
        // Values not passed to addDive here, such as the start date, are the ones addDive fills
        // in. "Dive Name" shows the Location value, a file name.
        QCOMPARE(t.rows.at(0).mid(0, 8),
                 (QStringList{"D0000001", "45mins", depth, "Jul/15/2023 10:12:34", "D0000001.txt",
                              "Sunny", "5mins", "Reef"}));
        QCOMPARE(t.rows.at(0).at(25), QString("fine"));
        // The summary takes nine cells, the first five in column order, then usage, interval, OTU
        // and atmospheric pressure, already formatted.
        QCOMPARE(summaryOf(t.rows.at(0)),
                 (QStringList{"D0000001", "45mins", depth, "Jul/15/2023 10:12:34", "D0000001.txt",
                              "5mins", "10secs", "27", "1013mBar"}));
    }
}

// The headings set beforehand show whether a load that finds nothing touches the table.
void TestDiveListCore::loadOfAnEmptyLog()
{
    DiveListTable table;
    table.headings << "kept";
    // With no dive rows, the load returns false and leaves the given table exactly as it was.
    QVERIFY(!loadDiveList(app().db(), SortBySite, "metre", table));
    QCOMPARE(table.headings, QStringList{"kept"});
    // A log without the table cannot be read: that is an error, not an empty list.
    app().db().execute("DROP TABLE main");
    // A missing main table is a database error and throws, so a caller cannot mistake a broken log
    // for an empty one.
    QVERIFY_THROWS_EXCEPTION(DbError, loadDiveList(app().db(), SortById, "metre", table));
}

// Four dives with raw copies in old; only D0000002 is broken, by losing its GAS rows.
void TestDiveListCore::checkPassPaintsFaultyDiveOnly()
{
    addDive("D0000001");
    addDive("D0000002");
    addDive("D0000003");
    addDive("D0000004");
    app().db().execute("DELETE FROM GAS WHERE diveid = 'D0000002'");
    for (const QString id : {"D0000001", "D0000002", "D0000003", "D0000004"})
        QVERIFY(writeFile(m_log->path("old/" + id + ".txt"), "raw " + id.toLatin1()));
    // A stale file already sits in corrupt under the faulty dive's name, to show that the copy
    // overwrites it.
    QVERIFY(writeFile(m_log->path("corrupt/D0000002.txt"), "stale copy"));

    const DiveListTable table = load();
    const DiveListCheckPass pass = checkListedDives(table, m_log->folder.path());
    // Fault texts begin with "\r"; a dive with no faults gets an empty string, so the vector
    // always holds one entry per row.
    QCOMPARE(pass.faults, (QVector<QString>{"", "\rGas Profile not found !", "", ""}));
    // The last row is painted 'B' even though it is not faulty.
    QCOMPARE(paintText(pass.paints), QString(".R.B"));
    QVERIFY(pass.panelShown);
    QCOMPARE(pass.panelText, QString("\rGas Profile not found !"));
    QVERIFY(pass.copyFailures.isEmpty());
    QCOMPARE(m_log->files("corrupt"), QStringList{"D0000002.txt"});
    // The faulty dive's raw file from old replaces the stale copy, and only that dive is copied to
    // corrupt.
    QCOMPARE(readFile(m_log->path("corrupt/D0000002.txt")), QByteArray("raw D0000002"));
    // The pass leaves the last listed dive as app().CurrentDiveID.
    QCOMPARE(app().CurrentDiveID, QString("D0000004"));
}

void TestDiveListCore::checkPassGoesOnPastAMissingFile()
{
    // The first faulty dive has no file in old; the second's name reaches outside the folder;
    // the third is copied. Every row is checked and painted, the last row highlighted.
    addDive("D0000001", {{"startdate", QVariant()}});
    // A false third argument to addDive makes these dives have neither gas nor tissue rows, which
    // the faults expected below bear out.
    addDive("D0000002", {{"Location", "../rb.mdb"}}, false);
    addDive("D0000003", {}, false);
    addDive("D0000004");
    QVERIFY(writeFile(m_log->path("old/D0000003.txt"), "third"));
    // The log's bytes are read before the pass so they can be compared after it.
    const QByteArray log = readFile(m_log->path("rb.mdb"));

    const DiveListCheckPass pass = checkListedDives(load(), m_log->folder.path());
    // Three faulty rows in a row are all painted, so a failed copy does not stop the pass.
    QCOMPARE(paintText(pass.paints), QString("RRRB"));
    QCOMPARE(pass.faults.at(0), QString("\rMain Profile - Error in Start Date format !"));
    // Only D0000001's file is missing from old, so it alone is a copy failure. D0000002's name
    // leads outside the folder, yet it is not reported here either.
    QCOMPARE(pass.copyFailures, QStringList{"D0000001.txt"});
    // The panel shows a single dive's faults, not all of them: the start-date fault of the first
    // row is absent.
    QCOMPARE(pass.panelText, QString("\rGas Profile not found !\rTissue Profile not found !"));
    QCOMPARE(m_log->files("corrupt"), QStringList{"D0000003.txt"});
    // "corrupt/../rb.mdb" is the log itself: it must not be replaced.
    QCOMPARE(readFile(m_log->path("rb.mdb")), log);
}

// The blank identifier sorts first, ahead of D0000002 and D0000003.
void TestDiveListCore::checkPassGoesOnPastAFailingCheck()
{
    // A row without identifier makes the checks look for a dive of the kind CurrentSystemID;
    // with none of that kind they fail. The row is faulty and the next rows are still checked.
    addDive("", {{"Location", "blank.txt"}}, false);
    addDive("D0000002");
    addDive("D0000003", {}, false);
    // No dive in the log has this system identifier, so the checks of the blank row find nothing.
    app().CurrentSystemID = "Vezezuded";
    const DiveListCheckPass pass = checkListedDives(load(), m_log->folder.path());
    // Row 2 is faulty but still painted 'B': the last row's highlight wins over the fault paint.
    QCOMPARE(paintText(pass.paints), QString("R.B"));
    // D0000003 has no gas or tissue rows, so both not-found faults are joined in one text.
    QCOMPARE(pass.faults.at(2), QString("\rGas Profile not found !\rTissue Profile not found !"));
    QCOMPARE(pass.panelText, pass.faults.at(2));
}

// The CheckDive argument makes the pass run the checks dive by dive; the default reads every
// dive's rows at once. Both must give the same faults, paints, panel text, copy failures and
// global state.
void TestDiveListCore::checkPassMatchesDiveByDiveChecks()
{
    // The pass reads every dive's rows at once; each listed row must get what the checks of
    // that one dive give. Faults of every table, rows matched without regard to case, a dive
    // listed twice, rows of one dive stored apart and a row without identifier.
    auto gasRow = [](const QString &id, const QString &type, const QString &mode,
                     const QString &status) {
        app().db().execute("INSERT INTO GAS (diveid, Gastype, GasN2, GasHe, gasmod, Gasstat) "
                           "VALUES (?, ?, '79', '0', ?, ?)",
                           {id, type, mode, status});
    };
    addDive("D0000001");
    addDive("D0000002");
    app().db().execute("DELETE FROM GAS WHERE diveid = 'D0000002'");
    addDive("D0000003", {{"startdate", QVariant()}});
    addDive("D0000004");
    // A gas type of blanks only gives the "Blank in Gas Type" fault.
    gasRow("D0000004", "    ", "567", "1");
    addDive("D0000005", {}, false);
    gasRow("D0000005", "0001", "567", "1");
    // The tissue row is stored in lower case yet still belongs to D0000005, so that dive has no
    // fault.
    app().db().execute("INSERT INTO tissue (diveid, Tissuetype, TissueN2, TissueHe) "
                       "VALUES ('d0000005', '0001', '140', '14')");
    addDive("D0000006");
    // One identifier stored twice. The bad interval in the second row faults both listed rows, as
    // the expected list shows.
    addDive("D0000006", {{"Interval", "1234"}}, false);
    addDive("D0000007", {}, false);
    addDive("D0000008", {}, false);
    gasRow("D0000008", "0001", "567", "1");
    // Inserted after other dives, so D0000001's gas rows are not stored together; it must still
    // come out fault-free.
    gasRow("D0000001", "0003", "567", "1");
    // The status 12345 gives the status-format fault reported for D0000008.
    gasRow("D0000008", "0002", "567", "12345");
    gasRow("D0000008", "0003", " ", "1");
    app().db().execute("INSERT INTO tissue (diveid, Tissuetype, TissueN2, TissueHe) "
                       "VALUES ('D0000008', '0001', '140', '14')");
    // Added last, yet listed first because it sorts before all identifiers.
    addDive("", {{"Location", "blank.txt"}}, false);
    app().CurrentSystemID = "QK3";

    const DiveListTable table = load();
    QCOMPARE(ids(table), (QStringList{"", "D0000001", "D0000002", "D0000003", "D0000004",
                                      "D0000005", "D0000006", "D0000006", "D0000007",
                                      "D0000008"}));
    const DiveListCheckPass once = checkListedDives(table, m_log->folder.path());
    const QString errorTextOnce = app().ProfileErrorText, currentOnce = app().CurrentDiveID;
    // The dive-by-dive run comes second; the globals saved just before are compared with what it
    // leaves.
    const DiveListCheckPass byDive = checkListedDives(table, m_log->folder.path(), CheckDive);

    QCOMPARE(once.faults, byDive.faults);
    QCOMPARE(paintText(once.paints), paintText(byDive.paints));
    QCOMPARE(once.panelText, byDive.panelText);
    QCOMPARE(once.copyFailures, byDive.copyFailures);
    // Both runs must leave the same error text and current dive, so the choice of mode changes no
    // global state.
    QCOMPARE(errorTextOnce, app().ProfileErrorText);
    QCOMPARE(currentOnce, app().CurrentDiveID);
    // And what they agree on is the checks' own finding for each dive.
    const QVector<QString> expected{
        once.faults.at(0),
        "",
        "\rGas Profile not found !",
        "\rMain Profile - Error in Start Date format !",
        "\rGas Profile - Blank in Gas Type !",
        "",
        "\rMain Profile - Error in interval number!",
        "\rMain Profile - Error in interval number!",
        "\rGas Profile not found !\rTissue Profile not found !",
        "\rGas Profile - Error in Gas Status format !"};
    QCOMPARE(once.faults, expected);
    // The blank row is painted 'R', and the last row, although faulty, is painted 'B'.
    QCOMPARE(paintText(once.paints), QString("R.RRR.RRRB"));
}

void TestDiveListCore::deletingThreeDives()
{
    for (int i = 1; i <= 5; ++i)
        addDive(QString("D%1").arg(i, 7, 10, QChar('0')));
    app().db().execute("INSERT INTO buddylist (diveid, buddylist) VALUES ('D0000005', 'Ann')");
    app().db().execute("INSERT INTO buddylist (diveid, buddylist) VALUES ('D0000002', 'Bob')");
    // addNewFile puts a waiting file in new; one belongs to a dive that will be deleted and one to
    // a dive that stays.
    m_log->addNewFile("D0000005.txt", "waiting");
    m_log->addNewFile("D0000002.txt", "waiting");
    QVERIFY(writeFile(m_log->path("old/D0000005.txt"), "raw"));

    const DiveListTable table = load();
    QVector<RowPaint> paints = checkListedDives(table, m_log->folder.path()).paints;
    // No dive is faulty, so only the last row carries the highlight.
    QCOMPARE(paintText(paints), QString("....B"));
    // The arguments are the modifier keys and two row numbers. A plain release on row 0 starts the
    // selection; the Ctrl releases on rows 2 and 4 add to it.
    applyRelease(paints, 0, 0, 0);          // plain on D0000001
    applyRelease(paints, CtrlKey, 2, 2);    // Ctrl on D0000003
    applyRelease(paints, CtrlKey, 4, 4);    // Ctrl on D0000005
    // The selection maps to D0000001, D0000003 and D0000005, and the call returns how many dives
    // it deleted.
    QCOMPARE(deleteSelectedDives(ids(table), selectedRows(paints), m_log->folder.path()), 3);

    QCOMPARE(rows("SELECT DiveID FROM main ORDER BY DiveID"),
             (QList<QVariantList>{{"D0000002"}, {"D0000004"}}));
    // Two dives are left, with four GAS rows and two tissue rows between them, so the deleted
    // dives' rows in those tables went too.
    QCOMPARE(count("GAS"), 4);
    QCOMPARE(count("tissue"), 2);
    QCOMPARE(rows("SELECT diveid FROM buddylist"), (QList<QVariantList>{{"D0000002"}}));
    // The serial number is set to D0000004, the largest identifier left.
    QCOMPARE(rows("SELECT serial_no FROM SERIALNO").first().first().toString(), QString("D0000004"));
    // Only the waiting file of a deleted dive goes; its raw copy in old stays.
    QCOMPARE(m_log->files("new"), QStringList{"D0000002.txt"});
    QVERIFY(QFile::exists(m_log->path("old/D0000005.txt")));
}

// The blank row has no gas rows; the GAS row stored under '*' is a row no dive owns.
void TestDiveListCore::blankRowDoesNotEndTheDeletion()
{
    addDive("D0000001");
    addDive("", {{"Location", "blank.txt"}}, false);
    app().db().execute("INSERT INTO GAS (diveid, Gastype) VALUES ('*', '0001')");
    // This Location leads out of the log folder, to a file placed beside the folder's own files.
    addDive("D0000003", {{"Location", "../D0000003.txt"}});
    QVERIFY(writeFile(m_log->path("D0000003.txt"), "outside new"));

    const DiveListTable table = load();
    QCOMPARE(ids(table), (QStringList{"", "D0000001", "D0000003"}));
    // D0000003, after the blank row, is selected; the blank row is met first.
    QCOMPARE(deleteSelectedDives(ids(table), {false, false, true}, m_log->folder.path()), 1);
    // Afterwards main and GAS hold only D0000001's rows.
    QCOMPARE(rows("SELECT DiveID FROM main"), (QList<QVariantList>{{"D0000001"}}));
    QCOMPARE(rows("SELECT DISTINCT diveid FROM GAS"), (QList<QVariantList>{{"D0000001"}}));
    QCOMPARE(rows("SELECT serial_no FROM SERIALNO").first().first().toString(), QString("D0000001"));
    // A Location that is no plain file name touches no file.
    QCOMPARE(readFile(m_log->path("D0000003.txt")), QByteArray("outside new"));
}

// The three dives carry a comma, an empty value, a value of blanks, quotes and a non-ASCII letter,
// each with its own CSV rule.
void TestDiveListCore::csvOfThreeDives()
{
    addDive("D0000001", {{"Location", "Reef, north"}, {"site", "Bay"}, {"Duration", "45:30"},
                         {"MaxDepth", "12.4"}, {"Dusage", "300"}, {"weather", "Sunny"}});
    addDive("D0000002", {{"Location", QVariant()}, {"site", "  "}, {"MaxDepth", "9"}});
    addDive("D0000003", {{"Location", "Épave \"Nord\""}, {"weather", " calm "}});
    const DiveListTable table = load(SortById, "Feet");
    const QString path = m_log->path("list.csv");
    // A longer file already at the path must be fully replaced, not written over in part.
    QVERIFY(writeFile(path, "an older, longer file that the export replaces"));
    QString error;
    QVERIFY2(writeDiveListCsv(path, table.headings, table.rows, &error), qPrintable(error));

    const QByteArray bytes = readFile(path);
    // Only the first eight columns are exported, and every value, headings included, is followed
    // by a comma before CR LF.
    QVERIFY(bytes.startsWith("DiveID,Duration,MaxDepth,startdate,Dive Name,weather,Usage hours,"
                             "site,\r\n"));
    QVERIFY(bytes.contains("\"Reef, north\""));
    // Quotes inside a value are doubled and the value is quoted; the file is UTF-8.
    QVERIFY(bytes.contains(QString("\"Épave \"\"Nord\"\"\"").toUtf8()));
    const QList<QStringList> lines = readCsv(QString::fromUtf8(bytes));
    // One heading line and three dive lines; nothing of the older file is left.
    QCOMPARE(lines.size(), 4);
    for (const QStringList &line : lines) {
        QCOMPARE(line.size(), 9);       // eight values, each followed by a comma
        QCOMPARE(line.last(), QString());
    }
    QCOMPARE(lines.at(1).mid(0, 8),
             (QStringList{"D0000001", "45mins", "41ft", "Jul/15/2023 10:12:34", "Reef, north",
                          "Sunny", "5mins", "Bay"}));
    // Empty and blank cells are written as NA. The depth 9 m is written as 30ft, since 9 × 3.28084
    // = 29.53.
    QCOMPARE(lines.at(2).mid(0, 8),
             (QStringList{"D0000002", "51mins", "30ft", "Jul/15/2023 10:12:34", "NA", "NA", "NA",
                          "NA"}));
    QCOMPARE(lines.at(3).at(4), QString("Épave \"Nord\""));
    // Blanks around a value are trimmed before writing.
    QCOMPARE(lines.at(3).at(5), QString("calm"));
}

// Each row pairs one cell's text with what csvValue must return for it.
void TestDiveListCore::csvValues_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "12m" << "12m";
    QTest::newRow("blanks trimmed") << "  Reef  " << "Reef";
    QTest::newRow("empty") << "" << "NA";
    // Trimming comes before the empty test, so a blank cell also gives NA.
    QTest::newRow("blank") << "   " << "NA";
    QTest::newRow("comma") << "a,b" << "\"a,b\"";
    QTest::newRow("quote") << "say \"hi\"" << "\"say \"\"hi\"\"\"";
    // A comma, a quote, a line feed or a carriage return in the value makes it quoted.
    QTest::newRow("line feed") << "one\ntwo" << "\"one\ntwo\"";
    QTest::newRow("carriage return") << "one\rtwo" << "\"one\rtwo\"";
    // A semicolon is no separator here, so it needs no quotes.
    QTest::newRow("semicolon as it is") << "a;b" << "a;b";
}

void TestDiveListCore::csvValues()
{
    QFETCH(QString, cell);
    QFETCH(QString, written);
    QCOMPARE(csvValue(cell), written);
}

void TestDiveListCore::csvWriteFailureLeavesNoFile()
{
    addDive("D0000001");
    const DiveListTable table = load();
    QString error;
    // The folder in this path does not exist.
    const QString path = m_log->path("missing-folder/list.csv");
    QVERIFY(!writeDiveListCsv(path, table.headings, table.rows, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(path));
    // A folder in the file's place: nothing is written and no temporary file is left behind.
    QVERIFY(QDir().mkpath(m_log->path("taken.csv")));
    QVERIFY(!writeDiveListCsv(m_log->path("taken.csv"), table.headings, table.rows, &error));
    QVERIFY(QFileInfo(m_log->path("taken.csv")).isDir());
    // Files whose names start with "taken.csv" would be leftovers of the failed write; none may
    // remain.
    QCOMPARE(QDir(m_log->folder.path()).entryList({"taken.csv*"}, QDir::Files), QStringList());
}

// The raw file in old and both pictures in jpg exist, so the mail carries all three attachments.
void TestDiveListCore::mailRequest()
{
    addDive("D0000001", {{"Location", "DIVE0001.txt"}, {"Duration", "45:30"}});
    const DiveListTable table = load();
    QVERIFY(writeFile(m_log->path("old/DIVE0001.txt"), "raw"));
    QVERIFY(QDir().mkpath(m_log->path("jpg")));
    QVERIFY(writeFile(m_log->path("jpg/DIVE0001.jpg"), "viewer"));
    QVERIFY(writeFile(m_log->path("jpg/DIVE0001d.jpg"), "details"));

    // The location is passed separately from the row, and the files to attach are looked up from
    // it.
    QCOMPARE(sendDiveMail("friend@example.invalid", "Look at this", table.headings, table.rows.at(0),
                          table.location(0), m_log->folder.path()),
             DiveMailOutcome::Sent);
    QCOMPARE(m_mails.size(), 1);
    const MailRequest &mail = m_mails.first();
    QCOMPARE(mail.recipient, QString("friend@example.invalid"));
    QCOMPARE(mail.subject, QString("Publish My Dive"));
    // Attachments come in this order: the raw file from old, then the viewer picture, then the
    // details picture.
    QCOMPARE(mail.attachments, (QStringList{m_log->path("old/DIVE0001.txt"),
                                            m_log->path("jpg/DIVE0001.jpg"),
                                            m_log->path("jpg/DIVE0001d.jpg")}));
    // The body is a fixed opening, then the user's message, then each heading and its cell on
    // their own lines, each pair followed by a blank line.
    QString body = "    \r\nThis dive was sent by Marlune. \r\nThis message contains dive "
                   "attachments.\r\nLook at this\r\n";
    for (int k = 0; k < table.columnCount(); ++k)
        body += table.headings.at(k) + "\r\n" + table.rows.at(0).at(k) + "\r\n\r\n";
    QCOMPARE(mail.body, body);
    QVERIFY(mail.body.contains("DiveID\r\nD0000001\r\n\r\nDuration\r\n45mins\r\n\r\n"));
    QVERIFY(mail.body.contains("Startcode\r\n\r\n\r\n"));   // hidden columns are included

    // A dive whose files are gone is not sent; a sender that refuses reports it.
    QCOMPARE(sendDiveMail("a@example.invalid", "", table.headings, table.rows.at(0), "renamed.txt",
                          m_log->folder.path()),
             DiveMailOutcome::NoDiveFile);
    // No file matches "renamed.txt", so the request never reaches the sender and nothing is
    // recorded.
    QCOMPARE(m_mails.size(), 1);
    // This sender records the request but reports failure, which sendDiveMail returns as NotSent.
    installMailSender(std::make_unique<RecordingMailSender>(&m_mails, false));
    QCOMPARE(sendDiveMail("a@example.invalid", "", table.headings, table.rows.at(0),
                          "DIVE0001.txt", m_log->folder.path()),
             DiveMailOutcome::NotSent);
    QCOMPARE(m_mails.size(), 2);
}

// Each row gives a Location, the files created under the log folder, and the ones expected
// attached, in order.
void TestDiveListCore::mailAttachments_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QStringList>("files");      // files that exist
    QTest::addColumn<QStringList>("attached");
    const QStringList all{"old/DIVE0001.txt", "corrupt/DIVE0001.txt", "jpg/DIVE0001.jpg",
                          "jpg/DIVE0001d.jpg"};
    // For a dive that has a copy in corrupt, that copy comes second, after the raw file in old.
    QTest::newRow("faulty dive: corrupt second") << "DIVE0001.txt" << all << all;
    QTest::newRow("pictures only") << "DIVE0001.txt"
                                   << QStringList{"jpg/DIVE0001.jpg", "jpg/DIVE0001d.jpg"}
                                   << QStringList{"jpg/DIVE0001.jpg", "jpg/DIVE0001d.jpg"};
    QTest::newRow("nothing") << "DIVE0001.txt" << QStringList() << QStringList();
    // Picture names come from the Location: the last three characters are replaced by "jpg", and
    // the last four by "d.jpg". A name under four characters gets no pictures, so "jpg/jpg" is not
    // attached.
    QTest::newRow("short name: no pictures") << "a.t" << QStringList{"old/a.t", "jpg/jpg"}
                                              << QStringList{"old/a.t"};
    // Worked through for "abcd": "a" + "jpg" gives "ajpg", and "" + "d.jpg" gives "d.jpg".
    QTest::newRow("four characters") << "abcd" << QStringList{"jpg/ajpg", "jpg/d.jpg"}
                                     << QStringList{"jpg/ajpg", "jpg/d.jpg"};
    // A Location with a path separator attaches nothing, even though the file exists.
    QTest::newRow("separator") << "sub/DIVE0001.txt" << QStringList{"old/sub/DIVE0001.txt"}
                               << QStringList();
    // A Location starting with ".." attaches nothing either, though it has no separator.
    QTest::newRow("parent") << "..DIVE.txt" << QStringList{"old/..DIVE.txt"} << QStringList();
    QTest::newRow("empty") << "" << QStringList{"old/x"} << QStringList();
}

// Every listed file is created with its folder first; expected paths are built under the same log
// folder.
void TestDiveListCore::mailAttachments()
{
    QFETCH(QString, location);
    QFETCH(QStringList, files);
    QFETCH(QStringList, attached);
    for (const QString &f : files) {
        // mkpath makes the subfolder, old, corrupt or jpg, before the file is written into it.
        QVERIFY(QDir().mkpath(QFileInfo(m_log->path(f)).path()));
        QVERIFY(writeFile(m_log->path(f), "x"));
    }
    QStringList expected;
    for (const QString &f : attached)
        expected << m_log->path(f);
    // The result holds absolute paths under the folder; an empty list means nothing to attach.
    QCOMPARE(diveMailAttachments(location, m_log->folder.path()), expected);
}

// The body carries shell characters to show that it is passed as one argument, not read by a
// shell.
void TestDiveListCore::desktopMailArguments()
{
    // The fields are the recipient, subject, body and attachment paths; one path holds a space.
    MailRequest request{"friend@example.invalid", "Publish My Dive", "body; $(rm -rf /)",
                        {"/tmp/a b.txt", "/tmp/c.jpg"}};
    const QStringList expected{"--subject", "Publish My Dive", "--body", "body; $(rm -rf /)",
                               "--attach", "/tmp/a b.txt", "--attach", "/tmp/c.jpg",
                               "friend@example.invalid"};
    // Options come first, one "--attach" per file; the recipient goes last.
    QCOMPARE(DesktopMailSender::arguments(request), expected);

    QStringList started;
    // The starter stands in for starting a process and records the program and its arguments.
    setProgramStarter([&](const QString &program, const QStringList &args) {
        started << program << args;
        return true;
    });
    DesktopMailSender desktop;
    QVERIFY(desktop.send(request));
    // xdg-email is started with exactly the argument list that arguments() builds.
    QCOMPARE(started, QStringList{"xdg-email"} + expected);

    // A recipient that would read as an option, or none, is not handed over.
    started.clear();
    // A recipient starting with a dash would be read as an option, so send refuses it before
    // starting anything.
    request.recipient = "--attach=/etc/passwd";
    QVERIFY(!desktop.send(request));
    request.recipient = "  ";
    QVERIFY(!desktop.send(request));
    QVERIFY(started.isEmpty());
    // A start that fails is reported.
    setProgramStarter([](const QString &, const QStringList &) { return false; });
    // A valid request whose program start fails still makes send return false.
    request.recipient = "friend@example.invalid";
    QVERIFY(!desktop.send(request));
}

// With no stored setting the built-in address is returned; a stored value takes its place.
void TestDiveListCore::supportAddressSetting()
{
    QSettings settings;
    // Removing the key first makes sure the default is what gets read.
    settings.remove("SupportMailAddress");
    QCOMPARE(supportMailAddress(), QString("support@example.invalid"));
    settings.setValue("SupportMailAddress", "help@marlune.example");
    QCOMPARE(supportMailAddress(), QString("help@marlune.example"));
    // The key is removed again so later tests and runs start from the default.
    settings.remove("SupportMailAddress");
}

// QTEST_MAIN makes the program's main function run every private slot of this class.
QTEST_MAIN(TestDiveListCore)
#include "tst_divelistcore.moc"
