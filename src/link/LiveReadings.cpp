/*
 * Turns one comma-separated reading line from the instrument into the captions and visibility
 * flags of a 31-label panel. parseReadings splits the line into fields and asks
 * readingsLabelsOfField which labels each field feeds. fillField converts fields 1 to 15 into
 * formatted numbers, and fields 16 and up are copied as received. Paired labels (metres and feet,
 * bar and psi) are both filled, and the metric flag picks the one that shows. designReadingsPanel
 * gives the starting state, and readingNumber does all the number formatting.
 */
#include "link/LiveReadings.h"

#include "platform/Helpers.h"

#include <cmath>
#include <optional>

namespace marlune {

namespace {

constexpr double FeetPerMetre = 3.28084;
constexpr double PsiPerBar = 14.7;
constexpr double DepthUnit = 0.09375;   // metres per step of the raw depth

// The number after a field's first character, rounded to a whole number (halves to even), when
// the field starts with `letter` (any character when `letter` is 0) and the rest is a number.
std::optional<double> taggedNumber(const QString &field, char letter)
{
    // A zero letter skips the first-character check, so whatever character leads the field is
    // dropped before the number is read.
    if (field.isEmpty() || (letter && field.at(0) != QLatin1Char(letter)))
        return std::nullopt;
    const std::optional<double> n = cDbl(field.mid(1));
    if (!n)
        return std::nullopt;
    return roundHalfEven(*n);
}

QString wholeNumberText(double value)
{
    return readingNumber(value, 0);
}

// The labels of one field, filled from its text. Fields 16 to 25 are handled by the caller.
void fillField(int field, const QString &text, ReadingsPanel &panel)
{
    auto set = [&panel](int label, const QString &caption) { panel.text[std::size_t(label)] = caption; };
    switch (field) {
    case 1:
        // Example: "0400" gives 400 × 0.09375 = 37.5, shown as "37.50". The feet label is computed
        // from that rounded caption: 37.50 × 3.28084 = 123.03, shown as "123.0".
        if (text.size() == 4) {
            set(0, readingNumber(val(text) * DepthUnit, 2));
            set(1, readingNumber(val(panel.text[0]) * FeetPerMetre, 1));
        }
        break;
    case 2: {
        QString mode = text;
        // Line breaks, tabs and spaces are stripped wherever they appear, not only at the ends.
        mode.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QLatin1Char('\t')).remove(QLatin1Char(' '));
        set(2, mode);
        break;
    }
    case 3:
        if (text.size() == 4)
            set(3, readingNumber(val(text) / 100, 2));
        break;
    // Exactly five characters starting with "M" and ending in "1" give "1". Anything else,
    // including an empty field, gives "0", so this label is always overwritten.
    case 4:
        set(4, text.size() == 5 && text.startsWith(QLatin1Char('M')) && text.endsWith(QLatin1Char('1'))
                   ? QStringLiteral("1") : QStringLiteral("0"));
        break;
    case 5:
        // The second label takes n × 9 / 5 + 32: "x21" gives 69.8, shown as "69.80".
        if (const auto n = taggedNumber(text, 0)) {
            set(5, wholeNumberText(*n));
            set(6, readingNumber(*n * 9 / 5 + 32, 2));
        }
        break;
    case 6:
        if (const auto n = taggedNumber(text, 'A')) {
            // The number is in tenths: "A123" gives 12.3, shown as "12.30", and 12.3 × 3.28084 =
            // 40.35 goes in the second label.
            const double metres = *n / 10;
            set(7, readingNumber(metres, 2));
            set(8, readingNumber(metres * FeetPerMetre, 2));
        }
        break;
    case 7:
    case 8:
        if (const auto n = taggedNumber(text, field == 7 ? 'B' : 'C'))
            set(field + 2, readingNumber(*n / 100, 2));
        break;
    case 9:
    case 10:
        if (const auto n = taggedNumber(text, field == 9 ? 'D' : 'E')) {
            // The second label is the first times 14.7: "D200" shows "200" and "2940".
            const int label = field == 9 ? 11 : 13;
            set(label, readingNumber(*n, 0));
            set(label + 1, readingNumber(*n * PsiPerBar, 0));
        }
        break;
    case 11:
    case 12:
    case 13:
    case 14:
        if (const auto n = taggedNumber(text, char('F' + (field - 11))))
            set(field + 4, readingNumber(*n / 100, 2));
        break;
    case 15:
        if (const auto n = taggedNumber(text, 'J')) {
            set(19, readingNumber(*n, 0));
            set(20, readingNumber(*n * FeetPerMetre, 0));
        }
        break;
    default:
        break;
    }
}

} // namespace

