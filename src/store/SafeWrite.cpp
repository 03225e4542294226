#include "store/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace marlune {

namespace {

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

bool writeFileSafely(const QString &path, const QByteArray &bytes, QString *error)
{
    const QFileInfo target(path);
    // A leading dot and the ".part" ending keep the file out of every "*.txt" listing.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.marlune-XXXXXX.part"));
    if (!temp.open())
        return fail(error, QStringLiteral("Path/File access error: %1 %2").arg(path, temp.errorString()));
    if (temp.write(bytes) != bytes.size() || !temp.flush())
        return fail(error, QStringLiteral("Write error: %1 %2").arg(path, temp.errorString()));
    temp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    temp.close();
    if (std::rename(QFile::encodeName(temp.fileName()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData())
        != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        return fail(error, QStringLiteral("Path/File access error: %1 %2").arg(path, why));
    }
    // Renamed: nothing is left under the temporary name for the guard to remove.
    temp.setAutoRemove(false);
    return true;
}

bool copyFileSafely(const QString &from, const QString &to, QString *error)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("File not found: %1 %2").arg(from, source.errorString()));
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return fail(error, QStringLiteral("Read error: %1 %2").arg(from, source.errorString()));
    return writeFileSafely(to, bytes, error);
}

} // namespace marlune
