// The viewer's texts and figures without a window: the data grid's cells, the time formatter,
// the gas list, the CO2 shown, the point text with its computed PPO2, and the tissue figures.

#include "support/Fixture.h"
#include "viewer/DataGrid.h"
#include "viewer/PanelValues.h"
#include "viewer/PointText.h"
#include "viewer/ProfileReader.h"
#include "viewer/TissueFigures.h"

#include <QTest>

#include <cmath>

using namespace marlune;

namespace {

// The gases of the rich test dive: gas 0 air, gas 1 NX32, gas 2 TX21/35.
ViewerGases testGases(bool feet = false)
{
    // The three rows below are N2 percent, He percent, MOD depth in tenths and state; O2 is worked
    // out as 100 minus N2 and He, so row 2 gives 100 - 44 - 35 = 21, which is named TX21/35. Gases
    // 3 and up keep the defaults of a fresh ViewerGases, which gasListText expects to read "NX0
    // 0m  Off".
    ViewerGases g;
    const int rows[3][4] = {{79, 0, 660, 1}, {68, 0, 337, 1}, {44, 35, 677, 0}};
    for (int i = 0; i < 3; ++i) {
        g.gasn2[i] = rows[i][0];
        g.gashe[i] = rows[i][1];
        g.gaso2[i] = 100 - rows[i][0] - rows[i][1];
        // gasModDepth takes tenths and the unit flag; gasListLines shows 660 tenths becoming 66m
        // in metres and 217ft in feet.
        g.gasmoddepth[i] = gasModDepth(rows[i][2], feet);
        g.gasstate[i] = rows[i][3];
    }
    // Names are built from the percentages, so this must run after the loop; gasListText checks
    // that gasname[1] then reads NX32.
    nameGases(g);
    return g;
}

// Reads the shared sample file into channels. The feet option changes how depths are converted,
// which is why the cells test has a separate feet row (raw depth 320 shows as 96.3).
ProfileChannels richDive(bool feet = false)
{
    ProfileChannels ch;
    ProfileReadOptions options;
    options.feet = feet;
    readProfile(test::readFile(test::testData(QStringLiteral("viewer/rich-dive.txt"))), ch,
                options);
    return ch;
}

} // namespace

// Qt runs each slot as a test. A slot named x_data fills a table first, and x then runs once per
// row, reading that row's values with QFETCH.
class TestViewerText : public QObject {
    Q_OBJECT
private slots:
    void headers();
    void cells_data();
    void cells();
    void timeColumn_data();
    void timeColumn();
    void formatSeconds_data();
    void formatSeconds();
    void gasColumn_data();
    void gasColumn();
    void co2Shown_data();
    void co2Shown();

    void gasListLines_data();
    void gasListLines();
    void gasListText();

    void computedPpo2_data();
    void computedPpo2();
    void pointTexts_data();
    void pointTexts();

    void tissueFigures_data();
    void tissueFigures();
    void tissueGridRows_data();
    void tissueGridRows();
};

// Row 0 of the grid is the header row and does not depend on the data, so empty channels and
// default gases are enough here.
void TestViewerText::headers()
{
    const QStringList expected = {
        "Time", "Depth", "Gas", "PO2", "Ceiling", "Temp", "#errors", "Filter%", "Bat1", "Bat2",
        "HPdil", "HPo2", "Cella", "Cellb", "Cellc", "Setpoint", "CO2", "", "", "",
        "", "", "", "", "", "TPM1", "TPM2", "TPM3", "TPM4", "TPM5",
        "TPM6", "TPM7", "TPM8", "TPM%a", "TPM%b", "", "v", "t", "o", "f",
        "", "", "", ""};
    // Guards the column count so the 44-entry expected list stays lined up with the loop below.
    QCOMPARE(GridColumnCount, 44);
    const ProfileChannels ch;
    const ViewerGases gases;
    const GridSource source{ch, gases, QStringLiteral("10")};
    QStringList got;
    for (int c = 0; c < GridColumnCount; ++c)
        got << cellText(source, 0, c);
    QCOMPARE(got, expected);
    // Column widths are in twips. Column 0 is wider (720) than the rest, and the last column (43)
    // is checked to show that the 680 width holds to the end.
    QCOMPARE(gridColumnWidthTwips(0), 720);
    QCOMPARE(gridColumnWidthTwips(1), 680);
    QCOMPARE(gridColumnWidthTwips(43), 680);
}

