#pragma once
// The profile viewer `rbinterface`: one dive's header, its samples as a data grid, its profile
// graph with the channel boxes, zoom and pan, the gas strip and list, and the unit choice.
// What outlives a closing (zoom, pan, channels, gases, unit choice) is kept in viewerState().
// While it is loaded `ViewerOpen` is set; its unloading closes the details window.

#include "platform/WindowRegistry.h"
#include "viewer/ProfileChart.h"

#include <array>

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace marlune {

class ClickLabel;
class Grid;
class ProfileChartWidget;

class ViewerWindow : public Form {
    Q_OBJECT
public:
    static constexpr const char *FormName = "rbinterface";
    ViewerWindow();
    ~ViewerWindow() override;
    void formLoad() override;
    void formUnload() override;

    // ---- Loading and gases ----
    void gaslistCheck_Click();
    void loadgaslist();
    // Whether the dive's loading is running (its reading yields to the event loop).
    bool loading() const { return m_loading; }
    // Whether the loading read the channels in feet, psi and Fahrenheit.
    bool channelsFeet() const { return m_channelsFeet; }

    // ---- Graph ----
    void plotgraph();
    void Check15_MouseUp(int index);
    void mnuColorGrey_Click();

    // ---- Zoom and pan ----
    void Command2_Click(int index);
    void Picture6_Click() { Command2_Click(0); }
    void Picture7_Click() { Command2_Click(0); }
    void Picture12_Click() { Command2_Click(1); }
    void Picture13_Click() { Command2_Click(2); }
    void mnudivezoom_Click() { Command2_Click(0); }
    void mnuzoompan_Click();
    void mnuzoompan2_Click();
    void panFromMenu(bool forward);
    void determinexaxis();

    // ---- Units ----
    void Option1_Click();
    void Option2_Click();
    void mnuunitsfeet_Click();
    void mnuunitsmeters_Click();

    // ---- Grid ----
    // Makes the grid's current row the current point.
    void MSFlexGrid1_Click();
    int gridRows() const;
    QString gridText(int row, int col) const;

    ProfileChartWidget &chart() const { return *MSChart1; }

    // Controls, by their names.
    QLineEdit *txtdiveid, *txtduration, *txtmaxdepth, *txttimedown, *txtinterval, *txtversion,
        *txtotu, *txtatmos, *txtdusageh;
    QLabel *lblmaxdepth;
    QCheckBox *gaslistCheck;
    QPlainTextEdit *gasList;
    QGroupBox *Frame2;
    std::array<QCheckBox *, 15> Check{};            // Check[1] to Check[14]
    std::array<QCheckBox *, 3> Check15{};  // re-plot on mouse release only
    QFrame *Frame3;
    ProfileChartWidget *MSChart1;
    std::array<QLineEdit *, 6> Text{};              // Text[1] to Text[5]: the time labels
    QLineEdit *Text8;                               // the floating point box
    QFrame *Text10;                                 // the marker line
    QFrame *Picture1;                               // the alarm and mark strip
    QLabel *txtGas;
    std::array<QPushButton *, 3> Command2{};
    ClickLabel *Picture6, *Picture7, *Picture12, *Picture13;
    QRadioButton *Option1, *Option2;
    Grid *MSFlexGrid1;
    QMenuBar *menuBar;
    QMenu *mnudivegraph, *mnuUnits;
    QAction *mnudivezoom, *mnuzoompan, *mnuzoompan2, *mnuColorGrey, *mnuunitsfeet,
        *mnuunitsmeters;

private:
    void buildHeader(QWidget *host);
    void buildChannelBoxes();
    void buildGraph();
    void buildMenus();
    // The loading's steps; false when the loading ends early.
    bool loadDive();
    ChartBoxes boxes() const;
    bool feet() const;
    // Stores the unit word and reloads the window, or after a running loading.
    void storeAndReload(const QString &word);

    bool eventFilter(QObject *watched, QEvent *event) override;

    QWidget *m_timeRow = nullptr;
    bool m_loading = false;
    bool m_channelsFeet = false;
    bool m_closed = false;          // unloaded: a running loading stops at its next yield
    QString m_pendingUnits;         // a unit change that waits for the loading
};

} // namespace marlune
