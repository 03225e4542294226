// The live readings without a window: which text holds a reading, each field's caption, and
// which labels of the readings panel show after a reading, a short one and a full one again.

#include "link/LiveReadings.h"

#include <QTest>

using namespace marlune;

namespace {

// The instrument's example reading with an alarm text in field 16 (24 commas).
const QString kFull = QStringLiteral(
    "R0000,0128,SP1,0130,M0001,T025,A030,B650,C640,D200,E190,F128,G130,H129,I130,J12,LOW BATTERY,OK,,,,,,,\r\n");

// A panel written as 31 characters, '+' shown and '-' hidden, label 0 first.
QString shownText(const ReadingsPanel &panel)
{
    QString text;
    for (const bool on : panel.visible)
        text += on ? QLatin1Char('+') : QLatin1Char('-');
    return text;
}

QStringList captions(const ReadingsPanel &panel)
{
    // Gives the label captions in label order as one list, so the whole panel compares in a single
    // QCOMPARE.
    return QStringList(panel.text.begin(), panel.text.end());
}

} // namespace

class TestLiveReadings : public QObject {
    Q_OBJECT
private slots:
    void markers_data();
    void markers();
    void fieldCaptions_data();
    void fieldCaptions();
    void wholePanel_data();
    void wholePanel();
    void shortReadingAfterFullOne();
    void numbers_data();
    void numbers();
};

// A requested reading needs "R0000" and a pushed one needs "R-001", each with a capital J
// somewhere in the text. Case matters for every marker, and one text can be both.
void TestLiveReadings::markers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("requested");
    QTest::addColumn<bool>("pushed");
    QTest::newRow("reply to J") << kFull << true << false;
    QTest::newRow("pushed") << QStringLiteral("R-001,0128,,J12") << false << true;
    QTest::newRow("R0000 without J") << QStringLiteral("R0000,0128") << false << false;
    QTest::newRow("lower-case j") << QStringLiteral("R0000,j12") << false << false;
    QTest::newRow("r-001 in lower case") << QStringLiteral("r-001,J12") << false << false;
    QTest::newRow("both markers") << QStringLiteral("R0000,J1 R-001") << true << true;
}

void TestLiveReadings::markers()
{
    QFETCH(QString, text);
    QFETCH(bool, requested);
    QFETCH(bool, pushed);
    QCOMPARE(isRequestedReading(text), requested);
    QCOMPARE(isPushedReading(text), pushed);
}