// Grid row r holds sample r, and the time column is r times the interval, so row 4 with "10" gives
// 40 s, or 00:00:40. Raw values are scaled for display: B312 shows 3.12 and F45 shows 0.45. The
// last three columns are always empty.
void TestViewerText::cells_data()
{
    QTest::addColumn<bool>("feet");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("texts");   // columns 0 to 43
    const QStringList empty3 = {"", "", ""};
    // Rows 1 to 3 were never filled: zeros, two-decimal zeros and the name of gas 0.
    QTest::newRow("row 1") << false << 1
                           << (QStringList{"00:00:10", "0", "Air", "0.00", "0", "0", "0", "0",
                                           "0", "0", "0", "0", "0.00", "0.00", "0.00", "0.00",
                                           "0", "0", "0", "0", "0", "0", "0", "0", "0", "0",
                                           "0", "0", "0", "0", "0", "0", "0", "0", "0", "0",
                                           "0", "0", "0", "0", "0"}
                               + empty3);
    // Row 4, the first sample: 0,0,0,21,M0,T18,C0,B312,D200,E190,F45,G46,H47,I70,z100.
    QTest::newRow("row 4") << false << 4
                           << (QStringList{"00:00:40", "0", "Air", "0.21", "0", "18", "0", "0",
                                           "3.12", "0", "200", "190", "0.45", "0.46", "0.47",
                                           "0.70", "1", "0.9534974", "1", "0", "0", "0", "0",
                                           "0", "0", "0", "0", "0", "0", "0", "0", "0", "0",
                                           "0", "0", "0", "0", "0", "0", "0", "0"}
                               + empty3);
    // Row 5: 1,128,1,130,M1,T20,C3,B311,D199,E189,F120,G121,H122,I130,z150,PREDIVE,LOW BATT.
    QTest::newRow("row 5") << false << 5
                           << (QStringList{"00:00:50", "12", "NX32", "1.30", "3", "20", "2", "0",
                                           "3.11", "0", "199", "189", "1.20", "1.21", "1.22",
                                           "1.30", "1.5", "1.398919", "1.419965", "12", "1",
                                           "0", "0", "0", "0", "0", "0", "0", "0", "0", "0",
                                           "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}
                               + empty3);
    // Row 6: 2,320,1,128,M0,T19,A455,...,z200,S10,T11 (S raises the cycle to 4).
    QTest::newRow("row 6 feet") << true << 6
                                << (QStringList{"00:01:00", "96.3", "NX32", "1.28", "0", "66",
                                                "0", "45.5", "3.1", "0", "2911", "2764", "1.19",
                                                "1.18", "1.17", "1.30", "2", "1.826213",
                                                "1.81492", "30", "0", "0", "0", "0", "0",
                                                "10", "11", "0", "0", "0", "0", "0", "0", "0",
                                                "0", "0", "0", "0", "0", "0", "0"}
                                    + empty3);
}

// The interval "10" must match the times written in the expected rows. Comparing whole lists means
// a failure prints the full row.
void TestViewerText::cells()
{
    QFETCH(bool, feet);
    QFETCH(int, row);
    QFETCH(QStringList, texts);
    const ProfileChannels ch = richDive(feet);
    const ViewerGases gases = testGases(feet);
    const GridSource source{ch, gases, QStringLiteral("10")};
    QStringList got;
    for (int c = 0; c < GridColumnCount; ++c)
        got << cellText(source, row, c);
    QCOMPARE(got, texts);
}

// Hours are not capped: row 36000 × 10 s = 360000 s gives 100:00:00. Half seconds round to even:
// 2.5 × 1 = 2.5 gives 2, and 2.5 × 3 = 7.5 gives 8. An empty or non-numeric interval leaves the
// cell empty.
void TestViewerText::timeColumn_data()
{
    QTest::addColumn<QString>("interval");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::newRow("row 1") << "10" << 1 << "00:00:10";
    QTest::newRow("row 4") << "10" << 4 << "00:00:40";
    QTest::newRow("row 360") << "10" << 360 << "01:00:00";
    QTest::newRow("99 hours") << "10" << 35999 << "99:59:50";
    QTest::newRow("100 hours") << "10" << 36000 << "100:00:00";
    QTest::newRow("past 100 hours") << "10" << 36367 << "101:01:10";
    QTest::newRow("interval 5") << "5" << 13 << "00:01:05";
    QTest::newRow("half second to even") << "2.5" << 1 << "00:00:02";
    QTest::newRow("half second up to even") << "2.5" << 3 << "00:00:08";
    QTest::newRow("no interval") << "" << 4 << "";
    QTest::newRow("interval not a number") << "ten" << 4 << "";
}

// Only column 0 is read, so the channels and gases can stay empty.
void TestViewerText::timeColumn()
{
    QFETCH(QString, interval);
    QFETCH(int, row);
    QFETCH(QString, text);
    const ProfileChannels ch;
    const ViewerGases gases;
    QCOMPARE(cellText(GridSource{ch, gases, interval}, row, 0), text);
}

// 3725 s is 1 h 2 min 5 s. A fraction rounds half to even before formatting, so 3599.5 becomes
// 3600 (01:00:00) and 58.5 becomes 58. Text that is not a number gives an empty string.
void TestViewerText::formatSeconds_data()
{
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("3725") << "3725" << "01:02:05";
    QTest::newRow("59") << "59" << "00:00:59";
    QTest::newRow("0") << "0" << "00:00:00";
    QTest::newRow("60") << "60" << "00:01:00";
    QTest::newRow("3599") << "3599" << "00:59:59";
    QTest::newRow("3600") << "3600" << "01:00:00";
    QTest::newRow("360000") << "360000" << "100:00:00";
    QTest::newRow("3599.5 to even") << "3599.5" << "01:00:00";
    QTest::newRow("58.5 to even") << "58.5" << "00:00:58";
    QTest::newRow("not a number") << "x" << "";
}

void TestViewerText::formatSeconds()
{
    QFETCH(QString, seconds);
    QFETCH(QString, text);
    QCOMPARE(formatseconds(seconds), text);
}

// The gas channel holds a float, which is rounded half to even before lookup: 2.5 and 1.5 both
// give 2, and 0.5 gives 0. Gas 3 exists but was never filled, so it reads NX0. Numbers 20 and
// above, negative numbers and 1e30 all give empty text.
void TestViewerText::gasColumn_data()
{
    QTest::addColumn<float>("gasNumber");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0.0f << "Air";
    QTest::newRow("1") << 1.0f << "NX32";
    QTest::newRow("2") << 2.0f << "TX21/35";
    QTest::newRow("2.5 to even") << 2.5f << "TX21/35";
    QTest::newRow("1.5 to even") << 1.5f << "TX21/35";
    QTest::newRow("0.5 to even") << 0.5f << "Air";
    QTest::newRow("3 has no row") << 3.0f << "NX0";
    QTest::newRow("20 is never named") << 20.0f << "";
    QTest::newRow("21 outside") << 21.0f << "";
    QTest::newRow("-1 outside") << -1.0f << "";
    QTest::newRow("huge") << 1e30f << "";
}

// Only sample 4 of the GasNumber channel is written, and only column 2 of grid row 4 is read back.
void TestViewerText::gasColumn()
{
    QFETCH(float, gasNumber);
    QFETCH(QString, name);
    ProfileChannels ch;
    ch.set(GasNumber, 4, gasNumber);
    const ViewerGases gases = testGases();
    QCOMPARE(cellText(GridSource{ch, gases, QStringLiteral("10")}, 4, 2), name);
}

// With Pamb the reading is multiplied by metres/10 + 1.01. For example, 5 at 20 m gives 5 × 3.01 =
// 15.05, 2 at 10 m gives 2 × 2.01 = 4.02, and 1 at the surface gives 1.01. Without Pamb the
// reading is returned unchanged.
void TestViewerText::co2Shown_data()
{
    QTest::addColumn<float>("co2");
    QTest::addColumn<float>("metres");
    QTest::addColumn<bool>("pamb");
    QTest::addColumn<double>("shown");
    QTest::newRow("5 at 20 m with Pamb") << 5.0f << 20.0f << true << 15.05;
    QTest::newRow("5 at 20 m without") << 5.0f << 20.0f << false << 5.0;
    QTest::newRow("2 at 10 m with Pamb") << 2.0f << 10.0f << true << 4.02;
    QTest::newRow("surface with Pamb") << 1.0f << 0.0f << true << 1.01;
}

// Both channels use the same sample index, 7. The result is a double, so it is compared within
// 1e-6 rather than for equality.
void TestViewerText::co2Shown()
{
    QFETCH(float, co2);
    QFETCH(float, metres);
    QFETCH(bool, pamb);
    QFETCH(double, shown);
    ProfileChannels ch;
    ch.set(Co2, 7, co2);
    ch.set(DepthMetres, 7, metres);
    QVERIFY(std::fabs(marlune::co2Shown(ch, 7, pamb) - shown) < 1e-6);
    // The grid's CO2 column shows the reading itself.
    const ViewerGases gases;
    // Unlike co2Shown, the grid column 16 never applies the Pamb factor; it prints the raw float
    // as QString::number would.
    QCOMPARE(cellText(GridSource{ch, gases, QStringLiteral("10")}, 7, 16),
             QString::number(co2));
}

// Each line reads "index: name  depth+unit  On/Off", with two spaces between the parts. Only state
// 1 reads On; states 0 and 2 read Off. The depth rounds half to even, so 325 tenths (32.5) gives
// 32m. Any helium makes the mix trimix: 79/1 gives O2 = 20, or TX20/1. With no N2 and no He, O2 is
// 100, giving NX100.
void TestViewerText::gasListLines_data()
{
    QTest::addColumn<int>("n2");
    QTest::addColumn<int>("he");
    QTest::addColumn<int>("depthTenths");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("feet");
    QTest::addColumn<QString>("line");
    QTest::newRow("air metres") << 79 << 0 << 660 << 1 << false << "0: Air  66m  On";
    QTest::newRow("air feet") << 79 << 0 << 660 << 1 << true << "0: Air  217ft  On";
    QTest::newRow("nitrox") << 68 << 0 << 337 << 1 << false << "0: NX32  34m  On";
    QTest::newRow("depth half to even") << 68 << 0 << 325 << 1 << false << "0: NX32  32m  On";
    QTest::newRow("trimix") << 44 << 35 << 677 << 1 << false << "0: TX21/35  68m  On";
    QTest::newRow("air with helium is trimix") << 79 << 1 << 400 << 1 << false
                                               << "0: TX20/1  40m  On";
    QTest::newRow("off") << 79 << 0 << 60 << 0 << false << "0: Air  6m  Off";
    QTest::newRow("state 2 is off") << 79 << 0 << 60 << 2 << false << "0: Air  6m  Off";
    QTest::newRow("empty gas") << 0 << 0 << 0 << 0 << false << "0: NX100  0m  Off";
}

// Builds gas 0 alone. gasModDepth and gasListLine get the same feet flag, so the stored depth and
// the printed unit agree.
void TestViewerText::gasListLines()
{
    QFETCH(int, n2);
    QFETCH(int, he);
    QFETCH(int, depthTenths);
    QFETCH(int, state);
    QFETCH(bool, feet);
    QFETCH(QString, line);
    ViewerGases g;
    g.gasn2[0] = n2;
    g.gashe[0] = he;
    g.gaso2[0] = 100 - n2 - he;
    g.gasmoddepth[0] = gasModDepth(depthTenths, feet);
    g.gasstate[0] = state;
    QCOMPARE(gasListLine(g, 0, feet), line);
}

// The list covers gases 0 to 9 only. Each line, the last one included, ends with CRLF. gasname[10]
// is valid but stays empty because nameGases was not seen to fill it.
void TestViewerText::gasListText()
{
    const ViewerGases g = testGases();
    QCOMPARE(marlune::gasListText(g, false),
             QStringLiteral("0: Air  66m  On\r\n1: NX32  34m  On\r\n2: TX21/35  68m  Off\r\n"
                            "3: NX0  0m  Off\r\n4: NX0  0m  Off\r\n5: NX0  0m  Off\r\n"
                            "6: NX0  0m  Off\r\n7: NX0  0m  Off\r\n8: NX0  0m  Off\r\n"
                            "9: NX0  0m  Off\r\n"));
    QCOMPARE(g.gasname[1], QStringLiteral("NX32"));
    QCOMPARE(g.gasname[10], QString());
}

// Computed PPO2 is (depth/10 + 1) × O2 fraction. At 20 m on NX32 that is 3 × 0.32 = 0.96, and at
// the surface on air it is 1 × 0.21 = 0.21. The feet row converts 64.2 ft back with the profile's
// factor first. Gas 25 and gas -1 are out of range and give no value.
void TestViewerText::computedPpo2_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("feet");
    QTest::addColumn<bool>("known");
    QTest::addColumn<double>("ppo2");
    QTest::addColumn<int>("barTop");
    // Raw depth 213 is 19.97 m; 213.3333 is 20 m (64.2 ft with the profile's factor).
    QTest::newRow("20 m on NX32") << QByteArray("0,213.33333,1,0") << false << true << 0.96 << 7;
    QTest::newRow("64.2 ft on NX32") << QByteArray("0,213.33333,1,0") << true << true
                                     << (64.2 / 3.2098 * 0.1 + 1.0) * 0.32 << 7;
    QTest::newRow("surface on air") << QByteArray("0,0,0,0") << false << true << 0.21 << 2;
    QTest::newRow("gas 25 outside") << QByteArray("0,213.33333,25,0") << false << false << 0.0
                                    << 0;
    QTest::newRow("gas -1 outside") << QByteArray("0,213.33333,-1,0") << false << false << 0.0
                                    << 0;
}

