#pragma once
// The dives the simulated instrument holds, read from dive text files, and the replies built
// from them: one dive, the dive list, the full backup.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace marlune::sim {

struct SimDive {
    QString sourcePath;
    // What the instrument sends for this dive: the file's text without its 14 leading blanks
    // and its closing CR LF, so that a download writes the same file again.
    QByteArray reply;
    // Header values, as the file holds them (blanks around them removed).
    QByteArray version;
    QByteArray recint;
    QByteArray start;
    QByteArray finish;
    QByteArray status;
    QByteArray descend;
    QByteArray datmos;
    QByteArray dstack;
    QByteArray dusage;
    QByteArray maxd;
    QByteArray otu;
    QByteArray hpcylinder;

    // The dive's block of the dive list: "ver=" and "Recint=" lines, then one keyword line per
    // summary value, each the keyword, seven characters (five blanks, a comma, a blank), the
    // value and CR LF. Values missing from the file leave their line out.
    QByteArray listBlock() const;
};

// Reads one dive text file. Fails, with a message, when the file cannot be read or holds no
// "ver=" or no "End".
bool readDiveFile(const QString &path, SimDive *dive, QString *error);

// Reads the dives of the given files and folders, in the order given; a folder gives its
// *.txt files sorted by name.
bool readDives(const QStringList &filesOrFolders, QList<SimDive> *dives, QString *error);

// The reply to "M": every dive's block, then "End".
QByteArray diveListReply(const QList<SimDive> &dives);

// The reply to "Dy": every dive's reply followed by CR LF, then "backsenddone" and "PPPPPPPP".
QByteArray backupReply(const QList<SimDive> &dives);

} // namespace marlune::sim
