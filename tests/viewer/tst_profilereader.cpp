// The profile reader: sample lines to channel values, the section's start and end, the messages,
// the bounds that end the reading with the samples so far, the trace, and the file on disk.

#include "support/Fixture.h"
#include "viewer/ProfileReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace marlune;

namespace {

// The reader's message texts, compared whole inside the messages lists, so each character and
// space has to match what the reader reports.
const QString TooMany = QStringLiteral("Errors - Too many parameter  !");
const QString EndOfFile = QStringLiteral("end of file unexpected");
const QString BadFile = QStringLiteral("bad file - delete record and try another");

// A profile section: the bare "Profile" line, the sample lines (CR LF), "End".
QByteArray section(const QByteArray &samples)
{
    // Builds a complete section: 14 spaces and two header lines ahead of the keyword, so the
    // keyword search has to pass over bytes first. The caller's sample lines carry no final line
    // break; this adds CR LF before "End".
    return QByteArray(14, ' ') + "ver= V3.1\r\nRecint=10\r\nProfile\r\n" + samples
           + "\r\nEnd\r\n\r\n";
}

// Lists the indices 1 to 14 whose show box the reader set, in ascending order, so rows can compare
// them with a plain list.
QList<int> shownChecks(const ProfileShows &shows)
{
    QList<int> list;
    for (int i = 1; i <= 14; ++i)
        if (shows.check[i])
            list << i;
    return list;
}

// Lists the indices 0 to 5 of the frames the reader marked hidden, in ascending order.
QList<int> hiddenFrames(const ProfileShows &shows)
{
    QList<int> list;
    for (int i = 0; i < 6; ++i)
        if (shows.frame4Hidden[i])
            list << i;
    return list;
}

// Builds count sample lines joined by CR LF, with no break after the last one; section() adds that
// break.
QByteArray sampleLines(int count)
{
    QByteArray lines;
    for (int i = 0; i < count; ++i) {
        if (i)
            lines += "\r\n";
        // Line i has raw depth 100 + i % 200, so depths repeat every 200 lines and the expected
        // depth of any line can be worked out from i.
        lines += QByteArray::number(i) + ',' + QByteArray::number(100 + i % 200) + ",1,130,M0,T20";
    }
    return lines;
}

} // namespace

// Each data-driven slot X has an X_data slot that fills its rows; QTest runs X once per row.
class TestProfileReader : public QObject {
    Q_OBJECT
private slots:
    void channelValues_data();
    void channelValues();
    void alarmTexts_data();
    void alarmTexts();
    void channelBoxes_data();
    void channelBoxes();
    void everyChannelClearedAtItsPosition();

    void positionsStartAtFour_data();
    void positionsStartAtFour();
    void endInTheMiddleOfALine();
    void keywordBudget_data();
    void keywordBudget();
    void endOfFile_data();
    void endOfFile();
    void keywordLine_data();
    void keywordLine();
    void commasPerLine_data();
    void commasPerLine();
    void boundsEndTheReading_data();
    void boundsEndTheReading();
    void lineLimit();
    void yieldsAndCancels();

    void traceBytes_data();
    void traceBytes();
    void fileTraceIsEmptiedFirst();
    void fileTraceUnwritableStillLoads();
    void fileMissing_data();
    void fileMissing();
    void namesLeavingDbtxtAreNotRead_data();
    void namesLeavingDbtxtAreNotRead();
    void fixtures_data();
    void fixtures();
};

