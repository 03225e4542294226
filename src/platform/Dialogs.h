#pragma once
// Message boxes, file dialogs and the printer dialog: one interface for the whole program.
// The running program installs the Qt one; tests install a scripted one that returns prepared
// answers, records every text shown and fails the test on a box nothing expected.
// No code calls QMessageBox or QFileDialog directly.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPrinter;

namespace marlune {

enum class MsgButtons { Ok, YesNo, OkCancel, YesNoCancel };
enum class MsgIcon { None, Information, Exclamation, Question, Critical };
enum class MsgAnswer { Ok, Yes, No, Cancel };

struct MsgBoxRequest {
    QString text;
    QString title;          // empty: the default title (the program's name)
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    bool defaultNo = false; // No (or Cancel) is the default button
};

struct FileDialogRequest {
    QString title;
    QString filter;         // as the windows give it, "*.mdb | *.mdb" or "Text (*.txt)|*.txt"
    QString initialFolder;
    QString fileName;       // proposed name (save)
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual MsgAnswer messageBox(const MsgBoxRequest &request) = 0;
    // The chosen path, or empty when the user cancelled.
    virtual QString openFile(const FileDialogRequest &request) = 0;
    virtual QString saveFile(const FileDialogRequest &request) = 0;
    // Whether the user confirmed printing.
    virtual bool printerDialog() = 0;
    // The printer dialog that hands back the printer chosen, set up for printing; none when the
    // user cancelled. Printing on it may still fail (no printer behind it).
    virtual std::shared_ptr<QPrinter> choosePrinter() { return {}; }
};

// The dialog layer in use. Before one is installed, every box is refused with Cancel/No.
Dialogs &dialogs();
void installDialogs(std::unique_ptr<Dialogs> layer);

// Shorthands for the common boxes.
MsgAnswer msgBox(const QString &text, MsgButtons buttons = MsgButtons::Ok,
                 const QString &title = QString(), MsgIcon icon = MsgIcon::None,
                 bool defaultNo = false);

// Runs a handler that has no error handling of its own: a failure it lets through is shown in a
// message box instead of ending the program.
void guard(const std::function<void()> &handler);

} // namespace marlune
