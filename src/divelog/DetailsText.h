#pragma once
// The texts of the dive details window `rbdetails`: the depth as shown, the dive-note template,
// the picture lines kept in the site note and the S\N normalising. Plain functions, no window.

#include <QString>
#include <QVariant>

#include <optional>

namespace marlune {

// The nine labels a dive without a note starts with, each followed by a blank line, then two
// blanks: 144 characters.
QString diveNoteTemplate();

// What the dive-note box shows for the stored note: the template when the note is Null or empty,
// otherwise the note as stored.
QString diveNoteShown(const QVariant &divenote);

// The maximum depth box and its unit label. "Feet": the stored metres times 3.28084 with two
// decimals and no leading zero below one (45.3 gives "148.62", 0.2 gives ".66"). Otherwise the
// nearest whole metre, halves to the even neighbour ("45", "metres"). A stored text that is not a
// number stays as stored; Null gives an empty box. The unit is always set.
struct DepthShown {
    QString text;
    QString unit;
};
DepthShown maxDepthShown(const QVariant &maxdepth, const QString &displayUnits);

// Picture lines inside the site note: "Imageplz", the slot digit (0 to 2), one blank, the path
// and CR LF. A slot's line is the first occurrence of its key, matched case-sensitively.
QString pictureKey(int slot);
// The path of a slot's picture, or nothing when the slot has no line or its line has no CR LF.
std::optional<QString> picturePath(const QString &sitenote, int slot);
// The site note with the slot's line (when there is one) taken out and a new line for `path`
// appended at the end; the other lines keep their places.
QString withPictureLine(const QString &sitenote, int slot, const QString &path);

// The S\N box's normalising: upper case, then leading and trailing blanks removed.
QString normalisedSerial(const QString &text);

} // namespace marlune
