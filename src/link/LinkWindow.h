#pragma once
// The link window `PC_Link_1`: the program's one window for talking to the instrument. It owns
// the instrument port `MSComm1` with its receive path, the link monitor (`Timer1`) whose status
// label `AFLabel3` every other window reads, the port search over ports 1 to 16 (`Timer8`), the
// help texts, and the controls of the dive list, the download, the command console and the
// setup items.
//
// Its code is split by concern: LinkWindow.cpp (controls, loading, closing, help texts),
// SerialLink.cpp (port and receive path), LinkMonitor.cpp, PortSearch.cpp, and DiveList.cpp and
// Console.cpp for the parts of the dive list and the console that the others call.

#include "link/ConsoleSend.h"
#include "link/DownloadMarks.h"
#include "link/LinkPeers.h"
#include "link/RefreshSequence.h"
#include "link/ReplyWatch.h"
#include "platform/Controls.h"
#include "platform/WindowRegistry.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

namespace marlune {

class ClickLabel;
class CommPort;
class Grid;
class RawTextBox;

class LinkWindow : public Form {
    Q_OBJECT
public:
    static constexpr const char *FormName = "PC_Link_1";
    // Scan ports 0 to 16; the search listens on 1 to 16.
    static constexpr int ScanPortCount = 17;

    LinkWindow();

    void formLoad() override;
    void formUnload() override;

    // File menu "&Exit": unloads the settings window, then this window.
    void mnuExit_Click();
    // Help texts and clock, every 10 s.
    void Timer4_Timer();
    // Every change of the dive series name shows the series help.
    void DiveSeriesName_Change();
    // "&HUD&&PO2": shows or hides the frame "HUD and PO2 Alarm".
    void mnuHud_Click();

    // Serial link.
    void OpenComPort();
    void ComNum_Change();
    void MSComm1_OnComm();

    // Link monitor.
    void Timer1_Timer();
    void AnimateActivity();
    // The link status (AppState::LinkStatus and its colour), shown in `AFLabel3`; without a
    // colour the last one stays.
    void setStatus(const QString &caption);
    void setStatus(const QString &caption, const QColor &back);
    void ShowConnecting();
    void ShowChoosePort();

    // Port search and the tips.
    void mnuFindQK_Click();
    void MSComm2_OnComm(int index);
    void Timer8_Timer();
    void mnuConnectProb_Click();
    void mnuTips_Click();

    // Dive list: the grid's headers, the refresh and its sequence of requests and replies.
    void InitDiveGrid();
    // Widens the date columns to their texts.
    void fitDateColumns();
    void cmdstore_Click();
    void Label10_Click();
    void Picture3_Click(int index);
    void Timer2_Timer();
    void ParseDiveList();
    void MarkDivesInDatabase();

    // Download: the grid's selection, the three download buttons, the next request, the
    // watcher, the single dive, the full backup and the new-folder watcher.
    void Mgrid_Click();
    void Mgrid_MouseUp(int button, int shift);
    void cmddownload_Click();
    void cmddownloadall_Click();
    void cmddownloadnew_Click();
    void Picture1_Click(int index);
    void Picture2_Click(int index);
    void Picture5_Click(int index);
    void DownloadNextSelected();
    void RequestDive();
    void Timer3_Timer();
    void Command1_Click();
    void Command9_Click();
    void Command10_Click();
    void mnubackdive_Click();
    void savetodatabase_Click();
    void startdivenum_Change();
    void Timer5_Timer();
    // Writes the reply as a dive file in `new`. Throws when the file cannot be written, the
    // dive number holds no number, or the series name would leave the `new` folder.
    void WriteDiveFile();
    // A series name holding a folder separator or ".." is refused.
    static bool seriesNameAccepted(const QString &name);
    static const QString &downloadErrorText();
    // The message naming the dives of a download that were not written.
    static QString notWrittenText(const QStringList &dives);

