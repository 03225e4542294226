/*
 * Converts between the 226-character settings record and its values, builds the 160-character gas
 * part from the gas table's boxes, and refreshes an existing record from the settings controls.
 * encodeGasRecord clamps every value into its field, while decodeGasRecord checks each letter,
 * digit and blank before it fills a GasRecord. A refresh runs in three steps: settingsFieldValues
 * turns the controls into value texts, buildGasPart turns the table into a gas part, and
 * refreshRecord writes both over the record without changing its length. Failures come back as
 * empty optionals or outcome values.
 */
#include "settings/GasRecord.h"

#include "platform/Helpers.h"

#include <algorithm>
#include <cmath>

namespace marlune {

namespace {

// A box's text as a whole number (half to even), within 32 bits.
std::optional<long long> boxWholeNumber(const QString &text)
{
    // cLng rounds the number and gives nothing outside 32 bits, so text that is no number and a
    // number too large both leave no whole number.
    const std::optional<double> v = cDbl(text);
    if (!v)
        return std::nullopt;
    return cLng(*v);
}

// Pads a number's text to three characters with leading zeros, as the gas entry does.
QString padThree(const QString &text)
{
    if (text.size() == 1)
        return QStringLiteral("00") + text;
    if (text.size() == 2)
        return QStringLiteral("0") + text;
    return text;
}

} // namespace

int settingsFieldIndex(QChar letter)
{
    const QChar upper = letter.toUpper();
    for (int k = 0; k < SettingsFieldCount; ++k)
        if (upper == QLatin1Char(SettingsFields[k].letter))
            return k;
    return -1;
}

QString zeroPadded(long long value, int digits)
{
    // The magnitude as an unsigned number, which holds that of the lowest value too.
    const quint64 size = value < 0 ? 0 - quint64(value) : quint64(value);
    // Example: -16 with 3 digits gives "016" and then "-016"; a value with more digits than asked,
    // such as 12345 with 3, keeps all five.
    const QString magnitude = QString::number(size).rightJustified(digits, QLatin1Char('0'));
    return value < 0 ? QStringLiteral("-") + magnitude : magnitude;
}

// ---- Typed record ----------------------------------------------------------------------------

QString gasEntryText(int index, const GasEntry &gas)
{
    QString entry(QLatin1Char(char('A' + index)));
    entry += zeroPadded(std::clamp(gas.n2, 0, 999), 3) + QLatin1Char(' ');
    entry += zeroPadded(std::clamp(gas.he, 0, 999), 3) + QLatin1Char(' ');
    entry += zeroPadded(std::clamp(gas.modCentibar, 0, 9999), 4) + QLatin1Char(' ');
    entry += gas.active ? QStringLiteral("1 ") : QStringLiteral("0 ");
    return entry;
}

QString encodeGasRecord(const GasRecord &record)
{
    QString text;
    for (int i = 0; i < GasCount; ++i)
        text += gasEntryText(i, record.gases[i]);
    const long long values[SettingsFieldCount] = {
        record.clock,       record.startGas,   record.backlight,   record.lastStop,
        record.hudHi,       record.setPoint,   record.silent,      record.bigGraphics,
        record.units,       record.cns,        record.safety,      record.screenSaver,
        record.homeTimeout, record.closedCircuit, record.closedCircuit,
    };
    for (int k = 0; k < SettingsFieldCount; ++k) {
        const SettingsField &f = SettingsFields[k];
        // top is 10 to the field's width, so a negative value becomes 0 and 1234 in a three-digit
        // field becomes 999; with every field at its width, 160 gas and 64 field characters put Z
        // at 225 and ESC at 226.
        long long top = 1;
        for (int d = 0; d < f.width; ++d)
            top *= 10;
        text += QLatin1Char(f.letter) + zeroPadded(std::clamp(values[k], 0LL, top - 1), f.width)
                + QLatin1Char(' ');
    }
    text += QLatin1Char('Z');
    text += QLatin1Char(RecordEsc);
    return text;
}

std::optional<GasRecord> decodeGasRecord(const QString &text)
{
    if (text.size() != GasRecordLength - 1 && text.size() != GasRecordLength)
        return std::nullopt;
    if (text.size() == GasRecordLength && text.at(GasRecordLength - 1) != QLatin1Char(RecordEsc))
        return std::nullopt;
    if (text.at(224) != QLatin1Char('Z'))
        return std::nullopt;
    const auto blankAt = [&](int pos) { return text.at(pos - 1) == QLatin1Char(' '); };

    GasRecord record;
    for (int i = 0; i < GasCount; ++i) {
        // at is the 1-based position of the entry's letter: N2 at at+1, He at at+5, MOD at at+9,
        // the flag at at+14 (index at+13) and blanks at at+4, at+8, at+13 and at+15.
        const int at = GasEntryLength * i + 1;
        const QString n2 = mid(text, at + 1, 3);
        const QString he = mid(text, at + 5, 3);
        const QString mod = mid(text, at + 9, 4);
        const QChar active = text.at(at + 13);
        if (text.at(at - 1) != QLatin1Char(char('A' + i)) || !allDigits(n2) || !allDigits(he)
            || !allDigits(mod) || (active != QLatin1Char('0') && active != QLatin1Char('1'))
            || !blankAt(at + 4) || !blankAt(at + 8) || !blankAt(at + 13) || !blankAt(at + 15))
            return std::nullopt;
        GasEntry &gas = record.gases[i];
        gas.n2 = n2.toInt();
        gas.he = he.toInt();
        gas.modCentibar = mod.toInt();
        gas.active = active == QLatin1Char('1');
    }
    long long values[SettingsFieldCount];
    for (int k = 0; k < SettingsFieldCount; ++k) {
        const SettingsField &f = SettingsFields[k];
        const QString value = mid(text, f.position + 1, f.width);
        if (text.at(f.position - 1) != QLatin1Char(f.letter) || !allDigits(value)
            || !blankAt(f.position + f.width + 1))
            return std::nullopt;
        values[k] = value.toLongLong();
    }
    if (values[13] != values[14])
        return std::nullopt;
    record.clock = values[0];
    record.startGas = int(values[1]);
    record.backlight = int(values[2]);
    record.lastStop = int(values[3]);
    record.hudHi = int(values[4]);
    record.setPoint = int(values[5]);
    record.silent = int(values[6]);
    record.bigGraphics = int(values[7]);
    record.units = int(values[8]);
    record.cns = int(values[9]);
    record.safety = int(values[10]);
    record.screenSaver = int(values[11]);
    record.homeTimeout = int(values[12]);
    record.closedCircuit = int(values[13]);
    return record;
}

// ---- Building the gas part -------------------------------------------------------------------

int modFieldValue(double mod, double depthPerBar)
{
    // Example: 40 m at 10 m a bar gives 400, and 131 ft at 32.098 ft a bar gives 408.1, rounded to
    // 408; the cap comes before the int cast, so a huge MOD cannot overflow it.
    const double value = roundHalfEven(mod / depthPerBar * 100);
    if (!(value > 0))       // negative, zero or not a number
        return 0;
    return value > 9999 ? 9999 : int(value);
}

int heldO2(int o2)
{
    return o2 > 100 ? 100 : o2;
}

std::optional<QString> gasEntryText(int index, const GasRow &row, double depthPerBar)
{
    // O2 and He are rounded to whole numbers while the MOD keeps its fraction; any box that is no
    // number gives no entry.
    const std::optional<long long> o2 = boxWholeNumber(row.o2);
    const std::optional<long long> he = boxWholeNumber(row.he);
    const std::optional<double> mod = cDbl(row.mod);
    if (!o2 || !he || !mod)
        return std::nullopt;
    QString entry(QLatin1Char(char('A' + index)));
    // N2 is 100 less the O2 held at 100 less He: O2 32 and He 0 give 68, written "068".
    entry += padThree(QString::number(100 - std::min<long long>(*o2, 100) - *he)) + QLatin1Char(' ');
    // The He field is the box's text as typed, so a text such as "35.5" makes the entry 17
    // characters, which buildGasPart then refuses.
    entry += padThree(row.he) + QLatin1Char(' ');
    entry += zeroPadded(modFieldValue(*mod, depthPerBar), 4) + QLatin1Char(' ');
    entry += row.active ? QStringLiteral("1 ") : QStringLiteral("0 ");
    return entry;
}

GasPartBuild buildGasPart(const GasTable &table, double depthPerBar)
{
    GasPartBuild build;
    // The active check comes first, so a table without an active gas gives the message even when
    // some box holds no number.
    if (std::none_of(table.begin(), table.end(), [](const GasRow &r) { return r.active; })) {
        build.outcome = GasPartBuild::Outcome::NoActiveGas;
        build.message = QStringLiteral("Please check at least one gas to be active");
        return build;
    }
    QString part;
    for (int i = 0; i < GasCount; ++i) {
        const std::optional<QString> entry = gasEntryText(i, table[i], depthPerBar);
        // The first row that gives no entry, or one that is not exactly 16 characters, ends the
        // build and no gas part is returned.
        if (!entry || entry->size() != GasEntryLength) {
            build.outcome = GasPartBuild::Outcome::Kept;
            build.badGas = i;
            return build;
        }
        part += *entry;
    }
    build.outcome = GasPartBuild::Outcome::Built;
    build.gasPart = part;
    return build;
}

QString gasPartHandOver(const QString &gasPart)
{
    return gasPart + QLatin1Char('K') + QLatin1Char(RecordEsc);
}

// ---- Refreshing the record -------------------------------------------------------------------

long long recordClockSeconds(const QDateTime &now)
{
    // Both moments as wall-clock times, so a change of daylight saving time adds no hour.
    const QDateTime local = now.toLocalTime();
    const QDateTime wallNow(local.date(), local.time(), Qt::UTC);
    const QDateTime epoch(QDate(1991, 12, 31), QTime(0, 0, 1), Qt::UTC);
    // Example: a local time of 1 January 1992 at 00:00:01 gives 86400.
    return epoch.secsTo(wallNow);
}

std::array<std::optional<QString>, SettingsFieldCount>
settingsFieldValues(const SettingsControls &c, bool metric, const QDateTime &now)
{
    std::array<std::optional<QString>, SettingsFieldCount> v;
    v[0] = zeroPadded(recordClockSeconds(now), 10);
    v[1] = QString::number(c.startGasIndex);
    v[2] = QString::number(c.backlightIndex);
    // A list without a selection gives "-1", two characters, which refreshRecord skips for these
    // one-character fields.
    v[3] = QString::number(metric ? c.lastStopMetricIndex : c.lastStopImperialIndex);
    v[4] = QString::number(c.hudHi);
    // A set point whose hundredths lie beyond the 32-bit whole numbers gives no value.
    if (const std::optional<double> sp = cDbl(c.setPoint))
        if (const std::optional<int> hundredths = cLng(*sp * 100))
            v[5] = zeroPadded(*hundredths, 3);
    v[6] = QString::number(c.silent);
    v[7] = QString::number(c.bigGraphics);
    v[8] = metric ? QStringLiteral("1") : QStringLiteral("3");
    // CNS index 0 gives "080" and each step adds 10; no selection, -1, gives "070".
    v[9] = zeroPadded(c.cnsIndex * 10 + 80, 3);
    // This is 20 per index plus 4: index 0 gives "004", index 1 gives "024", and no selection
    // gives -16, written "-016", four characters, which leaves U unchanged in the record.
    v[10] = zeroPadded(static_cast<long long>(roundHalfEven((c.safetyIndex / 50.0 + 0.004) * 1000)), 3);
    if (const std::optional<long long> s = boxWholeNumber(c.screenSaver))
        v[11] = zeroPadded(*s, 3);
    if (const std::optional<long long> h = boxWholeNumber(c.homeTimeout))
        v[12] = zeroPadded(*h, 3);
    v[13] = QString::number(c.closedCircuit);
    v[14] = v[13];
    return v;
}

RecordRefresh refreshRecord(const QString &record,
                            const std::array<std::optional<QString>, SettingsFieldCount> &values,
                            const QString &gasPart)
{
    RecordRefresh result;
    QString text = record;
    for (int k = 0; k < SettingsFieldCount; ++k) {
        const SettingsField &f = SettingsFields[k];
        // Skipping a missing value or one of the wrong width is what keeps every later field at
        // its position.
        if (!values[k] || values[k]->size() != f.width)
            continue;
        // The search ignores case and starts at the record's beginning, so the first match is used
        // wherever it lies.
        const int at = text.indexOf(QLatin1Char(f.letter), 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        // Written in place, never past the record's end, so the length stays.
        const QString written = QLatin1Char(f.letter) + *values[k];
        const int n = std::min<int>(written.size(), text.size() - at);
        text.replace(at, n, written.left(n));
        result.written[k] = written;
    }
    // The gas part goes over the record's first characters after the fields; it is cut to the
    // record's length, and an empty one changes nothing.
    const int n = std::min<int>(gasPart.size(), text.size());
    text.replace(0, n, gasPart.left(n));
    result.record = text;
    return result;
}

} // namespace marlune
