/*
 * Builds the reprogramming window and ties it to one serial port, one ReprogSend exchange and the
 * status watch. Handlers change the shown state in m_screen and then call render(), which is the
 * only place that copies m_screen into the widgets. Timer1 runs the status watch every 500 ms
 * through WindowWatchHost, except while a send runs. runSend() stops the timer, drives m_send step
 * by step, turns each event into screen changes in sendEvent() and then restarts the timer.
 * m_sending keeps a send from starting inside another one: keys and sends are refused while it is
 * set, and closes are held back through m_closeAfterSend until the send loop returns.
 */
#include "reprog/ReprogWindow.h"

#include "common/ProgramFolder.h"
#include "link/ComPortFile.h"
#include "link/LinkPeers.h"
#include "platform/CommPort.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Guarded.h"
#include "platform/Helpers.h"
#include "platform/PlainFiles.h"
#include "platform/Yield.h"
#include "reprog/BlinkForm.h"
#include "reprog/SogChecksum.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace marlune {

namespace {

constexpr int Timer1Msecs = 500;
constexpr int Baud9600Rate = 960;     // bytes a second at 9600 baud, 8 data bits, 1 stop bit
// The same ten bits a byte at 38400 baud: 38400 / 10 = 3840 bytes a second.
constexpr int Baud38400Rate = 3840;
// A send's wait for the instrument yields to the window in slices of this length.
constexpr qint64 SendWaitSliceMsecs = 20;
// A file to send is read whole; a longer one is taken for a missing file.
constexpr qint64 SendFileMaxBytes = 64 * 1024 * 1024;
// The values are in blue-green-red order, so red is 0x0000FF and yellow 0x00FFFF; Face falls
// through to the palette's button colour.
QColor paintColour(Paint paint)
{
    switch (paint) {
    case Paint::Green: return colorFromBgr(0x00FF00);
    case Paint::Yellow: return colorFromBgr(0x00FFFF);
    case Paint::Red: return colorFromBgr(0x0000FF);
    case Paint::Black: return colorFromBgr(0x000000);
    case Paint::Face: break;
    }
    return QApplication::palette().color(QPalette::Button);
}

void paint(QWidget *widget, Paint colour)
{
    setBackColor(widget, paintColour(colour));
}

// Whether the stored port number and the one in use differ as whole numbers (the fraction
// dropped; a text without a number is 0). A stored text whose number is too large to read
// differs from every port.
bool portNumbersDiffer(const QString &stored, const QString &inUse)
{
    try {
        // Whole numbers only: 3.7 and 3 both truncate to 3 and count as the same port, so the
        // record is not rewritten.
        return std::trunc(val(stored)) != std::trunc(val(inUse));
    } catch (const std::overflow_error &) {
        return true;
    }
}

// The watch's way to the window.
class WindowWatchHost : public StatusWatchHost {
public:
    // Holds a reference to the window; it is built on the stack in Timer1_Timer and lives for that
    // one tick.
    explicit WindowWatchHost(ReprogWindow &w) : m_w(w) {}
    bool portOpen() override { return m_w.MSComm1->isOpen(); }
    int portNumber() override { return m_w.MSComm1->portNumber(); }
    // A closed port reads as no input rather than being read.
    QByteArray readInput() override { return m_w.MSComm1->isOpen() ? m_w.MSComm1->readAll() : QByteArray(); }
    // Goes through the panel, so a key the watch presses acts exactly like a click on it.
    void pressKey(int index) override { m_w.panel->SendCh_Click(index); }
    bool askTryAgain() override
    {
        // Renders first, so the question is asked over the current screen rather than a stale one.
        m_w.render();
        return msgBox(QString::fromLatin1(TryAgainMessage), MsgButtons::YesNo,
                      QString::fromLatin1(TryAgainTitle)) == MsgAnswer::Yes;
    }
    // A send started by the watch runs inside the tick; runSend stops and restarts Timer1 around
    // it.
    void sendToInstrument() override { m_w.Command2_Click(); }
    void recoveryGaveUp() override
    {
        m_w.render();
        msgBox(QString::fromLatin1(NotReprogrammedMessage));
    }
    QString imagePath(const QString &name) override { return reprogFolder() + QLatin1Char('/') + name; }
    QString checksumListPath() override { return marlune::checksumListPath(); }

private:
    ReprogWindow &m_w;
};

} // namespace