    // Console: the configuration of a command, the send and its body, the reply value, the
    // settings window's upload, the Command menu and the setup items.
    void ConfigureCommand();
    void Option1_Mouseup(int index);
    void Command2_Click();
    void SendCommandString();
    void Command5_Click();
    void ShowResponseValue();
    void dooptioncheck();
    void send_data();
    void UncheckCommandMenus();
    void mnuLogo_Click();
    void mnuIntget_Click();
    void mnuIntSend_Click();
    void mnuDiveSum_Click();
    void mnuSumLast_Click();
    void mnuGasUp_Click();
    void mnuBookUp_Click();
    void mnuPersSend_Click();
    void mnuOther_Click();
    void mnuQuitQK_Click();
    void Label19_Click(int index);
    void Picture14_Click(int index);
    void Image1_Click();
    // "&Advanced" "&On": shows or hides the console's raw command fields.
    void mnuAdvancedOption_Click();
    // View "Debug" and "Off": show or hide the receive and data boxes.
    void mnuDetOn_Click();
    void mnuDetOff_Click();
    // The upload dialog: loads the body of a logo, book or other upload from a file.
    void OpenUploadFile();
    // "Convert Logo": a chosen 1086-byte bitmap through the logo converter, waited for.
    void ConvertLogo();
    // "&LogoConvert": the bitmap's rules, then ConvertLogo.
    void mnuLogoConv_Click();
    // "Store Dive Text": the received text saved as a dive text file.
    void Command3_Click();
    // Live readings: the wait for a requested reading, the watch for pushed ones, and the
    // reading put into the settings window's readings panel.
    void Timer6_Timer();
    void Timer7_Timer();
    void ParseReadings();

    // ---- Controls -------------------------------------------------------------------------
    // Left panel.
    QLabel *AFLabel3 = nullptr;                  // the link status: caption and back colour
    std::array<QLabel *, 10> AFShape1{};         // activity indicator squares, left to right
    QLineEdit *Text14 = nullptr;                 // light-blue cover over the indicator
    QLineEdit *ComNum = nullptr;                 // the port number, "1" to "16"
    QLabel *Label8 = nullptr;                    // "Scanning.." while the search finds nothing
    QLineEdit *DiveSeriesName = nullptr;
    QPushButton *cmdstore = nullptr;             // "Refresh"
    QPushButton *cmddownloadall = nullptr;       // "Get All Dives"
    QPushButton *cmddownload = nullptr;          // "Get Selected Dives"
    QPushButton *cmddownloadnew = nullptr;       // "Get New Dives"
    QLabel *infotext = nullptr;                  // help text
    QLabel *lblheading = nullptr;                // "Dive Download" or "Setup Utilities"
    QLabel *Label20 = nullptr;                   // clock
    QLabel *Label18 = nullptr;                   // "Connection Tips", never shown
    ClickLabel *Label10 = nullptr;               // "Refresh"
    RawTextBox *Text4 = nullptr;                 // the text received, as of the last tick
    RawTextBox *Text7 = nullptr;                 // the data box

    // Download panel and indicators.
    QGroupBox *Frame5 = nullptr;
    std::array<RawTextBox *, 2> TXTWait{};       // index 1 visible while a download runs
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *lblBytes = nullptr;
    QLineEdit *startdivenum = nullptr;
    QLineEdit *downloadingdive = nullptr;
    std::array<QLabel *, 3> Label5{};            // index 2 "Downloading Dive"
    QLineEdit *DiveCount = nullptr;
    QLineEdit *Text1 = nullptr;                  // characters received of a single dive
    QLineEdit *txtstatus2 = nullptr;
    QPushButton *Command1 = nullptr;             // "Get Dive"
    QPushButton *Command9 = nullptr;             // "Get Dives"
    QPushButton *Command10 = nullptr;            // "Get Dives"
    QPushButton *savetodatabase = nullptr;       // "Save to Database"
    QPushButton *Command3 = nullptr;             // "Store Dive Text"
    QPushButton *Command8 = nullptr;             // "Convert Logo"
    std::array<QRadioButton *, 3> Option2{};     // "Last one", "Latest", "All"
    std::array<ClickLabel *, 2> Picture1{};      // index 1: get new dives
    std::array<ClickLabel *, 2> Picture2{};      // index 1: get all dives
    std::array<ClickLabel *, 2> Picture3{};      // index 1: refresh
    std::array<ClickLabel *, 2> Picture5{};      // index 1: get selected dives
    QListWidget *File1 = nullptr;

    // Dive list.
    QGroupBox *frmDive = nullptr;                // "Dives to Download"
    Grid *Mgrid = nullptr;                       // row 0 holds the headers

