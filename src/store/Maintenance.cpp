#include "store/Maintenance.h"

#include "store/SafeWrite.h"

#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace marlune {

namespace {

QString backupName(int generation)
{
    return generation == 1 ? QStringLiteral("backup.mdb")
                           : QStringLiteral("backup%1.mdb").arg(generation);
}

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Flushes the file or folder `path` to the disk; returns 0, or the system's error number.
int flushToDisk(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}

// Copies the file `from` into the new file `to` (made afresh, never opened through something
// already there), in the kernel, and flushes it to the disk. Returns 0, or the system's error
// number; a failed copy leaves no `to` behind.
int copyFlushed(const QString &from, const QString &to)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    const QByteArray target = QFile::encodeName(to);
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    int error = ::fchmod(out, 0644) == 0 ? 0 : errno;
    while (!error) {
        const ssize_t sent = ::sendfile(out, in, nullptr, 1 << 30);
        if (sent == 0)
            break;
        if (sent < 0 && errno != EINTR)
            error = errno;
    }
    if (!error && ::fsync(out) != 0)
        error = errno;
    if (::close(out) != 0 && !error)
        error = errno;
    ::close(in);
    if (error)
        ::unlink(target.constData());
    return error;
}

bool renameFile(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool notUpdatable()
{
    msgBox(QStringLiteral("TableDef not Updatable! Unable to complete task."));
    return false;
}

// Appends text fields to `table` until it has `target` fields, all in one transaction: the log
// is written once, and a failure part way leaves the table as it was.
bool widen(const QString &table, int target, const std::function<QString(int)> &name, int length)
{
    AppState &s = app();
    try {
        Database &db = s.db();
        int count = db.fieldCount(table);
        if (count >= target)
            return true;
        Transaction transaction(db);
        while (count < target) {
            if (!db.tableUpdatable(table))
                return notUpdatable();
            db.addTextField(table, name(count), length);
            count = db.fieldCount(table);
        }
        transaction.commit();
        return true;
    } catch (const DbError &) {
        return notUpdatable();
    }
}

struct LookupIndex {
    const char *name;
    const char *table;
    const char *field;
};

// Fixed names only: they are part of the statement text.
const LookupIndex kLookupIndexes[] = {
    {"main_DiveID", "main", "DiveID"},
    {"main_Startcode", "main", "Startcode"},
    {"GAS_DiveID", "GAS", "DiveID"},
    {"tissue_DiveID", "tissue", "DiveID"},
    {"buddylist_diveid", "buddylist", "diveid"},
};

// Whether a listing of the files of `folder` (QDir::Files) would show any: a regular file, or a
// link to one, whose name does not start with a dot. Stops at the first such entry, in the
// order the folder gives them, so a folder of many dives' files costs no more than an empty one.
bool holdsListedFile(const QString &folder)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        if (entry->d_type == DT_REG) {
            found = true;
            break;
        }
        // A link counts for the file it leads to; a file system that gives no type is asked.
        struct stat info {};
        if ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
            && ::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode)) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

bool hasIndex(Database &db, const QString &name)
{
    Recordset r;
    r.open(db,
           QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name = ? "
                          "COLLATE NOCASE"),
           {name});
    return r.recordCount() > 0;
}

} // namespace