// The single data line is wrapped in the Profile/End frame. Its one sample lands at index 4, the
// same index the grid uses for the first sample.
void TestViewerText::computedPpo2()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, feet);
    QFETCH(bool, known);
    QFETCH(double, ppo2);
    QFETCH(int, barTop);
    ProfileChannels ch;
    ProfileReadOptions options;
    options.feet = feet;
    readProfile("Profile\r\n" + line + "\r\nEnd", ch, options);
    if (line.startsWith("0,213"))
        QCOMPARE(ch.at(DepthPlot, 4), feet ? -64.2f : -20.0f);
    const ViewerGases gases = testGases(feet);
    const std::optional<double> got = marlune::computedPpo2(ch, gases, 4, feet);
    QCOMPARE(got.has_value(), known);
    // The point text carries the same optional PPO2. When the value is known, the text ends with a
    // PPO2 line formatted to two decimals; when the gas is out of range, the text ends with an
    // empty "Gas: " line.
    const PointText text =
        pointText(ch, gases, 4, QLatin1String(feet ? "Feet" : "metre"), PointTextBoxes{});
    QCOMPARE(text.computedPpo2.has_value(), known);
    if (known) {
        // On failure, prints the value to 12 significant digits so small drifts can be seen.
        QVERIFY2(std::fabs(*got - ppo2) < 1e-6, qPrintable(QString::number(*got, 'g', 12)));
        QCOMPARE(ppo2BarTop(*got), barTop);
        QVERIFY(text.text.endsWith(QStringLiteral("\r\nPPO2: ") + QString::number(ppo2, 'f', 2)
                                   + QStringLiteral("bar")));
        // The height is 195 twips plus 225 for each line after the first: two lines give 420,
        // three give 645.
        QCOMPARE(text.heightTwips, 195 + 2 * 225);
    } else {
        QVERIFY(text.text.endsWith(QStringLiteral("\r\nGas: ")));
        QCOMPARE(text.heightTwips, 195 + 225);
    }
}

