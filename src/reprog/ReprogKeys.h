#pragma once
// What the reprogramming window's instrument keys and its command panel write, without a port or
// a window: the steps of each key (its writes, each a separate write, and what it does to the
// receive box between them), the fields each panel option fills, the value as the send pads it,
// the command text that follows the option's letter, and the dive request of "Get Dive".

#include <QByteArray>
#include <QList>
#include <QString>

namespace marlune {

// The instrument keys, by index.
enum ReprogKeyIndex {
    KeyYes = 0, KeyNo = 1, KeyContinue = 2, KeyRefresh = 3, KeyErase = 4, KeyQuit = 5,
    KeyEnterReprog = 6, KeyRetry = 7, KeyRestart = 8
};
inline constexpr int ReprogKeyCount = 9;

struct ReprogKey {
    int index = -1;
    const char *caption = "";
    const char *toolTip = "";
};
// The key of `index`, or nullptr outside 0 to 8.
const ReprogKey *reprogKey(int index);

// One step of a key: a write of `bytes`, the emptying of the receive box, or `bytes` (Latin-1)
// appended to the receive box, which is then repainted.
struct KeyStep {
    enum class Kind { Write, ClearReceived, AppendReceived };
    Kind kind = Kind::Write;
    QByteArray bytes;
    bool operator==(const KeyStep &other) const = default;
};
inline constexpr char RestartProgress[] = "restarting...  ";
inline constexpr int RetryNines = 21;
inline constexpr int RestartRepeats = 201;     // then one "Q" more after the box is emptied

// The steps of key `index` in order; empty outside 0 to 8. Every key ends with one write.
QList<KeyStep> keySteps(int index);
// Only the writes of key `index`, each one write.
QList<QByteArray> keyWrites(int index);

// The command panel's options, by index (7 has none).
enum ReprogOptionIndex {
    OptionLogo = 0, OptionIntervalGet = 1, OptionIntervalSend = 2, OptionDiveSummary = 3,
    OptionSummaryLast = 4, OptionGasUpload = 5, OptionBookUpload = 6, OptionPersonalData = 8,
    OptionOther = 9, OptionQuit = 10
};
inline constexpr int FirstPanelOption = OptionQuit;   // the panel starts with "Quit"

// What an option does to the image box and the path shown in it: keeps the box and shows the
// chosen image again, empties the box and shows the chosen image again, or empties both (the
// status watch then puts the default image back).
enum class ImageBoxEffect { KeepBoxShowChosen, EmptyBoxShowChosen, EmptyBoth };

struct ReprogOption {
    int index = -1;
    const char *caption = "";
    const char *letter = "";       // the command letter(s), written alone
    const char *trigger = "";      // the character awaited after the letter; empty: none
    const char *prefix = "";       // nullptr: the prefix box keeps its text
    int valueLimit = 1;            // typed length limit of the value; -1 keeps the limit
    const char *value = "";        // the value box's new text
    const char *suffix = "";
    ImageBoxEffect imageBox = ImageBoxEffect::EmptyBoth;
};
// The option of `index`, or nullptr for an index without one.
const ReprogOption *reprogOption(int index);
// The indexes that have an option, in order.
QList<int> reprogOptionIndexes();

// The value as the send pads it: "Send Personal Data" appends blanks to 32 characters,
// "Interval Send" puts "0" in front to 3 characters; other options leave it as it is.
QString paddedOptionValue(int option, const QString &value);

// The one write that follows the letter (and the trigger): prefix, padded value and suffix.
// With an empty padded value it is prefix and suffix when the suffix is not empty, and nothing
// (an empty array: no write) otherwise.
QByteArray optionCommandText(int option, const QString &prefix, const QString &value,
                             const QString &suffix);

// "Get Dive": "D" and the dive number as typed, unconverted (Latin-1).
QByteArray reprogDiveRequest(const QString &diveNumber);

} // namespace marlune
