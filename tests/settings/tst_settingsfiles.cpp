// The settings record files: the writers against golden files, the loading reader and its
// fallbacks, the parser of a profile or received record with its messages, the gas table read
// from GasData and the recognition of a record in a reply.

#include "link/DiveListText.h"
#include "settings/SettingsRecordFile.h"
#include "support/Fixture.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <sys/stat.h>

using namespace marlune;
using marlune::test::ProgramFolder;
using marlune::test::readFile;
using marlune::test::testData;

namespace {

// The ESC character (code 27) as a one-character string, so it can be joined to record text; every
// record ends with it, and the parsed text ends with a second one.
const QString Esc = QString(QChar(27));

// The record of the golden files (tests/data/settings/README.md), 225 characters to "Z".
const QString GoldenRecord = QStringLiteral(
    "A079 000 0560 1 B068 000 0330 1 C050 000 0180 0 D000 000 0040 0 E047 035 0670 1 "
    "F079 000 0400 0 G040 050 0210 0 H079 000 0400 0 I079 000 0400 0 J079 000 0400 0 "
    "K0468000000 L1 M3 N2 O1 P130 Q0 R1 S1 T100 U024 V120 W030 X0 Y0 Z");

// The same layout as GoldenRecord plus one ESC, 226 characters in all; this is what the tests
// expect in the default gdatalastrec.mit and in gdata.mit.
QString defaultRecord()
{
    // Written out rather than taken from the program's default, so a changed default shows.
    return QStringLiteral(
               "A079 000 0400 0 B079 000 0400 1 C079 000 0400 0 D079 000 0400 0 E079 000 0400 0 "
               "F079 000 0400 1 G079 000 0400 0 H079 000 0400 0 I079 000 0400 0 J079 000 0400 0 "
               "K0150051510 L1 M3 N2 O1 P130 Q0 R0 S1 T080 U004 V030 W000 X1 Y1 Z")
        + Esc;
}

// Builds a profile file the way the writers lay it out: 14 blanks, the text in Latin-1, then CR
// LF. A 226-character record gives 14 + 226 + 2 = 242 bytes, the size the golden tests check.
QByteArray profileBytes(const QString &text)
{
    return QByteArray(14, ' ') + text.toLatin1() + "\r\n";
}

// QVERIFY and QCOMPARE return only from this helper, so a failed write marks the test failed while
// the caller goes on to its own checks.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Puts under `path` what `what` says: nothing ("missing"), a FIFO ("fifo"), a link to /dev/zero
// ("zero"), a link to a file elsewhere holding the bytes after "link:", or a file of `what`.
void placeFile(const QString &path, const QByteArray &what)
{
    // "missing" creates nothing, so the reader finds no file at all under the name.
    if (what == "missing")
        return;
    if (what == "fifo") {
        // A reader that opened this named pipe would block until some writer opened it, so these
        // rows would hang unless the reader turns the pipe away before opening it.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    } else if (what == "zero") {
        // Reading through this link would return zero bytes without end; the rows check that such
        // a name is treated as missing.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (what.startsWith("link:")) {
        // mid(5) drops the "link:" prefix; the real file sits beside the link under the extra
        // ".elsewhere" suffix, and the link is created in the tested name's place.
        writeFile(path + QStringLiteral(".elsewhere"), what.mid(5));
        QVERIFY(QFile::link(path + QStringLiteral(".elsewhere"), path));
    } else {
        writeFile(path, what);
    }
}

// The letters of the fields the parser applied, in order.
QString appliedFields(const OpenedSettings &s)
{
    QString letters;
    // The order must match SettingsFields, because index k is turned into the letter
    // SettingsFields[k].letter; a full record gives the 14 letters K to X.
    const bool applied[] = {
        s.k.has_value(),           s.startGas.has_value(),    s.backlightIndex.has_value(),
        s.lastStopIndex.has_value(), s.hudHi.has_value(),     s.setPoint.has_value(),
        s.silent.has_value(),      s.bigGraphics.has_value(), s.metric.has_value(),
        s.cnsIndex.has_value(),    s.safetyIndex.has_value(), s.screenSaver.has_value(),
        s.homeTimeout.has_value(), s.closedCircuit.has_value(),
    };
    // The bound 14 is the number of entries in applied; a field added to one list and not the
    // other makes the letters wrong.
    for (int k = 0; k < 14; ++k)
        if (applied[k])
            letters += QLatin1Char(SettingsFields[k].letter);
    return letters;
}

// The two readers as the rule reads them, word for word: after every byte the whole text
// collected so far is searched for a double blank.
RecordReadBack byteRuleReadBack(const QByteArray &bytes)
{
    // Reference version of readRecordBack. An "A" restarts the count but does not empty the text,
    // and a double blank empties the text but leaves the count. count is n + 1 after the n-th byte
    // since the last A, so the test at 222 stops on that 222nd byte.
    RecordReadBack r;
    int count = 0;
    for (const char byte : bytes) {
        if (byte == 'A')
            count = 1;
        if (count > 0) {
            r.text += QLatin1Char(byte);
            if (r.text.contains(QLatin1String("  ")))
                r.text.clear();
            ++count;
        }
        // On the 222nd byte a "Y" is replaced by "1 Z" and ESC, so any Y value reads as 1; any
        // other byte sets badEnd. Either way reading stops.
        if (count > 222) {
            if (byte == 'Y')
                r.text += QStringLiteral("1 Z") + Esc;
            else
                r.badEnd = true;
            break;
        }
    }
    // One more ESC is added in every case, so a good record comes back as 222 + 3 + 1 + 1 = 227
    // characters.
    r.text += Esc;
    return r;
}

// Reference version of the loading reader: only the first 20000 bytes are looked at, and the
// record ends on the 225th byte after the last "A".
QString byteRuleLoadingRead(const QByteArray &bytes)
{
    QString text;
    int count = 0;
    for (const char byte : bytes.left(20000)) {
        if (byte == 'A')
            count = 1;
        if (count > 0) {
            text += QLatin1Char(byte);
            if (text.contains(QLatin1String("  ")))
                text.clear();
            // ESC is added only when the 225th byte is "Z"; otherwise the 225 characters come back
            // with no ESC, and the loading code refuses the text.
            if (++count > 225) {
                if (byte == 'Z')
                    text += Esc;
                break;
            }
        }
    }
    return text;
}

} // namespace

