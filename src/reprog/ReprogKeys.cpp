/*
 * Holds the fixed tables behind the keys and options and turns them into steps and command text.
 * kKeys is read by position. kOptions is searched by its index field because option 7 is missing.
 * keySteps builds a fresh step list on each call and keyWrites keeps only its writes. Padding uses
 * each option's valueLimit as the padded length.
 */
#include "reprog/ReprogKeys.h"

namespace marlune {

namespace {

// reprogKey indexes this array by position, so each entry must stand at the position its index
// field names.
const ReprogKey kKeys[ReprogKeyCount] = {
    {KeyYes, "Yes", "Sends a Yes to QK.. Used if manually erasing.."},
    {KeyNo, "No", "Sens a No to QK. Used if manually erasing.."},
    {KeyContinue, "Continue", "Use if QK not responding after programming. Then use Retry button."},
    {KeyRefresh, "Refresh",
     "Use to refreash Status screen. Do not press while sending reprogramme data to QK."},
    {KeyErase, "Erase",
     "Use to manually erase QK. Do not use unless erasing a corrupted program. This will stop QK "
     "working as a dive computer until reprogrammed. The Reprogram utility will not be erased."},
    {KeyQuit, "Quit", "Use to restart QK after succesful reprogramming."},
    {KeyEnterReprog, "Enter Reprog Mode",
     "Puts QK/Corvanthe into Reprogramming mode if not done automatically"},
    {KeyRetry, "Retry",
     "Use if QK not responding after programming or if Continue button accidentall hit"},
    {KeyRestart, "Restart QK", "Use to restart QK after succesful reprogramming."},
};

// "B*@ ", thirty "C", CR LF.
constexpr char kPersonalDataSuffix[] = "B*@ CCCCCCCCCCCCCCCCCCCCCCCCCCCCCC\r\n";
static_assert(sizeof kPersonalDataSuffix - 1 == 36);
constexpr char kPersonalDataHint[] = "Insert your namehere. Max 32char";
// The hint is exactly 32 characters, the "Send Personal Data" limit, so padding an untouched hint
// adds no blanks.
static_assert(sizeof kPersonalDataHint - 1 == 32);

using E = ImageBoxEffect;
// Fields per entry: index, caption, letter, trigger, prefix, value limit, value, suffix, image-box
// effect. The entry order is also the order of the panel's radio buttons.
const ReprogOption kOptions[] = {
    {OptionLogo, "Logo", "L", "l", "", 1, "", "", E::KeepBoxShowChosen},
    {OptionIntervalGet, "Interval Get", "R", "", "", 1, "", "", E::EmptyBoth},
    {OptionIntervalSend, "Interval Send", "S", "s", "", 3, "005", "F\r\n", E::EmptyBoth},
    {OptionDiveSummary, "Dive Summary", "M", "", "", 1, "", "", E::EmptyBoth},
    {OptionSummaryLast, "Summary Last", "C", "", "", 1, "", "", E::EmptyBoth},
    {OptionGasUpload, "Gas Upload", "G", "g", "", 1, "", "", E::EmptyBoxShowChosen},
    {OptionBookUpload, "Book Upload", "B", "b", nullptr, 1, "", "", E::EmptyBoxShowChosen},
    {OptionPersonalData, "Send Personal Data", "A", "a", "^", 32, kPersonalDataHint,
     kPersonalDataSuffix, E::EmptyBoth},
    {OptionOther, "Other", "", "", "", 100, "", "", E::EmptyBoth},
    {OptionQuit, "Quit", "Q", "", "", -1, "", "", E::EmptyBoth},
};

KeyStep write(const char *bytes) { return {KeyStep::Kind::Write, QByteArray(bytes)}; }
KeyStep clearReceived() { return {KeyStep::Kind::ClearReceived, {}}; }

} // namespace

const ReprogKey *reprogKey(int index)
{
    if (index < 0 || index >= ReprogKeyCount)
        return nullptr;
    return &kKeys[index];
}

QList<KeyStep> keySteps(int index)
{
    switch (index) {
    case KeyYes: return {write("Y")};
    case KeyNo: return {write("N")};
    case KeyContinue: return {write("&")};
    case KeyRefresh: return {clearReceived(), write("1")};
    case KeyErase: return {write("2")};
    case KeyQuit: return {write("Q")};
    case KeyEnterReprog: return {write("R"), clearReceived(), write("1")};
    case KeyRetry: {
        // Retry: 21 writes of "9", then the clear, then "&", 23 steps in all.
        QList<KeyStep> steps(RetryNines, write("9"));
        steps << clearReceived() << write("&");
        return steps;
    }
    case KeyRestart: {
        QList<KeyStep> steps;
        // Restart: 201 pairs of "Q" and appended progress text, then the clear and a last "Q", 404
        // steps and 202 writes of "Q".
        for (int i = 0; i < RestartRepeats; ++i)
            steps << write("Q") << KeyStep{KeyStep::Kind::AppendReceived, QByteArray(RestartProgress)};
        steps << clearReceived() << write("Q");
        return steps;
    }
    // The panel checks reprogKey before asking, so this empty case only serves indexes outside 0
    // to 8.
    default: return {};
    }
}

QList<QByteArray> keyWrites(int index)
{
    QList<QByteArray> writes;
    for (const KeyStep &step : keySteps(index)) {
        if (step.kind == KeyStep::Kind::Write)
            writes << step.bytes;
    }
    return writes;
}

const ReprogOption *reprogOption(int index)
{
    for (const ReprogOption &option : kOptions) {
        if (option.index == index)
            return &option;
    }
    return nullptr;
}

QList<int> reprogOptionIndexes()
{
    QList<int> indexes;
    for (const ReprogOption &option : kOptions)
        indexes << option.index;
    return indexes;
}

QString paddedOptionValue(int option, const QString &value)
{
    // The padded length is the option's value limit (32 and 3).
    QString out = value;
    if (option == OptionPersonalData) {
        // reprogOption cannot be null for these two constants. Example: "Bob" becomes "Bob" and 29
        // blanks. A longer value is left whole, not cut.
        while (out.size() < reprogOption(option)->valueLimit)
            out += QLatin1Char(' ');
    } else if (option == OptionIntervalSend) {
        while (out.size() < reprogOption(option)->valueLimit)
            out.prepend(QLatin1Char('0'));
    }
    return out;
}

QByteArray optionCommandText(int option, const QString &prefix, const QString &value,
                             const QString &suffix)
{
    const QString padded = paddedOptionValue(option, value);
    // Example: "Quit" with empty value and suffix gives an empty array. "Send Personal Data" never
    // reaches this branch, since its value is padded to 32.
    if (padded.isEmpty())
        return suffix.isEmpty() ? QByteArray() : (prefix + suffix).toLatin1();
    return (prefix + padded + suffix).toLatin1();
}

QByteArray reprogDiveRequest(const QString &diveNumber)
{
    // Example: "12" gives "D12"; an empty dive number gives "D" alone.
    return QByteArray("D") + diveNumber.toLatin1();
}

} // namespace marlune
