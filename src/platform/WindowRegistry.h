#pragma once
// Windows (forms): every window exists at most once. The registry creates a window on first
// reference and runs its loading while it is hidden; show() loads it when needed and shows it
// modeless; unload() runs the window's unload reaction and destroys it; a reference after that
// loads it afresh. Code reaches another window only through the registry, never through a pointer
// kept across events.

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <stdexcept>

namespace marlune {

class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(const QString &formName, QWidget *parent = nullptr);
    QString formName() const { return m_formName; }

    // The window's loading (runs once, hidden, right after creation).
    virtual void formLoad() {}
    // The window's unloading; the window is destroyed afterwards.
    virtual void formUnload() {}
    // The window became the active one.
    virtual void formActivate() {}

    // Unloads this window through the registry (the close box does the same).
    void unloadMe();

    // The registry has unloaded this window. It stays in existence, hidden, while a box or a
    // yield runs (code of its own may be under it); code that went on after a box or a yield asks
    // this before it touches the window again.
    bool isUnloaded() const { return m_unloaded; }

    // Back to the normal window state: neither minimised nor maximised.
    void setWindowStateNormal();

    // Moves the shown window back inside the available area of its screen when its placement or
    // its size puts part of it past an edge; a window larger than the area keeps its top-left
    // corner in view.
    void keepOnScreen();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    friend class WindowRegistry;
    QString m_formName;
    bool m_unloaded = false;
};

// A window name that no window is registered under, or a window that lacks the interface it is
// reached through: a fault in the program, never something a user can cause.
class UnknownWindowError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class WindowRegistry {
public:
    using Factory = std::function<Form *()>;
    static WindowRegistry &instance();

    void registerForm(const QString &name, Factory factory);
    bool isRegistered(const QString &name) const;

    // Every call below that takes a name throws UnknownWindowError when no window is registered
    // under it.
    // The loaded window, loading it hidden when it is not loaded.
    Form *form(const QString &name);
    bool isLoaded(const QString &name) const;
    Form *loadedForm(const QString &name) const;   // nullptr when not loaded
    void show(const QString &name);
    void unload(const QString &name);                // unloading one not loaded does nothing
    void unloadAll();                                // tests: back to no windows

    // Names of the windows loaded now, in loading order.
    QStringList loadedNames() const;

    // A record of every load and unload in this run ("load:main", "unload:main"); tests read it.
    QStringList &journal() { return m_journal; }

private:
    WindowRegistry();
    void requireRegistered(const QString &name) const;
    // An unloaded window is destroyed at the next pass of the event loop, but never while a box
    // or a yield runs: a box's loop, or a yield's pass, may have the window's own code under it
    // (the window showed the box, or yielded), which goes on when the box or the yield returns.
    void retire(Form *form);
    bool retiredMustStay() const;
    void settleRetired();
    Form *find(const QString &name) const;

    QHash<QString, Factory> m_factories;
    QHash<QString, QPointer<Form>> m_forms;
    QStringList m_order;
    QStringList m_unloading;
    QStringList m_journal;
    QList<QPointer<Form>> m_retired;   // unloaded, not destroyed yet
};

// A weak hold on a window for code that keeps it across yields and boxes: null once the window
// has been unloaded, not only once it has been destroyed.
template <class T> class LoadedPointer {
public:
    LoadedPointer(T *w = nullptr) : m_w(w) {}
    T *get() const { return m_w && !m_w->isUnloaded() ? m_w.data() : nullptr; }
    T *operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    QPointer<T> m_w;
};

// Typed access: each window class has `static constexpr const char *FormName`.
template <class T> T &form() {
    return *static_cast<T *>(WindowRegistry::instance().form(QString::fromLatin1(T::FormName)));
}
template <class T> bool isLoaded() {
    return WindowRegistry::instance().isLoaded(QString::fromLatin1(T::FormName));
}
template <class T> void showForm() {
    WindowRegistry::instance().show(QString::fromLatin1(T::FormName));
}
template <class T> void unloadForm() {
    WindowRegistry::instance().unload(QString::fromLatin1(T::FormName));
}
// A window of a higher folder reached from a lower one: the lower folder declares a small
// interface `I` with `static constexpr const char *FormName` and the calls it needs; the window
// class derives from it (taking its name from it) and is registered as usual.
template <class I> I &peer() {
    const QString name = QString::fromLatin1(I::FormName);
    I *p = dynamic_cast<I *>(WindowRegistry::instance().form(name));
    if (!p)
        throw UnknownWindowError("The window " + name.toStdString()
                                 + " does not offer the interface it is reached through");
    return *p;
}
template <class T> void registerForm() {
    WindowRegistry::instance().registerForm(QString::fromLatin1(T::FormName), [] { return new T; });
}

} // namespace marlune
