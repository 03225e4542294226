#pragma once
// The about box `frmAbout`.

#include "platform/WindowRegistry.h"

class QLabel;
class QPushButton;

namespace marlune {

// The system-information programs looked for, in order of preference.
QStringList systemInfoPrograms();

class AboutWindow : public Form {
    Q_OBJECT
public:
    static constexpr const char *FormName = "frmAbout";
    AboutWindow();
    void formLoad() override;

    // Starts the desktop's system-information program, or says that there is none.
    void StartSysInfo();

    QLabel *lblTitle = nullptr;
    QLabel *lblDescription = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblDisclaimer = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Label5 = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdSysInfo = nullptr;
};

} // namespace marlune
