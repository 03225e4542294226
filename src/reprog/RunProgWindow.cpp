/*
 * Shows the user's running processes by name and ends the chosen one. Loading fills the list.
 * Choosing an entry enables "Close Process", which ends that entry's process by its stored
 * identifier, then refills the list and disables the button again.
 */
#include "reprog/RunProgWindow.h"

#include "platform/Dialogs.h"
#include "platform/Guarded.h"
#include "platform/Yield.h"
#include "reprog/RunningProcesses.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace marlune {

RunProgWindow::RunProgWindow() : Form(QString::fromLatin1(FormName))
{
    setWindowTitle(QStringLiteral("Running Programs"));
    auto *layout = new QVBoxLayout(this);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    layout->addWidget(List1);
    auto *buttons = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("Show the running Processes"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("Close Process"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    // Stays off until an entry is chosen, because Command2_Click works only on a selection.
    Command2->setEnabled(false);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);
    resize(360, 420);

    connectGuarded(Command1, &QPushButton::clicked, this, [this](bool) { Command1_Click(); });
    connectGuarded(Command2, &QPushButton::clicked, this, [this](bool) { Command2_Click(); });
    // A choice by mouse or by keyboard enables "Close Process"; the refill's clearing does not.
    connectGuarded(List1, &QListWidget::itemSelectionChanged, this, [this] {
        if (!List1->selectedItems().isEmpty())
            List1_Click();
    });
}

void RunProgWindow::formLoad()
{
    Command1_Click();
}

void RunProgWindow::FillList()
{
    List1->clear();
    for (const RunningProcess &process : userProcesses()) {
        auto *item = new QListWidgetItem(process.name, List1);
        // The identifier goes with the entry so ending works by process, not by name, which two
        // processes can share.
        item->setData(Qt::UserRole, process.pid);
    }
}

void RunProgWindow::Command1_Click()
{
    FillList();
}

void RunProgWindow::List1_Click()
{
    Command2->setEnabled(true);
}

void RunProgWindow::Command2_Click()
{
    const QList<QListWidgetItem *> chosen = List1->selectedItems();
    if (chosen.isEmpty())
        return;
    const QListWidgetItem *item = chosen.first();
    // A false result covers identifiers below 2, the program itself and a refusal by the system.
    if (!endProcess(item->data(Qt::UserRole).toLongLong()))
        msgBox(QStringLiteral("You can't Kill This Process, Maybe because it's important for System"));
    // Other events may close the window here, so its widgets are left alone once it is unloaded.
    yieldEvents();
    if (isUnloaded())
        return;
    FillList();
    // The refill drops the selection, so the button must be disabled again.
    Command2->setEnabled(false);
}

} // namespace marlune
