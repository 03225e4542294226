#pragma once
// The dive file importer: copies each dive text file waiting in `new` to `old` and `dbtxt`,
// scans its first bytes for header keywords, stores its dive through the record writers and
// deletes it from `new`. A file leaves `new` only once its copies are on the disk and its dive is
// committed; a file whose copies cannot be written is not imported, stays in `new` and is
// reported. A file that still waits from an earlier run and has not changed keeps the dbtxt copy
// that run made.
//
// The dives of several files are committed together (a group), and those files leave `new` after
// that commit. Before the commit the group's list (each file, its dbtxt copy and the DiveIDs its
// dives get) is put on the disk in new/.marlune-stored; a run that finds that list (the program
// ended between a commit and the files' removal) removes from `new` each listed file whose rows
// are in the log, so that no file is stored twice. A stored file that cannot leave `new` (its
// move to corrupt or its removal fails) stays named in the list, is reported once and is never
// imported again; later runs try to send it on quietly. The list is read only when it is a
// regular file of sane size, and only plain names are taken from it.
//
// The run logic lives here; the main window implements ImportHost for its controls (labels,
// file list, progress frame, stop button) and for the yields to the event loop.

#include "store/RecordWriters.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;

namespace marlune {

// The run identifier of a call at local time `now`: (time of day as a fraction of a day + the
// day number since 30 Dec 1899 modulo 10000) * 100000, rounded (halves to even), in upper-case
// hexadecimal. 15 Mar 2024 13:45:30 gives 1FFCBDAE.
QString runIdAt(const QDateTime &now);

// The DbtxtCopy name of `fileName`: runId followed by the name, or by its last 20 characters
// when it is longer.
QString dbtxtCopyName(const QString &runId, const QString &fileName);

// `name`, or when a file of that name exists in `folder` (or is among `taken`), the name with
// "_2", "_3" ... before its extension: the first that is free.
QString uniqueFileName(const QString &folder, const QString &name, const QSet<QString> &taken = {});

// The DbtxtCopy files that a folder holds, found by the file they copy: a RunId (upper-case
// hexadecimal, at most 8 digits), then the file's name or its last 20 characters, perhaps with
// "_N" before the extension. Lists the folder once.
class DbtxtCopies {
public:
    explicit DbtxtCopies(const QString &folder);
    // The name of a copy of `fileName` holding exactly `bytes` (a regular file, never a link);
    // empty when there is none.
    QString find(const QString &fileName, const QByteArray &bytes) const;

private:
    QString m_folder;
    QHash<QString, QStringList> m_byCopiedName;
};

// The window side of an import run.
class ImportHost {
public:
    virtual ~ImportHost() = default;
    // Start of a call: hide Picture9 and Command4, show Frame2.
    virtual void beginCall() {}
    // Point File1 at `folder` with "*.txt"; the file names it lists, sorted by name.
    virtual QStringList listDiveFiles(const QString &folder) = 0;
    // No file waits: Command4 red and hidden, Frame2 hidden.
    virtual void noFiles() {}
    // Adds a name to List1.
    virtual void addToList(const QString &name) { Q_UNUSED(name); }
    // After the copy phase: lbltotalfiles and lbltotalsizes.
    virtual void showTotals(int files, qint64 totalSize) { Q_UNUSED(files); Q_UNUSED(totalSize); }
    // Before the first file: show and repaint the main window, switch off Timer4, hourglass
    // pointer, LastNewFileCount = 999.
    virtual void importStarting() {}
    // File k of the run: select it in File1, lblcurrentfile, lblprogress, repaint.
    virtual void fileStarting(int k, const QString &name) { Q_UNUSED(k); Q_UNUSED(name); }
    virtual void showStopButton(bool shown) { Q_UNUSED(shown); }
    // One yield to the event loop.
    virtual void yieldEvents() = 0;
    // The keyword accumulator Text1 after a file's scan.
    virtual void setAccumulator(const QByteArray &text) { Q_UNUSED(text); }
    // Normal end, after lblprogress was emptied and the message shown: show lbltotaldive and
    // reload the dive list.
    virtual void showResults() {}
    // Every end: lblprogress empty (normal end only, before the message), default pointer,
    // Frame2 and stopimport hidden.
    virtual void clearProgress() {}
    virtual void leaveImport() {}
};

class Importer {
public:
    using Clock = std::function<QDateTime()>;

