#include "divelog/DetailsText.h"

#include "platform/Helpers.h"
#include "store/RecordWriters.h"

#include <cmath>

namespace marlune {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A number with two decimals and no leading zero below one, halves rounded away from zero. The
// number is first reduced to 15 significant digits, as its decimal text would be.
QString twoDecimalsNoLeadingZero(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    const bool negative = value < 0;
    // "d.dddddddddddddde+xx": 15 significant digits and the exponent.
    const QString sci = QString::number(std::fabs(value), 'e', 14);
    const int ePos = sci.indexOf(QLatin1Char('e'));
    QString digits = sci.left(ePos);
    digits.remove(QLatin1Char('.'));
    const int exponent = sci.mid(ePos + 1).toInt();
    // Keep the digits down to hundredths: the integer digits (exponent + 1) and two more.
    const int keep = exponent + 1 + 2;
    QString hundredths;   // the value times 100 as decimal digits
    if (value == 0 || keep < 0) {
        hundredths = QStringLiteral("0");
    } else if (keep >= digits.size()) {
        hundredths = digits + QString(keep - digits.size(), QLatin1Char('0'));
    } else {
        hundredths = keep == 0 ? QStringLiteral("0") : digits.left(keep);
        if (digits.at(keep) >= QLatin1Char('5')) {
            // Add one to the kept digits, carrying to the left.
            int i = hundredths.size() - 1;
            while (i >= 0 && hundredths.at(i) == QLatin1Char('9')) {
                hundredths[i] = QLatin1Char('0');
                --i;
            }
            if (i < 0)
                hundredths.prepend(QLatin1Char('1'));
            else
                hundredths[i] = QChar(hundredths.at(i).unicode() + 1);
        }
    }
    while (hundredths.size() < 3)
        hundredths.prepend(QLatin1Char('0'));
    QString whole = hundredths.left(hundredths.size() - 2);
    while (!whole.isEmpty() && whole.at(0) == QLatin1Char('0'))
        whole.remove(0, 1);
    const QString text = whole + QLatin1Char('.') + hundredths.right(2);
    const bool zero = whole.isEmpty() && hundredths.right(2) == QLatin1String("00");
    return negative && !zero ? QLatin1Char('-') + text : text;
}

} // namespace

QString diveNoteTemplate()
{
    static const char *const labels[] = {
        "Dive Type:", "Sea condition:", "Suit:",        "Weight:",
        "Latititude:", "Longitude:",    "BottomType:", "Rescue Diver:",
        "Dive Marshall/Supervisor:",
    };
    QString text;
    for (const char *label : labels)
        text += QLatin1String(label) + kCrLf + kCrLf;
    return text + QStringLiteral("  ");
}

QString diveNoteShown(const QVariant &divenote)
{
    if (divenote.isNull() || divenote.toString().isEmpty())
        return diveNoteTemplate();
    return divenote.toString();
}

DepthShown maxDepthShown(const QVariant &maxdepth, const QString &displayUnits)
{
    DepthShown shown;
    const bool feet = displayUnits == QLatin1String("Feet");
    shown.unit = feet ? QStringLiteral("Feet") : QStringLiteral("metres");
    if (maxdepth.isNull())
        return shown;
    const QString stored = maxdepth.toString();
    shown.text = stored;
    if (feet) {
        if (isNumeric(stored))
            shown.text = twoDecimalsNoLeadingZero(val(stored) * 3.28084);
    } else if (const auto metres = cInt16(stored)) {
        shown.text = QString::number(*metres);
    }
    return shown;
}

QString pictureKey(int slot)
{
    return QStringLiteral("Imageplz") + QString::number(slot);
}

std::optional<QString> picturePath(const QString &sitenote, int slot)
{
    const int key = sitenote.indexOf(pictureKey(slot));
    if (key < 0)
        return std::nullopt;
    // The path starts after the nine-character key and its blank, and runs to the CR LF.
    const int start = key + 10;
    const int end = sitenote.indexOf(kCrLf, key);
    if (end < start)
        return std::nullopt;
    return sitenote.mid(start, end - start);
}

QString withPictureLine(const QString &sitenote, int slot, const QString &path)
{
    const QString key = pictureKey(slot);
    QString text = sitenote;
    const int start = text.indexOf(key);
    if (start >= 0) {
        // The old line goes from its key through its CR LF; a last line without one to the end.
        const int end = text.indexOf(kCrLf, start);
        text.remove(start, end < 0 ? text.size() - start : end + 2 - start);
    }
    return text + key + QLatin1Char(' ') + path + kCrLf;
}

QString normalisedSerial(const QString &text)
{
    return trimBlanks(text.toUpper());
}

} // namespace marlune
