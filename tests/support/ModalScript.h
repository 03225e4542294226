#pragma once
// Answers Qt's real dialogs from a test, as a user would: each time another dialog becomes the
// active modal window, the next step of the script runs on it (reads its fields, types, clicks a
// button). For the program's real dialog layer (QtDialogs) and the boxes Qt shows by itself.

#include <QDeadlineTimer>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

class QLineEdit;
class QWidget;

namespace marlune::test {

class ModalScript {
public:
    using Step = std::function<void(QWidget *dialog)>;

    // Polls for dialogs until it is destroyed. When for `msecs` no step ran while one waits or
    // a dialog stands, the test fails and every modal window is rejected: a dialog that does not
    // come, or one that nothing answers, cannot hang it.
    explicit ModalScript(int msecs = 30000);
    ~ModalScript();
    ModalScript(const ModalScript &) = delete;
    ModalScript &operator=(const ModalScript &) = delete;

    // The next dialog that becomes the active modal window gets `step`.
    ModalScript &then(Step step);
    int pending() const { return int(m_steps.size()); }
    // The window title and class of every dialog met, in order.
    QStringList seen;

private:
    void poll();

    int m_msecs;
    QTimer m_timer;
    QList<Step> m_steps;
    QPointer<QWidget> m_last;
    QDeadlineTimer m_deadline;
};

// The file name box of Qt's own file dialog.
QLineEdit *fileNameEdit(QWidget *fileDialog);
// The folder a Qt file dialog shows.
QString fileDialogFolder(QWidget *fileDialog);
// Types `name` into the file dialog's name box (emptied first) and clicks its Open or Save button.
void typeAndAccept(QWidget *fileDialog, const QString &name);
// Clicks the file dialog's Open or Save button with its name box as it stands.
void acceptFileDialog(QWidget *fileDialog);
// Clicks the dialog's Cancel (or a message box's No) button.
void cancelDialog(QWidget *dialog);
// Clicks a message box's button whose text is `caption` (mnemonics ignored), e.g. "Yes", "OK".
void clickBoxButton(QWidget *messageBox, const QString &caption);

} // namespace marlune::test
