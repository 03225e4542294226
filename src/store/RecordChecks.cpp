#include "store/RecordChecks.h"

#include "common/AppState.h"
#include "platform/Helpers.h"
#include "store/RecordWriters.h"

#include <algorithm>
#include <optional>

namespace marlune {

namespace {

// A field's value with the tests the rules use. A Null value never fails a length rule and is
// neither blank nor numeric. The text and its trimmed length are worked out once, when a rule
// first asks for them (most fields of a row are never looked at).
class FieldValue {
public:
    explicit FieldValue(const QVariant &v) : m_v(v) {}
    bool isNull() const { return m_v.isNull(); }
    const QString &text() const
    {
        if (!m_text)
            m_text = m_v.toString();
        return *m_text;
    }
    qsizetype rawLength() const { return text().size(); }
    qsizetype trimmedLength() const
    {
        if (m_trimmed < 0)
            m_trimmed = trimBlanks(text()).size();
        return m_trimmed;
    }
    bool blank() const { return !isNull() && trimmedLength() == 0; }
    bool numeric() const { return !isNull() && (allDigits() || isNumeric(text())); }
    bool rawLengthNot(qsizetype n) const { return !isNull() && rawLength() != n; }
    bool rawLongerThan(qsizetype n) const { return !isNull() && rawLength() > n; }
    bool trimmedNot(qsizetype n) const { return !isNull() && trimmedLength() != n; }
    bool trimmedLongerThan(qsizetype n) const { return !isNull() && trimmedLength() > n; }
    bool trimmedShorterThan(qsizetype n) const { return !isNull() && trimmedLength() < n; }

private:
    // Plain digits, the common case, are a number without the full test.
    bool allDigits() const
    {
        const QString &t = text();
        return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
    }

