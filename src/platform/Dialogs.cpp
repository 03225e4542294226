#include "platform/Dialogs.h"

#include <type_traits>

namespace marlune {

namespace {

// Every box refused as its close box refuses it: nothing is shown, nothing is chosen. In use
// until a layer is installed, and while boxes are answered unseen.
class NoDialogs : public Dialogs {
public:
    MsgAnswer messageBox(const MsgBoxRequest &request) override
    {
        return request.buttons == MsgButtons::Ok ? MsgAnswer::Ok
               : request.buttons == MsgButtons::YesNo ? MsgAnswer::No
                                                      : MsgAnswer::Cancel;
    }
    QString openFile(const FileDialogRequest &) override { return {}; }
    QString saveFile(const FileDialogRequest &) override { return {}; }
    std::shared_ptr<QPrinter> printerDialog() override { return nullptr; }
};

bool g_unseen = false;

std::unique_ptr<Dialogs> &layer()
{
    static std::unique_ptr<Dialogs> current = std::make_unique<NoDialogs>();
    return current;
}

int &openCount()
{
    static int count = 0;
    return count;
}

std::function<void(bool)> &watcher()
{
    static std::function<void(bool)> current;
    return current;
}

// One box or dialog running: counted from its start until it has returned, however it ends.
class OpenDialog {
public:
    OpenDialog()
    {
        if (++openCount() == 1 && watcher())
            watcher()(true);
    }
    ~OpenDialog()
    {
        if (--openCount() == 0 && watcher())
            watcher()(false);
    }
    OpenDialog(const OpenDialog &) = delete;
    OpenDialog &operator=(const OpenDialog &) = delete;
};

// What the program calls: the installed layer, each call counted while it runs; nothing is
// shown while boxes are answered unseen.
class CountedDialogs : public Dialogs {
public:
    MsgAnswer messageBox(const MsgBoxRequest &request) override
    {
        return call([&](Dialogs &d) { return d.messageBox(request); });
    }
    QString openFile(const FileDialogRequest &request) override
    {
        return call([&](Dialogs &d) { return d.openFile(request); });
    }
    QString saveFile(const FileDialogRequest &request) override
    {
        return call([&](Dialogs &d) { return d.saveFile(request); });
    }
    std::shared_ptr<QPrinter> printerDialog() override
    {
        return call([](Dialogs &d) { return d.printerDialog(); });
    }

private:
    template <class Call> std::invoke_result_t<Call, Dialogs &> call(Call &&dialog)
    {
        if (g_unseen)
            return dialog(m_unseen);
        const OpenDialog open;
        return dialog(*layer());
    }

    NoDialogs m_unseen;
};

} // namespace

Dialogs &dialogs()
{
    static CountedDialogs counted;
    return counted;
}

int openDialogCount()
{
    return openCount();
}

void setDialogWatcher(std::function<void(bool anyOpen)> w)
{
    watcher() = std::move(w);
}

void installDialogs(std::unique_ptr<Dialogs> l)
{
    layer() = l ? std::move(l) : std::make_unique<NoDialogs>();
}

void answerBoxesUnseen(bool on)
{
    g_unseen = on;
}

MsgAnswer msgBox(const QString &text, MsgButtons buttons, const QString &title, MsgIcon icon,
                 bool defaultNo)
{
    MsgBoxRequest r;
    r.text = text;
    r.title = title;
    r.buttons = buttons;
    r.icon = icon;
    r.defaultNo = defaultNo;
    return dialogs().messageBox(r);
}

void guard(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const std::exception &e) {
        msgBox(QString::fromStdString(e.what()), MsgButtons::Ok, QString(), MsgIcon::Critical);
    } catch (...) {
        // Nothing may reach the event loop, whatever was thrown.
        msgBox(QStringLiteral("Unexpected error"), MsgButtons::Ok, QString(), MsgIcon::Critical);
    }
}

} // namespace marlune
