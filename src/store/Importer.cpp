#include "store/Importer.h"

#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "platform/Dialogs.h"
#include "platform/Helpers.h"
#include "store/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>

namespace marlune {

QString runIdAt(const QDateTime &now)
{
    // Exact arithmetic: the seconds of the day are s / 86400 of a day, so the fraction times
    // 100000 is s * 125 / 108. Its remainder decides the rounding; a half rounds to even.
    const qint64 day = QDate(1899, 12, 30).daysTo(now.date());
    const qint64 seconds = now.time().msecsSinceStartOfDay() / 1000;
    const qint64 scaled = seconds * 125;
    qint64 whole = (day % 10000) * 100000 + scaled / 108;
    const qint64 rest = scaled % 108;
    if (rest * 2 > 108 || (rest * 2 == 108 && (whole % 2) != 0))
        ++whole;
    return QString::number(whole, 16).toUpper();
}

QString dbtxtCopyName(const QString &runId, const QString &fileName)
{
    return runId + (fileName.size() > 20 ? right(fileName, 20) : fileName);
}

QString uniqueFileName(const QString &folder, const QString &name, const QSet<QString> &taken)
{
    const QDir dir(folder);
    const auto free = [&](const QString &candidate) {
        return !taken.contains(candidate) && !dir.exists(candidate);
    };
    if (free(name))
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = stem + QLatin1Char('_') + QString::number(n) + ext;
        if (free(candidate))
            return candidate;
    }
}

namespace {

bool isUpperHex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// `name` without a "_N" before its extension; empty when it has none.
QString withoutUniqueSuffix(const QString &name)
{
    static const QRegularExpression numbered(QStringLiteral("^(.+)_\\d+(\\.[^.]*)?$"));
    const auto m = numbered.match(name);
    return m.hasMatch() ? m.captured(1) + m.captured(2) : QString();
}

} // namespace

DbtxtCopies::DbtxtCopies(const QString &folder) : m_folder(folder)
{
    // A copy name does not say where its RunId ends (a copied name may itself start with hex
    // digits), so every possible split is recorded; the bytes decide in find().
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString &name : names) {
        for (int k = 1; k <= 8 && k < name.size() && isUpperHex(name.at(k - 1)); ++k) {
            const QString copied = name.mid(k);
            m_byCopiedName[copied] << name;
            const QString plain = withoutUniqueSuffix(copied);
            if (!plain.isEmpty())
                m_byCopiedName[plain] << name;
        }
    }
}

QString DbtxtCopies::find(const QString &fileName, const QByteArray &bytes) const
{
    const QString tail = fileName.size() > 20 ? right(fileName, 20) : fileName;
    const QDir dir(m_folder);
    for (const QString &name : m_byCopiedName.value(tail)) {
        const QFileInfo info(dir.filePath(name));
        if (info.isSymLink() || !info.isFile() || info.size() != bytes.size())
            continue;
        QFile copy(info.filePath());
        if (copy.open(QIODevice::ReadOnly) && copy.readAll() == bytes)
            return name;
    }
    return QString();
}

namespace {

enum Keyword {
    KVer, KRecint, KSN, KStart, KFinish, KStatus, KDescend, KDAtmos, KDStack, KDUsage, KMaxD,
    KOTU, KHPCylinder, KGas, KTissue, KProfile, KeywordCount
};

// Tested in this order in every cycle.
const char *const kKeywords[KeywordCount] = {
    "ver=", "Recint=", "SN=", "Start", "Finish", "Status", "Descend", "DAtmos", "DStack",
    "DUsage", "MaxD", "OTU", "HPCylinder", "Gas", "Tissue", "Profile"};

constexpr int kScanCycles = 1000;
constexpr char CR = '\r';

enum class Filter { Every, Numeric, Digits };

bool passes(Filter f, char b)
{
    switch (f) {
    case Filter::Every:
        return true;
    case Filter::Numeric:
        return (b >= '0' && b <= '9') || b == '.';
    case Filter::Digits:
        return b >= '0' && b <= '9';
    }
    return false;
}

} // namespace

struct Importer::Scan {
    explicit Scan(QIODevice &f) : file(f) {}
    QIODevice &file;
    bool ended = false;
    ScanEnd end = ScanEnd::Completed;
    bool VersionFound = false;
    bool RecintFound = false;
    bool StartFound = false;
    bool FinishFound = false;
    unsigned present = 0;           // keywords that occur in Text1

