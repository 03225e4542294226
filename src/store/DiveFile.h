#pragma once
// The dive text file: one dive exactly as the instrument sent it, framed by a lead of blanks and
// a CR LF trailer, and the cutting of a full backup reply into one such file per record.
// Serial data are bytes (Latin-1); files are written byte for byte.

#include <QByteArray>
#include <QList>
#include <QString>

namespace marlune {

// Blanks written in front of every dive file (one print zone).
inline constexpr int PrintZonePad = 14;

// The file content for a received body: 14 blanks, the body unchanged, CR LF.
QByteArray framedDiveFile(const QByteArray &body);

// Creates `path` anew with the framed body, under a temporary name first and then renamed over a
// file (or link) of that name (writeFileSafely). Throws std::runtime_error when the file cannot
// be created or written.
void writeFramedDiveFile(const QString &path, const QByteArray &body);

// The name of a downloaded dive: the series name, the dive number read as a whole number
// (rounded; "007" gives 7), ".txt". Throws std::invalid_argument when the number text holds no
// number, and std::overflow_error when the rounded number lies beyond the 32-bit whole numbers
// ("1e30"), so no file name can be made.
QString diveFileName(const QString &seriesName, const QString &diveNumberText);

// "backdive" k ".txt".
QString backupFileName(int k);

// Writes the downloaded dive `received` as folder/diveFileName(...). Returns the path written.
// Throws as diveFileName and writeFramedDiveFile do.
QString writeDiveFile(const QString &folder, const QString &seriesName,
                      const QString &diveNumberText, const QByteArray &received);

// A full backup reply cut into its records, each from its "ver" through its "End".
struct BackupCut {
    enum Outcome {
        NoRecord,   // the reply holds no "ver=": nothing is written, no count is shown
        Complete,   // every record cut; records.size() is the count to show
        Broken      // a "ver" without a later "End", or 51+ characters after the last "End"
                    // without another "ver": the records before it are written, no count
    };
    Outcome outcome = NoRecord;
    QList<QByteArray> records;
};

BackupCut cutBackupReply(const QByteArray &reply);

// Cuts `reply` and writes its records as backdive1.txt, backdive2.txt ... into `folder`, in
// order. Returns the cut. Throws std::runtime_error when a file cannot be written (the files
// before it stay).
BackupCut writeBackupDiveFiles(const QString &folder, const QByteArray &reply);

} // namespace marlune
