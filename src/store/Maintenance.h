#pragma once
// The start-up maintenance of the dive log: backup rotation, compaction, schema widening, the
// dbtxt folder and the getting-started switch.

#include <QString>

namespace marlune {

// Replaces `to` by a copy of `from`, through a temporary file and a rename, so `to` is never
// half written. Returns false (and leaves `to` as it was) when `from` is missing or the copy fails.
bool copyOver(const QString &from, const QString &to);

// Copies backup8.mdb over backup9.mdb, ... backup.mdb over backup2.mdb (oldest first; a missing
// source is skipped).
void rotateBackups();

// Compacts rb.mdb through rB2.mdb and then copies it over backup.mdb. The live file is replaced
// only by a compacted copy that exists and opens; on any failure rb.mdb stays as it was.
// Returns whether the compaction replaced rb.mdb.
bool compactDiveLog();

// Widens Profile to 50 fields and main to 27, reopening DiveDatabase between the two as the
// maintenance does. Returns false (after the "TableDef not Updatable!" box) when a table
// definition cannot be read or changed.
bool widenTables();

// Creates dbtxt with its placeholder test.txt when it holds no file, and every other folder the
// program writes to.
void ensureFolders();

enum class WizardDecision { Aborted, Close, Show };

// The whole maintenance up to the wizard's decision (steps 1 to 13 without the window work).
// Rotation and compaction run only when rb.mdb is there and the main window has not loaded in
// this run. Leaves DiveDatabase open on rb.mdb unless it decides Close or Aborted.
WizardDecision runStartupMaintenance();

// Stores `value` ("Open" or "Close") in SERIALNO.getstarted on the open DiveDatabase.
void storeGetStarted(const QString &value);

} // namespace marlune
