#include "common/AppState.h"

#include "common/ProgramFolder.h"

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
    DiveRecordset.close();
    DiveDatabase.reset();
}

void AppState::useDiveDatabase(std::unique_ptr<Database> db)
{
    closeDiveDatabase();
    DiveDatabase = std::move(db);
}

void AppState::openDiveDatabase(const QString &path)
{
    // Each opening replaces the previous connection, even when the new one fails to open.
    closeDiveDatabase();
    DiveDatabase = std::make_unique<Database>(path);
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
