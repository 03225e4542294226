// The settings window: the reactions of its boxes, checks, options, sliders and step buttons,
// the rules of each instrument type, its loading from gdatalast.mit and the settings kept over
// a close and reload, a refused profile, and the upload's checks and messages against a link
// that records what it was asked.

#include "common/AppState.h"
#include "platform/Controls.h"
#include "platform/Helpers.h"
#include "settings/GasCalc.h"
#include "settings/GasRecord.h"
#include "settings/SettingsLink.h"
#include "settings/SettingsRecordFile.h"
#include "settings/SettingsWindow.h"
#include "support/Fixture.h"
#include "support/ModalScript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace marlune;
using marlune::test::PlantedLink;
using marlune::test::ProgramFolder;
using marlune::test::readFile;

namespace {

// The ESC character (code 27) as a one-character string, ready to be joined to record text.
const QString Esc = QString(QChar(27));
// The message the window shows when it refuses a typed figure.
const QString NumbersOnly = QStringLiteral("Enter numbers only!");
// The message shown when fewer gases are active than the VARR product type needs.
const QString VarrowenRule = QStringLiteral("Varrowen must have one Dil and one OCB selected");

// A link window stand-in that records what the settings window asks of it.
struct FakeLink : SettingsLink {
    // Returned as the link's status caption. The tick looks for a type only when this reads
    // "Connected".
    QString caption = QStringLiteral("Not Connected");
    // Returned as the link's received text, where the tick looks for a type name.
    QString received;
    // While true, the tick asks no type questions, as noQuestionsWhileTheRefreshRuns checks.
    bool refreshing = false;
    bool portOpen = true;
    QString dataBox;
    // Every action asked of the link, in the order asked.
    QStringList calls;
    // A copy of app().GasData made when a send succeeds, so tests see what the window put there
    // before sending.
    QString sentGasData;

    QString statusCaption() override { return caption; }
    QColor statusColour() override { return Qt::green; }
    QString receivedText() override { return received; }
    bool refreshRunning() override { return refreshing; }
    void setDataBox(const QString &text) override { dataBox = text; }
    void show() override { calls << QStringLiteral("show"); }
    void dooptioncheck() override { calls << QStringLiteral("dooptioncheck"); }
    // With the port closed, nothing is copied and false is returned, which the window reports as
    // "port closed".
    bool send_data() override
    {
        calls << QStringLiteral("send_data");
        if (portOpen)
            sentGasData = app().GasData;
        return portOpen;
    }
    void cmdstore_Click() override { calls << QStringLiteral("cmdstore"); }
};

// A case: a fresh program folder, metric units, the fake link installed.
struct WindowCase {
    ProgramFolder folder;
    FakeLink *link = nullptr;
    WindowCase()
    {
        app().DisplayUnits = QStringLiteral("metre");
        auto fake = std::make_unique<FakeLink>();
        link = fake.get();
        installSettingsLink(std::move(fake));
    }
    // Windows are unloaded before the link is removed, because closing the settings window still
    // writes to the link, as closingHandsOverTheGasPart shows.
    ~WindowCase()
    {
        WindowRegistry::instance().unloadAll();
        installSettingsLink(nullptr);
    }
    // Stops Timer5 so the window's tick runs only when a test calls Timer5_Timer itself; a timed
    // tick could change the window in the middle of a test.
    SettingsWindow &window()
    {
        SettingsWindow &w = form<SettingsWindow>();
        w.Timer5->stop();
        return w;
    }
    // The text of every message box shown so far, in order.
    QStringList texts()
    {
        QStringList t;
        for (const MsgBoxRequest &b : folder.dialogs().boxes)
            t << b.text;
        return t;
    }
};

// Converts the widget's background with bgrFromColor, the form the GasBox colour constants are
// compared in.
unsigned int colourOf(const QWidget *w)
{
    return bgrFromColor(backColor(w));
}

// A record with every setting away from the window's design values.
GasRecord savedRecord()
{
    // Each gas is "079 000" with MOD "0560", and only gases 0 and 2 are active, so loading it must
    // change the activity of the design gases.
    GasRecord r;
    for (int i = 0; i < GasCount; ++i)
        r.gases[i] = GasEntry{79, 0, 560, i == 0 || i == 2};
    // Shown as it stands in Label14.
    r.clock = 1234567890;
    r.startGas = 2;
    r.backlight = 3;
    r.lastStop = 1;
    r.hudHi = 1;
    r.setPoint = 125;
    r.silent = 1;
    r.bigGraphics = 1;
    r.units = 1;
    r.cns = 110;
    r.safety = 44;
    r.screenSaver = 90;
    r.homeTimeout = 60;
    r.closedCircuit = 1;
    return r;
}

} // namespace

class TestSettingsWindow : public QObject {
    Q_OBJECT
private slots:
    void loadingShowsDesignGasesWithTheirMods();
    void oxygenOverTheRestClearsHelium();
    void heliumColour();
    void oxygenAboveHundredIsHeld();
    void refusedEntries_data();
    void refusedEntries();
    void clearingABoxShowsNothing_data();
    void clearingABoxShowsNothing();
    void pastedNegativeModStaysRed();
    void modWithinTheLongRange_data();
    void modWithinTheLongRange();
    void setPointBeyondTheLongRangeLeavesItsField();
    void ppo2Box_data();
    void ppo2Box();
    void maxPpo2Box_data();
    void maxPpo2Box();
    void stepButtons_data();
    void stepButtons();
    void typedFigureThenArrow_data();
    void typedFigureThenArrow();
    void gasStepsActOnTheGasShown();
    void slidersWriteTheGasShown();
    void unitsMenusRecomputeAndSwitchTheLists();
    void varrowenKeepsTwoGasesActive();
    void varrowenRuleShowsOnceWhileTheTickRuns();
    void otherTypesSetNoMinimum();
    void typeFromTheLinkText_data();
    void typeFromTheLinkText();
    void typeQuestions_data();
    void typeQuestions();
    void noQuestionsWhileTheRefreshRuns();
    void zemoRules();
    void varrowenTickRule();
    void loadingAppliesTheSavedSettings();
    void clickedCheckBoxesWriteOneAndZero_data();
    void clickedCheckBoxesWriteOneAndZero();
    void recordTicksCheckBoxesWhole_data();
    void recordTicksCheckBoxesWhole();
    void settingsSurviveCloseAndReload();
    void freshProgramKeepsItsSettings();
    void closingHandsOverTheGasPart();
    void refusedProfileAppliesNothing();
    void openedProfileFillsTheWindow();
    void upload_data();
    void upload();
    void testButtonRestoresTheRecord();
    void fetchRunsTheLinkRefresh();
    void zeroOxygenEndsTheRecomputation();
    void saveProfile();
    void programFilesReplaceAPlantedLink_data();
    void programFilesReplaceAPlantedLink();
    void profileOfAMegabyteOfAIsRefused();
    void savedProfileGetsItsExtension();
    void viewWidthsAndExit();
};

// A fresh window with no files shows the design gases, with MODs and PPO2 worked out at a maximum
// PPO2 of 1.4 in metres.
void TestSettingsWindow::loadingShowsDesignGasesWithTheirMods()
{
    WindowCase c;
    SettingsWindow &w = c.window();
    // Air, 99 %, 80 %, 50 % ... at 1.4 bar in metres.
    QCOMPARE(w.Text3[0]->text(), QStringLiteral("56"));
    // Air at the rounded MOD of 56 m gives a PPO2 slightly under 1.4.
    QCOMPARE(w.Text4[0]->text(), QStringLiteral("1.39"));
    QCOMPARE(w.Text3[3]->text(), QStringLiteral("18"));
    QCOMPARE(w.Text4[3]->text(), QStringLiteral("1.40"));
    QCOMPARE(w.Text3[7]->text(), QStringLiteral("67"));
    QCOMPARE(w.lblEan[7]->text(), QStringLiteral("35"));
    QCOMPARE(w.Label4->text(), QStringLiteral("MODm"));
    QVERIFY(w.mnuMeters->isChecked());
    QCOMPARE(w.widthTwips(), SettingsWindow::NormalWidth);
    // Only gas 0 is active: the other rows' boxes are disabled.
    QVERIFY(w.Text1[0]->isEnabled());
    QVERIFY(!w.Text1[1]->isEnabled());
    QVERIFY(c.texts().isEmpty());
}