// Qt Test runs each private slot as one test; a slot ending in _data fills the table of rows for
// the slot of the same name without that suffix.
class TestSettingsFiles : public QObject {
    Q_OBJECT
private slots:
    void lastGasFileIsGolden();
    void lastRecFileIsGolden_data();
    void lastRecFileIsGolden();
    void lastGasFileUnwritableFails();
    void loadingReader_data();
    void loadingReader();
    void openDefaultRecord();
    void openProfile();
    void openRefusedFileAppliesNothing_data();
    void openRefusedFileAppliesNothing();
    void openErrorInFile_data();
    void openErrorInFile();
    void openUnreadableFile();
    void gasTableFromGasData_data();
    void gasTableFromGasData();
    void gasTableFromGasDataRoundsTheMod();
    void recognisesTheRecord_data();
    void recognisesTheRecord();
    void readersKeepTheByteRule_data();
    void readersKeepTheByteRule();
    void megabyteOfAReadsAsTheRuleSays();
};

// Writes the golden record to gdatalast.mit and compares it byte for byte with the golden file,
// then reads it back through both loading entry points.
void TestSettingsFiles::lastGasFileIsGolden()
{
    ProgramFolder folder(false);
    const QString record = GoldenRecord + Esc;
    const QString path = folder.file(QStringLiteral("gdatalast.mit"));
    saveLastGasFile(path, record);
    const QByteArray written = readFile(path);
    // 14 blanks + 225 characters + ESC + CR LF = 242 bytes.
    QCOMPARE(written.size(), 242);
    QCOMPARE(written, readFile(testData(QStringLiteral("settings/gdatalast.mit"))));
    // Read back by the loading reader: the same 226 characters.
    QCOMPARE(readRecordFile(path), record);
    // loadRecordText takes the folder rather than the file and finds gdatalast.mit in it.
    QCOMPARE(loadRecordText(folder.path()), record);
    // A second save replaces the file.
    saveLastGasFile(path, defaultRecord());
    // The file holds exactly one profile of the new record, so the writer truncates rather than
    // appends.
    QCOMPARE(readFile(path), profileBytes(defaultRecord()));
}

