// The command console: the configuration of a command from the table of commands, the send
// (command line, echo wait, body), the reply value, the settings window's upload, the Command
// menu and the setup items that drive the console.

#include "link/LinkWindow.h"

#include "common/AppState.h"
#include "link/ConsoleCommands.h"
#include "link/ConsoleSend.h"
#include "link/LinkText.h"
#include "platform/CommPort.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Helpers.h"
#include "platform/Guarded.h"
#include "platform/RawTextBox.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <climits>

namespace marlune {

namespace {

// Used by mnuIntget_Click as the start of both help texts; the connection hint is added after it.
const QString kIntervalGetHelp = QStringLiteral(
    "Click Interval Get. Response Box then shows the current recording interval for dive profile "
    "data. The interval can be changed using the Interval Send command.");

} // namespace

// The lambdas turn a member-function pointer into a guarded slot, so a button or menu item is
// wired to its handler in one line.
void LinkWindow::wireConsole()
{
    auto click = [this](QPushButton *b, void (LinkWindow::*handler)()) {
        connectGuarded(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    click(Command2, &LinkWindow::Command2_Click);
    click(Command5, &LinkWindow::Command5_Click);

    auto menu = [this](QAction *a, void (LinkWindow::*handler)()) {
        connectGuarded(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    menu(mnuLogo, &LinkWindow::mnuLogo_Click);
    menu(mnuIntget, &LinkWindow::mnuIntget_Click);
    menu(mnuIntSend, &LinkWindow::mnuIntSend_Click);
    menu(mnuDiveSum, &LinkWindow::mnuDiveSum_Click);
    menu(mnuSumLast, &LinkWindow::mnuSumLast_Click);
    menu(mnuGasUp, &LinkWindow::mnuGasUp_Click);
    menu(mnuBookUp, &LinkWindow::mnuBookUp_Click);
    menu(mnuPersSend, &LinkWindow::mnuPersSend_Click);
    menu(mnuOther, &LinkWindow::mnuOther_Click);
    menu(mnuOpen, &LinkWindow::OpenUploadFile);

    // The option's mouse-up configures the console; selecting it from code does not.
    for (int i = 0; i < int(Option1.size()); ++i)
        connectGuarded(Option1[i], &QRadioButton::clicked, this, [this, i] { Option1_Mouseup(i); });
    // Slots left null in the setup-item arrays are skipped. Picture14 is indexed with the same i
    // as Label19.
    for (int i = 0; i < int(Label19.size()); ++i) {
        if (Label19[i])
            connectGuarded(Label19[i], &ClickLabel::clicked, this, [this, i] { Label19_Click(i); });
        if (Picture14[i])
            connectGuarded(Picture14[i], &ClickLabel::clicked, this, [this, i] { Picture14_Click(i); });
    }
    connectGuarded(Image1, &ClickLabel::clicked, this, [this] { Image1_Click(); });
    // The typed length limit holds for typing only; text set by the program keeps its length.
    connectGuarded(Text9, &QLineEdit::textEdited, this, [this](const QString &text) {
        // A limit of 0 means no limit. The cut happens only on user edits, so values the program
        // sets, such as the defaults, are never trimmed.
        if (Text9Limit > 0 && text.size() > Text9Limit)
            Text9->setText(text.left(Text9Limit));
    });
}

// The index is ignored: ConfigureCommand works out the command from whichever option is checked.
void LinkWindow::Option1_Mouseup(int)
{
    ConfigureCommand();
}

// First hides every optional box and clears the reply parsing. Then, for each checked option that
// has a table row, it runs that command's menu handler, fills the letter, echo, prefix, value and
// suffix boxes from the row, and sets which boxes are visible. Finally it decides whether the
// upload file box shows.
void LinkWindow::ConfigureCommand()
{
    // Reset.
    for (QWidget *w : {static_cast<QWidget *>(AFLabel4), static_cast<QWidget *>(TextResponse),
                       static_cast<QWidget *>(Text9), static_cast<QWidget *>(Text12),
                       static_cast<QWidget *>(Label6), static_cast<QWidget *>(Label7),
                       static_cast<QWidget *>(Label3), static_cast<QWidget *>(AFLabel1)})
        w->hide();
    // With no marker, ShowResponseValue finds nothing to show. Only rows with a reply marker, such
    // as Interval Get ("r", 3, " secs"), set one again below.
    ReplyLength = 0;
    ReplyMarker = QString::fromLatin1(NoReplyMarker);
    ReplySuffix.clear();

    // The selected command's row of the table.
    for (int index = 0; index < int(Option1.size()); ++index) {
        const ConsoleCommand *row = consoleCommand(index);
        if (!row || !Option1[index]->isChecked())
            continue;
        // The menu handler runs first so the Command menu check, the button text and the help text
        // match the chosen option.
        switch (index) {
        case LogoUpload: mnuLogo_Click(); break;
        case IntervalGet: mnuIntget_Click(); break;
        case IntervalSend: mnuIntSend_Click(); break;
        case SetupUpload: mnuGasUp_Click(); break;
        case BookUpload: mnuBookUp_Click(); break;
        case UserId: mnuPersSend_Click(); break;
        case OtherCommand: mnuOther_Click(); break;
        case QuitCommand: mnuQuitQK_Click(); break;
        default: break;
        }
        Text3->setText(QString::fromLatin1(row->letter));
        Text6->setText(QString::fromLatin1(row->echo));
        Text11->setText(QString::fromLatin1(row->prefix));
        // A row with a limit of -1 (Quit) keeps the limit left by the previous command.
        if (row->valueLimit >= 0)
            Text9Limit = row->valueLimit;
        switch (row->value) {
        case ConsoleCommand::Value::Empty: Text9->setText(QString()); break;
        // The interval default has three digits, matching the Interval Send row's limit of 3.
        case ConsoleCommand::Value::Interval: Text9->setText(QStringLiteral("005")); break;
        case ConsoleCommand::Value::PersonalDetails: Text9->setText(PersonalDetailsDefault); break;
        case ConsoleCommand::Value::OtherText: Text9->setText(OtherTextDefault); break;
        }
        Text10->setText(QString::fromLatin1(row->suffix));
        // The logo keeps what its file box shows; every other command clears it.
        if (index != LogoUpload)
            Text5->clear();
        // Commands that take a file show the last file chosen in OpenUploadFile; the others show
        // none.
        OptionFileName = row->takesFile ? UploadFileShown : QString();
        if (row->replyMarker) {
            ReplyMarker = QString::fromLatin1(row->replyMarker);
            ReplyLength = row->replyLength;
            ReplySuffix = QString::fromLatin1(row->replySuffix);
        }
        // Beyond the boxes shown here, visibility is left as the reset at the top set it.
        switch (index) {
        case LogoUpload:
            Text5->show();
            Text9->hide();
            break;
        case BookUpload:
            Text5->hide();
            // The book's skip count is typed here.
            Text12->show();
            AFLabel1->show();
            break;
        case UserId:
            Text9->show();
            Label3->show();
            break;
        case OtherCommand:
            Text9->show();
            TextResponse->show();
            Label3->show();
            Text12->show();
            AFLabel1->show();
            break;
        default:
            break;
        }
    }

    // The upload file box.
    if (Option1[SetupUpload]->isChecked()) {
        AFLabel2->hide();
        Text5->hide();
    } else if (Option1[LogoUpload]->isChecked() || Option1[BookUpload]->isChecked()
               || Option1[OtherCommand]->isChecked()) {
        AFLabel2->show();
        Text5->show();
        if (!Option1[OtherCommand]->isChecked())
            OpenUploadFile();
    } else {
        AFLabel2->hide();
        Text5->hide();
    }
}

namespace {

// The console's fields as the send reads them.
ConsoleSend::Fields consoleFields(const LinkWindow &w)
{
    // If more than one option were checked, the last one wins. If none is checked, f.command keeps
    // its default.
    ConsoleSend::Fields f;
    for (int i = 0; i < int(w.Option1.size()); ++i) {
        if (w.Option1[i]->isChecked())
            f.command = i;
    }
    f.letter = w.Text3->text();
    f.prefix = w.Text11->text();
    f.value = w.Text9->text();
    f.valueLimit = w.Text9Limit;
    f.suffix = w.Text10->text();
    f.echo = w.Text6->text();
    f.fileBox = w.Text5->text();
    f.fileBoxShown = shown(w.Text5);
    const bool uploadSelected = w.Option1[LogoUpload]->isChecked() || w.Option1[BookUpload]->isChecked();
    // The loaded file's contents are used only for Logo or Book, and only once a file has been
    // read. Every other command sends app().GasData, which OpenUploadFile also sets.
    f.body = uploadSelected && w.UploadBody ? *w.UploadBody : app().GasData;
    f.bookIndex = w.Text12->text();
    f.hudShown = shown(w.Frame4);
    return f;
}

// What the send answered: the value as sent, the writes, the receive view.
void applyConsoleAnswer(LinkWindow &w, const ConsoleSend::Answer &answer)
{
    // Each part of the answer is optional. Writes are dropped while the port is closed.
    if (answer.value)
        w.Text9->setText(*answer.value);
    if (answer.lastSent)
        w.LastSent = *answer.lastSent;
    for (const QByteArray &bytes : answer.writes) {
        if (w.MSComm1->isOpen())
            w.MSComm1->write(bytes);
    }
    if (answer.shown)
        w.Text4->setText(*answer.shown);
}

} // namespace

// Runs the refusal checks first, then sends the command line and waits, blocking, for the echo.
// What follows the echo is left to the send's answers.
void LinkWindow::Command2_Click()
{
    // The checks of a logo file and an interval value.
    if (const std::optional<QString> message = ConsoleSend::refusal(consoleFields(*this))) {
        msgBox(*message);
        return;
    }

    // Resets the tick and acknowledgement counters so the checks that follow start from this
    // command.
    CommandTicks = 0;
    AckCount = 0;
    setStatus(QStringLiteral("Checking.."), rgb(255, 255, 0));
    SendCommandString();

    // The echo: read the port, each read replacing the one before, until the echo character
    // comes or the time is up. No events are dispatched meanwhile, so what is read here does
    // not reach the receive buffer. The wait runs on the steady clock, as no timer can tick.
    while (consoleSend.state() == ConsoleSend::Event::Waiting) {
        const qint64 now = steadyClockMsecs();
        ConsoleSend::Answer answer;
        // The wait is clamped to between 1 ms and INT_MAX. A deadline already passed still waits 1
        // ms instead of a negative time, and a far deadline cannot overflow the int.
        if (MSComm1->isOpen() && MSComm1->waitForReadyRead(int(qBound(qint64(1), consoleSend.echoDeadline() - now, qint64(INT_MAX))))) {
            RxCopy = MSComm1->readAll();
            // The time is taken after the read, so the send compares the echo against the deadline
            // as it stands when the bytes arrived.
            answer = consoleSend.read(RxCopy, steadyClockMsecs());
        } else {
            // A port closed during the wait cannot answer any more: the wait is over.
            answer = consoleSend.tick(MSComm1->isOpen() ? steadyClockMsecs() : consoleSend.echoDeadline());
        }
        // Applied on every pass, so a body the send releases after the echo is written within this
        // same loop.
        applyConsoleAnswer(*this, answer);
    }

    // No echo is reported; an echo, or no echo awaited, went on with the body.
    if (consoleSend.state() == ConsoleSend::Event::NoEcho) {
        msgBox(consoleSend.message());
        CommandTicks = 100;
        setStatus(QStringLiteral("Not Connected"), rgb(255, 255, 0));
    }
}

// Drains pending input and clears the receive buffer and view, so bytes left from an earlier
// exchange are not taken for this command's echo or reply.
void LinkWindow::SendCommandString()
{
    if (MSComm1->isOpen())
        MSComm1->readAll();
    ReceiveBuffer.clear();
    Text4->setText(QString());
    SingleDiveMode = 0;
    CommandWatch = 1;
    // The answer from start carries the command line's writes and puts the send into its waiting
    // state when an echo is expected.
    applyConsoleAnswer(*this, consoleSend.start(consoleFields(*this), MSComm1->isOpen(), steadyClockMsecs()));
}

// Sends only the body, built from the current fields, with no command line and no echo wait.
void LinkWindow::Command5_Click()
{
    applyConsoleAnswer(*this, ConsoleSend::body(consoleFields(*this), MSComm1->isOpen()));
}

// When no value is found for the marker and length, the Response box keeps its old text.
void LinkWindow::ShowResponseValue()
{
    if (const std::optional<int> value = replyValue(Text4->text(), ReplyMarker, ReplyLength))
        TextResponse->setText(QString::number(*value) + ReplySuffix);
}

// Sets the console straight to Setup upload without ConfigureCommand: letter "G", echo "g", a
// limit of 1 and an empty value. The file box shows "G", and the send button and its shape are
// hidden.
void LinkWindow::dooptioncheck()
{
    AFLabel4->hide();
    TextResponse->hide();
    Option1[SetupUpload]->setChecked(true);
    for (QWidget *w : {static_cast<QWidget *>(Text9), static_cast<QWidget *>(Text12),
                       static_cast<QWidget *>(Label6), static_cast<QWidget *>(Label7),
                       static_cast<QWidget *>(Label3)})
        w->hide();
    ReplyLength = 0;
    ReplyMarker = QString::fromLatin1(NoReplyMarker);
    ReplySuffix.clear();
    mnuGasUp_Click();
    Text3->setText(QStringLiteral("G"));
    Text6->setText(QStringLiteral("g"));
    Text11->clear();
    Text9Limit = 1;
    Text9->clear();
    Text10->clear();
    Text5->setText(QStringLiteral("G"));
    Text5->show();
    OptionFileName = UploadFileShown;
    Command2->hide();
    Shape1->hide();
}

// Writes the settings as one setup frame; nothing is sent while the port is closed.
void LinkWindow::send_data()
{
    if (MSComm1->isOpen())
        MSComm1->write(setupFrame(app().GasData));
}

// ---- Command menu ---------------------------------------------------------------------------

void LinkWindow::UncheckCommandMenus()
{
    // Clearing every action first leaves only the clicked item checked.
    for (QAction *a : mnuCommand->actions())
        a->setChecked(false);
}

// A null help string leaves its text as it is. Callers pass QString() for that, whereas an empty
// but non-null string would clear it.
void LinkWindow::commandMenuClicked(QAction *item, const QString &help, const QString &mainHelp)
{
    UncheckCommandMenus();
    item->setChecked(true);
    Command2->setText(item->text());
    if (!help.isNull())
        infotext->setText(help);
    if (!mainHelp.isNull())
        peer<MainWindowPeer>().showHelpText(mainHelp);
}

void LinkWindow::mnuLogo_Click()
{
    const QString help = QStringLiteral(
        "Select Logo file name and check it appears in File Name box. Make sure QK is in PC Link and Connected appears in com port window. Then Click Logo Send.");
    commandMenuClicked(mnuLogo, help, help);
}

void LinkWindow::mnuIntget_Click()
{
    commandMenuClicked(
        mnuIntget,
        kIntervalGetHelp + QStringLiteral("\r\n(Make sure QK is in PC Link and IR connection shows 'Connected')"),
        kIntervalGetHelp + QStringLiteral("\r\n(Make sure QK is in PC Link and IR connection chows 'Connected')"));
}

void LinkWindow::mnuIntSend_Click()
{
    const QString help = QStringLiteral(
        "Choose the required interval in the range 001 to 240 seconds. Click Interval Send to send to QK. Response Box then shows updated value. Make sure QK is in PC Link and Connected appears in com port window. To see what the recording interval is currently set to use Interval Get command.");
    commandMenuClicked(mnuIntSend, help, help);
}

void LinkWindow::mnuDiveSum_Click()
{
    commandMenuClicked(mnuDiveSum, QString(), QString());
}

void LinkWindow::mnuSumLast_Click()
{
    commandMenuClicked(mnuSumLast, QString(), QString());
}

// Does not go through commandMenuClicked because it also opens the settings window before setting
// both help texts.
void LinkWindow::mnuGasUp_Click()
{
    UncheckCommandMenus();
    mnuGasUp->setChecked(true);
    Command2->setText(mnuGasUp->text());
    showForm<SettingsWindowPeer>();
    const QString help = QStringLiteral(
        "Modify Gas list as required. Make sure QK is in PC Link and Connected appears in com port window. Then Click Gas Upload.\r\n(Make sure QK is in PC Link and IR connection chows 'Connected')");
    infotext->setText(help);
    peer<MainWindowPeer>().showHelpText(help);
}

void LinkWindow::mnuBookUp_Click()
{
    const QString help = QStringLiteral(
        "Select Book file name and check it appears in File Name box. Maximum size of file is 20K bytes. Make sure QK is in PC Link and Connected appears in com port window. Then Click Book Send.");
    commandMenuClicked(mnuBookUp, help, help);
}

void LinkWindow::mnuPersSend_Click()
{
    const QString help = QStringLiteral(
        "Type appropriate personal details into Text box. Maximum length is 32 characters. Make sure QK is in PC Link and Connected appears in com port window. Then Click Info Send.");
    commandMenuClicked(mnuPersSend, help, help);
}

void LinkWindow::mnuOther_Click()
{
    commandMenuClicked(mnuOther, QString(), QString());
}

// Only the window's own help changes; the main window's help text is left as it is.
void LinkWindow::mnuQuitQK_Click()
{
    commandMenuClicked(mnuQuitQK,
                       QStringLiteral("Quit QK brings the QK out of PC link mode and stores data to EE memory. The QK may take upto 30 seconds to come out of PC Link."),
                       QString());
}

// ---- Setup items ----------------------------------------------------------------------------

void LinkWindow::Label19_Click(int index)
{
    // Indices outside the options are ignored.
    if (index < 0 || index >= int(Option1.size()))
        return;
    Option1[index]->setChecked(true);
    // Interval Send skips ConfigureCommand and writes the typed setting straight out: "010" in
    // Text16[0] becomes "S010F\r\n", the same suffix as the table's row.
    if (index == IntervalSend) {
        // Written as typed, nothing awaited; the console's fields stay as they are.
        if (MSComm1->isOpen())
            MSComm1->write(QByteArray("S") + Text16[0]->text().toLatin1() + "F\r\n");
        return;
    }
    // Starting Timer6 is tied to Status only.
    if (index == StatusCommand)
        Timer6->start();
    ConfigureCommand();
    // Quit is sent only after a Yes.
    if (index == QuitCommand) {
        if (msgBox(QStringLiteral("Are you sure you want to restart QK/Corva"), MsgButtons::YesNo,
                   QStringLiteral("Restart?"))
            == MsgAnswer::Yes)
            Command2_Click();
        return;
    }
    // Interval Get and Status are sent automatically only while the link status mentions "Command
    // " or "Data ", or LinkConnected is 1. The send button stays hidden either way.
    if (index == IntervalGet || index == StatusCommand) {
        const QString status = app().LinkStatus;
        if (status.contains(QLatin1String("Command ")) || status.contains(QLatin1String("Data "))
            || app().LinkConnected == 1)
            Command2_Click();
        ReplyParsed = 0;
        Command2->hide();
        Shape1->hide();
    }
    if (index == SetupUpload) {
        Command2->hide();
        Shape1->hide();
    }
    if (index == LogoUpload || index == BookUpload || index == UserId) {
        Command2->show();
        Shape1->show();
    }
}

// For Interval Send, Label19_Click returns before ConfigureCommand, so the copied value stays in
// Text9. For other rows, ConfigureCommand then refills Text9 from the table.
void LinkWindow::Picture14_Click(int index)
{
    Text9->setText(Text16[0]->text());
    Label19_Click(index);
}

// The image is a shortcut to the Logo Upload setup item.
void LinkWindow::Image1_Click()
{
    Label19_Click(LogoUpload);
}

// ---- Upload files ---------------------------------------------------------------------------

void LinkWindow::OpenUploadFile()
{
    // The suggested name depends on the checked option. The name and folder of the last choice are
    // kept in members, so the next dialog opens where the user left off.
    AppState &s = app();
    FileDialogRequest request;
    if (Option1[LogoUpload]->isChecked()) {
        m_uploadDialogName = ConvertedLogoName;
        request.filter = QStringLiteral("BMPText Files (*.bmt)|*.bmt|All Files (*.*)|*.*");
    } else if (Option1[SetupUpload]->isChecked()) {
        m_uploadDialogName = QStringLiteral("default.mit");
        request.filter = QStringLiteral("Gas Files (*.mit)|*.mit|All Files (*.*)|*.*");
    } else {
        request.filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
    }
    request.fileName = m_uploadDialogName;
    request.initialFolder = m_uploadDialogFolder;
    const QString path = dialogs().openFile(request);
    // A cancelled dialog changes nothing.
    if (path.isEmpty())
        return;
    m_uploadDialogName = QFileInfo(path).fileName();
    m_uploadDialogFolder = QFileInfo(path).absolutePath();
    Text5->setText(path);
    UploadFileName = path;
    UploadFileShown = path;
    OptionFileName = path;

    QFile file(path);
    // If the file cannot be opened, the names above are already stored but the body and GasData
    // keep their old contents.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const bool logo = Option1[LogoUpload]->isChecked();
    QByteArray body;
    qint64 read = 0;
    char byte;
    // Reads at most UploadLimit bytes, one at a time. The count includes bytes a logo later
    // discards.
    while (read < UploadLimit && file.getChar(&byte)) {
        ++read;
        body += byte;
        // A logo's payload is what follows its last pair of blanks.
        if (logo && body.endsWith("  "))
            body.clear();
    }
    s.GasData = QString::fromLatin1(body);
    UploadBody = s.GasData;
    // Fewer bytes than the limit means the end of the file came first, so there is nothing left
    // over to offer.
    if (read < UploadLimit)
        return;
    if (msgBox(QStringLiteral("Not all text sent. Do you want to save remaining text in new file?"),
               MsgButtons::YesNo, QStringLiteral("Save Text"))
        != MsgAnswer::Yes)
        return;
    // The remainder goes into a new file: a save dialog, which accepts a name not there yet
    // (and asks before replacing one that is).
    FileDialogRequest rest;
    rest.filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
    rest.fileName = m_uploadDialogName;
    rest.initialFolder = m_uploadDialogFolder;
    const QString restPath = dialogs().saveFile(rest);
    if (restPath.isEmpty())
        return;
    m_uploadDialogName = QFileInfo(restPath).fileName();
    m_uploadDialogFolder = QFileInfo(restPath).absolutePath();
    // Read before the remainder file is emptied: it may be the upload file itself.
    const QByteArray remainder = file.readAll();
    file.close();
    QFile out(restPath);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(remainder);
}

} // namespace marlune
