// The settings record: gas entries, the gas part, the settings fields, the refresh that keeps
// the record's 226 characters, and the typed record's text.

#include "settings/GasRecord.h"
#include "settings/SettingsRecordFile.h"

#include <QTest>

using namespace marlune;

Q_DECLARE_METATYPE(marlune::SettingsControls)

namespace {

// ESC, the single character that ends a whole record, after the "Z".
const QString Esc = QString(QChar(27));

// The built-in default record as the parser completes it: 222 characters from "A", "1 Z", ESC.
QString defaultRecord()
{
    // Written out rather than taken from the program's default, so a changed default shows.
    return QStringLiteral(
               "A079 000 0400 0 B079 000 0400 1 C079 000 0400 0 D079 000 0400 0 E079 000 0400 0 "
               "F079 000 0400 1 G079 000 0400 0 H079 000 0400 0 I079 000 0400 0 J079 000 0400 0 "
               "K0150051510 L1 M3 N2 O1 P130 Q0 R0 S1 T080 U004 V030 W000 X1 Y1 Z")
        + Esc;
}

// Builds a table where every gas is 21 O2, 0 He and a MOD of 40, all inactive except index 1 (gas
// B). gasPartOfTheTable turns F on as well to match the default record, and the tests that make
// the part fail or find no active gas start from this table.
GasTable airTable()
{
    GasTable table;
    for (GasRow &row : table)
        row = {QStringLiteral("21"), QStringLiteral("0"), QStringLiteral("40"), false};
    table[1].active = true;
    return table;
}

// Gives the instant that the record's clock field counts from, plus whole days and seconds.
// clockAt(0, 0) is 1991-12-31 00:00:01, and clockCountsWallClockSeconds shows that it reads as
// zero.
QDateTime clockAt(int daysAfter, int secondsAfter)
{
    return QDateTime(QDate(1991, 12, 31).addDays(daysAfter), QTime(0, 0, 1).addSecs(secondsAfter));
}

} // namespace

// Qt Test runs each private slot as a test case. A slot ending in _data fills a row table, and the
// slot of the same name runs once for each row, reading the columns with QFETCH.
class TestGasRecord : public QObject {
    Q_OBJECT
private slots:
    void fieldTableIsTheRecordLayout();
    void gasEntries_data();
    void gasEntries();
    void gasPartOfTheTable();
    void gasPartWithoutActiveGasKeepsTheOld();
    void gasPartKeepsTheOldWhenAnEntryCannotBeFormed_data();
    void gasPartKeepsTheOldWhenAnEntryCannotBeFormed();
    void settingsFields_data();
    void settingsFields();
    void clockCountsWallClockSeconds();
    void refreshWritesEveryFieldThatFits();
    void refreshKeeps226CharactersThroughManyRefreshes();
    void refreshNeverInsertsIntoAMalformedRecord_data();
    void refreshNeverInsertsIntoAMalformedRecord();
    void refreshFindsLettersInAnyCase();
    void typedRecordRoundTrip();
    void typedRecordRefusesMalformedText_data();
    void typedRecordRefusesMalformedText();
};

// Checks that SettingsFields lists K to Y in record order, with one-based positions. K is at 161,
// just after the 160-character gas part. Each later letter is at the last position plus the width
// plus 2, so L is at 161 + 10 + 2 = 173.
void TestGasRecord::fieldTableIsTheRecordLayout()
{
    // Each field's letter sits where the letter before it, its value and a blank end.
    int position = 161;
    QString letters;
    for (const SettingsField &f : SettingsFields) {
        QCOMPARE(f.position, position);
        letters += QLatin1Char(f.letter);
        position += f.width + 2;
    }
    QCOMPARE(letters, QStringLiteral("KLMNOPQRSTUVWXY"));
    // After Y the running position lands on the Z, and the ESC at position 226 ends the record.
    QCOMPARE(position, 225);   // "Z"
    const QString record = defaultRecord();
    QCOMPARE(record.size(), GasRecordLength);
    for (const SettingsField &f : SettingsFields)
        QCOMPARE(record.at(f.position - 1), QLatin1Char(f.letter));
    // The lookup ignores case, so 'k' finds K. Z is the terminator, not a settings field, so it
    // returns -1.
    QCOMPARE(settingsFieldIndex(QLatin1Char('k')), 0);
    QCOMPARE(settingsFieldIndex(QLatin1Char('Y')), 14);
    QCOMPARE(settingsFieldIndex(QLatin1Char('Z')), -1);
}

