#pragma once
// The dialog layer of the running program: Qt's message boxes, file dialogs and printer dialog.

#include "platform/Dialogs.h"

namespace marlune {

class QtDialogs : public Dialogs {
public:
    MsgAnswer messageBox(const MsgBoxRequest &request) override;
    QString openFile(const FileDialogRequest &request) override;
    QString saveFile(const FileDialogRequest &request) override;
    std::shared_ptr<QPrinter> printerDialog() override;
};

// "Text (*.txt)|*.txt|All|*.*" in the windows' notation as a Qt name filter list.
// Each pattern shows once: a label that already names its patterns is kept as it is.
QString qtNameFilter(const QString &filter);

// The extension a save dialog adds to a name typed without one under the Qt name filter
// `nameFilter`: "mit" for "Gas Files (*.mit)"; nothing for "*.*", several patterns or none.
QString filterSuffix(const QString &nameFilter);

} // namespace marlune