    explicit Importer(ImportHost &host);

    // The folder holding new, old, dbtxt and corrupt; the program folder when empty.
    void setProgramFolder(const QString &folder) { m_folder = folder; }
    // The local time of each call, for RunId; the current time when empty.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // How long the run works between two yields to the event loop (the yield before each file and
    // those of the scan cycles are skipped until it has passed); 0 yields at every one of them.
    void setYieldInterval(int ms) { m_yieldInterval = ms; }
    static constexpr int DefaultYieldInterval = 25;
    // A group's commit comes after this many files, or sooner when it has waited this long.
    static constexpr int GroupFiles = 100;
    static constexpr int GroupMilliseconds = 1000;
    // Runs after a group's rows are committed and before its files leave new: the moment at which
    // a program that ends abruptly leaves stored files in new (tests take the folder's state there).
    void setAfterCommit(std::function<void()> action) { m_afterCommit = std::move(action); }

    // One run: imports every *.txt in `new`. Does nothing while ImportRunning is set. The main
    // window's import button (Command4_Click) calls it.
    void run();
    // Asks the run to stop: the file being scanned (or about to be) is finished, then the run
    // ends. The stop button (stopimport) calls it.
    void requestStop() { m_continueImport = false; }

    QString RunId() const { return m_runId; }
    WriterState &writerState() { return m_st; }

    // How the scan of one file ended.
    enum class ScanEnd {
        Completed,
        VersionMissing,     // "Version or Interval not found !"
        GasRejected,        // "Errors Gas - Too many parameters  !"
        TissueRejected      // "Errors Tissue - Too many parametre  !"
    };
    // Scans one open dive file (the 1000 cycles with their sections and yields) and collects its
    // dives, for the run to store. `fileName` is the name in `new`, `dbtxtName` its DbtxtCopy name.
    ScanEnd scanFile(QIODevice &file, const QString &fileName, const QString &dbtxtName);

private:
    struct Scan;
    // A scanned file whose dives wait for the group's commit.
    struct GroupFile {
        QString name;               // in new
        QString dbtxtName;
        QList<PendingDive> dives;
        bool toCorrupt = false;     // refused after some lines: goes to corrupt, not away
    };
    void collectPending();
    void yieldIfDue();
    bool storeGroup(const QList<GroupFile> &group, QString *error);
    bool flushGroup();
    // Sends on the files of an earlier run's list whose rows are in the log; returns the names
    // of those that still could not leave new.
    QSet<QString> settleEarlierGroup();
    bool writeStoredList(const QJsonArray &entries, QString *error);
    // Sends on each listed file, whose rows are committed; those that stay in new are kept in
    // m_keptListed and, when `report`, in the run's report.
    void disposeOfListed(const QJsonArray &entries, bool report);
    void noteUndisposed(const QString &name, bool toCorrupt, const QString &why);
    void endRun(bool normal);

    ImportHost &m_host;
    QString m_folder;
    Clock m_clock;
    QString m_runId;
    bool m_continueImport = true;
    WriterState m_st;
    int m_yieldInterval = DefaultYieldInterval;
    QElapsedTimer m_sinceYield;
    QList<PendingDive> m_fileDives;     // the dives of the file being scanned
    QList<GroupFile> m_group;           // scanned files whose dives are not committed yet
    QElapsedTimer m_groupAge;
    QDir m_newFolder;
    std::function<void()> m_afterCommit;
    int m_storedDives = 0;              // dives the run committed
    QJsonArray m_keptListed;            // stored files still in new, kept in the list
    QStringList m_undisposed;           // those of this run, for its one message
    QString m_undisposedWhy;
    bool m_undisposedToCorrupt = false;
};

} // namespace marlune
