#pragma once
// The simulated instrument: a pseudo-terminal whose far side is linked as
// <program folder>/ports/comN, and a thread that answers on it as the instrument does in its
// PC Link mode (and idles in its reprogramming state).
//
// The instrument runs on its own thread, so a program in the same process that blocks in a
// wait for the port still gets its answers. start() and stop() belong to the owner's thread;
// every other public function may be called from any thread.

#include "SimDive.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace marlune::sim {

struct LogEntry {
    enum class Direction { FromProgram, ToProgram };
    Direction direction;
    qint64 msecs;      // since start()
    QByteArray bytes;
};

class InstrumentSim {
public:
    enum class State {
        PcLink,         // presence markers while idle; answers the link's commands
        Off,            // out of PC Link mode ("Q"): sends nothing, answers nothing
        Reprogramming,  // boot markers while idle
    };
    enum class BootMarker { Lower, Upper };   // eleven "o" or nine "O"
    enum class Upload { Logo, Book, Setup, PersonalDetails };
    // Where the reprogramming state's exchange stands: boot markers until the program talks, the
    // boot menu, reprogramming mode, taking an image, awaiting the verdict after it, the final
    // tasks, programmed.
    enum class BootStage { Markers, Menu, ReprogMode, Image, AfterImage, FinalTasks, Programmed };
    // What goes wrong with a firmware image: a count too small, no count at all, silence half way
    // through the image, a reported checksum that is not the image's, a count only late (from the
    // sixth "&" after the image on), or the recovery: the new code fails its check, the
    // instrument does its reprogramming again and gives up with "OOOO".
    enum class FirmwareFault { None, WrongCount, NoCount, SilentMidTransfer, WrongChecksum, LateCount, Recovery };
    // An image stops arriving after this long without a byte (by default; see setImageEndGap).
    static constexpr int ImageEndGapMsecs = 600;
    // SilentMidTransfer goes quiet after this many bytes of the image (by default).
    static constexpr int SilentAfterImageBytes = 2000;
    // LateCount answers from this "&" after the image on.
    static constexpr int LateCountLead = 6;
    // The recovery's reports come this many times further apart than the final tasks' reports.
    static constexpr int RecoveryPaceFactor = 5;
    // A restart after "Q" (programmed) ends once the line has been quiet this long.
    static constexpr int RestartQuietMsecs = 2000;

    // Line rate of 9600 baud with 8 data bits, no parity and 1 stop bit: 960 bytes a second.
    static constexpr int LineRate9600 = 960;

    InstrumentSim();
    ~InstrumentSim();
    InstrumentSim(const InstrumentSim &) = delete;
    InstrumentSim &operator=(const InstrumentSim &) = delete;

    // The dives the instrument holds, from dive text files and folders of them; dive 1 is the
    // first. Replaces the dives held before.
    bool setDives(const QStringList &filesOrFolders, QString *error = nullptr);
    QList<SimDive> dives() const;

    // The port numbers the program uses.
    static constexpr int FirstPort = 1;
    static constexpr int LastPort = 16;
    // A port number typed for the simulator: a whole number from 1 to 16. Anything else gives
    // nothing and, in `error`, the reason.
    static std::optional<int> portFromText(const QString &text, QString *error = nullptr);

    // Opens the pseudo-terminal, links its far side as <programFolder>/ports/com<port> (the
    // ports folder is created when missing; an old link of that name is replaced) and starts
    // the instrument's thread. A port number outside 1 to 16 is refused.
    bool start(const QString &programFolder, int port, QString *error = nullptr);
    // Stops the thread, closes the pseudo-terminal and removes the link; the ports folder too
    // when start() made it and nothing else is in it now, since a ports folder hides the
    // machine's real serial ports from the program.
    void stop();
    bool isRunning() const;
    QString devicePath() const;
    QString linkPath() const;

    // Period of the idle marker (presence or boot markers); 0 sends none by itself.
    void setPresenceInterval(int msecs);
    // The idle markers pause at least this long after an answer (default 1000 ms), so that
    // none lands in what the link takes as the answer.
    void setQuietAfterAnswer(int msecs);
    // Sends one idle marker now, when the instrument is idle (nothing being sent or taken in).
    void sendPresence();

    void setState(State state);
    State state() const;
    void enterReprogramming(BootMarker marker = BootMarker::Lower);

