#pragma once
// The main window `main`: its loading, its import host controls and the shutdown order.
// The dashboard, menus and timers grow here.

#include "platform/WindowRegistry.h"

#include <QStringList>

class QAction;
class QLabel;
class QMenu;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace marlune {

class ImportFrame;

class MainWindow : public Form {
    Q_OBJECT
public:
    static constexpr const char *FormName = "main";
    MainWindow();

    void formLoad() override;
    void formUnload() override;
    void formActivate() override;

    // The importer (public procedure): imports every dive file waiting in `new`.
    void Command4_Click();
    // "&Main": unloads the dive list and shows it again.
    void mnucurrentmain_Click();
    // "&Metres" and "&Feet": set the units, tick the menu and store them.
    void mnuMetres_Click();
    void mnuFeet_Click();
    // The dashboard's item click rule; index 0 is "My Dives".
    void lblodl_Click(int index);
    // Refreshes the dashboard's count and last dive.
    void UpdateDashboard();

    // "&ReProgram": closes the link window's ports, shows the reprogramming window and unloads
    // the main window (public: the link window's port search calls it on boot markers).
    void mnuReprogIR_Click();

    // Timer4: the one-shot dive-list opening, 2000 ms after loading.
    void Timer4_Timer();

    // Controls the importer works on.
    QLineEdit *Text1 = nullptr;          // keyword accumulator (hidden)
    QListWidget *File1 = nullptr;        // file list of a folder (hidden)
    QListWidget *List1 = nullptr;        // names of each run's dive files (hidden)
    ImportFrame *Frame2 = nullptr;
    QPushButton *Command4 = nullptr;     // "import dives"
    QLabel *Picture9 = nullptr;
    QLabel *lbltotaldive = nullptr;
    QLabel *lblstatus = nullptr;
    QLabel *Shape3 = nullptr;
    QLabel *Label6 = nullptr;            // the tip panel
    QTimer *Timer4 = nullptr;
    int LastNewFileCount = 0;

    QMenu *mnuUnits = nullptr;
    QAction *mnuMeters = nullptr;
    QAction *mnuFeet = nullptr;
    QAction *mnuexit = nullptr;

    // Lists the files of `folder` matching `pattern` into File1, sorted by name.
    void pointFileList(const QString &folder, const QString &pattern);
    QStringList fileListNames() const;

private:
    void buildUi();
    void setUnits(bool feet);
};

} // namespace marlune