    // Setup items and console.
    QGroupBox *Frame1 = nullptr;
    std::array<ClickLabel *, 12> Label19{};      // items 0, 1, 2, 5, 6, 8, 10, 11
    std::array<ClickLabel *, 12> Picture14{};
    ClickLabel *Image1 = nullptr;
    std::array<QLineEdit *, 7> Text16{};         // 0 interval to send, 1 interval read, 2 to 6 HUD/PO2
    QGroupBox *Frame4 = nullptr;                 // "HUD and PO2 Alarm"
    QLineEdit *Text3 = nullptr;                  // command letter
    QLineEdit *Text6 = nullptr;                  // trigger character
    QLineEdit *Text11 = nullptr;                 // prefix
    QLineEdit *Text9 = nullptr;                  // value
    QLineEdit *Text10 = nullptr;                 // suffix
    QLineEdit *Text5 = nullptr;                  // upload file name
    QLineEdit *Text12 = nullptr;                 // book index
    QLineEdit *TextResponse = nullptr;
    QLabel *Label1 = nullptr;                    // "Trigger Char"
    QLabel *Label3 = nullptr;                    // "Data to send"
    QLabel *Label6 = nullptr;                    // "Location"
    QLabel *Label7 = nullptr;                    // "Interval :"
    QLabel *AFLabel1 = nullptr;                  // "Book Index"
    QLabel *AFLabel2 = nullptr;                  // "File Name"
    QLabel *AFLabel4 = nullptr;                  // "Results"
    QPushButton *Command2 = nullptr;             // the console's send
    QPushButton *Command5 = nullptr;             // "Send File/Text"
    QFrame *Shape1 = nullptr;                    // outline of the send button
    std::array<QRadioButton *, 12> Option1{};    // the console's command choice

    // Menus.
    QMenuBar *menuBar = nullptr;
    QMenu *mnuFile = nullptr;
    QAction *mnuOpen = nullptr;
    QAction *mnuExit = nullptr;
    QMenu *mnuGas = nullptr;
    QMenu *mnuCommand = nullptr;
    QAction *mnuLogo = nullptr;
    QAction *mnuIntget = nullptr;
    QAction *mnuIntSend = nullptr;
    QAction *mnuDiveSum = nullptr;
    QAction *mnuSumLast = nullptr;
    QAction *mnuGasUp = nullptr;
    QAction *mnuBookUp = nullptr;
    QAction *mnuPersSend = nullptr;
    QAction *mnuOther = nullptr;
    QAction *mnuQuitQK = nullptr;
    QMenu *mnuEdit = nullptr;
    QMenu *mnuView = nullptr;
    QAction *mnuTips = nullptr;
    QAction *mnuDetOn = nullptr;
    QAction *mnuDetOff = nullptr;
    QAction *mnuLogoConv = nullptr;
    QMenu *mnuAdvanced = nullptr;
    QAction *mnuAdvancedOption = nullptr;
    QAction *mnuConnectProb = nullptr;
    QAction *mnuFindQK = nullptr;
    QAction *mnuHud = nullptr;
    QAction *mnubackdive = nullptr;

    // Serial ports.
    CommPort *MSComm1 = nullptr;
    std::array<CommPort *, ScanPortCount> MSComm2{};

    // Timers, with the window's intervals.
    QTimer *Timer1 = nullptr;   // 500 ms, link monitor
    QTimer *Timer2 = nullptr;   // 500 ms, dive-list sequence
    QTimer *Timer3 = nullptr;   // 500 ms, download watcher
    QTimer *Timer4 = nullptr;   // 10000 ms, help texts and clock
    QTimer *Timer5 = nullptr;   // 2000 ms, new-folder watcher
    QTimer *Timer6 = nullptr;   // 1000 ms, requested readings
    QTimer *Timer7 = nullptr;   // 1000 ms, unrequested readings
    QTimer *Timer8 = nullptr;   // 5000 ms, port search

    // ---- State ----------------------------------------------------------------------------
    QByteArray ReceiveBuffer;            // everything received since last emptied
    QByteArray RxCopy;                   // the monitor's copy of it
    qint32 RxChunkCount = 0;             // reads that left the buffer ending in a printable
    std::array<QByteArray, 36> ScanBuffer;   // text of scan port k since the search started
    qint16 ScanTicks = 0;                // fruitless search ticks since the start
    bool TipsShown = false;

