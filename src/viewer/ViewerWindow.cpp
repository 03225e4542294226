#include "viewer/ViewerWindow.h"

#include "common/AppState.h"

namespace marlune {

ViewerWindow::ViewerWindow() : Form(QString::fromLatin1(FormName))
{
    setWindowTitle(QStringLiteral("Dive Profile"));
    resize(900, 600);
}

void ViewerWindow::formLoad()
{
    app().ViewerOpen = true;
}

void ViewerWindow::formUnload()
{
    WindowRegistry::instance().unload(QStringLiteral("rbdetails"));
    app().ViewerOpen = false;
}

} // namespace marlune
