#pragma once
// The instrument's dive list and the download's small rules, without any window: the reader of
// the dive-list reply, the follow-up after it, the request of one dive, the progress figure and
// the duration text.

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace marlune {

inline constexpr char ListEndMarker[] = "End";
inline constexpr char IdleRunMarker[] = "PPPPPPPP";
inline constexpr char BackupDoneMarker[] = "backsenddone";
inline constexpr char BackupCommand[] = "Dy";
inline constexpr int DiveGridColumns = 12;

// The cells one block of the reply writes; a cell without a value is left as it is.
struct DiveListCells {
    std::array<std::optional<QString>, DiveGridColumns> cells;
    // Read by the rules of the reply but without a column of their own.
    std::optional<QString> dstack;
    std::optional<QString> dusage;
};

struct DiveListParse {
    // Values found before the first "ver": they land in the row selected before the parse.
    DiveListCells beforeFirstBlock;
    // One entry per "ver", in the order of the reply; column 0 holds "Dive" and the count.
    QList<DiveListCells> rows;
};

// Reads the dive-list reply. Keywords are found wherever they occur; each value is read from
// its own keyword line within a fixed window of characters, up to its carriage return, and is
// dropped when no carriage return comes within the window.
DiveListParse parseDiveList(const QByteArray &text);

// The follow-up after the list: "N" when "V3." (any case) occurs at the second character or
// later, otherwise "H".
QByteArray followUpCommand(const QByteArray &listText);

// The 0-based position of the first "A" followed by three digits with a "Y" 221 characters
// after it (where a whole record's "Y" stands), or -1.
int settingsRecordStart(const QByteArray &received);
// Whether the received text holds the settings record: an "A" and three digits with a "Y"
// 221 characters after the "A", whatever the first gas is.
bool holdsSettingsRecord(const QByteArray &text);

// The request of one dive: "D" and the character of code n + 47, n being the dive number text
// read as a whole number. Nothing when the text holds no number or the code falls outside
// To 255, and nothing for dive 74, whose request would be the full-backup command "Dy".
std::optional<QByteArray> diveRequest(const QString &diveNumberText);

// The progress figure for `bytes` received: thousands, rounded half to even; above 300 that
// figure divided by 5, rounded the same way.
int downloadProgress(qint64 bytes);

} // namespace marlune