bool copyOver(const QString &from, const QString &to)
{
    if (!QFileInfo::exists(from))
        return false;
    const QString temp = to + QStringLiteral(".part");
    QFile::remove(temp);
    // The copy is on the disk before it takes the name, so a power cut never leaves `to` naming
    // lost bytes.
    if (copyFlushed(from, temp) != 0)
        return false;
    if (!renameFile(temp, to)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

bool isDiveLog(const QString &path)
{
    return Database::holdsTables(path, {QStringLiteral("main"), QStringLiteral("SERIALNO")});
}

bool isReadOnly(const QString &path)
{
    return Database::markedReadOnly(path);
}

QString setAsideName(const QString &path)
{
    for (int n = 1;; ++n) {
        const QString name = path + QStringLiteral(".unusable-%1").arg(n);
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            return name;
    }
}

QString newestUsableBackup()
{
    for (int g = 1; g <= 9; ++g) {
        const QString backup = programPath(backupName(g));
        if (isDiveLog(backup))
            return backup;
    }
    return QString();
}

bool restoreDiveLog(const QString &backup, const QString &aside)
{
    const QString live = programPath(QStringLiteral("rb.mdb"));
    // QFile::rename never replaces an existing file: the set-aside name is the file's own.
    if (QFileInfo::exists(aside) || !QFile::rename(live, aside))
        return false;
    if (copyOver(backup, live))
        return true;
    QFile::rename(aside, live);
    return false;
}

bool backUpDiveLog()
{
    const QString live = programPath(QStringLiteral("rb.mdb"));
    const QString newest = programPath(backupName(1));
    const QString copy = newest + QStringLiteral(".part");
    const QString oldest = programPath(backupName(9)) + QStringLiteral(".old");
    QString failed;
    QString reason;
    const auto fail = [&](const QString &file, const QString &why) {
        failed = file;
        reason = why;
    };

    // The new generation is written and flushed first: a full disk stops the backup here, before
    // any generation has moved.
    QFile::remove(copy);
    if (const int error = copyFlushed(live, copy))
        fail(copy, systemErrorText(error));

    // Then each generation moves up by a rename (the same files as copying it over the next one
    // would leave, without writing a byte) and the copy becomes backup.mdb. The oldest is set
    // aside rather than replaced, so that a move that fails part way can put every one back.
    if (failed.isEmpty()) {
        QList<QPair<QString, QString>> moves;
        QFile::remove(oldest);
        moves << qMakePair(programPath(backupName(9)), oldest);
        for (int g = 8; g >= 1; --g)
            moves << qMakePair(programPath(backupName(g)), programPath(backupName(g + 1)));
        moves << qMakePair(copy, newest);
        QList<QPair<QString, QString>> done;
        for (const auto &move : std::as_const(moves)) {
            // A missing generation is skipped.
            if (!QFileInfo::exists(move.first))
                continue;
            if (!renameFile(move.first, move.second)) {
                fail(move.second, systemErrorText(errno));
                break;
            }
            done << move;
        }
        if (failed.isEmpty()) {
            QFile::remove(oldest);
        } else {
            for (auto it = done.crbegin(); it != done.crend(); ++it)
                renameFile(it->second, it->first);
        }
        flushToDisk(programFolder());
    }
    if (failed.isEmpty())
        return true;
    QFile::remove(copy);
    msgBox(QStringLiteral("The dive log %1 could not be backed up: %2 could not be written (%3). "
                          "Every earlier backup was left as it was.")
               .arg(QDir::toNativeSeparators(live), QDir::toNativeSeparators(failed), reason),
           MsgButtons::Ok, QString(), MsgIcon::Exclamation);
    return false;
}

bool compactDiveLog()
{
    const QString live = programPath(QStringLiteral("rb.mdb"));
    const QString compacted = programPath(QStringLiteral("rB2.mdb"));
    QFile::remove(compacted);
    bool replaced = false;
    try {
        Database::compact(live, compacted);
        // rename() replaces rb.mdb in one step: at every moment a whole dive log stands there,
        // also after a power cut, as the compacted copy is on the disk before it takes the name.
        replaced = flushToDisk(compacted) == 0 && renameFile(compacted, live);
    } catch (const DbError &) {
    }
    QFile::remove(compacted);
    backUpDiveLog();
    return replaced;
}

bool widenTables()
{
    AppState &s = app();
    if (!widen(QStringLiteral("Profile"), 50,
               [](int n) { return QStringLiteral("item%1").arg(n); }, 20))
        return false;
    try {
        s.closeDiveDatabase();
        s.openDiveLog();
    } catch (const DbError &) {
    }
    if (!widen(QStringLiteral("main"), 27,
               [](int n) {
                   return n == 26 ? QStringLiteral("dbtxtname")
                                  : QStringLiteral("dbtxtname%1").arg(n);
               },
               50))
        return false;
    return true;
}

QStringList lookupIndexNames()
{
    QStringList names;
    for (const LookupIndex &index : kLookupIndexes)
        names << QString::fromLatin1(index.name);
    return names;
}

void ensureIndexes()
{
    try {
        Database &db = app().db();
        QList<const LookupIndex *> missing;
        for (const LookupIndex &index : kLookupIndexes)
            if (db.hasTable(QString::fromLatin1(index.table))
                && !hasIndex(db, QString::fromLatin1(index.name)))
                missing << &index;
        // A log that has them all is not written at all (it may be read-only).
        if (missing.isEmpty())
            return;
        Transaction transaction(db);
        for (const LookupIndex *index : missing)
            db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                           .arg(QString::fromLatin1(index->name),
                                QString::fromLatin1(index->table),
                                QString::fromLatin1(index->field)));
        transaction.commit();
    } catch (const DbError &) {
    }
}

void ensureFolders()
{
    QDir folder(programFolder());
    if (!holdsListedFile(programPath(QStringLiteral("dbtxt")))) {
        folder.mkpath(QStringLiteral("dbtxt"));
        writeFileSafely(programPath(QStringLiteral("dbtxt/test.txt")), QByteArray());
    }
    for (const QString &sub : programSubfolders())
        folder.mkpath(sub);
}

WizardDecision runStartupMaintenance()
{
    AppState &s = app();
    s.FeatureFlag = 1;
    s.BackupMenuFlag = 0;
    s.ViewerOpen = false;

    // Only a log that opens as one is rotated, backed up and compacted: copying a damaged file
    // over the backups would leave no good copy after nine starts.
    const QString live = programPath(QStringLiteral("rb.mdb"));
    if (!s.MainWindowLoaded && isDiveLog(live)) {
        if (isReadOnly(live)) {
            backUpDiveLog();
            msgBox(QStringLiteral("The dive log %1 is read-only. It was backed up but not "
                                  "compacted, and no change can be stored in it until it can be "
                                  "written.")
                       .arg(QDir::toNativeSeparators(live)));
        } else {
            compactDiveLog();
        }
    }

    try {
        s.openDiveLog();
    } catch (const DbError &) {
        s.closeDiveDatabase();
    }
    if (!widenTables())
        return WizardDecision::Aborted;
    ensureIndexes();
    s.closeDiveDatabase();

    ensureFolders();
    QDir::setCurrent(programFolder());

    QString getstarted;
    try {
        s.openDiveLog();
        s.SqlText = QStringLiteral("SELECT * FROM SERIALNO");
        Recordset rs;
        rs.open(s.db(), s.SqlText);
        rs.moveFirst();
        getstarted = rs.text(QStringLiteral("getstarted"));
    } catch (const DbError &) {
    }
    if (getstarted.contains(QLatin1String("Close"))) {
        s.closeDiveDatabase();
        return WizardDecision::Close;
    }
    return WizardDecision::Show;
}

void storeGetStarted(const QString &value)
{
    AppState &s = app();
    s.SqlText = QStringLiteral("SELECT * FROM SERIALNO");
    Recordset rs;
    rs.open(s.db(), s.SqlText);
    rs.moveFirst();
    rs.edit();
    rs.setValue(QStringLiteral("getstarted"), value);
    rs.update();
}

} // namespace marlune
