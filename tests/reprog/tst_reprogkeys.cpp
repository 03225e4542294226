// What the reprogramming window's instrument keys and command panel write: each key's writes and
// what it does to the receive box between them, the padded value and the command text of the
// options, and the dive request.

#include "reprog/ReprogKeys.h"

#include <QTest>

using namespace marlune;

namespace {

// Builds a list of `times` separate writes, each a copy of `bytes`. For example, repeated("9", 21)
// gives 21 one-byte writes, not one 21-byte write, which matters because keyWrites compares how
// the bytes are grouped into writes.
QList<QByteArray> repeated(const char *bytes, int times)
{
    return QList<QByteArray>(times, QByteArray(bytes));
}

// Runs a key's steps over a receive box holding `box`: the box as it stood at each write, and
// the box at the end.
struct KeyRun {
    // One entry per Write step, in step order, so first() and last() give the box at the first and
    // the last write.
    QStringList boxAtWrite;
    // Starts as the given box and follows every ClearReceived and AppendReceived step, so at the
    // end it holds what the box would show once the key is done.
    QString finalBox;
};

// Replays keySteps(index) alone, with no window or port, so these tests check the step list
// itself. An index with no steps gives an empty boxAtWrite.
KeyRun runKey(int index, const QString &box)
{
    KeyRun run;
    run.finalBox = box;
    for (const KeyStep &step : keySteps(index)) {
        switch (step.kind) {
        // The box is recorded before anything else changes it, as the box stands when the write
        // goes out.
        case KeyStep::Kind::Write: run.boxAtWrite << run.finalBox; break;
        case KeyStep::Kind::ClearReceived: run.finalBox.clear(); break;
        // The appended bytes are read as Latin-1, so each byte becomes one character.
        case KeyStep::Kind::AppendReceived: run.finalBox += QString::fromLatin1(step.bytes); break;
        }
    }
    return run;
}

} // namespace

class TestReprogKeys : public QObject {
    Q_OBJECT
private slots:
    void keyWrites_data();
    void keyWrites();
    void keyReceiveBox_data();
    void keyReceiveBox();
    void restartShowsProgressBeforeEachRepeat();
    void noKeyOutsideTheNine_data();
    void noKeyOutsideTheNine();
    void optionCommandText_data();
    void optionCommandText();
    void optionsWithoutATable_data();
    void optionsWithoutATable();
    void reprogDiveRequest_data();
    void reprogDiveRequest();
};

void TestReprogKeys::keyWrites_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<QByteArray>>("writes");
    // keyWrites compares whole lists, so both the bytes and their split into writes are checked.
    // For example, Enter Reprog Mode must be the two writes "R" and "1", not one write "R1".
    QTest::newRow("Yes") << int(KeyYes) << QList<QByteArray>{"Y"};
    QTest::newRow("No") << int(KeyNo) << QList<QByteArray>{"N"};
    QTest::newRow("Continue") << int(KeyContinue) << QList<QByteArray>{"&"};
    QTest::newRow("Refresh") << int(KeyRefresh) << QList<QByteArray>{"1"};
    QTest::newRow("Erase") << int(KeyErase) << QList<QByteArray>{"2"};
    QTest::newRow("Quit") << int(KeyQuit) << QList<QByteArray>{"Q"};
    QTest::newRow("Enter Reprog Mode: R, then 1") << int(KeyEnterReprog) << QList<QByteArray>{"R", "1"};
    // repeated returns a list, so the "&" is added as a 22nd write of its own.
    QTest::newRow("Retry: 21 nines, then &") << int(KeyRetry) << (repeated("9", 21) << "&");
    QTest::newRow("Restart QK: 202 Q") << int(KeyRestart) << repeated("Q", 202);
}

void TestReprogKeys::keyWrites()
{
    QFETCH(int, index);
    QFETCH(QList<QByteArray>, writes);
    QCOMPARE(marlune::keyWrites(index), writes);
    // Each key ends with a write.
    QCOMPARE(keySteps(index).last().kind, KeyStep::Kind::Write);
}

void TestReprogKeys::keyReceiveBox_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("boxAtFirstWrite");
    QTest::addColumn<QString>("boxAtLastWrite");
    QTest::addColumn<QString>("finalBox");
    const QString old = QStringLiteral("old text");
    // Every row runs from a box holding "old text". A key that leaves the box expects that text at
    // its first write, at its last write and at the end.
    QTest::newRow("Yes leaves the box") << int(KeyYes) << old << old << old;
    QTest::newRow("Erase leaves the box") << int(KeyErase) << old << old << old;
    // Refresh has a single write, so its first and last write coincide, and both already see the
    // emptied box.
    QTest::newRow("Refresh empties it first") << int(KeyRefresh) << QString() << QString() << QString();
    // The "R" goes out over the old text. The box is emptied before the "1" and stays empty
    // afterwards.
    QTest::newRow("Enter Reprog Mode empties it between R and 1")
        << int(KeyEnterReprog) << old << QString() << QString();
    QTest::newRow("Retry empties it before the &") << int(KeyRetry) << old << QString() << QString();
    QTest::newRow("Restart QK leaves it empty") << int(KeyRestart) << old << QString() << QString();
}

void TestReprogKeys::keyReceiveBox()
{
    QFETCH(int, index);
    QFETCH(QString, boxAtFirstWrite);
    QFETCH(QString, boxAtLastWrite);
    QFETCH(QString, finalBox);
    const KeyRun run = runKey(index, QStringLiteral("old text"));
    QCOMPARE(run.boxAtWrite.first(), boxAtFirstWrite);
    QCOMPARE(run.boxAtWrite.last(), boxAtLastWrite);
    QCOMPARE(run.finalBox, finalBox);
}