void TestGasRecord::gasEntries_data()
{
    QTest::addColumn<int>("gas");
    QTest::addColumn<QString>("o2");
    QTest::addColumn<QString>("he");
    QTest::addColumn<QString>("mod");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("metric");
    // Reading a full entry: the letter, N2 as 100 minus O2 minus He in three digits, He in three
    // digits, MOD in centibar in four digits, the active flag, each followed by a blank. That
    // makes 16 characters.
    QTest::addColumn<QString>("entry");   // empty: no entry can be formed

    QTest::newRow("21/0 at 40 m metric") << 1 << "21" << "0" << "40" << true << true << "B079 000 0400 1 ";
    QTest::newRow("inactive") << 0 << "21" << "0" << "40" << false << true << "A079 000 0400 0 ";
    QTest::newRow("helium 5") << 9 << "21" << "5" << "40" << true << true << "J074 005 0400 1 ";
    QTest::newRow("helium 35") << 7 << "18" << "35" << "67" << true << true << "H047 035 0670 1 ";
    QTest::newRow("helium 100") << 2 << "0" << "100" << "10" << true << true << "C000 100 0100 1 ";
    QTest::newRow("nitrogen 100") << 3 << "0" << "0" << "10" << true << true << "D100 000 0100 1 ";
    QTest::newRow("oxygen 100") << 4 << "100" << "0" << "4" << true << true << "E000 000 0040 1 ";
    // The same row in feet gives 0408, not the 0400 that 40 m gives, because the units divisor
    // changes the centibar value.
    QTest::newRow("131 ft") << 0 << "21" << "0" << "131" << true << false << "A079 000 0408 1 ";
    // A MOD of 30.25 m is 302.5 centibar, and the tie goes to the even 302. A MOD of 30.35 m is
    // 303.5 centibar and goes to 304.
    QTest::newRow("tie rounds down to even") << 0 << "21" << "0" << "30.25" << true << true << "A079 000 0302 1 ";
    QTest::newRow("tie rounds up to even") << 0 << "21" << "0" << "30.35" << true << true << "A079 000 0304 1 ";
    // An O2 of 20.5 leaves an N2 of 79.5, and the tie goes to the even 80.
    QTest::newRow("O2 half to even") << 0 << "20.5" << "0" << "40" << true << true << "A080 000 0400 1 ";
    // Out-of-range results are clamped to their field, not refused. A MOD of -1 gives 0000, a MOD
    // of 1000 m gives 9999, and an O2 of 120 holds N2 at 000.
    QTest::newRow("negative MOD held at 0000") << 0 << "100" << "0" << "-1" << true << true << "A000 000 0000 1 ";
    QTest::newRow("MOD of 100 bar held at 9999") << 0 << "21" << "0" << "1000" << true << true << "A079 000 9999 1 ";
    QTest::newRow("O2 above 100 held at 100") << 0 << "120" << "0" << "4" << true << true << "A000 000 0040 1 ";
    // Text that does not parse as a number gives no entry at all, so the caller can keep the old
    // one.
    QTest::newRow("O2 not a number") << 0 << "x" << "0" << "40" << true << true << "";
    QTest::newRow("He empty") << 0 << "21" << "" << "40" << true << true << "";
    QTest::newRow("MOD not a number") << 0 << "21" << "0" << "MOD" << true << true << "";
}

void TestGasRecord::gasEntries()
{
    QFETCH(int, gas);
    QFETCH(QString, o2);
    QFETCH(QString, he);
    QFETCH(QString, mod);
    QFETCH(bool, active);
    QFETCH(bool, metric);
    QFETCH(QString, entry);
    // The metric flag only chooses the divisor that turns the MOD into centibar.
    const std::optional<QString> text =
        gasEntryText(gas, GasRow{o2, he, mod, active}, metric ? MetresPerBar : FeetPerBar);
    if (entry.isEmpty()) {
        QVERIFY(!text.has_value());
        return;
    }
    QVERIFY(text.has_value());
    QCOMPARE(*text, entry);
    QCOMPARE(text->size(), GasEntryLength);
}