void TestSettingsFiles::lastRecFileIsGolden_data()
{
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("golden");
    // Text that holds no record, whether empty or 100 characters, must give the default file; only
    // a reply that holds the record gives the received golden file.
    QTest::newRow("nothing received") << "" << "settings/gdatalastrec-default.mit";
    QTest::newRow("100 characters") << QString(100, QLatin1Char('x')) << "settings/gdatalastrec-default.mit";
    // Text in front of the record and a trailing ESC are both expected to be dropped by the
    // writer.
    QTest::newRow("reply with the record")
        << QStringLiteral("QK3 V3.1 ") + GoldenRecord + Esc + Esc << "settings/gdatalastrec-received.mit";
}

void TestSettingsFiles::lastRecFileIsGolden()
{
    QFETCH(QString, received);
    QFETCH(QString, golden);
    ProgramFolder folder(false);
    const QString path = folder.file(QStringLiteral("gdatalastrec.mit"));
    saveLastRecordFile(path, received);
    QCOMPARE(readFile(path), readFile(testData(golden)));
}

void TestSettingsFiles::lastGasFileUnwritableFails()
{
    ProgramFolder folder(false);
    // A directory under the file's name makes opening it for writing fail, and the save must throw
    // std::runtime_error rather than carry on silently.
    QDir(folder.path()).mkdir(QStringLiteral("gdatalast.mit"));   // a folder in the file's place
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             saveLastGasFile(folder.file(QStringLiteral("gdatalast.mit")), defaultRecord()));
}

// Each row names what lies under gdatalast.mit ("last") and under gdata.mit ("fallback"). A row
// name ending in ": gdata.mit" is a case where the first file is refused and the text comes from
// the fallback.
void TestSettingsFiles::loadingReader_data()
{
    // Each file's bytes, or what stands under its name (placeFile): "missing", "fifo", "zero".
    QTest::addColumn<QByteArray>("last");
    QTest::addColumn<QByteArray>("fallback");
    QTest::addColumn<QString>("expected");

    const QByteArray missing("missing");
    const QByteArray golden = profileBytes(GoldenRecord + Esc);
    const QByteArray defaults = profileBytes(defaultRecord());
    QTest::newRow("whole record") << golden << defaults << GoldenRecord + Esc;
    QTest::newRow("missing: gdata.mit") << missing << defaults << defaultRecord();
    // 200 bytes are the 14 blanks and 186 characters, so the count never reaches the Z at 225.
    QTest::newRow("ends early: gdata.mit") << golden.left(200) << defaults << defaultRecord();
    // The added blank empties the text when it is read and moves the Z to position 226, so the
    // 225th byte is a blank and no ESC is added.
    QTest::newRow("double blank: gdata.mit")
        << profileBytes(QString(GoldenRecord).replace(QStringLiteral("L1 M3"), QStringLiteral("L1  M3")) + Esc)
        << defaults << defaultRecord();
    // The 225th character is Q instead of Z, so the reader adds no ESC.
    QTest::newRow("no Z at 225: gdata.mit")
        << profileBytes(GoldenRecord.left(224) + QStringLiteral("Q") + Esc) << defaults << defaultRecord();
    // The A of "A079" restarts the count, but the text keeps "A1 " in front, so it is three
    // characters longer than a record.
    QTest::newRow("an A before the record: gdata.mit")
        << profileBytes(QStringLiteral("A1 ") + GoldenRecord + Esc) << defaults << defaultRecord();
    // 19000 + 242 = 19242 bytes, so the whole record lies inside the first 20000 bytes that are
    // read.
    QTest::newRow("record within the first 20000 bytes")
        << QByteArray(19000, '.') + golden << defaults << GoldenRecord + Esc;
    // The record begins at byte 20000 and is never read, so the fallback is used.
    QTest::newRow("record beyond 20000 bytes: gdata.mit")
        << QByteArray(20000, '.') + golden << defaults << defaultRecord();
    // With neither file usable, the result is the empty string.
    QTest::newRow("both missing") << missing << missing << "";
    // The fallback is held only to the byte rule: it is read from its first A to its end, CR LF
    // included, with no check of length or ESC.
    QTest::newRow("gdata.mit taken as it comes") << missing << profileBytes(QStringLiteral("A079 000")) << "A079 000\r\n";
    // What is not a plain file counts as missing and is never waited on; gdatalast.mit is the
    // program's own, so a link there is refused too, while the installed gdata.mit may be one.
    QTest::newRow("gdatalast.mit a FIFO: gdata.mit") << QByteArray("fifo") << defaults << defaultRecord();
    // A link is refused for gdatalast.mit even when its target is /dev/zero.
    QTest::newRow("gdatalast.mit a link to /dev/zero: gdata.mit") << QByteArray("zero") << defaults
                                                                  << defaultRecord();
    // The link's target holds a whole, valid record, yet it is still refused because gdatalast.mit
    // is a link.
    QTest::newRow("gdatalast.mit a link to a whole record: gdata.mit") << "link:" + golden << defaults
                                                                       << defaultRecord();
    // A refused fallback gives an empty text, as a missing one does.
    QTest::newRow("gdata.mit a FIFO") << missing << QByteArray("fifo") << "";
    QTest::newRow("gdata.mit a link to /dev/zero") << missing << QByteArray("zero") << "";
    // For gdata.mit a link to a regular file is followed and read.
    QTest::newRow("gdata.mit a link to a record") << missing << "link:" + defaults << defaultRecord();
}

