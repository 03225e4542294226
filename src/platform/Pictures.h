#pragma once
// Pictures the program shows from files: those of its folder under fixed names (the dashboard's,
// the tips window's, the link window's) and those the user chose for a dive.

#include <QPixmap>
#include <QString>

namespace marlune {

// The picture in the file `path`: read only when it is a regular file (a link to one counts) of
// at most PictureFileMaxBytes (a larger one would not decode within Qt's default limit of 256 MB
// for a picture anyway), never waiting on what else stands under the name (a FIFO, a link to a
// device). A null pixmap, as for a missing file, otherwise or when it holds no picture.
inline constexpr qint64 PictureFileMaxBytes = 256 * 1024 * 1024;
QPixmap pictureFile(const QString &path);

} // namespace marlune