void TestLiveReadings::fieldCaptions_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");   // the captions of the field's labels

    const QString keep = QStringLiteral("0.00");   // the design caption stays
    // Metres come from the four-character depth field, and feet are metres times 3.28084. For
    // example, 12 × 3.28084 = 39.37008, shown as 39.4, and 12.09 gives 39.66, shown as 39.7. Other
    // lengths leave both captions as they were, and text that is no number gives zeros.
    QTest::newRow("depth 0128") << 1 << "0128" << QStringList{"12.00", "39.4"};
    QTest::newRow("depth 0129: feet from the metres shown") << 1 << "0129" << QStringList{"12.09", "39.7"};
    QTest::newRow("depth of three characters") << 1 << "128" << QStringList{keep, keep};
    QTest::newRow("depth of five characters") << 1 << "01280" << QStringList{keep, keep};
    QTest::newRow("depth not a number") << 1 << "ab12" << QStringList{"0.00", "0.0"};
    QTest::newRow("mode loses blanks, tabs and line ends") << 2 << " SP 1\t\r\n" << QStringList{"SP1"};
    QTest::newRow("ppo2 0130") << 3 << "0130" << QStringList{"1.30"};
    QTest::newRow("ppo2 of three characters") << 3 << "130" << QStringList{keep};
    // The mark shows 1 or 0, read from a capital M followed by four digits; "M001", or any other
    // first letter, shows 0.
    QTest::newRow("mark M0001") << 4 << "M0001" << QStringList{"1"};
    QTest::newRow("mark M0000") << 4 << "M0000" << QStringList{"0"};
    QTest::newRow("mark M001") << 4 << "M001" << QStringList{"0"};
    QTest::newRow("mark X0001") << 4 << "X0001" << QStringList{"0"};
    // The temperature's first character is skipped whatever it is, and the rest is made whole
    // (24.5 gives 24). Fahrenheit follows from that whole number: 24 × 1.8 + 32 = 75.20, and -5
    // gives 23.00.
    QTest::newRow("temperature T025") << 5 << "T025" << QStringList{"25", "77.00"};
    QTest::newRow("temperature of any first character") << 5 << "x-5" << QStringList{"-5", "23.00"};
    QTest::newRow("temperature not a number") << 5 << "Tab" << QStringList{keep, keep};
    QTest::newRow("temperature 24.5 to the even whole") << 5 << "T24.5" << QStringList{"24", "75.20"};
    // The ceiling needs its leading A and is divided by ten for metres, so 030 gives 3.00 and 9.84
    // feet. Cylinder pressures are kept as read, and times 14.7 they give 2940 from 200 and 2793
    // from 190; the capital letter is required.
    QTest::newRow("ceiling A030") << 6 << "A030" << QStringList{"3.00", "9.84"};
    QTest::newRow("ceiling without its A") << 6 << "B030" << QStringList{keep, keep};
    QTest::newRow("battery B650") << 7 << "B650" << QStringList{"6.50"};
    QTest::newRow("battery 2 C640") << 8 << "C640" << QStringList{"6.40"};
    QTest::newRow("cylinder D200") << 9 << "D200" << QStringList{"200", "2940"};
    QTest::newRow("cylinder d200 in lower case") << 9 << "d200" << QStringList{keep, keep};
    QTest::newRow("cylinder 2 E190") << 10 << "E190" << QStringList{"190", "2793"};
    QTest::newRow("sensor a F128") << 11 << "F128" << QStringList{"1.28"};
    QTest::newRow("sensor b G130") << 12 << "G130" << QStringList{"1.30"};
    QTest::newRow("sensor c H129") << 13 << "H129" << QStringList{"1.29"};
    QTest::newRow("sensor average I130") << 14 << "I130" << QStringList{"1.30"};
    QTest::newRow("sensor fraction does not survive") << 11 << "F128.6" << QStringList{"1.29"};
    // The stop keeps its number and adds feet as a whole number: 12 × 3.28084 = 39.37, shown as
    // 39. A bare J keeps the design captions.
    QTest::newRow("stop J12") << 15 << "J12" << QStringList{"12", "39"};
    QTest::newRow("stop without a number") << 15 << "J" << QStringList{keep, keep};
    // The alarm text is taken exactly, blanks included, while the mode caption loses its blanks,
    // tabs and line ends.
    QTest::newRow("alarm as received") << 16 << " LOW BATT " << QStringList{" LOW BATT "};
}

// The field alone after 15 commas of nothing: only its own labels change.
void TestLiveReadings::fieldCaptions()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QStringList fields(26);
    fields[0] = QStringLiteral("R0000");
    fields[field] = text;
    ReadingsPanel panel = designReadingsPanel(true);
    const ReadingsPanel design = panel;
    // Joining the first 17 entries passes fields 0 to 16, so each tested field, up to the alarm at
    // 16, sits in a reading whose other fields are empty.
    parseReadings(fields.mid(0, 17).join(QLatin1Char(',')), true, panel);
    // Each field owns up to two labels; a one-caption field compares only the first, since
    // expected holds one entry.
    const std::array<int, 2> labels = readingsLabelsOfField(field);
    for (int k = 0; k < expected.size(); ++k)
        QCOMPARE(panel.text[std::size_t(labels[std::size_t(k)])], expected[k]);
    // The values of a field depend on that field only (empty fields keep what the
    // label held, but for the mode, the mark and the alarms, which are always written).
    for (int label = 0; label < ReadingsLabelCount; ++label) {
        if (label == labels[0] || label == labels[1] || label == 2 || label == 4 || label >= 21)
            continue;
        QCOMPARE(panel.text[std::size_t(label)], design.text[std::size_t(label)]);
    }
}

