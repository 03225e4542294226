#pragma once
// The user's running processes, read from the system's process folder (/proc), and the ending of
// one of them. The "Running Programs" window shows and ends them through these.

#include <QList>
#include <QString>

namespace marlune {

struct RunningProcess {
    qint64 pid = 0;
    QString name;      // the executable's file name
    bool operator==(const RunningProcess &other) const = default;
};

// The processes under `procRoot` whose real user is `uid`, in the order of their identifiers,
// leaving out `ownPid` (the program itself), the kernel's own threads and processes that have
// ended but are not yet collected by their parent. A process's name is the file name of its executable, or its
// command name when the executable cannot be read.
QList<RunningProcess> userProcesses(const QString &procRoot, qint64 ownPid, uint uid);
// The same for this program's user on this system.
QList<RunningProcess> userProcesses();

// Whether the window may try to end `pid`: never an identifier below 2 (0 and negative numbers
// address whole groups of processes, 1 is the system's first process) and never the program
// itself.
bool mayEndProcess(qint64 pid, qint64 ownPid);

// Ends `pid` at once. False when it may not be ended or the system refuses (not the user's,
// gone already).
bool endProcess(qint64 pid);

} // namespace marlune
