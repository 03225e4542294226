/*
 * Builds the about box: a grid holding a square badge, a title, a version line, a description, a
 * credit line and a disclaimer between two separators, with the OK and System Info buttons stacked
 * in a column on the right. The constructor lays out the widgets and wires the buttons, and
 * formLoad fills in the title, description and version text, so those labels stay empty until the
 * form is loaded. OK unloads the form. System Info hands off to StartSysInfo, which looks for a
 * desktop system-information program and falls back to a message box.
 */
#include "app/AboutWindow.h"

#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Outside.h"
#include "platform/Guarded.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace marlune {

// The order matters: StartSysInfo hands this list to findProgram, and the header describes it as
// the order of preference.
QStringList systemInfoPrograms()
{
    return {QStringLiteral("hardinfo"), QStringLiteral("gnome-system-monitor"),
            QStringLiteral("ksysguard"), QStringLiteral("plasma-systemmonitor"),
            QStringLiteral("xfce4-taskmanager"), QStringLiteral("lxtask")};
}

AboutWindow::AboutWindow() : Form(QString::fromLatin1(FormName))
{
    // The grid has three columns. The badge sits in column 0 across rows 0 to 2, the texts sit in
    // column 1, and the button column takes column 2 over the same rows. The separators span all
    // three columns and the disclaimer spans the first two.
    auto *layout = new QGridLayout(this);
    Image1 = new QLabel(QStringLiteral("QK"), this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(72, 72);
    Image1->setAlignment(Qt::AlignCenter);
    setBackColor(Image1, rgb(0, 64, 128));
    setForeColor(Image1, Qt::white);
    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont f = lblTitle->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    lblTitle->setFont(f);
    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblDescription = new QLabel(this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    Label5 = new QLabel(QStringLiteral("Logo: the Marlune dive team"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    lblDisclaimer = new QLabel(
        QStringLiteral("Warning: diving with a dive computer or rebreather carries risks. Plan every "
                       "dive with care and never rely on this program alone for decompression or "
                       "gas decisions."),
        this);
    lblDisclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    lblDisclaimer->setWordWrap(true);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    // Each call makes a new separator, so the two rows get distinct frames that share the object
    // name Line1.
    auto line = [this] {
        auto *l = new QFrame(this);
        l->setObjectName(QStringLiteral("Line1"));
        l->setFrameShape(QFrame::HLine);
        return l;
    };
    layout->addWidget(Image1, 0, 0, 3, 1, Qt::AlignTop);
    layout->addWidget(lblTitle, 0, 1);
    layout->addWidget(lblVersion, 1, 1);
    layout->addWidget(lblDescription, 2, 1);
    layout->addWidget(line(), 3, 0, 1, 3);
    layout->addWidget(Label5, 4, 1);
    layout->addWidget(line(), 5, 0, 1, 3);
    layout->addWidget(lblDisclaimer, 6, 0, 1, 2);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    buttons->addStretch();
    layout->addLayout(buttons, 0, 2, 3, 1);
    resize(520, 300);

    // OK closes the box by unloading the form rather than hiding it.
    connectGuarded(cmdOK, &QPushButton::clicked, this, [this] { unloadMe(); });
    connectGuarded(cmdSysInfo, &QPushButton::clicked, this, &AboutWindow::StartSysInfo);
}

void AboutWindow::formLoad()
{
    setWindowTitle(QStringLiteral("About Marlune"));
    lblTitle->setText(QStringLiteral("Marlune"));
    lblDescription->setText(QStringLiteral(
        "This product provides interface applications for use with the Corvanthe and QK product ranges"));
    // The version comes from the application version, which Qt returns empty when it was never
    // set; in that case %1 becomes an empty string.
    lblVersion->setText(QStringLiteral("Version %1. Copyright (c) the Marlune developers. All rights "
                                       "reserved.")
                            .arg(QCoreApplication::applicationVersion()));
}

void AboutWindow::StartSysInfo()
{
    // The desktop's system-information program takes the place of the registry look-up.
    const QString program = findProgram(systemInfoPrograms());
    // Short-circuiting means startProgram is only tried with a non-empty program; either failure
    // ends in the same message.
    if (program.isEmpty() || !startProgram(program))
        msgBox(QStringLiteral("System Information Is Unavailable At This Time"));
}

} // namespace marlune