// Each row gives sample lines, the feet flag, the position to read, the channel and the value
// expected there; the first sample sits at position 4.
void TestProfileReader::channelValues_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<bool>("feet");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("channel");
    QTest::addColumn<double>("expected");

    const QByteArray base = "0,128,1,130,M0,T20,C0";
    // Raw depth 128 times 9.375 is 1200 hundredths, so 12 m; the plot channel holds the negated
    // depth and converts it in feet mode, while DepthMetres stays in metres.
    QTest::newRow("128 is 12 m") << base << false << 4 << int(DepthMetres) << 12.0;
    QTest::newRow("128 plots -12") << base << false << 4 << int(DepthPlot) << -12.0;
    QTest::newRow("128 plots -38.5 ft") << base << true << 4 << int(DepthPlot) << -38.5;
    QTest::newRow("metres stay metres in feet") << base << true << 4 << int(DepthMetres) << 12.0;
    // Raw 1 gives 9.375 hundredths, which rounds to 9 (0.09 m); 12 gives 112.5, which rounds to
    // 112, and 4 gives 37.5, which rounds to 38, so halves go to the even neighbour.
    QTest::newRow("depth 9.375 to even") << QByteArray("0,1,1,0") << false << 4
                                         << int(DepthMetres) << 0.09;
    QTest::newRow("depth 112.5 to even") << QByteArray("0,12,1,0") << false << 4
                                         << int(DepthMetres) << 1.12;
    QTest::newRow("depth 37.5 to even") << QByteArray("0,4,1,0") << false << 4
                                        << int(DepthMetres) << 0.38;
    // 3495 times 9.375 is 32765.625, so 327.66 m; raw 3496 ends the reading (see
    // boundsEndTheReading).
    QTest::newRow("largest depth") << QByteArray("0,3495,1,0") << false << 4
                                   << int(DepthMetres) << 327.66;
    // After a sample at 151.03 m (raw 1611), a shallow raw 64 (6 m) reads 198 at position 5.
    // Samples at 148.97 m and 150.00 m do not cause this, and a next depth of 100.03 m is left as
    // read.
    QTest::newRow("wrap after 151 m") << QByteArray("0,1611,1,0\r\n1,64,1,0") << false << 5
                                      << int(DepthMetres) << 198.0;
    QTest::newRow("wrap plots") << QByteArray("0,1611,1,0\r\n1,64,1,0") << false << 5
                                << int(DepthPlot) << -198.0;
    QTest::newRow("no wrap after 149 m") << QByteArray("0,1589,1,0\r\n1,64,1,0") << false << 5
                                         << int(DepthMetres) << 6.0;
    QTest::newRow("no wrap after 150 m") << QByteArray("0,1600,1,0\r\n1,64,1,0") << false << 5
                                         << int(DepthMetres) << 6.0;
    // The lifted reading carries on: a third shallow line, after the lifted 198, also reads 198.
    QTest::newRow("wrap holds past 150") << QByteArray("0,1611,1,0\r\n1,64,1,0\r\n2,64,1,0")
                                         << false << 6 << int(DepthMetres) << 198.0;
    QTest::newRow("no wrap at 100 m") << QByteArray("0,1611,1,0\r\n1,1067,1,0") << false << 5
                                      << int(DepthMetres) << 100.03;

    // Gas is taken as a number from the third field; an empty or non-numeric field keeps the
    // previous sample's gas, and gas is 0 when no earlier sample exists.
    QTest::newRow("gas") << base << false << 4 << int(GasNumber) << 1.0;
    QTest::newRow("gas 2.5") << QByteArray("0,128,2.5,0") << false << 4 << int(GasNumber) << 2.5;
    QTest::newRow("empty gas keeps the previous") << QByteArray("0,128,3,0\r\n1,128,,0") << false
                                                  << 5 << int(GasNumber) << 3.0;
    QTest::newRow("letter gas keeps the previous") << QByteArray("0,128,3,0\r\n1,128,x,0")
                                                   << false << 5 << int(GasNumber) << 3.0;
    QTest::newRow("first gas empty is gas 0") << QByteArray("0,128,,0") << false << 4
                                              << int(GasNumber) << 0.0;
    QTest::newRow("gas after an empty one") << QByteArray("0,128,3,0\r\n1,128,,0\r\n2,128,5,0")
                                            << false << 6 << int(GasNumber) << 5.0;

    // ppo2 is read in hundredths and kept to two decimals: 99.6 gives 0.996, which is stored as
    // 1.00, outside the 5e-5 tolerance of 0.996.
    QTest::newRow("ppo2") << base << false << 4 << int(Ppo2) << 1.30;
    QTest::newRow("ppo2 two decimals") << QByteArray("0,128,1,99.6") << false << 4 << int(Ppo2)
                                       << 1.0;

    // base.left(12) is "0,128,1,130,", so these rows replace the fifth field. Only the exact text
    // "M1" sets the mark; an N tag in a later field writes its own number.
    QTest::newRow("M1") << base.left(12) + "M1" << false << 4 << int(MarkFlag) << 1.0;
    QTest::newRow("M0") << base.left(12) + "M0" << false << 4 << int(MarkFlag) << 0.0;
    QTest::newRow("M alone") << base.left(12) + "M" << false << 4 << int(MarkFlag) << 0.0;
    QTest::newRow("M11") << base.left(12) + "M11" << false << 4 << int(MarkFlag) << 0.0;
    QTest::newRow("X1") << base.left(12) + "X1" << false << 4 << int(MarkFlag) << 0.0;
    QTest::newRow("tag N") << base + ",N5" << false << 4 << int(MarkFlag) << 5.0;

    // Temperature in Fahrenheit is 20 to 68 and 21 to 69.8, stored as 70. Halves in Celsius round
    // to even: 20.5 gives 20, 21.5 gives 22.
    QTest::newRow("T20") << base << false << 4 << int(WaterTemp) << 20.0;
    QTest::newRow("T20 in F") << base << true << 4 << int(WaterTemp) << 68.0;
    QTest::newRow("T20.5 to even") << QByteArray("0,128,1,130,M0,T20.5") << false << 4
                                   << int(WaterTemp) << 20.0;
    QTest::newRow("T21.5 to even") << QByteArray("0,128,1,130,M0,T21.5") << false << 4
                                   << int(WaterTemp) << 22.0;
    QTest::newRow("T21 in F") << QByteArray("0,128,1,130,M0,T21") << true << 4 << int(WaterTemp)
                              << 70.0;
    // In the second line "20" stands where the T field would be and has no T, so WaterTemp keeps
    // the 17 of the first line.
    QTest::newRow("temperature without T keeps the previous")
        << QByteArray("0,128,1,130,M0,T17\r\n1,128,1,130,M0,20,C0,B312") << false << 5
        << int(WaterTemp) << 17.0;

    // In the field after the temperature, A455 is 45.5 and C is a plotted ceiling (450 gives
    // -450). In feet, C3 and J3 both give -9.6.
    QTest::newRow("filter A455") << QByteArray("0,128,1,130,M0,T20,A455") << false << 4
                                 << int(FilterLevel) << 45.5;
    QTest::newRow("ceiling C450 in field 6") << QByteArray("0,128,1,130,M0,T20,C450") << false
                                             << 4 << int(CeilingPlot) << -450.0;
    QTest::newRow("ceiling C3 in feet") << QByteArray("0,128,1,130,M0,T20,C3") << true << 4
                                        << int(CeilingPlot) << -9.6;
    // The same C tag means something else in a later field: battery 2 in hundredths (450 gives
    // 4.5), with no ceiling written.
    QTest::newRow("C450 in field 6 is no battery") << QByteArray("0,128,1,130,M0,T20,C450")
                                                   << false << 4 << int(Battery2) << 0.0;
    QTest::newRow("C450 in field 8 is battery 2") << base + ",C450" << false << 4
                                                  << int(Battery2) << 4.5;
    QTest::newRow("C450 in field 8 is no ceiling") << base + ",C450" << false << 4
                                                   << int(CeilingPlot) << 0.0;
    QTest::newRow("B312") << base + ",B312" << false << 4 << int(Battery1) << 3.12;
    QTest::newRow("D200") << base + ",D200" << false << 4 << int(HpDiluent) << 200.0;
    QTest::newRow("D200 in psi") << base + ",D200" << true << 4 << int(HpDiluent) << 2940.0;
    QTest::newRow("E190") << base + ",E190" << false << 4 << int(HpOxygen) << 190.0;
    QTest::newRow("E190 in psi") << base + ",E190" << true << 4 << int(HpOxygen) << 2793.0;
    QTest::newRow("F45") << base + ",F45" << false << 4 << int(CellA) << 0.45;
    QTest::newRow("G46") << base + ",G46" << false << 4 << int(CellB) << 0.46;
    QTest::newRow("H47") << base + ",H47" << false << 4 << int(CellC) << 0.47;
    QTest::newRow("I130") << base + ",I130" << false << 4 << int(Setpoint) << 1.30;
    QTest::newRow("J45") << base + ",J45" << false << 4 << int(CeilingPlot) << -45.0;
    QTest::newRow("J3 in feet") << base + ",J3" << true << 4 << int(CeilingPlot) << -9.6;
    // O to R fill consecutive channels from ExtraO, so R lands at ExtraO + 3. Lowercase o and the
    // unknown K leave the checked channels at zero.
    QTest::newRow("O") << base + ",O1" << false << 4 << int(ExtraO) << 1.0;
    QTest::newRow("R") << base + ",R4" << false << 4 << int(ExtraO + 3) << 4.0;
    QTest::newRow("x") << base + ",x12" << false << 4 << int(TpmPercentA) << 12.0;
    QTest::newRow("y") << base + ",y13" << false << 4 << int(TpmPercentB) << 13.0;
    QTest::newRow("v") << base + ",v7" << false << 4 << int(ExtraV) << 7.0;
    QTest::newRow("t") << base + ",t8" << false << 4 << int(ExtraT) << 8.0;
    QTest::newRow("f") << base + ",f9" << false << 4 << int(ExtraF) << 9.0;
    QTest::newRow("o stores nothing") << base + ",o9" << false << 4 << int(Spare62) << 0.0;
    QTest::newRow("unknown tag") << base + ",K9" << false << 4 << int(AlarmCount) << 0.0;

    // CO2 and its two derived values at the surface and at 30 m.
    QTest::newRow("co2") << QByteArray("0,0,1,0,M0,T20,C0,z100") << false << 4 << int(Co2) << 1.0;
    // z100 is 1.0 in hundredths. The two derived values depend on depth: raw 320 is 3000
    // hundredths, so 30 m, and it gives a different Co2Calc2 than the surface does.
    QTest::newRow("co2calc1") << QByteArray("0,0,1,0,M0,T20,C0,z100") << false << 4
                              << int(Co2Calc1) << 0.95350;
    QTest::newRow("co2calc2 surface") << QByteArray("0,0,1,0,M0,T20,C0,z100") << false << 4
                                      << int(Co2Calc2) << 1.0;
    QTest::newRow("co2calc2 30 m") << QByteArray("0,320,1,0,M0,T20,C0,z100") << false << 4
                                   << int(Co2Calc2) << 0.95081;

    // Thermistors: S counts the cycle (from 3); each phase array holds every third reading,
    // held over the cycle's position and the two before it.
    const QByteArray tpm = "0,128,1,0,M0,T20,C0,S10,T11,Z18\r\n"
                           "1,128,1,0,M0,T20,C0,S20,T21\r\n"
                           "2,128,1,0,M0,T20,C0,S30,T31\r\n"
                           "3,128,1,0,M0,T20,C0,S40,T41";
    // S carries thermistor 1, T thermistor 2 and Z thermistor 8 of the current sample. The rows
    // fit a counter that starts at 3 and moves on with each S line, with the counter mod 3 picking
    // the phase array. S10 at position 4 makes the counter 4, so phase 1 gets 10 at positions 2 to
    // 4.
    QTest::newRow("tpm1") << tpm << false << 5 << int(Tpm1) << 20.0;
    QTest::newRow("tpm2") << tpm << false << 6 << int(Tpm1 + 1) << 31.0;
    QTest::newRow("tpm8") << tpm << false << 4 << int(Tpm1 + 7) << 18.0;
    QTest::newRow("phase 1 cycle 4 at 2") << tpm << false << 2 << int(TpmPhase1) << 10.0;
    QTest::newRow("phase 1 cycle 4 at 4") << tpm << false << 4 << int(TpmPhase1) << 10.0;
    QTest::newRow("phase 2 cycle 5 at 3") << tpm << false << 3 << int(TpmPhase2) << 20.0;
    QTest::newRow("phase 2 cycle 5 at 5") << tpm << false << 5 << int(TpmPhase2) << 20.0;
    QTest::newRow("phase 0 cycle 6 at 4") << tpm << false << 4 << int(TpmPhase0) << 30.0;
    QTest::newRow("phase 0 cycle 6 at 6") << tpm << false << 6 << int(TpmPhase0) << 30.0;
    QTest::newRow("phase 1 cycle 7 at 5") << tpm << false << 5 << int(TpmPhase1) << 40.0;
    QTest::newRow("phase 1 cycle 7 at 7") << tpm << false << 7 << int(TpmPhase1) << 40.0;
    // Cycle 5 wrote phase 2 only at positions 3 to 5, so position 6 was never written.
    QTest::newRow("phase 2 nothing at 6") << tpm << false << 6 << int(TpmPhase2) << 0.0;
    QTest::newRow("thermistor 2 phase 1") << tpm << false << 3 << int(TpmPhase1 + 1) << 11.0;
    QTest::newRow("thermistor 8 phase 1") << tpm << false << 4 << int(TpmPhase1 + 7) << 18.0;
    QTest::newRow("thermistor 2 phase 0") << tpm << false << 6 << int(TpmPhase0 + 1) << 31.0;
    // Before any S the counter is still 3, so T11 lands in phase 0 at positions 1 to 3, not at the
    // sample's position 4.
    QTest::newRow("T before any S is phase 0")
        << QByteArray("0,128,1,0,M0,T20,C0,T11") << false << 3 << int(TpmPhase0 + 1) << 11.0;
}