    bool next(char &b) { return file.getChar(&b); }
    void finish(ScanEnd how)
    {
        ended = true;
        end = how;
    }
};

Importer::Importer(ImportHost &host) : m_host(host)
{
}

void Importer::collectPending()
{
    if (m_st.dive.created)
        m_fileDives << m_st.dive;
    m_st.dive = PendingDive();
}

void Importer::yieldIfDue()
{
    if (m_sinceYield.isValid() && m_sinceYield.elapsed() < m_yieldInterval)
        return;
    m_host.yieldEvents();
    m_sinceYield.start();
}

Importer::ScanEnd Importer::scanFile(QIODevice &file, const QString &fileName,
                                     const QString &dbtxtName)
{
    AppState &s = app();
    WriterState &st = m_st;
    st.dive = PendingDive();
    st.ImportFileName = fileName;
    st.dbtxtName = dbtxtName;
    m_fileDives.clear();

    Scan scan(file);
    // Text1 keeps what earlier scans left in it.
    for (int k = 0; k < KeywordCount; ++k)
        if (st.Text1.contains(kKeywords[k]))
            scan.present |= 1u << k;

    // Reads up to n bytes into `target` through the filter; at a CR runs `atCR` and reads
    // exactly `extra` further bytes (a window without a CR runs nothing). With `firstCrOnly` a
    // later CR of the same window runs nothing, though it stays in the value and still lets the
    // window read `extra` further bytes: a run of CRs starts one dive (or writes one value), not
    // one per CR.
    auto valueWindow = [&](int n, Filter f, QString &target, int extra, auto &&atCR,
                           bool firstCrOnly = false) {
        int read = 0;
        int limit = n;
        bool crSeen = false;
        char b;
        while (read < limit && scan.next(b)) {
            ++read;
            if (passes(f, b))
                target += QChar(uchar(b));
            if (b == CR) {
                if (!(firstCrOnly && crSeen))
                    atCR();
                crSeen = true;
                if (scan.ended)
                    return;
                limit = read + extra;
            }
        }
    };
    // Reads w bytes of its own; each ',' among them starts the value window.
    auto commaWindow = [&](int w, auto &&value) {
        int own = 0;
        char b;
        while (own < w && scan.next(b)) {
            ++own;
            if (b == ',') {
                value();
                if (scan.ended)
                    return;
            }
        }
    };
    auto startDive = [&] {
        collectPending();
        skipOnError([&] { NewDiveRecord(st); });
        skipOnError([&] { StoreDbtxtName(st); });
    };
    auto fallbackStart = [&] {
        s.StartTime = QStringLiteral("140000000");
        scan.StartFound = true;
        skipOnError([&] { WriteStartDate(st); });
    };
    auto fallbackRecint = [&] {
        scan.RecintFound = true;
        s.HeaderRecint = QStringLiteral("10");
        skipOnError([&] { WriteInterval(st); });
    };
    auto allFound = [&] {
        return scan.VersionFound && scan.RecintFound && scan.StartFound && scan.FinishFound;
    };
    // A Gas or Tissue line: at most `fields` values of at most 9 characters each.
    auto valueLine = [&](int fields, void (*writer)(WriterState &), ScanEnd rejected) {
        st.fieldIndex = 0;
        st.FieldBuffer[0].clear();
        char b;
        while (scan.next(b)) {
            if (b == CR)
                skipOnError([&] { writer(st); });
            if (b == ',') {
                ++st.fieldIndex;
                st.FieldBuffer[st.fieldIndex].clear();
            } else if (b != ' ') {
                st.FieldBuffer[st.fieldIndex] += QChar(uchar(b));
            }
            if ((b != ',' && st.FieldBuffer[st.fieldIndex].size() > 9)
                || st.fieldIndex >= fields) {
                scan.finish(rejected);
                return;
            }
            if (b == CR)
                return;
        }
    };
    auto trimmedSection = [&](int commas, QString &target, int extra, void (*writer)(WriterState &)) {
        st.Text1.clear();
        commaWindow(commas, [&] {
            valueWindow(13, Filter::Numeric, target, extra, [&] { skipOnError([&] { writer(st); }); });
        });
    };

    auto section = [&](int k) {
        switch (k) {
        case KVer:
            scan.VersionFound = true;
            valueWindow(13, Filter::Every, s.HeaderVersion, 1, startDive, true);
            break;
        case KRecint:
            st.Text1.clear();
            scan.RecintFound = true;
            if (!scan.VersionFound) {
                scan.VersionFound = true;
                s.HeaderVersion = QStringLiteral("Null");
                startDive();
                if (scan.ended)
                    return;
            }
            valueWindow(6, Filter::Numeric, s.HeaderRecint, 2, [&] {
                s.HeaderRecint = trimBlanks(s.HeaderRecint);
                if (val(s.HeaderRecint) > 100)
                    s.HeaderRecint = QStringLiteral("10");
                skipOnError([&] { WriteInterval(st); });
            });
            break;
        case KSN: {
            st.Text1.clear();
            char b;
            for (int i = 0; i < 17 && scan.next(b); ++i) {
                s.HeaderSN1 += QChar(uchar(b));
                s.HeaderSN2 += QChar(uchar(b));
                if (b == CR) {
                    skipOnError([&] { WriteUserName(st); });
                    skipOnError([&] { WriteSuit(st); });
                }
            }
            break;
        }
        case KStart:
            s.StartTime.clear();
            scan.StartFound = true;
            st.Text1.clear();
            if (!scan.RecintFound)
                fallbackRecint();
            if (!scan.VersionFound) {
                scan.finish(ScanEnd::VersionMissing);
                return;
            }
            commaWindow(6, [&] {
                // The writer turns StartTime into the date text: a second CR of a run would
                // convert that text again and lose the start the duration is counted from.
                valueWindow(13, Filter::Digits, s.StartTime, 1,
                            [&] { skipOnError([&] { WriteStartDate(st); }); }, true);
            });
            break;
        case KFinish:
            scan.FinishFound = true;
            if (!scan.StartFound)
                fallbackStart();
            if (scan.RecintFound && scan.VersionFound && scan.StartFound) {
                st.Text1.clear();
                commaWindow(6, [&] {
                    valueWindow(13, Filter::Digits, s.FinishTime, 0, [&] {
                        skipOnError([&] { WriteFinishDate(st); });
                        st.Text1.clear();
                        skipOnError([&] { WriteDuration(st); });
                    });
                });
            }
            break;
        case KStatus:
            st.Text1.clear();
            commaWindow(6, [&] {
                valueWindow(13, Filter::Numeric, s.HeaderStatus, 0,
                            [&] { s.HeaderStatus = trimBlanks(s.HeaderStatus); });
            });
            break;
        case KDescend:
            trimmedSection(11, s.HeaderDescend, 0, WriteDescend);
            break;
        case KDAtmos:
            trimmedSection(6, s.HeaderDAtmos, 0, WriteDAtmos);
            break;
        case KDStack:
            trimmedSection(6, s.HeaderDStack, 0, WriteDStack);
            break;
        case KDUsage:
            trimmedSection(6, s.HeaderDUsage, 0, WriteDUsage);
            break;
        case KMaxD:
            if (!scan.FinishFound) {
                if (!scan.StartFound)
                    fallbackStart();
                if (!scan.RecintFound)
                    fallbackRecint();
                s.FinishTime = QStringLiteral("150000000");
                scan.FinishFound = true;
                skipOnError([&] { WriteFinishDate(st); });
                st.Text1.clear();
                skipOnError([&] { WriteDuration(st); });
            }
            if (allFound())
                trimmedSection(6, s.HeaderMaxD, 0, WriteMaxDepth);
            break;
        case KOTU:
            trimmedSection(6, s.HeaderOTU, 1, WriteOtu);
            break;
        case KHPCylinder:
            st.Text1.clear();
            commaWindow(6, [&] {
                valueWindow(18, Filter::Every, s.HeaderHPCylinder, 1,
                            [&] { skipOnError([&] { WriteHPCylinder(st); }); }, true);
            });
            break;
        case KGas:
            st.Text1.clear();
            valueLine(5, WriteGasRow, ScanEnd::GasRejected);
            break;
        case KTissue:
            st.Text1.clear();
            valueLine(3, WriteTissueRow, ScanEnd::TissueRejected);
            break;
        case KProfile:
            break;
        }
    };

    for (int cycle = 0; cycle < kScanCycles && !scan.ended; ++cycle) {
        char b;
        if (scan.next(b)) {
            st.Text1 += b;
            // Text1 only grew by one byte: a keyword not present before is present now exactly
            // when Text1 ends with it.
            for (int k = 0; k < KeywordCount; ++k)
                if (!(scan.present & (1u << k)) && st.Text1.endsWith(kKeywords[k]))
                    scan.present |= 1u << k;
        }
        for (int k = 0; k < KeywordCount && !scan.ended; ++k) {
            if (!(scan.present & (1u << k)))
                continue;
            section(k);
            // Sections never add to Text1; they only empty it.
            if (st.Text1.isEmpty())
                scan.present = 0;
        }
        if (scan.ended)
            break;
        // By time, not at every cycle: the window stays as responsive and a stop is seen as soon,
        // and the scan reads the same bytes either way.
        yieldIfDue();
    }

    // The dive of the file is complete (or the file was refused after some of its lines).
    collectPending();
    m_host.setAccumulator(st.Text1);
    return scan.end;
}