void TestSettingsFiles::loadingReader()
{
    QFETCH(QByteArray, last);
    QFETCH(QByteArray, fallback);
    QFETCH(QString, expected);
    ProgramFolder folder(false);
    // Both names go in the same program folder, which loadRecordText searches.
    placeFile(folder.file(QStringLiteral("gdatalast.mit")), last);
    placeFile(folder.file(QStringLiteral("gdata.mit")), fallback);
    QCOMPARE(loadRecordText(folder.path()), expected);
}

// The second argument picks the wording of the error messages: 1 gives "Error in file
// gdatalastrec.mit" and 0 gives the ".mit file to gdatalast.mit" text, as openErrorInFile's rows
// show.
void TestSettingsFiles::openDefaultRecord()
{
    const OpenedRecord r = openRecord(lastRecordFileBytes(QString()), 1);
    QCOMPARE(r.messages, QStringList());
    QVERIFY(r.applies);
    QVERIFY(!r.failed);
    // 227 = 222 characters up to the Y, then "1 Z", then two ESCs.
    QCOMPARE(r.text.size(), 227);
    QVERIFY(r.text.endsWith(QStringLiteral("X1 Y1 Z") + Esc + Esc));
    QCOMPARE(int(r.gases.size()), GasCount);
    for (int i = 0; i < GasCount; ++i) {
        // A gas's first number is the part that is neither oxygen nor helium: "079 000" gives 100
        // − 79 − 0 = 21 % oxygen, and the MOD "0400" reads as 40.0.
        QCOMPARE(r.gases[i].o2, 21);
        QCOMPARE(r.gases[i].he, 0);
        QCOMPARE(r.gases[i].mod, 40.0);
        // Gases 1 and 5 are active because the flags of B and F are 1 in defaultRecord.
        QCOMPARE(r.gases[i].active, i == 1 || i == 5);
    }
    const OpenedSettings &s = r.settings;
    // A record that parses cleanly applies all 14 fields, K to X.
    QCOMPARE(appliedFields(s), QStringLiteral("KLMNOPQRSTUVWX"));
    QCOMPARE(*s.k, QStringLiteral("0150051510"));
    QCOMPARE(*s.startGas, 1);
    QCOMPARE(*s.backlightIndex, 3);     // "On"
    QCOMPARE(*s.lastStopIndex, 2);
    QCOMPARE(*s.hudHi, 1);
    // P130 reads as "1.30": a point is put after the first of the three digits.
    QCOMPARE(*s.setPoint, QStringLiteral("1.30"));
    QCOMPARE(*s.silent, 0);
    QCOMPARE(*s.bigGraphics, 0);
    QCOMPARE(*s.metric, true);
    QCOMPARE(*s.cnsIndex, 0);           // "80%"
    QCOMPARE(*s.safetyIndex, 0);        // "0%"
    QCOMPARE(*s.screenSaver, QStringLiteral("030"));
    QCOMPARE(*s.homeTimeout, QStringLiteral("000"));
    QCOMPARE(*s.closedCircuit, 1);
}