bool isRequestedReading(const QString &received)
{
    return received.contains(QLatin1String("R0000")) && received.contains(QLatin1Char('J'));
}

bool isPushedReading(const QString &received)
{
    return received.contains(QLatin1String("R-001")) && received.contains(QLatin1Char('J'));
}

std::array<int, 2> readingsLabelsOfField(int field)
{
    switch (field) {
    case 1: return {0, 1};
    case 2: return {2, -1};
    case 3: return {3, -1};
    case 4: return {4, -1};
    case 5: return {5, 6};
    case 6: return {7, 8};
    case 7: return {9, -1};
    case 8: return {10, -1};
    case 9: return {11, 12};
    case 10: return {13, 14};
    case 11:
    case 12:
    case 13:
    case 14: return {field + 4, -1};
    case 15: return {19, 20};
    default:
        // Fields 16 to 25 map to labels 21 to 30. Anything outside 1 to 25 has no label.
        if (field >= 16 && field < ReadingsFieldCount)
            return {field + 5, -1};
        return {-1, -1};
    }
}

ReadingsPanel designReadingsPanel(bool metric)
{
    ReadingsPanel panel;
    for (int label = 0; label < ReadingsLabelCount; ++label) {
        panel.text[std::size_t(label)] = label <= 20 ? QStringLiteral("0.00") : QString();
        panel.visible[std::size_t(label)] = label < 30;
    }
    for (int field = 1; field <= 15; ++field) {
        const std::array<int, 2> labels = readingsLabelsOfField(field);
        if (labels[1] >= 0) {
            panel.visible[std::size_t(labels[0])] = metric;
            panel.visible[std::size_t(labels[1])] = !metric;
        }
    }
    return panel;
}

void parseReadings(const QString &received, bool metric, ReadingsPanel &panel)
{
    // The fields, split at every comma up to the 25th.
    std::array<QString, ReadingsFieldCount> fields;
    // Ends as the number of commas seen, capped at 25. A field numbered above it was not in the
    // line.
    int commas = 0;
    for (const QChar c : received) {
        if (c == QLatin1Char(',')) {
            if (++commas == ReadingsFieldCount - 1)
                break;
            continue;
        }
        // Text before the first comma lands in field 0, which the fill loop below never reads.
        fields[std::size_t(commas)] += c;
    }

    for (int field = 1; field < ReadingsFieldCount; ++field) {
        const std::array<int, 2> labels = readingsLabelsOfField(field);
        const auto show = [&panel](int label, bool on) {
            if (label >= 0)
                panel.visible[std::size_t(label)] = on;
        };
        // Example: "R0000,a,b" has two commas, so fields 1 and 2 are filled and fields 3 to 25
        // have their labels hidden.
        if (field > commas) {
            show(labels[0], false);
            show(labels[1], false);
            continue;
        }
        const QString &text = fields[std::size_t(field)];
        if (field >= 16) {
            panel.text[std::size_t(labels[0])] = text;
            show(labels[0], text.size() > 2);
            continue;
        }
        fillField(field, text, panel);
        if (labels[1] >= 0) {
            show(labels[0], metric);
            show(labels[1], !metric);
        } else {
            show(labels[0], true);
        }
    }
}

QString readingNumber(double value, int decimals)
{
    // Rounded on the decimal digits shown, as a person reads them: 15 significant digits first,
    // then halves away from zero.
    const double scale = std::pow(10.0, decimals);
    // Formatting to 15 significant digits removes binary noise before rounding. 1.005 × 100 is
    // stored just under 100.5, prints as 100.5, rounds to 101 and gives "1.01".
    const double decimal = QString::number(value * scale, 'g', 15).toDouble();
    double rounded = std::round(decimal) / scale;
    if (rounded == 0)
        rounded = 0.0;   // no "-0.00"
    return QString::number(rounded, 'f', decimals);
}

} // namespace marlune
