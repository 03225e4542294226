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
    s.DiveRecordset.close();
    s.DetailRecordset.close();
    s.CountRecordset.close();
    s.AuxRecordset.close();
    s.DiveDatabase.reset();
    s = AppState();
}

void AppState::openDiveDatabase(const QString &path)
{
    // Each opening replaces the previous connection; result sets of the old one are released.
    DiveRecordset.close();
    DetailRecordset.close();
    CountRecordset.close();
    AuxRecordset.close();
    DiveDatabase.reset();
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
