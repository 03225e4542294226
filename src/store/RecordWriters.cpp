/*
 * The writers turn the header values in AppState into one pending dive while an import reads it.
 * NewDiveRecord resets WriterState.dive and marks it created. Each Write* function then trims or
 * converts its header value and stores it under a main field name, but only while the dive is
 * created. The gas and tissue writers move FieldBuffer into row lists. insertDive finally writes
 * the collected dive to main, GAS and tissue under one newly issued identifier.
 */
#include "store/RecordWriters.h"

#include "common/AppState.h"
#include "common/StoredDate.h"
#include "platform/Helpers.h"
#include "store/DiveLog.h"

#include <QStringList>
#include <QVariant>

namespace marlune {

QString trimBlanks(const QString &text)
{
    // Only spaces are stripped, from both ends; tabs and other whitespace stay. For example "  12
    // " gives "12", and an all-space text gives an empty one because the first loop runs `from` up
    // to `to`.
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

void ClearDiveHeader()
{
    AppState &s = app();
    s.StartTime.clear();
    s.FinishTime.clear();
    s.HeaderVersion.clear();
    s.HeaderRecint.clear();
    s.HeaderMaxD.clear();
    s.HeaderOTU.clear();
}

void ClearFieldBuffer(WriterState &st)
{
    for (QString &entry : st.FieldBuffer)
        entry.clear();
}

// A field set twice keeps its first position and its latest value, so the column order of
// insertDive follows the first set of each field.
void PendingDive::set(const QString &field, const QString &value)
{
    for (auto &entry : fields) {
        if (entry.first == field) {
            entry.second = value;
            return;
        }
    }
    fields.append({field, value});
}

QString PendingDive::value(const QString &field) const
{
    // An absent field and a field set to an empty text both give an empty result here; has() tells
    // them apart.
    for (const auto &entry : fields)
        if (entry.first == field)
            return entry.second;
    return QString();
}

bool PendingDive::has(const QString &field) const
{
    for (const auto &entry : fields)
        if (entry.first == field)
            return true;
    return false;
}

void NewDiveRecord(WriterState &st)
{
    AppState &s = app();
    s.HeaderVersion = trimBlanks(s.HeaderVersion);
    // Assigning a fresh PendingDive drops the fields and rows of any earlier dive. created must be
    // true before WriteSystemId, which writes only on a created dive.
    st.dive = PendingDive();
    st.dive.created = true;
    st.dive.version = s.HeaderVersion;
    st.ImportSystemID = QStringLiteral("QK3");
    WriteSystemId(st);
    st.Text1.clear();
}

void WriteSystemId(WriterState &st)
{
    if (st.dive.created)
        st.dive.set(QStringLiteral("systemid"), st.ImportSystemID);
}

void StoreDbtxtName(WriterState &st)
{
    if (!st.dive.created)
        return;
    st.dive.set(QStringLiteral("dbtxtname"), st.dbtxtName);
    st.dive.set(QStringLiteral("Location"), st.ImportFileName);
}

void WriteInterval(WriterState &st)
{
    if (!st.dive.created)
        return;
    st.dive.set(QStringLiteral("Interval"), app().HeaderRecint);
    st.Text1.clear();
}

void WriteUserName(WriterState &st)
{
    if (!st.dive.created)
        return;
    st.dive.set(QStringLiteral("Username"), app().HeaderSN1);
    st.Text1.clear();
}

void WriteSuit(WriterState &st)
{
    if (!st.dive.created)
        return;
    st.dive.set(QStringLiteral("Suit"), app().HeaderSN2);
    st.Text1.clear();
}

void WriteStartDate(WriterState &st)
{
    AppState &s = app();
    s.StartTime = trimBlanks(s.StartTime);
    // StartSeconds is kept even when no dive is created, because WriteDuration reads it in either
    // case.
    st.StartSeconds = s.StartTime;
    if (!st.dive.created)
        return;
    // The text is copied before ConvertStartTime rewrites StartTime, so Startcode gets the
    // unconverted value and startdate the converted one.
    const QString startCode = s.StartTime;
    ConvertStartTime();
    st.dive.set(QStringLiteral("Startcode"), startCode);
    st.dive.set(QStringLiteral("startdate"), s.StartTime);
}

void WriteFinishDate(WriterState &st)
{
    AppState &s = app();
    s.FinishTime = trimBlanks(s.FinishTime);
    st.FinishSeconds = s.FinishTime;
    if (!st.dive.created)
        return;
    ConvertFinishTime();
    st.dive.set(QStringLiteral("finisheddate"), s.FinishTime);
}

void WriteDuration(WriterState &st)
{
    // The duration is worked out and kept in DurationText whether or not a dive is created; only
    // the stored field depends on created.
    st.DurationText = durationText(val(st.StartSeconds), val(st.FinishSeconds));
    if (st.dive.created)
        st.dive.set(QStringLiteral("Duration"), st.DurationText);
}

namespace {

// The writers of one trimmed header value.
void writeTrimmed(WriterState &st, QString &header, const char *field)
{
    header = trimBlanks(header);
    if (st.dive.created)
        st.dive.set(QString::fromLatin1(field), header);
}

} // namespace

void WriteDescend(WriterState &st)
{
    writeTrimmed(st, app().HeaderDescend, "descend");
}

void WriteDAtmos(WriterState &st)
{
    writeTrimmed(st, app().HeaderDAtmos, "datmos");
}

void WriteDStack(WriterState &st)
{
    writeTrimmed(st, app().HeaderDStack, "Dstack");
}

void WriteDUsage(WriterState &st)
{
    writeTrimmed(st, app().HeaderDUsage, "Dusage");
}

void WriteOtu(WriterState &st)
{
    writeTrimmed(st, app().HeaderOTU, "otu");
}

QString maxDepthText(const QString &value)
{
    const QString v = trimBlanks(value);
    // Four- and five-character depths are zero-padded to six, so "1234" becomes "001234" and
    // "12345" becomes "012345". Any other length is returned trimmed but unpadded.
    if (v.size() == 4)
        return QStringLiteral("00") + v;
    if (v.size() == 5)
        return QStringLiteral("0") + v;
    return v;
}

void WriteMaxDepth(WriterState &st)
{
    AppState &s = app();
    s.HeaderMaxD = maxDepthText(s.HeaderMaxD);
    if (!st.dive.created)
        return;
    st.dive.set(QStringLiteral("MaxDepth"), s.HeaderMaxD);
    st.Text1.clear();
}

void WriteHPCylinder(WriterState &st)
{
    AppState &s = app();
    s.HeaderHPCylinder = mid(s.HeaderHPCylinder, 2, 4);
    if (st.dive.created)
        st.dive.set(QStringLiteral("HPCylinder"), s.HeaderHPCylinder);
}

void WriteGasRow(WriterState &st)
{
    // A CR is appended to the current field before the copy. A gas row takes FieldBuffer entries 0
    // to 4, while a tissue row takes only 0 to 2. The buffer and Text1 are cleared even when no
    // dive is created.
    st.FieldBuffer[st.fieldIndex] += QLatin1Char('\r');
    if (st.dive.created) {
        const auto &f = st.FieldBuffer;
        st.dive.gasRows.append({f[0], f[1], f[2], f[3], f[4]});
    }
    ClearFieldBuffer(st);
    st.Text1.clear();
}

void WriteTissueRow(WriterState &st)
{
    st.FieldBuffer[st.fieldIndex] += QLatin1Char('\r');
    if (st.dive.created) {
        const auto &f = st.FieldBuffer;
        st.dive.tissueRows.append({f[0], f[1], f[2]});
    }
    ClearFieldBuffer(st);
    st.Text1.clear();
}

QString insertDive(Database &db, const PendingDive &dive)
{
    AppState &s = app();
    // The next identifier, stored in serial_no (NewDiveRecord's rule).
    const QString id = issueNextDiveId(db);

    // The dive's main row with every field its writers collected, in one statement.
    QStringList names{QStringLiteral("diveid"), QStringLiteral("Version")};
    QStringList marks{QStringLiteral("?"), QStringLiteral("?")};
    // diveid and Version always come first. Every other collected field follows in set order,
    // quoted as an identifier, with one placeholder per value.
    QVariantList values{id, dive.version};
    for (const auto &[field, value] : dive.fields) {
        names << QLatin1Char('"') + field + QLatin1Char('"');
        marks << QStringLiteral("?");
        values << value;
    }
    s.SqlText = QStringLiteral("INSERT INTO main (") + names.join(QStringLiteral(", "))
                + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    db.execute(s.SqlText, values);

    // Each gas row, and then each tissue row, is inserted with its own statement in collected
    // order. All of them use the identifier of the main row.
    s.SqlText = QStringLiteral("INSERT INTO GAS (diveid, Gastype, GasN2, GasHe, gasmod, "
                               "Gasstat) VALUES (?, ?, ?, ?, ?, ?)");
    for (const auto &g : dive.gasRows)
        db.execute(s.SqlText, {id, g[0], g[1], g[2], g[3], g[4]});
    s.SqlText = QStringLiteral(
        "INSERT INTO tissue (diveid, Tissuetype, TissueN2, TissueHe) VALUES (?, ?, ?, ?)");
    for (const auto &t : dive.tissueRows)
        db.execute(s.SqlText, {id, t[0], t[1], t[2]});
    return id;
}

bool checkpfexist(const QString &itemname)
{
    AppState &s = app();
    s.SqlText = QStringLiteral("SELECT COUNT(*) FROM pfindex  WHERE  itemname = ?");
    Recordset counted;
    // The item name is trimmed of spaces before the comparison. The result is true when at least
    // one pfindex row matches.
    counted.open(s.db(), s.SqlText, {trimBlanks(itemname)});
    counted.moveFirst();
    return counted.value(0).toLongLong() != 0;
}

} // namespace marlune
