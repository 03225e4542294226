#pragma once
// The logo converter (tools/logoconv), started from the program's own folder: waited for while
// the event loop keeps running, or started and left to itself.

#include <QString>

namespace marlune {

struct LogoConversion {
    bool ok = false;          // the output file exists after the converter ended
    QString outputPath;       // where the converter writes (argument less its last 5 chars + "a.bmt")
    QString reason;           // the converter's own reason (its stderr/stdout) when !ok
};

// Starts the converter that stands beside the program with the bitmap's file name (no folder) as
// its one argument, in the bitmap's folder, as an argument list (never a shell), and waits for it
// at most timeoutMs while the event loop keeps running.
LogoConversion runLogoConverter(const QString &bitmapPath, int timeoutMs = 10000);

// Starts the converter the same way and returns at once, without waiting for it or looking at its
// outcome. False when it could not be started; `pid`, when given, receives its process id.
bool startLogoConverter(const QString &bitmapPath, qint64 *pid = nullptr);

} // namespace marlune
