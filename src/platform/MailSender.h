#pragma once
// Mail: a small sender interface. The desktop one hands the mail to the desktop's mail program
// through xdg-email (an argument list, never a shell), which opens a compose window with the
// mail filled in rather than sending it at once; tests install one that records the request.

#include <QString>
#include <QStringList>
#include <memory>

namespace marlune {

struct MailRequest {
    QString recipient;
    QString subject;
    QString body;
    QStringList attachments;    // full paths, in order
};

class MailSender {
public:
    virtual ~MailSender() = default;
    // Whether the mail was handed over.
    virtual bool send(const MailRequest &request) = 0;
};

class DesktopMailSender : public MailSender {
public:
    bool send(const MailRequest &request) override;
    // The argument list of xdg-email: subject, body, one --attach per file, then the recipient.
    // Empty when the request cannot be handed over safely (no recipient, or one that would read
    // as an option).
    static QStringList arguments(const MailRequest &request);
};

// The sender in use; the desktop one until another is installed.
MailSender &mailSender();
void installMailSender(std::unique_ptr<MailSender> sender);

// The support service's address, a per-user setting; a placeholder until a real one is known.
inline constexpr char DefaultSupportMailAddress[] = "support@example.invalid";
QString supportMailAddress();

} // namespace marlune
