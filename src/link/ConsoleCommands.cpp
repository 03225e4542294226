/*
 * Holds the console's table of commands and the helpers that build the bytes sent on the link:
 * looking up a row, padding a value, joining a command line, preparing an upload body, reading the
 * book's skip count, framing a setup record and checking a logo file name. The link window's
 * ConfigureCommand copies a row into its boxes, and the send reads those boxes back and passes
 * them to these helpers. None of the functions keeps state.
 */
#include "link/ConsoleCommands.h"

#include "platform/Helpers.h"

#include <cmath>

namespace marlune {

namespace {

using V = ConsoleCommand::Value;

// "B*@ ", thirty "C", CR LF: 36 characters.
constexpr char kUserIdSuffix[] = "B*@ CCCCCCCCCCCCCCCCCCCCCCCCCCCCCC\r\n";
// The User ID row's suffix must stay exactly 36 characters, so a change to the literal fails the
// build instead of altering what is sent.
static_assert(sizeof kUserIdSuffix - 1 == 36);

// Rows are looked up by their first field, not their position, so index 7 has no row and
// consoleCommand(7) returns null. Quit's limit of -1 leaves the window's typed-length limit as it
// was.
const ConsoleCommand kCommands[] = {
    {0, "Logo Upload", "L", "l", "", 1, V::Empty, "", nullptr, 0, "", true},
    {1, "Interval Get", "R", "", "", 1, V::Empty, "", "r", 3, " secs", false},
    {2, "Interval Send", "S", "s", "", 3, V::Interval, "F\r\n", "+^+", 5, " secs", false},
    {3, "Dive Summary", "M", "", "", 1, V::Empty, "", nullptr, 0, "", false},
    {4, "Summary Last", "C", "", "", 1, V::Empty, "", nullptr, 0, "", false},
    {5, "Setup", "G", "g", "", 1, V::Empty, "", nullptr, 0, "", true},
    {6, "Book Upload", "B", "b", "", 1, V::Empty, "", nullptr, 0, "", true},
    {8, "User ID", "A", "a", "^", 32, V::PersonalDetails, kUserIdSuffix, nullptr, 0, "", false},
    {9, "Other", "", "", "", 100, V::OtherText, "", nullptr, 0, "", false},
    {10, "Quit", "Q", "", "", -1, V::Empty, "", nullptr, 0, "", false},
    {11, "Status", "J", "", "", 1, V::Empty, "", "R", 3, " secs", false},
};

} // namespace

// Linear search by the row's own index. An index with no row, negative or too large, returns
// nullptr, and callers skip that option.
const ConsoleCommand *consoleCommand(int index)
{
    for (const ConsoleCommand &c : kCommands) {
        if (c.index == index)
            return &c;
    }
    return nullptr;
}

// Pads only and never shortens: ("12", 5) gives "12   ", and a value longer than the limit comes
// back unchanged.
QString padRight(const QString &value, int limit)
{
    QString out = value;
    while (out.size() < limit)
        out += QLatin1Char(' ');
    return out;
}

// ("5", 3) gives "005". A value longer than the limit is returned as it is.
QString padLeftZeros(const QString &value, int limit)
{
    QString out = value;
    while (out.size() < limit)
        out.prepend(QLatin1Char('0'));
    return out;
}

QByteArray commandLine(const QString &letter, const QString &prefix, const QString &value,
                       const QString &suffix)
{
    return (letter + prefix + value + suffix).toLatin1();
}

// Esc is appended before the skip, so the skip counts from the start of body plus Esc. Book
// example: body "a;b*" with skip 1 gives ":b:" followed by Esc. When not a book, every byte passes
// unchanged.
QByteArray bodyCharacters(const QString &body, bool book, int skip)
{
    const QByteArray all = body.toLatin1() + Esc;
    QByteArray out;
    out.reserve(all.size());
    for (qsizetype i = 0; i < all.size(); ++i) {
        char c = all.at(i);
        if (book) {
            if (i < skip)
                continue;
            if (c == ';' || c == '*')
                c = ':';
        }
        out += c;
    }
    return out;
}

// Values above 1e9 are capped so the int conversion cannot overflow. "1e12" gives 1000000000 and
// "7" gives 7.
int bookSkipCount(const QString &text)
{
    // Only a whole number counts: "2.5", "abc" and "-3" skip nothing rather than a guess.
    if (!isNumeric(text))
        return 0;
    const double v = val(text);
    if (!std::isfinite(v) || v < 0 || v != std::floor(v))
        return 0;
    return v > 1e9 ? 1000000000 : int(v);
}

// The record "X" becomes "G   X", then Esc, then CR LF.
QByteArray setupFrame(const QString &record)
{
    return "G   " + record.toLatin1() + Esc + "\r\n";
}

bool logoFileNameAccepted(const QString &fileBox)
{
    const qsizetype slash = qMax(fileBox.lastIndexOf(QLatin1Char('\\')),
                                 fileBox.lastIndexOf(QLatin1Char('/')));
    const QString name = fileBox.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The name after the last slash of either kind is used. A name with no dot is compared whole,
    // so "C:\\logo\\pic.bmt" and "bmt" both pass, and "pic.txt" does not.
    const QString extension = dot < 0 ? name : name.mid(dot + 1);
    return extension.toUpper() == QLatin1String("BMT");
}

} // namespace marlune