// The expected heights follow 195 + 225 × (lines - 1), so the five-line cells case gives 1095.
// With s ticked, the PPO2 line shows the recorded 130 as 1.30. With only p ticked, it shows the
// computed (12/10 + 1) × 0.32 = 0.704, or 0.70. Filter 45.5 shows as 46%, a ceiling of 0 adds no
// line, °F is 20 × 9/5 + 32 = 68, and psi in feet is 14.7 × bar (100 gives 1470). Each alarm adds
// one line ending in CRLF.
void TestViewerText::pointTexts_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("feet");
    QTest::addColumn<QString>("boxes");   // letters of the ticked boxes, below
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("height");
    // Letters: s PO2 shown, p PO2 ticked, f filter, c ceiling, o CO2, a Pamb, l cells,
    // t setpoint, w temperature, h HP, b battery.
    const QByteArray plain = "0,128,1,130,M0,T20,C0";
    QTest::newRow("nothing ticked") << plain << false << "s" << "12metre\r\nGas: NX32" << 420;
    QTest::newRow("feet") << plain << true << "s" << "38.5Feet\r\nGas: NX32" << 420;
    QTest::newRow("mark") << QByteArray("0,128,1,130,M1,T20,C0") << false << "s"
                          << "12metre\r\nGas: NX32\r\n! MARK !" << 645;
    QTest::newRow("ppo2 ticked") << plain << false << "sp"
                                 << "12metre\r\nGas: NX32\r\nPPO2: 1.30bar" << 645;
    QTest::newRow("ppo2 ticked, not shown") << plain << false << "p"
                                            << "12metre\r\nGas: NX32\r\nPPO2: 0.70bar" << 645;
    QTest::newRow("filter") << QByteArray("0,128,1,130,M0,T20,A455") << false << "sf"
                            << "12metre\r\nGas: NX32\r\nFilter: 46%" << 645;
    QTest::newRow("ceiling 0 gives no line") << plain << false << "sc"
                                             << "12metre\r\nGas: NX32" << 420;
    QTest::newRow("ceiling") << QByteArray("0,128,1,130,M0,T20,C3") << false << "sc"
                             << "12metre\r\nGas: NX32\r\nCeiling: 3.0metre" << 645;
    QTest::newRow("co2 with Pamb") << QByteArray("0,106.666667,1,130,M0,T20,C0,z200") << false
                                   << "soa" << "10metre\r\nGas: NX32\r\nCO2: 4.02mB" << 645;
    QTest::newRow("co2 without Pamb") << QByteArray("0,106.666667,1,130,M0,T20,C0,z200")
                                      << false << "so" << "10metre\r\nGas: NX32\r\nCO2: 2.00mB"
                                      << 645;
    QTest::newRow("cells") << plain + ",F45,G46,H147" << false << "sl"
                           << "12metre\r\nGas: NX32\r\nCella: 0.45bar\r\nCellb: 0.46bar\r\n"
                              "Cellc: 1.47bar"
                           << 1095;
    QTest::newRow("setpoint") << plain + ",I130" << false << "st"
                              << "12metre\r\nGas: NX32\r\nSetpoint: 1.30bar " << 645;
    QTest::newRow("temperature") << plain << false << "sw"
                                 << "12metre\r\nGas: NX32\r\nWater Temp: 20C" << 645;
    QTest::newRow("temperature F") << plain << true << "sw"
                                   << "38.5Feet\r\nGas: NX32\r\nWater Temp: 68F" << 645;
    QTest::newRow("hp zero diluent") << plain + ",E200" << false << "sh"
                                     << "12metre\r\nGas: NX32\r\nHP Dil: bar\r\nHP o2: 200bar"
                                     << 870;
    QTest::newRow("hp psi") << plain + ",D100,E200" << true << "sh"
                            << "38.5Feet\r\nGas: NX32\r\nHP Dil: 1470psi\r\nHP o2: 2940psi"
                            << 870;
    QTest::newRow("battery") << plain + ",B312" << false << "sb"
                             << "12metre\r\nGas: NX32\r\nBat1: 3.12V\r\nBat2: 0.00V" << 870;
    QTest::newRow("one alarm") << plain + ",PREDIVE" << false << "s"
                               << "12metre\r\nGas: NX32\r\nPREDIVE\r\n" << 645;
    QTest::newRow("two alarms") << plain + ",PREDIVE,LOW BATT" << false << "s"
                                << "12metre\r\nGas: NX32\r\nPREDIVE\r\nLOW BATT\r\n" << 870;
    QTest::newRow("mark and alarm, all ticked")
        << QByteArray("0,128,1,130,M1,T20,C3,PREDIVE") << false << "spfcoaltwhb"
        << "12metre\r\nGas: NX32\r\n! MARK !\r\nPPO2: 1.30bar\r\nFilter: 0%\r\nCeiling: 3.0metre"
           "\r\nCO2: 0.00mB\r\nCella: 0.00bar\r\nCellb: 0.00bar\r\nCellc: 0.00bar\r\n"
           "Setpoint: 0.00bar \r\nWater Temp: 20C\r\nHP Dil: bar\r\nHP o2: bar\r\nBat1: 0.00V"
           "\r\nBat2: 0.00V\r\nPREDIVE\r\n"
        << 195 + 15 * 225 + 225;
}

