#pragma once
// The settings record's files without any window: the profile layout (14 blanks, the text,
// CR LF), the loading reader, the parser of a profile or of the record received from the
// instrument, the gas table read from GasData and the recognition of a record in a reply.

#include "settings/GasRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace marlune {

// The built-in default record: 14 blanks, the 222 characters from "A079" to "Y", ESC
// (237 characters).
QByteArray defaultGasRecord();

// The bytes of `gdatalastrec.mit` for the text received: 14 blanks, the text and CR LF when it
// holds more than 100 characters; otherwise 14 blanks, the default record, CR LF and CR LF.
QByteArray lastRecordFileBytes(const QString &received);

// Writes `gdatalastrec.mit` at `path` through the safe writer (a link of that name is replaced,
// never written through). Throws std::runtime_error when it cannot be written.
void saveLastRecordFile(const QString &path, const QString &received);

// A record read back from a settings file: from its first "A" (each "A" starts it afresh, a
// double blank empties it), 222 characters; a "Y" there is followed by "1 Z" and ESC. ESC
// closes the text. A well-formed record reads back as 227 characters.
struct RecordReadBack {
    QString text;
    bool badEnd = false;        // the 222nd character was not "Y"
    bool wrongLength() const { return text.size() != 227; }
};
RecordReadBack readRecordBack(const QByteArray &fileBytes);

// ---- Record files ----------------------------------------------------------------------------

// The bytes of gdatalast.mit and of a saved profile: 14 blanks, the record box's text, CR LF
// (242 bytes for a whole record).
QByteArray lastGasFileBytes(const QString &record);
// Writes them as the program's gdatalast.mit at `path`, through the safe writer (a link of that
// name is replaced, never written through). Throws std::runtime_error when it cannot be written.
void saveLastGasFile(const QString &path, const QString &record);
// Writes them into the profile file the user chose, replacing its contents. Throws
// std::runtime_error when it cannot be written.
void saveProfileFile(const QString &path, const QString &record);

// The loading reader: from the first "A" of the file's first 20000 bytes (each "A" restarts the
// count, a double blank empties what was collected), 225 characters; a "Z" as the 225th is
// followed by ESC. A whole record reads as its 226 characters.
QString readRecordFileText(const QByteArray &fileBytes);
// The same on a file; a missing or unreadable file gives an empty text, and so does anything but
// a regular file under the name (a FIFO, a device, a folder; a link unless `throughLink`, and
// then a link to anything but a regular file), which is never waited on.
QString readRecordFile(const QString &path, bool throughLink = true);
// The record the window loads with: gdatalast.mit in `folder` (never through a link), or
// gdata.mit when the first does not give exactly 226 characters (the second is used as it comes,
// empty when missing).
QString loadRecordText(const QString &folder);

// ---- Parsing a profile or the received record -----------------------------------------------

// The two messages of a parse that fails: "Error in file gdatalastrec.mit" for the record
// received (source 1), "Error in file. .mit file to gdatalast.mit" for a profile.
QString errorInFileText(int source);

// One gas as the parser writes it into the table: O2 (100 - N2 - He, held at 100), He, the MOD
// box in metres (the field / 10, unrounded) and the active box.
struct OpenedGas {
    int o2 = 0;
    int he = 0;
    double mod = 0;
    bool active = false;
};

// The settings the parser applies, in the order K to X; each is set when it was applied, so a
// parse that failed at a field holds the fields before it and none after.
struct OpenedSettings {
    std::optional<QString> k;              // Label14
    std::optional<int> startGas;           // Option1(value)
    std::optional<int> backlightIndex;     // List1(0)
    std::optional<int> lastStopIndex;      // List1(2) and List1(3)
    std::optional<int> hudHi;              // Check2(1)
    std::optional<QString> setPoint;       // sptext, "0.00"
    std::optional<int> silent;             // Check2(2)
    std::optional<int> bigGraphics;        // Check2(0)
    std::optional<bool> metric;            // S: the Meters (true) or Feet menu reaction
    std::optional<int> cnsIndex;           // List1(4)
    std::optional<int> safetyIndex;        // List1(5)
    std::optional<QString> screenSaver;    // ScreenSaveText
    std::optional<QString> homeTimeout;    // HomeText
    std::optional<int> closedCircuit;      // Check2(3)
};

struct OpenedRecord {
    QString text;              // the parse buffer Text8(0); 227 characters for a whole record
    QStringList messages;      // the message boxes, in the order they come
    // False when the file was refused ("Bad file. Choose new file."): nothing is applied and
    // GasData stays as it was. True: GasData := text, then the gases and settings below.
    bool applies = false;
    std::vector<OpenedGas> gases;          // gas 0 onwards, as far as the parse came
    OpenedSettings settings;
    bool failed = false;       // an "Error in file" message ended the parse
};

// Parses the bytes of a profile (source other than 1) or of gdatalastrec.mit (source 1).
OpenedRecord openRecord(const QByteArray &fileBytes, int source);
// The same on a file; a file that cannot be read (anything but a regular file or a link to
// one, which is never waited on) gives the "Error in file" message and applies nothing.
OpenedRecord openRecordFile(const QString &path, int source);

// ---- The gas table from GasData ------------------------------------------------------------

struct GasTableRow {
    int o2 = 0;
    int he = 0;
    int mod = 0;               // the MOD field / depth per bar, rounded half to even
    bool active = false;
    int eand = 0;              // the narcosis label
};
// The gas table GasData gives: nothing when it holds fewer than 162 characters or is not a
// record's gas part (a gas whose numbers cannot be read), so the table keeps its values.
std::optional<std::array<GasTableRow, GasCount>> gasOpenUpdate(const QString &gasData,
                                                               double depthPerBar);


} // namespace marlune