// Oxygen plus helium may not go over 100: 80 + 30 > 100, so the helium is set to 0 and loses its
// helium colour.
void TestSettingsWindow::oxygenOverTheRestClearsHelium()
{
    WindowCase c;
    SettingsWindow &w = c.window();
    w.Text2[7]->setText(QStringLiteral("30"));
    w.Text1[7]->setText(QStringLiteral("80"));
    QCOMPARE(w.Text2[7]->text(), QStringLiteral("0"));
    QCOMPARE(colourOf(w.Text2[7]), GasBoxNormalColour);
    // Editing a box of gas 7 makes gas 7 the current gas.
    QCOMPARE(w.CurrentGas, 7);
    QVERIFY(c.texts().isEmpty());
}

void TestSettingsWindow::heliumColour()
{
    WindowCase c;
    SettingsWindow &w = c.window();
    w.Text2[0]->setText(QStringLiteral("25"));
    QCOMPARE(colourOf(w.Text2[0]), GasBoxHeliumColour);
    w.Text2[0]->setText(QStringLiteral("0"));
    QCOMPARE(colourOf(w.Text2[0]), GasBoxNormalColour);
    // Helium over the oxygen's rest is refused by writing 0.
    w.Text2[0]->setText(QStringLiteral("85"));
    QCOMPARE(w.Text2[0]->text(), QStringLiteral("0"));
}

// An oxygen figure above 100 is written back as 100, and the helium goes to 0.
void TestSettingsWindow::oxygenAboveHundredIsHeld()
{
    WindowCase c;
    SettingsWindow &w = c.window();
    w.Text1[8]->setText(QStringLiteral("120"));
    QCOMPARE(w.Text1[8]->text(), QStringLiteral("100"));
    QCOMPARE(w.Text2[8]->text(), QStringLiteral("0"));
    w.BuildGasRecord();
    // A typed O2 leaves the MOD as it was (90 m for the design 14 %).
    QCOMPARE(w.GasPart.mid(8 * 16, 16), QStringLiteral("I000 000 0900 0 "));
}

// Each row types into the O2 (1), He (2) or MOD (3) box of gas 4; every entry must be refused with
// NumbersOnly.
void TestSettingsWindow::refusedEntries_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::newRow("O2 minus") << 1 << "-";
    QTest::newRow("O2 letter") << 1 << "x";
    QTest::newRow("O2 pasted negative") << 1 << "-5";
    QTest::newRow("He minus") << 2 << "-";
    QTest::newRow("He letter") << 2 << "a";
    QTest::newRow("He pasted negative") << 2 << "-10";
    QTest::newRow("MOD minus") << 3 << "-";
    QTest::newRow("MOD letter") << 3 << "m";
}

void TestSettingsWindow::refusedEntries()
{
    QFETCH(int, box);
    QFETCH(QString, typed);
    WindowCase c;
    SettingsWindow &w = c.window();
    QLineEdit *edit = box == 1 ? w.Text1[4] : box == 2 ? w.Text2[4] : w.Text3[4];
    // The expected box is registered before the edit that shows it.
    c.folder.dialogs().expectBox(NumbersOnly);
    edit->setText(typed);
    // A refused entry is replaced by "0".
    QCOMPARE(edit->text(), QStringLiteral("0"));
    QCOMPARE(c.texts(), QStringList{NumbersOnly});
}

void TestSettingsWindow::clearingABoxShowsNothing_data()
{
    QTest::addColumn<int>("box");
    QTest::newRow("O2") << 1;
    QTest::newRow("He") << 2;
    QTest::newRow("MOD") << 3;
}

// An empty box is allowed: it stays empty and no message is shown.
void TestSettingsWindow::clearingABoxShowsNothing()
{
    QFETCH(int, box);
    WindowCase c;
    SettingsWindow &w = c.window();
    QLineEdit *edit = box == 1 ? w.Text1[4] : box == 2 ? w.Text2[4] : w.Text3[4];
    edit->clear();
    QCOMPARE(edit->text(), QString());
    QVERIFY(c.texts().isEmpty());
}

// A negative MOD that is pasted in is kept as typed but marked red in both the MOD and PPO2 boxes,
// without a message.
void TestSettingsWindow::pastedNegativeModStaysRed()
{
    WindowCase c;
    SettingsWindow &w = c.window();
    w.Text3[4]->setText(QStringLiteral("-5"));
    QCOMPARE(w.Text3[4]->text(), QStringLiteral("-5"));
    QCOMPARE(colourOf(w.Text3[4]), GasBoxErrorColour);
    QCOMPARE(colourOf(w.Text4[4]), GasBoxErrorColour);
    QVERIFY(c.texts().isEmpty());
    // The record still carries a MOD of four digits.
    w.BuildGasRecord();
    QCOMPARE(w.GasPart.size(), GasPartLength);
    // Gas 4's MOD field starts at 4 × 16 + 9 = 73; the negative MOD is written as 0000, so the gas
    // part keeps its length.
    QCOMPARE(w.GasPart.mid(4 * 16 + 9, 4), QStringLiteral("0000"));
}

// A MOD whose nearest whole number, or whose EAND, lies beyond the 32-bit whole numbers fails
// as a MOD that is no number does; both sides of each bound, typed into gas 4 (40 % O2).
void TestSettingsWindow::modWithinTheLongRange_data()
{
    QTest::addColumn<QString>("o2");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("messages");   // "Enter numbers only!"; the MOD box then holds 0
    QTest::addColumn<QString>("eand");   // refused: that of the MOD 0 left in the box
    QTest::newRow("largest") << "40" << "2147483647" << 0 << "1631000235";
    QTest::newRow("rounds above the largest") << "40" << "2147483647.5" << 1 << "-2";
    QTest::newRow("lowest") << "40" << "-2147483648" << 0 << "-1631000241";
    QTest::newRow("rounds below the lowest") << "40" << "-2147483648.6" << 1 << "-2";
    QTest::newRow("fuzzer: MOD 1e12") << "40" << "1e12" << 1 << "-2";
    QTest::newRow("EAND at the largest") << "0" << "1696512079.8" << 0 << "2147483647";
    // The MOD itself fits: its PPO2 is written first, and the PPO2 box's reaction meets the
    // same EAND and refuses it too (twice, as its own format rewrite runs it again).
    QTest::newRow("EAND one above") << "0" << "1696512080" << 3 << "2";
}

void TestSettingsWindow::modWithinTheLongRange()
{
    QFETCH(QString, o2);
    QFETCH(QString, typed);
    QFETCH(int, messages);
    QFETCH(QString, eand);
    WindowCase c;
    SettingsWindow &w = c.window();
    w.Text1[4]->setText(o2);
    QVERIFY(c.texts().isEmpty());
    // One expected box for each message the row counts.
    for (int k = 0; k < messages; ++k)
        c.folder.dialogs().expectBox(NumbersOnly);
    w.Text3[4]->setText(typed);
    // An accepted MOD stays as typed; a refused one is replaced by "0".
    QCOMPARE(w.Text3[4]->text(), messages == 0 ? typed : QStringLiteral("0"));
    QCOMPARE(c.texts(), QStringList(messages, NumbersOnly));
    // For a refused MOD the EAND shown is the one for the 0 now in the box.
    QCOMPARE(w.lblEan[4]->text(), eand);
    // The record's MOD field keeps its four digits.
    w.BuildGasRecord();
    QCOMPARE(w.GasPart.size(), GasPartLength);
}

