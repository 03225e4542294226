// A window-free source that includes a Widgets class header directly.
#include <QString>
#include <QMessageBox>