void TestGasRecord::gasPartOfTheTable()
{
    GasTable table = airTable();
    table[5].active = true;
    const GasPartBuild build = buildGasPart(table, MetresPerBar);
    QCOMPARE(build.outcome, GasPartBuild::Outcome::Built);
    // Gases B and F active, all air at 40 m: the default record's gas part.
    QCOMPARE(build.gasPart, defaultRecord().left(GasPartLength));
    // The hand-over text is the gas part followed by "K" and ESC.
    QCOMPARE(gasPartHandOver(build.gasPart), build.gasPart + QStringLiteral("K") + Esc);
}

// With no gas active the build refuses. It returns a message for the user and an empty part, so
// nothing is written.
void TestGasRecord::gasPartWithoutActiveGasKeepsTheOld()
{
    GasTable table = airTable();
    table[1].active = false;
    const GasPartBuild build = buildGasPart(table, MetresPerBar);
    QCOMPARE(build.outcome, GasPartBuild::Outcome::NoActiveGas);
    QCOMPARE(build.message, QStringLiteral("Please check at least one gas to be active"));
    QVERIFY(build.gasPart.isEmpty());
}

void TestGasRecord::gasPartKeepsTheOldWhenAnEntryCannotBeFormed_data()
{
    QTest::addColumn<int>("gas");
    QTest::addColumn<QString>("o2");
    QTest::addColumn<QString>("he");
    // A He of 1000 needs four digits. An O2 of -1000 with no He makes N2 work out to 1100. An O2
    // of "abc" does not parse. In each case that one gas's entry cannot be formed.
    QTest::newRow("He of four digits") << 3 << "0" << "1000";
    QTest::newRow("N2 of four digits") << 6 << "-1000" << "0";
    QTest::newRow("O2 letters") << 9 << "abc" << "0";
}

void TestGasRecord::gasPartKeepsTheOldWhenAnEntryCannotBeFormed()
{
    QFETCH(int, gas);
    QFETCH(QString, o2);
    QFETCH(QString, he);
    GasTable table = airTable();
    table[gas].o2 = o2;
    table[gas].he = he;
    const GasPartBuild build = buildGasPart(table, MetresPerBar);
    // The Kept outcome names the index of the gas that failed and leaves the part empty, so the
    // record's existing gas part stays in place.
    QCOMPARE(build.outcome, GasPartBuild::Outcome::Kept);
    QCOMPARE(build.badGas, gas);
    QVERIFY(build.gasPart.isEmpty());
}

