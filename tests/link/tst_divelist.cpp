// The instrument's dive list: the reading of the reply, and the refresh against the simulated
// instrument (the grid's cells, the stored dives in yellow, the follow-up, the settings record
// in gdatalastrec.mit and the settings window, the end of the wait for the record).

#include "LinkFixture.h"

#include "common/AppState.h"
#include "link/DiveListText.h"
#include "platform/CommPort.h"
#include "platform/Grid.h"
#include "platform/Helpers.h"
#include "platform/RawTextBox.h"
#include "settings/SettingsRecordFile.h"
#include "settings/SettingsWindow.h"
#include "support/Fixture.h"

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace marlune;
using marlune::sim::InstrumentSim;
using marlune::test::LinkCase;
using marlune::test::readFile;
using marlune::test::testData;

namespace {

const QColor kYellow(255, 255, 0);

const QStringList kSoundDives = {
    testData(QStringLiteral("dives/sound-dive.txt")),
    testData(QStringLiteral("dives/sound-dive-2.txt")),
    testData(QStringLiteral("dives/sound-dive-3.txt")),
};

// "col=value" pairs for the cells a block writes; other cells stay unwritten.
QStringList cellsOf(const DiveListCells &cells)
{
    QStringList out;
    for (int c = 0; c < DiveGridColumns; ++c) {
        if (cells.cells[c])
            out << QStringLiteral("%1=%2").arg(c).arg(*cells.cells[c]);
    }
    return out;
}

QStringList gridRow(const Grid *grid, int row)
{
    QStringList out;
    for (int c = 0; c < grid->cols(); ++c)
        out << grid->textMatrix(row, c);
    return out;
}

bool yellow(const Grid *grid, int row, int column)
{
    return grid->cellBackColor(row, column) == kYellow;
}

// A keyword line as the instrument lays it out: keyword, five blanks, a comma, a blank.
QByteArray line(const char *keyword, const QByteArray &value)
{
    return QByteArray(keyword) + "     , " + value + "\r\n";
}

} // namespace

class TestDiveList : public QObject {
    Q_OBJECT
private slots:
    void readsTheReply_data();
    void readsTheReply();
    void blocksAndValuesBeforeTheFirst();
    void followUpByVersion_data();
    void followUpByVersion();
    void lastRecordFile();
    void settingsRecordMessages();
    void rowWithoutStartCodeIsNeverMarked();

    void refreshFillsTheGridAndMarksStoredDives();
    void refreshAsksWithHWithoutV3();
    void refreshWritesMAlone();
    void waitForTheRecordEnds();
    void listWhileIdleWatchingIsAddedBelow();
    void dateColumnsShowTheirTextsWhole();
    void headingStaysInSightOfALongList();
};

void TestDiveList::readsTheReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("cells");

    const QByteArray head = "ver=V3.1\r\n";
    QTest::newRow("interval 10") << head + "Recint=10\r\n" << QStringList{"0=Dive1", "5=10"};
    QTest::newRow("interval CR after 5 characters")
        << head + "Recint=12345\r\n" << QStringList{"0=Dive1"};
    QTest::newRow("start of 12 digits")
        << head + line("Start", "123456789012")
        << QStringList{"0=Dive1", "1=123456789012", "2=Mar/10/5904 00:30:12"};
    QTest::newRow("start of 13 digits") << head + line("Start", "1234567890123") << QStringList{"0=Dive1"};
    QTest::newRow("finish 2707 s after the start")
        << head + line("Start", "995278354") + line("Finish", "995281061")
        << QStringList{"0=Dive1", "1=995278354", "2=Jul/15/2023 10:12:34", "3=Jul/15/2023 10:57:41", "4=45:7"};
    QTest::newRow("finish 3600 s after the start")
        << head + line("Start", "1016359200") + line("Finish", "1016362800")
        << QStringList{"0=Dive1", "1=1016359200", "2=Mar/15/2024 10:00:00", "3=Mar/15/2024 11:00:00", "4=60:0"};
    // The minutes are a 32-bit whole number; a duration beyond them leaves the cell empty.
    QTest::newRow("most minutes")
        << head + line("Start", "0") + line("Finish", "128849018879")
        << QStringList{"0=Dive1", "1=0", "2=Dec/31/1991 00:00:00", "3=Jan/22/6075 02:07:59",
                       "4=2147483647:59"};
    QTest::newRow("one second more: no duration")
        << head + line("Start", "0") + line("Finish", "128849018880")
        << QStringList{"0=Dive1", "1=0", "2=Dec/31/1991 00:00:00", "3=Jan/22/6075 02:08:00"};
    QTest::newRow("depth keeps points and letters, the counts keep digits")
        << head + line("MaxD", "12.3") + line("Status", "1a2") + line("OTU", "2.7")
               + line("Descend prob", "x3")
        << QStringList{"0=Dive1", "6=12.3", "7=12", "8=27", "9=3"};
    QTest::newRow("trailing blanks removed")
        << head + line("HPCylinder", "2345  ") + line("DAtmos", "1013 ")
        << QStringList{"0=Dive1", "10=2345", "11=1013"};
    QTest::newRow("DStack and DUsage take no column")
        << head + line("DStack", "120") + line("DUsage", "35") << QStringList{"0=Dive1"};
    QTest::newRow("keyword inside other text")
        << head + "xxOTU     , 27\r\n" << QStringList{"0=Dive1", "8=27"};
    // The character after a keyword line's CR is passed over; after "Recint=" it is read.
    QTest::newRow("character after the interval's CR is read")
        << QByteArray("ver=1\r\nRecint=10\rver=2\r\n") << QStringList{"0=Dive1", "5=10"};
}