    qint32 CommandTicks = 0;
    qint32 AckCount = 0;
    qint32 IdleTicks = 0;
    qint32 LastChunkCount = 0;
    int CommandWatch = 0;
    int SingleDiveMode = 0;
    int DiveFileWritten = 0;
    int DivesReceived = 0;
    int ActivityTicks = 0;
    int ReplyParsed = 0;
    QString ReplyMarker;
    int ReplyLength = 0;
    QString ReplySuffix;
    int BackupMode = 0;
    bool DownloadIdle = true;
    bool MoreSelected = false;
    int CurrentGridRow = 0;
    int GridShiftState = 0;
    QString FieldValue;                  // the last download command written
    QString LastSent;
    QString UploadFileShown;
    QString UploadFileName;
    QString OptionFileName;
    QString ConvertedLogoName;           // the .bmt name the last logo conversion announced
    // The body last loaded from an upload file. While Logo Upload or Book Upload is selected the
    // send takes it, whatever another window writes into the shared GasData meanwhile (the
    // settings window's tick puts its gas part there every second); the monitor drops it once
    // neither is selected.
    std::optional<QString> UploadBody;
    // Typed length limit of the value box Text9 (0: none); text the program puts in keeps its
    // length.
    int Text9Limit = 0;
    // An upload body holds at most this many bytes of its file.
    static constexpr int UploadLimit = 20000;
    QString PersonalDetailsDefault;
    QString OtherTextDefault;

    // A download or a backup that receives no byte for this long ends with the download's
    // message; the files already written stay. Tests may shorten the limit.
    static constexpr qint64 DownloadSilenceMsecs = ReplyWatch::SilenceMsecs;
    qint64 DownloadSilenceLimit = DownloadSilenceMsecs;
    // Milliseconds on a steady clock, read at each request and watcher tick; tests put a clock
    // of their own here.
    std::function<qint64()> ClockMsecs = &LinkWindow::steadyClockMsecs;
    static qint64 steadyClockMsecs();
    // The dives of the current download whose reply came without a file being written, by
    // their names in the grid.
    QStringList DivesNotWritten;

    // The refresh sequence: the list, the follow-up and the settings record, whose wait ends
    // after its limit so that a later dive reply holding "End" is not taken for a dive list.
    RefreshSequence refreshSequence;
    // The console's send: the command line, the wait for its echo and the body.
    ConsoleSend consoleSend;

    // The help text shown last (1 to 5); program-wide, never reset by the window.
    static int HelpTextIndex;

    // The five help texts and the series help.
    static const QString &helpText(int index);
    static const QString &seriesHelpText();

private:
    // The console set for the dive summary "M" with nothing behind it.
    void prepareDiveSummary();
    void buildUi();
    void buildMenus();
    void wireDiveList();
    void wireConsole();
    void wireSetupScreen();
    // The Command menu items' common part: only `item` checked, the send button captioned
    // like it, and its help text shown.
    void commandMenuClicked(QAction *item, const QString &help, const QString &mainHelp);
    // Grid colours of the data cells (columns 1 to Cols-1) of one row.
    void markRow(int row);
    void normalRow(int row);
    bool cellIsBlue(int row, int column) const;
    bool cellIsYellow(int row, int column) const;
    // The marks of the dive rows (grid rows 1 to Rows-1), blue being marked.
    QList<RowMarks> rowMarks() const;
    // The end of the watcher's tick after a chosen-dives download or a backup: the window is
    // unloaded, the main window shown and the import run.
    void watcherDiveStep(ReplyWatch::Outcome outcome);
    void watcherBackupStep();
    void endChosenDownload();
    void startDownload();
    void showWaitPanel();
    // The watcher's wait is over: the download buttons back, the wait panel hidden.
    void hideWaitPanel();
    // Ends a download or backup whose instrument fell silent.
    void endSilentWait();
    void closeScanPorts(int first, int last);
    void closeAllPorts();
    // The three download buttons and the three pictures beside the dive list.
    void showDownloadControls(bool on);

    bool m_inTimer1 = false;
    bool m_inTimer2 = false;
    bool m_inTimer3 = false;
    bool m_inTimer8 = false;
    ReplyWatch m_replyWatch;             // the request and reply of the dive or backup awaited
    QString m_uploadDialogName;          // the file name the upload dialog last held
    QString m_uploadDialogFolder;        // the folder it was last in (empty: the current one)
};

} // namespace marlune