// The fuzzer's set point 1e30 typed into the shown window: the tick leaves the P field as it
// was and the record keeps its length.
void TestSettingsWindow::setPointBeyondTheLongRangeLeavesItsField()
{
    WindowCase c;
    SettingsWindow &w = c.window();
    // The window is shown before ticking, like the other tests that read the record the tick
    // writes to Text7.
    w.show();
    w.Timer5_Timer();
    const QString before = w.Text7->text();
    // After the tick Text7 holds a full record.
    QCOMPARE(before.size(), GasRecordLength);
    // The search starts after the gas part so that it finds the P settings field.
    const int p = before.indexOf(QLatin1Char('P'), GasPartLength);
    QVERIFY(p > 0);
    // All text is selected first so the typed characters replace it.
    w.sptext->selectAll();
    QTest::keyClicks(w.sptext, QStringLiteral("1e30"));
    QCOMPARE(w.sptext->text(), QStringLiteral("1e30"));
    w.Timer5_Timer();
    QCOMPARE(w.Text7->text().size(), GasRecordLength);
    QCOMPARE(w.Text7->text().mid(p, 4), before.mid(p, 4));
    // A set point that fits is written again.
    w.sptext->setText(QStringLiteral("1.25"));
    w.Timer5_Timer();
    // 1.25 is written as P125, the point dropped.
    QCOMPARE(w.Text7->text().mid(p, 4), QStringLiteral("P125"));
    QVERIFY(c.texts().isEmpty());
}

// A typed PPO2 is shown with two decimals and without a leading zero (".90"). At 2 or above the
// PPO2 and MOD boxes turn red. An empty or non-numeric entry brings NumbersOnly and ".00".
void TestSettingsWindow::ppo2Box_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<unsigned int>("colour");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("1.4") << "1.4" << "1.40" << GasBoxNormalColour << QStringList{};
    QTest::newRow("1.376") << "1.376" << "1.38" << GasBoxNormalColour << QStringList{};
    QTest::newRow("0.9") << "0.9" << ".90" << GasBoxNormalColour << QStringList{};
    QTest::newRow("2.1") << "2.1" << "2.10" << GasBoxErrorColour << QStringList{};
    QTest::newRow("2") << "2" << "2.00" << GasBoxErrorColour << QStringList{};
    QTest::newRow("cleared") << "" << ".00" << GasBoxNormalColour << QStringList{NumbersOnly};
    QTest::newRow("letters") << "abc" << ".00" << GasBoxNormalColour << QStringList{NumbersOnly};
}

void TestSettingsWindow::ppo2Box()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(unsigned int, colour);
    QFETCH(QStringList, messages);
    WindowCase c;
    SettingsWindow &w = c.window();
    for (const QString &m : messages)
        c.folder.dialogs().expectBox(m);
    w.Text4[2]->setText(typed);
    QCOMPARE(w.Text4[2]->text(), shown);
    QCOMPARE(colourOf(w.Text4[2]), colour);
    QCOMPARE(colourOf(w.Text3[2]), colour);
    QCOMPARE(c.texts(), messages);
    // A typed PPO2 changes no MOD.
    QCOMPARE(w.Text3[2]->text(), QStringLiteral("7"));
}

// Text5 is the maximum PPO2. A value at or above 2.5, below zero or not a number is refused with a
// message and MaxPPO2 stays 1.4. An accepted value recomputes the MODs: gas 3 goes from 18 to 22
// at 1.6 and to 30 at 2.0.
void TestSettingsWindow::maxPpo2Box_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("mod3");
    QTest::addColumn<QString>("ppo23");
    QTest::addColumn<unsigned int>("colour3");
    QTest::newRow("2.5 refused") << "2.5" << true << "18" << "1.40" << GasBoxNormalColour;
    QTest::newRow("negative refused") << "-0.1" << true << "18" << "1.40" << GasBoxNormalColour;
    QTest::newRow("letters refused") << "x" << true << "18" << "1.40" << GasBoxNormalColour;
    QTest::newRow("2.0 accepted, red") << "2.0" << false << "30" << "2.00" << GasBoxErrorColour;
    QTest::newRow("1.6") << "1.6" << false << "22" << "1.60" << GasBoxNormalColour;
}

void TestSettingsWindow::maxPpo2Box()
{
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    QFETCH(QString, mod3);
    QFETCH(QString, ppo23);
    QFETCH(unsigned int, colour3);
    WindowCase c;
    SettingsWindow &w = c.window();
    const QString message = QStringLiteral("enter number less than 2.0");
    if (refused)
        c.folder.dialogs().expectBox(message);
    w.Text5->setText(typed);
    // Text5 keeps the typed text even when it is refused.
    QCOMPARE(w.Text5->text(), typed);
    QCOMPARE(w.Text3[3]->text(), mod3);
    QCOMPARE(w.Text4[3]->text(), ppo23);
    QCOMPARE(colourOf(w.Text3[3]), colour3);
    QCOMPARE(c.texts(), refused ? QStringList{message} : QStringList{});
    // A refused value leaves MaxPPO2 at its default of 1.4.
    QCOMPARE(w.MaxPPO2, refused ? 1.4 : typed.toDouble());
}

// Index 0 is the set point, stepping 0.05 within 0.40 to 1.60. Index 1 (screen saver) and index 2
// (home) step 30 within 0 to 300 and show three digits. A figure out of range is stepped and then
// held at the nearer end: 500 down gives 470 and then 300, and −20 up gives 10.
void TestSettingsWindow::stepButtons_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("set point up") << 0 << true << "1.40" << "1.45";
    QTest::newRow("set point up to 1.60") << 0 << true << "1.58" << "1.60";
    QTest::newRow("set point up held") << 0 << true << "1.60" << "1.60";
    QTest::newRow("set point down") << 0 << false << "1.40" << "1.35";
    QTest::newRow("set point down to 0.40") << 0 << false << "0.42" << "0.40";
    QTest::newRow("screen saver up") << 1 << true << "120" << "150";
    QTest::newRow("screen saver up to 300") << 1 << true << "280" << "300";
    QTest::newRow("screen saver down to 000") << 1 << false << "20" << "000";
    QTest::newRow("home up to 300") << 2 << true << "290" << "300";
    QTest::newRow("home down") << 2 << false << "60" << "30";
    QTest::newRow("home down to 000") << 2 << false << "10" << "000";
    // Typed figures far outside the box: the arrows bring them within 0 to 300, never wrapped.
    QTest::newRow("screen saver 1e10 up") << 1 << true << "1e10" << "300";
    QTest::newRow("screen saver 1e10 down") << 1 << false << "1e10" << "300";
    QTest::newRow("screen saver int max up") << 1 << true << "2147483647" << "300";
    QTest::newRow("screen saver int max down") << 1 << false << "2147483647" << "300";
    QTest::newRow("home int min down") << 2 << false << "-2147483648" << "000";
    QTest::newRow("home int min up") << 2 << true << "-2147483648" << "000";
    QTest::newRow("home int64 max up") << 2 << true << "9223372036854775807" << "300";
    QTest::newRow("home 1e300 down") << 2 << false << "1e300" << "300";
    QTest::newRow("home -1e300 up") << 2 << true << "-1e300" << "000";
    QTest::newRow("home 500 down to 300") << 2 << false << "500" << "300";
    QTest::newRow("home 330 down") << 2 << false << "330" << "300";
    // "1e400" does not fit in a double, so the button leaves the box as it is.
    QTest::newRow("home beyond a double does nothing") << 2 << true << "1e400" << "1e400";
    QTest::newRow("home -20 up") << 2 << true << "-20" << "10";
}

void TestSettingsWindow::stepButtons()
{
    QFETCH(int, index);
    QFETCH(bool, up);
    QFETCH(QString, before);
    QFETCH(QString, after);
    WindowCase c;
    SettingsWindow &w = c.window();
    // The index picks the box; Command3 holds the up buttons and Command4 the down buttons, with
    // the same index.
    QLineEdit *box = index == 0 ? w.sptext : index == 1 ? w.ScreenSaveText : w.HomeText;
    box->setText(before);
    (up ? w.Command3 : w.Command4)[index]->click();
    QCOMPARE(box->text(), after);
}

// A figure typed into the shown window's screen saver and home boxes, then the arrow button
// pressed with the mouse and, focused, with the space bar: the box keeps within its range.
void TestSettingsWindow::typedFigureThenArrow_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("up");
    QTest::addColumn<QString>("down");
    QTest::newRow("screen saver 1e10") << 1 << "1e10" << "300" << "270";
    QTest::newRow("screen saver int max") << 1 << "2147483647" << "300" << "270";
    QTest::newRow("home 1e10") << 2 << "1e10" << "300" << "270";
    QTest::newRow("home int max") << 2 << "2147483647" << "300" << "270";
    QTest::newRow("home int min") << 2 << "-2147483648" << "000" << "000";
}

