#pragma once
// The main window `main`: its loading and shutdown order, the dashboard with its items, help area
// and tip panel, the menus, the import watcher and status mirror, and the import host controls.

#include "link/LinkPeers.h"
#include "platform/WindowRegistry.h"

#include <QStringList>

#include <functional>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTimer;

namespace marlune {

class ClickLabel;
class ImportFrame;

// Its name comes from MainWindowPeer, the part of it the link window reaches.
class MainWindow : public Form, public MainWindowPeer {
    Q_OBJECT
public:
    MainWindow();

    void formLoad() override;
    void formUnload() override;
    void formActivate() override;

    // ---- Dashboard ----
    // Dashboard item numbers.
    enum Item { MyDives = 1, DatabaseUpdate = 2, Download = 3, DiveFileFind = 5, SetupGas = 7 };
    void UpdateDashboard();
    // Item clicks (the index of the clicked label or picture) and double clicks.
    void lblodl_Click(int index);
    void lbllo_Click(int index);
    void lblmdff_Click(int index);
    void lblmdu_Click(int index);          // public: index 1 imports at once
    void Label4_Click(int index);
    void lblodl_DblClick(int index);
    void lbllo_DblClick(int index);
    void lblmdff_DblClick(int index);
    void lblmdu_DblClick(int index);
    // Item actions.
    void Command1_Click();                 // open the dive log
    void Command2_Click();                 // open the link window for dive download
    void Command3_Click();                 // manual dive file find
    void Command4_Click() override;        // the importer
    void settingsAction();                 // show the settings window
    // Tip panel.
    void cmdNextTip_Click();
    void ShowPreviousTip();
    void Label10_Click(int index);
    int DashboardItem = 0;

    // ---- Menus ----
    void mnuMetres_Click();
    void mnuFeet_Click();
    void mnucurrentmain_Click();           // "&Main": reload the dive list
    void mnuOpen_Click();                  // File > Open (hidden menu)
    void mnuconnectdevice_Click();         // hidden menu
    void mnuExit_Click();
    void mnuDiveList_Click();
    void cmdcommandsend_Click();           // "&Download Dives"
    void mnuSetupGas_Click();
    void mnuGets_Click();
    void mnuTips_Click();
    void mnuHTMLhelp_Click();
    void mnuAbout_Click();
    // "&ReProgram": closes the link window's ports, shows the reprogramming window and unloads
    // the main window (public: the link window's port search calls it on boot markers).
    void mnuReprogIR_Click() override;
    // For the link window: the help area's text, and the import of the dives just downloaded.
    void showHelpText(const QString &text) override;
    void importDownloadedDives() override;

    // ---- Timers ----
    void Timer1_Timer();                   // import watcher, 1000 ms
    void Timer2_Timer();                   // status mirror, 1000 ms
    void Timer4_Timer();                   // the dive list once, 2000 ms after loading
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;
    QTimer *Timer3 = nullptr;
    QTimer *Timer4 = nullptr;
    int LastNewFileCount = 0;

    // ---- Controls ----
    // Item labels: index 0 and 1 as the dashboard lays them out (nullptr where there is none).
    ClickLabel *lblodl[2] = {nullptr, nullptr};
    ClickLabel *lbllo[2] = {nullptr, nullptr};
    ClickLabel *Label4[2] = {nullptr, nullptr};
    ClickLabel *lblmdff = nullptr;
    ClickLabel *lblmdu = nullptr;
    ClickLabel *Picture6[2] = {nullptr, nullptr};
    ClickLabel *Picture4[2] = {nullptr, nullptr};
    ClickLabel *Picture2[3] = {nullptr, nullptr, nullptr};   // indices 0 and 2 are used
    ClickLabel *Picture8 = nullptr;
    ClickLabel *Picture9 = nullptr;         // "Database Update"
    QLabel *Label3 = nullptr;               // heading "Marlune System"
    QLabel *Label11 = nullptr;              // "Connection Status"
    QLabel *lblstatus = nullptr;
    QLineEdit *Text14 = nullptr;
    QLabel *lblheading = nullptr;
    QLabel *lbltotaldive = nullptr;
    QLabel *Label7 = nullptr;               // help heading
    QLabel *Label9 = nullptr;               // help text
    QLabel *Label16 = nullptr;              // "?"
    QLabel *Picture12 = nullptr;            // help picture
    QFrame *Frame4 = nullptr;               // tip panel
    ClickLabel *Label10[2] = {nullptr, nullptr};
    ClickLabel *Label6 = nullptr;           // tip text
    ClickLabel *Image4 = nullptr;
    QLabel *Shape3 = nullptr;
    ImportFrame *Frame2 = nullptr;
    QPushButton *Command4 = nullptr;        // "import dives"
    QLineEdit *Text1 = nullptr;             // importer's keyword accumulator (hidden)
    QLineEdit *Text2 = nullptr;
    QListWidget *File1 = nullptr;           // file list of a folder (hidden)
    QListWidget *List1 = nullptr;           // names of each run's dive files (hidden)

    QMenu *mnuUnits = nullptr;
    QAction *mnuMeters = nullptr;
    QAction *mnuFeet = nullptr;
    QAction *mnuReprogIR = nullptr;
    QAction *mnuexit = nullptr;
    QMenu *mnuWindow = nullptr;
    QAction *mnuDiveList = nullptr;
    QAction *cmdcommandsend = nullptr;
    QAction *mnuSetupGas = nullptr;
    QMenu *mnuHelp = nullptr;
    QAction *mnuGets = nullptr;
    QAction *mnuTips = nullptr;
    QAction *mnuHTMLhelp = nullptr;
    QAction *mnuAbout = nullptr;

    // Lists the files of `folder` matching `pattern` into File1, sorted by name.
    void pointFileList(const QString &folder, const QString &pattern);
    QStringList fileListNames() const;

private:
    void buildUi();
    void buildMenus();
    void setUnits(bool feet);
    // The item click rule and the double-click rule for one item.
    void itemClick(int item, int index, bool highlighted, const std::function<void()> &action);
    void itemDoubleClick(int item, const std::function<void()> &action);
    ClickLabel *itemLabel(int item) const;
    void runImportWithFrame(bool showFrame);
};

} // namespace marlune
