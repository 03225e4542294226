#pragma once
// The dive record writers: they store what the importer collects from a dive text file into the
// dive's main row, and add its GAS and tissue rows.
//
// The writers of one file only ever write that file's own dive: they collect its values in a
// pending dive (PendingDive), which the importer stores with insertDive() inside its own
// transaction once the file's dive is complete (the dives of several files share one commit).
// A yield in between therefore cannot send a value to another dive, and another window never
// sees half a dive. Until the dive's row has been created (the CR of the "ver=" line, or a "Recint=" line
// that comes first) a writer stores nothing.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <array>

namespace marlune {

class Database;

inline constexpr int FieldBufferSize = 41;

// One dive as the writers have collected it so far.
struct PendingDive {
    bool created = false;                       // NewDiveRecord has run for it
    QString version;                            // Version of the new row
    QList<QPair<QString, QString>> fields;      // main fields in the order first written
    QList<std::array<QString, 5>> gasRows;      // Gastype, GasN2, GasHe, gasmod, Gasstat
    QList<std::array<QString, 3>> tissueRows;   // Tissuetype, TissueN2, TissueHe

    // Assigns a main field; a field written twice keeps the last value.
    void set(const QString &field, const QString &value);
    QString value(const QString &field) const;  // empty when never written
    bool has(const QString &field) const;
};

// The writers' state besides the shared header values (StartTime, HeaderVersion, ...).
struct WriterState {
    PendingDive dive;               // the dive of the file being imported
    QString ImportFileName;         // the file being imported
    QString dbtxtName;              // the name of its DbtxtCopy in dbtxt
    QString StartSeconds;
    QString FinishSeconds;
    QString DurationText;
    QString ImportSystemID;
    std::array<QString, FieldBufferSize> FieldBuffer;   // values of one Gas or Tissue line
    int fieldIndex = 0;
    QByteArray Text1;               // the importer's keyword accumulator
};

// Blanks are the only characters trimming removes; a CR that ends a value stays.
QString trimBlanks(const QString &text);

// Empties StartTime, FinishTime, HeaderVersion, HeaderRecint, HeaderMaxD and HeaderOTU.
void ClearDiveHeader();
void ClearFieldBuffer(WriterState &st);

// Starts the file's dive: Version = HeaderVersion trimmed (written back), systemid "QK3";
// empties Text1. A dive already started must have been stored first (storeDive).
void NewDiveRecord(WriterState &st);
void WriteSystemId(WriterState &st);
// dbtxtname = st.dbtxtName and Location = st.ImportFileName.
void StoreDbtxtName(WriterState &st);
void WriteInterval(WriterState &st);
void WriteUserName(WriterState &st);
void WriteSuit(WriterState &st);
// Startcode and startdate from StartTime (trimmed, kept in StartSeconds). Throws
// std::invalid_argument when StartTime is not a number; then neither field changes.
void WriteStartDate(WriterState &st);
// finisheddate from FinishTime (kept in FinishSeconds); throws as WriteStartDate.
void WriteFinishDate(WriterState &st);
void WriteDuration(WriterState &st);
void WriteDescend(WriterState &st);
void WriteDAtmos(WriterState &st);
void WriteDStack(WriterState &st);
void WriteDUsage(WriterState &st);
void WriteMaxDepth(WriterState &st);
void WriteOtu(WriterState &st);
// Characters 2 to 5 of HeaderHPCylinder (written back).
void WriteHPCylinder(WriterState &st);
// At the CR of a Gas or Tissue line: appends the CR to the current entry, adds the row from the
// field buffer, empties the buffer and Text1.
void WriteGasRow(WriterState &st);
void WriteTissueRow(WriterState &st);

// Adds a started dive to the open dive log inside the caller's transaction: issues its DiveID by
// the counter rule (stored in SERIALNO.serial_no), adds its main row with every collected field
// and its GAS and tissue rows. Returns the identifier. Throws DbError; the caller's transaction
// then rolls back everything it added.
QString insertDive(Database &db, const PendingDive &dive);

// MaxDepth as stored: trimmed, zero-padded on the left to six characters when it has four or five.
QString maxDepthText(const QString &value);

// Whether pfindex holds `itemname` (blanks trimmed).
bool checkpfexist(const QString &itemname);

} // namespace marlune
