#pragma once
// The getting-started window `frmGetS`: the start-up maintenance in its loading, then four
// pages of first-use advice.

#include "platform/WindowRegistry.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace marlune {

class GettingStartedWindow : public Form {
    Q_OBJECT
public:
    static constexpr const char *FormName = "frmGetS";
    GettingStartedWindow();
    void formLoad() override;
    void formUnload() override;

    // Shows the page after applying a step: index 1 forward, 0 back, any other no step.
    void Command1_Click(int index);
    void Command2_Click();          // "Finish"
    void Check1_Click();
    int page() const { return m_page; }

    QLabel *Label1 = nullptr;       // page text
    QLabel *Label2 = nullptr;       // page title
    QLabel *Label4 = nullptr;       // page counter
    QPushButton *Command1[2] = {nullptr, nullptr};   // 0 "Previous", 1 "Next"
    QPushButton *Command2 = nullptr;
    QCheckBox *Check1 = nullptr;
    QRadioButton *Option1[2] = {nullptr, nullptr};

private:
    int m_page = 0;
    bool m_loading = false;
};

// Opens the program's manual with the desktop's viewer; when no program can show it, the user is
// told so, with the manual's path (as soon as the desktop says so, which may be after the caller
// has gone on).
void openManual();

} // namespace marlune