void TestSettingsWindow::typedFigureThenArrow()
{
    QFETCH(int, index);
    QFETCH(QString, typed);
    QFETCH(QString, up);
    QFETCH(QString, down);
    WindowCase c;
    SettingsWindow &w = c.window();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QLineEdit *box = index == 1 ? w.ScreenSaveText : w.HomeText;
    // The click gives the box focus so the typed keys go into it.
    QTest::mouseClick(box, Qt::LeftButton);
    box->selectAll();
    QTest::keyClicks(box, typed);
    QCOMPARE(box->text(), typed);
    QTest::mouseClick(w.Command3[index], Qt::LeftButton);
    QCOMPARE(box->text(), up);
    // Typed again, then the down arrow focused and pressed with the space bar.
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, typed);
    w.Command4[index]->setFocus();
    QTest::keyClick(w.Command4[index], Qt::Key_Space);
    // The first press holds the out-of-range figure at the nearer end of the range; only the
    // second press steps 30 from there, giving 270 from 300.
    QCOMPARE(box->text(), up == "300" ? QString("300") : QString("000"));
    QTest::keyClick(w.Command4[index], Qt::Key_Space);
    QCOMPARE(box->text(), down);
    QVERIFY(c.texts().isEmpty());
}

// The O2 and He step buttons act on the gas in the detail panel. Gas 0 does not change; for other
// gases the steps go through the same checks as typing.
void TestSettingsWindow::gasStepsActOnTheGasShown()
{
    WindowCase c;
    SettingsWindow &w = c.window();
    // Gas 0 in the panel: the O2 and He steps do nothing.
    w.ShowGasDetail(0);
    w.Command3[3]->click();
    w.Command3[4]->click();
    QCOMPARE(w.Text1[0]->text(), QStringLiteral("21"));
    QCOMPARE(w.Text2[0]->text(), QStringLiteral("0"));
    // Gas 3 (50 %): up twice, He up, then O2 over the rest clears the He.
    w.ShowGasDetail(3);
    w.Command3[3]->click();
    QCOMPARE(w.Text1[3]->text(), QStringLiteral("51"));
    w.Command3[4]->click();
    QCOMPARE(w.Text2[3]->text(), QStringLiteral("1"));
    // From 1, one step down gives 0; the next would give −1, which is refused with NumbersOnly and
    // "0".
    w.Command4[4]->click();
    c.folder.dialogs().expectBox(NumbersOnly);
    w.Command4[4]->click();
    // A He of -1 is refused.
    QCOMPARE(w.Text2[3]->text(), QStringLiteral("0"));
    QCOMPARE(c.texts(), QStringList{NumbersOnly});
    // Held at 100 going up.
    c.folder.dialogs().boxes.clear();
    w.Text1[3]->setText(QStringLiteral("100"));
    w.Command3[3]->click();
    QCOMPARE(w.Text1[3]->text(), QStringLiteral("100"));
}

// Slider1[0] and Slider1[1] show the panel gas's O2 and He. The bars are 24 twips high per
// percent, and the helium bar sits on the same bottom line as Shape7[1].
void TestSettingsWindow::slidersWriteTheGasShown()
{
    WindowCase c;
    SettingsWindow &w = c.window();
    w.ShowGasDetail(7);
    QCOMPARE(w.Slider1[0]->value(), 18);
    QCOMPARE(w.Slider1[1]->value(), 35);
    QCOMPARE(w.Shape7[0]->height(), twipsToPixels(18 * 24));
    QCOMPARE(w.Shape7[2]->height(), twipsToPixels(35 * 24));
    QCOMPARE(w.Shape7[2]->geometry().bottom(), w.Shape7[1]->geometry().bottom());
    w.Slider1[1]->setValue(40);
    QCOMPARE(w.Text2[7]->text(), QStringLiteral("40"));
    // Moving the helium slider writes the He box, and the EAND is worked out again with the new
    // helium.
    QCOMPARE(w.lblEan[7]->text(), QString::number(*equivalentAirDepth(18, 40, 67, GasCalcContext{})));
    // Gas 0 too.
    w.ShowGasDetail(0);
    w.Slider1[0]->setValue(32);
    QCOMPARE(w.Text1[0]->text(), QStringLiteral("32"));
    // The graph label spells "GAS" and the gas number one character per line.
    QCOMPARE(w.lblgasgraph->text(), QStringLiteral("G\nA\nS\n0"));
}

// The units menus work the MODs out again from each gas and the maximum PPO2 rather than
// converting the shown figure: a typed 20 m becomes 108 ft, not 66 ft, and 33 m when switched
// back. They also swap the metric and imperial lists and labels.
void TestSettingsWindow::unitsMenusRecomputeAndSwitchTheLists()
{
    WindowCase c;
    SettingsWindow &w = c.window();
    w.Text3[6]->setText(QStringLiteral("20"));
    w.mnuFeet_Click();
    QCOMPARE(app().DisplayUnits, QStringLiteral("Feet"));
    QCOMPARE(w.Label4->text(), QStringLiteral("MODft"));
    QCOMPARE(w.Text3[0]->text(), QStringLiteral("181"));
    QCOMPARE(w.Text3[6]->text(), QStringLiteral("108"));
    QVERIFY(!w.List1[2]->isVisibleTo(&w));
    QVERIFY(w.List1[3]->isVisibleTo(&w));
    QVERIFY(w.Label16[1]->isVisibleTo(&w));
    QVERIFY(!w.Label16[0]->isVisibleTo(&w));
    w.mnuMeters_Click();
    QCOMPARE(w.Text3[6]->text(), QStringLiteral("33"));
    QVERIFY(w.List1[2]->isVisibleTo(&w));
    QVERIFY(!w.Label16[1]->isVisibleTo(&w));
}

// For this type, a check that would leave one gas active is refused: the message shows and the box
// is ticked again.
void TestSettingsWindow::varrowenKeepsTwoGasesActive()
{
    WindowCase c;
    SettingsWindow &w = c.window();
    app().ProductType = QStringLiteral("VARR");
    w.Check1[1]->setChecked(true);
    QVERIFY(c.texts().isEmpty());
    c.folder.dialogs().expectBox(VarrowenRule);
    w.Check1[1]->setChecked(false);
    QCOMPARE(c.texts(), QStringList{VarrowenRule});
    QVERIFY(w.Check1[0]->isChecked());
    QVERIFY(w.Check1[1]->isChecked());
    QVERIFY(w.Text1[1]->isEnabled());
}

// Qt's own box runs a loop in which the window's one-second tick goes on; the tick finds the same
// single active gas under the box and must not say so a second time.
void TestSettingsWindow::varrowenRuleShowsOnceWhileTheTickRuns()
{
    WindowCase c;
    SettingsWindow &w = c.window();
    c.link->caption = QStringLiteral("Connected");
    c.link->received = QStringLiteral("VARR");
    w.Check1[1]->setChecked(true);
    w.Timer5_Timer();   // the type is found; two gases are active: nothing to say
    QCOMPARE(app().ProductType, QStringLiteral("VARR"));
    QVERIFY(c.texts().isEmpty());
    w.show();
    // Real Qt message boxes are used, so each runs its own event loop, in which the test's timers
    // still fire.
    c.folder.dialogs().showRealBoxes();

    // Under the first box the tick runs once, as its timer does; every box is closed with OK
    // once that tick is over.
    QMessageBox *first = nullptr;
    bool ticked = false;
    // With interval 0 the watch timer fires on every pass of the box's loop and looks for the
    // active modal box.
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, &w, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (!first) {
            first = box;
            // The tick runs once, deferred, inside the first box's loop, as the real timer would
            // while the box is open.
            QTimer::singleShot(0, &w, [&] {
                w.Timer5_Timer();
                ticked = true;
            });
            return;
        }
        // The first box stays open until the tick has run.
        if (box == first && !ticked)
            return;
        // Any other box is closed at once, so an extra message cannot block the test but still
        // counts in texts().
        box->button(QMessageBox::Ok)->click();
    });
    watch.start();
    // This call returns only when every box it opened has been closed.
    w.Check1[1]->setChecked(false);
    watch.stop();

    QVERIFY(ticked);
    QCOMPARE(c.texts(), QStringList{VarrowenRule});
    QVERIFY(w.Check1[0]->isChecked());
    QVERIFY(w.Check1[1]->isChecked());
    QVERIFY(w.Text1[1]->isEnabled());
}