    // The firmware exchange of the reprogramming state.
    void setFirmwareFault(FirmwareFault fault);
    // Time between the final tasks' reports after an accepted image (default 1000 ms).
    void setFinalTaskPace(int msecs);
    // The gap without a byte that ends an image (default ImageEndGapMsecs), and the image bytes
    // after which SilentMidTransfer goes quiet (default SilentAfterImageBytes): a test with a
    // small image and short waits sets both smaller.
    void setImageEndGap(int msecs);
    void setSilentAfterImageBytes(int bytes);
    BootStage bootStage() const;
    // The last image taken, as the program's blocks carried it (without a lead "&" in front of
    // a "*"), the count reported for it (the sum of every byte from its first "&" to its end),
    // and the checksum in its trailer (its last two bytes, high byte first).
    QByteArray firmwareImage() const;
    quint32 firmwareCount() const;
    quint16 firmwareChecksum() const;
    // The image that the program's blocks carry: its first byte, then blocks of 129 bytes of
    // which the last goes out whole, its rest repeating the block before (zeros after the first
    // block). The image ends at the last byte of that block that differs from the byte under it
    // in the block before; an image whose last byte equals that byte cannot be told from a
    // shorter one, and is read as the shorter.
    static QByteArray imageInBlocks(const QByteArray &blocks);
    // An image of `length` bytes (3 or more) as the reprogramming window takes it: "*", data,
    // and a checksum in its last two bytes that imageInBlocks reads back.
    static QByteArray makeImage(int length);
    // An image's checksum: its last two bytes, high byte first (0 for an image shorter than 2).
    static quint16 trailerChecksum(const QByteArray &image);
    // The line the instrument reports its count in, and its report of the new code's checksum.
    static QByteArray countLine(quint32 count);
    static QByteArray shellLine(quint16 checksum);

    // Recording interval in seconds (1 to 240), read with "R" and set with "S".
    void setInterval(int seconds);
    int interval() const;
    // The settings record sent for "N" and "H" (226 characters, closing ESC included), and
    // replaced by a settings upload.
    void setSettingsRecord(const QByteArray &record);
    QByteArray settingsRecord() const;
    static QByteArray defaultSettingsRecord();
    // Text in front of the settings record that names the instrument type ("QK3" by default).
    void setProductText(const QByteArray &text);

    // Sends the live readings unasked ("R-001" ...). The instrument keeps announcing itself
    // between its reports: the reading waits for the next presence marker and follows it a
    // moment later, so that the link still finds the marker, read on its own, between readings
    // however often they are pushed. Pushed again before it went out, it goes out once. Without
    // presence markers it goes out at once.
    void pushReadings();

    // Faults.
    void setSilent(bool silent);            // no markers, no answers
    void setReplyDelay(int msecs);          // every answer starts this much later
    void setCutAfter(int bytes);            // every answer ends after this many bytes; -1: whole
    void setCutDive(int dive, int bytes);   // dive `dive`'s reply alone ends after `bytes`; dive 0: none
    void setNoise(bool noise);              // line noise in place of the presence marker
    void sendNoise(int bytes);              // that many bytes of line noise now
    void setLineRate(int bytesPerSecond);   // pace everything sent; 0: unpaced

    // The barrier: whether the instrument has read all that was written to it so far and sent
    // all it had queued (answers due later included). A test waits for it, with the event loop
    // running, in place of a fixed sleep.
    bool settled() const;
    // Bytes taken off the line since the instrument was made; the log's clearing leaves it.
    // Bytes written to the line can take a moment to reach the instrument's side, so a barrier
    // compares this with what was written.
    qint64 bytesTaken() const;
    // Bytes sent on the line since the instrument was made; the log's clearing leaves it. They
    // can take a moment to reach the program's side, so a test that needs them all there
    // compares this with what the program received.
    qint64 bytesSent() const;
    // Bytes on the program's side of the line that nobody has read yet.
    int unreadByProgram() const;

    // What the instrument saw and did.
    QList<LogEntry> log() const;
    QByteArray receivedBytes() const;
    QByteArray sentBytes() const;
    QList<QByteArray> commands() const;     // each command taken, as written ("M", "D0", "S005F")
    QByteArray upload(Upload kind) const;   // the body last taken (without its ESC)
    void clearLog();
    // CPU time the instrument's own thread has used, in seconds (0 when it does not run), so
    // that a program sharing its process can leave it out of its own figures.
    double threadCpuSeconds() const;

