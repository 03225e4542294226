#include "store/Maintenance.h"

#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <functional>

namespace marlune {

bool copyOver(const QString &from, const QString &to)
{
    if (!QFileInfo::exists(from))
        return false;
    const QString temp = to + QStringLiteral(".part");
    QFile::remove(temp);
    if (!QFile::copy(from, temp))
        return false;
    QFile(temp).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                               | QFile::ReadOther);
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(to).constData()) != 0) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

namespace {

QString backupName(int generation)
{
    return generation == 1 ? QStringLiteral("backup.mdb")
                           : QStringLiteral("backup%1.mdb").arg(generation);
}

bool notUpdatable()
{
    msgBox(QStringLiteral("TableDef not Updatable! Unable to complete task."));
    return false;
}

// Appends text fields to `table` until it has `target` fields.
bool widen(const QString &table, int target, const std::function<QString(int)> &name, int length)
{
    AppState &s = app();
    try {
        Database &db = s.db();
        int count = db.fieldCount(table);
        while (count < target) {
            if (!db.tableUpdatable(table))
                return notUpdatable();
            db.addTextField(table, name(count), length);
            count = db.fieldCount(table);
        }
        return true;
    } catch (const DbError &) {
        return notUpdatable();
    }
}

} // namespace

void rotateBackups()
{
    for (int g = 8; g >= 1; --g)
        copyOver(programPath(backupName(g)), programPath(backupName(g + 1)));
}

bool compactDiveLog()
{
    const QString live = programPath(QStringLiteral("rb.mdb"));
    const QString compacted = programPath(QStringLiteral("rB2.mdb"));
    QFile::remove(compacted);
    bool replaced = false;
    try {
        Database::compact(live, compacted);
        // rename() replaces rb.mdb in one step: at every moment a whole dive log stands there.
        replaced = std::rename(QFile::encodeName(compacted).constData(),
                               QFile::encodeName(live).constData())
                   == 0;
    } catch (const DbError &) {
    }
    QFile::remove(compacted);
    copyOver(live, programPath(backupName(1)));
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

void ensureFolders()
{
    QDir folder(programFolder());
    const QDir dbtxt(programPath(QStringLiteral("dbtxt")));
    if (!dbtxt.exists() || dbtxt.entryList(QDir::Files).isEmpty()) {
        folder.mkpath(QStringLiteral("dbtxt"));
        QFile placeholder(programPath(QStringLiteral("dbtxt/test.txt")));
        placeholder.open(QIODevice::WriteOnly);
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

    const bool logThere = QFileInfo::exists(programPath(QStringLiteral("rb.mdb")));
    if (logThere && !s.MainWindowLoaded) {
        rotateBackups();
        compactDiveLog();
    }

    try {
        s.openDiveLog();
    } catch (const DbError &) {
        s.closeDiveDatabase();
    }
    if (!widenTables())
        return WizardDecision::Aborted;
    s.closeDiveDatabase();

    ensureFolders();
    QDir::setCurrent(programFolder());

    QString getstarted;
    try {
        s.openDiveLog();
        s.SqlText = QStringLiteral("SELECT * FROM SERIALNO");
        s.DiveRecordset.open(s.db(), s.SqlText);
        s.DiveRecordset.moveFirst();
        getstarted = s.DiveRecordset.text(QStringLiteral("getstarted"));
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
    s.DiveRecordset.open(s.db(), s.SqlText);
    s.DiveRecordset.moveFirst();
    s.DiveRecordset.edit();
    s.DiveRecordset.setValue(QStringLiteral("getstarted"), value);
    s.DiveRecordset.update();
}

} // namespace marlune