void TestSettingsFiles::openProfile()
{
    // Source 0 is the profile case; the golden gdatalast.mit is itself a valid profile.
    const OpenedRecord r = openRecord(readFile(testData(QStringLiteral("settings/gdatalast.mit"))), 0);
    QCOMPARE(r.messages, QStringList());
    QVERIFY(r.applies);
    // The Y value of any file reads as "1".
    QCOMPARE(r.text, GoldenRecord.left(222) + QStringLiteral("1 Z") + Esc + Esc);
    QCOMPARE(int(r.gases.size()), GasCount);
    QCOMPARE(r.gases[0].o2, 21);
    QCOMPARE(r.gases[0].mod, 56.0);
    QVERIFY(r.gases[0].active);
    QCOMPARE(r.gases[1].o2, 32);
    QCOMPARE(r.gases[3].o2, 100);
    QCOMPARE(r.gases[3].mod, 4.0);
    QCOMPARE(r.gases[4].o2, 18);
    // E047 035 gives 100 − 47 − 35 = 18 % oxygen with 35 % helium; G040 050 gives 10 % oxygen in
    // the same way.
    QCOMPARE(r.gases[4].he, 35);
    QCOMPARE(r.gases[4].mod, 67.0);
    QCOMPARE(r.gases[6].o2, 10);
    QCOMPARE(r.gases[6].he, 50);
    QVERIFY(!r.gases[6].active);
    QCOMPARE(*r.settings.cnsIndex, 2);       // T100: "100%"
    QCOMPARE(*r.settings.safetyIndex, 1);    // U024: "10%"
    QCOMPARE(*r.settings.bigGraphics, 1);
    QCOMPARE(*r.settings.closedCircuit, 0);
    QCOMPARE(*r.settings.screenSaver, QStringLiteral("120"));
    QCOMPARE(*r.settings.homeTimeout, QStringLiteral("030"));

    // The received reply, with text before the record, parses the same.
    const OpenedRecord received =
        openRecord(readFile(testData(QStringLiteral("settings/gdatalastrec-received.mit"))), 1);
    QCOMPARE(received.messages, QStringList());
    QCOMPARE(received.text, r.text);
}

void TestSettingsFiles::openRefusedFileAppliesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("messages");
    // A missing Y shows both messages: one from the reader's bad end and one from the parser's
    // length check.
    const QStringList badEnd{QStringLiteral("Bad File. Choose new file!"), QStringLiteral("Bad file. Choose new file.")};
    const QStringList wrongLength{QStringLiteral("Bad file. Choose new file.")};
    QByteArray noY = lastRecordFileBytes(QString());
    // The 222nd character becomes Q, which makes the byte rule set badEnd.
    noY.replace("X1 Y", "X1 Q");
    QTest::newRow("no Y as the 222nd character") << noY << badEnd;
    QTest::newRow("ends early") << profileBytes(GoldenRecord.left(150)) << wrongLength;
    QTest::newRow("empty file") << QByteArray() << wrongLength;
    // "Q0 R1" and "Q0  1" have the same length, so the Y stays at 222, but the double blank
    // empties the collected text and its length no longer fits.
    QTest::newRow("double blank")
        << profileBytes(QString(GoldenRecord).replace(QStringLiteral("Q0 R1"), QStringLiteral("Q0  1")) + Esc)
        << wrongLength;
    QTest::newRow("an A before the record") << profileBytes(QStringLiteral("A1 ") + GoldenRecord + Esc)
                                            << wrongLength;
}

void TestSettingsFiles::openRefusedFileAppliesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, messages);
    // Refusals do not depend on the source: both values must give the same messages and apply
    // nothing.
    for (const int source : {0, 1}) {
        const OpenedRecord r = openRecord(bytes, source);
        QCOMPARE(r.messages, messages);
        QVERIFY(!r.applies);
        QVERIFY(!r.failed);
        QVERIFY(r.gases.empty());
        QCOMPARE(appliedFields(r.settings), QString());
        // A refused text never has the 227 characters of a parsed record.
        QVERIFY(r.text.size() != 227);
    }
}

