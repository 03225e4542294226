// marlune-instrument-sim: the simulated instrument as a program, so that a person can try the
// whole program without an instrument. It links its port into the program folder and runs
// until Ctrl-C, logging every byte either way.

#include "InstrumentSim.h"

#include <algorithm>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <mutex>
#include <utility>

using marlune::sim::InstrumentSim;
using marlune::sim::LogEntry;

namespace {

// The program folder as the program finds it.
QString defaultProgramFolder()
{
    // The order is $MARLUNE_HOME as given, then $XDG_DATA_HOME/marlune, then
    // ~/.local/share/marlune. An empty variable counts as unset.
    const QString home = qEnvironmentVariable("MARLUNE_HOME");
    if (!home.isEmpty())
        return home;
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (!data.isEmpty())
        return QDir(data).filePath(QStringLiteral("marlune"));
    return QDir::home().filePath(QStringLiteral(".local/share/marlune"));
}

// Bytes as readable text: printable ASCII as it is, everything else as an escape.
QByteArray escaped(const QByteArray &bytes)
{
    QByteArray out;
    for (char c : bytes) {
        // The byte is compared unsigned so that bytes of 128 and above fall through to the hex
        // escape and are not taken for negative characters.
        const auto u = quint8(c);
        // Backslash is escaped as well, so a literal "\r" in the data stays distinguishable from a
        // carriage return.
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else if (u == 27)
            out += "\\e";
        else if (u >= 32 && u < 127)
            out += c;
        else
            out += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0');
    }
    return out;
}

// The byte log of the program: chunks that follow each other the same way are one line, so
// that a paced answer does not give a line per byte. A line is written when the direction
// changes and, from the main thread, every 200 ms.
class LogLines {
public:
    explicit LogLines(FILE *file)
        : m_file(file)
    {
    }

    void add(const LogEntry &e)
    {
        // add is called from the instrument's log sink and flush is called from the main loop. The
        // mutex keeps the pending line whole between them.
        std::lock_guard lock(m_mutex);
        // When the direction changes, the pending line goes out first, so a line never mixes bytes
        // from both sides.
        if (m_have && e.direction != m_direction)
            writeLocked();
        if (!m_have) {
            m_have = true;
            m_direction = e.direction;
            // A line carries the time of its first chunk. Later chunks in the same direction only
            // add bytes.
            m_msecs = e.msecs;
        }
        m_bytes += e.bytes;
    }

    void flush()
    {
        std::lock_guard lock(m_mutex);
        writeLocked();
    }

private:
    void writeLocked()
    {
        // Nothing is pending after an earlier write, so flushing from the main loop every 200 ms
        // writes nothing while the line is quiet.
        if (!m_have)
            return;
        const bool in = m_direction == LogEntry::Direction::FromProgram;
        // The milliseconds are printed as seconds in a ten-wide field: 1234 ms prints as "
        // 1.234".
        std::fprintf(m_file, "%10.3f %s %s\n", double(m_msecs) / 1000.0,
                     in ? "program    >" : "instrument <", escaped(m_bytes).constData());
        // Each line is flushed at once, so the log can be followed live even when it goes to a
        // file.
        std::fflush(m_file);
        m_have = false;
        m_bytes.clear();
    }

