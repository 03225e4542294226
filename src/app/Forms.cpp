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
#include "reprog/ReprogWindow.h"
#include "settings/SettingsWindow.h"
#include "viewer/Capture.h"
#include "viewer/ViewerWindow.h"

#include <QLineEdit>

namespace marlune {

PlaceholderForm::PlaceholderForm(const QString &name, const QString &caption) : Form(name)
{
    setWindowTitle(caption);
    resize(480, 320);
}

namespace {

void placeholder(const char *name, const char *caption)
{
    WindowRegistry &r = WindowRegistry::instance();
    const QString n = QString::fromLatin1(name);
    if (!r.isRegistered(n))
        r.registerForm(n, [n, caption] { return new PlaceholderForm(n, QString::fromLatin1(caption)); });
}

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
    registerForm<DetailsWindow>();
    registerForm<CaptureWindow>();
    placeholder("BlinkForm", "Do not switch off");
    placeholder("RunProg", "Running programs");
}

} // namespace marlune