// Each row damages one field of the golden record. The parser applies fields in record order,
// gases A to J and then K to X, and stops at the first bad field while keeping what it has already
// applied. For example, C is the third gas, so two gases are kept.
void TestSettingsFiles::openErrorInFile_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("gases");       // gases applied before the error
    QTest::addColumn<QString>("applied");  // fields applied before the error
    QTest::addColumn<QString>("message");

    const QString received = QStringLiteral("Error in file gdatalastrec.mit");
    const QString profile = QStringLiteral("Error in file. .mit file to gdatalast.mit");
    QTest::newRow("N2 letters, received") << "C050" << "C0x0" << 1 << 2 << "" << received;
    QTest::newRow("N2 letters, profile") << "C050" << "C0x0" << 0 << 2 << "" << profile;
    QTest::newRow("He letters") << "E047 035" << "E047 0%5" << 0 << 4 << "" << profile;
    // J is the tenth gas, so nine gases are applied before the error.
    QTest::newRow("MOD letters") << "J079 000 0400" << "J079 000 04x0" << 1 << 9 << "" << received;
    // Past the ten gases, K has already been applied when L fails.
    QTest::newRow("starting gas letter") << "L1" << "Lx" << 0 << 10 << "K" << profile;
    QTest::newRow("backlight beyond its list") << "M3" << "M7" << 1 << 10 << "KL" << received;
    QTest::newRow("last stop beyond its list") << "N2" << "N3" << 0 << 10 << "KLM" << profile;
    QTest::newRow("check value 3") << "O1" << "O3" << 1 << 10 << "KLMN" << received;
    QTest::newRow("set point letters") << "P130" << "P1x0" << 0 << 10 << "KLMNO" << profile;
    // The digits are left as they were and only the field letter is changed, so the parser must
    // find the letter missing.
    QTest::newRow("set point letter missing") << "P130" << "#130" << 1 << 10 << "KLMNO" << received;
    QTest::newRow("silent letters") << "Q0" << "Q-" << 0 << 10 << "KLMNOP" << profile;
    QTest::newRow("CNS beyond its list") << "T100" << "T200" << 1 << 10 << "KLMNOPQRS" << received;
    QTest::newRow("safety letters") << "U024" << "U0x4" << 0 << 10 << "KLMNOPQRST" << profile;
    QTest::newRow("closed circuit 5") << "X0" << "X5" << 1 << 10 << "KLMNOPQRSTUVW" << received;
}

void TestSettingsFiles::openErrorInFile()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, source);
    QFETCH(int, gases);
    QFETCH(QString, applied);
    QFETCH(QString, message);
    QString record = GoldenRecord;
    // Makes sure the row's text really occurs, so the replacement changes the record.
    QVERIFY(record.contains(from));
    record.replace(from, to);
    const OpenedRecord r = openRecord(profileBytes(record + Esc), source);
    QCOMPARE(r.messages, QStringList{message});
    QVERIFY(r.applies);   // what was applied before the error stays
    QVERIFY(r.failed);
    QCOMPARE(int(r.gases.size()), gases);
    QCOMPARE(appliedFields(r.settings), applied);
}

// Covers files that cannot be read: a missing file, a folder and a FIFO each give the message for
// their source and apply nothing.
void TestSettingsFiles::openUnreadableFile()
{
    ProgramFolder folder(false);
    const OpenedRecord missing = openRecordFile(folder.file(QStringLiteral("gdatalastrec.mit")), 1);
    QCOMPARE(missing.messages, QStringList{QStringLiteral("Error in file gdatalastrec.mit")});
    QVERIFY(missing.failed);
    QVERIFY(!missing.applies);
    QDir(folder.path()).mkdir(QStringLiteral("profile.mit"));   // a folder, not a file
    const OpenedRecord folderInstead = openRecordFile(folder.file(QStringLiteral("profile.mit")), 0);
    QCOMPARE(folderInstead.messages, QStringList{QStringLiteral("Error in file. .mit file to gdatalast.mit")});
    QVERIFY(!folderInstead.applies);
    // A FIFO chosen as a profile is never waited on.
    placeFile(folder.file(QStringLiteral("pipe.mit")), "fifo");
    const OpenedRecord pipe = openRecordFile(folder.file(QStringLiteral("pipe.mit")), 0);
    QCOMPARE(pipe.messages, QStringList{QStringLiteral("Error in file. .mit file to gdatalast.mit")});
    QVERIFY(!pipe.applies);

    // A file that reads: the same as its bytes.
    const QString path = folder.file(QStringLiteral("gdatalastrec.mit"));
    // Nothing received writes the default record. Reading it back adds the reader's ESC to the one
    // the default already ends with.
    saveLastRecordFile(path, QString());
    const OpenedRecord read = openRecordFile(path, 1);
    QCOMPARE(read.messages, QStringList());
    QCOMPARE(read.text, defaultRecord() + Esc);
}