void TestGasRecord::settingsFields_data()
{
    // "design" is the default-built controls. "with" copies it and applies one change, so each row
    // differs from the defaults in a single control.
    QTest::addColumn<SettingsControls>("controls");
    QTest::addColumn<bool>("metric");
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<QString>("value");   // "none": no value can be formed

    const SettingsControls design;
    const auto with = [&](auto change) {
        SettingsControls c = design;
        change(c);
        return c;
    };
    QTest::newRow("start gas 3") << with([](SettingsControls &c) { c.startGasIndex = 3; }) << true << QChar('L') << "3";
    // Unselected indexes stay -1 in the value. The refresh then leaves such fields alone, because
    // "-1" is wider than the field.
    QTest::newRow("start gas unselected") << design << true << QChar('L') << "-1";
    QTest::newRow("backlight On") << with([](SettingsControls &c) { c.backlightIndex = 3; }) << true << QChar('M') << "3";
    const SettingsControls stops = with([](SettingsControls &c) {
        c.lastStopMetricIndex = 2;
        c.lastStopImperialIndex = 1;
    });
    // N takes the metric or the imperial last-stop index, depending on the units flag. The same
    // controls give 2 or 1.
    QTest::newRow("last stop metric list") << stops << true << QChar('N') << "2";
    QTest::newRow("last stop imperial list") << stops << false << QChar('N') << "1";
    QTest::newRow("HUD HI") << with([](SettingsControls &c) { c.hudHi = 1; }) << true << QChar('O') << "1";
    QTest::newRow("set point design") << design << true << QChar('P') << "140";
    QTest::newRow("set point 1.30") << with([](SettingsControls &c) { c.setPoint = "1.30"; }) << true << QChar('P') << "130";
    QTest::newRow("set point 1.15 rounded") << with([](SettingsControls &c) { c.setPoint = "1.15"; }) << true << QChar('P') << "115";
    // The set point becomes hundredths, padded to three digits. Exact ties go to the even
    // hundredth: 12.5 gives 012 and 40.5 gives 040.
    QTest::newRow("set point tie down") << with([](SettingsControls &c) { c.setPoint = "0.125"; }) << true << QChar('P') << "012";
    QTest::newRow("set point tie up") << with([](SettingsControls &c) { c.setPoint = "0.405"; }) << true << QChar('P') << "040";
    QTest::newRow("set point letters") << with([](SettingsControls &c) { c.setPoint = "x"; }) << true << QChar('P') << "none";
    // Hundredths beyond the 32-bit whole numbers form no value (the field is left as it is).
    const auto setPoint = [&](const char *text) {
        return with([text](SettingsControls &c) { c.setPoint = QString::fromLatin1(text); });
    };
    // The hundredths must fit a 32-bit int. 21474836.47 gives 2147483647, and one hundredth more
    // gives no value. The same holds at the low end with -2147483648. 1e30 overflows in either
    // sign.
    QTest::newRow("set point, hundredths the largest")
        << setPoint("21474836.47") << true << QChar('P') << "2147483647";
    QTest::newRow("set point, hundredths one above") << setPoint("21474836.48") << true << QChar('P') << "none";
    QTest::newRow("set point, hundredths the lowest")
        << setPoint("-21474836.48") << true << QChar('P') << "-2147483648";
    QTest::newRow("set point, hundredths one below") << setPoint("-21474836.49") << true << QChar('P') << "none";
    QTest::newRow("set point 1e30 (fuzzer)") << setPoint("1e30") << true << QChar('P') << "none";
    QTest::newRow("set point -1e30") << setPoint("-1e30") << true << QChar('P') << "none";
    QTest::newRow("silent") << with([](SettingsControls &c) { c.silent = 1; }) << true << QChar('Q') << "1";
    QTest::newRow("big graphics") << with([](SettingsControls &c) { c.bigGraphics = 1; }) << true << QChar('R') << "1";
    // S is 1 for metric and 3 for imperial, whatever the controls hold.
    QTest::newRow("units metric") << design << true << QChar('S') << "1";
    QTest::newRow("units imperial") << design << false << QChar('S') << "3";
    // T is 80 plus 10 per index: 0 gives 080, 6 gives 140, and unselected (-1) gives 070.
    QTest::newRow("CNS 80%") << with([](SettingsControls &c) { c.cnsIndex = 0; }) << true << QChar('T') << "080";
    QTest::newRow("CNS 140%") << with([](SettingsControls &c) { c.cnsIndex = 6; }) << true << QChar('T') << "140";
    QTest::newRow("CNS unselected") << design << true << QChar('T') << "070";
    // U is 4 plus 20 per index: 1 gives 024, 5 gives 104, and unselected gives -016. That is too
    // wide for the field.
    QTest::newRow("safety 0%") << with([](SettingsControls &c) { c.safetyIndex = 0; }) << true << QChar('U') << "004";
    QTest::newRow("safety 10%") << with([](SettingsControls &c) { c.safetyIndex = 1; }) << true << QChar('U') << "024";
    QTest::newRow("safety 30%") << with([](SettingsControls &c) { c.safetyIndex = 3; }) << true << QChar('U') << "064";
    QTest::newRow("safety 50%") << with([](SettingsControls &c) { c.safetyIndex = 5; }) << true << QChar('U') << "104";
    QTest::newRow("safety unselected") << design << true << QChar('U') << "-016";
    QTest::newRow("screen saver design") << design << true << QChar('V') << "120";
    QTest::newRow("screen saver 30") << with([](SettingsControls &c) { c.screenSaver = "30"; }) << true << QChar('V') << "030";
    // A screen saver of 30.5 rounds to the even 030. "1000" is formed as four characters, and the
    // refresh is left to refuse it.
    QTest::newRow("screen saver tie") << with([](SettingsControls &c) { c.screenSaver = "30.5"; }) << true << QChar('V') << "030";
    QTest::newRow("screen saver 1000") << with([](SettingsControls &c) { c.screenSaver = "1000"; }) << true << QChar('V') << "1000";
    QTest::newRow("screen saver empty") << with([](SettingsControls &c) { c.screenSaver = ""; }) << true << QChar('V') << "none";
    QTest::newRow("home timeout design") << design << true << QChar('W') << "030";
    QTest::newRow("home timeout 0") << with([](SettingsControls &c) { c.homeTimeout = "000"; }) << true << QChar('W') << "000";
    QTest::newRow("closed circuit") << with([](SettingsControls &c) { c.closedCircuit = 1; }) << true << QChar('X') << "1";
    // Y repeats X. decodeGasRecord refuses a record where they differ.
    QTest::newRow("closed circuit repeated") << with([](SettingsControls &c) { c.closedCircuit = 1; }) << true << QChar('Y') << "1";
    QTest::newRow("open circuit repeated") << design << true << QChar('Y') << "0";
}

