// The settings window against the simulated instrument through the real link window: the
// upload frame on the pseudo-terminal, the instrument keeping the record, and a fetch bringing
// it back into the window, with a first gas that is not air.

#include "InstrumentSim.h"
#include "link/LinkFixture.h"
#include "common/AppState.h"
#include "link/RawTextBox.h"
#include "settings/GasRecord.h"
#include "settings/SettingsWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using namespace marlune;
using marlune::sim::InstrumentSim;
using marlune::test::LinkCase;

namespace {

const char kEsc = 27;

GasRecord nitroxRecord()
{
    GasRecord r;
    r.gases[0] = GasEntry{68, 0, 330, true};     // 32 %
    r.gases[3] = GasEntry{47, 35, 670, true};    // 18/35
    r.startGas = 0;
    r.backlight = 2;
    r.cns = 100;
    r.closedCircuit = 1;
    return r;
}

} // namespace

class TestSettingsLink : public QObject {
    Q_OBJECT
private slots:
    void uploadThenFetchRoundTrips();
};

void TestSettingsLink::uploadThenFetchRoundTrips()
{
    LinkCase c;
    InstrumentSim &instrument = c.instrument(4);
    LinkWindow &link = c.load();
    QVERIFY(c.findInstrument(4));
    QVERIFY(c.connect());
    instrument.setPresenceInterval(0);
    QVERIFY(c.settle());
    instrument.clearLog();
    app().DisplayUnits = QStringLiteral("metre");
    app().ProductType = QStringLiteral("QK3");
    app().LinkConnected = 1;

    SettingsWindow &w = form<SettingsWindow>();
    c.holdTimers();
    const QString record = encodeGasRecord(nitroxRecord());
    w.Text7->setText(record);
    w.Command1_Click();

    // One frame: "G", three blanks, the record with its ESC, one more ESC, ESC, CR, LF.
    const QByteArray frame = "G   " + record.toLatin1() + kEsc + kEsc + "\r\n";
    QCOMPARE(frame.size(), 234);
    QVERIFY(QTest::qWaitFor([&] { return instrument.receivedBytes().size() >= frame.size(); }, 3000));
    QVERIFY(QTest::qWaitFor([&] { return instrument.settled(); }, 3000));
    QCOMPARE(instrument.receivedBytes(), frame);
    QCOMPARE(link.Text7->text(), record + QChar(kEsc));
    QVERIFY(c.waitForReceived("+=+"));
    QCOMPARE(instrument.settingsRecord(), record.toLatin1());

    // The fetch brings it back into the window.
    w.Text1[0]->setText(QStringLiteral("21"));
    w.Picture1_Click();
    QVERIFY(c.runRefresh());
    QCOMPARE(w.Text8[0]->text(), record.left(222) + QStringLiteral("1 Z") + QChar(kEsc) + QChar(kEsc));
    QCOMPARE(w.Text1[0]->text(), QStringLiteral("32"));
    QCOMPARE(w.Text1[3]->text(), QStringLiteral("18"));
    QCOMPARE(w.Text2[3]->text(), QStringLiteral("35"));
    QVERIFY(w.Check1[0]->isChecked());
    QVERIFY(w.Check1[3]->isChecked());
    QVERIFY(!w.Check1[1]->isChecked());
    QCOMPARE(w.List1[0]->currentIndex(), 2);
    QCOMPARE(w.List1[4]->currentIndex(), 2);
    QVERIFY(w.Check2[3]->isChecked());
    QVERIFY(c.folder().dialogs().unexpected.isEmpty());
}

QTEST_MAIN(TestSettingsLink)
#include "tst_settingslink.moc"
