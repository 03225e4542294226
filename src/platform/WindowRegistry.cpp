/*
 * Form routes its close box and unloadMe through the singleton WindowRegistry. The registry builds
 * each window from its factory on first reference and runs formUnload on unload, then marks, hides
 * and retires the window. Retired windows are handed to deleteLater. While a box or a yield runs,
 * their queued deletion is withdrawn, and the watchers re-post it once neither runs.
 */
#include "platform/WindowRegistry.h"

#include "platform/Dialogs.h"
#include "platform/Yield.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace marlune {

Form::Form(const QString &formName, QWidget *parent) : QWidget(parent), m_formName(formName)
{
    setObjectName(formName);
    // Qt must not delete the window on close; destruction goes only through the registry's retire
    // step.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void Form::unloadMe()
{
    WindowRegistry::instance().unload(m_formName);
}

void Form::setWindowStateNormal()
{
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
}

void Form::closeEvent(QCloseEvent *event)
{
    // The close box unloads the window; the registry's own unloading closes it quietly.
    WindowRegistry &r = WindowRegistry::instance();
    // Only the instance loaded under the name now unloads it; a retired instance closing leaves a
    // newer one alone.
    if (r.isRegistered(m_formName) && r.loadedForm(m_formName) == this)
        r.unload(m_formName);
    event->accept();
}

bool Form::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        formActivate();
        break;
    case QEvent::Show:
        keepOnScreen();
        // The window manager adds its frame after the window is shown: look again then.
        QTimer::singleShot(0, this, &Form::keepOnScreen);
        break;
    case QEvent::Resize:
        // A window that grows while shown (a list widened to its columns) stays on the screen.
        keepOnScreen();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void Form::keepOnScreen()
{
    if (!isWindow() || !isVisible() || (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        return;
    const QScreen *s = screen();
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    const QRect frame = frameGeometry();
    QPoint to = frame.topLeft();
    // With the area's right edge at 1919 and the frame's at 2019, the window moves 100 left. The
    // max() below then pins it to the left and top edges, so an oversized window keeps its
    // top-left corner in view.
    if (frame.right() > area.right())
        to.rx() -= frame.right() - area.right();
    if (frame.bottom() > area.bottom())
        to.ry() -= frame.bottom() - area.bottom();
    to.rx() = std::max(to.x(), area.left());
    to.ry() = std::max(to.y(), area.top());
    if (to != frame.topLeft())
        move(pos() + (to - frame.topLeft()));
}

WindowRegistry &WindowRegistry::instance()
{
    static WindowRegistry registry;
    return registry;
}

WindowRegistry::WindowRegistry()
{
    // Every change in open boxes or running yields re-examines the retired windows, whatever the
    // argument.
    setDialogWatcher([this](bool) { settleRetired(); });
    setYieldWatcher([this](bool) { settleRetired(); });
}

bool WindowRegistry::retiredMustStay() const
{
    return openDialogCount() > 0 || runningYields() > 0;
}

void WindowRegistry::retire(Form *f)
{
    // Entries of windows already destroyed have turned null; dropping them keeps the list from
    // growing.
    m_retired.removeAll(QPointer<Form>());
    m_retired << f;
    if (!retiredMustStay())
        f->deleteLater();
}

void WindowRegistry::settleRetired()
{
    m_retired.removeAll(QPointer<Form>());
    // A deleteLater already queued is withdrawn while a box or yield runs, and posted again on the
    // settle after the last one ends.
    const bool stay = retiredMustStay();
    for (const QPointer<Form> &f : std::as_const(m_retired)) {
        // A box or a yield began after the window was unloaded: its destruction waits for it.
        if (stay)
            QCoreApplication::removePostedEvents(f, QEvent::DeferredDelete);
        else
            f->deleteLater();
    }
}

void WindowRegistry::registerForm(const QString &name, Factory factory)
{
    m_factories.insert(name, std::move(factory));
}

bool WindowRegistry::isRegistered(const QString &name) const
{
    return m_factories.contains(name);
}

void WindowRegistry::requireRegistered(const QString &name) const
{
    if (!m_factories.contains(name))
        throw UnknownWindowError("No window is registered under the name " + name.toStdString());
}

Form *WindowRegistry::find(const QString &name) const
{
    const auto it = m_forms.constFind(name);
    return it == m_forms.constEnd() ? nullptr : it.value().data();
}

Form *WindowRegistry::loadedForm(const QString &name) const
{
    requireRegistered(name);
    return find(name);
}

bool WindowRegistry::isLoaded(const QString &name) const
{
    return loadedForm(name) != nullptr;
}

Form *WindowRegistry::form(const QString &name)
{
    requireRegistered(name);
    if (Form *f = find(name))
        return f;
    Form *f = m_factories.value(name)();
    // The window counts as loaded while its loading runs, so references from inside reach it.
    m_forms.insert(name, f);
    // A reloaded name moves to the end, so loadedNames() stays in loading order.
    m_order.removeAll(name);
    m_order << name;
    m_journal << QStringLiteral("load:") + name;
    f->formLoad();
    return f;
}

void WindowRegistry::show(const QString &name)
{
    Form *f = form(name);
    if (loadedForm(name) != f)
        return;  // the window unloaded itself while loading
    f->show();
    f->raise();
    f->activateWindow();
}

void WindowRegistry::unload(const QString &name)
{
    Form *f = loadedForm(name);
    // Stops a second unload of the name while formUnload runs, as when formUnload closes its own
    // window and closeEvent calls back here.
    if (!f || m_unloading.contains(name))
        return;
    m_unloading << name;
    m_journal << QStringLiteral("unload:") + name;
    f->formUnload();
    f->m_unloaded = true;
    m_unloading.removeAll(name);
    // Only the instance that was unloaded leaves; one loaded afresh meanwhile stays.
    if (loadedForm(name) == f) {
        m_forms.remove(name);
        m_order.removeAll(name);
    }
    f->hide();
    retire(f);
}

void WindowRegistry::unloadAll()
{
    while (!m_order.isEmpty()) {
        // Works back from the newest window. The removals below also drop a name that unload()
        // skipped or left in place, so the loop always ends.
        const QString name = m_order.last();
        if (m_factories.contains(name))
            unload(name);
        m_order.removeAll(name);
        m_forms.remove(name);
    }
}

QStringList WindowRegistry::loadedNames() const
{
    return m_order;
}

} // namespace marlune