// For other product types no minimum applies: gas 0 can be made inactive, and its boxes are
// disabled.
void TestSettingsWindow::otherTypesSetNoMinimum()
{
    WindowCase c;
    SettingsWindow &w = c.window();
    app().ProductType = QStringLiteral("QK3");
    w.Check1[1]->setChecked(true);
    w.Check1[0]->setChecked(false);
    QVERIFY(!w.Check1[0]->isChecked());
    QVERIFY(w.Check1[1]->isChecked());
    QVERIFY(!w.Text1[0]->isEnabled());
    QVERIFY(c.texts().isEmpty());
}

// Each row gives the received text, the ProductType expected after one tick and the name shown in
// Label22. Names are matched with case, so lower-case text matches nothing and the type answered
// before stays.
void TestSettingsWindow::typeFromTheLinkText_data()
{
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("label");
    QTest::newRow("QK3") << "xxQK3yy" << "QK3" << "QK";
    QTest::newRow("2010 alone") << "V2010" << "QKX" << "QKx";
    QTest::newRow("QK3 and ZEMO") << "QK3 ZEMO" << "ZEMO" << "Zemo Gas Mode";
    QTest::newRow("VARR") << "VARR" << "VARR" << "Varrowen";
    QTest::newRow("case matters") << "qk3 varr" << "CORVA" << "Corvanthe";
}

void TestSettingsWindow::typeFromTheLinkText()
{
    QFETCH(QString, received);
    QFETCH(QString, type);
    QFETCH(QString, label);
    WindowCase c;
    SettingsWindow &w = c.window();
    app().ProductType = QStringLiteral("CORVA");   // a type answered before
    c.link->caption = QStringLiteral("Connected");
    c.link->received = received;
    c.link->refreshing = true;
    // With this type and only gas 0 active, the tick also shows the rule message.
    if (type == QLatin1String("VARR"))
        c.folder.dialogs().expectBox(VarrowenRule);
    w.Timer5_Timer();
    QCOMPARE(app().ProductType, type);
    QCOMPARE(w.Label22->text(), label);
    QCOMPARE(w.Label7->text(), QStringLiteral("Connected"));
}

// yesAt is the question answered Yes (1 to 3); 0 answers every question No, which leaves the QK3
// type.
void TestSettingsWindow::typeQuestions_data()
{
    QTest::addColumn<int>("yesAt");   // 0: all No
    QTest::addColumn<QString>("type");
    QTest::newRow("Varrowen") << 1 << "VARR";
    QTest::newRow("Zemo") << 2 << "ZEMO";
    QTest::newRow("Corvanthe") << 3 << "CORVA";
    QTest::newRow("three No") << 0 << "QK3";
}

void TestSettingsWindow::typeQuestions()
{
    QFETCH(int, yesAt);
    QFETCH(QString, type);
    WindowCase c;
    SettingsWindow &w = c.window();
    c.link->caption = QStringLiteral("Connected");
    const QStringList questions{QStringLiteral("Are you connecting to a Varrowen LSS?"),
                                QStringLiteral("Are you connecting to a Zemo or Tarn mode QK"),
                                QStringLiteral("Are you connecting to an Corvanthe")};
    // Questions stop at the first Yes, so only that many are asked.
    const int asked = yesAt == 0 ? 3 : yesAt;
    for (int q = 0; q < asked; ++q)
        c.folder.dialogs().expectBox(questions[q], q + 1 == yesAt ? MsgAnswer::Yes : MsgAnswer::No);
    w.Timer5_Timer();
    QCOMPARE(app().ProductType, type);
    QCOMPARE(c.texts(), questions.mid(0, asked));
    for (const MsgBoxRequest &b : c.folder.dialogs().boxes)
        QCOMPARE(b.title, QStringLiteral("Product Type"));
    // Answered: no more questions on the next tick.
    c.folder.dialogs().boxes.clear();
    if (type == QLatin1String("VARR"))
        c.folder.dialogs().expectBox(VarrowenRule);
    w.Timer5_Timer();
    QCOMPARE(c.texts(), type == QLatin1String("VARR") ? QStringList{VarrowenRule} : QStringList{});
}

// With the refresh running, the tick asks nothing and the type keeps its start value "OTHER".
void TestSettingsWindow::noQuestionsWhileTheRefreshRuns()
{
    WindowCase c;
    SettingsWindow &w = c.window();
    c.link->caption = QStringLiteral("Connected");
    c.link->refreshing = true;
    w.Timer5_Timer();
    QCOMPARE(app().ProductType, QStringLiteral("OTHER"));
    // "Data Updated" is no connection: no detection either.
    c.link->refreshing = false;
    c.link->caption = QStringLiteral("Data Updated");
    c.link->received = QStringLiteral("QK3");
    w.Timer5_Timer();
    QCOMPARE(app().ProductType, QStringLiteral("OTHER"));
    QCOMPARE(w.Label7->text(), QStringLiteral("Data Updated"));
    QVERIFY(c.texts().isEmpty());
}

// For this type, only gases 0 to 3 keep their check and option boxes enabled.
void TestSettingsWindow::zemoRules()
{
    WindowCase c;
    SettingsWindow &w = c.window();
    w.Check1[6]->setChecked(true);
    c.link->caption = QStringLiteral("Connected");
    c.link->received = QStringLiteral("ZEMO");
    w.Timer5_Timer();
    for (int i = 0; i < GasCount; ++i) {
        QCOMPARE(w.Check1[i]->isEnabled(), i < 4);
        QCOMPARE(w.Option1[i]->isEnabled(), i < 4);
    }
    // An active gas above 3 stays active.
    QVERIFY(w.Check1[6]->isChecked());
}

// When the tick finds only gas 0 active, it shows the message and makes gas 5 active. The gas
// labels become DIL and OCB names, and gas 5's option box is disabled.
void TestSettingsWindow::varrowenTickRule()
{
    WindowCase c;
    SettingsWindow &w = c.window();
    c.link->caption = QStringLiteral("Connected");
    c.link->received = QStringLiteral("VARR");
    // Only gas 0 active: the message, then gas 5 is made active.
    c.folder.dialogs().expectBox(VarrowenRule);
    w.Timer5_Timer();
    QCOMPARE(c.texts(), QStringList{VarrowenRule});
    QVERIFY(w.Check1[5]->isChecked());
    QVERIFY(w.Text1[5]->isEnabled());
    QCOMPARE(w.Label1[0]->text(), QStringLiteral("DIL 0"));
    QCOMPARE(w.Label1[7]->text(), QStringLiteral("OCB 7"));
    QVERIFY(w.Option1[4]->isEnabled());
    QVERIFY(!w.Option1[5]->isEnabled());
    // Two active now: no message.
    c.folder.dialogs().boxes.clear();
    w.Timer5_Timer();
    QVERIFY(c.texts().isEmpty());
}