void TestDiveList::readsTheReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, cells);
    const DiveListParse parse = parseDiveList(reply + "End");
    QVERIFY(!parse.rows.isEmpty());
    QCOMPARE(cellsOf(parse.rows.first()), cells);
}

void TestDiveList::blocksAndValuesBeforeTheFirst()
{
    // Values before the first "ver" land in the row selected before the parse; a block
    // without "ver" adds to the row before; a keyword line's CR followed directly by "ver"
    // loses the "v" it passes over.
    const QByteArray reply = line("OTU", "9") + "ver=A\r\n" + line("MaxD", "10")
        + line("MaxD", "11") + "ver=B\r\n" + line("Status", "2") + "Start     , 5\rver=C\r\n"
        + line("OTU", "4") + "End";
    const DiveListParse parse = parseDiveList(reply);
    QCOMPARE(cellsOf(parse.beforeFirstBlock), QStringList{"8=9"});
    QCOMPARE(parse.rows.size(), 2);
    QCOMPARE(cellsOf(parse.rows.at(0)), QStringList({"0=Dive1", "6=11"}));
    QCOMPARE(cellsOf(parse.rows.at(1)),
             QStringList({"0=Dive2", "1=5", "2=Dec/31/1991 00:00:05", "7=2", "8=4"}));
    QCOMPARE(parse.rows.at(0).dstack, std::nullopt);
}

void TestDiveList::followUpByVersion_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("followUp");
    QTest::newRow("V3. inside") << QByteArray("ver=V3.1") << QByteArray("N");
    QTest::newRow("lower case") << QByteArray("ver=v3.14") << QByteArray("N");
    QTest::newRow("V3. at the first character only") << QByteArray("V3.1 ver=V2.4") << QByteArray("H");
    QTest::newRow("no V3.") << QByteArray("ver=V2.40 QK3") << QByteArray("H");
}

void TestDiveList::followUpByVersion()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, followUp);
    QCOMPARE(followUpCommand(text), followUp);
}

void TestDiveList::lastRecordFile()
{
    // The default record when the text received is short: 255 bytes, read back whole.
    const QByteArray defaults = lastRecordFileBytes(QStringLiteral("A079 Y"));
    QCOMPARE(defaults.size(), 255);
    QVERIFY(defaults.startsWith(QByteArray(28, ' ') + "A079 000 0400 0 B079"));
    QVERIFY(defaults.endsWith("X1 Y\x1b\r\n\r\n"));
    RecordReadBack back = readRecordBack(defaults);
    QVERIFY(!back.badEnd);
    QCOMPARE(back.text.size(), 227);
    QVERIFY(back.text.endsWith(QStringLiteral("X1 Y1 Z\x1b\x1b")));

    // A received text of more than 100 characters is stored as it came.
    const QString received = QStringLiteral("QK3  ") + QString::fromLatin1(InstrumentSim::defaultSettingsRecord());
    QCOMPARE(lastRecordFileBytes(received), QByteArray(14, ' ') + received.toLatin1() + "\r\n");

    // The 222nd character from the "A" is not "Y"; a record that ends early.
    QByteArray bad = defaults;
    bad.replace("X1 Y", "X1 Q");
    back = readRecordBack(bad);
    QVERIFY(back.badEnd);
    QVERIFY(back.wrongLength());
    back = readRecordBack(QByteArray(14, ' ') + "A079 000");
    QVERIFY(!back.badEnd);
    QCOMPARE(back.text, QStringLiteral("A079 000\x1b"));
}

