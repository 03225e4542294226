#include "platform/LogoConverter.h"
#include "platform/Yield.h"

#include <QCoreApplication>
#include <QDir>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace marlune {

namespace {

// The converter's reason: what it printed, its stderr first, as one trimmed text.
QString printedReason(QProcess &process)
{
    const QString err = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    if (!err.isEmpty() && !out.isEmpty())
        return err + QLatin1Char('\n') + out;
    return err.isEmpty() ? out : err;
}

// The converter that stands beside the program; empty when it is not there.
QString converterProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("logoconv"),
                                          {QCoreApplication::applicationDirPath()});
}

} // namespace

bool startLogoConverter(const QString &bitmapPath, qint64 *pid)
{
    const QString converter = converterProgram();
    if (converter.isEmpty())
        return false;
    const QFileInfo bitmap(bitmapPath);
    return QProcess::startDetached(converter, {bitmap.fileName()}, bitmap.absolutePath(), pid);
}

LogoConversion runLogoConverter(const QString &bitmapPath, int timeoutMs)
{
    LogoConversion result;
    const QFileInfo bitmap(bitmapPath);
    const QString title = bitmap.fileName();
    const QDir folder = bitmap.absoluteDir();
    result.outputPath = folder.filePath(title.left(qMax(0, title.size() - 5)) + QStringLiteral("a.bmt"));

    const QString converter = converterProgram();
    if (converter.isEmpty()) {
        result.reason = QStringLiteral("The logo converter logoconv was not found in %1.")
                            .arg(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
        return result;
    }

    QProcess process;
    process.setWorkingDirectory(folder.absolutePath());
    process.start(converter, {title});
    if (!process.waitForStarted()) {
        result.reason = QStringLiteral("The logo converter could not be started: %1").arg(process.errorString());
        return result;
    }
    // Short waits for the converter with the window's events handled between them (a nested
    // event loop would not run once the program has been asked to quit).
    const QDeadlineTimer deadline(timeoutMs);
    bool ended = false;
    while (!ended) {
        yieldEvents();
        ended = process.waitForFinished(int(std::clamp<qint64>(deadline.remainingTime(), 0, 50)))
            || process.state() == QProcess::NotRunning;
        if (!ended && deadline.hasExpired())
            break;
    }
    if (!ended) {
        process.kill();
        process.waitForFinished(1000);
        result.reason = QStringLiteral("The logo converter did not finish within %1 seconds.")
                            .arg(timeoutMs / 1000.0);
        return result;
    }
    // A refused bitmap leaves an older logo file of the same name in place: only a converter that
    // ended well has written the file.
    const bool exitedWell = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    result.ok = exitedWell && QFileInfo::exists(result.outputPath);
    if (!result.ok) {
        result.reason = printedReason(process);
        if (result.reason.isEmpty())
            result.reason = exitedWell ? QStringLiteral("The logo converter wrote no file.")
                                       : QStringLiteral("The logo converter failed (exit code %1).")
                                             .arg(process.exitCode());
    }
    return result;
}

} // namespace marlune