// Each ticked letter in the boxes string turns on one option; letters that are not listed are
// ignored. The box width is fixed at 1600 twips. A computed PPO2 is present exactly when the
// PPO2-shown box is not ticked.
void TestViewerText::pointTexts()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, feet);
    QFETCH(QString, boxes);
    QFETCH(QString, text);
    QFETCH(int, height);
    ProfileChannels ch;
    ProfileReadOptions options;
    options.feet = feet;
    readProfile("Profile\r\n" + line + "\r\nEnd", ch, options);
    PointTextBoxes b;
    b.ppo2Shown = boxes.contains('s');
    b.ppo2 = boxes.contains('p');
    b.filter = boxes.contains('f');
    b.ceiling = boxes.contains('c');
    b.co2 = boxes.contains('o');
    b.pamb = boxes.contains('a');
    b.cells = boxes.contains('l');
    b.setpoint = boxes.contains('t');
    b.temperature = boxes.contains('w');
    b.hp = boxes.contains('h');
    b.battery = boxes.contains('b');
    const PointText got =
        pointText(ch, testGases(feet), 4, QLatin1String(feet ? "Feet" : "metre"), b);
    QCOMPARE(got.text, text);
    QCOMPARE(got.heightTwips, height);
    QCOMPARE(got.widthTwips, 1600);
    QCOMPARE(got.computedPpo2.has_value(), !b.ppo2Shown);
}