void TestReprogKeys::restartShowsProgressBeforeEachRepeat()
{
    // After each of the first 201 writes the box gains "restarting...  "; the 202nd write
    // comes after the box was emptied.
    const KeyRun run = runKey(KeyRestart, QString());
    // The run starts from an empty box, so for k = 0 repeated(0) gives an empty string. Write k
    // then sees k copies of the progress text, up to 200 copies at the 201st write.
    QCOMPARE(run.boxAtWrite.size(), 202);
    for (int k = 0; k < 201; ++k)
        QCOMPARE(run.boxAtWrite.at(k), QStringLiteral("restarting...  ").repeated(k));
    QCOMPARE(run.boxAtWrite.at(201), QString());
}

void TestReprogKeys::noKeyOutsideTheNine_data()
{
    QTest::addColumn<int>("index");
    // -1 and 9 lie just outside 0 to 8, the key indexes used in keyWrites_data.
    QTest::newRow("-1") << -1;
    QTest::newRow("9") << 9;
}

void TestReprogKeys::noKeyOutsideTheNine()
{
    QFETCH(int, index);
    // An index outside the keys gives no key and an empty step list, so runKey on it would record
    // no write at all.
    QVERIFY(!reprogKey(index));
    QVERIFY(keySteps(index).isEmpty());
}

void TestReprogKeys::optionCommandText_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("text");
    // Personal Data pads the value with blanks to 32 characters. "Ann Diver" has 9 characters, so
    // 23 blanks follow it, and then comes this tail.
    const QByteArray personalTail = "B*@ " + QByteArray(30, 'C') + "\r\n";
    // Interval Send pads the value with leading zeros to three digits: "5" becomes "005", an empty
    // value becomes "000", and "120" stays as it is.
    QTest::newRow("Interval Send 5 goes out as 005")
        << int(OptionIntervalSend) << "" << "5" << "F\r\n" << QByteArray("005F\r\n");
    QTest::newRow("Interval Send empty goes out as 000")
        << int(OptionIntervalSend) << "" << "" << "F\r\n" << QByteArray("000F\r\n");
    QTest::newRow("Interval Send of three digits unchanged")
        << int(OptionIntervalSend) << "" << "120" << "F\r\n" << QByteArray("120F\r\n");
    QTest::newRow("Personal Data: the name padded to 32")
        << int(OptionPersonalData) << "^" << "Ann Diver" << QString::fromLatin1(personalTail)
        << QByteArray("^Ann Diver" + QByteArray(23, ' ') + personalTail);
    QTest::newRow("Personal Data: an empty name is 32 blanks")
        << int(OptionPersonalData) << "^" << "" << QString::fromLatin1(personalTail)
        << QByteArray("^" + QByteArray(32, ' ') + personalTail);
    QTest::newRow("Personal Data: the offered text is already 32")
        << int(OptionPersonalData) << "^" << "Insert your namehere. Max 32char"
        << QString::fromLatin1(personalTail)
        << QByteArray("^Insert your namehere. Max 32char" + personalTail);
    QTest::newRow("Other: the value is not padded")
        << int(OptionOther) << "" << "XY" << "" << QByteArray("XY");
    // Prefix and suffix still make a write when the value is empty. In the next row, an empty
    // value and suffix give an empty text even with a "^" prefix, which means no write.
    QTest::newRow("no value: prefix and suffix") << int(OptionOther) << "^" << "" << "E"
                                                 << QByteArray("^E");
    QTest::newRow("no value, no suffix: no write") << int(OptionBookUpload) << "^" << "" << ""
                                                   << QByteArray();
    QTest::newRow("Logo: no write") << int(OptionLogo) << "" << "" << "" << QByteArray();
    // U+00E9 goes out as the single byte 0xE9, so the text is encoded as Latin-1; UTF-8 would give
    // two bytes.
    QTest::newRow("Latin-1 value") << int(OptionOther) << "" << QStringLiteral("\u00e9") << ""
                                   << QByteArray("\xe9");
}

void TestReprogKeys::optionCommandText()
{
    QFETCH(int, option);
    QFETCH(QString, prefix);
    QFETCH(QString, value);
    QFETCH(QString, suffix);
    QFETCH(QByteArray, text);
    QCOMPARE(marlune::optionCommandText(option, prefix, value, suffix), text);
}

void TestReprogKeys::optionsWithoutATable_data()
{
    QTest::addColumn<int>("index");
    // 7 falls between the option indexes, since the panel test finds no Option1[7]. 11 and -1 lie
    // outside them. Both lookups must agree that these have no table.
    QTest::newRow("7") << 7;
    QTest::newRow("11") << 11;
    QTest::newRow("-1") << -1;
}

void TestReprogKeys::optionsWithoutATable()
{
    QFETCH(int, index);
    QVERIFY(!reprogOption(index));
    QVERIFY(!reprogOptionIndexes().contains(index));
}

void TestReprogKeys::reprogDiveRequest_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QByteArray>("request");
    // The request is "D" followed by the typed text unchanged. It is not trimmed and not parsed as
    // a number, and an empty number still gives "D".
    QTest::newRow("number") << "12" << QByteArray("D12");
    QTest::newRow("leading zeros stay as typed") << "007" << QByteArray("D007");
    QTest::newRow("text stays as typed") << " 3x" << QByteArray("D 3x");
    QTest::newRow("empty") << "" << QByteArray("D");
}

void TestReprogKeys::reprogDiveRequest()
{
    QFETCH(QString, number);
    QFETCH(QByteArray, request);
    QCOMPARE(marlune::reprogDiveRequest(number), request);
}

// Runs without a GUI application, since the functions under test use no widgets.
QTEST_GUILESS_MAIN(TestReprogKeys)
#include "tst_reprogkeys.moc"
