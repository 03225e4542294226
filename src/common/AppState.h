#pragma once
// The shared application state: the program-wide variables every window reads and writes.
// One instance for the whole run: marlune::app().

#include "platform/Database.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace marlune {

struct AppState {
    // The dive log in use. It may be replaced (the dashboard's refresh, the dive list's load,
    // File > Open): code keeps no Database& across a yield, and a result set on a replaced
    // connection refuses with "Object invalid or no longer set.". The application object's
    // destructor closes it, while Qt SQL can still close a connection.
    std::unique_ptr<Database> DiveDatabase;
    QString SqlText;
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
    // The link status every window reads: the link window's caption ("Searching..",
    // "Connected", ...) and its colour as &HBBGGRR (-1 while none is set). Only the link window
    // writes it (and shows it in its status label); the main window mirrors it.
    QString LinkStatus;
    qint64 LinkStatusColour = -1;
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

    // Opens DiveDatabase on `path`, replacing the previous connection, with the stored-date
    // order (storedDateOrder) added to it. Throws DbError.
    void openDiveDatabase(const QString &path);
    // Makes an opened database DiveDatabase, closing the previous connection: result sets and
    // transaction guards still on it are refused from then on.
    void useDiveDatabase(std::unique_ptr<Database> db);
    // Closes DiveDatabase and the shared result set.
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
