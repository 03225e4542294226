#include "platform/Dialogs.h"

namespace marlune {

namespace {

// Until a layer is installed every box is refused: nothing is shown, nothing is chosen.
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

std::unique_ptr<Dialogs> &layer()
{
    static std::unique_ptr<Dialogs> current = std::make_unique<NoDialogs>();
    return current;
}

} // namespace

Dialogs &dialogs()
{
    return *layer();
}

void installDialogs(std::unique_ptr<Dialogs> l)
{
    layer() = l ? std::move(l) : std::make_unique<NoDialogs>();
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