// The window reads gdatalast.mit when it loads and applies its settings: the starting gas picks
// Option1, the list fields set List1 indexes, the flags set Check2 boxes, and screen saver and
// home are shown with three digits.
void TestSettingsWindow::loadingAppliesTheSavedSettings()
{
    WindowCase c;
    QVERIFY(test::writeFile(c.folder.file(QStringLiteral("gdatalast.mit")),
                            lastGasFileBytes(encodeGasRecord(savedRecord()))));
    SettingsWindow &w = c.window();
    QVERIFY(c.texts().isEmpty());
    QCOMPARE(w.Text7->text(), encodeGasRecord(savedRecord()));
    QCOMPARE(w.Label14->text(), QStringLiteral("1234567890"));
    QVERIFY(w.Option1[2]->isChecked());
    QCOMPARE(w.List1[0]->currentIndex(), 3);
    // The last stop sets both List1[2] and List1[3], the metric and imperial lists.
    QCOMPARE(w.List1[2]->currentIndex(), 1);
    QCOMPARE(w.List1[3]->currentIndex(), 1);
    QVERIFY(w.Check2[1]->isChecked());
    QCOMPARE(w.sptext->text(), QStringLiteral("1.25"));
    QVERIFY(w.Check2[2]->isChecked());
    QVERIFY(w.Check2[0]->isChecked());
    QCOMPARE(w.List1[4]->currentIndex(), 3);
    QCOMPARE(w.List1[5]->currentIndex(), 2);
    QCOMPARE(w.ScreenSaveText->text(), QStringLiteral("090"));
    QCOMPARE(w.HomeText->text(), QStringLiteral("060"));
    QVERIFY(w.Check2[3]->isChecked());
    // The gas table comes from GasData (empty here): the design gases stay.
    QCOMPARE(w.Text1[1]->text(), QStringLiteral("99"));
}

namespace {

// The one-character value of a settings field in a record.
QString fieldValue(const QString &record, QChar letter)
{
    const int at = record.indexOf(letter, GasPartLength);
    return at < 0 ? QString() : record.mid(at + 1, 1);
}

// A click on the box's indicator, as the user gives it.
void clickBox(QCheckBox *box)
{
    const int side = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(side / 2 + 1, box->height() / 2));
}

} // namespace

// Each system settings box ticked and cleared by real clicks in the shown window: its field
// holds "1" and then "0", never Qt's check state 2; X and Y carry the same value.
void TestSettingsWindow::clickedCheckBoxesWriteOneAndZero_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("letters");
    QTest::newRow("Big Graphics") << 0 << "R";
    QTest::newRow("HUD HI") << 1 << "O";
    QTest::newRow("Silent mode") << 2 << "Q";
    QTest::newRow("Closed Circuit") << 3 << "XY";
}

void TestSettingsWindow::clickedCheckBoxesWriteOneAndZero()
{
    QFETCH(int, box);
    QFETCH(QString, letters);
    WindowCase c;
    SettingsWindow &w = c.window();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCheckBox *check = w.Check2[box];
    QVERIFY(check->isVisible());
    // Starts every row from an unticked box, whatever the design value.
    if (check->isChecked())
        clickBox(check);
    QCOMPARE(check->checkState(), Qt::Unchecked);
    for (const bool ticked : {true, false}) {
        clickBox(check);
        QCOMPARE(check->checkState(), ticked ? Qt::Checked : Qt::Unchecked);
        // The tick writes the box states into the record in Text7.
        w.Timer5_Timer();
        QCOMPARE(w.Text7->text().size(), GasRecordLength);
        for (const QChar letter : letters)
            QCOMPARE(fieldValue(w.Text7->text(), letter), ticked ? QStringLiteral("1") : QStringLiteral("0"));
    }
    QVERIFY(c.texts().isEmpty());
}

// A record read at the loading sets the boxes two-state: "1" ticks them whole, not partly;
// the "2" that a ticked box once wrote ticks them too and is written back as "1".
void TestSettingsWindow::recordTicksCheckBoxesWhole_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<Qt::CheckState>("state");
    QTest::addColumn<QString>("written");
    QTest::newRow("0") << 0 << Qt::Unchecked << "0";
    QTest::newRow("1") << 1 << Qt::Checked << "1";
    QTest::newRow("2 of earlier versions") << 2 << Qt::Checked << "1";
}

void TestSettingsWindow::recordTicksCheckBoxesWhole()
{
    QFETCH(int, stored);
    QFETCH(Qt::CheckState, state);
    QFETCH(QString, written);
    WindowCase c;
    GasRecord r = savedRecord();
    // The chained assignment gives all four flags the row's stored value.
    r.hudHi = r.silent = r.bigGraphics = r.closedCircuit = stored;
    QVERIFY(test::writeFile(c.folder.file(QStringLiteral("gdatalast.mit")),
                            lastGasFileBytes(encodeGasRecord(r))));
    SettingsWindow &w = c.window();
    QVERIFY(c.texts().isEmpty());
    // Every Check2 box must be two-state and show the row's state.
    for (QCheckBox *check : w.Check2) {
        QCOMPARE(check->checkState(), state);
        QVERIFY(!check->isTristate());
    }
    w.show();
    w.Timer5_Timer();
    // The tick writes the same value back to the fields of all four boxes; X and Y both follow
    // closed circuit.
    for (const QChar letter : QStringLiteral("OQRXY"))
        QCOMPARE(fieldValue(w.Text7->text(), letter), written);
}

// Settings changed in the window are written to gdatalast.mit when it unloads and read back at the
// next load; the gas rows come back through app().GasData.
void TestSettingsWindow::settingsSurviveCloseAndReload()
{
    WindowCase c;
    {
        SettingsWindow &w = c.window();
        w.show();
        w.List1[0]->setCurrentIndex(4);
        w.List1[4]->setCurrentIndex(6);
        w.List1[5]->setCurrentIndex(1);
        w.List1[2]->setCurrentIndex(2);
        w.Check2[3]->setChecked(true);
        w.sptext->setText(QStringLiteral("1.15"));
        w.ScreenSaveText->setText(QStringLiteral("240"));
        w.HomeText->setText(QStringLiteral("90"));
        w.Text1[3]->setText(QStringLiteral("45"));
        w.Check1[3]->setChecked(true);
        w.Option1[3]->setChecked(true);
        // gdatalast.mit gives no record yet; the loading found none and the refresh needs one.
        w.Text7->setText(encodeGasRecord(GasRecord{}));
        w.Timer5_Timer();
        QCOMPARE(w.Text7->text().size(), GasRecordLength);
        // Unloading writes gdatalast.mit and hands the gas part to GasData.
        unloadForm<SettingsWindow>();
    }
    // 14 + 226 + 2 = 242 bytes: one whole profile.
    QCOMPARE(readFile(c.folder.file(QStringLiteral("gdatalast.mit"))).size(), 242);
    SettingsWindow &w = c.window();
    QVERIFY(c.texts().isEmpty());
    QCOMPARE(w.List1[0]->currentIndex(), 4);
    QCOMPARE(w.List1[1]->currentIndex(), -1);   // the tick sets it from the starting gas
    QCOMPARE(w.List1[4]->currentIndex(), 6);
    QCOMPARE(w.List1[5]->currentIndex(), 1);
    QCOMPARE(w.List1[2]->currentIndex(), 2);
    QVERIFY(w.Check2[3]->isChecked());
    QCOMPARE(w.sptext->text(), QStringLiteral("1.15"));
    QCOMPARE(w.ScreenSaveText->text(), QStringLiteral("240"));
    // The typed "90" comes back with three digits.
    QCOMPARE(w.HomeText->text(), QStringLiteral("090"));
    QVERIFY(w.Option1[3]->isChecked());
    // The gas table came back through GasData.
    QCOMPARE(w.Text1[3]->text(), QStringLiteral("45"));
    QVERIFY(w.Check1[3]->isChecked());
    // The MOD is worked out again for the 45 % gas rather than kept from before.
    QCOMPARE(w.Text3[3]->text(), QStringLiteral("21"));
}

// A program folder as the start-up lays it out: the window starts from the installed record,
// so no list is empty once it shows and what the user sets survives a restart.
void TestSettingsWindow::freshProgramKeepsItsSettings()
{
    WindowCase c;
    {
        SettingsWindow &w = c.window();
        QCOMPARE(w.Text7->text().size(), GasRecordLength);
        w.show();
        w.Timer5_Timer();
        // Every list has a selection once the tick has run, starting from the installed record;
        // the object name tells which list failed.
        for (const QComboBox *list : w.List1)
            QVERIFY2(list->currentIndex() >= 0, qPrintable(list->objectName()));
        QCOMPARE(w.List1[1]->currentText(), QStringLiteral("Air"));
        w.List1[0]->setCurrentIndex(3);
        w.List1[4]->setCurrentIndex(2);
        w.Check2[1]->setChecked(true);
        w.sptext->setText(QStringLiteral("1.30"));
        w.HomeText->setText(QStringLiteral("060"));
        w.Timer5_Timer();
        unloadForm<SettingsWindow>();
    }
    // A new run: nothing of the last one is held but its files.
    app().GasData.clear();
    SettingsWindow &w = c.window();
    QCOMPARE(w.List1[0]->currentIndex(), 3);
    QCOMPARE(w.List1[4]->currentIndex(), 2);
    QVERIFY(w.Check2[1]->isChecked());
    QCOMPARE(w.sptext->text(), QStringLiteral("1.30"));
    QCOMPARE(w.HomeText->text(), QStringLiteral("060"));
    QVERIFY(c.texts().isEmpty());
}

