/*
 * Turns a mail request into an xdg-email argument list and starts it through startProgram. It also
 * keeps one process-wide sender, which mailSender() hands out and installMailSender() replaces,
 * and it reads the support address from QSettings.
 */
#include "platform/MailSender.h"

#include "platform/Outside.h"

#include <QSettings>

namespace marlune {

QStringList DesktopMailSender::arguments(const MailRequest &request)
{
    const QString recipient = request.recipient.trimmed();
    if (recipient.isEmpty() || recipient.startsWith(QLatin1Char('-')))
        return {};
    QStringList args{QStringLiteral("--subject"), request.subject, QStringLiteral("--body"),
                     request.body};
    for (const QString &file : request.attachments)
        args << QStringLiteral("--attach") << file;
    // The recipient goes last, after every option pair: a request with two attachments gives
    // --subject, s, --body, b, --attach, a1, --attach, a2, recipient, nine entries.
    args << recipient;
    return args;
}

bool DesktopMailSender::send(const MailRequest &request)
{
    const QStringList args = arguments(request);
    if (args.isEmpty())
        return false;
    return startProgram(QStringLiteral("xdg-email"), args);
}

namespace {
std::unique_ptr<MailSender> &currentSender()
{
    static std::unique_ptr<MailSender> sender = std::make_unique<DesktopMailSender>();
    return sender;
}
} // namespace

MailSender &mailSender()
{
    return *currentSender();
}

void installMailSender(std::unique_ptr<MailSender> sender)
{
    // A null sender puts the desktop one back, so mailSender() never dereferences an empty
    // pointer.
    currentSender() = sender ? std::move(sender) : std::make_unique<DesktopMailSender>();
}

QString supportMailAddress()
{
    QSettings settings;
    const QString address =
        settings.value(QStringLiteral("SupportMailAddress")).toString().trimmed();
    // A stored address of only whitespace counts as unset and falls back to the default.
    return address.isEmpty() ? QString::fromLatin1(DefaultSupportMailAddress) : address;
}

} // namespace marlune
