/*
 * Loads dive text files into SimDive records and builds the simulated instrument's replies from
 * them. readDives expands folders into their .txt files and hands each path to readDiveFile.
 * readDiveFile trims the text into the dive's reply and then has readHeader pull the summary
 * values out of that reply. listBlock writes those values back out as keyword lines. diveListReply
 * joins the blocks of all dives and backupReply joins their raw replies, both in the order of the
 * list they are given.
 */
#include "SimDive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <iterator>

namespace marlune::sim {

namespace {

const QByteArray kCrLf("\r\n");

// A summary line as the instrument lays it out: the value starts at the 8th character after
// the keyword, and the comma sits at the 6th.
QByteArray keywordLine(const char *keyword, const QByteArray &value)
{
    // For keyword "Start" and value "12" this gives "Start     , 12\r\n".
    return QByteArray(keyword) + "     , " + value + kCrLf;
}

// The header values of a dive's text: each from the first line that starts with its keyword,
// before the profile.
void readHeader(SimDive *dive)
{
    // A pointer-to-member per field lets one loop fill every header value. afterComma chooses
    // between the text after the first comma and the text after the keyword itself.
    struct Field {
        const char *keyword;
        QByteArray SimDive::*value;
        bool afterComma;
    };
    static const Field fields[] = {
        {"ver=", &SimDive::version, false},     {"Recint=", &SimDive::recint, false},
        {"Start", &SimDive::start, true},       {"Finish", &SimDive::finish, true},
        {"Status", &SimDive::status, true},     {"Descend", &SimDive::descend, true},
        {"DAtmos", &SimDive::datmos, true},     {"DStack", &SimDive::dstack, true},
        {"DUsage", &SimDive::dusage, true},     {"MaxD", &SimDive::maxd, true},
        {"OTU", &SimDive::otu, true},           {"HPCylinder", &SimDive::hpcylinder, true},
    };
    // One flag per table entry, so that a repeated keyword line keeps the first value seen.
    QList<bool> found(std::size(fields), false);
    const QList<QByteArray> lines = dive->reply.split('\n');
    for (const QByteArray &raw : lines) {
        const QByteArray line = raw.trimmed();
        // Lines are trimmed first, so an indented "Profile" line still ends the header and profile
        // lines are never searched for keywords.
        if (line.startsWith("Profile"))
            break;
        for (size_t i = 0; i < std::size(fields); ++i) {
            const Field &f = fields[i];
            // A prefix match means that "DStack" would also match a longer keyword that starts the
            // same way. The first unfilled entry in table order that matches wins.
            if (found[i] || !line.startsWith(f.keyword))
                continue;
            QByteArray value;
            if (f.afterComma) {
                const int comma = line.indexOf(',');
                // A keyword line without a comma fills nothing, and the line is then tried against
                // the remaining keywords.
                if (comma < 0)
                    continue;
                value = line.mid(comma + 1).trimmed();
            } else {
                // For "Recint=5" this skips the seven characters of "Recint=" and stores "5".
                value = line.mid(int(qstrlen(f.keyword))).trimmed();
            }
            dive->*(f.value) = value;
            found[i] = true;
            // Each line fills at most one field.
            break;
        }
    }
}

} // namespace

// The list uses the keyword "Descend prob" for the value that readHeader took from any line
// starting with "Descend".
QByteArray SimDive::listBlock() const
{
    // The "ver=" line is written even when no version was found. The other lines depend on their
    // value being non-empty.
    QByteArray block = "ver=" + version + kCrLf;
    if (!recint.isEmpty())
        block += "Recint=" + recint + kCrLf;
    const struct {
        const char *keyword;
        const QByteArray &value;
    } lines[] = {
        {"Start", start},   {"Finish", finish}, {"Status", status}, {"Descend prob", descend},
        {"DAtmos", datmos}, {"DStack", dstack}, {"DUsage", dusage}, {"MaxD", maxd},
        {"OTU", otu},       {"HPCylinder", hpcylinder},
    };
    for (const auto &l : lines) {
        if (!l.value.isEmpty())
            block += keywordLine(l.keyword, l.value);
    }
    return block;
}

bool readDiveFile(const QString &path, SimDive *dive, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    QByteArray text = file.readAll();
    int lead = 0;
    // Removes at most 14 leading blanks: with 20 blanks in the file, six remain at the front of
    // the reply.
    while (lead < 14 && lead < text.size() && text.at(lead) == ' ')
        ++lead;
    text.remove(0, lead);
    // Only one closing CR LF is removed. Text ending in a bare LF keeps it.
    if (text.endsWith(kCrLf))
        text.chop(2);
    // Both words are searched for anywhere in the text, not only at the start or the end.
    if (!text.contains("ver=") || !text.contains("End")) {
        if (error)
            *error = QStringLiteral("%1 is not a dive text file (no \"ver=\" or no \"End\")").arg(path);
        return false;
    }
    *dive = SimDive();
    // The dive was reset just above, so no header value from an earlier use of the same SimDive
    // can survive a missing keyword.
    dive->sourcePath = path;
    dive->reply = text;
    readHeader(dive);
    return true;
}

bool readDives(const QStringList &filesOrFolders, QList<SimDive> *dives, QString *error)
{
    QList<SimDive> result;
    for (const QString &entry : filesOrFolders) {
        QStringList files;
        const QFileInfo info(entry);
        // A folder adds its .txt files in name order without descending into subfolders. A folder
        // with none adds nothing.
        if (info.isDir()) {
            const QDir dir(entry);
            for (const QString &name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
                files << dir.filePath(name);
        } else {
            files << entry;
        }
        for (const QString &path : files) {
            SimDive dive;
            // The first file that fails ends the whole read with that file's message, and the
            // dives already read are dropped.
            if (!readDiveFile(path, &dive, error))
                return false;
            result << dive;
        }
    }
    *dives = result;
    // *dives is replaced only when every file was read.
    return true;
}

QByteArray diveListReply(const QList<SimDive> &dives)
{
    QByteArray reply;
    for (const SimDive &dive : dives)
        reply += dive.listBlock();
    // With no dives the reply is just "End".
    return reply + "End";
}

QByteArray backupReply(const QList<SimDive> &dives)
{
    QByteArray reply;
    for (const SimDive &dive : dives)
        reply += dive.reply + kCrLf;
    // Each dive's reply gets back the CR LF that readDiveFile removed before the two closing
    // markers are appended.
    return reply + "backsenddone" + "PPPPPPPP";
}

} // namespace marlune::sim
