/*
 * Starts outside programs with QProcess::startDetached, unless a test hook is installed; then the
 * hook alone gives the result. Also finds the first of several program names on the PATH.
 */
#include "platform/Outside.h"

#include <QProcess>
#include <QStandardPaths>

namespace marlune {

namespace {
std::function<bool(const QString &, const QStringList &)> &starter()
{
    static std::function<bool(const QString &, const QStringList &)> current;
    return current;
}
} // namespace

bool startProgram(const QString &program, const QStringList &arguments)
{
    // With a hook installed nothing is launched.
    if (starter())
        return starter()(program, arguments);
    return QProcess::startDetached(program, arguments);
}

QString findProgram(const QStringList &names)
{
    for (const QString &name : names) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

void setProgramStarter(std::function<bool(const QString &, const QStringList &)> s)
{
    starter() = std::move(s);
}

} // namespace marlune
