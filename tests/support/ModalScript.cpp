/*
 * Drives Qt's real modal dialogs for a test: a ModalScript polls every 10 ms for the active modal
 * widget and hands each newly shown one to the next queued Step, while the helpers below act on
 * file dialogs, message boxes and button boxes as a user would. Each step is posted into the
 * dialog's own event loop, so it runs while that dialog's exec is live. A deadline, restarted each
 * time a step is handed out, fails the test and rejects every modal dialog when an awaited dialog
 * does not come or one stays open unanswered.
 */
#include "support/ModalScript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace marlune::test {

// The deadline counts from construction, so the first awaited dialog must appear within `msecs`.
ModalScript::ModalScript(int msecs) : m_msecs(msecs), m_deadline(msecs)
{
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start();
}

ModalScript::~ModalScript()
{
    m_timer.stop();
}

ModalScript &ModalScript::then(Step step)
{
    m_steps.append(std::move(step));
    return *this;
}

void ModalScript::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    // Nothing happened for too long: a dialog awaited did not come, or one stands that no step
    // answers. The test fails and every modal window is closed, so it cannot hang.
    if ((modal || !m_steps.isEmpty()) && m_deadline.hasExpired()) {
        QTest::qFail(m_steps.isEmpty() ? "a dialog stayed open that the script did not answer"
                                       : "a dialog the script waited for did not come",
                     __FILE__, __LINE__);
        m_steps.clear();
        while (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
        return;
    }
    // m_last keeps the dialog already handled from being handed to a second step on the next tick.
    if (!modal || modal == m_last || !modal->isVisible())
        return;
    m_last = modal;
    // Every new modal is listed by class name and title, even when no step is left for it.
    seen << modal->metaObject()->className() + QStringLiteral(": ") + modal->windowTitle();
    if (m_steps.isEmpty())
        return;
    // Restarted only when a step is handed out, so each awaited dialog gets the full `msecs`.
    m_deadline.setRemainingTime(m_msecs);
    // The step runs from the dialog's own event loop, after this tick: a box it opens in turn
    // (a question before replacing a file) runs a loop of its own in which the script goes on.
    Step step = m_steps.takeFirst();
    // The QPointer and the dialog as context both drop the step when the dialog is gone before the
    // posted call runs.
    QPointer<QWidget> target(modal);
    QTimer::singleShot(0, modal, [step, target] {
        if (target)
            step(target);
    });
}

QLineEdit *fileNameEdit(QWidget *fileDialog)
{
    return fileDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

QString fileDialogFolder(QWidget *fileDialog)
{
    auto *dialog = qobject_cast<QFileDialog *>(fileDialog);
    return dialog ? dialog->directory().absolutePath() : QString();
}

void acceptFileDialog(QWidget *fileDialog)
{
    auto *box = fileDialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QAbstractButton *accept = nullptr;
    if (box) {
        // Save is tried before Open, so one helper serves both kinds of file dialog.
        accept = box->button(QDialogButtonBox::Save);
        if (!accept)
            accept = box->button(QDialogButtonBox::Open);
    }
    // A disabled button, such as one still greyed for lack of a name, fails the test; the dialog
    // is rejected so the test cannot hang.
    if (!accept || !accept->isEnabled()) {
        QTest::qFail("the file dialog's Open or Save button cannot be clicked", __FILE__, __LINE__);
        qobject_cast<QDialog *>(fileDialog)->reject();
        return;
    }
    accept->click();
}

void typeAndAccept(QWidget *fileDialog, const QString &name)
{
    QLineEdit *edit = fileNameEdit(fileDialog);
    if (!edit) {
        QTest::qFail("the file dialog has no name box", __FILE__, __LINE__);
        qobject_cast<QDialog *>(fileDialog)->reject();
        return;
    }
    edit->setFocus();
    edit->clear();
    // Typed key by key, so the dialog reacts as it would to a user, for example by enabling its
    // button.
    QTest::keyClicks(edit, name);
    acceptFileDialog(fileDialog);
}

void cancelDialog(QWidget *dialog)
{
    // Cancel is looked for in every button box before No, and only visible buttons count.
    for (auto role : {QDialogButtonBox::Cancel, QDialogButtonBox::No}) {
        for (QDialogButtonBox *box : dialog->findChildren<QDialogButtonBox *>()) {
            if (QAbstractButton *b = box->button(role); b && b->isVisible()) {
                b->click();
                return;
            }
        }
    }
    QTest::qFail("the dialog has no Cancel or No button", __FILE__, __LINE__);
    qobject_cast<QDialog *>(dialog)->reject();
}

void clickBoxButton(QWidget *messageBox, const QString &caption)
{
    for (QAbstractButton *b : messageBox->findChildren<QAbstractButton *>()) {
        // Ampersands are dropped, so a caption "Yes" matches the button text "&Yes".
        if (b->text().remove(QLatin1Char('&')) == caption) {
            b->click();
            return;
        }
    }
    QTest::qFail(qPrintable(QStringLiteral("the box has no button ") + caption), __FILE__, __LINE__);
    qobject_cast<QDialog *>(messageBox)->reject();
}

} // namespace marlune::test
