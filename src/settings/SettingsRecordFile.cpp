/*
 * Writes the last-record, last-gas and profile files and turns record text read from files back
 * into the values the settings window shows. Every file puts 14 blanks before the record; the
 * readers skip them because they keep nothing until the first "A", and they drop what they hold at
 * any double blank. readRecordBack and readRecordFileText cut the text at the record's end,
 * openRecord checks each gas and field and converts them to list indexes and texts, and
 * gasOpenUpdate turns a gas part into table rows. Write failures throw std::runtime_error.
 */
#include "settings/SettingsRecordFile.h"

#include "platform/Helpers.h"
#include "store/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <stdexcept>

namespace marlune {

namespace {

constexpr char kEsc = 27;
constexpr int kPad = 14;
constexpr int kReadLimit = 20000;
// A profile or the record received is parsed from its first bytes only (a record is 242).
constexpr qint64 kProfileReadLimit = 64 * 1024 * 1024;

// A field as a whole number (cInt16); nothing when it is not a number.
std::optional<int> wholeNumber(const QString &text)
{
    return cInt16(text);
}

// A list index or a check value: a number within `low`..`high`.
std::optional<int> inRange(const QString &text, int low, int high)
{
    const std::optional<int> v = wholeNumber(text);
    if (!v || *v < low || *v > high)
        return std::nullopt;
    return v;
}

} // namespace

QByteArray defaultGasRecord()
{
    // Gases B and F are active, and the text ends with a Y that has no value and no Z:
    // readRecordBack finds that Y at position 222 and completes it.
    QByteArray record(kPad, ' ');
    for (int gas = 0; gas < 10; ++gas) {
        record += char('A' + gas);
        record += "079 000 0400 ";
        record += (gas == 1 || gas == 5) ? "1 " : "0 ";
    }
    record += "K0150051510 L1 M3 N2 O1 P130 Q0 R0 S1 T080 U004 V030 W000 X1 Y";
    record += kEsc;
    return record;
}

QByteArray lastRecordFileBytes(const QString &received)
{
    QByteArray out(kPad, ' ');
    // More than 100 characters counts as a received record and is written as it came; anything
    // shorter is replaced by the default record, which carries its own 14 blanks, so the file then
    // begins with 28.
    if (received.size() > 100)
        return out + received.toLatin1() + "\r\n";
    return out + defaultGasRecord() + "\r\n\r\n";
}

void saveLastRecordFile(const QString &path, const QString &received)
{
    QString why;
    if (!writeFileSafely(path, lastRecordFileBytes(received), &why))
        throw std::runtime_error(("cannot write " + path + ": " + why).toStdString());
}

RecordReadBack readRecordBack(const QByteArray &fileBytes)
{
    RecordReadBack result;
    int count = 0;
    // count is one more than the characters kept since the last "A", so it passes 222 just after
    // the 222nd character is kept, where a record has its Y.
    for (const char byte : fileBytes) {
        if (byte == 'A')
            count = 1;
        if (count > 0) {
            result.text += QLatin1Char(byte);
            // The text never keeps a double blank, so a new one can only be its last two
            // characters: testing them alone keeps the reading linear.
            if (result.text.endsWith(QLatin1String("  ")))
                result.text.clear();
            ++count;
        }
        if (count > 222) {
            // A Y there gets the value 1, a blank, Z and ESC; any other byte marks a bad end.
            // Either way reading stops.
            if (byte == 'Y')
                result.text += QStringLiteral("1 Z") + QLatin1Char(kEsc);
            else
                result.badEnd = true;
            break;
        }
    }
    result.text += QLatin1Char(kEsc);
    return result;
}

QByteArray lastGasFileBytes(const QString &record)
{
    return QByteArray(kPad, ' ') + record.toLatin1() + "\r\n";
}

void saveLastGasFile(const QString &path, const QString &record)
{
    QString why;
    if (!writeFileSafely(path, lastGasFileBytes(record), &why))
        throw std::runtime_error(("cannot write " + path + ": " + why).toStdString());
}

void saveProfileFile(const QString &path, const QString &record)
{
    QFile file(path);
    const QByteArray bytes = lastGasFileBytes(record);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error(("cannot write " + path + ": " + file.errorString()).toStdString());
}

QString readRecordFileText(const QByteArray &fileBytes)
{
    QString text;
    int count = 0;
    int total = 0;
    for (const char byte : fileBytes) {
        if (total >= kReadLimit)
            break;
        ++total;
        if (byte == 'A')
            count = 1;
        if (count > 0) {
            text += QLatin1Char(byte);
            if (text.endsWith(QLatin1String("  ")))   // as in readRecordBack
                text.clear();
            ++count;
            // The test passes at the 225th character kept; a Z there gets ESC, making the 226
            // characters loadRecordText accepts, while any other character leaves 225 and no ESC.
            if (count > 225) {
                if (byte == 'Z')
                    text += QLatin1Char(kEsc);
                break;
            }
        }
    }
    return text;
}

QString readRecordFile(const QString &path, bool throughLink)
{
    QByteArray bytes;
    if (readFileStart(path, kReadLimit, &bytes, throughLink) != SmallFileRead::Read)
        return QString();
    return readRecordFileText(bytes);
}

QString loadRecordText(const QString &folder)
{
    const QDir dir(folder);
    // gdatalast.mit is the program's own (its writer replaces a link under the name, so a link
    // there is none of its writing); gdata.mit is installed and may be a link to a file.
    const QString last = readRecordFile(dir.filePath(QStringLiteral("gdatalast.mit")), false);
    // Only a full 226-character text from gdatalast.mit is used; otherwise gdata.mit's text is
    // returned whatever its length.
    if (last.size() == GasRecordLength)
        return last;
    return readRecordFile(dir.filePath(QStringLiteral("gdata.mit")));
}

QString errorInFileText(int source)
{
    return source == 1 ? QStringLiteral("Error in file gdatalastrec.mit")
                       : QStringLiteral("Error in file. .mit file to gdatalast.mit");
}

OpenedRecord openRecord(const QByteArray &fileBytes, int source)
{
    OpenedRecord r;
    const RecordReadBack back = readRecordBack(fileBytes);
    r.text = back.text;
    if (back.badEnd)
        r.messages << QStringLiteral("Bad File. Choose new file!");
    if (back.wrongLength()) {
        // A refused file applies nothing.
        r.messages << QStringLiteral("Bad file. Choose new file.");
        return r;
    }
    // From here on applies stays true, and fail returns a copy with failed set and whatever gases
    // and settings were already filled in.
    r.applies = true;
    const auto fail = [&r, source]() {
        r.failed = true;
        r.messages << errorInFileText(source);
        return r;
    };
    const QString &t = r.text;

    for (int i = 0; i < GasCount; ++i) {
        // Entry i starts at 16*i+1 counted from 1: N2 at +1, He at +5, MOD at +9 and the flag at
        // +14.
        const std::optional<int> n2 = wholeNumber(mid(t, 16 * i + 2, 3));
        const std::optional<int> he = wholeNumber(mid(t, 16 * i + 6, 3));
        const QString modText = mid(t, 16 * i + 10, 4);
        if (!n2 || !he || !isNumeric(modText))
            return fail();
        OpenedGas gas;
        // O2 is 100 less N2 and He, held at 100; a MOD field of "0400" gives 40.
        gas.o2 = heldO2(100 - (*n2 + *he));
        gas.he = *he;
        gas.mod = val(modText) / 10;
        gas.active = mid(t, 16 * i + 15, 1) == QLatin1String("1");
        r.gases.push_back(gas);
    }

    // Each field's value follows the first occurrence of its letter in any case; a letter that
    // is absent gives the text's first characters, as the search's 0 does.
    const auto value = [&t](int k) {
        const SettingsField &f = SettingsFields[k];
        const int at = inStr(1, t, QString(QLatin1Char(f.letter)), Qt::CaseInsensitive);
        return mid(t, at + 1, f.width);
    };
    OpenedSettings &s = r.settings;
    s.k = value(0);
    // Each field keeps the optional inRange gives, and the first one that is out of range or no
    // number ends the reading.
    if (!(s.startGas = inRange(value(1), 0, GasCount - 1)))
        return fail();
    if (!(s.backlightIndex = inRange(value(2), -1, 4)))
        return fail();
    if (!(s.lastStopIndex = inRange(value(3), -1, 2)))
        return fail();
    if (!(s.hudHi = inRange(value(4), 0, 2)))
        return fail();
    const QString setPoint = value(5);
    if (!isNumeric(setPoint))
        return fail();
    s.setPoint = QString::number(roundHalfEven(val(setPoint) / 100, 2), 'f', 2);
    if (!(s.silent = inRange(value(6), 0, 2)))
        return fail();
    if (!(s.bigGraphics = inRange(value(7), 0, 2)))
        return fail();
    // Any S value but "1", an unreadable one included, counts as imperial and never fails the
    // record.
    s.metric = value(8) == QLatin1String("1");
    const QString cns = value(9);
    if (!isNumeric(cns))
        return fail();
    // T "080" gives index 0 and "140" gives 6; an index outside -1..6 fails.
    if (!(s.cnsIndex = inRange(QString::number(roundHalfEven((val(cns) - 80) / 10)), -1, 6)))
        return fail();
    const QString safety = value(10);
    if (!isNumeric(safety))
        return fail();
    // U "004" gives index 0 and "024" gives 1, the inverse of settingsFieldValues' 20 per step
    // plus 4.
    if (!(s.safetyIndex = inRange(QString::number(roundHalfEven((val(safety) - 4) / 20)), -1, 5)))
        return fail();
    s.screenSaver = value(11);
    s.homeTimeout = value(12);
    if (!(s.closedCircuit = inRange(value(13), 0, 2)))
        return fail();
    return r;
}

OpenedRecord openRecordFile(const QString &path, int source)
{
    QByteArray bytes;
    if (readFileStart(path, kProfileReadLimit, &bytes, true) != SmallFileRead::Read) {
        OpenedRecord r;
        r.failed = true;
        r.messages << errorInFileText(source);
        return r;
    }
    return openRecord(bytes, source);
}

std::optional<std::array<GasTableRow, GasCount>> gasOpenUpdate(const QString &gasData,
                                                               double depthPerBar)
{
    // Shorter text gives nothing; within it each entry's letter is at index 16*i and its fields
    // follow as in openRecord.
    if (gasData.size() < 162)
        return std::nullopt;
    std::array<GasTableRow, GasCount> rows;
    for (int i = 0; i < GasCount; ++i) {
        const QString n2 = mid(gasData, 16 * i + 2, 3);
        const QString he = mid(gasData, 16 * i + 6, 3);
        const QString mod = mid(gasData, 16 * i + 10, 4);
        if (gasData.at(16 * i) != QLatin1Char(char('A' + i)) || !allDigits(n2) || !allDigits(he)
            || !allDigits(mod))
            return std::nullopt;
        GasTableRow &row = rows[i];
        row.he = he.toInt();
        row.o2 = heldO2(100 - (n2.toInt() + row.he));
        // "0400" at 10 per bar gives 40.
        row.mod = int(roundHalfEven(mod.toInt() / depthPerBar));
        row.active = mid(gasData, 16 * i + 15, 1) == QLatin1String("1");
        // N2 here uses the held O2: O2 32, He 0 and MOD 40 at 10 give (50 * 68) / 79 - 10 = 33.04,
        // truncated to 33.
        row.eand = int(std::trunc(((row.mod + depthPerBar) * (100 - row.o2 - row.he)) / 79
                                  - depthPerBar));
    }
    return rows;
}

} // namespace marlune