// Every row must reach "End" with no messages, so a value that broke a bound would fail the row
// instead of reading as 0.
void TestProfileReader::channelValues()
{
    QFETCH(QByteArray, lines);
    QFETCH(bool, feet);
    QFETCH(int, position);
    QFETCH(int, channel);
    QFETCH(double, expected);
    ProfileChannels ch;
    ProfileReadOptions options;
    options.feet = feet;
    const ProfileReadResult r = readProfile(section(lines), ch, options);
    QCOMPARE(r.end, ProfileEnd::EndMarker);
    QVERIFY2(r.messages.isEmpty(), qPrintable(r.messages.join('|')));
    const double got = ch.at(channel, position);
    // Channels hold float, so rows such as 0.95350 are checked within 5e-5 rather than for
    // equality.
    QVERIFY2(std::fabs(got - expected) < 5e-5,
             qPrintable(QStringLiteral("got %1, expected %2").arg(got, 0, 'g', 9).arg(expected)));
}

// Text fields after the field that follows the temperature count as alarms, an empty one included.
// Each text is followed by CR LF. Text ending in a digit is taken as a value, and text in the
// field right after the temperature is never an alarm.
void TestProfileReader::alarmTexts_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("two alarms") << QByteArray("0,128,1,130,M0,T20,C0,PREDIVE,LOW BATT") << 2
                                << "PREDIVE\r\nLOW BATT\r\n";
    QTest::newRow("empty field is an alarm") << QByteArray("0,128,1,130,M0,T20,C0,,B312") << 1
                                             << "\r\n";
    QTest::newRow("between values") << QByteArray("0,128,1,130,M0,T20,C0,B312,CO2 HIGH,D200")
                                    << 1 << "CO2 HIGH\r\n";
    QTest::newRow("digit last is a value") << QByteArray("0,128,1,130,M0,T20,C0,ALARM 2") << 0
                                           << "";
    QTest::newRow("field 6 is no alarm") << QByteArray("0,128,1,130,M0,T20,PREDIVE") << 0 << "";
    QTest::newRow("none") << QByteArray("0,128,1,130,M0,T20,C0,B312") << 0 << "";
}