// Closing the window puts the gas part, "K" and ESC into app().GasData, and the record in Text7
// with one more ESC into the link's data box.
void TestSettingsWindow::closingHandsOverTheGasPart()
{
    WindowCase c;
    {
        SettingsWindow &w = c.window();
        w.Text7->setText(encodeGasRecord(GasRecord{}));
        unloadForm<SettingsWindow>();
    }
    QCOMPARE(app().GasData.size(), GasPartLength + 2);
    // The gas part is built from the window's gas rows, not from Text7: gas 1 is the design 99 %
    // (rest 001, MOD 0040), not the default record's gas.
    QVERIFY(app().GasData.startsWith(QStringLiteral("A079 000 0560 1 B001 000 0040 0 ")));
    QVERIFY(app().GasData.endsWith(QStringLiteral("K") + Esc));
    QCOMPARE(c.link->dataBox, encodeGasRecord(GasRecord{}) + Esc);
}

void TestSettingsWindow::refusedProfileAppliesNothing()
{
    WindowCase c;
    SettingsWindow &w = c.window();
    app().GasData = QStringLiteral("before");
    // A record cut short: no "Y" where it belongs.
    const QString cut = encodeGasRecord(savedRecord()).left(150);
    const QString path = c.folder.file(QStringLiteral("cut.mit"));
    QVERIFY(test::writeFile(path, QByteArray(14, ' ') + cut.toLatin1() + "\r\n"));
    // The next file dialog is answered with this path.
    c.folder.dialogs().expectFile(path);
    c.folder.dialogs().expectBox(QStringLiteral("Bad file. Choose new file."));
    // A change made before opening must survive the refused open.
    w.List1[0]->setCurrentIndex(2);
    w.mnuOpen_Click();
    QCOMPARE(c.texts(), QStringList{QStringLiteral("Bad file. Choose new file.")});
    QCOMPARE(app().GasData, QStringLiteral("before"));
    QCOMPARE(w.Text1[1]->text(), QStringLiteral("99"));
    QVERIFY(!w.Check1[2]->isChecked());
    QCOMPARE(w.List1[0]->currentIndex(), 2);
    QCOMPARE(w.sptext->text(), QStringLiteral("1.40"));
    // The open dialog offers .mit files first, then all files.
    QCOMPARE(c.folder.dialogs().fileDialogs.at(0).filter,
             QStringLiteral("Text Files (*.mit)|*.mit|All Files (*.*)|*.*"));
}

// A valid profile fills the window: Text8[0] holds the 227-character parsed text, and gas 4 with
// rest 30 and helium 40 shows 100 − 30 − 40 = 30 % oxygen and the helium colour.
void TestSettingsWindow::openedProfileFillsTheWindow()
{
    WindowCase c;
    SettingsWindow &w = c.window();
    const QString path = c.folder.file(QStringLiteral("p.mit"));
    GasRecord r = savedRecord();
    r.gases[4] = GasEntry{30, 40, 330, true};
    QVERIFY(test::writeFile(path, lastGasFileBytes(encodeGasRecord(r))));
    c.folder.dialogs().expectFile(path);
    w.mnuOpen_Click();
    QVERIFY(c.texts().isEmpty());
    QCOMPARE(w.Text8[0]->text().size(), 227);
    QCOMPARE(w.Text1[4]->text(), QStringLiteral("30"));
    QCOMPARE(w.Text2[4]->text(), QStringLiteral("40"));
    QCOMPARE(colourOf(w.Text2[4]), GasBoxHeliumColour);
    QVERIFY(w.Check1[4]->isChecked());
    QVERIFY(!w.Check1[1]->isChecked());
    QVERIFY(w.Option1[2]->isChecked());
    QCOMPARE(w.List1[4]->currentIndex(), 3);
    QCOMPARE(w.sptext->text(), QStringLiteral("1.25"));
    // The units step recomputed the MODs from the maximum PPO2.
    QCOMPARE(w.Text3[4]->text(), QStringLiteral("36"));
}

// Each row gives the record in Text7, the connection flag, the port state, the expected messages,
// and whether send_data is called and succeeds. A comma or point inside the record stops the
// upload before any send, and an empty record shows two boxes, the second holding only ESC.
void TestSettingsWindow::upload_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("connected");
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("tried");
    QTest::addColumn<bool>("sent");
    const QString good = encodeGasRecord(savedRecord());
    const QString bad = QStringLiteral("Bad data - probably caused by incompatible language version!\r\n");
    QTest::newRow("connected") << good << 1 << true << QStringList{} << true << true;
    QTest::newRow("not connected") << good << 0 << true
        << QStringList{QStringLiteral("QK/Corva not connected!\r\nSave to file using File menu..")} << false << false;
    QTest::newRow("port closed") << good << 1 << false
        << QStringList{QStringLiteral("QK/Corva port closed - no data sent!\r\nSave to file using File menu..")} << true << false;
    QString comma = good;
    // A comma at index 20 with a point after it at index 30.
    comma[20] = QLatin1Char(',');
    comma[30] = QLatin1Char('.');
    QTest::newRow("comma before point") << comma << 1 << true
        << QStringList{bad + QStringLiteral("No data updated!,,")} << false << false;
    QString point = good;
    // A single point at index 186 is enough to stop the upload.
    point[186] = QLatin1Char('.');
    QTest::newRow("point") << point << 1 << true
        << QStringList{bad + QStringLiteral("No data updated!..")} << false << false;
    QTest::newRow("empty") << QString() << 1 << true
        << QStringList{bad + QStringLiteral("No data updated! 1"), Esc} << false << false;
}

void TestSettingsWindow::upload()
{
    QFETCH(QString, record);
    QFETCH(int, connected);
    QFETCH(bool, portOpen);
    QFETCH(QStringList, messages);
    QFETCH(bool, tried);
    QFETCH(bool, sent);
    WindowCase c;
    SettingsWindow &w = c.window();
    app().LinkConnected = connected;
    c.link->portOpen = portOpen;
    w.Text7->setText(record);
    for (const QString &m : messages)
        c.folder.dialogs().expectBox(m);
    w.Command1_Click();
    QCOMPARE(c.texts(), messages);
    // The link is shown and dooptioncheck runs first in every row, even when the upload is then
    // refused.
    QCOMPARE(c.link->calls.mid(0, 2), (QStringList{QStringLiteral("show"), QStringLiteral("dooptioncheck")}));
    // The data box always gets the record plus ESC, sent or not.
    QCOMPARE(c.link->dataBox, record + Esc);
    QCOMPARE(c.link->calls.contains(QStringLiteral("send_data")), tried);
    QCOMPARE(c.link->sentGasData, sent ? record + Esc : QString());
    if (sent)
        QCOMPARE(c.link->sentGasData.size(), 227);
}

// Command2 refuses the record with the bad-data messages, sends nothing and leaves Text7 holding
// the same record as before.
void TestSettingsWindow::testButtonRestoresTheRecord()
{
    WindowCase c;
    SettingsWindow &w = c.window();
    const QString record = encodeGasRecord(savedRecord());
    w.Text7->setText(record);
    // BuildGasRecord runs first so the window's gas part is built before the button is pressed.
    w.BuildGasRecord();
    app().LinkConnected = 1;
    const QString bad = QStringLiteral("Bad data - probably caused by incompatible language version!\r\n");
    c.folder.dialogs().expectBox(bad + QStringLiteral("No data updated! 1"));
    c.folder.dialogs().expectBox(Esc);
    w.Command2_Click();
    QCOMPARE(c.texts(), (QStringList{bad + QStringLiteral("No data updated! 1"), Esc}));
    QVERIFY(!c.link->calls.contains(QStringLiteral("send_data")));
    QCOMPARE(w.Text7->text(), record);
}