void TestLiveReadings::wholePanel_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("metric");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("shown");

    // The captions come out the same for both units, because each pair holds both conversions;
    // only which member of a pair shows changes. The text after the last comma stays in label 29
    // with its line end, yet that label and every other empty alarm label stay hidden.
    const QStringList full = {"12.00", "39.4", "SP1", "1.30", "1", "25", "77.00", "3.00", "9.84",
                              "6.50", "6.40", "200", "2940", "190", "2793", "1.28", "1.30", "1.29",
                              "1.30", "12", "39", "LOW BATTERY", "OK", "", "", "", "", "", "",
                              "\r\n", ""};
    //                                     0         1         2         3
    //                                     0123456789012345678901234567890
    QTest::newRow("example reading, metres") << kFull << true << full
                                             << "+-++++-+-+++-+-+++++-+---------";
    // Against the metric row the pairs swap: depth 0/1, temperature 5/6, ceiling 7/8, the
    // cylinders 11/12 and 13/14, and the stop 19/20 show their imperial member. Mode, ppo2, mark,
    // batteries, sensors and the first alarm show in both, and label 22, holding OK, stays hidden.
    QTest::newRow("example reading, feet") << kFull << false << full
                                           << "-++++-+-+++-+-+++++-++---------";
}

void TestLiveReadings::wholePanel()
{
    QFETCH(QString, line);
    QFETCH(bool, metric);
    QFETCH(QStringList, texts);
    QFETCH(QString, shown);
    ReadingsPanel panel = designReadingsPanel(metric);
    parseReadings(line, metric, panel);
    QCOMPARE(captions(panel), texts);
    QCOMPARE(shownText(panel), shown);
}

void TestLiveReadings::shortReadingAfterFullOne()
{
    ReadingsPanel panel = designReadingsPanel(true);
    parseReadings(kFull, true, panel);
    // A reading of three fields: the labels of the others hide, those of the three show.
    parseReadings(QStringLiteral("R0000,0256,CC,0090"), true, panel);
    QCOMPARE(shownText(panel), QStringLiteral("+-++---------------------------"));
    QCOMPARE(panel.text[0], QStringLiteral("24.00"));
    QCOMPARE(panel.text[2], QStringLiteral("CC"));
    // ppo2 is the field divided by 100, so 0090 gives 0.90, as 0130 gave 1.30.
    QCOMPARE(panel.text[3], QStringLiteral("0.90"));
    QCOMPARE(panel.text[11], QStringLiteral("200"));   // a missing field's caption stays
    // The full reading again brings every label back, of each pair the one the units select.
    parseReadings(kFull, true, panel);
    QCOMPARE(shownText(panel), QStringLiteral("+-++++-+-+++-+-+++++-+---------"));

    // 25 commas and more: the text after the 25th is not read; field 25 is empty and hidden.
    QStringList fields(30, QStringLiteral("ALARM"));
    fields[0] = QStringLiteral("R0000");
    for (int f = 16; f < 30; ++f)
        fields[f] = QStringLiteral("ALARM %1").arg(f);
    parseReadings(fields.join(QLatin1Char(',')), true, panel);
    // Alarm fields fill labels five places on, field 16 into label 21 as with LOW BATTERY, so
    // field 24 lands in label 29.
    QCOMPARE(panel.text[29], QStringLiteral("ALARM 24"));
    QCOMPARE(panel.text[30], QString());
    QVERIFY(panel.visible[29]);
    QVERIFY(!panel.visible[30]);
}

void TestLiveReadings::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    // readingNumber rounds halves away from zero: 0.125 to 0.13, 2.5 to 3 and -2.5 to -3. This
    // differs from the temperature field, which gave 24 from 24.5. 1.005, stored as a double just
    // below itself, still gives 1.01. A tiny negative loses its sign, and large values print
    // without an exponent.
    QTest::newRow("39.37008 in 0.0") << 39.37008 << 1 << "39.4";
    QTest::newRow("half up in 0.00") << 0.125 << 2 << "0.13";
    QTest::newRow("1.005 as written") << 1.005 << 2 << "1.01";
    QTest::newRow("half up in 0") << 2.5 << 0 << "3";
    QTest::newRow("negative half away from zero") << -2.5 << 0 << "-3";
    QTest::newRow("2940 from 200 x 14.7") << 200 * 14.7 << 0 << "2940";
    QTest::newRow("no negative zero") << -0.001 << 2 << "0.00";
    QTest::newRow("large whole number") << 123456789.0 << 0 << "123456789";
}

void TestLiveReadings::numbers()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(readingNumber(value, decimals), text);
}

QTEST_MAIN(TestLiveReadings)
#include "tst_livereadings.moc"