// A hand-over text is the ten 16-character gases (160 characters), then "K" and ESC. Text that is
// cut short, is not a record, has letters in a gas or has a gas letter out of place must leave the
// table unfilled.
void TestSettingsFiles::gasTableFromGasData_data()
{
    QTest::addColumn<QString>("gasData");
    QTest::addColumn<bool>("fills");
    const QString handOver = GoldenRecord.left(160) + QStringLiteral("K") + Esc;
    // 161 characters end at the K, with no ESC.
    QTest::newRow("161 characters") << handOver.left(161) << false;
    QTest::newRow("gas part, K and ESC") << handOver << true;
    // The full parsed text of 227 characters is accepted too, not only the short hand-over.
    QTest::newRow("parsed record") << GoldenRecord.left(222) + QStringLiteral("1 Z") + Esc + Esc << true;
    QTest::newRow("console text") << QString(200, QLatin1Char('x')) << false;
    QTest::newRow("a gas with letters") << QString(handOver).replace(QStringLiteral("G040"), QStringLiteral("G0x0")) << false;
    // The first gas letter becomes B, so the letters no longer run from A.
    QTest::newRow("a gas letter moved") << QString(handOver).replace(0, 1, QStringLiteral("B")) << false;
}

void TestSettingsFiles::gasTableFromGasData()
{
    QFETCH(QString, gasData);
    QFETCH(bool, fills);
    // The result is an optional table: empty when the text is refused, otherwise one row per gas
    // with whole-number MOD and EAND.
    const auto rows = gasOpenUpdate(gasData, MetresPerBar);
    QCOMPARE(rows.has_value(), fills);
    if (!fills)
        return;
    const auto &g = *rows;
    QCOMPARE(g[0].o2, 21);
    QCOMPARE(g[0].he, 0);
    QCOMPARE(g[0].mod, 56);
    QCOMPARE(g[0].eand, 56);
    QVERIFY(g[0].active);
    QCOMPARE(g[1].o2, 32);
    QCOMPARE(g[1].mod, 33);
    QCOMPARE(g[1].eand, 27);
    QCOMPARE(g[3].o2, 100);
    QCOMPARE(g[3].mod, 4);
    // The EAND can be negative, as for pure oxygen at 4 m.
    QCOMPARE(g[3].eand, -10);
    QCOMPARE(g[4].o2, 18);
    QCOMPARE(g[4].he, 35);
    QCOMPARE(g[4].mod, 67);
    QCOMPARE(g[4].eand, 35);
    QVERIFY(g[4].active);
    QCOMPARE(g[6].o2, 10);
    QCOMPARE(g[6].he, 50);
    QCOMPARE(g[6].eand, 5);
    QVERIFY(!g[6].active);
}

void TestSettingsFiles::gasTableFromGasDataRoundsTheMod()
{
    // Each gas takes 16 characters and its MOD starts at offset 9, after the letter, the three
    // digits, a blank, the three helium digits and a blank. Offset 9 is gas 0's MOD and 16 + 9 =
    // 25 is gas 1's.
    QString gasData = GoldenRecord.left(160) + QStringLiteral("K") + Esc;
    gasData.replace(9, 4, QStringLiteral("0025"));    // 2.5 m: to the even 2
    gasData.replace(25, 4, QStringLiteral("0035"));   // 3.5 m: to the even 4
    const auto rows = gasOpenUpdate(gasData, MetresPerBar);
    QVERIFY(rows.has_value());
    QCOMPARE((*rows)[0].mod, 2);
    QCOMPARE((*rows)[1].mod, 4);
}

// Each row gives the index at which the record is expected to start, or −1. The rows fit the rule
// that the start is an A whose 222nd character (at index start + 221) is Y: text before it, other
// A's and a first gas other than air do not matter.
void TestSettingsFiles::recognisesTheRecord_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<int>("start");
    const QByteArray record = (GoldenRecord + Esc).toLatin1();
    QTest::newRow("record alone") << record << 0;
    QTest::newRow("reply with text before") << QByteArray("QK3 V3.1 ") + record << 9;
    QTest::newRow("first gas not air") << QByteArray(record).replace("A079", "A068") << 0;
    // Both the A of "Alarms" and the one of "A1" lack a Y 221 bytes later, so the start is the A
    // at index 10.
    QTest::newRow("alarm text before") << QByteArray("Alarms A1 ") + record << 10;
    QTest::newRow("A with letters before") << QByteArray("AB12") + record << 4;
    QTest::newRow("no Y where it belongs") << QByteArray(record).replace("Y0", "Q0") << -1;
    QTest::newRow("A079 and a Y elsewhere") << QByteArray("A079 000 Y") << -1;
    QTest::newRow("ends before the Y") << record.left(221) << -1;
    // 222 bytes end on the Y itself, which is enough to recognise the record.
    QTest::newRow("ends at the Y") << record.left(222) << 0;
}