void TestProfileReader::alarmTexts()
{
    QFETCH(QByteArray, line);
    QFETCH(int, count);
    QFETCH(QString, text);
    ProfileChannels ch;
    readProfile(section(line), ch);
    // The alarm count is a channel at the sample's position, next to the joined text kept for that
    // position.
    QCOMPARE(ch.at(AlarmCount, 4), float(count));
    QCOMPARE(ch.alarmText(4), text);
}

// Each row lists the show boxes expected and the frames expected hidden; box 1 (depth) is set by
// every sample line.
void TestProfileReader::channelBoxes_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QList<int>>("checks");
    QTest::addColumn<QList<int>>("frames");
    const QByteArray b = "0,128,1,0,M0,T20,C0";
    QTest::newRow("depth only") << QByteArray("0,128,1,0") << QList<int>{1} << QList<int>{};
    // A ppo2 of 0.05 does not set box 3 and 0.06 does; in the same way co2 0.01 does not set box
    // 14 and 0.02 does.
    QTest::newRow("ppo2 0.05 is no ppo2") << QByteArray("0,128,1,5") << QList<int>{1}
                                          << QList<int>{};
    QTest::newRow("ppo2 0.06") << QByteArray("0,128,1,6") << QList<int>{1, 3} << QList<int>{};
    QTest::newRow("temperature") << QByteArray("0,128,1,0,M0,T20") << QList<int>{1, 5}
                                 << QList<int>{};
    QTest::newRow("temperature without T") << QByteArray("0,128,1,0,M0,20") << QList<int>{1, 5}
                                           << QList<int>{};
    // In the field after the temperature, C sets box 11 and A sets box 12; another tag there, such
    // as B312, sets neither.
    QTest::newRow("ceiling") << b << QList<int>{1, 5, 11} << QList<int>{};
    QTest::newRow("filter") << QByteArray("0,128,1,0,M0,T20,A455") << QList<int>{1, 5, 12}
                            << QList<int>{};
    QTest::newRow("field 6 other") << QByteArray("0,128,1,0,M0,T20,B312") << QList<int>{1, 5}
                                   << QList<int>{};
    QTest::newRow("battery") << b + ",B312,C311" << QList<int>{1, 5, 7, 11} << QList<int>{};
    // D and E both set box 8 but hide different frames (2 and 5). F alone hides frame 0, while G
    // and H set box 9 without hiding one.
    QTest::newRow("diluent") << b + ",D200" << QList<int>{1, 5, 8, 11} << QList<int>{2};
    QTest::newRow("oxygen") << b + ",E200" << QList<int>{1, 5, 8, 11} << QList<int>{5};
    QTest::newRow("cell a") << b + ",F45" << QList<int>{1, 5, 9, 11} << QList<int>{0};
    QTest::newRow("cells b c") << b + ",G45,H46" << QList<int>{1, 5, 9, 11} << QList<int>{};
    QTest::newRow("setpoint") << b + ",I130" << QList<int>{1, 5, 10, 11} << QList<int>{};
    QTest::newRow("J ceiling") << QByteArray("0,128,1,0,M0,T20,X,J3") << QList<int>{1, 5, 11}
                               << QList<int>{};
    // S sets box 6, a T without an S does not, and the lowercase x sets box 12.
    QTest::newRow("tpm S") << b + ",S10" << QList<int>{1, 5, 6, 11} << QList<int>{};
    QTest::newRow("tpm T alone") << b + ",T10" << QList<int>{1, 5, 11} << QList<int>{};
    QTest::newRow("tpm percent") << b + ",x10" << QList<int>{1, 5, 11, 12} << QList<int>{};
    QTest::newRow("co2") << b + ",z2" << QList<int>{1, 5, 11, 14} << QList<int>{};
    QTest::newRow("co2 0.01 is none") << b + ",z1" << QList<int>{1, 5, 11} << QList<int>{};
    QTest::newRow("extras show nothing") << b + ",N1,O1,P1,Q1,R1,v1,t1,o1,f1"
                                         << QList<int>{1, 5, 11} << QList<int>{};
}

void TestProfileReader::channelBoxes()
{
    QFETCH(QByteArray, line);
    QFETCH(QList<int>, checks);
    QFETCH(QList<int>, frames);
    ProfileChannels ch;
    const ProfileReadResult r = readProfile(section(line), ch);
    QCOMPARE(shownChecks(r.shows), checks);
    QCOMPARE(hiddenFrames(r.shows), frames);
}

void TestProfileReader::everyChannelClearedAtItsPosition()
{
    // The channels keep their values from one dive to the next; a parsed sample starts clean.
    ProfileChannels ch;
    // The first dive fills many channels at position 4, including phase 1 at positions 2 to 4 from
    // S10.
    readProfile(section("0,128,1,130,M1,T20,C3,B312,PREDIVE,S10,z100"), ch);
    QCOMPARE(ch.at(Battery1, 4), 3.12f);
    readProfile(section("0,256,2,0"), ch);
    // The second sample has only four fields, so every channel at position 4 other than the three
    // it writes must have been zeroed. Raw 256 gives 24 m.
    for (int c = 0; c < ProfileChannels::ChannelCount; ++c) {
        if (c == DepthMetres || c == DepthPlot || c == GasNumber)
            continue;
        QVERIFY2(ch.at(c, 4) == 0.0f, qPrintable(QString::number(c)));
    }
    QCOMPARE(ch.alarmText(4), QString());
    QCOMPARE(ch.at(DepthMetres, 4), 24.0f);
    // The phase array written ahead of the sample (positions 2 and 3) keeps its reading.
    QCOMPARE(ch.at(TpmPhase1, 3), 10.0f);
}

void TestProfileReader::positionsStartAtFour_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("samplecount");
    QTest::addColumn<int>("sampleLines");
    QTest::newRow("three lines") << QByteArray("0,128,1,0\r\n1,256,1,0\r\n2,384,1,0") << 6 << 3;
    // A line with only two commas is no sample and takes no position, so the next sample lands at
    // 5. Blank lines are skipped in the same way.
    QTest::newRow("two commas take no position") << QByteArray("0,128,1,0\r\n1,256,1\r\n2,384,1,0")
                                                 << 5 << 2;
    QTest::newRow("blank lines") << QByteArray("0,128,1,0\r\n\r\n2,384,1,0") << 5 << 2;
    QTest::newRow("CR alone ends a line") << QByteArray("0,128,1,0\r1,256,1,0\r2,384,1,0") << 6
                                          << 3;
}

