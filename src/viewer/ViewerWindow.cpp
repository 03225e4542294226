#include "viewer/ViewerWindow.h"

#include "common/AppState.h"
#include "viewer/Capture.h"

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
    // Closing keeps a picture of the viewer, as its "ScrSave" does.
    captureAndUnload(0);
    WindowRegistry::instance().unload(QStringLiteral("rbdetails"));
    app().ViewerOpen = false;
}

} // namespace marlune