void TestSettingsFiles::recognisesTheRecord()
{
    QFETCH(QByteArray, received);
    QFETCH(int, start);
    QCOMPARE(settingsRecordStart(received), start);
    // holdsSettingsRecord must agree with settingsRecordStart: true exactly when a start is found.
    QCOMPARE(holdsSettingsRecord(received), start >= 0);
}

void TestSettingsFiles::readersKeepTheByteRule_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray golden = GoldenRecord.toLatin1();
    QTest::newRow("default gdatalastrec.mit") << lastRecordFileBytes(QString());
    QTest::newRow("golden profile") << profileBytes(GoldenRecord + Esc);
    QTest::newRow("double blank inside the record")
        << profileBytes(QString::fromLatin1(golden.left(100) + "  " + golden.mid(100)));
    // The blanks come after the Y, so the 222nd character is already reached before the text is
    // emptied.
    QTest::newRow("double blank after the Y") << QByteArray(14, ' ') + golden.left(222) + "  Z";
    QTest::newRow("three blanks") << QByteArray("xA   B");
    QTest::newRow("blank at the very end") << QByteArray("AB ");
    QTest::newRow("A after a double blank") << QByteArray("X  AB  A C  ");
    QTest::newRow("blanks and As") << QByteArray("A A A  A A ");
    QTest::newRow("no A") << QByteArray("   xyz  ");
    // 1 + 220 + 1 puts the Y as the 222nd byte after the A.
    QTest::newRow("Y as the 222nd character") << "A" + QByteArray(220, 'x') + "Y";
    QTest::newRow("Q as the 222nd character") << "A" + QByteArray(220, 'x') + "Q";
    QTest::newRow("Z as the 225th character") << "A" + QByteArray(223, 'x') + "Z";
    // The later A starts the record, and with nothing but Y's after it the 222nd byte is a Y.
    QTest::newRow("A late in a long text") << QByteArray(300, 'x') + "A" + QByteArray(230, 'Y');
    // Texts of blanks, "A", "Y", "Z" and another letter: every way the rules meet.
    QRandomGenerator random(21);
    // The blank appears twice to make double blanks common.
    const char letters[] = {' ', ' ', 'A', 'Y', 'Z', 'x'};
    for (int n = 0; n < 40; ++n) {
        QByteArray bytes;
        // Lengths up to 699 bytes, so many rows pass the 222 and 225 counts.
        const int size = random.bounded(700);
        for (int i = 0; i < size; ++i)
            bytes += letters[random.bounded(int(sizeof letters))];
        QTest::addRow("mixed %d", n) << bytes;
    }
}

void TestSettingsFiles::readersKeepTheByteRule()
{
    QFETCH(QByteArray, bytes);
    // Both the text and the badEnd flag of the program's reader must match the reference on the
    // same bytes.
    const RecordReadBack back = readRecordBack(bytes);
    const RecordReadBack rule = byteRuleReadBack(bytes);
    QCOMPARE(back.text, rule.text);
    QCOMPARE(back.badEnd, rule.badEnd);
    // The loading reader is checked against its own reference, including the 20000-byte limit.
    QCOMPARE(readRecordFileText(bytes), byteRuleLoadingRead(bytes));
}

void TestSettingsFiles::megabyteOfAReadsAsTheRuleSays()
{
    // Each "A" starts the record afresh, so the count never reaches the end of a record and the
    // text grows to the whole file: the parser keeps it all and refuses it for its length.
    const QByteArray bytes(1 << 20, 'A');
    const RecordReadBack back = readRecordBack(bytes);
    // Without a double blank nothing is cleared, so the text is every byte followed by one ESC.
    QCOMPARE(back.text, QString(1 << 20, QLatin1Char('A')) + Esc);
    QVERIFY(!back.badEnd);
    const OpenedRecord opened = openRecord(bytes, 0);
    QCOMPARE(opened.messages, QStringList{QStringLiteral("Bad file. Choose new file.")});
    QVERIFY(!opened.applies);
    // The loading reader takes the first 20000 bytes.
    QCOMPARE(readRecordFileText(bytes), QString(20000, QLatin1Char('A')));
}

QTEST_MAIN(TestSettingsFiles)
#include "tst_settingsfiles.moc"
