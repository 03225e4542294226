/*
 * Decodes a picture from the bytes readSmallFile returns; any other read outcome yields a null
 * pixmap.
 */
#include "platform/Pictures.h"

#include "platform/PlainFiles.h"

namespace marlune {

QPixmap pictureFile(const QString &path)
{
    QPixmap picture;
    QByteArray bytes;
    if (readSmallFile(path, PictureFileMaxBytes, &bytes, true) == SmallFileRead::Read)
        picture.loadFromData(bytes);
    return picture;
}

} // namespace marlune