void TestDiveList::settingsRecordMessages()
{
    test::ProgramFolder folder;
    SettingsWindow &settings = form<SettingsWindow>();
    int source = 1;

    // A record whose closing "Y" is missing: both of the window's messages.
    QByteArray bad = InstrumentSim::defaultSettingsRecord();
    bad.replace("X1 Y", "X1 Q");
    settings.Text8[1]->setText(QString::fromLatin1(bad));
    folder.dialogs().expectBox(QStringLiteral("Bad File. Choose new file!"));
    folder.dialogs().expectBox(QStringLiteral("Bad file. Choose new file."));
    settings.mnuopensource(source);
    QCOMPARE(folder.dialogs().pending(), 0);

    // A record file that cannot be written stops the procedure with its error message.
    QVERIFY(QFile::remove(folder.file(QStringLiteral("gdatalastrec.mit"))));
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("gdatalastrec.mit")));
    app().GasData = QStringLiteral("unchanged");
    folder.dialogs().expectBox(QStringLiteral("Error in file gdatalastrec.mit"));
    settings.mnuopensource(source);
    QCOMPARE(folder.dialogs().boxes.size(), 3);
    QCOMPARE(app().GasData, QStringLiteral("unchanged"));
}

void TestDiveList::rowWithoutStartCodeIsNeverMarked()
{
    LinkCase c;
    LinkWindow &w = c.load();
    // A stored dive whose start code is empty, and one with a real code.
    app().openDiveLog();
    app().db().execute(QStringLiteral("INSERT INTO main (DiveID, Startcode) VALUES ('D0000001', '')"));
    app().db().execute(QStringLiteral("INSERT INTO main (DiveID, Startcode) VALUES ('D0000002', '140000000')"));
    w.InitDiveGrid();
    w.Mgrid->setRows(3);
    w.Mgrid->setTextMatrix(1, 0, QStringLiteral("Dive1"));
    w.Mgrid->setTextMatrix(2, 0, QStringLiteral("Dive2"));
    w.Mgrid->setTextMatrix(2, 1, QStringLiteral(" 140000000 "));
    w.MarkDivesInDatabase();
    QCOMPARE(w.Mgrid->cols(), 12);
    for (int col = 1; col < w.Mgrid->cols(); ++col) {
        QVERIFY(!yellow(w.Mgrid, 1, col));
        QVERIFY(yellow(w.Mgrid, 2, col));
    }
}