// Label15 only asks the link for its store action, cmdstore, and nothing else.
void TestSettingsWindow::fetchRunsTheLinkRefresh()
{
    WindowCase c;
    SettingsWindow &w = c.window();
    w.Label15_Click();
    QCOMPARE(c.link->calls, QStringList{QStringLiteral("cmdstore")});
}

// A gas of 0 % oxygen stops the MOD recomputation at that gas, with the message: gases before it
// get MODs for 1.6, gases after it keep theirs.
void TestSettingsWindow::zeroOxygenEndsTheRecomputation()
{
    WindowCase c;
    SettingsWindow &w = c.window();
    w.Text1[4]->setText(QStringLiteral("0"));
    QVERIFY(c.texts().isEmpty());
    const QString message = QStringLiteral("enter number less than 2.0");
    c.folder.dialogs().expectBox(message);
    w.Text5->setText(QStringLiteral("1.6"));
    QCOMPARE(c.texts(), QStringList{message});
    // Gases before gas 4 have their new MODs, the later ones keep their old ones.
    QCOMPARE(w.Text3[3]->text(), QStringLiteral("22"));
    QCOMPARE(w.Text3[5]->text(), QStringLiteral("28"));
    // The tick goes on with such a gas.
    w.show();
    w.Text7->setText(encodeGasRecord(GasRecord{}));
    w.Timer5_Timer();
    QCOMPARE(w.Text7->text().size(), GasRecordLength);
    // Gas 4's field starts at 4 × 16; "E100" is a rest of 100, so 0 % oxygen is written, and the
    // tick still completes the record.
    QCOMPARE(w.Text7->text().mid(4 * 16, 4), QStringLiteral("E100"));
}

// Saving writes the record as a 242-byte profile to the path given in the dialog; a path in a
// folder that does not exist brings a message and leaves Text7 as it was.
void TestSettingsWindow::saveProfile()
{
    WindowCase c;
    SettingsWindow &w = c.window();
    const QString record = encodeGasRecord(savedRecord());
    w.Text7->setText(record);
    const QString path = c.folder.file(QStringLiteral("mine.mit"));
    c.folder.dialogs().expectFile(path);
    w.mnuSave_Click();
    const QByteArray bytes = readFile(path);
    QCOMPARE(bytes.size(), 242);
    // 14 blanks, the record, CR LF: the same layout as gdatalast.mit.
    QCOMPARE(bytes, QByteArray(14, ' ') + record.toLatin1() + "\r\n");
    QCOMPARE(c.folder.dialogs().fileDialogs.at(0).filter,
             QStringLiteral("Text Files (*.mit)|*.mit|All Files (*.*)|*.*"));
    // A file that cannot be written is reported; the record stays.
    const QString nowhere = c.folder.file(QStringLiteral("missing/mine.mit"));
    c.folder.dialogs().expectFile(nowhere);
    const QString message = QStringLiteral("The profile could not be written to ") + nowhere;
    c.folder.dialogs().expectBox(message);
    w.mnuSave_Click();
    QCOMPARE(c.texts(), QStringList{message});
    QCOMPARE(w.Text7->text(), record);
}

void TestSettingsWindow::programFilesReplaceAPlantedLink_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("gdatalast.mit, link to a file") << "gdatalast.mit" << true;
    QTest::newRow("gdatalast.mit, link to no file yet") << "gdatalast.mit" << false;
    QTest::newRow("gdatalastrec.mit, link to a file") << "gdatalastrec.mit" << true;
    QTest::newRow("gdatalastrec.mit, link to no file yet") << "gdatalastrec.mit" << false;
}

// A link planted under a program file's name must be replaced by the written file, whether its
// target exists or not; replaced() gives the reason when it is not.
void TestSettingsWindow::programFilesReplaceAPlantedLink()
{
    QFETCH(QString, file);
    QFETCH(bool, targetExists);
    WindowCase c;
    const QString path = c.folder.file(file);
    const PlantedLink link(path, targetExists);
    SettingsWindow &w = c.window();
    QByteArray expected;
    if (file == QLatin1String("gdatalast.mit")) {
        // Written when the window closes.
        w.Text7->setText(encodeGasRecord(GasRecord{}));
        expected = lastGasFileBytes(w.Text7->text());
        unloadForm<SettingsWindow>();
    } else {
        // Written before the record received is read; nothing received gives the default.
        w.readSettingsRecord();
        expected = lastRecordFileBytes(QString());
    }
    QVERIFY(c.texts().isEmpty());
    QString why;
    QVERIFY2(link.replaced(&why), qPrintable(why));
    QCOMPARE(readFile(path), expected);
}

// The refused megabyte is still shown whole in Text8[0], followed by ESC, while GasData is left
// alone.
void TestSettingsWindow::profileOfAMegabyteOfAIsRefused()
{
    WindowCase c;
    SettingsWindow &w = c.window();
    app().GasData = QStringLiteral("before");
    // Every "A" starts the record afresh and no double blank empties it: the text grows to the
    // whole file, whose length is no record's.
    const QString path = c.folder.file(QStringLiteral("many.mit"));
    QVERIFY(test::writeFile(path, QByteArray(1 << 20, 'A')));
    c.folder.dialogs().expectFile(path);
    c.folder.dialogs().expectBox(QStringLiteral("Bad file. Choose new file."));
    w.mnuOpen_Click();
    QCOMPARE(c.texts(), QStringList{QStringLiteral("Bad file. Choose new file.")});
    QCOMPARE(w.Text8[0]->text(), QString(1 << 20, QLatin1Char('A')) + Esc);
    QCOMPARE(app().GasData, QStringLiteral("before"));
}

// "&Save Profile" with a name typed without an extension into the real dialog: the profile gets
// ".mit", so that "&Open Profile" (filter *.mit) lists it.
void TestSettingsWindow::savedProfileGetsItsExtension()
{
    WindowCase c;
    SettingsWindow &w = c.window();
    const QString record = encodeGasRecord(savedRecord());
    w.Text7->setText(record);
    c.folder.dialogs().useRealFileDialogs();
    // The script's one step types "mine" into the first modal dialog and accepts it; pending() at
    // 0 shows that the step ran.
    test::ModalScript script;
    script.then([&](QWidget *dialog) { test::typeAndAccept(dialog, QStringLiteral("mine")); });
    w.mnuSave->trigger();
    QCOMPARE(script.pending(), 0);
    // Only the name with ".mit" added is written.
    QVERIFY(!QFile::exists(c.folder.file(QStringLiteral("mine"))));
    QCOMPARE(readFile(c.folder.file(QStringLiteral("mine.mit"))),
             QByteArray(14, ' ') + record.toLatin1() + "\r\n");
}

// The debug menu widens the window and the other menu narrows it again; the two menu checks move
// together. Exit unloads the window, shows only the link, and writes the data box and
// gdatalast.mit as closing does.
void TestSettingsWindow::viewWidthsAndExit()
{
    WindowCase c;
    SettingsWindow &w = c.window();
    w.mnuDebug_Click();
    QCOMPARE(w.widthTwips(), SettingsWindow::DebugWidth);
    QVERIFY(w.mnuDebug->isChecked());
    QVERIFY(!w.mnuDebugOff->isChecked());
    w.mnuDebugOff_Click();
    QCOMPARE(w.widthTwips(), SettingsWindow::NormalWidth);
    QVERIFY(!w.mnuDebug->isChecked());
    QVERIFY(w.mnuDebugOff->isChecked());
    w.Text7->setText(encodeGasRecord(GasRecord{}));
    w.mnuExit_Click();
    QVERIFY(!isLoaded<SettingsWindow>());
    QCOMPARE(c.link->calls, QStringList{QStringLiteral("show")});
    QCOMPARE(c.link->dataBox, encodeGasRecord(GasRecord{}) + Esc);
    QCOMPARE(readFile(c.folder.file(QStringLiteral("gdatalast.mit"))),
             lastGasFileBytes(encodeGasRecord(GasRecord{})));
}

QTEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
