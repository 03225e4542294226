#include "common/AppState.h"

#include "common/ProgramFolder.h"
#include "common/StoredDate.h"

namespace marlune {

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
}

void AppState::openDiveDatabase(const QString &path)
{
    // Each opening replaces the previous connection, even when the new one fails to open.
    closeDiveDatabase();
    auto db = std::make_unique<Database>(path);
    addStoredDateOrder(*db);
    DiveDatabase = std::move(db);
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