    const QVariant &m_v;
    mutable std::optional<QString> m_text;
    mutable qsizetype m_trimmed = -1;
};

void report(const QString &message)
{
    AppState &s = app();
    s.ProfileErrorText += QLatin1Char('\r') + message;
}

// When CurrentDiveID is empty: the highest identifier of the kind CurrentSystemID. Moving to the
// row of an empty result fails and the failure reaches the caller.
QVariant chooseDive()
{
    AppState &s = app();
    // Only the last row of the identifier order is used: that row alone, the order reversed (of
    // equal identifiers the one stored last, as in the whole order).
    s.SqlText = QStringLiteral("SELECT DiveID, systemid FROM main  WHERE SystemID = ?  order by "
                               "DiveID DESC, rowid DESC LIMIT 1");
    Recordset dives;
    dives.open(s.db(), s.SqlText, {s.CurrentSystemID});
    dives.moveFirst();
    return dives.value(QStringLiteral("DiveID"));
}

using Rule = QString (*)(int, const FieldValue &);

// The frame of the three checks over the rows of the dive in one table, field after field;
// `rule` returns the message of a faulty field or an empty text. The check ends at the first
// field after which ProfileErrorText is not empty.
void checkRowsOf(const QVector<QVariantList> &rows, const QString &notFound, Rule rule)
{
    AppState &s = app();
    if (rows.isEmpty()) {
        report(notFound);
        return;
    }
    for (const QVariantList &row : rows) {
        for (int pos = 0; pos < int(row.size()); ++pos) {
            const QString message = rule(pos, FieldValue(row.at(pos)));
            if (!message.isEmpty())
                report(message);
            if (!s.ProfileErrorText.isEmpty())
                return;
        }
    }
}

// The same on the rows of CurrentDiveID read from the table.
void checkRows(const QString &statementStart, const QString &notFound, Rule rule)
{
    AppState &s = app();
    s.SqlText = statementStart + QStringLiteral(" where DiveID = ?");
    Recordset rs;
    rs.open(s.db(), s.SqlText, {s.CurrentDiveID});
    QVector<QVariantList> rows;
    const int n = rs.recordCount();
    if (n > 0)
        rs.moveFirst();
    for (int row = 0; row < n; ++row) {
        QVariantList values;
        for (int pos = 0; pos < rs.fieldCount(); ++pos)
            values << rs.value(pos);
        rows << values;
        rs.moveNext();
    }
    checkRowsOf(rows, notFound, rule);
}

// The rules of the three checks: the message of a faulty field, or an empty text.
QString mainRule(int pos, const FieldValue &f)
{
    switch (pos) {
    case 0:
        if (f.rawLengthNot(8))
            return QStringLiteral("Main Profile - Error in Main DiveID format !");
        break;
    case 6:
        if (f.isNull())
            return QStringLiteral("Main Profile - Error in Start Date format !");
        break;
    case 7:
        if (f.isNull())
            return QStringLiteral("Main Profile - Error in Finished Date format !");
        break;
    case 9:
        if (f.isNull() || f.trimmedLongerThan(8))
            return QStringLiteral("Main Profile - Error in Depth format !");
        break;
    case 15:
        if (f.trimmedShorterThan(2) || f.trimmedLongerThan(8))
            return QStringLiteral("Main Profile - Error in version format !");
        break;
    case 16:
        if (f.trimmedLongerThan(3))
            return QStringLiteral("Main Profile - Error in interval number!");
        if (!f.numeric())
            return QStringLiteral("Main Profile - Error in interval number format !");
        break;
    default:
        break;
    }
    return QString();
}

QString gasRule(int pos, const FieldValue &f)
{
    static const char *const blank[] = {
        "Gas Profile - Blank in DiveID !", "Gas Profile - Blank in Gas Type !",
        "Gas Profile - Blank in Gas Type !", "Gas Profile - Blank in Gas Type !",
        "Gas Profile - Blank in Gas Mode !", "Gas Profile - Blank in Gas Status !"};
    if (pos > 5)
        return QString();
    if (f.blank())
        return QString::fromLatin1(blank[pos]);
    switch (pos) {
    case 0:
        if (f.rawLengthNot(8))
            return QStringLiteral("Gas Profile - Error in DiveID format !");
        break;
    case 1:
        if (f.trimmedNot(4) || !f.numeric())
            return QStringLiteral("Gas Profile - Error in Gas Type1 format !");
        break;
    case 2:
        if (f.trimmedLongerThan(3) || !f.numeric())
            return QStringLiteral("Gas Profile - Error in Gas Type2 format !");
        break;
    case 3:
        if (f.trimmedLongerThan(3) || !f.numeric())
            return QStringLiteral("Gas Profile - Error in Gas Type3 format !");
        break;
    case 4:
        if (f.trimmedLongerThan(4) || !f.numeric())
            return QStringLiteral("Gas Profile - Error in Gas Mode format !");
        break;
    case 5:
        if (f.rawLongerThan(4) || !f.numeric())
            return QStringLiteral("Gas Profile - Error in Gas Status format !");
        break;
    }
    return QString();
}

QString tissueRule(int pos, const FieldValue &f)
{
    if (f.blank())
        return QStringLiteral("Tissue Profile - Blank in Tissue DiveID !");
    switch (pos) {
    case 0:
        if (f.rawLengthNot(8))
            return QStringLiteral("Tissue Profile - Error in Tissue DiveID format !");
        break;
    case 1:
        if (f.trimmedNot(4) || !f.numeric())
            return QStringLiteral("Tissue Profile - Error in Tissue Type1 format !");
        break;
    case 2:
        if (f.trimmedLongerThan(3) || !f.numeric())
            return QStringLiteral("Tissue Profile - Error in Tissue format !");
        break;
    case 3:
        if (f.trimmedLongerThan(4) || !f.numeric())
            return QStringLiteral("Tissue Profile - Error in Tissue format !");
        break;
    default:
        break;
    }
    return QString();
}

} // namespace

void CheckMainProfile()
{
    AppState &s = app();
    if (s.CurrentDiveID.isEmpty()) {
        const QVariant id = chooseDive();
        s.CurrentDiveID = id.isNull() ? QStringLiteral("0") : id.toString();
    }
    checkRows(QStringLiteral("SELECT * FROM main "), QStringLiteral("Main Profile not found !"),
              mainRule);
}

void CheckProfileData()
{
}

namespace {

// Gas and tissue checks choose the dive the same way, but a Null identifier is a failure.
void chooseDiveStrict()
{
    AppState &s = app();
    if (!s.CurrentDiveID.isEmpty())
        return;
    const QVariant id = chooseDive();
    if (id.isNull())
        throw DbError(QStringLiteral("Invalid use of Null"));
    s.CurrentDiveID = id.toString();
}

} // namespace

void CheckGasProfile()
{
    chooseDiveStrict();
    checkRows(QStringLiteral("SELECT * FROM GAS "), QStringLiteral("Gas Profile not found !"),
              gasRule);
}

void CheckTissueProfile()
{
    chooseDiveStrict();
    checkRows(QStringLiteral("SELECT * FROM tissue "),
              QStringLiteral("Tissue Profile not found !"), tissueRule);
}

QString CheckDive(const QString &diveId)
{
    AppState &s = app();
    s.ProfileErrorText.clear();
    s.CurrentDiveID = diveId;
    CheckMainProfile();
    CheckProfileData();
    CheckGasProfile();
    CheckTissueProfile();
    return s.ProfileErrorText;
}

QString CheckDiveRows(const QString &diveId, const DiveCheckRows &rows)
{
    AppState &s = app();
    s.ProfileErrorText.clear();
    s.CurrentDiveID = diveId;
    checkRowsOf(rows.main, QStringLiteral("Main Profile not found !"), mainRule);
    checkRowsOf(rows.gas, QStringLiteral("Gas Profile not found !"), gasRule);
    checkRowsOf(rows.tissue, QStringLiteral("Tissue Profile not found !"), tissueRule);
    return s.ProfileErrorText;
}

} // namespace marlune