void TestGasRecord::settingsFields()
{
    QFETCH(SettingsControls, controls);
    QFETCH(bool, metric);
    QFETCH(QChar, letter);
    QFETCH(QString, value);
    const auto values = settingsFieldValues(controls, metric, clockAt(1, 0));
    // The result is indexed like SettingsFields, so the letter's index picks its value.
    const std::optional<QString> &v = values[settingsFieldIndex(letter)];
    if (value == QLatin1String("none")) {
        QVERIFY(!v.has_value());
        return;
    }
    QVERIFY(v.has_value());
    QCOMPARE(*v, value);
}

void TestGasRecord::clockCountsWallClockSeconds()
{
    const SettingsControls design;
    // K is the clock as ten zero-padded digits of seconds. One day is 86400, and 59 more seconds
    // gives 86459.
    QCOMPARE(*settingsFieldValues(design, true, clockAt(0, 0))[0], QStringLiteral("0000000000"));
    QCOMPARE(*settingsFieldValues(design, true, clockAt(1, 0))[0], QStringLiteral("0000086400"));
    QCOMPARE(*settingsFieldValues(design, true, clockAt(1, 59))[0], QStringLiteral("0000086459"));
    // Across a full year (1992 is a leap year): every day counts 86400 seconds.
    QCOMPARE(recordClockSeconds(clockAt(367, 0)), 367LL * 86400);
}

// The refresh writes a new value only where it has exactly the width of the value already in the
// record. Wider values and missing values leave the old text.
void TestGasRecord::refreshWritesEveryFieldThatFits()
{
    SettingsControls c;
    c.startGasIndex = 1;
    c.cnsIndex = 2;
    c.bigGraphics = 1;
    c.screenSaver = QStringLiteral("1000");   // too long: V stays
    // The gas part given here changes gas A to 68 N2 with a MOD of 330 and copies the other nine
    // entries from the default record. This shows the refresh puts the given part over the first
    // 160 characters.
    const QString gasPart = QStringLiteral("A068 000 0330 1 ") + defaultRecord().mid(16, 144);
    const RecordRefresh r =
        refreshRecord(defaultRecord(), settingsFieldValues(c, true, clockAt(1, 0)), gasPart);
    // M, N (no selection: "-1") and U ("-016") are too long and stay as they were.
    QCOMPARE(r.record, gasPart + QStringLiteral("K0000086400 L1 M3 N2 O0 P140 Q0 R1 S1 T100 U004 "
                                                "V030 W030 X0 Y0 Z") + Esc);
    QCOMPARE(r.record.size(), GasRecordLength);
    // written holds, per field, the text it put in, letter included. A field left as it was has no
    // value.
    QCOMPARE(*r.written[0], QStringLiteral("K0000086400"));
    QVERIFY(!r.written[2].has_value());
    QVERIFY(!r.written[10].has_value());
    QVERIFY(!r.written[11].has_value());
    QCOMPARE(*r.written[14], QStringLiteral("Y0"));
}

