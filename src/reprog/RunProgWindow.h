#pragma once
// The window `RunProg` "Running Programs": lists the user's running processes by name and ends
// the one chosen, in line with the reprogramming window's advice to close all other programs.
// Nothing in the program opens it; a caller shows it through the window registry.

#include "platform/WindowRegistry.h"

class QListWidget;
class QPushButton;

namespace marlune {

class RunProgWindow : public Form {
    Q_OBJECT
public:
    static constexpr const char *FormName = "RunProg";
    RunProgWindow();
    void formLoad() override;

    // Refills `List1`: one entry per process, its identifier as the entry's data.
    void FillList();
    void Command1_Click();   // "Show the running Processes"
    void Command2_Click();   // "Close Process"
    void List1_Click();

    QListWidget *List1 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
};

} // namespace marlune