void TestProfileReader::positionsStartAtFour()
{
    QFETCH(QByteArray, lines);
    QFETCH(int, samplecount);
    QFETCH(int, sampleLines);
    ProfileChannels ch;
    const ProfileReadResult r = readProfile(section(lines), ch);
    QCOMPARE(r.end, ProfileEnd::EndMarker);
    QCOMPARE(ch.samplecount, samplecount);
    QCOMPARE(r.sampleLines, sampleLines);
    // Positions 1 to 3 are never written; the last sample is at samplecount (the third line's raw
    // 384 is 36 m), and the position after it is still zero.
    for (int p = 1; p <= 3; ++p)
        QCOMPARE(ch.at(DepthMetres, p), 0.0f);
    QCOMPARE(ch.at(DepthMetres, 4), 12.0f);
    QCOMPARE(ch.at(DepthMetres, samplecount), 36.0f);
    QCOMPARE(ch.at(DepthMetres, samplecount + 1), 0.0f);
}

void TestProfileReader::endInTheMiddleOfALine()
{
    ProfileChannels ch;
    // No header lines at all: the keyword can come first. "End" inside the fifth field ends the
    // reading.
    const QByteArray file = QByteArray(14, ' ')
                            + "Profile\r\n0,128,1,0\r\n1,256,1,0,M0,T20,EndX,B312\r\n2,384,1,0\r\n";
    const ProfileReadResult r = readProfile(file, ch);
    QCOMPARE(r.end, ProfileEnd::EndMarker);
    QVERIFY(r.messages.isEmpty());
    QCOMPARE(ch.samplecount, 4);   // the line holding "End" is not parsed
    QCOMPARE(ch.at(DepthMetres, 5), 0.0f);
    QCOMPARE(ch.at(WaterTemp, 5), 0.0f);
    // Only the first line counts as a sample line, since the line holding "End" is dropped whole.
    QCOMPARE(r.sampleLines, 1);
}

void TestProfileReader::keywordBudget_data()
{
    // 9993 bytes plus the 7 letters of "Profile" put the last letter at byte 10,000; one more byte
    // puts it past the search budget.
    QTest::addColumn<int>("padding");   // bytes before "Profile"
    QTest::addColumn<bool>("found");
    QTest::newRow("last letter is byte 10,000") << 9993 << true;
    QTest::newRow("last letter is byte 10,001") << 9994 << false;
    QTest::newRow("far beyond") << 20000 << false;
}

void TestProfileReader::keywordBudget()
{
    QFETCH(int, padding);
    QFETCH(bool, found);
    QByteArray file(padding, 'x');
    file += "Profile\r\n0,128,1,0\r\nEnd\r\n";
    ProfileChannels ch;
    // Preset values show that a failed keyword search leaves the channels exactly as they were:
    // samplecount 77, depth 5.
    ch.samplecount = 77;
    ch.set(DepthMetres, 4, 5.0f);
    const ProfileReadResult r = readProfile(file, ch);
    QVERIFY(r.messages.isEmpty());
    if (found) {
        QCOMPARE(r.end, ProfileEnd::EndMarker);
        QCOMPARE(ch.samplecount, 4);
        QCOMPARE(ch.at(DepthMetres, 4), 12.0f);
    } else {
        // Running out of budget is silent: there is no message and no trace.
        QCOMPARE(r.end, ProfileEnd::NoKeyword);
        QCOMPARE(ch.samplecount, 77);
        QCOMPARE(ch.at(DepthMetres, 4), 5.0f);
        QVERIFY(r.trace.isEmpty());
    }
}

void TestProfileReader::endOfFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("samplecount");
    // Two samples reach positions 4 and 5 before the file ends. An unterminated last line is not
    // parsed, so only position 4 is filled. Ending at the keyword, or at the byte dropped after
    // it, leaves no samples.
    QTest::newRow("inside the profile") << QByteArray("Profile\r\n0,128,1,0\r\n1,256,1,0\r\n") << 5;
    QTest::newRow("last line without CR") << QByteArray("Profile\r\n0,128,1,0\r\n1,256,1,0") << 4;
    QTest::newRow("while searching") << QByteArray("ver= V3.1\r\nRecint=10\r\n") << 0;
    QTest::newRow("empty file") << QByteArray() << 0;
    QTest::newRow("right after the keyword") << QByteArray("ver= V3.1\r\nProfile") << 0;
    QTest::newRow("after the dropped byte") << QByteArray("Profile ") << 0;
}

void TestProfileReader::endOfFile()
{
    QFETCH(QByteArray, file);
    QFETCH(int, samplecount);
    ProfileChannels ch;
    const ProfileReadResult r = readProfile(file, ch);
    // Every case here reports the same single message, whether the file ends while searching or
    // while reading samples.
    QCOMPARE(r.end, ProfileEnd::EndOfFile);
    QCOMPARE(r.messages, QStringList{EndOfFile});
    QCOMPARE(ch.samplecount, samplecount);
}

void TestProfileReader::keywordLine_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("sampleLines");
    QTest::addColumn<float>("firstDepth");
    // A "Profile" line standing alone keeps the sample after it.
    QTest::newRow("bare, CR LF") << QByteArray("Profile\r\n0,128,1,0\r\n1,256,1,0\r\nEnd") << 2
                                 << 12.0f;
    QTest::newRow("bare, CR alone") << QByteArray("Profile\r0,128,1,0\r1,256,1,0\rEnd") << 2
                                    << 12.0f;
    // Any other byte after the keyword is dropped; the rest of its line is never a sample.
    QTest::newRow("blank after") << QByteArray("Profile \r\n0,128,1,0\r\n1,256,1,0\r\nEnd") << 2
                                 << 12.0f;
    QTest::newRow("values on the keyword line")
        << QByteArray("Profile:0,64,1,0,M0\r\n0,128,1,0\r\n1,256,1,0\r\nEnd") << 2 << 12.0f;
    // The LF is the dropped byte, so "0,128,1,0" counts as the rest of the keyword line. Only the
    // 256 line is read: one sample at 24 m.
    QTest::newRow("LF after") << QByteArray("Profile\n0,128,1,0\r\n1,256,1,0\r\nEnd") << 1
                              << 24.0f;
    // The keyword is found inside a line too, not only at a line start.
    QTest::newRow("keyword inside a line") << QByteArray("xxProfile\r\n0,128,1,0\r\nEnd") << 1
                                           << 12.0f;
}

