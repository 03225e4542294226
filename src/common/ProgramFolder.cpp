#include "common/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <sqlite3.h>

namespace marlune {

namespace {

// The installed defaults ship in the source tree's data/ folder.
QString defaultsFolder()
{
    return QStringLiteral(MARLUNE_DATA_DIR);
}

// Creates the dive log `path` from the schema text `schemaFile`: written under a temporary name
// and renamed into place, so a half-made log never stands under the real name.
bool createDiveLog(const QString &path, const QString &schemaFile)
{
    QFile schema(schemaFile);
    if (!schema.open(QIODevice::ReadOnly))
        return false;
    const QByteArray sql = schema.readAll();
    const QString temp = path + QStringLiteral(".new");
    QFile::remove(temp);
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(temp).constData(), &db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    // One transaction: the new file is written once instead of once per statement.
    if (ok)
        ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (ok)
        ok = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (ok)
        ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (ok)
        ok = QFile::rename(temp, path);
    if (!ok)
        QFile::remove(temp);
    return ok;
}

} // namespace

QString programFolder()
{
    const QString home = qEnvironmentVariable("MARLUNE_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(QDir(home).absolutePath());
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(data + QStringLiteral("/marlune"));
}

QString programPath(const QString &name)
{
    return programFolder() + QLatin1Char('/') + name;
}

QStringList programSubfolders()
{
    return {QStringLiteral("new"), QStringLiteral("old"), QStringLiteral("dbtxt"),
            QStringLiteral("corrupt"), QStringLiteral("jpg"), QStringLiteral("Reprog")};
}

bool layOutProgramFolder()
{
    const QString folder = programFolder();
    QDir dir(folder);
    if (!QDir().mkpath(folder))
        return false;
    for (const QString &sub : programSubfolders())
        dir.mkpath(sub);

    // The dive log is installed only where there never was one: a log missing beside its
    // backups is the main window's business (it offers to restore the backup).
    const bool neverInstalled =
        !QFileInfo::exists(programPath(QStringLiteral("rb.mdb")))
        && dir.entryList({QStringLiteral("backup*.mdb")}, QDir::Files).isEmpty();
    if (neverInstalled
        && !createDiveLog(programPath(QStringLiteral("rb.mdb")),
                          defaultsFolder() + QStringLiteral("/rb.sql")))
        qWarning("marlune: could not create the dive log %s", qPrintable(programPath(QStringLiteral("rb.mdb"))));

    // Every other default file that is missing is copied; an existing file is never touched.
    const QDir defaults(defaultsFolder());
    const QStringList files = defaults.entryList(QDir::Files);
    for (const QString &name : files) {
        if (name == QLatin1String("rb.sql"))
            continue;
        const QString target = programPath(name);
        if (!QFileInfo::exists(target))
            QFile::copy(defaults.filePath(name), target);
    }
    return true;
}

bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && !name.contains(QLatin1Char('/'))
           && !name.contains(QLatin1Char('\\')) && !name.contains(QStringLiteral(".."));
}

} // namespace marlune