// The mean is the plain average of the eight values: 1..8 sums to 36, and 36/8 = 4.5; 41.5/8 gives
// 5.1875. The stress rows fix one figure for each adjacent pair holding the largest sum, higher
// for earlier pairs and 5 more when the pair falls than when it rises (pair 4 gives 70 rising and
// 75 falling). All zeros give 99, and no positive sum gives 97 or 99.
void TestViewerText::tissueFigures_data()
{
    QTest::addColumn<QList<double>>("t");
    QTest::addColumn<QString>("mean");
    QTest::addColumn<QString>("stress");
    QTest::newRow("all zero") << QList<double>{0, 0, 0, 0, 0, 0, 0, 0} << "0" << "99";
    QTest::newRow("rising") << QList<double>{1, 2, 3, 4, 5, 6, 7, 8} << "4.5" << "0";
    QTest::newRow("falling") << QList<double>{8, 7, 6, 5, 4, 3, 2, 1} << "4.5" << "-1";
    QTest::newRow("pair 5") << QList<double>{0, 0, 0, 0, 10, 10, 0, 0} << "2.5" << "65";
    QTest::newRow("pair 5 rising") << QList<double>{0, 0, 0, 0, 10, 11, 0, 0} << "2.625" << "60";
    QTest::newRow("first of equal pairs") << QList<double>{0, 0, 0, 0, 0, 0, 20, 0} << "2.5"
                                          << "50";
    QTest::newRow("pair 6 falling") << QList<double>{0, 0, 0, 0, 0, 20, 10, 0} << "3.75" << "55";
    QTest::newRow("pair 7, T8 low") << QList<double>{0, 0, 0, 0, 0, 0, 20, 10} << "3.75" << "45";
    QTest::newRow("pair 7 in range") << QList<double>{0, 0, 0, 10, 9, 0, 10, 11} << "5"
                                     << "28";
    QTest::newRow("pair 7 limited to 50") << QList<double>{0, 0, 0, 10, 10.5, 0, 10, 11}
                                          << "5.1875" << "50";
    QTest::newRow("pair 4 rising") << QList<double>{0, 0, 0, 10, 11, 0, 0, 0} << "2.625" << "70";
    QTest::newRow("pair 4 falling") << QList<double>{0, 0, 0, 11, 10, 0, 0, 0} << "2.625" << "75";
    QTest::newRow("pair 3 rising") << QList<double>{0, 0, 10, 11, 0, 0, 0, 0} << "2.625" << "80";
    QTest::newRow("pair 3 falling") << QList<double>{0, 0, 11, 10, 0, 0, 0, 0} << "2.625" << "85";
    QTest::newRow("pair 2 rising") << QList<double>{0, 10, 11, 0, 0, 0, 0, 0} << "2.625" << "90";
    QTest::newRow("pair 2 falling") << QList<double>{0, 11, 10, 0, 0, 0, 0, 0} << "2.625" << "95";
    QTest::newRow("no sum above 0, rising") << QList<double>{-2, -1, 0, 0, 0, 0, 0, -5} << "-1"
                                            << "97";
    QTest::newRow("no sum above 0, falling") << QList<double>{-1, -2, 0, 0, 0, 0, 0, -5}
                                             << "-1" << "99";
}

