// The setup screen against the simulated instrument: the items that ask only while the link
// shows a command, data or a connection, "Get Readings" and its wait, readings pushed while a
// requested one is awaited, the readings panel of the settings window, and the advanced and
// debug views.

#include "LinkFixture.h"

#include "common/AppState.h"
#include "link/LiveReadings.h"
#include "platform/Controls.h"
#include "platform/Helpers.h"
#include "platform/RawTextBox.h"
#include "settings/SettingsWindow.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace marlune;
using marlune::sim::InstrumentSim;
using marlune::test::LinkCase;

namespace {

LinkWindow &connected(LinkCase &c, int port)
{
    InstrumentSim &instrument = c.instrument(port);
    LinkWindow &w = c.load();
    if (!c.findInstrument(port) || !c.connect())
        qFatal("no instrument on port %d", port);
    instrument.setPresenceInterval(0);
    if (!c.settle())
        qFatal("the instrument on port %d did not settle", port);
    instrument.clearLog();
    w.ReceiveBuffer.clear();
    w.Text4->setText(QString());
    return w;
}

// The captions of the settings window's readings panel.
QStringList panelCaptions()
{
    QStringList texts;
    for (QLabel *label : form<SettingsWindow>().Label16)
        texts << label->text();
    return texts;
}

// The panel the instrument's reading line gives from the window's first layout.
QStringList expectedCaptions(const QByteArray &line)
{
    ReadingsPanel panel = designReadingsPanel(true);
    parseReadings(QString::fromLatin1(line), true, panel);
    return QStringList(panel.text.begin(), panel.text.end());
}

} // namespace

class TestSetupScreen : public QObject {
    Q_OBJECT
private slots:
    void itemsAskOnlyWhileLinked_data();
    void itemsAskOnlyWhileLinked();
    void picturesOfTheItems();
    void getReadingsFillsTheSettingsPanel();
    void pushedReadingWhileOneIsAwaited();
    void pushedReadingsKeepTheLinkConnected();
    void advancedFieldsTwice();
    void debugViews();
};

void TestSetupScreen::itemsAskOnlyWhileLinked_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("linkConnected");
    QTest::addColumn<QByteArray>("sent");
    for (const int item : {1, 11}) {
        const QByteArray letter = item == 1 ? "R" : "J";
        const auto row = [item](const char *name) -> QTestData & {
            return QTest::addRow("item %d, %s", item, name);
        };
        row("command sent") << item << "Command Sent.." << 0 << letter;
        row("data updated") << item << "Data Updated" << 0 << letter;
        row("connected") << item << "Connected" << 1 << letter;
        row("not connected") << item << "Not Connected" << 0 << QByteArray();
        row("saving") << item << "Saving.." << 0 << QByteArray();
        row("caption Connected without the link") << item << "Connected" << 0 << QByteArray();
        row("lower-case command") << item << "command sent" << 0 << QByteArray();
        row("Command without its blank") << item << "Commands" << 0 << QByteArray();
    }
}

void TestSetupScreen::itemsAskOnlyWhileLinked()
{
    QFETCH(int, item);
    QFETCH(QString, status);
    QFETCH(int, linkConnected);
    QFETCH(QByteArray, sent);
    LinkCase c;
    LinkWindow &w = connected(c, 3);
    InstrumentSim &instrument = c.instrument(3);
    w.setStatus(status);
    app().LinkConnected = linkConnected;
    w.ReplyParsed = 1;
    w.Label19_Click(item);
    QVERIFY(c.settle());
    QCOMPARE(instrument.receivedBytes(), sent);
    // Selected and configured either way, the send button hidden, the reply awaited anew.
    QVERIFY(w.Option1[item]->isChecked());
    QCOMPARE(w.Text3->text(), QString::fromLatin1(item == 1 ? "R" : "J"));
    QVERIFY(!shown(w.Command2));
    QVERIFY(!shown(w.Shape1));
    QCOMPARE(w.ReplyParsed, 0);
    // Only "Get Readings" starts the wait for a reading, also when nothing went out.
    QCOMPARE(w.Timer6->isActive(), item == 11);
}