void TestDiveList::refreshFillsTheGridAndMarksStoredDives()
{
    LinkCase c;
    InstrumentSim &instrument = c.instrument(5, [](InstrumentSim &i) { i.setDives(kSoundDives); });
    LinkWindow &w = c.load();
    // The second dive is stored already.
    app().db().execute(QStringLiteral("INSERT INTO main (DiveID, Startcode) VALUES (?, ?)"),
                       {QStringLiteral("D0000001"), QStringLiteral("995360405")});
    QVERIFY(c.findInstrument(5));
    QVERIFY(c.connect());
    instrument.setPresenceInterval(0);
    QVERIFY(c.settle());
    instrument.clearLog();

    w.cmdstore_Click();
    QVERIFY(QTest::qWaitFor([&] { return instrument.commands().contains("M"); }, 3000));
    QVERIFY(w.Timer2->isActive());
    QVERIFY(c.waitForReceived("End"));
    w.Timer2_Timer();

    QCOMPARE(w.Mgrid->rows(), 4);
    QCOMPARE(w.Mgrid->cols(), 12);
    QCOMPARE(gridRow(w.Mgrid, 0),
             QStringList({"Dive No", "Start Code", "Start Date", "End Date", "Duration", "Interval",
                          "MaxDepth", "Status", "OTU", "DecendProb", "HPCylinder", "DAtmos"}));
    QCOMPARE(gridRow(w.Mgrid, 1),
             QStringList({"Dive1", "995278354", "Jul/15/2023 10:12:34", "Jul/15/2023 11:03:51", "51:17",
                          "10", "45.1", "0", "27", "0", "2345", "1013"}));
    QCOMPARE(gridRow(w.Mgrid, 2),
             QStringList({"Dive2", "995360405", "Jul/16/2023 09:00:05", "Jul/16/2023 09:42:05", "42:0",
                          "10", "18.4", "0", "4", "0", "1980", "1013"}));
    QCOMPARE(gridRow(w.Mgrid, 3),
             QStringList({"Dive3", "995371200", "Jul/16/2023 12:00:00", "Jul/16/2023 12:48:23", "48:23",
                          "5", "31", "0", "15", "0", "2210", "1013"}));
    for (int r = 0; r < 4; ++r) {
        QVERIFY(!yellow(w.Mgrid, r, 0));
        for (int col = 1; col < 12; ++col)
            QCOMPARE(yellow(w.Mgrid, r, col), r == 2);
    }
    QCOMPARE(w.Mgrid->rowHeight(2), 300);

    // The list carries "V3.": the record is asked for with "N".
    QVERIFY(QTest::qWaitFor([&] { return instrument.commands().contains("N"); }, 3000));
    QVERIFY(w.Timer2->isActive());
    QVERIFY(c.waitForReceived("Y1 Z\x1b"));
    const QString received = QString::fromLatin1(w.ReceiveBuffer);
    QCOMPARE(received, QStringLiteral("QK3  ") + QString::fromLatin1(instrument.settingsRecord()));
    app().LinkConnected = 1;
    w.Timer2_Timer();

    // Handed over: the data box, the settings window's Text8, gdatalastrec.mit, GasData.
    QVERIFY(!w.Timer2->isActive());
    QCOMPARE(w.Text7->text(), received);
    SettingsWindow &settings = form<SettingsWindow>();
    QVERIFY(!settings.isVisible());
    QCOMPARE(settings.Text8[1]->text(), received);
    QCOMPARE(readFile(c.folder().file(QStringLiteral("gdatalastrec.mit"))),
             QByteArray(14, ' ') + received.toLatin1() + "\r\n");
    const QString readBack = QString::fromLatin1(instrument.settingsRecord().left(222))
        + QStringLiteral("1 Z\x1b\x1b");
    QCOMPARE(settings.Text8[0]->text(), readBack);
    // The record is applied to the window: its active gases, and GasData holds the gas part
    // that the units step rebuilt from the gas table.
    QVERIFY(settings.Check1[1]->isChecked());
    QVERIFY(settings.Check1[5]->isChecked());
    QVERIFY(!settings.Check1[0]->isChecked());
    QCOMPARE(app().GasData, settings.GasPart);
    // Then the recording interval is asked for.
    QVERIFY(w.Option1[1]->isChecked());
    QVERIFY(QTest::qWaitFor([&] { return instrument.commands().contains("R"); }, 3000));
    QVERIFY(c.folder().dialogs().unexpected.isEmpty());
}

void TestDiveList::refreshAsksWithHWithoutV3()
{
    LinkCase c;
    LinkWindow &w = c.refreshed(6, {testData(QStringLiteral("link/dive-v2.txt"))});
    QCOMPARE(gridRow(w.Mgrid, 1),
             QStringList({"Dive1", "1016400000", "Mar/15/2024 21:20:00", "Mar/15/2024 22:20:00", "60:0",
                          "20", "12.3", "1", "3", "0", "180", "1009"}));
    QCOMPARE(w.Mgrid->rows(), 2);
    QVERIFY(!yellow(w.Mgrid, 1, 1));
    // refreshed() cleared the instrument's log after the sequence; ask once more.
    InstrumentSim &instrument = c.instrument(6);
    w.cmdstore_Click();
    QVERIFY(c.runRefresh());
    QCOMPARE(instrument.commands().mid(0, 2), QList<QByteArray>({"M", "H"}));
}

void TestDiveList::refreshWritesMAlone()
{
    LinkCase c;
    LinkWindow &w = c.refreshed(7, kSoundDives);
    InstrumentSim &instrument = c.instrument(7);
    // The last configuration was Interval Send, whose value and suffix stay in the fields.
    w.Option1[2]->setChecked(true);
    w.ConfigureCommand();
    QCOMPARE(w.Text9->text(), QStringLiteral("005"));
    instrument.clearLog();
    w.cmdstore_Click();
    QVERIFY(c.waitForReceived("End"));
    QCOMPARE(instrument.receivedBytes(), QByteArray("M"));
    QVERIFY(w.Option1[3]->isChecked());
}

void TestDiveList::waitForTheRecordEnds()
{
    LinkCase c;
    LinkWindow &w = c.refreshed(8, kSoundDives);
    InstrumentSim &instrument = c.instrument(8);
    w.cmdstore_Click();
    QVERIFY(c.waitForReceived("End"));
    // The instrument falls silent before the follow-up: no record comes.
    instrument.setSilent(true);
    qint64 now = 0;
    w.ClockMsecs = [&now] { return now; };
    w.Timer2_Timer();
    QVERIFY(w.Timer2->isActive());
    w.Timer2_Timer();
    QVERIFY(w.refreshSequence.awaitingRecord());
    now = RefreshSequence::SettingsRecordWaitMsecs - 1;
    w.Timer2_Timer();
    QVERIFY(w.Timer2->isActive());
    now = RefreshSequence::SettingsRecordWaitMsecs;
    w.Timer2_Timer();
    // The sequence is over: a later reply holding "End" (a dive) is no longer watched for.
    QVERIFY(!w.Timer2->isActive());
    QVERIFY(!w.refreshSequence.awaitingRecord());
}