void TestViewerText::tissueFigures()
{
    QFETCH(QList<double>, t);
    QFETCH(QString, mean);
    QFETCH(QString, stress);
    TissueValues v{};
    for (int i = 0; i < 8; ++i)
        v[i] = t[i];
    QCOMPARE(tissueFigureText(tissuemean(v)), mean);
    QCOMPARE(tissueFigureText(tissuestress(v)), stress);
}

// Rows 1 and 7999 hold 1..8, so they match the rising case. Rows 8000 and 32000 are written but
// read back as all zeros, like the never-written row 2. In row 3, "x" counts as 0 and " 4 " with
// spaces counts as 4, so the mean is 4/8 = 0.5.
void TestViewerText::tissueGridRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("mean");
    QTest::addColumn<QString>("stress");
    QTest::newRow("row 1") << 1 << "4.5" << "0";
    QTest::newRow("row 7999") << 7999 << "4.5" << "0";
    QTest::newRow("row 8000 is past the grid") << 8000 << "0" << "99";
    QTest::newRow("row 32000") << 32000 << "0" << "99";
    QTest::newRow("empty row") << 2 << "0" << "99";
    QTest::newRow("text cells count 0") << 3 << "0.5" << "50";
}

// Tissue columns are numbered 1 to 8, and values(row) returns them as one set of eight.
void TestViewerText::tissueGridRows()
{
    QFETCH(int, row);
    QFETCH(QString, mean);
    QFETCH(QString, stress);
    TissueGrid grid;
    for (int r : {1, 7999, 8000, 32000})
        for (int n = 1; n <= 8; ++n)
            grid.setText(r, n, QString::number(n));
    for (int n = 1; n <= 8; ++n)
        grid.setText(3, n, n == 7 ? QStringLiteral(" 4 ") : QStringLiteral("x"));
    const TissueValues v = grid.values(row);
    QCOMPARE(tissueFigureText(tissuemean(v)), mean);
    QCOMPARE(tissueFigureText(tissuestress(v)), stress);
}

// QTEST_MAIN supplies main() and runs every private slot. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestViewerText)
#include "tst_viewertext.moc"