void TestProfileReader::keywordLine()
{
    QFETCH(QByteArray, file);
    QFETCH(int, sampleLines);
    QFETCH(float, firstDepth);
    ProfileChannels ch;
    const ProfileReadResult r = readProfile(file, ch);
    QCOMPARE(r.end, ProfileEnd::EndMarker);
    QCOMPARE(r.sampleLines, sampleLines);
    // First sample at position 4, so samplecount is 3 plus the sample lines read.
    QCOMPARE(ch.samplecount, 3 + sampleLines);
    QCOMPARE(ch.at(DepthMetres, 4), firstDepth);
}

void TestProfileReader::commasPerLine_data()
{
    QTest::addColumn<int>("commas");      // commas of the second line
    QTest::addColumn<int>("messages");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<int>("sampleLines");
    // Forty commas are accepted with one message and the line's last field is still read.
    // Forty-one give a second message and stop the reading after the first line.
    QTest::newRow("39") << 39 << 0 << false << 3;
    QTest::newRow("40") << 40 << 1 << false << 3;
    QTest::newRow("41") << 41 << 2 << true << 1;
}

void TestProfileReader::commasPerLine()
{
    QFETCH(int, commas);
    QFETCH(int, messages);
    QFETCH(bool, stopped);
    QFETCH(int, sampleLines);
    // The base already holds 3 commas and each ",B312" adds one, so the loop ends with exactly
    // commas commas and a B312 in the last field.
    QByteArray wide = "1,256,1,0";
    for (int c = 3; c < commas; ++c)
        wide += ",B312";
    ProfileChannels ch;
    const ProfileReadResult r = readProfile(section("0,128,1,0\r\n" + wide + "\r\n2,384,1,0"), ch);
    QCOMPARE(r.messages, QStringList(messages, TooMany));
    QCOMPARE(r.end, stopped ? ProfileEnd::Stopped : ProfileEnd::EndMarker);
    QCOMPARE(r.sampleLines, sampleLines);
    // The line before the wide one is read in every row.
    QCOMPARE(ch.at(DepthMetres, 4), 12.0f);
    if (!stopped)
        QCOMPARE(ch.at(Battery1, 5), 3.12f);   // field 40 is read
}

void TestProfileReader::boundsEndTheReading_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("feet");
    QTest::addColumn<bool>("stops");
    // 3495 gives 327.66 m and passes; 3496 gives 327.75 m and ends the reading, as do a negative
    // depth and a number too large to hold.
    QTest::newRow("raw depth 3495") << QByteArray("1,3495,1,0") << false << false;
    QTest::newRow("raw depth 3496") << QByteArray("1,3496,1,0") << false << true;
    QTest::newRow("raw depth -3496") << QByteArray("1,-3496,1,0") << false << true;
    QTest::newRow("raw depth huge") << QByteArray("1,99999999999999999999,1,0") << false << true;
    // The ceiling bound applies in feet mode only: C1020 passes, C1021 ends, and C99999 in metres
    // passes. J obeys the same bound.
    QTest::newRow("ceiling in feet") << QByteArray("1,128,1,0,M0,T20,C1020") << true << false;
    QTest::newRow("ceiling too deep in feet") << QByteArray("1,128,1,0,M0,T20,C1021") << true
                                              << true;
    QTest::newRow("ceiling deep in metres") << QByteArray("1,128,1,0,M0,T20,C99999") << false
                                            << false;
    QTest::newRow("J too deep in feet") << QByteArray("1,128,1,0,M0,T20,C0,J1021") << true << true;
    // In feet mode 2229 times 14.7 is 32766.3 and passes, while 2230 times 14.7 is 32781 and ends
    // the reading, for D and E alike.
    QTest::newRow("diluent 2229 bar in psi") << QByteArray("1,128,1,0,M0,T20,C0,D2229") << true
                                             << false;
    QTest::newRow("diluent 2230 bar in psi") << QByteArray("1,128,1,0,M0,T20,C0,D2230") << true
                                             << true;
    QTest::newRow("oxygen 2230 bar in psi") << QByteArray("1,128,1,0,M0,T20,C0,E2230") << true
                                            << true;
    // A value outside float range ends the reading (1e39 gas, 1e300 battery), while 1e38 fits.
    QTest::newRow("battery too large for a single") << QByteArray("1,128,1,0,M0,T20,C0,B1e300")
                                                    << false << true;
    QTest::newRow("gas too large for a single") << QByteArray("1,128,1e39,0") << false << true;
    QTest::newRow("largest single gas") << QByteArray("1,128,1e38,0") << false << false;
    // Raw -106.6666667 times 9.375 is -1000 hundredths, so -10 m, and with a z tag present that
    // ends the reading.
    QTest::newRow("co2 at -10 m") << QByteArray("1,-106.6666667,1,0,M0,T20,C0,z100") << false
                                  << true;
    // Hexadecimal numbers are read within 32 bits; beyond, the reading ends as on a failure.
    QTest::newRow("battery of 8 hexadecimal digits") << QByteArray("1,128,1,0,M0,T20,C0,B&H11111111")
                                                     << false << false;
    QTest::newRow("battery of 9 hexadecimal digits") << QByteArray("1,128,1,0,M0,T20,C0,B&H111111111")
                                                     << false << true;
    QTest::newRow("fuzzer: 17 hexadecimal digits")
        << QByteArray("1,128,1,0,M0,T20,C0,D&H11111111111111111") << false << true;
    QTest::newRow("depth of 17 hexadecimal digits") << QByteArray("1,&H11111111111111111,1,0")
                                                    << false << true;
}

void TestProfileReader::boundsEndTheReading()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, feet);
    QFETCH(bool, stops);
    ProfileChannels ch;
    ProfileReadOptions options;
    options.feet = feet;
    // The last line's depth is past 100 m, so a wrap after a deep line leaves it as it is.
    const ProfileReadResult r = readProfile(section("0,128,1,0\r\n" + line + "\r\n2,1611,1,0"),
                                            ch, options);
    // Ending the reading on a bound gives no message; only r.end tells it apart from a normal end.
    QVERIFY(r.messages.isEmpty());
    QCOMPARE(r.end, stops ? ProfileEnd::Stopped : ProfileEnd::EndMarker);
    QCOMPARE(ch.at(DepthMetres, 4), 12.0f);   // the samples before stay
    // samplecount is the position whose depth was read last.
    QCOMPARE(ch.samplecount, stops ? 5 : 6);
    // When the reading stops, the third line is never read, so position 6 stays empty.
    QCOMPARE(ch.at(DepthMetres, 6), stops ? 0.0f : 151.03f);
}

