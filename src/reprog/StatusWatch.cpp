#include "reprog/StatusWatch.h"

#include "reprog/SogChecksum.h"

#include <algorithm>

namespace marlune {

namespace {

// Whether the reported checksum agrees with the expected or the alternative one, as numbers.
bool checksumsAgree(const ReprogScreen &s)
{
    return compareChecksums(s.text14, s.text13, s.text15) == ChecksumVerdict::Agree;
}

// The position of `what` in `text` counted from 1, 0 when absent.
qsizetype positionOf(const QString &text, const QString &what)
{
    return text.indexOf(what) + 1;
}

} // namespace

void ReprogScreen::chooseImage(const QString &path, const QString &listPath)
{
    text5 = path;
    sogFile = path;
    sogFileShown = path;
    command2Back = Paint::Yellow;
    command7Back = Paint::Face;
    loadChecksum(listPath);
}

void ReprogScreen::loadChecksum(const QString &listPath)
{
    const SogChecksum found = loadSogChecksum(sogFile, listPath);
    text13 = found.expected;
    text15 = found.alternative;
    command2Back = found.listed ? Paint::Green : Paint::Yellow;
}

void ReprogScreen::enableLinkControls()
{
    portReady = true;
    getDiveMode = false;
    command1Enabled = true;
    command2Enabled = true;
    for (int i = 0; i < KeyRestart; ++i)
        keyEnabled[i] = true;
}

void ReprogScreen::disableLinkControls()
{
    portReady = false;
    getDiveMode = false;
    command1Enabled = false;
    command2Enabled = false;
    for (int i = 0; i < KeyRestart; ++i)
        keyEnabled[i] = false;
}

std::optional<QString> reportedChecksum(const QString &text4)
{
    const qsizetype shell = text4.indexOf(QLatin1String(ShellChecksumMarker), 0, Qt::CaseInsensitive);
    if (shell < 0)
        return std::nullopt;
    QString reported = text4.mid(shell + ShellChecksumOffset, ShellChecksumDigits);
    bool decimal = !reported.isEmpty();
    for (const QChar c : reported)
        decimal = decimal && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (decimal)
        reported = QString::number(reported.toUInt(nullptr, 16), 16).toUpper();
    return reported;
}

bool memoriesProgrammed(const QString &text4)
{
    for (const char memory : {'A', 'B', 'C'}) {
        const QString name = QStringLiteral("MEMORY %1 ").arg(QLatin1Char(memory));
        if (positionOf(text4, name + QStringLiteral("Programmed")) <= positionOf(text4, name + QStringLiteral("Erased")))
            return false;
    }
    return true;
}

void runStatusWatch(ReprogScreen &s, StatusWatchHost &host)
{
    // The default image while the file box is empty.
    if (s.text5.isEmpty())
        s.chooseImage(host.imagePath(QString::fromLatin1(DefaultImageRb)), host.checksumListPath());

    // Layout: the instruction panels cover the command panel unless Advanced is checked.
    s.instructionsVisible = !s.advanced;
    s.command7Visible = s.advanced;

    // A dive asked for with "Get Dive": captured for "Store Dive Text".
    if (host.portOpen() && s.getDiveMode) {
        s.command3Enabled = s.text4.contains(QLatin1String(DiveProfileMarker));
        s.text4 += QString::fromLatin1(host.readInput());
    }

    // The keys: held while the instrument shows its menu or the port is not ready.
    if (s.text4.contains(QLatin1String(ReprogMenuMarker)) || !s.portReady) {
        s.keyBack[KeyEnterReprog] = Paint::Yellow;
        for (const int key : {0, 1, 2, 4, 7})
            s.keyEnabled[key] = false;
        s.command2Enabled = false;
        s.command7Back = Paint::Face;
    } else {
        if (s.keyBack[KeyEnterReprog] == Paint::Yellow) {
            s.keyBack[KeyEnterReprog] = Paint::Face;
            s.command7Back = s.text5.size() < 4 ? Paint::Green : Paint::Face;
        }
        for (const int key : {0, 1, 2, 3, 4, 5, 7})
            s.keyEnabled[key] = true;
        s.command2Enabled = s.text4.contains(QLatin1String(ReprogModeMarker))
            && s.refreshTicks < AutoRefreshHoldFrom;
    }

    // What the instrument said.
    if (host.portOpen() && s.portReady)
        s.text4 += QString::fromLatin1(host.readInput());

    // Port in use, the file box, the book index.
    if (host.portNumber() > 0)
        s.text8 = QString::number(host.portNumber());
    if (!s.sogFileShown.isEmpty())
        s.text5 = s.sogFileShown;
    s.text12Enabled = s.bookUploadChosen;
    if (s.text5.isEmpty())
        s.command2Enabled = false;

    // Light 4, programmed state.
    s.lights[4] = {Paint::Red, QStringLiteral("QK Not Programmed")};
    s.keyBack[KeyRestart] = Paint::Face;
    if (memoriesProgrammed(s.text4)) {
        if (s.portReady) {
            s.keyEnabled[KeyRestart] = true;
            if (checksumsAgree(s) && s.codeSent) {
                s.lights[4] = {Paint::Green, QStringLiteral("OK to Restart")};
                s.keyBack[KeyRestart] = Paint::Green;
            } else {
                s.lights[4] = {Paint::Yellow, QStringLiteral("Not sent new code")};
                s.keyBack[KeyRestart] = Paint::Yellow;
            }
        } else {
            s.keyEnabled[KeyRestart] = false;
            s.lights[4] = {Paint::Red, QStringLiteral("QK Not Programmed")};
        }
    } else {
        s.keyEnabled[KeyRestart] = false;
    }

    // Light 0, port.
    if (s.portReady) {
        s.lights[0] = {Paint::Green, QStringLiteral("OK")};
        s.text7Back = Paint::Face;
    } else {
        s.lights[0] = {Paint::Red, QStringLiteral("??")};
        s.text7Back = Paint::Yellow;
        s.keyBack[KeyEnterReprog] = Paint::Face;
        s.command7Back = Paint::Face;
        s.command2Back = Paint::Face;
    }

    // Light 1, the instrument talking.
    if (s.text4.size() > 20) {
        s.lights[1] = {Paint::Green, QStringLiteral("OK")};
        if (s.keyBack[KeyRefresh] != Paint::Face) {
            s.keyBack[KeyRefresh] = Paint::Face;
            s.keyBack[KeyEnterReprog] = Paint::Yellow;
        }
    } else {
        s.lights[1] = {Paint::Red, QStringLiteral("??")};
        if (s.text7Back != Paint::Yellow)
            s.keyBack[KeyRefresh] = Paint::Yellow;
    }

    // Light 2, reprogramming mode.
    if (s.text4.contains(QLatin1String(ReprogMenuMarker)) || s.text4.size() < 50 || !s.portReady)
        s.lights[2] = {Paint::Red, QStringLiteral("??")};
    else
        s.lights[2] = {Paint::Green, QStringLiteral("OK")};

    // Light 3, ready to send.
    if (s.command2Enabled)
        s.lights[3] = {Paint::Green, QStringLiteral("Ready to Send")};
    else
        s.lights[3] = {Paint::Red, s.text5.size() < 5 ? QStringLiteral("Choose File") : QStringLiteral("QK not Ready")};

    // The checksum the instrument reports, compared as a number; nothing to compare with
    // leaves it neutral.
    if (const auto reported = reportedChecksum(s.text4)) {
        s.text14 = *reported;
        switch (compareChecksums(s.text14, s.text13, s.text15)) {
        case ChecksumVerdict::Agree:
            s.text14Back = Paint::Green;
            break;
        case ChecksumVerdict::Neutral:
            s.text14Back = Paint::Face;
            break;
        case ChecksumVerdict::Disagree:
            s.text14Back = Paint::Red;
            s.lights[4] = {Paint::Red, QStringLiteral("QK Not same Check sum as chosen file")};
            break;
        }
    }

    // Automatic refresh, only with the port ready.
    if (s.autoRefresh && s.portReady) {
        s.refreshTicks += 1;
        if (s.refreshTicks > AutoRefreshEvery) {
            s.refreshTicks = 0;
            host.pressKey(KeyRefresh);
        }
    }

    // The window repaints after the tick, drawing the lamps from the lights.

    // Automatic entry into reprogramming mode, only with the port ready.
    if (s.portReady && s.lights[1].colour == Paint::Green && !s.userChoseFile
        && s.lights[2].colour == Paint::Red) {
        host.pressKey(KeyEnterReprog);
        s.text5.clear();
        s.sogFileShown.clear();
    }

    // The length of Text4.
    s.label10 = QString::number(s.text4.size());

    // Automatic image choice from what the instrument says it is.
    if (s.lights[2].colour == Paint::Green && !s.userChoseFile && (s.text5.isEmpty() || !s.advanced)) {
        QString name;
        if (s.text4.contains(QLatin1String("rb"), Qt::CaseInsensitive))
            name = QString::fromLatin1(DefaultImageRb);
        else if (s.text4.contains(QLatin1String("qk"), Qt::CaseInsensitive))
            name = QString::fromLatin1(DefaultImageQk);
        if (!name.isEmpty()) {
            s.chooseImage(host.imagePath(name), host.checksumListPath());
            s.progressBar = 0;
        }
    }

    // Final tasks and recovery.
    s.finalTasksVisible = false;
    if (s.phase <= 0)
        return;
    if (s.phase >= 2 && s.phase <= PhaseCountLimit)
        s.phase += 1;
    if (s.phase <= FinalTasksLastPhase) {
        if (!s.advanced) {
            s.finalTasksVisible = true;
            s.finalTasksBar = s.phase;
        }
        if (s.text4.contains(QLatin1String(NoRecoveryMarker)))
            s.noRecovery = true;
        return;
    }
    if (checksumsAgree(s)) {
        // The final tasks are over and the instrument runs the new code: a quiet end.
        s.phase = FinalTasksLastPhase + 1;
        s.recoveryVisible = false;
        return;
    }
    if (!s.noRecovery) {
        s.recoveryVisible = true;
        s.recoveryBar = std::min(s.recoveryBar + 1, RecoveryBarMax);
    }
    if (s.text4.contains(QLatin1String(RecoveryEndMarker))) {
        s.recoveryVisible = false;
        s.recoveryBar = 0;
        if (host.askTryAgain())
            host.sendToInstrument();
        else
            s.phase = 0;
    } else if (s.recoveryVisible && s.recoveryBar >= RecoveryBarMax) {
        // The bar is full and the instrument never said "OOOO": the display ends rather than
        // wait for ever, and the user is told.
        s.recoveryVisible = false;
        s.recoveryBar = 0;
        s.phase = 0;
        host.recoveryGaveUp();
    }
}

} // namespace marlune