namespace {

// The list of the stored files still in new, in new: never a "*.txt" name.
QString storedListPath(const QDir &newFolder)
{
    return newFolder.filePath(QStringLiteral(".marlune-stored"));
}

// Far more than the list of the files that a folder holds could need.
constexpr qint64 kStoredListMaxBytes = 16 * 1024 * 1024;

// Before a refused file takes its name in corrupt (where the dive list's mail looks for it): an
// earlier file under that name that holds other bytes is moved aside to the first free name
// NAME.earlier-1, NAME.earlier-2, ... (never a "*.txt" name, so never taken for a dive's file),
// and is never replaced. A file holding the same bytes is kept once; a folder under the name is
// left for the write to refuse. False, with why, when the earlier file cannot be moved aside.
bool setAsideEarlierRefused(const QString &target, const QByteArray &bytes, QString *why)
{
    const QByteArray from = QFile::encodeName(target);
    struct stat info {};
    if (::lstat(from.constData(), &info) != 0 || S_ISDIR(info.st_mode))
        return true;
    QByteArray earlier;
    if (S_ISREG(info.st_mode) && info.st_size == bytes.size()
        && readSmallFile(target, bytes.size(), &earlier) == SmallFileRead::Read && earlier == bytes)
        return true;
    for (int n = 1;; ++n) {
        const QByteArray to = QFile::encodeName(target + QStringLiteral(".earlier-%1").arg(n));
        // Never over a name that is taken, whatever stands there.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return true;
        int code = errno;
        if (code == EINVAL || code == ENOSYS) {
            // A file system without that kind of rename: the name is tested first.
            struct stat taken {};
            if (::lstat(to.constData(), &taken) == 0)
                continue;
            if (std::rename(from.constData(), to.constData()) == 0)
                return true;
            code = errno;
        }
        if (code != EEXIST) {
            *why = QStringLiteral("Path/File access error: %1 %2")
                       .arg(target, QString::fromLocal8Bit(std::strerror(code)));
            return false;
        }
    }
}

// Sends a stored file on: to corrupt when it was refused after some of its lines, else away.
// False, with why, when it stays in new.
bool disposeOf(const QDir &newFolder, const QString &name, bool toCorrupt, QString *why)
{
    const QString path = newFolder.filePath(name);
    if (toCorrupt) {
        const QString corrupt =
            QDir::cleanPath(newFolder.absoluteFilePath(QStringLiteral("../corrupt/") + name));
        QFile source(path);
        if (!source.open(QIODevice::ReadOnly)) {
            *why = QStringLiteral("File not found: %1 %2").arg(path, source.errorString());
            return false;
        }
        const QByteArray bytes = source.readAll();
        if (source.error() != QFileDevice::NoError) {
            *why = QStringLiteral("Read error: %1 %2").arg(path, source.errorString());
            return false;
        }
        source.close();
        if (!setAsideEarlierRefused(corrupt, bytes, why) || !writeFileSafely(corrupt, bytes, why))
            return false;
    }
    QFile file(path);
    if (!file.remove() && file.exists()) {
        *why = QStringLiteral("Path/File access error: %1 %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// Whether the log holds the dive `id` stored from `name` with the copy `dbtxtName`.
bool holdsDive(const QString &id, const QString &name, const QString &dbtxtName)
{
    try {
        Recordset r;
        r.open(app().db(),
               QStringLiteral("SELECT COUNT(*) FROM main WHERE DiveID = ? AND Location = ? AND "
                              "dbtxtname = ?"),
               {id, name, dbtxtName});
        return r.value(0).toLongLong() > 0;
    } catch (const DbError &) {
        return false;
    }
}

QString listedName(const QJsonObject &f)
{
    return f.value(QStringLiteral("name")).toString();
}

} // namespace

void Importer::noteUndisposed(const QString &name, bool toCorrupt, const QString &why)
{
    if (m_undisposed.isEmpty()) {
        m_undisposedWhy = why;
        m_undisposedToCorrupt = toCorrupt;
    }
    m_undisposed << name;
}

bool Importer::writeStoredList(const QJsonArray &entries, QString *error)
{
    return writeFileSafely(storedListPath(m_newFolder), QJsonDocument(entries).toJson(), error);
}

void Importer::disposeOfListed(const QJsonArray &entries, bool report)
{
    for (const QJsonValue &value : entries) {
        const QJsonObject f = value.toObject();
        const bool toCorrupt = f.value(QStringLiteral("corrupt")).toBool();
        QString why;
        if (disposeOf(m_newFolder, listedName(f), toCorrupt, &why))
            continue;
        // Its rows are committed: it stays named in the list, so that no later run takes it
        // for a new file, and the user hears of it once.
        m_keptListed.append(f);
        if (report)
            noteUndisposed(listedName(f), toCorrupt, why);
    }
    // Once the removals are on the disk the list holds only the files still in new. Should its
    // rewriting be lost, it names files gone from new as well, which the next run passes over.
    if (!syncFolder(m_newFolder.absolutePath()))
        return;
    if (m_keptListed.isEmpty())
        QFile::remove(storedListPath(m_newFolder));
    else
        writeStoredList(m_keptListed, nullptr);
}

bool Importer::storeGroup(const QList<GroupFile> &group, QString *error)
{
    AppState &s = app();
    QString lastId;
    QJsonArray listed;
    try {
        Database &db = s.db();
        Transaction work(db);
        for (const GroupFile &f : group) {
            QJsonArray ids;
            for (const PendingDive &dive : f.dives) {
                lastId = insertDive(db, dive);
                ids.append(lastId);
            }
            listed.append(QJsonObject{{QStringLiteral("name"), f.name},
                                      {QStringLiteral("dbtxtname"), f.dbtxtName},
                                      {QStringLiteral("ids"), ids},
                                      {QStringLiteral("corrupt"), f.toCorrupt}});
        }
        // The list is on the disk before the commit: whatever moment the program ends at, the
        // next run can tell a listed file whose rows were committed from one whose were not.
        // It keeps naming the stored files that earlier groups could not send on.
        QJsonArray whole = m_keptListed;
        for (const QJsonValue &f : std::as_const(listed))
            whole.append(f);
        if (!writeStoredList(whole, error))
            return false;
        work.commit();
    } catch (const DbError &e) {
        *error = e.message();
        return false;
    }
    for (const GroupFile &f : group)
        m_storedDives += int(f.dives.size());
    if (!lastId.isEmpty())
        s.CurrentDiveID = lastId;
    if (m_afterCommit)
        m_afterCommit();
    disposeOfListed(listed, true);
    return true;
}

bool Importer::flushGroup()
{
    const QList<GroupFile> group = std::exchange(m_group, {});
    if (group.isEmpty())
        return true;
    QString error;
    if (group.size() > 1 && storeGroup(group, &error))
        return true;
    // The log refused the group: each file is tried alone, so the files before the one it
    // refuses are stored and that one is named.
    for (const GroupFile &f : group) {
        if (storeGroup({f}, &error))
            continue;
        msgBox(QStringLiteral("The dive of %1 could not be stored in the database. The file "
                              "stays in the folder new. %2")
                   .arg(f.name, error));
        return false;
    }
    return true;
}

QSet<QString> Importer::settleEarlierGroup()
{
    m_keptListed = QJsonArray();
    const QString listPath = storedListPath(m_newFolder);
    QByteArray bytes;
    switch (readSmallFile(listPath, kStoredListMaxBytes, &bytes)) {
    case SmallFileRead::Missing:
        return {};
    case SmallFileRead::NotUsable:
        // Not a list this program wrote (a link, a FIFO, a folder, a huge file): it is set aside
        // under a name of its own, so that the next group's list can take the name.
        QFile::rename(listPath, m_newFolder.filePath(uniqueFileName(
                                    m_newFolder.absolutePath(), QStringLiteral(".marlune-stored.unusable"))));
        return {};
    case SmallFileRead::Read:
        break;
    }
    const QJsonArray listed = QJsonDocument::fromJson(bytes).array();
    const QDir dbtxt(m_newFolder.absoluteFilePath(QStringLiteral("../dbtxt")));
    // The entries of each name, the names in the order they first come. The program lists a file
    // once; a list that names one many times still has each file read once, and sends it on
    // once.
    QStringList names;
    QHash<QString, QList<QJsonObject>> entriesOf;
    for (const QJsonValue &value : listed) {
        const QJsonObject f = value.toObject();
        const QString name = listedName(f);
        if (!entriesOf.contains(name))
            names << name;
        entriesOf[name] << f;
    }
    QJsonArray stored;
    for (const QString &name : std::as_const(names)) {
        // Only a plain name in new whose copy has a plain name in dbtxt, the file still holding
        // the bytes of its copy, whose dives are all in the log; anything else is imported as
        // usual.
        const QFileInfo waitingInfo(m_newFolder.filePath(name));
        if (!isPlainFileName(name) || !waitingInfo.isFile())
            continue;
        QByteArray waiting;         // the file in new, read once it is needed
        bool waitingRead = false;
        QSet<QString> compared;     // copies already held against it
        for (const QJsonObject &f : entriesOf.value(name)) {
            const QString dbtxtName = f.value(QStringLiteral("dbtxtname")).toString();
            const QJsonArray ids = f.value(QStringLiteral("ids")).toArray();
            if (!isPlainFileName(dbtxtName) || ids.isEmpty() || compared.contains(dbtxtName))
                continue;
            bool inLog = true;
            for (const QJsonValue &id : ids)
                inLog = inLog && holdsDive(id.toString(), name, dbtxtName);
            if (!inLog)
                continue;
            compared.insert(dbtxtName);
            QFile copy(dbtxt.filePath(dbtxtName));
            const QFileInfo copyInfo(copy.fileName());
            if (copyInfo.isSymLink() || !copyInfo.isFile() || copyInfo.size() != waitingInfo.size())
                continue;
            if (!waitingRead) {
                waitingRead = true;
                QFile file(waitingInfo.filePath());
                if (!file.open(QIODevice::ReadOnly))
                    break;
                waiting = file.readAll();
            }
            if (!copy.open(QIODevice::ReadOnly) || copy.readAll() != waiting)
                continue;
            stored.append(QJsonObject{{QStringLiteral("name"), name},
                                      {QStringLiteral("dbtxtname"), dbtxtName},
                                      {QStringLiteral("ids"), ids},
                                      {QStringLiteral("corrupt"), f.value(QStringLiteral("corrupt")).toBool()}});
            break;
        }
    }
    // The user was told of a file that stayed in new when it happened; it is tried again
    // quietly.
    disposeOfListed(stored, false);
    QSet<QString> kept;
    for (const QJsonValue &f : std::as_const(m_keptListed))
        kept.insert(listedName(f.toObject()));
    return kept;
}

void Importer::endRun(bool normal)
{
    if (!m_undisposed.isEmpty()) {
        const QString where = m_undisposedToCorrupt ? QStringLiteral("moved to the folder corrupt")
                                                    : QStringLiteral("removed from the folder new");
        const QString others = m_undisposed.size() > 1
            ? QStringLiteral(" (and %1 other stored file(s))").arg(m_undisposed.size() - 1)
            : QString();
        msgBox(QStringLiteral("The dive of %1%2 was put into the database, but the file could not "
                              "be %3. %4\nIt stays in the folder new and will not be stored again.")
                   .arg(m_undisposed.first(), others, where, m_undisposedWhy));
        m_undisposed.clear();
    }
    if (normal) {
        m_host.clearProgress();
        // Never claims dives that were not stored.
        msgBox(m_storedDives > 0 ? QStringLiteral("Dive(s) put into database.")
                                 : QStringLiteral("No dive was put into the database."));
        m_host.showResults();
    }
    m_host.leaveImport();
    app().ImportRunning = false;
}

void Importer::run()
{
    AppState &s = app();
    if (s.ImportRunning)
        return;
    m_runId = runIdAt(m_clock ? m_clock() : QDateTime::currentDateTime());
    m_host.beginCall();

    const QDir folder(m_folder.isEmpty() ? programFolder() : m_folder);
    const QString newFolder = folder.filePath(QStringLiteral("new"));
    m_newFolder = QDir(newFolder);
    m_group.clear();
    m_storedDives = 0;
    m_undisposed.clear();
    // Files whose rows an earlier run stored but which could not leave new are not files to
    // import.
    const QSet<QString> stored = settleEarlierGroup();
    QStringList files = m_host.listDiveFiles(newFolder);
    files.removeIf([&](const QString &name) { return stored.contains(name); });
    if (files.isEmpty()) {
        m_host.noFiles();
        return;
    }

    // Copy phase: a raw copy in old and the per-dive copy in dbtxt. A file whose copies cannot be
    // made is not imported: no row is stored for it and it stays in new, the only copy of its
    // dive, until a later run; the run reports it when its turn comes. A file that waited in new
    // since an earlier run, unchanged, keeps the dbtxt copy that run made: the copies of earlier
    // runs are the files dbtxt holds before this one copies anything. A copy that fails for a
    // cause that every later file meets too (no space left, a folder that cannot be written)
    // ends the copy phase there: the run imports the files copied before it and then stops.
    const QString dbtxt = folder.filePath(QStringLiteral("dbtxt"));
    const DbtxtCopies earlierCopies(dbtxt);
    QHash<QString, QString> dbtxtNames;
    QHash<QString, QString> copyFailures;   // file name -> why its copies could not be made
    QHash<QString, QString> copyPaths;      // path of a copy -> the file it copies
    QSet<QString> newCopyNames;
    SafeWriteBatch copies;
    qint64 totalSize = 1;
    qsizetype stopAt = files.size();    // the first file of the run that was not copied
    QString stopWhy;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString &name = files.at(i);
        QFile source(QDir(newFolder).filePath(name));
        QString why;
        int code = 0;
        QByteArray bytes;
        bool copied = false;
        const QString oldPath = folder.filePath(QStringLiteral("old/") + name);
        if (!source.open(QIODevice::ReadOnly)) {
            why = QStringLiteral("File not found: %1 %2").arg(source.fileName(), source.errorString());
        } else {
            bytes = source.readAll();
            if (source.error() != QFileDevice::NoError)
                why = QStringLiteral("Read error: %1 %2").arg(source.fileName(), source.errorString());
            else
                // The raw copy in old is a second name of the file in new where it can be: the
                // file only ever leaves new, and then nothing of it needs freeing.
                copied = copies.addLink(oldPath, source.fileName(), bytes, &why, &code);
        }
        source.close();
        copyPaths.insert(oldPath, name);
        m_host.addToList(name);
        QString copyName = copied ? earlierCopies.find(name, bytes) : QString();
        if (copyName.isEmpty()) {
            copyName = uniqueFileName(dbtxt, dbtxtCopyName(m_runId, name), newCopyNames);
            newCopyNames.insert(copyName);
            const QString copyPath = QDir(dbtxt).filePath(copyName);
            copyPaths.insert(copyPath, name);
            if (copied)
                copied = copies.add(copyPath, bytes, &why, &code);
        } else {
            copies.addFolder(dbtxt);
        }
        dbtxtNames.insert(name, copyName);
        if (!copied)
            copyFailures.insert(name, why);
        totalSize += QFileInfo(source).size();
        if (!copied && meetsEveryFile(code)) {
            stopAt = i;
            stopWhy = why;
            break;
        }
    }
    // One flush puts every copy of the run on the disk, and then one flush of old and of dbtxt
    // their names, before any file leaves new. A file whose copy is not on the disk by then does
    // not leave new.
    int flushCode = 0;
    const QHash<QString, QString> unflushed = copies.commit(&flushCode);
    QHash<QString, QString> unflushedFiles;   // file name -> why a copy of it is not on the disk
    for (auto it = unflushed.cbegin(); it != unflushed.cend(); ++it) {
        const QString name = copyPaths.value(it.key());
        unflushedFiles.insert(name, it.value());
        if (!copyFailures.contains(name))
            copyFailures.insert(name, it.value());
    }
    // A flush that fails is one for the whole batch (a failing disk, a full one, a network file
    // system that reports late): every file copied meets it, as a write that fails for every
    // file does. The run stops at the first of them with one box.
    if (flushCode != 0) {
        for (qsizetype i = 0; i < stopAt; ++i) {
            if (unflushedFiles.contains(files.at(i))) {
                stopAt = i;
                stopWhy = unflushedFiles.value(files.at(i));
                break;
            }
        }
    }

    s.DiveFileCount = int(files.size());
    m_host.showTotals(s.DiveFileCount, totalSize);
    m_host.importStarting();
    s.ImportRunning = true;
    // Set once for the run: a stop pressed while the window has the turn before a file's scan
    // ends the run after that file, as one pressed during the scan does.
    m_continueImport = true;
    m_sinceYield.invalidate();

    for (int k = 1; k <= int(files.size()); ++k) {
        const QString &name = files.at(k - 1);
        const QString path = QDir(newFolder).filePath(name);
        ClearDiveHeader();
        s.HeaderDAtmos.clear();
        s.HeaderDStack.clear();
        s.HeaderSN1.clear();
        s.HeaderDUsage.clear();
        s.HeaderSN2.clear();
        s.HeaderDescend.clear();
        s.HeaderHPCylinder.clear();

        m_host.fileStarting(k, name);
        m_host.addToList(name);
        s.ImportRunning = true;
        // The stop button shows before the window's turn, so a click in that turn counts.
        m_host.showStopButton(true);
        yieldIfDue();
        if (k > s.DiveFileCount) {
            flushGroup();
            endRun(false);
            return;
        }

        if (k - 1 >= stopAt) {
            // The cause meets every later file too: one box for all of them, and the run ends
            // with the files copied before stored.
            if (!flushGroup()) {
                endRun(false);
                return;
            }
            const qsizetype waiting =
                QDir(newFolder).entryList({QStringLiteral("*.txt")}, QDir::Files).size();
            msgBox(QStringLiteral("The import stopped: the copies of the dive files in the folders "
                                  "old and dbtxt could not be written. %1\n%2 file(s) stay in the "
                                  "folder new and will be imported once the copies can be written. "
                                  "%3")
                       .arg(stopWhy)
                       .arg(waiting)
                       .arg(m_storedDives > 0
                                ? QStringLiteral("%1 dive(s) were put into the database.").arg(m_storedDives)
                                : QStringLiteral("No dive was put into the database.")));
            endRun(false);
            return;
        }
        const auto failed = copyFailures.constFind(name);
        if (failed != copyFailures.cend()) {
            msgBox(QStringLiteral("The dive of %1 could not be stored: its copies in the folders old "
                                  "and dbtxt could not be written. The file stays in the folder "
                                  "new. %2")
                       .arg(name, *failed));
            if (!m_continueImport)
                break;
            continue;
        }

        ScanEnd end = ScanEnd::Completed;
        bool opened = false;
        {
            QFile file(path);
            opened = file.open(QIODevice::ReadOnly);
            if (opened)
                end = scanFile(file, name, dbtxtNames.value(name));
        }
        if (!opened) {
            // A file that could not be read stays where it is.
        } else if (end == ScanEnd::Completed) {
            // Its copies are on the disk (flushed after the copy phase); it leaves new once its
            // group's rows are committed.
            if (m_group.isEmpty())
                m_groupAge.start();
            m_group.append({name, dbtxtNames.value(name), m_fileDives, false});
            if ((m_group.size() >= GroupFiles || m_groupAge.elapsed() >= GroupMilliseconds)
                && !flushGroup()) {
                endRun(false);
                return;
            }
        } else {
            // A refused file: the rows written before the bad line are stored and the file goes
            // to corrupt (so it cannot stop every later import) before the message; the run ends.
            m_group.append({name, dbtxtNames.value(name), m_fileDives, true});
            if (!flushGroup()) {
                endRun(false);
                return;
            }
            msgBox(end == ScanEnd::VersionMissing ? QStringLiteral("Version or Interval not found !")
                   : end == ScanEnd::GasRejected
                       ? QStringLiteral("Errors Gas - Too many parameters  !")
                       : QStringLiteral("Errors Tissue - Too many parametre  !"));
            endRun(false);
            return;
        }
        if (!m_continueImport)
            break;
    }
    endRun(flushGroup());
}

} // namespace marlune
