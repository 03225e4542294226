#include "reprog/ReprogWindow.h"

namespace marlune {

ReprogWindow::ReprogWindow() : Form(QString::fromLatin1(FormName))
{
    setWindowTitle(QStringLiteral("Reprogram"));
    resize(640, 480);
}

void ReprogWindow::formUnload()
{
    WindowRegistry::instance().show(QStringLiteral("main"));
}

} // namespace marlune
