#pragma once
// The settings window `GasBlend` "Gas and System Settings": the instrument's ten gases and its
// system settings, the record built from them every second (`Timer5`), the profile files, the
// instrument's type worked out from the link's text, the live-readings panel the link fills,
// and the upload and fetch of the record through the link window.
//
// Every computation is in the window-free core (GasRecord, SettingsRecordFile, GasCalc); the
// window holds the values in its controls and applies the core's results to them. Changes of a
// box, check, option or slider run their reactions whether the user or the program made them.

#include "platform/Dialogs.h"
#include "link/LinkPeers.h"
#include "platform/WindowRegistry.h"
#include "settings/SettingsRecordFile.h"

#include <QPlainTextEdit>
#include <QString>

#include <array>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;
class QToolButton;

namespace marlune {

class ClickLabel;
struct GasRow;

// A text box that keeps its text exactly as set (the record ends with ESC, a received reply
// holds CR and LF); it shows the text while visible.
class RecordBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit RecordBox(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }

private:
    QString m_text;
    bool m_setting = false;
};

// Its name comes from SettingsWindowPeer, the part of it the link window reaches.
class SettingsWindow : public Form, public SettingsWindowPeer {
    Q_OBJECT
public:
    // Widths in twips: normal, with the live readings, debug (record boxes shown).
    static constexpr int NormalWidth = 9510;
    static constexpr int ReadingsWidth = 12060;
    static constexpr int DebugWidth = 16560;

    SettingsWindow();
    void formLoad() override;
    void formUnload() override;

    // The one-second tick: the record, the starting gas, the units, the clock, the link status
    // and the instrument type.
    void Timer5_Timer();
    void List1_Click(int index);
    void mnuDebug_Click();
    void mnuDebugOff_Click();
    void mnuExit_Click();
    // For the link window's refresh: the received record into Text8(1); mnuopensource with 1.
    void showSettingsRecord(const QString &record) override;
    void readSettingsRecord() override;
    // The live readings the link window puts into the readings panel.
    ReadingsPanel readingsPanel() const override;
    void showReadings(const ReadingsPanel &panel, const QString &status, const QColor &statusColour) override;

    // Record and files.
    void BuildGasRecord();
    void RefreshRecord();
    void mnuopensource(int &Source);
    void gas_openupdate();
    void SaveLastGasFile();
    void SaveLastRecFile();
    void mnuOpen_Click();
    void mnuSave_Click();

    // Calculations. RecalcMods and ShowGasDetail: whether they came to their end.
    bool RecalcMods();
    bool ShowGasDetail(int gas);
    void MarkGasOk(int gas);
    void MarkGasError(int gas);
    void mnuMeters_Click();
    void mnuFeet_Click();

    // Reactions of the gas table and the stepped settings.
    void Text1_Change(int i);
    void endGasBoxChange(int i, QLineEdit *box, bool ok);
    void Text2_Change(int i);
    void Text3_Change(int i);
    void Text4_Change(int i);
    void Text5_Change();
    void Check1_Click(int i);
    void Option1_Click(int i);
    void Slider1_Change(int index);
    void Command3_Click(int index);
    void Command4_Click(int index);

    // Upload, fetch and the test button.
    void Command1_Click();
    void Picture1_Click();
    void Label15_Click();
    void Command2_Click();

    // Sets the window's width in twips.
    void setWidthTwips(int twips);
    int widthTwips() const;

    // ---- Controls -------------------------------------------------------------------------
    // Gas table.
    std::array<QLabel *, 10> Label1{};          // row captions
    std::array<QLineEdit *, 10> Text1{};        // O2
    std::array<QLineEdit *, 10> Text2{};        // He
    std::array<QLineEdit *, 10> Text3{};        // MOD
    std::array<QLineEdit *, 10> Text4{};        // PPO2 at MOD
    std::array<QCheckBox *, 10> Check1{};       // active
    std::array<QRadioButton *, 10> Option1{};   // starting gas
    std::array<QLabel *, 10> lblEan{};          // narcosis depth
    QLineEdit *Text5 = nullptr;                 // maximum PPO2
    QLabel *Label4 = nullptr;                   // MOD column header, Label4(0)

