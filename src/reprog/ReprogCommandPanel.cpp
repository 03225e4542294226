/*
 * Builds the instrument keys and the command panel and routes their clicks through connectGuarded.
 * Keys play the steps from keySteps, an option copies its table fields into the text boxes, and
 * "Get Dive" and "Special" write through the send callback. "Send Command" and "Send File/Text"
 * hand off to the window through Host. All receive-box access goes through Host. While setBusy is
 * on, the keys, "Get Dive" and "Special" refuse to write, on top of the panel being disabled.
 */
#include "reprog/ReprogCommandPanel.h"

#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Guarded.h"
#include "platform/LogoConverter.h"
#include "store/DiveFile.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace marlune {

namespace {

QLineEdit *textBox(const char *name, QWidget *parent)
{
    return named(new QLineEdit(parent), QString::fromLatin1(name));
}

QPushButton *button(const char *caption, const char *name, QWidget *parent)
{
    return named(new QPushButton(QString::fromLatin1(caption), parent), QString::fromLatin1(name));
}

} // namespace

ReprogCommandPanel::ReprogCommandPanel(std::function<bool(const QByteArray &)> send, Host host,
                                       QWidget *parent)
    : QWidget(parent), m_send(std::move(send)), m_host(std::move(host))
{
    setObjectName(QStringLiteral("ReprogCommandPanel"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // The instrument keys.
    auto *keys = new QGridLayout;
    // Five keys per row: key i sits at row i / 5, column i % 5, so "Restart QK" (8) lands at row
    // 1, column 3.
    for (int i = 0; i < ReprogKeyCount; ++i) {
        const ReprogKey *key = reprogKey(i);
        SendCh[std::size_t(i)] = named(new QPushButton(QString::fromLatin1(key->caption), this),
                                       indexed("SendCh", i));
        SendCh[std::size_t(i)]->setToolTip(QString::fromLatin1(key->toolTip));
        keys->addWidget(SendCh[std::size_t(i)], i / 5, i % 5);
        // `i` is captured by value, so each button passes its own index.
        connectGuarded(SendCh[std::size_t(i)], &QPushButton::clicked, this,
                       [this, i](bool) { SendCh_Click(i); });
    }
    // "Restart QK" waits for the status watch to see all three memories programmed.
    SendCh[KeyRestart]->setEnabled(false);
    outer->addLayout(keys);

    // The command panel proper.
    Frame1 = named(new QGroupBox(QStringLiteral("Command"), this), QStringLiteral("Frame1"));
    auto *frame = new QHBoxLayout(Frame1);
    auto *options = new QVBoxLayout;
    // The options come from the table in table order. Slot 7 of Option1 has no option and stays
    // nullptr.
    for (int index : reprogOptionIndexes()) {
        auto *option = named(new QRadioButton(QString::fromLatin1(reprogOption(index)->caption), Frame1),
                             indexed("Option1", index));
        Option1[std::size_t(index)] = option;
        options->addWidget(option);
        // toggled also fires for the radio being unchecked; only the checked side chooses the
        // option.
        connectGuarded(option, &QRadioButton::toggled, this, [this, index](bool checked) {
            if (checked)
                Option1_Click(index);
        });
    }
    options->addStretch();
    frame->addLayout(options);

    auto *fields = new QGridLayout;
    Text3 = textBox("Text3", Frame1);
    Text6 = textBox("Text6", Frame1);
    Text11 = textBox("Text11", Frame1);
    Text9 = textBox("Text9", Frame1);
    Text10 = textBox("Text10", Frame1);
    Text12 = textBox("Text12", Frame1);
    Text1 = textBox("Text1", Frame1);
    // With the dive number left at "0", "Get Dive" writes "D0".
    Text1->setText(QStringLiteral("0"));
    Text2 = textBox("Text2", Frame1);
    const std::pair<const char *, QLineEdit *> rows[] = {
        {"Command", Text3}, {"Wait for", Text6}, {"Prefix", Text11}, {"Value", Text9},
        {"Suffix", Text10}, {"Book index", Text12}, {"Dive number", Text1}, {"Bitmap", Text2},
    };
    int row = 0;
    for (const auto &[caption, box] : rows) {
        fields->addWidget(new QLabel(QString::fromLatin1(caption), Frame1), row, 0);
        fields->addWidget(box, row, 1);
        ++row;
    }
    Command4 = button("Send Command", "Command4", Frame1);
    Command5 = button("Send File/Text", "Command5", Frame1);
    Command1 = button("Get Dive", "Command1", Frame1);
    Command3 = button("Store Dive Text", "Command3", Frame1);
    Command8 = button("Convert Logo", "Command8", Frame1);
    Command9 = button("Special", "Command9", Frame1);
    // The status watch offers "Store Dive Text" once a requested dive has come in.
    Command3->setEnabled(false);
    QPushButton *const buttons[] = {Command4, Command5, Command1, Command3, Command8, Command9};
    // Two buttons per row under the eight field rows: i = 3 ("Store Dive Text") goes to row 9,
    // column 1.
    for (int i = 0; i < 6; ++i)
        fields->addWidget(buttons[i], row + i / 2, i % 2);
    frame->addLayout(fields);

    File1 = named(new QListWidget(Frame1), QStringLiteral("File1"));
    frame->addWidget(File1);
    outer->addWidget(Frame1);

    connectGuarded(Command1, &QPushButton::clicked, this, [this](bool) { Command1_Click(); });
    connectGuarded(Command3, &QPushButton::clicked, this, [this](bool) { Command3_Click(); });
    connectGuarded(Command8, &QPushButton::clicked, this, [this](bool) { Command8_Click(); });
    connectGuarded(Command9, &QPushButton::clicked, this, [this](bool) { Command9_Click(); });
    // These two buttons have no panel logic of their own; the send and its reading of the fields
    // belong to the window.
    connectGuarded(Command4, &QPushButton::clicked, this, [this](bool) {
        if (m_host.sendCommand)
            m_host.sendCommand();
    });
    connectGuarded(Command5, &QPushButton::clicked, this, [this](bool) {
        if (m_host.sendFileText)
            m_host.sendFileText();
    });
    connectGuarded(File1, &QListWidget::itemClicked, this, &ReprogCommandPanel::File1_Click);

    refreshBitmapList();
    // The panel starts with "Quit". Its effect on the image box is left to the window's loading,
    // which sets the default image right after.
    const ReprogOption *first = reprogOption(FirstPanelOption);
    // m_option is set directly rather than through Option1_Click, so the fields other than the
    // letter, and the image box, are left as they are.
    m_option = FirstPanelOption;
    {
        // The blocker stops toggled from reaching Option1_Click while the radio is checked here.
        const QSignalBlocker blocker(Option1[std::size_t(FirstPanelOption)]);
        Option1[std::size_t(FirstPanelOption)]->setChecked(true);
    }
    Text3->setText(QString::fromLatin1(first->letter));
    Text12->setEnabled(false);
}

void ReprogCommandPanel::setBusy(bool busy)
{
    m_busy = busy;
    // Disabling the panel also disables its child widgets, the keys and Frame1 among them.
    setEnabled(!busy);
}

bool ReprogCommandPanel::write(const QByteArray &bytes)
{
    // Returns false both when there is no send callback and when the send fails.
    return m_send && m_send(bytes);
}

QString ReprogCommandPanel::received() const
{
    return m_host.receivedText ? m_host.receivedText() : QString();
}

void ReprogCommandPanel::setReceived(const QString &text)
{
    if (m_host.setReceivedText)
        m_host.setReceivedText(text);
}

void ReprogCommandPanel::Option1_Click(int index)
{
    const ReprogOption *option = reprogOption(index);
    // An index without an option, such as 7, is ignored and leaves m_option as it was.
    if (!option)
        return;
    m_option = index;
    {
        QRadioButton *radio = Option1[std::size_t(index)];
        // This handler can also be called directly, so it checks the radio itself. The blocker
        // keeps that from re-entering the handler through toggled.
        const QSignalBlocker blocker(radio);
        radio->setChecked(true);
    }
    Text3->setText(QString::fromLatin1(option->letter));
    Text6->setText(QString::fromLatin1(option->trigger));
    // Only "Book Upload" has a null prefix, and it leaves Text11 holding the previous option's
    // prefix.
    if (option->prefix)
        Text11->setText(QString::fromLatin1(option->prefix));
    // The limit is set before the value's text, so QLineEdit cuts a longer value to it. "Quit" has
    // -1 and keeps the previous limit.
    if (option->valueLimit > 0)
        Text9->setMaxLength(option->valueLimit);
    Text9->setText(QString::fromLatin1(option->value));
    Text10->setText(QString::fromLatin1(option->suffix));
    Text12->setEnabled(index == OptionBookUpload);
    if (m_host.optionImageBox)
        m_host.optionImageBox(option->imageBox);
}

void ReprogCommandPanel::SendCh_Click(int index)
{
    // The busy test comes before keyStarting, so a refused key leaves the progress bar alone.
    if (m_busy || !reprogKey(index))
        return;
    if (m_host.keyStarting)
        m_host.keyStarting();
    // repaint paints at once without returning to the event loop, so "Restart QK" shows each of
    // its 201 appended texts while its writes run.
    QWidget *top = window();
    for (const KeyStep &step : keySteps(index)) {
        switch (step.kind) {
        case KeyStep::Kind::Write:
            // A write that fails (the port closed) ends the key without a message.
            if (!write(step.bytes))
                return;
            break;
        case KeyStep::Kind::ClearReceived:
            setReceived(QString());
            // Only "Restart QK" repaints after emptying the box; the other keys' clears show on
            // the next normal paint.
            if (index == KeyRestart)
                top->repaint();
            break;
        case KeyStep::Kind::AppendReceived:
            // The append reads the box back through received(), so with no receivedText callback
            // the box holds only this step's text.
            setReceived(received() + QString::fromLatin1(step.bytes));
            top->repaint();
            break;
        }
    }
    if (m_host.keyDone)
        m_host.keyDone();
}

void ReprogCommandPanel::Command1_Click()
{
    if (m_busy)
        return;
    // The box is emptied before diveRequested so the capture starts clean. Then the request itself
    // is shown in the box before it is written.
    setReceived(QString());
    if (m_host.diveRequested)
        m_host.diveRequested();
    const QByteArray request = reprogDiveRequest(Text1->text());
    setReceived(QString::fromLatin1(request));
    write(request);
}

void ReprogCommandPanel::Command3_Click()
{
    FileDialogRequest request;
    request.filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
    // The dialog opens at a "new" entry in the current folder.
    request.initialFolder = QDir::current().filePath(QStringLiteral("new"));
    const QString path = dialogs().saveFile(request);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    // Written under a temporary name and renamed over the chosen file, so a failed write
    // leaves an existing file as it was; a failure is reported by the guard.
    writeFramedDiveFile(path, received().toLatin1());
}

void ReprogCommandPanel::Command8_Click()
{
    const QString name = Text2->text();
    if (name.isEmpty())
        return;
    // The converter is started in the bitmap's folder with the name as its one argument (an
    // argument list, never a command line) and left to itself: nothing is awaited and its
    // outcome is not reported, so a name of a file that is not there is its own business.
    startLogoConverter(QDir::current().absoluteFilePath(name));
}

void ReprogCommandPanel::Command9_Click()
{
    // "Special" writes the letter box exactly as typed, with no trigger, prefix, value or suffix.
    if (m_busy || Text3->text().isEmpty())
        return;
    write(Text3->text().toLatin1());
}

void ReprogCommandPanel::File1_Click(QListWidgetItem *item)
{
    // Ignores a click that delivers no item.
    if (item)
        Text2->setText(item->text());
}

void ReprogCommandPanel::refreshBitmapList()
{
    // Called once by the constructor and public for the window to call again after the folder's
    // contents change.
    pointFileList(File1, QDir::currentPath(), QStringLiteral("*.bmp"));
}

} // namespace marlune