// Over 2000 ticks the controls cycle through unselected, too wide and unparseable values. The
// record must still be exactly 226 characters after every refresh and decode at the end.
void TestGasRecord::refreshKeeps226CharactersThroughManyRefreshes()
{
    QString record = defaultRecord();
    GasTable table = airTable();
    for (int tick = 0; tick < 2000; ++tick) {
        SettingsControls c;
        // Each % n - 1 runs an index from -1 up, so some ticks offer values the refresh must
        // refuse.
        c.startGasIndex = tick % 11 - 1;          // -1 (too long) to 9
        c.backlightIndex = tick % 6 - 1;
        c.lastStopMetricIndex = tick % 4 - 1;
        c.lastStopImperialIndex = tick % 3;
        c.cnsIndex = tick % 8 - 1;
        c.safetyIndex = tick % 7 - 1;
        c.hudHi = tick % 2;
        c.closedCircuit = (tick / 2) % 2;
        c.setPoint = QString::number(0.4 + (tick % 25) * 0.05, 'f', 2);
        c.screenSaver = QString::number((tick * 30) % 1200);     // up to four digits
        // Every 13th tick gives a home timeout that does not parse, which gives no value, so W
        // keeps its old text.
        c.homeTimeout = tick % 13 == 0 ? QStringLiteral("x") : QString::number(tick % 301);
        const int o2 = tick % 90 + 10;
        table[tick % GasCount].o2 = QString::number(o2);
        // He is taken modulo 101 - o2, so O2 plus He never passes 100. Every build must therefore
        // succeed.
        table[tick % GasCount].he = QString::number(tick % 3 == 0 ? 0 : (tick % 40) % (101 - o2));
        table[tick % GasCount].mod = QString::number(tick % 120);
        // Every fifth tick is imperial, for both the gas part and the settings, so both divisors
        // and both S values are exercised.
        const GasPartBuild build = buildGasPart(table, tick % 5 == 0 ? FeetPerBar : MetresPerBar);
        QCOMPARE(build.outcome, GasPartBuild::Outcome::Built);
        record = refreshRecord(record, settingsFieldValues(c, tick % 5 != 0, clockAt(tick, tick)),
                               build.gasPart)
                     .record;
        QCOMPARE(record.size(), GasRecordLength);
    }
    const std::optional<GasRecord> typed = decodeGasRecord(record);
    QVERIFY(typed.has_value());
    QCOMPARE(record.at(GasRecordLength - 1), QChar(27));
    // X and Y come from the same control, so the decode passes. The last tick, 1999, sets
    // closedCircuit to (1999 / 2) % 2 = 1.
    QCOMPARE(typed->closedCircuit, (1999 / 2) % 2);
}

// Each row checks that the record keeps its length. The gas part covers only as many characters as
// the record has, for example the first 35 when the record has 35. A field is never appended past
// the end.
void TestGasRecord::refreshNeverInsertsIntoAMalformedRecord_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("expected");
    const QString gas = defaultRecord().left(GasPartLength);
    QTest::newRow("empty record") << "" << "";
    QTest::newRow("no field letters") << "12345" << gas.left(5);
    QTest::newRow("letter near the end") << "0123456789012345678901234567890 K12"
                                         << gas.left(35);
    QTest::newRow("gas part only") << gas << gas;
    QTest::newRow("short record with a field") << gas + QStringLiteral("T0") << gas + QStringLiteral("T1");
    QTest::newRow("field letters only") << QStringLiteral("K0000000000 T123 ")
                                        << gas.left(17);
}

void TestGasRecord::refreshNeverInsertsIntoAMalformedRecord()
{
    QFETCH(QString, record);
    QFETCH(QString, expected);
    SettingsControls c;
    c.cnsIndex = 4;
    const RecordRefresh r = refreshRecord(
        record, settingsFieldValues(c, true, clockAt(1, 0)), defaultRecord().left(GasPartLength));
    QCOMPARE(r.record.size(), record.size());
    QCOMPARE(r.record, expected);
}

// A field letter found in lower case is still refreshed, and the new text carries the upper-case
// letter.
void TestGasRecord::refreshFindsLettersInAnyCase()
{
    QString record = defaultRecord();
    record.replace(QStringLiteral("T080"), QStringLiteral("t080"));
    SettingsControls c;
    c.cnsIndex = 6;
    const RecordRefresh r =
        refreshRecord(record, settingsFieldValues(c, true, clockAt(1, 0)), record.left(GasPartLength));
    QVERIFY(r.record.contains(QStringLiteral(" T140 U")));
    QCOMPARE(r.record.size(), GasRecordLength);
}