// An item's picture copies the interval box into the console's value box first; the picture
// beside the items is the screen-saver item.
void TestSetupScreen::picturesOfTheItems()
{
    LinkCase c;
    LinkWindow &w = connected(c, 6);
    InstrumentSim &instrument = c.instrument(6);
    w.Text16[0]->setText(QStringLiteral("45"));
    w.Text9->setText(QStringLiteral("7"));
    w.Picture14_Click(2);
    QCOMPARE(w.Text9->text(), QStringLiteral("45"));
    QVERIFY(w.Option1[2]->isChecked());
    QVERIFY(c.settle());
    QCOMPARE(instrument.receivedBytes(), QByteArray("S45F\r\n"));

    c.folder().dialogs().expectFile(QString());
    w.Image1_Click();
    QVERIFY(w.Option1[0]->isChecked());
    QCOMPARE(c.folder().dialogs().pending(), 0);
    QCOMPARE(c.folder().dialogs().fileDialogs.last().filter,
             QStringLiteral("BMPText Files (*.bmt)|*.bmt|All Files (*.*)|*.*"));
    QVERIFY(shown(w.Command2));
    QVERIFY(shown(w.Shape1));
}

void TestSetupScreen::getReadingsFillsTheSettingsPanel()
{
    LinkCase c;
    LinkWindow &w = connected(c, 4);
    InstrumentSim &instrument = c.instrument(4);
    QVERIFY(!isLoaded<SettingsWindow>());
    w.setStatus(QStringLiteral("Connected"));
    app().LinkConnected = 1;
    w.Label19_Click(11);
    QVERIFY(w.Timer6->isActive());
    QVERIFY(c.waitForReceived("\r\n"));
    QVERIFY(c.settle());
    QCOMPARE(instrument.commands(), QList<QByteArray>{"J"});
    const QByteArray line = w.ReceiveBuffer;
    QVERIFY(line.startsWith("R0000,"));

    w.Timer6_Timer();
    QVERIFY(!w.Timer6->isActive());
    // The settings window is loaded for it, not shown.
    QVERIFY(isLoaded<SettingsWindow>());
    SettingsWindow &settings = form<SettingsWindow>();
    c.holdTimers();
    QVERIFY(!settings.isVisible());
    QCOMPARE(panelCaptions(), expectedCaptions(line));
    QCOMPARE(settings.Label16[0]->text(), QStringLiteral("12.00"));
    QCOMPARE(settings.Label16[11]->text(), QStringLiteral("200"));
    QCOMPARE(settings.Label16[19]->text(), QStringLiteral("12"));
    QVERIFY(!settings.Label16[0]->isHidden());
    QVERIFY(settings.Label16[1]->isHidden());
    QVERIFY(settings.Label16[30]->isHidden());
    QCOMPARE(w.AFLabel3->text(), QStringLiteral("Status Update"));
    QCOMPARE(settings.Label7->text(), QStringLiteral("Status Update"));
    QCOMPARE(backColor(settings.Label7), rgb(0, 255, 255));
    QCOMPARE(settings.widthTwips(), SettingsWindow::ReadingsWidth);
    // The reply stays in the receive buffer.
    QCOMPARE(w.ReceiveBuffer, line);
}

void TestSetupScreen::pushedReadingWhileOneIsAwaited()
{
    LinkCase c;
    LinkWindow &w = connected(c, 5);
    InstrumentSim &instrument = c.instrument(5);
    w.setStatus(QStringLiteral("Not Connected"));
    app().LinkConnected = 0;
    w.Label19_Click(11);
    QVERIFY(w.Timer6->isActive());

    instrument.pushReadings();
    QVERIFY(c.waitForReceived("\r\n"));
    QVERIFY(c.settle());
    const QByteArray pushed = w.ReceiveBuffer;
    QVERIFY(pushed.startsWith("R-001,"));
    // What the link monitor copies into the receive view.
    w.Text4->setText(QString::fromLatin1(pushed));
    w.Timer7_Timer();
    QCOMPARE(w.Text4->text(), QString::fromLatin1(pushed));
    w.Timer6_Timer();
    QVERIFY(w.Timer6->isActive());
    QVERIFY(!isLoaded<SettingsWindow>());
    QVERIFY(w.AFLabel3->text() != QLatin1String("Status Update"));

    // Once nothing is awaited, the pushed reading is shown and the received text emptied.
    w.Timer6->stop();
    w.Timer7_Timer();
    QVERIFY(isLoaded<SettingsWindow>());
    c.holdTimers();
    QCOMPARE(panelCaptions(), expectedCaptions(pushed));
    QCOMPARE(w.AFLabel3->text(), QStringLiteral("Status Update"));
    QCOMPARE(w.Text4->text(), QString());
    QVERIFY(w.ReceiveBuffer.isEmpty());
}