    // Called on the instrument's thread for every chunk either way (for a program's log).
    void setLogSink(std::function<void(const LogEntry &)> sink);

private:
    using Clock = std::chrono::steady_clock;
    enum class Mode { Idle, DiveNumber, IntervalValue, Body, DetailsLine };
    struct Outgoing {
        QByteArray data;
        Clock::time_point due;
        bool marker;    // an idle marker (presence, boot markers, noise), not an answer
        bool started = false;
    };

    void run();
    void wake();
    void take(char byte, Clock::time_point now);
    void takeIdle(char byte, Clock::time_point now);
    void takeReprogramming(char byte, Clock::time_point now);
    void finishImage();
    void startFinalTasks(Clock::time_point now);
    QByteArray bootStatus() const;
    void answerAt(const QByteArray &bytes, Clock::time_point due);
    void answer(const QByteArray &bytes, Clock::time_point now);
    void queueMarker(Clock::time_point now);
    QByteArray idleMarker();
    QByteArray noiseBytes(int count);
    QByteArray readingsLine(const char *marker) const;
    QByteArray intervalReply() const;
    void endBody(Clock::time_point now);
    void writeDue(Clock::time_point now, std::vector<LogEntry> *forSink);
    int msecsUntilNextWork(Clock::time_point now) const;
    bool unreadMarkerWaiting() const;
    void record(LogEntry::Direction direction, const QByteArray &bytes, Clock::time_point now,
                std::vector<LogEntry> *forSink);

    mutable std::mutex m_mutex;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_reading{false};
    std::atomic<qint64> m_bytesTaken{0};   // bytes taken off the line and not yet answered
    std::atomic<qint64> m_bytesSent{0};
    int m_master = -1;
    int m_spare = -1;   // a handle on the far side, so the program may close and reopen it
    int m_wakeFd = -1;
    QString m_devicePath;
    QString m_linkPath;
    QString m_madePortsDir;   // the ports folder start() made, if it did
    Clock::time_point m_started;

    QList<SimDive> m_dives;
    QByteArray m_listReply;
    QByteArray m_backupReply;
    QByteArray m_settingsRecord;
    QByteArray m_productText = "QK3";
    int m_interval = 10;

    State m_state = State::PcLink;
    BootMarker m_bootMarker = BootMarker::Lower;
    BootStage m_boot = BootStage::Markers;
    FirmwareFault m_firmwareFault = FirmwareFault::None;
    int m_finalTaskPace = 1000;
    int m_imageEndGap = ImageEndGapMsecs;
    int m_silentAfterImageBytes = SilentAfterImageBytes;
    QByteArray m_image;                 // everything from the image's first "&" on
    Clock::time_point m_imageLastByte;
    QByteArray m_firmwareImage;
    quint32 m_firmwareCount = 0;
    quint16 m_firmwareChecksum = 0;
    int m_leadsAfterImage = 0;
    std::optional<Clock::time_point> m_restartAt;   // back in PC Link mode then, while restarting
    Mode m_mode = Mode::Idle;
    Upload m_bodyKind = Upload::Logo;
    QByteArray m_collected;
    Clock::time_point m_modeDeadline;

    int m_presenceInterval = 300;
    bool m_readingHeld = false;                        // a pushed reading waits for the marker
    std::optional<Clock::time_point> m_readingAt;      // it follows the marker just sent then
    int m_quietAfterAnswer = 1000;
    Clock::time_point m_nextMarker;
    qint64 m_markerBytesUnanswered = 0;   // marker bytes sent since the last answer
    bool m_silent = false;
    int m_replyDelay = 0;
    int m_cutAfter = -1;
    int m_cutDive = 0;
    int m_cutDiveAfter = 0;
    bool m_noise = false;
    quint32 m_noiseSeed = 0x2545F491u;
    int m_lineRate = 0;
    Clock::time_point m_nextByteAt;
    bool m_outputBlocked = false;
    std::deque<Outgoing> m_out;

    QList<LogEntry> m_log;
    QList<QByteArray> m_commands;
    QByteArray m_uploads[4];
    std::function<void(const LogEntry &)> m_sink;
};

} // namespace marlune::sim
