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
    // The printer the user chose, set up as chosen; null when the user cancelled.
    virtual std::shared_ptr<QPrinter> printerDialog() = 0;
};

// The dialog layer in use. Before one is installed, every box is refused with Cancel/No.
// Every call through it is counted while it runs: in the program each box and dialog runs a
// loop of its own, in which timers and other windows' code go on.
Dialogs &dialogs();
void installDialogs(std::unique_ptr<Dialogs> layer);

// Boxes and dialogs running now (nested in one another).
int openDialogCount();
// Told `true` as the first box opens and `false` as the last one returns. One watcher at a
// time (the window registry, which keeps windows unloaded under a box until it has returned).
void setDialogWatcher(std::function<void(bool anyOpen)> watcher);

// While on (the program is ending: its last window has closed), every box and dialog is answered
// at once and unseen, as its close box would answer it: No or Cancel, or OK where it only informs;
// a file dialog chooses nothing and the printer dialog is cancelled. Code that goes on after the
// end (a handler that had yielded) then finishes without waiting for a person who has left.
void answerBoxesUnseen(bool on);

// Shorthands for the common boxes.
MsgAnswer msgBox(const QString &text, MsgButtons buttons = MsgButtons::Ok,
                 const QString &title = QString(), MsgIcon icon = MsgIcon::None,
                 bool defaultNo = false);

// Runs a handler that has no error handling of its own: a failure it lets through is shown in a
// message box instead of ending the program.
void guard(const std::function<void()> &handler);

} // namespace marlune