    // Detail panel.
    std::array<QFrame *, 3> Shape7{};           // O2 segment, full bar, He segment
    QLabel *lblgasgraph = nullptr;
    std::array<QSlider *, 2> Slider1{};         // O2, He of CurrentGas
    std::array<QToolButton *, 5> Command3{};    // step up: set point, screen saver, home, O2, He
    std::array<QToolButton *, 5> Command4{};    // step down

    // System settings.
    std::array<QComboBox *, 6> List1{};         // backlight, dive gas, last stop m/ft, CNS, safety
    std::array<QCheckBox *, 4> Check2{};        // big graphics, HUD HI, silent, closed circuit
    QLineEdit *sptext = nullptr;
    QLineEdit *ScreenSaveText = nullptr;
    QLineEdit *HomeText = nullptr;
    std::array<QLabel *, 2> Label12{};          // 1: the units word
    std::array<QLabel *, 9> Label19{};          // captions of the settings

    // Status.
    QLabel *Label7 = nullptr;                   // link status copy
    QLabel *Label22 = nullptr;                  // device type
    QLabel *Label20 = nullptr;                  // PC clock
    QLabel *Label14 = nullptr;                  // K value last read

    // Exchange.
    QPushButton *Command1 = nullptr;            // "Update QK/Corva"
    ClickLabel *Picture1 = nullptr;             // refresh from the instrument
    ClickLabel *Label15 = nullptr;              // "Refesh"

    // Live readings, filled by the link window.
    std::array<QLabel *, 31> Label16{};
    std::array<QLabel *, 12> Label17{};         // captions
    std::array<QLabel *, 4> Label18{};          // "a", "b", "c", "avg"

    // Debug layout.
    RecordBox *Text7 = nullptr;                 // the record
    RecordBox *Text6 = nullptr;                 // gas part, "K", ESC
    std::array<RecordBox *, 2> Text8{};         // 0: parse buffer, 1: reply received
    std::array<QLabel *, 15> Label11{};
    std::array<QLabel *, 15> Label13{};
    std::array<QLineEdit *, 15> Text15{};
    QPushButton *Command2 = nullptr;

    QTimer *Timer5 = nullptr;

    // Menus.
    QMenuBar *menuBar = nullptr;
    QMenu *mnuFile = nullptr;
    QAction *mnuOpen = nullptr;
    QAction *mnuSave = nullptr;
    QAction *mnuExit = nullptr;
    QMenu *mnuUnits = nullptr;
    QAction *mnuMeters = nullptr;
    QAction *mnuFeet = nullptr;
    QMenu *mnuView = nullptr;
    QAction *mnuDebug = nullptr;
    QAction *mnuDebugOff = nullptr;

    // Window variables of the calculations.
    double MaxPPO2 = 1.4;
    double SurfacePressure = 1.0000000000001;
    double DepthPerBar = 10.0;
    int CurrentGas = 0;
    QString GasPart;

private:
    void buildGasTable(QWidget *page);
    void buildDetailPanel(QWidget *page);
    void buildSettings(QWidget *page);
    void buildStatus(QWidget *page);
    void buildReadings(QWidget *page);
    void buildDebug(QWidget *page);
    void buildMenus();
    void connectReactions();

    GasRow gasRow(int i) const;
    std::optional<int> selectedStartingGas() const;
    void setUnits(bool metric);
    void detectType();
    void applyTypeRules();
    void applySavedSettings();
    void applyOpenedSettings(const OpenedSettings &o, bool withUnits);
    void setHeliumColour(int i, unsigned int bgr);
    MsgAnswer tickBox(const QString &text, MsgButtons buttons, const QString &title = QString());

    bool m_quiet = false;             // the program writes results: no reactions
    bool m_loadingSettings = false;   // the saved settings are applied: lists run no tick
    bool m_positioningSliders = false;
    bool m_tickBoxOpen = false;
    int m_tickDepth = 0;
    int m_reactionDepth = 0;
    std::array<bool, 10> m_ppo2Failing{};
    std::array<bool, 10> m_varrRetick{};
};

} // namespace marlune
