#pragma once
// The reprogramming window `ReProg_Link` "QK Reprogramming Link". It takes over the instrument
// from the main window on a port of its own, watches the instrument's text every 500 ms (the
// status watch: five lights, the keys, the default image, the final tasks), and sends a firmware
// image through the exchange of reprog/ReprogSend, which it drives from the port. Its closing
// saves a changed port number and shows the main window again.

#include "platform/WindowRegistry.h"
#include "reprog/ReprogCommandPanel.h"
#include "reprog/ReprogSend.h"
#include "reprog/StatusWatch.h"

#include <array>

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace marlune {

class ClickLabel;
class CommPort;

class ReprogWindow : public Form {
    Q_OBJECT
public:
    static constexpr const char *FormName = "ReProg_Link";
    // The comm control's output buffer: a write waits until the line has room for it.
    static constexpr int OutputBufferBytes = 200;

    ReprogWindow();
    void formLoad() override;
    void formUnload() override;

    // For the command panel: one write on the window's port (false when it is closed or a
    // transfer runs), and whether a transfer runs.
    bool sendBytes(const QByteArray &bytes);
    bool transferring() const { return m_sending; }

    // The waits of the window's sends (ReprogSend's named constants unless set otherwise).
    void setSendWaits(const ReprogSend::Waits &waits) { m_send.setWaits(waits); }

    // "Set Port": opens MSComm1 on the number in Text7.
    void Command6_Click();
    // "9600 baud": the port's settings.
    void Check1_Click();
    // "Send to QK": the command letter, the trigger, then the file.
    void Command2_Click();
    // "Send Command": the command letter alone.
    void Command4_Click();
    // "Send File/Text": the command text and the file, without the letter.
    void Command5_Click();
    // "Choose File".
    void Command7_Click();
    // The status watch.
    void Timer1_Timer();

    // The controls' and variables' state the watch keeps; the window shows it after every action.
    ReprogScreen &screen() { return m_screen; }
    // Shows the screen in the controls.
    void render();

    CommPort *MSComm1 = nullptr;
    QTimer *Timer1 = nullptr;
    QLineEdit *Text7 = nullptr;     // port number typed by the user
    QLineEdit *Text8 = nullptr;     // port number in use
    QPushButton *Command6 = nullptr;
    QCheckBox *Check1 = nullptr;
    QPlainTextEdit *Text4 = nullptr;
    QLineEdit *Text5 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command7 = nullptr;
    ClickLabel *Label9 = nullptr;
    std::array<QLabel *, 5> Label4{};
    std::array<QFrame *, 5> Shape5{};    // green lamps
    std::array<QFrame *, 5> Shape4{};    // red lamps
    QLineEdit *Text13 = nullptr;
    QLineEdit *Text14 = nullptr;
    QLineEdit *Text15 = nullptr;
    QWidget *commandPanelHost = nullptr;   // holds the command panel
    // The instrument keys and the command panel with its command fields, which every send reads.
    ReprogCommandPanel *panel = nullptr;
    QFrame *Frame3 = nullptr;              // instructions covering the panel
    QLabel *Label14 = nullptr;
    std::array<QLabel *, 2> Label8{};
    QLabel *Label2 = nullptr;
    QLabel *Label5 = nullptr;              // "Wait....."
    QLabel *Label10 = nullptr;
    ClickLabel *Label11 = nullptr;         // "Home"
    QProgressBar *ProgressBar1 = nullptr;
    QGroupBox *Frame5 = nullptr;
    QProgressBar *ProgressBar2 = nullptr;
    QGroupBox *Frame6 = nullptr;
    QProgressBar *ProgressBar3 = nullptr;
    QLabel *Label16 = nullptr;
    QAction *mnuOpen = nullptr;
    QAction *mnuExit = nullptr;
    QAction *mnuAutoRefresh = nullptr;
    QAction *mnuAdvanced = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildUi();
    void setCaptions();
    void chooseDefaultImage();
    void openPort(int number);
    void runSend(const ReprogSend::Request &request);
    void sendEvent(ReprogSend::Event event);
    void writeToPort(const QByteArray &bytes);
    void setBlinkShown(bool shown);
    void setControlsBusy(bool busy);
    void optionImageBox(ImageBoxEffect effect);
    ReprogSend::Request panelRequest(bool withCommand);
    void mnuExit_Click();

    ReprogScreen m_screen;
    ReprogSend m_send;
    QString m_paddedValue;     // the value box as the current send writes it
    QString m_dialogFile;      // the open dialog's file name
    bool m_inTimer1 = false;
    bool m_sending = false;
    bool m_closeAfterSend = false;
};

} // namespace marlune
