#include "store/RecordChecks.h"

#include "common/AppState.h"
#include "platform/Helpers.h"
#include "store/RecordWriters.h"

#include <functional>

namespace marlune {

namespace {

// A field's value with the tests the rules use. A Null value never fails a length rule and is
// neither blank nor numeric.
struct FieldValue {
    QVariant v;
    bool isNull() const { return v.isNull(); }
    QString text() const { return v.toString(); }
    qsizetype rawLength() const { return text().size(); }
    qsizetype trimmedLength() const { return trimBlanks(text()).size(); }
    bool blank() const { return !isNull() && trimmedLength() == 0; }
    bool numeric() const { return !isNull() && isNumeric(text()); }
    bool rawLengthNot(qsizetype n) const { return !isNull() && rawLength() != n; }
    bool rawLongerThan(qsizetype n) const { return !isNull() && rawLength() > n; }
    bool trimmedNot(qsizetype n) const { return !isNull() && trimmedLength() != n; }
    bool trimmedLongerThan(qsizetype n) const { return !isNull() && trimmedLength() > n; }
    bool trimmedShorterThan(qsizetype n) const { return !isNull() && trimmedLength() < n; }
};

void report(const QString &message)
{
    AppState &s = app();
    s.ProfileErrorText += QLatin1Char('\r') + message;
}

// When CurrentDiveID is empty: the highest identifier of the kind CurrentSystemID. Moving to the
// last row of an empty result fails and the failure reaches the caller.
QVariant chooseDive()
{
    AppState &s = app();
    s.SqlText = QStringLiteral("SELECT DiveID, systemid FROM main  WHERE SystemID = ?  order by DiveID ");
    Recordset dives;
    dives.open(s.db(), s.SqlText, {s.CurrentSystemID});
    dives.moveLast();
    return dives.value(QStringLiteral("DiveID"));
}

// The frame of the three checks: the rows of the dive in `table`, field after field; `rule`
// returns the message of a faulty field or an empty text. The check ends at the first field
// after which ProfileErrorText is not empty.
void checkRows(const QString &statementStart, const QString &notFound,
               const std::function<QString(int, const FieldValue &)> &rule)
{
    AppState &s = app();
    s.SqlText = statementStart + QStringLiteral(" where DiveID = ?");
    Recordset rs;
    rs.open(s.db(), s.SqlText, {s.CurrentDiveID});
    if (rs.recordCount() == 0) {
        report(notFound);
        return;
    }
    const int n = rs.recordCount();
    rs.moveFirst();
    for (int row = 0; row < n; ++row) {
        for (int pos = 0; pos < rs.fieldCount(); ++pos) {
            const QString message = rule(pos, FieldValue{rs.value(pos)});
            if (!message.isEmpty())
                report(message);
            if (!s.ProfileErrorText.isEmpty())
                return;
        }
        rs.moveNext();
    }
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
              [](int pos, const FieldValue &f) -> QString {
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
              });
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
              [](int pos, const FieldValue &f) -> QString {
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
              });
}

void CheckTissueProfile()
{
    chooseDiveStrict();
    checkRows(QStringLiteral("SELECT * FROM tissue "), QStringLiteral("Tissue Profile not found !"),
              [](int pos, const FieldValue &f) -> QString {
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
              });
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

} // namespace marlune
