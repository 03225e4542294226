#include "common/AppState.h"

#include "common/ProgramFolder.h"
#include "common/StoredDate.h"

#include <QCoreApplication>

namespace marlune {

namespace {

bool g_closesWithApplication = false;

void closeAtApplicationEnd()
{
    g_closesWithApplication = false;
    app().closeDiveDatabase();
}

// The state outlives the application object (it is a static), but Qt SQL's connections must
// close while it still exists: a connection closed later reaches a registry that is gone. So the
// application object's destructor closes the shared connection when the program ends through it;
// a process that leaves through exit() instead never destroys that object, and then the
// database's own exit routine closes the connection (Database.cpp).
void closeWithApplication()
{
    if (g_closesWithApplication || !QCoreApplication::instance())
        return;
    qAddPostRoutine(closeAtApplicationEnd);
    g_closesWithApplication = true;
}

} // namespace

AppState &app()
{
    static AppState state;
    return state;
}

void resetAppState()
{
    AppState &s = app();
    s.closeDiveDatabase();
    s = AppState();
}

void AppState::closeDiveDatabase()
{
    DiveDatabase.reset();
}

void AppState::useDiveDatabase(std::unique_ptr<Database> db)
{
    closeDiveDatabase();
    if (db && db->isOpen())
        addStoredDateOrder(*db);
    DiveDatabase = std::move(db);
    closeWithApplication();
}

void AppState::openDiveDatabase(const QString &path)
{
    // Each opening replaces the previous connection, even when the new one fails to open.
    closeDiveDatabase();
    auto db = std::make_unique<Database>(path);
    addStoredDateOrder(*db);
    DiveDatabase = std::move(db);
    closeWithApplication();
}

void AppState::openDiveLog()
{
    openDiveDatabase(programPath(QStringLiteral("rb.mdb")));
}

Database &AppState::db()
{
    if (!DiveDatabase || !DiveDatabase->isOpen())
        throw DbError(QStringLiteral("Object invalid or no longer set."));
    return *DiveDatabase;
}

} // namespace marlune