// An instrument pushing its readings one after another, as `--push-readings` does: before each
// reading the link's monitor finds the presence marker and reads "Connected"; the reading then
// shows in the panel as "Status Update" and empties the received text, and the next marker
// brings "Connected" back before the next reading, however soon it is pushed.
void TestSetupScreen::pushedReadingsKeepTheLinkConnected()
{
    LinkCase c;
    c.instrument(6);
    LinkWindow &w = c.load();
    QVERIFY(c.findInstrument(6));
    QVERIFY(c.connect());
    InstrumentSim &instrument = c.instrument(6);
    for (int round = 0; round < 3; ++round) {
        instrument.pushReadings();
        QVERIFY(c.waitForReceived("\r\n"));
        QVERIFY(c.settle());
        const QByteArray received = w.ReceiveBuffer;
        const QByteArray reading = received.mid(received.indexOf("R-001"));
        QVERIFY(reading.startsWith("R-001,"));
        w.Timer1_Timer();
        QVERIFY2(w.AFLabel3->text() == QLatin1String("Connected"),
                 qPrintable(QStringLiteral("reading %1: %2 with \"%3\"")
                                .arg(round + 1)
                                .arg(w.AFLabel3->text(), QString::fromLatin1(received.left(20)))));
        w.Timer7_Timer();
        // The settings window the reading loaded keeps its tick to the test.
        c.holdTimers();
        QCOMPARE(w.AFLabel3->text(), QStringLiteral("Status Update"));
        QCOMPARE(panelCaptions(), expectedCaptions(reading));
        QVERIFY(w.ReceiveBuffer.isEmpty());
    }
}

void TestSetupScreen::advancedFieldsTwice()
{
    LinkCase c;
    LinkWindow &w = c.load();
    const QList<QWidget *> ten = {w.Option1[9], w.Text6, w.Text9, w.Text3, w.TextResponse,
                                  w.Command5, w.Text4, w.Text7, w.Command2, w.Shape1};
    const QList<QWidget *> fileFields = {w.Text5, w.AFLabel4, w.AFLabel2};
    w.mnuAdvancedOption->setChecked(true);
    for (QWidget *field : ten + fileFields)
        field->show();

    w.mnuAdvancedOption_Click();
    QVERIFY(!w.mnuAdvancedOption->isChecked());
    for (QWidget *field : ten + fileFields)
        QVERIFY2(!shown(field), qPrintable(field->objectName()));

    w.mnuAdvancedOption_Click();
    QVERIFY(w.mnuAdvancedOption->isChecked());
    for (QWidget *field : ten)
        QVERIFY2(shown(field), qPrintable(field->objectName()));
    for (QWidget *field : fileFields)
        QVERIFY2(!shown(field), qPrintable(field->objectName()));
}

void TestSetupScreen::debugViews()
{
    LinkCase c;
    LinkWindow &w = c.load();
    const int left = twipsToPixels(2955);
    w.mnuTips->setChecked(true);
    w.infotext->show();
    w.move(left + 40, w.y());
    const QSize size = w.size();

    w.mnuDetOn_Click();
    QVERIFY(shown(w.Text4));
    QVERIFY(shown(w.Text7));
    QVERIFY(w.mnuDetOn->isChecked());
    QVERIFY(!w.mnuDetOff->isChecked());
    QCOMPARE(w.x(), left);

    w.move(left + 40, w.y());
    w.mnuDetOff_Click();
    QVERIFY(!shown(w.Text4));
    QVERIFY(!shown(w.Text7));
    QVERIFY(!shown(w.infotext));
    QVERIFY(w.mnuDetOff->isChecked());
    QVERIFY(!w.mnuDetOn->isChecked());
    QVERIFY(!w.mnuTips->isChecked());
    QCOMPARE(w.x(), left);
    QCOMPARE(w.size(), size);
}

QTEST_MAIN(TestSetupScreen)
#include "tst_setupscreen.moc"