void TestGasRecord::typedRecordRoundTrip()
{
    // Decoding the default record gives its values as numbers. The gas stores N2, He, MOD in
    // centibar and the active flag, and o2() gives 21 from the stored 79 and 0.
    const std::optional<GasRecord> typed = decodeGasRecord(defaultRecord());
    QVERIFY(typed.has_value());
    QVERIFY(!typed->gases[0].active);
    QVERIFY(typed->gases[1].active);
    QVERIFY(typed->gases[5].active);
    QCOMPARE(typed->gases[9].o2(), 21);
    QCOMPARE(typed->gases[9].modCentibar, 400);
    QCOMPARE(typed->clock, 150051510LL);
    QCOMPARE(typed->setPoint, 130);
    QCOMPARE(typed->cns, 80);
    QCOMPARE(typed->screenSaver, 30);
    QCOMPARE(typed->homeTimeout, 0);
    QCOMPARE(typed->closedCircuit, 1);
    // Encoding the decoded default must give back the exact text, ESC included.
    QCOMPARE(encodeGasRecord(*typed), defaultRecord());

    // Fields left at their defaults encode as P140, T080, V120 and W030, and the unset gases
    // encode as 79/0 at 0400, inactive. Only the changed fields differ from that.
    GasRecord mix;
    mix.gases[0] = {79, 0, 560, true};
    mix.gases[4] = {47, 35, 670, true};
    mix.gases[7] = {0, 100, 100, false};
    mix.clock = 468000000;
    mix.startGas = 4;
    mix.units = 3;
    mix.safety = 104;
    mix.closedCircuit = 1;
    const QString text = encodeGasRecord(mix);
    QCOMPARE(text.size(), GasRecordLength);
    QCOMPARE(text.left(16), QStringLiteral("A079 000 0560 1 "));
    // Gas E starts at 64, which is 4 times 16, and gas H at 112, which is 7 times 16.
    QCOMPARE(text.mid(64, 16), QStringLiteral("E047 035 0670 1 "));
    QCOMPARE(text.mid(112, 16), QStringLiteral("H000 100 0100 0 "));
    QCOMPARE(text.mid(160), QStringLiteral("K0468000000 L4 M0 N0 O0 P140 Q0 R0 S3 T080 U104 V120 "
                                           "W030 X1 Y1 Z") + Esc);
    QCOMPARE(decodeGasRecord(text), std::optional<GasRecord>(mix));

    // Values that do not fit are held within their fields.
    GasRecord wide;
    wide.gases[0].modCentibar = 12000;
    wide.screenSaver = 1000;
    wide.cns = -10;
    const QString held = encodeGasRecord(wide);
    QCOMPARE(held.size(), GasRecordLength);
    // The MOD of gas A starts after the letter, the N2, a blank, the He and a blank, so at 9.
    QCOMPARE(held.mid(9, 4), QStringLiteral("9999"));
    QVERIFY(held.contains(QStringLiteral(" T000 ")));
    QVERIFY(held.contains(QStringLiteral(" V999 ")));
}

void TestGasRecord::typedRecordRefusesMalformedText_data()
{
    QTest::addColumn<QString>("text");
    const QString r = defaultRecord();
    // Each row breaks the default record in one way: its length, the final ESC, a gas letter, a
    // digit, the active flag, where a field letter sits, a field's digits, the Z, or Y disagreeing
    // with X.
    QTest::newRow("one short") << r.left(224);
    QTest::newRow("without ESC") << r.left(225) + QStringLiteral("x");
    QTest::newRow("gas letter") << QString(r).replace(16, 1, QStringLiteral("X"));
    QTest::newRow("N2 letters") << QString(r).replace(1, 3, QStringLiteral("07x"));
    QTest::newRow("active 2") << QString(r).replace(14, 1, QStringLiteral("2"));
    QTest::newRow("field letter moved") << QString(r).replace(QStringLiteral(" P130 Q"), QStringLiteral(" 1P30 Q"));
    QTest::newRow("field value letters") << QString(r).replace(QStringLiteral("V030"), QStringLiteral("V0a0"));
    QTest::newRow("no Z") << QString(r).replace(224, 1, QStringLiteral(" "));
    QTest::newRow("Y differs from X") << QString(r).replace(QStringLiteral("Y1"), QStringLiteral("Y0"));
}

void TestGasRecord::typedRecordRefusesMalformedText()
{
    QFETCH(QString, text);
    QVERIFY(!decodeGasRecord(text).has_value());
    // The unchanged default still decodes, so each refusal comes from the single change in its
    // row.
    QVERIFY(decodeGasRecord(defaultRecord()).has_value());
}

QTEST_GUILESS_MAIN(TestGasRecord)
#include "tst_gasrecord.moc"
