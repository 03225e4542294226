/*
 * Reads a dive's identifier, header values and gas list from the log database and formats them for
 * the viewer, and reads and stores the unit word in table Display. Stored values pass through
 * fieldText, so a null field becomes an empty text before any conversion.
 */
#include "viewer/ViewerDive.h"

#include "platform/Database.h"
#include "platform/Helpers.h"
#include "viewer/UnitFactors.h"
#include "viewer/ViewerFormat.h"

#include <QDateTime>
#include <QLocale>

#include <stdexcept>

namespace marlune {

QString newestDiveId(Database &db, const QString &systemId)
{
    // The last row of the identifier order alone, the order reversed (of equal identifiers the
    // one stored last, as in the whole order).
    Recordset rs;
    rs.open(db,
            QStringLiteral("SELECT DiveID, systemid FROM main  WHERE SystemID = ?  order by DiveID "
                           "DESC, rowid DESC LIMIT 1"),
            {systemId});
    if (rs.eof() && rs.bof())
        return QString();
    rs.moveFirst();
    return rs.text(QStringLiteral("DiveID"));
}

MaxDepthText maxDepthText(const QVariant &stored, bool feet)
{
    MaxDepthText out;
    out.label = feet ? QStringLiteral("Feet") : QStringLiteral("metres");
    const QString text = fieldText(stored);
    if (feet) {
        // Stored metres are multiplied by 3.28084 for feet, so 30 gives 98.4252 before it is put
        // to two decimals. In metres the value is shown whole, and a value cInt16 rejects leaves
        // the text empty.
        if (isNumeric(text))
            out.text = fixedText(val(text) * HeaderFeetPerMetre, 2);
    } else if (const std::optional<int> whole = cInt16(text)) {
        out.text = QString::number(*whole);
    }
    return out;
}

std::optional<QString> timeDownText(const QVariant &stored)
{
    const QString text = fieldText(stored).trimmed();
    const QLocale c = QLocale::c();
    // The formats are tried in this order with the C locale, so month names are English. The first
    // one that parses wins and is rewritten in a single form, with the date-only form giving
    // midnight; no match gives no value.
    for (const char *format : {"MMM/dd/yyyy hh:mm:ss", "MMM/d/yyyy h:mm:ss", "dd/MMM/yyyy hh:mm:ss",
                               "yyyy-MM-dd hh:mm:ss", "MMM/dd/yyyy"}) {
        const QDateTime when = c.toDateTime(text, QString::fromLatin1(format));
        if (when.isValid())
            return c.toString(when, QStringLiteral("dd/MMM/yyyy hh:mm:ss"));
    }
    return std::nullopt;
}

QString fieldText(const QVariant &stored)
{
    return stored.isNull() ? QString() : stored.toString();
}

bool loadGasList(Database &db, const QString &diveId, bool feet, ViewerGases &gases)
{
    try {
        Recordset rs;
        rs.open(db, QStringLiteral("SELECT * FROM GAS  where DiveID = ?"), {diveId});
        if (rs.bof() && rs.eof())
            return false;
        const auto whole = [&rs](int position) {
            const std::optional<int> v = cInt16(fieldText(rs.value(position)));
            if (!v)
                throw std::invalid_argument("gas field");
            return *v;
        };
        // Rows fill the arrays from index 0. A row past GasCount, or a field cInt16 rejects
        // (thrown by whole and caught below), fails the load and leaves the gases already written
        // in place.
        for (int i = 0; !rs.eof(); ++i, rs.moveNext()) {
            if (i >= ViewerGases::GasCount)
                return false;   // no room for a 32nd gas
            int n2 = whole(2);
            int he = whole(3);
            int depth = whole(4);
            int state = whole(5);
            // A nitrogen or helium share outside 0 to 100 replaces the whole row with defaults: 79
            // nitrogen and 0 helium, hence 21 oxygen, state 0 and depth 660.
            if (n2 > 100 || he > 100 || n2 < 0 || he < 0) {
                n2 = 79;
                he = 0;
                state = 0;
                depth = 660;
            }
            gases.gasn2[i] = n2;
            gases.gashe[i] = he;
            gases.gaso2[i] = 100 - n2 - he;
            gases.gasstate[i] = state;
            gases.gasmoddepth[i] = gasModDepth(depth, feet);
        }
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

QString storedDisplayUnits(Database &db)
{
    Recordset rs;
    rs.open(db, QStringLiteral("SELECT * FROM Display "));
    if (rs.eof())
        return QString();
    return rs.text(QStringLiteral("display"));
}

void storeDisplayUnits(Database &db, const QString &word)
{
    Recordset rs;
    rs.open(db, QStringLiteral("SELECT * FROM Display "));
    // Only the current row, the first one after the open, is edited.
    if (rs.eof() && rs.bof())
        rs.addNew();   // a log without a Display row gets one on the first store
    else
        rs.edit();
    rs.setValue(QStringLiteral("Display"), word);
    rs.update();
}

} // namespace marlune
