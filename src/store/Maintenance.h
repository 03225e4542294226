#pragma once
// The start-up maintenance of the dive log: backup rotation, compaction, schema widening, the
// dbtxt folder and the getting-started switch.

#include <QString>
#include <QStringList>

namespace marlune {

// Whether `path` opens as a dive log: a database holding the tables main and SERIALNO.
bool isDiveLog(const QString &path);

// Whether the file `path` must not be written: this program cannot write it, or its permissions
// give nobody the right to (a file marked read-only stays so even for a user who could write it).
// Such a dive log is opened read-only by every connection (Database::markedReadOnly).
bool isReadOnly(const QString &path);

// The free name under which an unusable `path` is set aside: `path` + ".unusable-" and the first
// number from 1 on that no file (nor link) in the folder has.
QString setAsideName(const QString &path);

// The newest of backup.mdb, backup2.mdb .. backup9.mdb that opens as a dive log (its full path);
// empty when none does.
QString newestUsableBackup();

// Renames rb.mdb to `aside` (which must not exist) and copies `backup` into its place. When the
// copy fails, rb.mdb is renamed back and false is returned.
bool restoreDiveLog(const QString &backup, const QString &aside);

// Replaces `to` by a copy of `from`, through a temporary file flushed to the disk and a rename,
// so `to` is never half written, also after a power cut. Returns false (and leaves `to` as it was) when `from` is missing or the copy fails.
bool copyOver(const QString &from, const QString &to);

// Makes rb.mdb the newest backup generation: the copy is written and flushed to the disk as
// backup.mdb.part first; only then do the generations move up (backup8.mdb to backup9.mdb, ...
// backup.mdb to backup2.mdb, a missing one skipped) and the copy becomes backup.mdb. When the
// copy or a move fails, every generation stays as it was, the user is told which file could not
// be written and why, and false is returned.
bool backUpDiveLog();

// Compacts rb.mdb through rB2.mdb and then backs it up (backUpDiveLog). The live file is replaced
// only by a compacted copy that exists, opens and is flushed to the disk; on any failure rb.mdb
// stays as it was.
// Returns whether the compaction replaced rb.mdb.
bool compactDiveLog();

// Widens Profile to 50 fields and main to 27, reopening DiveDatabase between the two as the
// maintenance does. Each table's new fields are added in one transaction: all of them or none.
// Returns false (after the "TableDef not Updatable!" box) when a table definition cannot be read
// or changed.
bool widenTables();

// Creates the lookup indexes of the open DiveDatabase that are missing (main(DiveID),
// main(Startcode), GAS(DiveID), tissue(DiveID), buddylist(diveid)), in one transaction. None is
// unique: two main rows may share an identifier or a start code. A failure leaves the log as it
// was.
void ensureIndexes();

// The names of those indexes, in that order.
QStringList lookupIndexNames();

// Creates dbtxt with its placeholder test.txt when it holds no file, and every other folder the
// program writes to.
void ensureFolders();

enum class WizardDecision { Aborted, Close, Show };

// The whole maintenance up to the wizard's decision: the backups, the compaction, the widening,
// the indexes, the folders and the getting-started switch, without the window work.
// Rotation, backup copy and compaction run only when the main window has not loaded in this run
// and rb.mdb opens as a dive log; otherwise every backup stays as it is. A read-only rb.mdb is
// backed up but neither compacted nor replaced, and the user is told so. Leaves DiveDatabase
// open on rb.mdb unless it decides Close or Aborted.
WizardDecision runStartupMaintenance();

// Stores `value` ("Open" or "Close") in SERIALNO.getstarted on the open DiveDatabase.
void storeGetStarted(const QString &value);

} // namespace marlune
