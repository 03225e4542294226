#pragma once
// The dialog layer of the running program: Qt's message boxes, file dialogs and printer dialog.

#include "platform/Dialogs.h"

namespace marlune {

class QtDialogs : public Dialogs {
public:
    MsgAnswer messageBox(const MsgBoxRequest &request) override;
    QString openFile(const FileDialogRequest &request) override;
    QString saveFile(const FileDialogRequest &request) override;
    bool printerDialog() override;
    std::shared_ptr<QPrinter> choosePrinter() override;
};

// "Text (*.txt)|*.txt|All|*.*" in the windows' notation as a Qt name filter list.
QString qtNameFilter(const QString &filter);

} // namespace marlune
