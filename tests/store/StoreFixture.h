#pragma once
// Store tests: a fresh program folder with the dive log opened and widened as at start-up, an
// importer host that records what the window would show, and small table readers.

#include "support/Fixture.h"

#include "common/AppState.h"
#include "store/Importer.h"
#include "store/Maintenance.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <functional>

namespace marlune::test {

// The program folder of a case, with rb.mdb open and main widened to 27 fields.
struct DiveLogFolder {
    ProgramFolder folder;
    DiveLogFolder()
    {
        app().openDiveLog();
        widenTables();
        ensureFolders();
    }
    QString path(const QString &name) const { return folder.file(name); }
    ScriptedDialogs &dialogs() { return folder.dialogs(); }

    // Puts a dive file into `new`.
    void addNewFile(const QString &name, const QByteArray &bytes)
    {
        QVERIFY(writeFile(path(QStringLiteral("new/") + name), bytes));
    }
    void addNewDataFile(const QString &name, const QString &dataFile)
    {
        const QByteArray bytes = readFile(testData(QStringLiteral("dives/") + dataFile));
        QVERIFY2(!bytes.isEmpty(), qPrintable(dataFile));
        addNewFile(name, bytes);
    }
    QStringList files(const QString &sub) const
    {
        QStringList names = QDir(path(sub)).entryList(QDir::Files, QDir::Name);
        names.removeAll(QStringLiteral("test.txt"));   // dbtxt's placeholder
        return names;
    }
};

// The rows of a statement, each as a list of values (Null stays Null).
inline QList<QVariantList> rows(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(app().db().connection());
    if (!q.prepare(sql))
        qFatal("bad test statement %s", qPrintable(sql));
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        qFatal("test statement failed %s", qPrintable(sql));
    QList<QVariantList> out;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        out << row;
    }
    return out;
}

inline QVariant mainField(const QString &diveId, const QString &field)
{
    const auto r = rows(QStringLiteral("SELECT \"%1\" FROM main WHERE DiveID = ?").arg(field),
                        {diveId});
    return r.isEmpty() ? QVariant(QStringLiteral("<no row>")) : r.first().first();
}

inline int count(const QString &table)
{
    return rows(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).first().first().toInt();
}

// Records what the main window would be told; the yield runs `onYield` when set.
class RecordingHost : public ImportHost {
public:
    QStringList calls;                 // "begin", "noFiles", "start", "end"
    QStringList listed;                // List1
    QList<int> currentFiles;           // lblcurrentfile, in order
    int totalFiles = -1;
    qint64 totalSize = -1;
    int yields = 0;
    int fileNumber = 0;                // the file being scanned
    bool stopShown = false;
    std::function<void()> onYield;

    void beginCall() override { calls << QStringLiteral("begin"); }
    QStringList listDiveFiles(const QString &folder) override
    {
        return QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    }
    void noFiles() override { calls << QStringLiteral("noFiles"); }
    void addToList(const QString &name) override { listed << name; }
    void showTotals(int files, qint64 size) override
    {
        totalFiles = files;
        totalSize = size;
    }
    void importStarting() override { calls << QStringLiteral("start"); }
    void fileStarting(int k, const QString &) override
    {
        currentFiles << k;
        fileNumber = k;
    }
    void showStopButton(bool shown) override { stopShown = shown; }
    void yieldEvents() override
    {
        ++yields;
        if (onYield)
            onYield();
    }
    void showResults() override { calls << QStringLiteral("results"); }
    void leaveImport() override
    {
        calls << QStringLiteral("end");
        stopShown = false;
    }
};

// 15 March 2024, 13:45:30: RunId 1FFCBDAE.
inline QDateTime fixedTime()
{
    return QDateTime(QDate(2024, 3, 15), QTime(13, 45, 30));
}

} // namespace marlune::test
