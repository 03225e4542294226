#pragma once
// The shared application state: the program-wide variables every window reads and writes.
// One instance for the whole run: marlune::app().

#include "platform/Database.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace marlune {

struct AppState {
    // The dive log in use and the shared statement text and result sets.
    std::unique_ptr<Database> DiveDatabase;
    QString SqlText;
    Recordset DiveRecordset;
    Recordset DetailRecordset;
    Recordset CountRecordset;
    Recordset AuxRecordset;
    QString DatabasePath;               // File > Open; the dive list opens it when set

    // Current dive and its kind.
    QString CurrentDiveID;
    QString CurrentSystemID;
    QString ProfileErrorText;

    // Run state.
    bool MainWindowLoaded = false;
    int FeatureFlag = 0;
    int BackupMenuFlag = 0;
    bool ViewerOpen = false;
    bool ImportRunning = false;
    QString ProductType = QStringLiteral("OTHER");
    QString DisplayUnits;               // "Feet" or "metre"
    QString LinkMode;                   // "Dive", "Command" or empty
    int LinkConnected = 0;
    int DiveFileCount = 0;
    QString GasData;
    // The viewer's public location name: the location of the dive it loaded last. It outlives
    // the viewer; both screen captures are named after it.
    QString locationname;

    // Header values of the dive file being imported, stored by the record writers.
    QString StartTime;
    QString FinishTime;
    QString HeaderVersion;
    QString HeaderRecint;
    QString HeaderSN1;
    QString HeaderSN2;
    QString HeaderStatus;
    QString HeaderDescend;
    QString HeaderDAtmos;
    QString HeaderDStack;
    QString HeaderDUsage;
    QString HeaderMaxD;
    QString HeaderOTU;
    QString HeaderHPCylinder;

    // Connection tips: the list and the number of the tip shown; they outlive the tips window.
    QStringList Tips;
    int CurrentTip = 0;

    // Opens DiveDatabase on `path`, replacing the previous connection. Throws DbError.
    void openDiveDatabase(const QString &path);
    // Makes an opened database DiveDatabase, releasing the result sets of the previous one.
    void useDiveDatabase(std::unique_ptr<Database> db);
    // Closes DiveDatabase and releases the shared result sets.
    void closeDiveDatabase();
    // Opens DiveDatabase on rb.mdb in the program folder.
    void openDiveLog();
    // DiveDatabase, or DbError when no database is open.
    Database &db();
};

AppState &app();

// Puts the shared state back to its start values (tests start every case from it).
void resetAppState();

} // namespace marlune
