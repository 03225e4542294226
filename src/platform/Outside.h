#pragma once
// Outside programs, started with an argument list (never through a shell). Tests install a hook
// that records what would have started.

#include <QString>
#include <QStringList>
#include <functional>

namespace marlune {

// Starts `program` detached; returns whether it started.
bool startProgram(const QString &program, const QStringList &arguments = {});

// The full path of the first of `names` found on the PATH, or empty.
QString findProgram(const QStringList &names);

// Replaces program starts for tests; an empty function restores them.
void setProgramStarter(std::function<bool(const QString &, const QStringList &)> starter);

} // namespace marlune