void TestDiveList::listWhileIdleWatchingIsAddedBelow()
{
    LinkCase c;
    LinkWindow &w = c.refreshed(9, {testData(QStringLiteral("link/dive-v2.txt"))});
    InstrumentSim &instrument = c.instrument(9);
    // Timer2 watches again (as from the window's loading): a list that comes without a
    // refresh is added below the rows there, numbered from Dive1 again.
    w.Timer2->start();
    w.Text3->setText(QStringLiteral("M"));
    w.SendCommandString();
    QVERIFY(c.waitForReceived("End"));
    w.Timer2_Timer();
    QCOMPARE(w.Mgrid->rows(), 3);
    QCOMPARE(w.Mgrid->textMatrix(2, 0), QStringLiteral("Dive1"));
    QCOMPARE(w.Mgrid->textMatrix(2, 1), QStringLiteral("1016400000"));
    QVERIFY(QTest::qWaitFor([&] { return instrument.commands().contains("H"); }, 3000));
}

void TestDiveList::headingStaysInSightOfALongList()
{
    // The list fills row by row, each new row current and scrolled into sight: the headings
    // stay above it, whole, the dive names beside it.
    LinkCase c;
    LinkWindow &w = c.load();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.InitDiveGrid();
    QByteArray reply;
    for (int i = 0; i < 40; ++i)
        reply += "ver=V3.1\r\n" + line("Start", QByteArray::number(995278354 + i * 86400))
                 + line("Finish", QByteArray::number(995281061 + i * 86400));
    w.Text4->setText(QString::fromLatin1(reply + "End"));
    w.ParseDiveList();
    QCoreApplication::processEvents();
    Grid *grid = w.Mgrid;
    QCOMPARE(grid->rows(), 41);
    QVERIFY(grid->topRow() > 1);
    const QRect last = grid->cellRect(40, 2);
    QVERIFY(grid->viewport()->geometry().contains(last));
    for (int col : {0, 2, 3}) {
        const QRect heading = grid->cellRect(0, col);
        QVERIFY2(grid->rect().contains(heading), qPrintable(grid->textMatrix(0, col)));
        QCOMPARE(heading.height(), twipsToPixels(grid->rowHeight(0)));
        QVERIFY(heading.bottom() < grid->viewport()->y());
    }
    QCOMPARE(grid->childAt(grid->cellRect(0, 2).center()), grid->horizontalHeader()->viewport());
    // Dive 40's name stands on its row, left of its start date.
    const QRect name = grid->cellRect(40, 0);
    QCOMPARE(name.top(), last.top());
    QVERIFY(name.right() < last.left());
    QCOMPARE(grid->childAt(name.center()), grid->verticalHeader()->viewport());
}

void TestDiveList::dateColumnsShowTheirTextsWhole()
{
    LinkCase c;
    LinkWindow &w = c.load();
    // At a large desktop font a date text is far wider than 1800 twips.
    QFont font = w.Mgrid->font();
    font.setPointSize(20);
    w.Mgrid->setFont(font);
    w.InitDiveGrid();
    w.Text4->setText(QString::fromLatin1("ver=V3.1\r\n" + line("Start", "995278354") + line("Finish", "995281061")
                                         + "ver=V3.1\r\n" + line("Start", "1016359200") + "End"));
    w.ParseDiveList();
    QCOMPARE(w.Mgrid->rows(), 3);
    QCOMPARE(w.Mgrid->textMatrix(2, 2), QStringLiteral("Mar/15/2024 10:00:00"));
    const QFontMetrics metrics(font);
    for (int col : {2, 3}) {
        for (int r = 0; r < w.Mgrid->rows(); ++r) {
            const QString text = w.Mgrid->textMatrix(r, col);
            QVERIFY2(w.Mgrid->columnWidth(col) > metrics.horizontalAdvance(text), qPrintable(text));
        }
    }
    // The start code stays hidden.
    QCOMPARE(w.Mgrid->colWidth(1), 0);
    QVERIFY(!w.Mgrid->colVisible(1));
}

QTEST_MAIN(TestDiveList)
#include "tst_divelist.moc"