// Widgets come first; Timer1 gets its 500 ms interval here but only starts at the end of formLoad.
ReprogWindow::ReprogWindow() : Form(QString::fromLatin1(FormName))
{
    setWindowTitle(QStringLiteral("QK Reprogramming Link"));
    buildUi();
    MSComm1 = new CommPort(programPath(QStringLiteral("ports")), this);
    MSComm1->setObjectName(QStringLiteral("MSComm1"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(Timer1Msecs);
    connectGuarded(Timer1, &QTimer::timeout, this, &ReprogWindow::Timer1_Timer);
}

void ReprogWindow::buildUi()
{
    // The lambda returns the base pointer, so each result is cast back to the type just created.
    auto named = [](QWidget *w, const QString &name) {
        w->setObjectName(name);
        return w;
    };
    auto *outer = new QVBoxLayout(this);
    auto *bar = new QMenuBar(this);
    outer->setMenuBar(bar);
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    mnuOpen = file->addAction(QStringLiteral("&Open"));
    mnuExit = file->addAction(QStringLiteral("&Exit"));
    QMenu *view = bar->addMenu(QStringLiteral("&View"));
    mnuAutoRefresh = view->addAction(QStringLiteral("Auto refresh"));
    mnuAutoRefresh->setCheckable(true);
    mnuAdvanced = view->addAction(QStringLiteral("Advanced"));
    mnuAdvanced->setCheckable(true);
    connectGuarded(mnuOpen, &QAction::triggered, this, [this] { Command7_Click(); });
    connectGuarded(mnuExit, &QAction::triggered, this, [this] { mnuExit_Click(); });
    // Auto refresh only sets the flag for the watch; Advanced changes which frame shows, so it
    // renders at once.
    connectGuarded(mnuAutoRefresh, &QAction::toggled, this, [this](bool on) { m_screen.autoRefresh = on; });
    connectGuarded(mnuAdvanced, &QAction::toggled, this, [this](bool on) {
        m_screen.advanced = on;
        render();
    });

    auto *grid = new QGridLayout;
    outer->addLayout(grid, 1);

    // Left column: the port, the steps, the file and the send.
    auto *left = new QVBoxLayout;
    grid->addLayout(left, 0, 0);
    auto *portRow = new QHBoxLayout;
    Text7 = static_cast<QLineEdit *>(named(new QLineEdit(this), QStringLiteral("Text7")));
    Text7->setToolTip(QStringLiteral("Type in com port number that the QK/Corvanthe is connected on. "
                                     "Use Windows setup tocheck which com port number if you are not "
                                     "sure of number."));
    Text7->setMaximumWidth(60);
    Text8 = static_cast<QLineEdit *>(named(new QLineEdit(this), QStringLiteral("Text8")));
    Text8->setReadOnly(true);
    Text8->setMaximumWidth(60);
    Command6 = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("Set Port"), this), QStringLiteral("Command6")));
    Check1 = static_cast<QCheckBox *>(named(new QCheckBox(QStringLiteral("9600 baud"), this), QStringLiteral("Check1")));
    Check1->setToolTip(QStringLiteral("Normall setting is 9600 checked"));
    Check1->setChecked(true);
    portRow->addWidget(new QLabel(QStringLiteral("Com port"), this));
    portRow->addWidget(Text7);
    portRow->addWidget(Command6);
    portRow->addWidget(Text8);
    portRow->addWidget(Check1);
    portRow->addStretch(1);
    left->addLayout(portRow);

    Label2 = static_cast<QLabel *>(named(new QLabel(this), QStringLiteral("Label2")));
    Label2->setText(QStringLiteral("To abort - do long press of both switches on QK\n"
                                   "1. Put QK into Prog from the Setup menu. See manual for details.\n"
                                   "2. Send Data\n"
                                   "3. Restart QK if Programming Complete"));
    left->addWidget(Label2);

    auto *fileRow = new QHBoxLayout;
    Text5 = static_cast<QLineEdit *>(named(new QLineEdit(this), QStringLiteral("Text5")));
    Command7 = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("Choose File"), this), QStringLiteral("Command7")));
    Label9 = static_cast<ClickLabel *>(named(new ClickLabel(QStringLiteral("Choose File"), this), QStringLiteral("Label9")));
    fileRow->addWidget(Label9);
    fileRow->addWidget(Text5, 1);
    fileRow->addWidget(Command7);
    left->addLayout(fileRow);

    auto *sendRow = new QHBoxLayout;
    Command2 = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("Send to QK"), this), QStringLiteral("Command2")));
    Command2->setMinimumHeight(40);
    Label5 = static_cast<QLabel *>(named(new QLabel(QStringLiteral("Wait....."), this), QStringLiteral("Label5")));
    Label5->hide();
    sendRow->addWidget(Command2, 1);
    sendRow->addWidget(Label5);
    left->addLayout(sendRow);
    ProgressBar1 = static_cast<QProgressBar *>(named(new QProgressBar(this), QStringLiteral("ProgressBar1")));
    ProgressBar1->setValue(0);
    left->addWidget(ProgressBar1);

    // The lights.
    auto *lights = new QGridLayout;
    // Five lights, each with two lamps and a caption; render paints them from m_screen.lights.
    for (int i = 0; i < 5; ++i) {
        Shape5[i] = static_cast<QFrame *>(named(new QFrame(this), QStringLiteral("Shape5_%1").arg(i)));
        Shape4[i] = static_cast<QFrame *>(named(new QFrame(this), QStringLiteral("Shape4_%1").arg(i)));
        for (QFrame *lamp : {Shape5[i], Shape4[i]}) {
            lamp->setFixedSize(16, 16);
            lamp->setFrameShape(QFrame::Box);
        }
        Label4[i] = static_cast<QLabel *>(named(new QLabel(QStringLiteral("??"), this), QStringLiteral("Label4_%1").arg(i)));
        Label4[i]->setMinimumWidth(220);
        Label4[i]->setMargin(2);
        lights->addWidget(Shape5[i], i, 0);
        lights->addWidget(Shape4[i], i, 1);
        lights->addWidget(Label4[i], i, 2);
    }
    left->addLayout(lights);

    auto *sums = new QGridLayout;
    Text13 = static_cast<QLineEdit *>(named(new QLineEdit(this), QStringLiteral("Text13")));
    Text14 = static_cast<QLineEdit *>(named(new QLineEdit(this), QStringLiteral("Text14")));
    Text15 = static_cast<QLineEdit *>(named(new QLineEdit(this), QStringLiteral("Text15")));
    sums->addWidget(new QLabel(QStringLiteral("Check sum file"), this), 0, 0);
    sums->addWidget(Text13, 0, 1);
    sums->addWidget(Text15, 0, 2);
    sums->addWidget(new QLabel(QStringLiteral("Check sum QK"), this), 1, 0);
    sums->addWidget(Text14, 1, 1);
    left->addLayout(sums);

    auto *homeRow = new QHBoxLayout;
    Label11 = static_cast<ClickLabel *>(named(new ClickLabel(QStringLiteral("Home"), this), QStringLiteral("Label11")));
    Label11->setToolTip(QStringLiteral("Returns to previous screen"));
    Label10 = static_cast<QLabel *>(named(new QLabel(this), QStringLiteral("Label10")));
    homeRow->addWidget(Label11);
    homeRow->addStretch(1);
    homeRow->addWidget(Label10);
    left->addLayout(homeRow);
    left->addStretch(1);

    // Right column: the receive box, the final-task and recovery frames, the instructions over
    // the command panel.
    auto *right = new QVBoxLayout;
    grid->addLayout(right, 0, 1);
    grid->setColumnStretch(1, 1);
    Text4 = static_cast<QPlainTextEdit *>(named(new QPlainTextEdit(this), QStringLiteral("Text4")));
    Text4->setMinimumHeight(160);
    right->addWidget(Text4, 1);

    Frame5 = static_cast<QGroupBox *>(named(new QGroupBox(this), QStringLiteral("Frame5")));
    auto *f5 = new QVBoxLayout(Frame5);
    f5->addWidget(new QLabel(QStringLiteral("Wait.. Performing final reprogramming tasks.. This will only take a minute or so..."), Frame5));
    ProgressBar2 = static_cast<QProgressBar *>(named(new QProgressBar(Frame5), QStringLiteral("ProgressBar2")));
    ProgressBar2->setRange(0, FinalTasksBarMax);
    f5->addWidget(ProgressBar2);
    Frame5->hide();
    right->addWidget(Frame5);

    Frame6 = static_cast<QGroupBox *>(named(new QGroupBox(QStringLiteral("System Recovery"), this), QStringLiteral("Frame6")));
    auto *f6 = new QVBoxLayout(Frame6);
    Label16 = static_cast<QLabel *>(named(new QLabel(QStringLiteral("System doing reprog again. Waiting for QK.. This could take upto 5 minutes. Do not turn off or close."), Frame6), QStringLiteral("Label16")));
    Label16->setWordWrap(true);
    f6->addWidget(Label16);
    ProgressBar3 = static_cast<QProgressBar *>(named(new QProgressBar(Frame6), QStringLiteral("ProgressBar3")));
    ProgressBar3->setRange(0, RecoveryBarMax);
    f6->addWidget(ProgressBar3);
    Frame6->hide();
    right->addWidget(Frame6);

    Frame3 = static_cast<QFrame *>(named(new QFrame(this), QStringLiteral("Frame3")));
    Frame3->setFrameShape(QFrame::StyledPanel);
    auto *f3 = new QVBoxLayout(Frame3);
    Label14 = static_cast<QLabel *>(named(new QLabel(Frame3), QStringLiteral("Label14")));
    Label14->setWordWrap(true);
    Label14->setText(QStringLiteral(
        "Put QK or RB into Prog mode from Setup menu. This should be done before entering this Reprog "
        "screen. If this is done correctly, then the file to be used will appear automatically.  The "
        "sog file, and chklst,txt file should both be copied from the email to the directory shown "
        "below. If this is done correctly, then just click the Send to QK button below, and the system "
        "will start reprogramming. If in doubt, do not reprogram."));
    f3->addWidget(Label14);
    for (int i = 0; i < 2; ++i) {
        Label8[i] = static_cast<QLabel *>(named(new QLabel(Frame3), QStringLiteral("Label8_%1").arg(i)));
        Label8[i]->setWordWrap(true);
        Label8[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        f3->addWidget(Label8[i]);
    }
    right->addWidget(Frame3);

    // The instrument keys and the command panel. The keys are always there; the panel's
    // command frame shows where the instructions are when View > Advanced is checked.
    commandPanelHost = named(new QWidget(this), QStringLiteral("commandPanelHost"));
    auto *hostLayout = new QVBoxLayout(commandPanelHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    ReprogCommandPanel::Host host;
    // The panel reads and writes the receive text through m_screen, so render stays the only
    // writer of Text4.
    host.receivedText = [this] { return m_screen.text4; };
    host.setReceivedText = [this](const QString &text) {
        m_screen.text4 = text;
        render();
    };
    host.keyStarting = [this] {
        m_screen.progressBar = 0;
        render();
    };
    host.keyDone = [this] {
        m_screen.phase = 0;
        render();
    };
    host.diveRequested = [this] {
        // The watch now reads the port into the receive box and looks for the dive's profile.
        m_screen.getDiveMode = true;
        m_screen.portReady = false;
        m_screen.command3Enabled = false;
    };
    host.optionImageBox = [this](ImageBoxEffect effect) { optionImageBox(effect); };
    host.sendCommand = [this] { Command4_Click(); };
    host.sendFileText = [this] { Command5_Click(); };
    // The panel's writes go through sendBytes, which refuses them during a send or while the port
    // is closed.
    panel = new ReprogCommandPanel([this](const QByteArray &bytes) { return sendBytes(bytes); },
                                   std::move(host), commandPanelHost);
    hostLayout->addWidget(panel);
    // Hidden at first; from then on render shows Frame1 exactly when the instructions frame is
    // hidden.
    panel->Frame1->hide();
    right->addWidget(commandPanelHost);

    connectGuarded(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connectGuarded(Check1, &QCheckBox::toggled, this, [this](bool) { Check1_Click(); });
    connectGuarded(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connectGuarded(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connectGuarded(Label9, &ClickLabel::clicked, this, [this] { Command7_Click(); });
    // Home during a send only asks for the close; runSend unloads once the send has returned.
    connectGuarded(Label11, &ClickLabel::clicked, this, [this] {
        if (m_sending)
            m_closeAfterSend = true;
        else
            unloadMe();
    });
    resize(1000, 680);
}

void ReprogWindow::setCaptions()
{
    const QString folder = QDir::toNativeSeparators(reprogFolder());
    Label8[0]->setText(QStringLiteral("Save sog and chklst.txt files from email to: ") + folder);
    Label8[1]->setText(QStringLiteral("Save sog and chklst.txt files file from email to: ") + folder);
}

void ReprogWindow::chooseDefaultImage()
{
    // The chosen default also becomes the file dialog's starting name, and the transfer bar goes
    // back to 0.
    m_screen.chooseImage(reprogFolder() + QLatin1Char('/') + QString::fromLatin1(DefaultImageRb),
                         checksumListPath());
    m_dialogFile = m_screen.text5;
    m_screen.progressBar = 0;
}

void ReprogWindow::formLoad()
{
    m_screen.userChoseFile = false;
    m_screen.noRecovery = false;
    setCaptions();
    chooseDefaultImage();
    m_screen.codeSent = false;
    m_screen.phase = 0;
    // Shown before the port is touched, so the warning comes up even when opening the port fails.
    msgBox(QStringLiteral("CLOSE ALL OTHER PROGRAMS FOR MOST RELIABLE LINK. DO NOT USE MOUSE OR "
                          "KEYBOARD WHEN UNIT IS PROGRAMMING."));

    // The port search saved the instrument's port just before it handed over.
    QString saved;
    // The record read is what Text7 shows; an empty one leaves the link controls disabled.
    readComPortRecord(comPortFilePath(), &saved);
    Text7->setText(saved);
    bool portFailed = false;
    if (saved.isEmpty()) {
        m_screen.disableLinkControls();
    } else {
        if (MSComm1->isOpen())
            MSComm1->close();
        const auto number = cInt16(saved);
        // The number must fit and lie within the port range; Check1_Click applies the baud setting
        // before the open.
        if (number && *number >= CommPort::FirstPort && *number <= CommPort::LastPort) {
            MSComm1->setPortNumber(*number);
            Check1_Click();
            portFailed = !MSComm1->open();
        } else {
            portFailed = true;
        }
        if (!portFailed) {
            // The port in use, as "Set Port" shows it: a close before the watch's first tick
            // must not take the saved number for an empty one.
            m_screen.text8 = QString::number(*cInt16(saved));
            m_screen.enableLinkControls();
            // One refresh key press as soon as the port opens.
            panel->SendCh_Click(KeyRefresh);
        }
    }
    if (portFailed) {
        msgBox(QStringLiteral("Choose different com port number. Check which comport the serial port is "
                              "using windows System control panel.\r\nExit ReProg and check comport number!"));
        m_screen.disableLinkControls();
        // On failure the default image is chosen again, so the file box never shows a half-set
        // state.
        chooseDefaultImage();
    } else {
        m_screen.text13.clear();
        m_screen.text14.clear();
        m_screen.text15.clear();
        // The folder goes to the clipboard, ready to paste where the files are saved.
        QApplication::clipboard()->setText(QDir::toNativeSeparators(reprogFolder()));
        setCaptions();
        chooseDefaultImage();
    }
    render();
    // Connected only after the saved number is in Text7, so the load's own setText does not reopen
    // the port; after this, every edit of the box closes and reopens it.
    connectGuarded(Text7, &QLineEdit::textChanged, this, [this](const QString &) { Command6_Click(); });
    Timer1->start();
}

void ReprogWindow::Command6_Click()
{
    const QString text = Text7->text();
    if (text.isEmpty()) {
        if (MSComm1->isOpen())
            MSComm1->close();
        m_screen.disableLinkControls();
        render();
        return;
    }
    // The port is always closed before a new number is tried, even when it is the same number.
    if (MSComm1->isOpen())
        MSComm1->close();
    const auto number = cInt16(text);
    if (!number || *number < CommPort::FirstPort || *number > CommPort::LastPort) {
        m_screen.disableLinkControls();
        render();
        msgBox(QStringLiteral("Choose different number"));
        return;
    }
    MSComm1->setPortNumber(*number);
    Check1_Click();
    if (!MSComm1->open()) {
        // The port stays closed, and the keys with it: nothing would reach the instrument.
        m_screen.disableLinkControls();
        render();
        msgBox(QStringLiteral("Choose different number"));
        return;
    }
    // Text8 changes only after a successful open, so it always names the last port that opened;
    // formUnload saves that one.
    m_screen.text8 = QString::number(*number);
    m_screen.enableLinkControls();
    render();
}

void ReprogWindow::Check1_Click()
{
    // Applied on every toggle and before every open, so the port always opens with the box's baud
    // rate.
    MSComm1->setSettings(Check1->isChecked() ? QStringLiteral("9600,n,8,1") : QStringLiteral("38400,n,8,1"));
}

void ReprogWindow::formUnload()
{
    // The send is cancelled first, so nothing more is written while the port is being closed.
    m_send.cancel();
    Timer1->stop();
    // With an empty port box the stored record is left alone; otherwise it is rewritten only when
    // the port in use differs.
    if (!Text7->text().isEmpty()) {
        QString stored;
        readComPortRecord(comPortFilePath(), &stored);
        const QString inUse = m_screen.text8;
        if (portNumbersDiffer(stored, inUse))
            writeComPortRecord(comPortFilePath(), inUse);
    }
    if (MSComm1->isOpen())
        MSComm1->close();
    unloadForm<BlinkForm>();
    showForm<MainWindowPeer>();
}

void ReprogWindow::closeEvent(QCloseEvent *event)
{
    // A close from inside a send stops the send; the window closes once the send has returned.
    if (m_sending) {
        m_closeAfterSend = true;
        event->ignore();
        return;
    }
    Form::closeEvent(event);
}

void ReprogWindow::mnuExit_Click()
{
    // The blink window goes at once, even when the close itself waits for the send to return.
    unloadForm<BlinkForm>();
    if (m_sending)
        m_closeAfterSend = true;
    else
        unloadMe();
}

bool ReprogWindow::sendBytes(const QByteArray &bytes)
{
    // Refused during a send so no key writes into a transfer; true only when every byte was taken
    // by the port.
    if (m_sending || !MSComm1->isOpen())
        return false;
    return MSComm1->write(bytes) == bytes.size();
}

void ReprogWindow::writeToPort(const QByteArray &bytes)
{
    // A closed port ends nothing: the key or the send goes on without a message.
    if (MSComm1->isOpen() && !bytes.isEmpty())
        MSComm1->write(bytes);
}

void ReprogWindow::Command4_Click()
{
    if (m_sending)
        return;
    // Writes the command letter alone, with no trigger wait and no file; the screen flags are set
    // the same way CommandSent sets them.
    m_screen.text4.clear();
    m_screen.getDiveMode = false;
    m_screen.portReady = true;
    m_screen.text4 = panel->Text3->text();
    writeToPort(m_screen.text4.toLatin1());
    render();
}

namespace {

// How the panel's chosen option changes a send.
SendOption sendOption(int panelOption)
{
    switch (panelOption) {
    case OptionIntervalSend: return SendOption::IntervalSend;
    case OptionBookUpload: return SendOption::BookUpload;
    case OptionPersonalData: return SendOption::PersonalData;
    // Any other option number sends as Plain.
    default: return SendOption::Plain;
    }
}

} // namespace

// A send as the panel's command fields and the image box describe it.
ReprogSend::Request ReprogWindow::panelRequest(bool withCommand)
{
    ReprogSend::Request request;
    request.withCommand = withCommand;
    request.command = panel->Text3->text();
    request.trigger = panel->Text6->text();
    const int option = panel->chosenOption();
    request.option = sendOption(option);
    // Kept so that Prepared can show in Text9 the value exactly as it went out.
    m_paddedValue = paddedOptionValue(option, panel->Text9->text());
    request.commandText = QString::fromLatin1(
        optionCommandText(option, panel->Text11->text(), m_paddedValue, panel->Text10->text()));
    // Text5 as the last watch tick copied it into m_screen, not as typed since that tick.
    request.filePath = m_screen.text5;
    // Only a regular file (a link to one counts) is sent, never waiting on what else stands
    // under the name; anything else sends as a missing file does.
    if (!request.filePath.isEmpty()
        && readSmallFile(request.filePath, SendFileMaxBytes, &request.file, true) == SmallFileRead::Read)
        request.fileLength = request.file.size();
    // A failed or refused read leaves file empty and fileLength 0.
    return request;
}

void ReprogWindow::Command2_Click()
{
    if (m_sending)
        return;
    // Only "Send to QK" resets the bar; "Send File/Text" keeps it.
    m_screen.progressBar = 0;
    runSend(panelRequest(true));
}

void ReprogWindow::Command5_Click()
{
    if (m_sending)
        return;
    // The same request without the command letter, so the send starts at the command text.
    runSend(panelRequest(false));
}

void ReprogWindow::optionImageBox(ImageBoxEffect effect)
{
    switch (effect) {
    // The three effects differ only in whether the file box and the shown image name are emptied.
    case ImageBoxEffect::KeepBoxShowChosen:
        m_screen.sogFileShown = m_screen.sogFile;
        break;
    case ImageBoxEffect::EmptyBoxShowChosen:
        m_screen.text5.clear();
        m_screen.sogFileShown = m_screen.sogFile;
        break;
    case ImageBoxEffect::EmptyBoth:
        m_screen.text5.clear();
        m_screen.sogFileShown.clear();
        break;
    }
    // The book-upload option alone enables Text12.
    m_screen.bookUploadChosen = panel->chosenOption() == OptionBookUpload;
    m_screen.text12Enabled = m_screen.bookUploadChosen;
    render();
}

void ReprogWindow::setControlsBusy(bool busy)
{
    // No key, option or command may write into a transfer.
    panel->setBusy(busy);
    // render also disables Command2 and Command7 while m_sending is set.
    render();
}

void ReprogWindow::setBlinkShown(bool shown)
{
    if (shown) {
        showForm<BlinkForm>();
    } else {
        unloadForm<BlinkForm>();
    }
}

// Drives one send: its writes go to the port, what the port receives goes to it, and the window
// stays responsive while it waits. The status watch is stopped for the whole send and starts
// again on every way out of it.
void ReprogWindow::runSend(const ReprogSend::Request &request)
{
    if (m_sending)
        return;
    m_sending = true;
    Timer1->stop();
    setControlsBusy(true);
    QElapsedTimer clock;
    clock.start();
    // The pacing rate follows the baud checkbox, so the exchange keeps pace with the line actually
    // in use.
    m_send.setLineRate(Check1->isChecked() ? Baud9600Rate : Baud38400Rate, OutputBufferBytes);
    m_send.start(request, clock.elapsed());
    bool aborted = false;
    bool prepared = false;
    while (m_send.running()) {
        const ReprogSend::Step step = m_send.next(clock.elapsed());
        writeToPort(step.write);
        for (const ReprogSend::Event event : step.events) {
            // Both flags stick for the rest of the send, because Finished comes in a later or the
            // same step.
            aborted = aborted || event == ReprogSend::Event::Aborted;
            prepared = prepared || event == ReprogSend::Event::Prepared;
            // Link controls come back only when Prepared disabled them and the window is not about
            // to close on an abort.
            if (event == ReprogSend::Event::Finished && prepared && !aborted)
                m_screen.enableLinkControls();
            sendEvent(event);
        }
        // Checked after each step's events, so a close takes effect between steps and no further
        // write goes out.
        if (m_closeAfterSend) {
            m_send.cancel();
            break;
        }
        if (step.waitMsecs > 0) {
            // A long wait is cut into 20 ms slices: a 1000 ms round returns after at most 20 ms,
            // or sooner when bytes arrive, yields to the window, and next() works out the rest
            // again.
            const int slice = int(std::min(step.waitMsecs, SendWaitSliceMsecs));
            if (MSComm1->isOpen())
                MSComm1->waitForReadyRead(slice);
            else
                QThread::msleep(ulong(slice));
            yieldEvents();
        }
        // Reading stops once the send ends, so later bytes stay in the port for the status watch.
        if (m_send.running() && MSComm1->isOpen()) {
            const QByteArray input = MSComm1->readAll();
            if (!input.isEmpty())
                m_send.received(input);
        }
    }
    m_sending = false;
    // Unloaded while the send yielded: its unloading cancelled the send and closed the port.
    if (isUnloaded())
        return;
    setBlinkShown(false);
    Label5->hide();
    setControlsBusy(false);
    Timer1->start();
    render();
    // Queued so the unload runs after runSend and its caller have returned, not from inside them.
    if (aborted || m_closeAfterSend)
        QMetaObject::invokeMethod(this, [this] { unloadMe(); }, Qt::QueuedConnection);
}

void ReprogWindow::sendEvent(ReprogSend::Event event)
{
    using E = ReprogSend::Event;
    switch (event) {
    case E::CommandSent:
        m_screen.getDiveMode = false;
        m_screen.portReady = true;
        m_screen.text4 = m_send.text4();
        break;
    case E::NoResponse:
        m_screen.text4 = m_send.text4();
        render();
        msgBox(QString::fromLatin1(NoResponseMessage), MsgButtons::Ok, QString::fromLatin1(NoResponseTitle));
        break;
    case E::Prepared:
        // The value box shows the value as it went out.
        if (panel->Text9->text() != m_paddedValue)
            panel->Text9->setText(m_paddedValue);
        // The restart key is greyed and disabled, and light 4 goes red, until the watch changes
        // them.
        m_screen.keyBack[KeyRestart] = Paint::Face;
        m_screen.keyEnabled[KeyRestart] = false;
        m_screen.lights[4] = {Paint::Red, QStringLiteral("QK Not Programmed")};
        m_screen.disableLinkControls();
        break;
    case E::NoFile:
        m_screen.enableLinkControls();
        break;
    case E::BadFile:
        render();
        msgBox(QString::fromLatin1(BadInputFileMessage));
        m_screen.enableLinkControls();
        break;
    case E::Sending:
        Label5->show();
        m_screen.lights[3].caption = QString::fromLatin1(SendingCaption);
        break;
    // Returns after its own render and yield, skipping the common render below.
    case E::Progress:
        m_screen.text4 = m_send.text4();
        // The limit is a qint64, so the bar's maximum is clamped to an int, and the position to
        // the limit.
        ProgressBar1->setMaximum(int(std::min<qint64>(m_send.sendLimit(), INT_MAX)));
        m_screen.progressBar = int(std::min(m_send.sendPosition(), m_send.sendLimit()));
        render();
        yieldEvents();
        return;
    case E::BlinkShow:
        setBlinkShown(true);
        // Yields so the blink window paints before the next write goes out.
        yieldEvents();
        break;
    case E::BlinkHide:
        setBlinkShown(false);
        break;
    case E::Aborted:
        m_screen.phase = 0;
        break;
    case E::EndReached:
        // Yellow when the end test passed, red when it failed; phase 1 or -1 follows it.
        m_screen.command2Back = m_send.endReached() ? Paint::Yellow : Paint::Red;
        m_screen.phase = m_send.phase();
        // Only a passed end test clears noRecovery; a failed one leaves it as it was.
        if (m_send.endReached())
            m_screen.noRecovery = false;
        m_screen.text4 = m_send.text4();
        m_screen.codeSent = true;
        break;
    case E::TextChanged:
        m_screen.text4 = m_send.text4();
        break;
    case E::RoundsStart:
        Label5->hide();
        break;
    case E::CountTooSmall:
        m_screen.phase = m_send.phase();
        break;
    case E::Verified:
        m_screen.phase = m_send.phase();
        Label5->hide();
        break;
    case E::NotVerified:
        m_screen.text4 = m_send.text4();
        render();
        msgBox(QString::fromLatin1(NotReprogrammedMessage));
        m_screen.phase = 0;
        break;
    case E::Finished:
        // Text the send received but never took in is appended, so it is still shown.
        m_screen.text4 = m_send.text4() + QString::fromLatin1(m_send.unread());
        Label5->hide();
        break;
    }
    render();
}

void ReprogWindow::Command7_Click()
{
    FileDialogRequest request;
    request.filter = QString::fromLatin1(SogFileFilter);
    request.initialFolder = reprogFolder();
    request.fileName = m_dialogFile;
    const QString chosen = dialogs().openFile(request);
    // A cancelled dialog keeps the file, but the checksum is still reloaded and the choice still
    // counts as the user's.
    if (!chosen.isEmpty()) {
        m_dialogFile = chosen;
        m_screen.text5 = chosen;
        m_screen.sogFile = chosen;
        m_screen.sogFileShown = chosen;
        m_screen.command2Back = Paint::Yellow;
        m_screen.command7Back = Paint::Face;
    }
    m_screen.loadChecksum(checksumListPath());
    m_screen.progressBar = 0;
    m_screen.userChoseFile = true;
    render();
}

void ReprogWindow::Timer1_Timer()
{
    // The guard keeps a tick from running inside another one, since the watch can yield or ask
    // questions; during a send the watch does not run at all.
    const TickGuard tick(m_inTimer1);
    if (!tick.entered() || m_sending)
        return;
    // The file box as the user left it.
    m_screen.text5 = Text5->text();
    m_screen.bookUploadChosen = panel->chosenOption() == OptionBookUpload;
    WindowWatchHost host(*this);
    runStatusWatch(m_screen, host);
    render();
}

void ReprogWindow::render()
{
    const ReprogScreen &s = m_screen;
    // Replacing only changed text avoids resetting the scroll on every render; after a change the
    // box scrolls to the newest line.
    if (Text4->toPlainText() != s.text4) {
        Text4->setPlainText(s.text4);
        Text4->verticalScrollBar()->setValue(Text4->verticalScrollBar()->maximum());
    }
    if (Text5->text() != s.text5)
        Text5->setText(s.text5);
    Text8->setText(s.text8);
    Text13->setText(s.text13);
    Text14->setText(s.text14);
    Text15->setText(s.text15);
    paint(Text14, s.text14Back);
    paint(Text7, s.text7Back);
    paint(Command2, s.command2Back);
    // Disabled during a send whatever the screen state says.
    Command2->setEnabled(s.command2Enabled && !m_sending);
    paint(Command7, s.command7Back);
    Command7->setVisible(s.command7Visible);
    Command7->setEnabled(!m_sending);
    for (int i = 0; i < KeyCount; ++i) {
        QPushButton *key = panel->SendCh[std::size_t(i)];
        paint(key, s.keyBack[i]);
        key->setEnabled(s.keyEnabled[i]);
    }
    panel->Command1->setEnabled(s.command1Enabled);
    panel->Command3->setEnabled(s.command3Enabled);
    panel->Text12->setEnabled(s.text12Enabled);
    Frame3->setVisible(s.instructionsVisible);
    panel->Frame1->setVisible(!s.instructionsVisible);
    for (int i = 0; i < 5; ++i) {
        Label4[i]->setText(s.lights[i].caption);
        paint(Label4[i], s.lights[i].colour);
        // A green light shows its left lamp green and its right lamp black; any other colour shows
        // the left lamp black and the right lamp red.
        const bool green = s.lights[i].colour == Paint::Green;
        paint(Shape5[i], green ? Paint::Green : Paint::Black);
        paint(Shape4[i], green ? Paint::Black : Paint::Red);
    }
    Label10->setText(s.label10);
    Frame5->setVisible(s.finalTasksVisible);
    ProgressBar2->setValue(std::min(s.finalTasksBar, FinalTasksBarMax));
    Frame6->setVisible(s.recoveryVisible);
    ProgressBar3->setValue(s.recoveryBar);
    // Clamped, because the transfer maximum can be smaller than a position left from another send.
    ProgressBar1->setValue(std::min(s.progressBar, ProgressBar1->maximum()));
}

} // namespace marlune