    std::mutex m_mutex;
    FILE *m_file;
    bool m_have = false;
    LogEntry::Direction m_direction = LogEntry::Direction::FromProgram;
    qint64 m_msecs = 0;
    QByteArray m_bytes;
};

// 1106 bytes, the length that the --image-bytes help calls eight records.
constexpr int DefaultImageBytes = 2 + 138 * 8;
constexpr int MinImageBytes = 3;
// Enough to try the window with: at 9600 baud such an image takes some nine minutes to send.
constexpr int MaxImageBytes = 500000;

// The checksum list's text with the line for `name` set to `checksum`: any line for the same
// name (case ignored, as the window looks it up) goes, the new one comes last.
QByteArray listWithLine(const QByteArray &list, const QString &name, quint16 checksum)
{
    // The key lowercases the name but keeps the separator of two blanks, "chksum=" and a blank,
    // which is the layout of the line written below.
    const QByteArray key = name.toLatin1().toLower() + "  chksum= ";
    QByteArray out;
    QList<QByteArray> lines = list.split('\n');
    // A list ending in a line break splits with an empty last element. Dropping it avoids writing
    // a blank line. Empty or missing list text also comes down to no lines here.
    if (lines.last().isEmpty())
        lines.removeLast();
    for (const QByteArray &line : lines) {
        // Kept lines get back only the '\n' that split removed, so a line that ended in CR LF
        // still does.
        if (!line.toLower().startsWith(key))
            out += line + '\n';
    }
    // The checksum is written as four uppercase hex digits: 0x3a gives "003A".
    return out + name.toLatin1() + "  chksum= "
        + QByteArray::number(checksum, 16).toUpper().rightJustified(4, '0') + "\r\n";
}

// Writes Reprog/NAME and its line in Reprog/chklst.txt under the program folder `home`. The
// name is a plain file name ending in ".sog" (or ".SOG"), as the reprogramming window sends only
// such a file as an image. 0, or the exit status and the reason in `error`.
int makeImageFiles(const QString &home, const QString &name, int bytes, QString *error)
{
    const bool sog = name.endsWith(QLatin1String(".sog")) || name.endsWith(QLatin1String(".SOG"));
    // The name must end in ".sog" or ".SOG" (a mixed case such as ".Sog" is refused), must be more
    // than the bare extension, and must contain no '/'. Comparing the Latin-1 and UTF-8 forms
    // admits only ASCII characters.
    if (!sog || name.size() <= 4 || name.contains(QLatin1Char('/')) || name.toLatin1() != name.toUtf8()) {
        *error = QStringLiteral("--make-image takes a plain file name ending in .sog, not \"%1\"").arg(name);
        // Exit status 2 marks a wrong argument. Status 1, below, marks a file or folder that could
        // not be made, read or written.
        return 2;
    }
    const QString folder = QDir(home).filePath(QStringLiteral("Reprog"));
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot make the folder %1").arg(folder);
        return 1;
    }
    const QByteArray image = InstrumentSim::makeImage(bytes);
    const quint16 checksum = InstrumentSim::trailerChecksum(image);
    const QString imagePath = QDir(folder).filePath(name);
    const QString listPath = QDir(folder).filePath(QStringLiteral("chklst.txt"));
    QByteArray list;
    QFile oldList(listPath);
    // Without an old list, the new list holds only this image's line.
    if (oldList.exists()) {
        if (!oldList.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1").arg(listPath);
            return 1;
        }
        list = oldList.readAll();
    }
    // The image is written before its list line. QSaveFile's commit replaces each file only once
    // all of its content has been written.
    for (const auto &[path, content] : {std::pair{imagePath, image},
                                        std::pair{listPath, listWithLine(list, name, checksum)}}) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
            *error = QStringLiteral("cannot write %1").arg(path);
            return 1;
        }
    }
    QTextStream(stdout) << "marlune-instrument-sim: wrote " << imagePath << " (" << bytes
                        << " bytes, checksum " << QString::number(checksum, 16).toUpper().rightJustified(4, QLatin1Char('0'))
                        << ") and its line in " << listPath << "\n";
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("marlune-instrument-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulated QK instrument in PC Link mode on a pseudo-terminal, linked as ports/comN in "
        "the program folder. Runs until Ctrl-C."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port number N (link ports/comN)."), QStringLiteral("N"));
    const QCommandLineOption homeOption(QStringLiteral("home"), QStringLiteral("Program folder (default: $MARLUNE_HOME, else $XDG_DATA_HOME/marlune, else ~/.local/share/marlune)."), QStringLiteral("DIR"));
    const QCommandLineOption divesOption(QStringLiteral("dives"), QStringLiteral("Dive text files or folders of them; more may follow as arguments (default: the dives shipped with the simulator)."), QStringLiteral("DIR-or-file"));
    const QCommandLineOption presenceOption(QStringLiteral("presence"), QStringLiteral("Period of the presence marker in ms (0: none; default 300)."), QStringLiteral("MS"), QStringLiteral("300"));
    const QCommandLineOption pacedOption(QStringLiteral("paced"), QStringLiteral("Send at the line rate of 9600 baud (960 bytes/s)."));
    const QCommandLineOption delayOption(QStringLiteral("delay"), QStringLiteral("Answer this many ms late."), QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption silentOption(QStringLiteral("silent"), QStringLiteral("Send nothing and answer nothing."));
    const QCommandLineOption cutOption(QStringLiteral("cut"), QStringLiteral("Every answer breaks off after this many bytes."), QStringLiteral("BYTES"));
    const QCommandLineOption cutDiveOption(QStringLiteral("cut-dive"), QStringLiteral("Dive N's reply alone breaks off halfway (at --cut bytes when given)."), QStringLiteral("N"));
    const QCommandLineOption noiseOption(QStringLiteral("noise"), QStringLiteral("Send line noise in place of the presence marker."));
    const QCommandLineOption reprogOption(QStringLiteral("reprogramming"), QStringLiteral("Start in the reprogramming state, sending eleven \"o\" (lower) or nine \"O\" (upper)."), QStringLiteral("lower|upper"));
    const QCommandLineOption faultOption(QStringLiteral("firmware-fault"), QStringLiteral("What goes wrong with a firmware image: wrong-count, no-count, silent, wrong-checksum, late-count or recovery."), QStringLiteral("FAULT"));
    const QCommandLineOption paceOption(QStringLiteral("final-pace"), QStringLiteral("Milliseconds between the final tasks' reports after an image (default 1000)."), QStringLiteral("MS"), QStringLiteral("1000"));
    const QCommandLineOption logOption(QStringLiteral("log"), QStringLiteral("Write the byte log to FILE instead of stderr."), QStringLiteral("FILE"));
    const QCommandLineOption pushOption(QStringLiteral("push-readings"), QStringLiteral("Send the live readings unasked (\"R-001\" ...) every MS ms."), QStringLiteral("MS"));
    const QCommandLineOption makeImageOption(QStringLiteral("make-image"), QStringLiteral("Write a firmware image NAME (ending in .sog) into the program folder's Reprog, with its line in Reprog/chklst.txt, and end."), QStringLiteral("NAME"));
    const QCommandLineOption imageBytesOption(QStringLiteral("image-bytes"), QStringLiteral("Length of the image --make-image writes (default 1106, eight records)."), QStringLiteral("N"), QString::number(DefaultImageBytes));
    parser.addOptions({portOption, homeOption, divesOption, presenceOption, pacedOption, delayOption,
                       silentOption, cutOption, cutDiveOption, noiseOption, reprogOption, faultOption,
                       paceOption, logOption, pushOption, makeImageOption, imageBytesOption});
    parser.addPositionalArgument(QStringLiteral("dives"), QStringLiteral("Further dive text files or folders."), QStringLiteral("[DIR-or-file...]"));
    parser.process(app);

    QTextStream err(stderr);
    if (parser.isSet(makeImageOption)) {
        // --make-image is handled apart from the simulation: it needs no --port and ends as soon
        // as the files are written.
        const QString home = parser.isSet(homeOption) ? parser.value(homeOption) : defaultProgramFolder();
        bool ok = false;
        const int bytes = parser.value(imageBytesOption).toInt(&ok);
        // The length is checked here, before any folder is made.
        if (!ok || bytes < MinImageBytes || bytes > MaxImageBytes) {
            err << "marlune-instrument-sim: --image-bytes takes a length from " << MinImageBytes << " to "
                << MaxImageBytes << "\n";
            return 2;
        }
        QString error;
        const QString name = parser.value(makeImageOption);
        const int status = makeImageFiles(home, name, bytes, &error);
        if (status != 0) {
            err << "marlune-instrument-sim: " << error << "\n";
            return status;
        }
        return 0;
    }
    if (!parser.isSet(portOption)) {
        err << "marlune-instrument-sim: --port N is required (N = 1 to 16)\n";
        return 2;
    }
    QString portError;
    // The port number and its error message both come from InstrumentSim::portFromText. A failure
    // ends the program with status 2, like the other argument errors.
    const std::optional<int> portNumber = InstrumentSim::portFromText(parser.value(portOption), &portError);
    if (!portNumber) {
        err << "marlune-instrument-sim: " << portError << "\n";
        return 2;
    }
    const int port = *portNumber;
    const QString home = parser.isSet(homeOption) ? parser.value(homeOption) : defaultProgramFolder();

    // Dives named with --dives come first, then positional arguments. The built-in folder is used
    // only when neither gives any path.
    QStringList divePaths = parser.values(divesOption) + parser.positionalArguments();
    if (divePaths.isEmpty())
        divePaths << QStringLiteral(MARLUNE_SIM_DIVES_DIR);

    InstrumentSim sim;
    QString error;
    // The dives are loaded before the cut options are read, because --cut-dive is checked against
    // the number of dives.
    if (!sim.setDives(divePaths, &error)) {
        err << "marlune-instrument-sim: " << error << "\n";
        return 1;
    }
    // These values go through toInt without a check: text that is not a number gives 0, which for
    // --presence means no marker at all.
    sim.setPresenceInterval(parser.value(presenceOption).toInt());
    sim.setReplyDelay(parser.value(delayOption).toInt());
    sim.setSilent(parser.isSet(silentOption));
    sim.setNoise(parser.isSet(noiseOption));
    // -1 stands for no --cut. A cut of 0 bytes is allowed.
    int cutBytes = -1;
    if (parser.isSet(cutOption)) {
        bool ok = false;
        cutBytes = parser.value(cutOption).toInt(&ok);
        if (!ok || cutBytes < 0) {
            err << "marlune-instrument-sim: --cut takes a number of bytes, 0 or more\n";
            return 2;
        }
    }
    if (parser.isSet(cutDiveOption)) {
        bool ok = false;
        const int dive = parser.value(cutDiveOption).toInt(&ok);
        if (!ok || dive < 1 || dive > sim.dives().size()) {
            err << "marlune-instrument-sim: --cut-dive takes a dive number from 1 to "
                << sim.dives().size() << "\n";
            return 2;
        }
        // Without --cut, the chosen dive breaks off at half its reply: a 1000-byte reply stops
        // after 500 bytes. Dive numbers count from 1.
        sim.setCutDive(dive, cutBytes >= 0 ? cutBytes : int(sim.dives().at(dive - 1).reply.size() / 2));
    } else if (cutBytes >= 0) {
        sim.setCutAfter(cutBytes);
    }
    if (parser.isSet(pacedOption))
        sim.setLineRate(InstrumentSim::LineRate9600);
    if (parser.isSet(reprogOption)) {
        const QString kind = parser.value(reprogOption);
        if (kind != QLatin1String("lower") && kind != QLatin1String("upper")) {
            err << "marlune-instrument-sim: --reprogramming takes lower or upper\n";
            return 2;
        }
        sim.enterReprogramming(kind == QLatin1String("upper") ? InstrumentSim::BootMarker::Upper
                                                             : InstrumentSim::BootMarker::Lower);
    }

    int pushMsecs = 0;
    if (parser.isSet(pushOption)) {
        bool ok = false;
        pushMsecs = parser.value(pushOption).toInt(&ok);
        // The main loop wakes every 200 ms, so a shorter period could not be kept.
        if (!ok || pushMsecs < 200) {
            err << "marlune-instrument-sim: --push-readings takes a period of 200 ms or more\n";
            return 2;
        }
    }
    if (parser.isSet(faultOption)) {
        const QString fault = parser.value(faultOption);
        using Fault = InstrumentSim::FirmwareFault;
        const QList<QPair<QString, Fault>> faults = {
            {QStringLiteral("wrong-count"), Fault::WrongCount}, {QStringLiteral("no-count"), Fault::NoCount},
            {QStringLiteral("silent"), Fault::SilentMidTransfer},
            {QStringLiteral("wrong-checksum"), Fault::WrongChecksum}, {QStringLiteral("late-count"), Fault::LateCount},
            {QStringLiteral("recovery"), Fault::Recovery}};
        // The first entry whose name equals the argument exactly is chosen. Names are
        // case-sensitive.
        auto found = std::find_if(faults.begin(), faults.end(), [&](const auto &f) { return f.first == fault; });
        if (found == faults.end()) {
            err << "marlune-instrument-sim: --firmware-fault takes wrong-count, no-count, silent, wrong-checksum, late-count or recovery\n";
            return 2;
        }
        sim.setFirmwareFault(found->second);
    }
    sim.setFinalTaskPace(parser.value(paceOption).toInt());

    FILE *logFile = stderr;
    if (parser.isSet(logOption)) {
        // The log file is opened for appending, so the logs of several runs pile up in one file.
        logFile = std::fopen(QFile::encodeName(parser.value(logOption)).constData(), "a");
        if (!logFile) {
            err << "marlune-instrument-sim: cannot write " << parser.value(logOption) << "\n";
            return 1;
        }
    }
    LogLines logLines(logFile);
    sim.setLogSink([&logLines](const LogEntry &e) { logLines.add(e); });

    // Ctrl-C and termination are waited for below; the instrument's thread must not take them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // The mask is set before start, so threads made by the simulator inherit it. These signals
    // then reach only the sigtimedwait below and never interrupt the instrument's thread.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    if (!sim.start(home, port, &error)) {
        err << "marlune-instrument-sim: " << error << "\n";
        return 1;
    }
    err << "marlune-instrument-sim: " << sim.dives().size() << " dive(s); port " << port << " is "
        << sim.linkPath() << " -> " << sim.devicePath() << "\n";
    err << "marlune-instrument-sim: Ctrl-C ends it\n";
    err.flush();

    const timespec period {0, 200 * 1000 * 1000};
    QElapsedTimer sincePush;
    sincePush.start();
    // sigtimedwait returns below zero on the 200 ms timeout or on an interruption. It returns the
    // signal number once Ctrl-C, SIGTERM or SIGHUP arrives, and that ends the loop.
    while (sigtimedwait(&stopSignals, nullptr, &period) < 0) {
        if (pushMsecs > 0 && sincePush.elapsed() >= pushMsecs) {
            sim.pushReadings();
            sincePush.restart();
        }
        // This timed flush writes out a pending line that no change of direction has ended yet.
        logLines.flush();
    }
    // The simulator is stopped before the last flush, so bytes logged during shutdown are still
    // written.
    sim.stop();
    logLines.flush();
    if (logFile != stderr)
        std::fclose(logFile);
    return 0;
}