void TestProfileReader::lineLimit()
{
    // 32,101 sample lines after a bare "Profile" line: the keyword's line and 32,100 samples
    // make the section's 32,101 lines; the last sample is not read. The keyword search then
    // goes on with the rest of its budget and meets the end of the file.
    const int lines = 32101;
    ProfileChannels ch;
    const ProfileReadResult r = readProfile(section(sampleLines(lines)), ch);
    QCOMPARE(r.sampleLines, 32100);
    QCOMPARE(ch.samplecount, 4 + 32100 - 1);
    const float lastDepth = float(qRound((100 + (32099 % 200)) * 9.375) / 100.0);
    QCOMPARE(ch.at(DepthMetres, 32103), lastDepth);
    QCOMPARE(ch.at(DepthMetres, 32104), 0.0f);
    QCOMPARE(r.end, ProfileEnd::EndOfFile);
    QCOMPARE(r.messages, QStringList{EndOfFile});

    // A longer tail uses up the budget: the reading ends without a message.
    ProfileChannels longer;
    // With 1000 more lines, what is left of the keyword budget runs out before the end of the
    // file.
    const ProfileReadResult r2 = readProfile(section(sampleLines(lines + 1000)), longer);
    QCOMPARE(r2.sampleLines, 32100);
    QCOMPARE(r2.end, ProfileEnd::NoKeyword);
    QVERIFY(r2.messages.isEmpty());
}

void TestProfileReader::yieldsAndCancels()
{
    int calls = 0;
    ProfileReadOptions options;
    options.yieldEveryLines = 100;
    // yield runs once per 100 section lines, the keyword line included; the third call returns
    // false and cancels.
    options.yield = [&calls] { return ++calls < 3; };
    ProfileChannels ch;
    const ProfileReadResult r = readProfile(section(sampleLines(1000)), ch, options);
    QCOMPARE(calls, 3);
    QCOMPARE(r.end, ProfileEnd::Cancelled);
    QVERIFY(r.messages.isEmpty());
    // Lines 1 (the keyword's) to 300 of the section were read: 299 samples.
    QCOMPARE(r.sampleLines, 299);
    // 299 samples starting at position 4 put the last one at 3 + 299 = 302.
    QCOMPARE(ch.samplecount, 302);

    calls = 0;
    options.yield = [&calls] { ++calls; return true; };
    ProfileChannels all;
    const ProfileReadResult full = readProfile(section(sampleLines(1000)), all, options);
    QCOMPARE(full.end, ProfileEnd::EndMarker);
    QCOMPARE(full.sampleLines, 1000);
    QCOMPARE(calls, 10);
}

void TestProfileReader::traceBytes_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QByteArray>("trace");
    // Each sample adds ",depth,gas,ppo2" and CR LF to the trace. Depth is in metres without
    // trailing zeros (130 times 9.375 is 1218.75, so 12.19). The gas shows as in the sample ("10",
    // "1"), and ppo2 always has two decimals.
    QTest::newRow("depth gas ppo2") << QByteArray("1,128,10,130,M0,T20") << QByteArray(",12,10,1.30\r\n");
    QTest::newRow("one-character gas") << QByteArray("1,128,1,130,M0,T20")
                                       << QByteArray(",12,1.30\r\n");
    QTest::newRow("one-character depth") << QByteArray("1,64,10,0") << QByteArray(",10,0.00\r\n");
    QTest::newRow("decimal depth") << QByteArray("1,130,10,0") << QByteArray(",12.19,10,0.00\r\n");
    QTest::newRow("tags write nothing") << QByteArray("1,128,10,130,M1,T20,C3,B312,PREDIVE")
                                        << QByteArray(",12,10,1.30\r\n");
    QTest::newRow("two lines") << QByteArray("1,128,10,130\r\n2,1611,12,5")
                               << QByteArray(",12,10,1.30\r\n,151.03,12,0.05\r\n");
    // A two-comma line is no sample and adds nothing to the trace.
    QTest::newRow("not a sample line") << QByteArray("1,128,10") << QByteArray();
}

void TestProfileReader::traceBytes()
{
    QFETCH(QByteArray, lines);
    QFETCH(QByteArray, trace);
    ProfileChannels ch;
    QCOMPARE(readProfile(section(lines), ch).trace, trace);
}

void TestProfileReader::fileTraceIsEmptiedFirst()
{
    test::ProgramFolder folder;
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("dbtxt")));
    QVERIFY(test::writeFile(folder.file(QStringLiteral("dbtxt/dive1.txt")),
                            section("1,128,10,130,M0,T20")));
    QVERIFY(test::writeFile(folder.file(QStringLiteral("test.txt")), QByteArray(500, 'z')));
    ProfileChannels ch;
    const ProfileReadResult r = readProfileFile(folder.path(), QStringLiteral("dive1.txt"), ch);
    QCOMPARE(r.end, ProfileEnd::EndMarker);
    // The 500 old bytes are gone: test.txt holds only this reading's trace.
    QCOMPARE(test::readFile(folder.file(QStringLiteral("test.txt"))),
             QByteArray(",12,10,1.30\r\n"));
}

void TestProfileReader::fileTraceUnwritableStillLoads()
{
    test::ProgramFolder folder;
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("dbtxt")));
    QVERIFY(test::writeFile(folder.file(QStringLiteral("dbtxt/dive1.txt")),
                            section("1,128,10,130,M0,T20\r\n2,256,10,130")));
    // A folder where the trace file would be: it cannot be written.
    QFile::remove(folder.file(QStringLiteral("test.txt")));
    // A folder named test.txt makes the trace unwritable; loading must still fill both samples
    // with no message.
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("test.txt")));
    ProfileChannels ch;
    const ProfileReadResult r = readProfileFile(folder.path(), QStringLiteral("dive1.txt"), ch);
    QCOMPARE(r.end, ProfileEnd::EndMarker);
    QVERIFY(r.messages.isEmpty());
    QCOMPARE(ch.samplecount, 5);
    QCOMPARE(ch.at(DepthMetres, 5), 24.0f);
}

