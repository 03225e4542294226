/*
 * Registers each of the program's windows with the window registry, one call per window type in a
 * fixed order, and installs the settings window's link to the link window. That link keeps no
 * pointer: each of its methods looks the link window up through form<LinkWindow>() on every call.
 * It then reads or drives that window's status label, received text, refresh timer, data box and
 * serial port.
 */
#include "app/Forms.h"

#include "app/AboutWindow.h"
#include "app/GettingStarted.h"
#include "app/MainWindow.h"
#include "app/Splash.h"
#include "app/TipsWindow.h"
#include "common/AppState.h"
#include "divelog/DetailsWindow.h"
#include "divelog/DiveListWindow.h"
#include "link/LinkWindow.h"
#include "platform/RawTextBox.h"
#include "platform/CommPort.h"
#include "platform/Controls.h"
#include "reprog/BlinkForm.h"
#include "reprog/ReprogWindow.h"
#include "reprog/RunProgWindow.h"
#include "settings/SettingsLink.h"
#include "settings/SettingsWindow.h"
#include "viewer/Capture.h"
#include "viewer/ViewerWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace marlune {

namespace {

// The settings window's way to the link window: every call reaches the link window through the
// registry, which loads it hidden when it is not loaded.
class LinkWindowSettingsLink : public SettingsLink {
public:
    QString statusCaption() override { return form<LinkWindow>().AFLabel3->text(); }
    // The status colour is the status label's background colour, read through backColor, not its
    // text colour.
    QColor statusColour() override { return backColor(form<LinkWindow>().AFLabel3); }
    QString receivedText() override { return form<LinkWindow>().Text4->text(); }
    bool refreshRunning() override { return form<LinkWindow>().Timer2->isActive(); }
    void setDataBox(const QString &text) override { form<LinkWindow>().Text7->setText(text); }
    void show() override { showForm<LinkWindow>(); }
    void dooptioncheck() override { form<LinkWindow>().dooptioncheck(); }
    bool send_data() override
    {
        LinkWindow &w = form<LinkWindow>();
        // With the serial port closed nothing is sent and false comes back; true only means
        // send_data ran.
        if (!w.MSComm1->isOpen())
            return false;
        w.send_data();
        return true;
    }
    void cmdstore_Click() override { form<LinkWindow>().cmdstore_Click(); }
};

} // namespace

void registerForms()
{
    registerForm<SplashWindow>();
    registerForm<GettingStartedWindow>();
    registerForm<MainWindow>();
    registerForm<TipsWindow>();
    registerForm<AboutWindow>();
    registerForm<DiveListWindow>();
    registerForm<ViewerWindow>();
    registerForm<ReprogWindow>();
    registerForm<LinkWindow>();
    registerForm<SettingsWindow>();
    // Installed once both the link window and the settings window are registered.
    installSettingsLink(std::make_unique<LinkWindowSettingsLink>());
    registerForm<DetailsWindow>();
    registerForm<CaptureWindow>();
    registerForm<BlinkForm>();
    registerForm<RunProgWindow>();
}

} // namespace marlune
