#pragma once
// The command console's table of commands and the bytes it writes, without any window: the
// command line of each command, the padding of its value, the body sent after the echo, the
// settings-record frame and the check of a logo file's name.

#include <QByteArray>
#include <QString>

namespace marlune {

inline constexpr char Esc = 27;

// The reply marker of a command that reads no value: a text no reply contains.
inline constexpr char NoReplyMarker[] = "will no be in";

// One row of the table of commands; the index is the option's index (0 to 11, 7 unused).
struct ConsoleCommand {
    int index = -1;
    const char *caption = "";
    const char *letter = "";      // written first
    const char *echo = "";        // awaited after the command line; empty: no wait
    const char *prefix = "";      // written after the letter
    int valueLimit = 1;           // typed length limit of the value; -1 keeps the limit
    enum class Value { Empty, Interval, PersonalDetails, OtherText } value = Value::Empty;
    const char *suffix = "";      // written after the value
    const char *replyMarker = nullptr;   // nullptr: the command reads no reply value
    int replyLength = 0;
    const char *replySuffix = "";
    bool takesFile = false;       // the upload file name is captured for it
};

// The row of `index`, or nullptr for an index that has no command (7, or outside 0 to 11).
const ConsoleCommand *consoleCommand(int index);

// Option indices the console tests by name.
enum ConsoleOption {
    LogoUpload = 0, IntervalGet = 1, IntervalSend = 2, DiveSummary = 3, SummaryLast = 4,
    SetupUpload = 5, BookUpload = 6, UserId = 8, OtherCommand = 9, QuitCommand = 10,
    StatusCommand = 11
};

// The value as User ID sends it: blanks appended up to the limit.
QString padRight(const QString &value, int limit);
// The value as Interval Send sends it: "0" put in front up to the limit.
QString padLeftZeros(const QString &value, int limit);

// The command line: letter, prefix, value and suffix in one write (Latin-1).
QByteArray commandLine(const QString &letter, const QString &prefix, const QString &value,
                       const QString &suffix);

// The body characters after the echo, each written alone: `body` then ESC. A book passes over
// its first `skip` characters (the ESC too when the count reaches it) and sends ";" and "*"
// as ":". The shared body itself is left as it is, so a second send is the same bytes.
QByteArray bodyCharacters(const QString &body, bool book, int skip);
// What a book upload writes after its body, in one write.
inline constexpr char BookTrailer[] = " * * ";

// The book's skip count from the Book Index box: a whole number of 0 or more. Any other text
// (a fraction such as "2.5", a negative number, no number) skips nothing.
int bookSkipCount(const QString &text);

// The settings-record upload: "G", three blanks, the record, ESC, CR LF in one write.
QByteArray setupFrame(const QString &record);

// Whether the file box names a logo file: the part after the last folder separator, and of
// that the part after its last "." (the whole name without one), is "BMT" in any case.
bool logoFileNameAccepted(const QString &fileBox);

} // namespace marlune