void TestProfileReader::fileMissing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("inFolder");   // files of dbtxt
    QTest::addColumn<bool>("badfile");
    QTest::newRow("no such file") << "dive9.txt" << QStringList{"dive1.txt"} << true;
    // "ab" exists in dbtxt but is still refused, so a two-character name is never read.
    QTest::newRow("name of two characters") << "ab" << QStringList{"ab"} << true;
    QTest::newRow("empty name, empty folder") << "" << QStringList{} << true;
    // An empty name or a matching pattern with a file present is no bad file but ends as Stopped
    // with no samples. An empty name with only a two-character file present is a bad file.
    QTest::newRow("empty name, folder with a file") << "" << QStringList{"dive1.txt"} << false;
    QTest::newRow("empty name, folder with a short name") << "" << QStringList{"ab"} << true;
    QTest::newRow("pattern that finds a file") << "*.txt" << QStringList{"dive1.txt"} << false;
    QTest::newRow("pattern that finds none") << "*.dat" << QStringList{"dive1.txt"} << true;
}

void TestProfileReader::fileMissing()
{
    QFETCH(QString, name);
    QFETCH(QStringList, inFolder);
    QFETCH(bool, badfile);
    test::ProgramFolder folder;
    // Emptying and recreating dbtxt leaves only this row's files in it.
    QDir(folder.file(QStringLiteral("dbtxt"))).removeRecursively();
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("dbtxt")));
    for (const QString &f : inFolder)
        QVERIFY(test::writeFile(folder.file(QStringLiteral("dbtxt/") + f), section("1,128,1,0")));
    QVERIFY(test::writeFile(folder.file(QStringLiteral("test.txt")), "old"));
    ProfileChannels ch;
    const ProfileReadResult r = readProfileFile(folder.path(), name, ch);
    QCOMPARE(r.badfile, badfile);
    QCOMPARE(r.end, badfile ? ProfileEnd::MissingFile : ProfileEnd::Stopped);
    QCOMPARE(r.messages, badfile ? QStringList{BadFile} : QStringList{});
    QCOMPARE(ch.samplecount, 0);
    // test.txt keeps "old" in every row, Stopped ones included, so neither case writes a trace.
    QCOMPARE(test::readFile(folder.file(QStringLiteral("test.txt"))), QByteArray("old"));
}

void TestProfileReader::namesLeavingDbtxtAreNotRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("badfile");
    // The program folder is base/home/pf: each name below reaches a readable profile.
    QTest::newRow("two folders up") << "../../x.txt" << true;
    QTest::newRow("one folder up") << "../x.txt" << true;
    QTest::newRow("up and back into dbtxt") << "../dbtxt/x.txt" << true;
    QTest::newRow("a folder of dbtxt") << "sub/x.txt" << true;
    QTest::newRow("the folder above") << ".." << true;
    QTest::newRow("the plain name") << "x.txt" << false;
}

void TestProfileReader::namesLeavingDbtxtAreNotRead()
{
    QFETCH(QString, name);
    QFETCH(bool, badfile);
    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString home = base.filePath(QStringLiteral("home/pf"));
    const QByteArray profile = section("1,128,10,130,M0,T20");
    // The same profile is written above, inside and below dbtxt, so only the name check can make a
    // row fail.
    for (const char *at : {"home/x.txt", "home/pf/x.txt", "home/pf/dbtxt/x.txt", "home/pf/dbtxt/sub/x.txt"}) {
        const QString path = base.filePath(QString::fromLatin1(at));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(test::writeFile(path, profile));
    }
    ProfileChannels ch;
    const ProfileReadResult r = readProfileFile(home, name, ch);
    QCOMPARE(r.badfile, badfile);
    QCOMPARE(r.end, badfile ? ProfileEnd::MissingFile : ProfileEnd::EndMarker);
    QCOMPARE(r.messages, badfile ? QStringList{BadFile} : QStringList{});
    QCOMPARE(ch.samplecount, badfile ? 0 : 4);
    // test.txt is created only when the profile was actually read.
    QCOMPARE(QFileInfo::exists(base.filePath(QStringLiteral("home/pf/test.txt"))), !badfile);
}

void TestProfileReader::fixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("end");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("samplecount");
    QTest::addColumn<QList<int>>("checks");
    // The sound dive has 308 samples, so its last position is 3 + 308.
    QTest::newRow("sound dive") << "dives/sound-dive.txt" << int(ProfileEnd::EndMarker)
                                << QStringList{} << 3 + 308 << QList<int>{1, 3, 5, 7, 11};
    QTest::newRow("rich dive") << "viewer/rich-dive.txt" << int(ProfileEnd::EndMarker)
                               << QStringList{} << 7
                               << QList<int>{1, 3, 5, 6, 7, 8, 9, 10, 11, 12, 14};
    QTest::newRow("no end") << "viewer/no-end.txt" << int(ProfileEnd::EndOfFile)
                            << QStringList{EndOfFile} << 6 << QList<int>{1, 3, 5, 11};
    QTest::newRow("late profile") << "viewer/late-profile.txt" << int(ProfileEnd::NoKeyword)
                                  << QStringList{} << 0 << QList<int>{};
    // A file with LF endings only gives two TooMany messages and a stop with no samples, as in the
    // 41-comma row of commasPerLine.
    QTest::newRow("LF only") << "viewer/lf-only.txt" << int(ProfileEnd::Stopped)
                             << QStringList{TooMany, TooMany} << 0 << QList<int>{};
}

void TestProfileReader::fixtures()
{
    QFETCH(QString, file);
    QFETCH(int, end);
    QFETCH(QStringList, messages);
    QFETCH(int, samplecount);
    QFETCH(QList<int>, checks);
    test::ProgramFolder folder;
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("dbtxt")));
    // Each fixture is copied into dbtxt under one name, so readProfileFile reads it as it would
    // read a real dive file.
    QVERIFY(QFile::copy(test::testData(file), folder.file(QStringLiteral("dbtxt/dive.txt"))));
    ProfileChannels ch;
    const ProfileReadResult r = readProfileFile(folder.path(), QStringLiteral("dive.txt"), ch);
    QCOMPARE(int(r.end), end);
    QCOMPARE(r.messages, messages);
    QCOMPARE(ch.samplecount, samplecount);
    QCOMPARE(shownChecks(r.shows), checks);
    // The trace file on disk matches the returned trace byte for byte.
    QCOMPARE(test::readFile(folder.file(QStringLiteral("test.txt"))), r.trace);
}

// QTEST_MAIN creates the application object before the slots run, which the file and folder checks
// rely on.
QTEST_MAIN(TestProfileReader)
#include "tst_profilereader.moc"
