/*
 * Builds the getting-started window and its four pages of advice. The constructor lays out a
 * title, page text, tip counter, start-up checkbox, two radio options and Previous, Next and
 * Finish buttons, then wires them to the click handlers. formLoad first runs the start-up
 * maintenance, whose decision closes the window, shows it from page 0, or leaves it alone.
 * Command1_Click is the one place where the page is clamped and the texts and buttons are set;
 * Finish opens the manual and unloads, and unloading shows the main window.
 */
#include "app/GettingStarted.h"

#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "platform/Controls.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "store/Maintenance.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace marlune {

namespace {

// Indexed by page 0 to 3: it must keep four entries to match the clamp in Command1_Click.
const char *kTitles[] = {"Introduction and Getting Started", "Setup Corvanthe/QK and PC Hardware",
                         "Marlune Main Screen", "PC Link Screen"};

// Pages 0 to 2 have their own text; any other value, page 3 included, gets the last page's text.
QString pageText(int page)
{
    switch (page) {
    case 0:
        return QStringLiteral("Thank you for purchasing the Marlune software.\r\n\r\n\r\n"
                              "https://www.marlune-diving.example\r\n\r\n"
                              "This is a short introduction to getting started with the Marlune "
                              "interface software.\r\n\r\n\r\nClick Next to continue..");
    case 1:
        return QStringLiteral("Follow all the Connection tips to ensure you have installed all the "
                              "USB hardware correctly. Downloading can take quite a few minutes if "
                              "you have lots of dives or long dives!");
    case 2:
        return QStringLiteral("Read the Manual - it will save you time!");
    default:
        return QStringLiteral("Put the instrument into PC Link mode and open Download Dives. The "
                              "PC Link screen finds the instrument on its serial port by itself, "
                              "lists its dives and downloads the ones you choose into your dive "
                              "log.");
    }
}

} // namespace

GettingStartedWindow::GettingStartedWindow() : Form(QString::fromLatin1(FormName))
{
    setWindowTitle(QStringLiteral("Marlune - Getting Started"));
    auto *layout = new QVBoxLayout(this);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont f = Label2->font();
    // The title is four points larger than the label's default font, and bold.
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    Label2->setFont(f);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    Label1->setMinimumHeight(200);
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Check1 = new QCheckBox(QStringLiteral("Show this screen at start up"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    // Checked before the toggled connection below exists, so this stores nothing.
    Check1->setChecked(true);
    Option1[0] = new QRadioButton(QStringLiteral("Corvanthe"), this);
    Option1[1] = new QRadioButton(QStringLiteral("QK"), this);
    Option1[0]->setObjectName(QStringLiteral("Option1_0"));
    Option1[1]->setObjectName(QStringLiteral("Option1_1"));
    Option1[1]->setChecked(true);
    Command1[0] = new QPushButton(QStringLiteral("Previous"), this);
    Command1[1] = new QPushButton(QStringLiteral("Next"), this);
    Command1[0]->setObjectName(QStringLiteral("Command1_0"));
    Command1[1]->setObjectName(QStringLiteral("Command1_1"));
    Command2 = new QPushButton(QStringLiteral("Finish"), this);
    Command2->setObjectName(QStringLiteral("Command2"));

    auto *options = new QHBoxLayout;
    options->addWidget(Option1[0]);
    options->addWidget(Option1[1]);
    options->addStretch();
    // Next and Finish share one place: on the last page Finish covers the disabled Next.
    auto *buttons = new QGridLayout;
    buttons->addWidget(Label4, 0, 0);
    buttons->setColumnStretch(1, 1);
    buttons->addWidget(Command1[0], 0, 2);
    buttons->addWidget(Command1[1], 0, 3);
    buttons->addWidget(Command2, 0, 3);
    // Raised so that Finish, when visible, lies over Next in their shared cell and takes the
    // clicks.
    Command2->raise();
    layout->addWidget(Label2);
    layout->addLayout(options);
    layout->addWidget(Label1, 1);
    layout->addWidget(Check1);
    layout->addLayout(buttons);
    resize(560, 400);

    connect(Command1[0], &QPushButton::clicked, this, [this] { Command1_Click(0); });
    connect(Command1[1], &QPushButton::clicked, this, [this] { Command1_Click(1); });
    connect(Command2, &QPushButton::clicked, this, &GettingStartedWindow::Command2_Click);
    // Turning either option on re-shows the current page with no step (index -1); the button
    // turning off is ignored, so a switch refreshes once.
    for (QRadioButton *o : Option1)
        connect(o, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                Command1_Click(-1);
        });
    connect(Check1, &QCheckBox::toggled, this, [this] { guard([this] { Check1_Click(); }); });
}

void GettingStartedWindow::formLoad()
{
    m_loading = true;
    // Close unloads the window, Show resets it to page 0 and shows it; any other decision leaves
    // it as it is.
    const WizardDecision decision = runStartupMaintenance();
    move(0, 0);
    if (decision == WizardDecision::Close) {
        unloadMe();
    } else if (decision == WizardDecision::Show) {
        // Fires Check1's toggled, and so a store of "Open", only if the box was unchecked.
        Check1->setChecked(true);
        m_page = 0;
        Command1_Click(-1);
        show();
    }
    m_loading = false;
    // Unless the maintenance was aborted, "Close" is stored, also after Show; a later toggle of
    // Check1 overwrites it. A DbError from the store is swallowed so loading still ends.
    if (decision != WizardDecision::Aborted) {
        try {
            storeGetStarted(QStringLiteral("Close"));
        } catch (const DbError &) {
        }
    }
}

void GettingStartedWindow::formUnload()
{
    // Runs however the window is closed, Finish or otherwise.
    WindowRegistry::instance().show(QStringLiteral("main"));
}

void GettingStartedWindow::Command1_Click(int index)
{
    if (index == 1)
        ++m_page;
    else if (index == 0)
        --m_page;
    // Example: on page 3, Next makes 4, bound back to 3; on page 0, Previous makes -1, bound to 0.
    // Page 3 shows Finish, disables Next and reads "Tip 4 of 4".
    m_page = qBound(0, m_page, 3);
    const bool last = m_page == 3;
    Command2->setVisible(last);
    Command1[1]->setEnabled(!last);
    Command1[0]->setEnabled(m_page > 0);
    Label1->setText(pageText(m_page));
    Label4->setText(QStringLiteral("Tip %1 of 4").arg(m_page + 1));
    Label2->setText(QString::fromLatin1(kTitles[m_page]));
}

void GettingStartedWindow::Command2_Click()
{
    // The manual is asked for before the window unloads; its callback needs nothing of the window.
    openManual();
    unloadMe();
}

void GettingStartedWindow::Check1_Click()
{
    storeGetStarted(Check1->isChecked() ? QStringLiteral("Open") : QStringLiteral("Close"));
}

void openManual()
{
    const QString manual = programPath(QStringLiteral("manualmarlune.mht"));
    // The answer may come after the window that asked has gone: it needs nothing of it.
    openDocument(manual, [manual](bool opened) {
        if (!opened)
            msgBox(QStringLiteral("No program could open the manual:\r\n") + manual, MsgButtons::Ok,
                   QString(), MsgIcon::Exclamation);
    });
}

} // namespace marlune
