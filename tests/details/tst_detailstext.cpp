// The dive details window's texts: depth, note template, picture lines, S\N, capture names.
#include "divelog/DetailsText.h"
#include "viewer/CaptureName.h"

#include <QTest>

using namespace marlune;

namespace {

const QString kTemplate = QStringLiteral(
    "Dive Type:\r\n\r\nSea condition:\r\n\r\nSuit:\r\n\r\nWeight:\r\n\r\nLatititude:\r\n\r\n"
    "Longitude:\r\n\r\nBottomType:\r\n\r\nRescue Diver:\r\n\r\nDive Marshall/Supervisor:\r\n\r\n  ");

} // namespace

class TestDetailsText : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the stored depth, the display units, and the expected box text and unit
    // label. Feet rows convert metres at 3.28084 and keep two decimals: 45.3 × 3.28084 = 148.622,
    // shown as "148.62". Metre rows round to a whole number.
    void depth_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unit");
        QTest::newRow("45.3 feet") << QVariant("45.3") << "Feet" << "148.62" << "Feet";
        // Units "metre" give the plural label "metres", and 45.3 rounds to 45.
        QTest::newRow("45.3 metres") << QVariant("45.3") << "metre" << "45" << "metres";
        // In feet the leading zero is dropped: 0.2 m is 0.656 ft, which is shown as ".66".
        QTest::newRow("0.2 feet, no leading zero") << QVariant("0.2") << "Feet" << ".66" << "Feet";
        // This row and the next expect half-to-even rounding: 44.5 goes down to 44 and 45.5 goes
        // up to 46.
        QTest::newRow("44.5 half to even down") << QVariant("44.5") << "metre" << "44" << "metres";
        QTest::newRow("45.5 half to even up") << QVariant("45.5") << "metre" << "46" << "metres";
        QTest::newRow("leading zeros") << QVariant("000045") << "metre" << "45" << "metres";
        // Empty units are treated exactly like "metre".
        QTest::newRow("units not set read as metres") << QVariant("12.6") << "" << "13" << "metres";
        // Zero still keeps both decimals, and its leading zero is dropped too.
        QTest::newRow("zero feet") << QVariant("0") << "Feet" << ".00" << "Feet";
        QTest::newRow("10 feet") << QVariant("10") << "Feet" << "32.81" << "Feet";
        // 0.15 m is 0.492126 ft and 0.2 m 0.656168 ft: the third decimal rounds.
        QTest::newRow("rounds down") << QVariant("0.15") << "Feet" << ".49" << "Feet";
        QTest::newRow("100 metres in feet") << QVariant("100") << "Feet" << "328.08" << "Feet";
        // Text that is not a number is shown as stored, and the label still follows the units.
        QTest::newRow("not a number stays") << QVariant("deep") << "Feet" << "deep" << "Feet";
        QTest::newRow("not a number stays, metres") << QVariant("deep") << "metre" << "deep" << "metres";
        // A whole number beyond the 16-bit range is shown as stored.
        QTest::newRow("too large for 16 bits stays") << QVariant("40000") << "metre" << "40000" << "metres";
        // A Null value gives an empty text, but the unit label is still set.
        QTest::newRow("null empty") << QVariant() << "Feet" << "" << "Feet";
    }
    void depth()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, units);
        QFETCH(QString, text);
        QFETCH(QString, unit);
        // maxDepthShown returns the text and the label together, and the two are compared
        // separately.
        const DepthShown shown = maxDepthShown(stored, units);
        QCOMPARE(shown.text, text);
        QCOMPARE(shown.unit, unit);
    }

    void noteTemplateIsTheNineLabels()
    {
        QCOMPARE(diveNoteTemplate(), kTemplate);
        // Pins the exact length, so any edit to the template's labels or line ends shows up here.
        QCOMPARE(diveNoteTemplate().size(), 144);
    }

    // Null and empty notes both show the template. A single blank counts as a note and is kept,
    // and CR LF inside a note is kept as is.
    void noteShown_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("null") << QVariant() << kTemplate;
        QTest::newRow("empty") << QVariant(QString("")) << kTemplate;
        QTest::newRow("one blank stays") << QVariant(" ") << " ";
        QTest::newRow("note") << QVariant("Good vis\r\nseals") << "Good vis\r\nseals";
    }
    void noteShown()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QCOMPARE(diveNoteShown(stored), shown);
    }

    // A picture line is "Imageplz" plus the slot digit, a blank, and the path up to CR LF. The
    // path may hold blanks, and lines for different slots may come in any order.
    void picturePath_data()
    {
        QTest::addColumn<QString>("sitenote");
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("path");
        const QString note = QStringLiteral("Reef top\r\nImageplz1 /home/d/p one.jpg\r\n"
                                            "Imageplz0 /home/d/a.jpg\r\nmore text");
        QTest::newRow("slot 0 after slot 1") << note << 0 << true << "/home/d/a.jpg";
        QTest::newRow("slot 1 with a blank in the path") << note << 1 << true << "/home/d/p one.jpg";
        QTest::newRow("slot 2 absent") << note << 2 << false << "";
        // A last line that has no CR LF is not found.
        QTest::newRow("last line without CR LF") << QStringLiteral("Imageplz2 /p/c.jpg") << 2 << false << "";
        // The key is matched case-sensitively.
        QTest::newRow("key in other case not matched")
            << QStringLiteral("imageplz0 /p/a.jpg\r\n") << 0 << false << "";
        // A key followed directly by CR LF gives no path for its slot. The next line's key is not
        // taken for slot 0.
        QTest::newRow("line ended right after its key")
            << QStringLiteral("Imageplz0\r\nImageplz1 /p/b.jpg\r\n") << 0 << false << "";
        // When a slot appears twice, the first line wins.
        QTest::newRow("first occurrence counts")
            << QStringLiteral("Imageplz0 /p/1.jpg\r\nImageplz0 /p/2.jpg\r\n") << 0 << true << "/p/1.jpg";
        QTest::newRow("empty note") << QString() << 0 << false << "";
    }
    void picturePath()
    {
        QFETCH(QString, sitenote);
        QFETCH(int, slot);
        QFETCH(bool, found);
        QFETCH(QString, path);
        // picturePath returns an optional, and its value is only compared when a path is expected.
        const auto got = marlune::picturePath(sitenote, slot);
        QCOMPARE(got.has_value(), found);
        if (found)
            QCOMPARE(*got, path);
    }

    // withPictureLine removes the slot's old line and appends a fresh line that ends with CR LF.
    // Other lines keep their order.
    void pictureLine_data()
    {
        QTest::addColumn<QString>("sitenote");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("result");
        QTest::newRow("first picture")
            << QString() << 0 << "/p/a.jpg" << "Imageplz0 /p/a.jpg\r\n";
        QTest::newRow("other slot appended")
            << "Imageplz0 /p/a.jpg\r\n" << 1 << "/p/b.jpg"
            << "Imageplz0 /p/a.jpg\r\nImageplz1 /p/b.jpg\r\n";
        QTest::newRow("replaced line moves to the end")
            << "Imageplz0 /p/a.jpg\r\nImageplz1 /p/b.jpg\r\n" << 0 << "/p/z.jpg"
            << "Imageplz1 /p/b.jpg\r\nImageplz0 /p/z.jpg\r\n";
        QTest::newRow("other text keeps its place")
            << "Sandy\r\nImageplz1 /p/b.jpg\r\nNorth wall\r\n" << 1 << "/p/c.jpg"
            << "Sandy\r\nNorth wall\r\nImageplz1 /p/c.jpg\r\n";
        // Here an old line without CR LF is still replaced, even though picturePath would not find
        // it.
        QTest::newRow("old last line without CR LF")
            << "Sandy\r\nImageplz2 /p/b.jpg" << 2 << "/p/c.jpg"
            << "Sandy\r\nImageplz2 /p/c.jpg\r\n";
    }
    void pictureLine()
    {
        QFETCH(QString, sitenote);
        QFETCH(int, slot);
        QFETCH(QString, path);
        QFETCH(QString, result);
        QCOMPARE(withPictureLine(sitenote, slot, path), result);
        // Round trip: every result must let picturePath find the new path again.
        QCOMPARE(*marlune::picturePath(result, slot), path);
    }

    // Rows expect upper case and trimming of spaces only. Inner blanks and a leading tab stay.
    void serial_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("normalised");
        QTest::newRow("upper and trimmed") << "  ab12cd " << "AB12CD";
        QTest::newRow("inner blanks stay") << " a b " << "A B";
        QTest::newRow("only blanks trimmed, tab stays") << "\tab " << "\tAB";
        QTest::newRow("blanks only") << "   " << "";
    }
    void serial()
    {
        QFETCH(QString, typed);
        QFETCH(QString, normalised);
        QCOMPARE(normalisedSerial(typed), normalised);
    }

    // Index 0 drops the last three characters and appends "jpg". Index 1 drops the last four and
    // appends "d.jpg": "DIVE0001.txt" becomes "DIVE0001d.jpg". Names that are too short, or that
    // hold a slash, a backslash or "..", give an empty name.
    void captureName_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::newRow("viewer") << "DIVE0001.txt" << 0 << "DIVE0001.jpg";
        QTest::newRow("details") << "DIVE0001.txt" << 1 << "DIVE0001d.jpg";
        QTest::newRow("viewer, exactly 3") << "abc" << 0 << "jpg";
        QTest::newRow("viewer, too short") << "ab" << 0 << "";
        QTest::newRow("details, exactly 4") << "abcd" << 1 << "d.jpg";
        QTest::newRow("details, too short") << "abc" << 1 << "";
        QTest::newRow("empty") << "" << 0 << "";
        QTest::newRow("separator") << "../../x.txt" << 0 << "";
        QTest::newRow("folder") << "sub/DIVE0001.txt" << 1 << "";
        QTest::newRow("backslash") << "sub\\DIVE0001.txt" << 0 << "";
        QTest::newRow("dot dot") << ".." << 0 << "";
    }
    void captureName()
    {
        QFETCH(QString, location);
        QFETCH(int, index);
        QFETCH(QString, name);
        QCOMPARE(captureJpegName(location, index), name);
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestDetailsText)
#include "tst_detailstext.moc"
