#pragma once
// The profile viewer `rbinterface`: one dive's header, its samples as a data grid, its profile
// graph with the channel boxes, zoom and pan, the gas strip and list, and the unit choice.
// What outlives a closing (zoom, pan, channels, gases, unit choice) is kept in viewerState().
// While it is loaded `ViewerOpen` is set; its unloading closes the details window.

#include "platform/WindowRegistry.h"
#include "viewer/PointSelection.h"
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
class QTimer;

namespace marlune {

class AlarmStripView;
class ClickLabel;
class Grid;
class InstrumentPanel;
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
    // Makes the grid's current row the current point: the one way a row becomes current.
    void MSFlexGrid1_Click();
    int gridRows() const;
    QString gridText(int row, int col) const;

    // ---- The current point (ViewerPoint.cpp) ----
    // Describes sample p: the panel, the point box's text, colours and size, the strip.
    void showpointinfo(int p);
    void updatepanel();
    void drawalarmstrip();
    // X and Y in the chart's design twips.
    void MSChart1_MouseDown(int button, int shift, double x, double y);
    void MSChart1_MouseUp(int button, int shift, double x, double y);
    // X in twips of the strip (the gas label's left edge is the strip's).
    void Picture1_MouseUp(int button, int shift, double x, double y);
    void txtGas_MouseUp(int button, int shift, double x, double y);
    void AlarmNext_Click();
    void MarkNext_Click();
    void Label13_Click() { AlarmNext_Click(); }
    void Label4_Click() { MarkNext_Click(); }

    // ---- Replay and stepping (ViewerPoint.cpp) ----
    void PlayDive_Click();
    void StopPlayDive_Click();
    void Picture8_Click() { PlayDive_Click(); }
    void Picture9_Click() { StopPlayDive_Click(); }
    void Command6_Click(int index);
    void Command7_Click(int index);
    void Timer3_Timer();
    const Replay &replay() const { return m_replay; }

    ProfileChartWidget &chart() const { return *MSChart1; }

    // Controls, by their names.
    QLineEdit *txtdiveid = nullptr;
    QLineEdit *txtduration = nullptr;
    QLineEdit *txtmaxdepth = nullptr;
    QLineEdit *txttimedown = nullptr;
    QLineEdit *txtinterval = nullptr;
    QLineEdit *txtversion = nullptr;
    QLineEdit *txtotu = nullptr;
    QLineEdit *txtatmos = nullptr;
    QLineEdit *txtdusageh = nullptr;
    QLabel *lblmaxdepth = nullptr;
    QCheckBox *gaslistCheck = nullptr;
    QPlainTextEdit *gasList = nullptr;
    QGroupBox *Frame2 = nullptr;
    std::array<QCheckBox *, 15> Check{};            // Check[1] to Check[14]
    std::array<QCheckBox *, 3> Check15{};  // re-plot on mouse release only
    QFrame *Frame3 = nullptr;
    ProfileChartWidget *MSChart1 = nullptr;
    std::array<QLineEdit *, 6> Text{};              // Text[1] to Text[5]: the time labels
    QLabel *Text8 = nullptr;                        // the floating point box, one line a value
    QFrame *Text10 = nullptr;                       // the marker line
    AlarmStripView *Picture1 = nullptr;             // the alarm and mark strip
    QLabel *txtGas = nullptr;
    std::array<QPushButton *, 3> Command2{};
    ClickLabel *Picture6 = nullptr;
    ClickLabel *Picture7 = nullptr;
    ClickLabel *Picture12 = nullptr;
    ClickLabel *Picture13 = nullptr;
    QRadioButton *Option1 = nullptr;
    QRadioButton *Option2 = nullptr;
    Grid *MSFlexGrid1 = nullptr;
    Grid *MSFlexGrid2 = nullptr;                    // the tissue values of each row
    InstrumentPanel *panel = nullptr;
    // Replay and searches.
    QPushButton *PlayDive = nullptr;
    QPushButton *StopPlayDive = nullptr;
    QPushButton *AlarmNext = nullptr;
    QPushButton *MarkNext = nullptr;
    ClickLabel *Picture8 = nullptr;
    ClickLabel *Picture9 = nullptr;
    ClickLabel *Picture10 = nullptr;
    ClickLabel *Label13 = nullptr;
    ClickLabel *Label4 = nullptr;
    std::array<QPushButton *, 2> Command6{};        // 0 faster, 1 slower
    std::array<QPushButton *, 2> Command7{};        // 0 back, 1 forward
    QLabel *Label18 = nullptr;                      // the speed
    QTimer *Timer3 = nullptr;                       // the replay, 1000 ms
    QMenuBar *menuBar = nullptr;
    QMenu *mnudivegraph = nullptr;
    QMenu *mnuUnits = nullptr;
    QAction *mnudivezoom = nullptr;
    QAction *mnuzoompan = nullptr;
    QAction *mnuzoompan2 = nullptr;
    QAction *mnuColorGrey = nullptr;
    QAction *mnuunitsfeet = nullptr;
    QAction *mnuunitsmeters = nullptr;

private:
    void buildHeader(QWidget *host);
    void buildChannelBoxes();
    void buildGraph();
    void buildMenus();
    // The panel, the replay and search controls and the tissue grid.
    void buildPointTools();
    QWidget *buildReplayRow();
    // The point selection's steps.
    void restorePreviousRow();
    void scrollToCurrentRow();
    void placePointBoxOverPoint(int point);
    // Where the point box's top stands after a grid click, in pixels of its frame.
    int pointBoxTop() const;
    // The point box and the marker line at pixel x of the chart frame, the box flipped to the
    // left of the line when it would pass the frame's right edge.
    void placePointBox(int boxLeft, int lineLeft, int top);
    // The point box and the marker line where the chart's press put them (X and Y in its
    // design twips).
    void placePointBoxAtMouse(double x, double y);
    // The point box and the marker line placed again where they were, after the chart's plot
    // area moved or changed its size.
    void followPlotArea();
    DiveView diveView() const;
    // The strip's ticks; with `mayPan` a running replay may turn the zoomed view's page.
    void redrawStrip(bool mayPan);
    // The loading's steps; false when the loading ends early.
    bool loadDive();
    ChartBoxes boxes() const;
    bool feet() const;
    // Stores the unit word and reloads the window, or after a running loading.
    void storeAndReload(const QString &word);

    bool eventFilter(QObject *watched, QEvent *event) override;
    // Sizes the time labels to their texts and centres them under their instants.
    void placeTimeLabels();

    QWidget *m_timeRow = nullptr;
    bool m_loading = false;
    bool m_channelsFeet = false;
    bool m_closed = false;          // unloaded: a running loading stops at its next yield
    QString m_pendingUnits;         // a unit change that waits for the loading
    Replay m_replay;                // the speed and the tick's busy flag
    int m_paintedRow = 0;           // the grid row the highlight last painted
    // Where the point box and the marker line were last placed: over a point (x the point), or
    // at the chart's press (x and y in design twips), so that they follow the plot area.
    struct PointBoxAnchor {
        enum Kind { None, OverPoint, AtMouse } kind = None;
        double x = 0;
        double y = 0;
    } m_pointBoxAt;
    bool m_built = false;           // every control exists
};

} // namespace marlune
