#include "platform/Desktop.h"

#include <QDesktopServices>
#include <QUrl>

namespace marlune {

namespace {
std::function<bool(const QString &)> &opener()
{
    static std::function<bool(const QString &)> current;
    return current;
}
} // namespace

bool openDocument(const QString &path)
{
    if (opener())
        return opener()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setDocumentOpener(std::function<bool(const QString &)> o)
{
    opener() = std::move(o);
}

} // namespace marlune
