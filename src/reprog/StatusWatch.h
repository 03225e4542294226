#pragma once
// The reprogramming window's status watch without the window: what its controls hold
// (`ReprogScreen`) and the watch's tick over it, in its fixed order of eighteen steps. Later
// steps read what earlier steps of the same tick wrote, so the order is the behaviour. The
// window keeps one screen, runs the tick through a small host (its port, its keys, its boxes)
// and shows the screen afterwards; a test runs the tick with a recording host.

#include "reprog/ReprogKeys.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

namespace marlune {

// The colours the watch paints.
enum class Paint { Face, Green, Yellow, Red, Black };

// Instrument texts the watch looks for.
inline constexpr char ReprogMenuMarker[] = "R, Enter";
inline constexpr char ReprogModeMarker[] = "REPROG MODE";
inline constexpr char ShellChecksumMarker[] = "shell:";
inline constexpr char RecoveryEndMarker[] = "OOOO";
inline constexpr char NoRecoveryMarker[] = "8:f";
inline constexpr char DiveProfileMarker[] = "Profile";
// The reported checksum starts this many characters after "shell:".
inline constexpr int ShellChecksumOffset = 29;
inline constexpr int ShellChecksumDigits = 4;

// The keys the watch presses or paints are those of ReprogKeys.h.
inline constexpr int KeyCount = ReprogKeyCount;

// Auto refresh: every 21st tick presses "Refresh"; "Send to QK" waits from tick 16.
inline constexpr int AutoRefreshEvery = 20;
inline constexpr int AutoRefreshHoldFrom = 16;
// The final-tasks display runs up to this phase; then the checksums decide.
inline constexpr int FinalTasksLastPhase = 60;
inline constexpr int FinalTasksBarMax = 62;
inline constexpr int RecoveryBarMax = 300;
inline constexpr int PhaseCountLimit = 20000;

inline constexpr char TryAgainMessage[] = "Data not the same\r\nTry again?";
inline constexpr char TryAgainTitle[] = "Reprog bad";

// The five lights: port, instrument talking, reprogramming mode, ready to send, programmed.
struct StatusLight {
    Paint colour = Paint::Red;
    QString caption = QStringLiteral("??");
};

// The window's controls and variables the watch reads and writes.
struct ReprogScreen {
    QString text4;                      // everything received since the last clearing
    QString text5;                      // the image to send
    QString text8;                      // port number in use
    QString text13, text14, text15;     // expected, reported, alternative checksums
    Paint text14Back = Paint::Face;
    Paint text7Back = Paint::Face;
    QString sogFile, sogFileShown;
    bool portReady = false;
    bool getDiveMode = false;
    bool userChoseFile = false;
    bool codeSent = false;
    bool noRecovery = false;
    int phase = 0;                      // ReprogPhase
    int refreshTicks = 0;
    bool advanced = false;              // View > Advanced
    bool autoRefresh = false;           // View > Auto refresh
    bool bookUploadChosen = false;

    Paint command2Back = Paint::Yellow;   // "Send to QK"
    bool command2Enabled = false;
    Paint command7Back = Paint::Face;     // "Choose File"
    bool command7Visible = false;
    bool command1Enabled = false;         // "Get Dive"
    bool command3Enabled = false;         // "Store Dive Text"
    bool instructionsVisible = true;      // the panels covering the command panel
    bool text12Enabled = false;
    std::array<Paint, KeyCount> keyBack{};
    std::array<bool, KeyCount> keyEnabled{};
    std::array<StatusLight, 5> lights{};
    bool finalTasksVisible = false;       // "Wait.. Performing final reprogramming tasks.."
    int finalTasksBar = 0;
    bool recoveryVisible = false;         // "System Recovery"
    int recoveryBar = 0;
    int progressBar = 0;
    QString label10;                      // length of Text4

    // The image and its checksums: Text5, SogFile and SogFileShown set to `path`, "Send to QK"
    // yellow, "Choose File" button face, and the checksum lookup run.
    void chooseImage(const QString &path, const QString &listPath);
    // The checksum lookup alone for SogFile: Text13, Text15 and the colour of "Send to QK".
    void loadChecksum(const QString &listPath);
    // "Get Dive", "Send to QK" and keys 0 to 7 enabled, the port counted ready; or not.
    void enableLinkControls();
    void disableLinkControls();
};

// What the watch needs of the window.
class StatusWatchHost {
public:
    virtual ~StatusWatchHost() = default;
    virtual bool portOpen() = 0;
    virtual int portNumber() = 0;
    // Everything the port received since the last read.
    virtual QByteArray readInput() = 0;
    // An instrument key, as its button does it (3 "Refresh", 6 "Enter Reprog Mode").
    virtual void pressKey(int index) = 0;
    // "Data not the same / Try again?": true for Yes.
    virtual bool askTryAgain() = 0;
    // "Send to QK" from the watch (Yes to "Try again?").
    virtual void sendToInstrument() = 0;
    // The recovery display ran its full bar without an answer from the instrument: "Not
    // reprogrammed! Click refresh, and try again.".
    virtual void recoveryGaveUp() = 0;
    // The full path of a default image in the Reprog folder, and the checksum list's path.
    virtual QString imagePath(const QString &name) = 0;
    virtual QString checksumListPath() = 0;
};

// Text14 from the received text: the 4 characters 29 after the first "shell:" (case ignored),
// rewritten as upper-case hexadecimal without leading zeros when they are decimal digits only.
// Nothing when there is no "shell:".
std::optional<QString> reportedChecksum(const QString &text4);

// Whether memories A, B and C all count as programmed: each one's first "Programmed" text
// stands after its first "Erased" text (an absent text counts as position 0).
bool memoriesProgrammed(const QString &text4);

// One tick of the status watch over `screen`.
void runStatusWatch(ReprogScreen &screen, StatusWatchHost &host);

} // namespace marlune
