/*
 * Reads the instrument's dive-list reply into rows of grid cells, and holds the download's small
 * rules. parseDiveList walks the reply one byte at a time and gathers bytes until they end in
 * "ver" or in a keyword of kKeywords. A "ver" opens a new row. A keyword has its value read from a
 * fixed window and filed into a cell of the current row. The other functions each work from their
 * arguments alone.
 */
#include "link/DiveListText.h"

#include "common/StoredDate.h"
#include "platform/Helpers.h"

#include <stdexcept>

namespace marlune {

namespace {

// Digits keeps only 0 to 9 from the window. All keeps every character. AllTrimmed also keeps every
// character, and its trailing spaces are cut when the value is filed.
enum class Keep { Digits, All, AllTrimmed };

struct Keyword {
    const char *text;
    int offset;   // characters from the keyword's last character to the value's first
    int window;   // characters read at most, the carriage return counted
    Keep keep;
};

// In the order they are tested.
const Keyword kKeywords[] = {
    {"Recint=", 1, 5, Keep::Digits},      {"Start", 8, 13, Keep::Digits},
    {"Finish", 8, 13, Keep::Digits},      {"MaxD", 8, 7, Keep::All},
    {"Status", 8, 7, Keep::Digits},       {"OTU", 8, 7, Keep::Digits},
    {"Descend prob", 8, 7, Keep::Digits}, {"HPCylinder", 8, 11, Keep::AllTrimmed},
    {"DStack", 8, 5, Keep::AllTrimmed},   {"DUsage", 8, 5, Keep::AllTrimmed},
    {"DAtmos", 8, 7, Keep::AllTrimmed},
};

QString trimTrailingBlanks(QString text)
{
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

std::optional<QString> convertedTime(const QString &digits)
{
    try {
        // A text the conversion rejects by throwing leaves the date cell unset instead of ending
        // the parse.
        return deviceTimeText(digits);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

DiveListParse parseDiveList(const QByteArray &text)
{
    DiveListParse result;
    // Values met before any "ver" go to beforeFirstBlock. On each "ver", row is pointed again at
    // the newest entry of rows.
    DiveListCells *row = &result.beforeFirstBlock;
    QByteArray gathered;
    // Not reset per row: a Finish uses the latest Start read, even one from an earlier block.
    QString lastStart;
    const qsizetype length = text.size();
    qsizetype p = 0;
    while (p < length) {
        gathered += text.at(p);
        // Every character is tested as it arrives, so a keyword can only newly end here.
        if (gathered.endsWith("ver")) {
            result.rows.append(DiveListCells());
            row = &result.rows.last();
            row->cells[0] = QStringLiteral("Dive") + QString::number(result.rows.size());
            gathered.clear();
            ++p;
            continue;
        }
        const Keyword *found = nullptr;
        for (const Keyword &k : kKeywords) {
            if (gathered.endsWith(k.text)) {
                found = &k;
                break;
            }
        }
        if (!found) {
            ++p;
            continue;
        }

        const qsizetype start = p + found->offset;
        // Example: for "Status" ending at p, the value starts at p + 8 and q runs up to p + 14, so
        // at most 6 value characters fit before the carriage return. Near the end of the text the
        // window is cut short, and a value without its carriage return is dropped.
        const qsizetype end = qMin(start + found->window, length);   // one past the window
        QByteArray value;
        qsizetype cr = -1;
        qsizetype q = start;
        for (; q < end; ++q) {
            const char c = text.at(q);
            if (c == '\r') {
                cr = q;
                break;
            }
            if (found->keep != Keep::Digits || (c >= '0' && c <= '9'))
                value += c;
        }
        if (cr < 0) {
            // No carriage return within the window: the value is dropped.
            gathered = q > start ? QByteArray(1, text.at(q - 1)) : QByteArray();
            p = qMax(q, p + 1);
            continue;
        }
        gathered.clear();
        const QString v = QString::fromLatin1(value);
        const QByteArray keyword(found->text);
        if (keyword == "Recint=") {
            row->cells[5] = v;
        } else if (keyword == "Start") {
            row->cells[1] = v;
            if (const std::optional<QString> date = convertedTime(v))
                row->cells[2] = *date;
            lastStart = v;
        } else if (keyword == "Finish") {
            if (const std::optional<QString> date = convertedTime(v))
                row->cells[3] = *date;
            // A duration too long for its minutes leaves the cell empty.
            skipOnError([&] { row->cells[4] = durationText(val(lastStart), val(v)); });
        } else if (keyword == "MaxD") {
            row->cells[6] = v;
        } else if (keyword == "Status") {
            row->cells[7] = v;
        } else if (keyword == "OTU") {
            row->cells[8] = v;
        } else if (keyword == "Descend prob") {
            row->cells[9] = v;
        } else if (keyword == "HPCylinder") {
            row->cells[10] = trimTrailingBlanks(v);
        } else if (keyword == "DStack") {
            row->dstack = trimTrailingBlanks(v);
        } else if (keyword == "DUsage") {
            row->dusage = trimTrailingBlanks(v);
        } else if (keyword == "DAtmos") {
            row->cells[11] = trimTrailingBlanks(v);
        }
        // "Recint=" reads the character after its carriage return as ordinary text; every
        // other keyword line passes over it (the line feed).
        p = keyword == "Recint=" ? cr + 1 : cr + 2;
    }
    return result;
}

QByteArray followUpCommand(const QByteArray &listText)
{
    const QString text = QString::fromLatin1(listText);
    return text.indexOf(QLatin1String("V3."), 1, Qt::CaseInsensitive) >= 0 ? "N" : "H";
}

int settingsRecordStart(const QByteArray &received)
{
    for (int at = received.indexOf('A'); at >= 0; at = received.indexOf('A', at + 1)) {
        // Later "A"s lie further on, so once one has no room for its "Y", none will. For example,
        // an "A" at 0 in 222 bytes needs its "Y" at the last byte, 221.
        if (at + 221 >= received.size())
            break;
        const auto digit = [&](int p) { return received.at(p) >= '0' && received.at(p) <= '9'; };
        if (digit(at + 1) && digit(at + 2) && digit(at + 3) && received.at(at + 221) == 'Y')
            return at;
    }
    return -1;
}

bool holdsSettingsRecord(const QByteArray &text)
{
    return settingsRecordStart(text) >= 0;
}

std::optional<QByteArray> diveRequest(const QString &diveNumberText)
{
    const std::optional<int> n = cInt16(diveNumberText);
    if (!n)
        return std::nullopt;
    // Example: "1" gives code 48 and the request "D0". Numbers from -47 to 208 give a code in
    // range.
    const int code = *n + 47;
    if (code < 0 || code > 255)
        return std::nullopt;
    const QByteArray request = QByteArray("D") + char(code);
    // The instrument takes "Dy" as the full backup: dive 74 cannot be asked for alone.
    if (request == BackupCommand)
        return std::nullopt;
    return request;
}

int downloadProgress(qint64 bytes)
{
    // Example: 1,234,567 bytes give 1234.567, rounded to 1235, which is above 300 and so becomes
    // 247. 250,500 bytes give 250.5, rounded to even 250.
    double v = roundHalfEven(double(bytes) / 1000.0);
    if (v > 300)
        v = roundHalfEven(v / 5.0);
    return int(v);
}

} // namespace marlune
