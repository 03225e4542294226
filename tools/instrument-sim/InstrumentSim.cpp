#include "InstrumentSim.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace marlune::sim {

namespace {

constexpr char kEsc = 27;
// A command's parameters or body that stop arriving for this long are dropped.
constexpr std::chrono::milliseconds kBodyTimeout(5000);
// No body the link sends comes near this; more is taken as garbage.
constexpr int kMaxBody = 1 << 20;
constexpr int kNoiseBurst = 8;
// A pushed reading follows its presence marker by this much: longer than the link's gathering
// time, so that the link reads the marker on its own, as text that arrived.
constexpr std::chrono::milliseconds kReadingAfterMarker(150);

QByteArray buildDefaultRecord()
{
    QByteArray record;
    for (int gas = 0; gas < 10; ++gas) {
        record += char('A' + gas);
        record += "079 000 0400 ";
        record += (gas == 1 || gas == 5) ? "1 " : "0 ";
    }
    record += "K0150051510 L1 M3 N2 O1 P130 Q0 R0 S1 T080 U004 V030 W000 X1 Y1 Z";
    record += kEsc;
    return record;
}

// Readings fields 1 to 24: depth, set-point text, PPO2, mark, temperature, filter, batteries,
// cylinder pressures, cells, set point, ceiling, then the alarm texts.
const char *const kReadingsFields[] = {
    "0128", "SP1", "0130", "M0001", "T025", "A030", "B650", "C640", "D200", "E190", "F128",
    "G130", "H129", "I130", "J12", "OK", "", "", "", "", "", "", "", "",
};

} // namespace

InstrumentSim::InstrumentSim()
    : m_settingsRecord(buildDefaultRecord())
{
    m_listReply = diveListReply(m_dives);
    m_backupReply = backupReply(m_dives);
}

InstrumentSim::~InstrumentSim()
{
    stop();
}

QByteArray InstrumentSim::defaultSettingsRecord()
{
    return buildDefaultRecord();
}

bool InstrumentSim::setDives(const QStringList &filesOrFolders, QString *error)
{
    QList<SimDive> dives;
    if (!readDives(filesOrFolders, &dives, error))
        return false;
    std::lock_guard lock(m_mutex);
    m_dives = dives;
    m_listReply = diveListReply(m_dives);
    m_backupReply = backupReply(m_dives);
    return true;
}

QList<SimDive> InstrumentSim::dives() const
{
    std::lock_guard lock(m_mutex);
    return m_dives;
}

std::optional<int> InstrumentSim::portFromText(const QString &text, QString *error)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    if (ok && port >= FirstPort && port <= LastPort)
        return port;
    if (error) {
        *error = QStringLiteral("the port number must be a whole number from %1 to %2, not \"%3\"")
                     .arg(FirstPort).arg(LastPort).arg(text);
    }
    return std::nullopt;
}

bool InstrumentSim::start(const QString &programFolder, int port, QString *error)
{
    auto fail = [&](const QString &what) {
        if (error)
            *error = what;
        stop();
        return false;
    };
    if (isRunning())
        return fail(QStringLiteral("the instrument is running already"));
    if (port < FirstPort || port > LastPort)
        return fail(QStringLiteral("port number %1 is not one of %2 to %3").arg(port).arg(FirstPort).arg(LastPort));

    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        return fail(QStringLiteral("cannot open a pseudo-terminal: %1").arg(strerror(errno)));
    char name[128];
    if (::ptsname_r(m_master, name, sizeof name) != 0)
        return fail(QStringLiteral("cannot name the pseudo-terminal: %1").arg(strerror(errno)));
    m_devicePath = QString::fromLocal8Bit(name);
    m_spare = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (m_spare < 0)
        return fail(QStringLiteral("cannot open %1: %2").arg(m_devicePath, strerror(errno)));
    // Raw: no echo, no line editing, no translation of CR or LF either way.
    termios tio {};
    if (::tcgetattr(m_spare, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetspeed(&tio, B9600);
        ::tcsetattr(m_spare, TCSANOW, &tio);
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);

    const QString portsDir = QDir(programFolder).filePath(QStringLiteral("ports"));
    const bool hadPortsDir = QFileInfo(portsDir).isDir();
    if (!QDir().mkpath(portsDir))
        return fail(QStringLiteral("cannot create %1").arg(portsDir));
    if (!hadPortsDir)
        m_madePortsDir = portsDir;
    const QString link = QDir(portsDir).filePath(QStringLiteral("com%1").arg(port));
    const QFileInfo old(link);
    if (old.isSymLink() || old.exists()) {
        if (!old.isSymLink() || !QFile::remove(link))
            return fail(QStringLiteral("%1 is in the way").arg(link));
    }
    if (::symlink(name, QFile::encodeName(link).constData()) != 0)
        return fail(QStringLiteral("cannot link %1: %2").arg(link, strerror(errno)));
    m_linkPath = link;

    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wakeFd < 0)
        return fail(QStringLiteral("cannot create an event descriptor: %1").arg(strerror(errno)));

    {
        std::lock_guard lock(m_mutex);
        m_started = Clock::now();
        m_nextMarker = m_started;
        m_nextByteAt = m_started;
        m_mode = Mode::Idle;
        m_out.clear();
        m_markerBytesUnanswered = 0;
    }
    m_stopping = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void InstrumentSim::stop()
{
    if (m_thread.joinable()) {
        m_stopping = true;
        wake();
        m_thread.join();
    }
    if (!m_linkPath.isEmpty()) {
        // Only our own link: another instrument may have taken the name since.
        if (QFileInfo(m_linkPath).symLinkTarget() == m_devicePath)
            QFile::remove(m_linkPath);
        m_linkPath.clear();
    }
    if (!m_madePortsDir.isEmpty()) {
        // rmdir leaves a folder that still holds anything.
        QDir().rmdir(m_madePortsDir);
        m_madePortsDir.clear();
    }
    for (int *fd : {&m_wakeFd, &m_spare, &m_master}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    m_devicePath.clear();
}

bool InstrumentSim::isRunning() const
{
    return m_thread.joinable();
}

QString InstrumentSim::devicePath() const
{
    return m_devicePath;
}

QString InstrumentSim::linkPath() const
{
    return m_linkPath;
}

void InstrumentSim::setPresenceInterval(int msecs)
{
    std::lock_guard lock(m_mutex);
    m_presenceInterval = qMax(0, msecs);
    m_nextMarker = Clock::now() + std::chrono::milliseconds(m_presenceInterval);
    wake();
}

void InstrumentSim::setQuietAfterAnswer(int msecs)
{
    std::lock_guard lock(m_mutex);
    m_quietAfterAnswer = qMax(0, msecs);
}

void InstrumentSim::sendPresence()
{
    std::lock_guard lock(m_mutex);
    if (!m_silent && m_state != State::Off && m_out.empty() && m_mode == Mode::Idle)
        queueMarker(Clock::now());
    wake();
}

void InstrumentSim::setState(State state)
{
    std::lock_guard lock(m_mutex);
    m_state = state;
    m_boot = BootStage::Markers;
    m_restartAt.reset();
    m_mode = Mode::Idle;
    m_collected.clear();
    m_nextMarker = Clock::now();
    wake();
}

InstrumentSim::State InstrumentSim::state() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

void InstrumentSim::enterReprogramming(BootMarker marker)
{
    {
        std::lock_guard lock(m_mutex);
        m_bootMarker = marker;
    }
    setState(State::Reprogramming);
}

void InstrumentSim::setInterval(int seconds)
{
    std::lock_guard lock(m_mutex);
    m_interval = seconds;
}

int InstrumentSim::interval() const
{
    std::lock_guard lock(m_mutex);
    return m_interval;
}

void InstrumentSim::setSettingsRecord(const QByteArray &record)
{
    std::lock_guard lock(m_mutex);
    m_settingsRecord = record;
}

QByteArray InstrumentSim::settingsRecord() const
{
    std::lock_guard lock(m_mutex);
    return m_settingsRecord;
}

void InstrumentSim::setProductText(const QByteArray &text)
{
    std::lock_guard lock(m_mutex);
    m_productText = text;
}

void InstrumentSim::pushReadings()
{
    std::lock_guard lock(m_mutex);
    if (m_state == State::PcLink) {
        if (m_presenceInterval == 0 || m_silent)
            answer(readingsLine("R-001"), Clock::now());
        else if (!m_readingAt)
            m_readingHeld = true;
    }
    wake();
}

void InstrumentSim::setSilent(bool silent)
{
    std::lock_guard lock(m_mutex);
    m_silent = silent;
    wake();
}

void InstrumentSim::setReplyDelay(int msecs)
{
    std::lock_guard lock(m_mutex);
    m_replyDelay = qMax(0, msecs);
}

void InstrumentSim::setCutAfter(int bytes)
{
    std::lock_guard lock(m_mutex);
    m_cutAfter = bytes;
}

void InstrumentSim::setCutDive(int dive, int bytes)
{
    std::lock_guard lock(m_mutex);
    m_cutDive = dive;
    m_cutDiveAfter = qMax(0, bytes);
}

void InstrumentSim::setNoise(bool noise)
{
    std::lock_guard lock(m_mutex);
    m_noise = noise;
}

void InstrumentSim::sendNoise(int bytes)
{
    std::lock_guard lock(m_mutex);
    const QByteArray noise = noiseBytes(bytes);
    if (!noise.isEmpty())
        m_out.push_back({noise, Clock::now(), true});
    wake();
}

void InstrumentSim::setLineRate(int bytesPerSecond)
{
    std::lock_guard lock(m_mutex);
    m_lineRate = qMax(0, bytesPerSecond);
}

QList<LogEntry> InstrumentSim::log() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

QByteArray InstrumentSim::receivedBytes() const
{
    std::lock_guard lock(m_mutex);
    QByteArray bytes;
    for (const LogEntry &e : m_log) {
        if (e.direction == LogEntry::Direction::FromProgram)
            bytes += e.bytes;
    }
    return bytes;
}

QByteArray InstrumentSim::sentBytes() const
{
    std::lock_guard lock(m_mutex);
    QByteArray bytes;
    for (const LogEntry &e : m_log) {
        if (e.direction == LogEntry::Direction::ToProgram)
            bytes += e.bytes;
    }
    return bytes;
}

QList<QByteArray> InstrumentSim::commands() const
{
    std::lock_guard lock(m_mutex);
    return m_commands;
}

QByteArray InstrumentSim::upload(Upload kind) const
{
    std::lock_guard lock(m_mutex);
    return m_uploads[int(kind)];
}

void InstrumentSim::clearLog()
{
    std::lock_guard lock(m_mutex);
    m_log.clear();
    m_commands.clear();
}

double InstrumentSim::threadCpuSeconds() const
{
    if (!m_thread.joinable())
        return 0;
    clockid_t clock {};
    // const_cast: the handle is only read.
    if (pthread_getcpuclockid(const_cast<std::thread &>(m_thread).native_handle(), &clock) != 0)
        return 0;
    timespec t {};
    if (clock_gettime(clock, &t) != 0)
        return 0;
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void InstrumentSim::setLogSink(std::function<void(const LogEntry &)> sink)
{
    std::lock_guard lock(m_mutex);
    m_sink = std::move(sink);
}

void InstrumentSim::wake()
{
    if (m_wakeFd >= 0) {
        const quint64 one = 1;
        [[maybe_unused]] ssize_t n = ::write(m_wakeFd, &one, sizeof one);
    }
}

// The instrument's thread: reads what the program writes, answers it, sends the idle markers
// and paces the output.
void InstrumentSim::run()
{
    char buffer[4096];
    while (!m_stopping) {
        std::vector<LogEntry> forSink;
        int timeout;
        bool waitForRoom;
        {
            std::lock_guard lock(m_mutex);
            const Clock::time_point now = Clock::now();
            if (m_state == State::Reprogramming && m_boot == BootStage::Image
                && now >= m_imageLastByte + std::chrono::milliseconds(m_imageEndGap))
                finishImage();
            if (m_restartAt && now >= *m_restartAt) {
                m_restartAt.reset();
                m_state = State::PcLink;
                m_boot = BootStage::Markers;
                m_nextMarker = now;
            }
            if (m_mode != Mode::Idle && now >= m_modeDeadline) {
                m_mode = Mode::Idle;
                m_collected.clear();
            }
            if (m_presenceInterval > 0 && now >= m_nextMarker && m_out.empty()
                && m_mode == Mode::Idle && !m_silent && m_state != State::Off) {
                // An unread marker is not repeated: nobody listens, and a serial line would
                // not keep what nobody reads either.
                if (!unreadMarkerWaiting())
                    queueMarker(now);
                m_nextMarker = now + std::chrono::milliseconds(m_presenceInterval);
            }
            if (m_readingAt && now >= *m_readingAt) {
                m_readingAt.reset();
                if (m_state == State::PcLink && m_out.empty() && m_mode == Mode::Idle)
                    answer(readingsLine("R-001"), now);
                else if (m_state == State::PcLink)
                    m_readingHeld = true;   // the line is busy: after the next marker
            }
            writeDue(now, &forSink);
            timeout = msecsUntilNextWork(now);
            waitForRoom = m_outputBlocked;
        }
        if (!forSink.empty()) {
            std::function<void(const LogEntry &)> sink;
            {
                std::lock_guard lock(m_mutex);
                sink = m_sink;
            }
            if (sink) {
                for (const LogEntry &e : forSink)
                    sink(e);
            }
            forSink.clear();
        }

        pollfd fds[2] = {
            {m_master, short(POLLIN | (waitForRoom ? POLLOUT : 0)), 0},
            {m_wakeFd, POLLIN, 0},
        };
        const int ready = ::poll(fds, 2, timeout);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        if (fds[1].revents & POLLIN) {
            quint64 count;
            [[maybe_unused]] ssize_t n = ::read(m_wakeFd, &count, sizeof count);
        }
        if (fds[0].revents & POLLOUT) {
            std::lock_guard lock(m_mutex);
            m_outputBlocked = false;
        }
        if (fds[0].revents & POLLIN) {
            // Set before the read, cleared once the bytes are taken and answered, so that the
            // barrier never sees bytes that are neither on the line nor answered.
            m_reading = true;
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0) {
                std::function<void(const LogEntry &)> sink;
                {
                    std::lock_guard lock(m_mutex);
                    const Clock::time_point now = Clock::now();
                    const QByteArray bytes(buffer, int(n));
                    record(LogEntry::Direction::FromProgram, bytes, now, &forSink);
                    m_bytesTaken += n;
                    for (char c : bytes)
                        take(c, now);
                    sink = m_sink;
                }
                if (sink) {
                    for (const LogEntry &e : forSink)
                        sink(e);
                }
            }
            m_reading = false;
        }
    }
}

bool InstrumentSim::settled() const
{
    if (m_master < 0)
        return true;
    // In this order: what the program wrote is off the line, then taken, then answered and
    // sent. The program writes on the caller's thread, so nothing new comes meanwhile.
    int unread = 0;
    if (::ioctl(m_master, FIONREAD, &unread) != 0 || unread > 0)
        return false;
    if (m_reading)
        return false;
    std::lock_guard lock(m_mutex);
    return m_out.empty();
}

qint64 InstrumentSim::bytesTaken() const
{
    return m_bytesTaken;
}

qint64 InstrumentSim::bytesSent() const
{
    return m_bytesSent;
}

int InstrumentSim::unreadByProgram() const
{
    int waiting = 0;
    if (m_spare < 0 || ::ioctl(m_spare, FIONREAD, &waiting) != 0)
        return 0;
    return waiting;
}

void InstrumentSim::record(LogEntry::Direction direction, const QByteArray &bytes,
                           Clock::time_point now, std::vector<LogEntry> *forSink)
{
    const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_started).count();
    // Consecutive chunks the same way are one entry; the sink still sees each chunk.
    if (!m_log.isEmpty() && m_log.last().direction == direction && m_log.last().msecs == ms)
        m_log.last().bytes += bytes;
    else
        m_log.append({direction, ms, bytes});
    forSink->push_back({direction, ms, bytes});
}

bool InstrumentSim::unreadMarkerWaiting() const
{
    int waiting = 0;
    if (::ioctl(m_spare, FIONREAD, &waiting) != 0)
        return false;
    return waiting > 0 && waiting <= m_markerBytesUnanswered;
}

QByteArray InstrumentSim::idleMarker()
{
    if (m_state == State::Reprogramming && m_boot != BootStage::Markers)
        return QByteArray();
    if (m_state == State::Reprogramming)
        return m_bootMarker == BootMarker::Lower ? QByteArray(11, 'o') : QByteArray(9, 'O');
    if (m_noise)
        return noiseBytes(kNoiseBurst);
    return "PPP";
}

QByteArray InstrumentSim::noiseBytes(int count)
{
    QByteArray noise;
    for (int i = 0; i < count; ++i) {
        // xorshift32; high bytes only, so that noise never forms a marker or a reply.
        m_noiseSeed ^= m_noiseSeed << 13;
        m_noiseSeed ^= m_noiseSeed >> 17;
        m_noiseSeed ^= m_noiseSeed << 5;
        noise += char(0x80 | (m_noiseSeed & 0x7f));
    }
    return noise;
}

void InstrumentSim::queueMarker(Clock::time_point now)
{
    const QByteArray marker = idleMarker();
    if (marker.isEmpty())
        return;
    m_out.push_back({marker, now, true});
    if (m_readingHeld && m_state == State::PcLink) {
        m_readingHeld = false;
        m_readingAt = now + kReadingAfterMarker;
    }
}

void InstrumentSim::answer(const QByteArray &bytes, Clock::time_point now)
{
    // A reading about to follow its marker waits for the next one: after an answer the marker
    // pauses, and the reading would otherwise come on the answer's heels.
    if (m_readingAt) {
        m_readingAt.reset();
        m_readingHeld = true;
    }
    if (m_silent)
        return;
    QByteArray data = bytes;
    if (m_cutAfter >= 0)
        data.truncate(m_cutAfter);
    if (data.isEmpty())
        return;
    Clock::time_point due = now + std::chrono::milliseconds(m_replyDelay);
    if (!m_out.empty() && m_out.back().due > due)
        due = m_out.back().due;
    m_out.push_back({data, due, false});
}

void InstrumentSim::writeDue(Clock::time_point now, std::vector<LogEntry> *forSink)
{
    using std::chrono::nanoseconds;
    while (!m_out.empty() && !m_outputBlocked) {
        Outgoing &front = m_out.front();
        if (front.due > now)
            break;
        qsizetype count = front.data.size();
        if (m_lineRate > 0) {
            const nanoseconds perByte(1000000000LL / m_lineRate);
            // The line was idle until this chunk was due; within a backlog it keeps its pace.
            if (!front.started)
                m_nextByteAt = std::max(m_nextByteAt, front.due);
            if (m_nextByteAt > now)
                break;
            count = qMin<qsizetype>(count, 1 + (now - m_nextByteAt) / perByte);
        }
        front.started = true;
        const ssize_t n = ::write(m_master, front.data.constData(), size_t(count));
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                m_outputBlocked = true;
            break;
        }
        if (n == 0)
            break;
        if (m_lineRate > 0)
            m_nextByteAt += nanoseconds(1000000000LL / m_lineRate) * n;
        m_bytesSent += n;
        record(LogEntry::Direction::ToProgram, front.data.left(n), now, forSink);
        if (front.marker)
            m_markerBytesUnanswered += n;
        else
            m_markerBytesUnanswered = 0;
        const bool wasAnswer = !front.marker;
        front.data.remove(0, n);
        if (front.data.isEmpty()) {
            m_out.pop_front();
            // The idle markers come back a while after the last answer, so that what the
            // link takes as the answer ends with it.
            if (wasAnswer && m_out.empty())
                m_nextMarker = now + std::chrono::milliseconds(qMax(m_presenceInterval, m_quietAfterAnswer));
        }
    }
}

int InstrumentSim::msecsUntilNextWork(Clock::time_point now) const
{
    using std::chrono::milliseconds;
    Clock::time_point next = now + milliseconds(1000);
    if (!m_out.empty() && !m_outputBlocked) {
        Clock::time_point due = m_out.front().due;
        if (m_lineRate > 0 && m_nextByteAt > due)
            due = m_nextByteAt;
        next = std::min(next, due);
    }
    if (m_presenceInterval > 0 && m_out.empty() && m_mode == Mode::Idle && !m_silent
        && m_state != State::Off)
        next = std::min(next, m_nextMarker);
    if (m_mode != Mode::Idle)
        next = std::min(next, m_modeDeadline);
    if (m_state == State::Reprogramming && m_boot == BootStage::Image)
        next = std::min(next, m_imageLastByte + milliseconds(m_imageEndGap));
    if (m_restartAt)
        next = std::min(next, *m_restartAt);
    if (m_readingAt)
        next = std::min(next, *m_readingAt);
    if (next <= now)
        return 0;
    // Round up, so that the loop does not wake a moment early and spin.
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(next - now).count();
    return int((us + 999) / 1000);
}

// One byte from the program.
void InstrumentSim::take(char byte, Clock::time_point now)
{
    if (m_restartAt) {
        // Restarting: the byte is lost, and the restart goes on until the line is quiet.
        m_restartAt = now + std::chrono::milliseconds(RestartQuietMsecs);
        return;
    }
    if (m_silent || m_state == State::Off)
        return;
    if (m_state == State::Reprogramming) {
        takeReprogramming(byte, now);
        return;
    }
    switch (m_mode) {
    case Mode::Idle:
        takeIdle(byte, now);
        return;
    case Mode::DiveNumber: {
        m_mode = Mode::Idle;
        m_commands << QByteArray("D") + byte;
        if (byte == 'y') {
            answer(m_backupReply, now);
            return;
        }
        const int dive = int(quint8(byte)) - 47;
        if (dive >= 1 && dive <= m_dives.size() && dive == m_cutDive)
            answer(m_dives.at(dive - 1).reply.left(m_cutDiveAfter), now);
        else if (dive >= 1 && dive <= m_dives.size())
            answer(m_dives.at(dive - 1).reply, now);
        else
            answer("PPPPPPPP", now);   // no such dive: back to idle at once
        return;
    }
    case Mode::IntervalValue:
        m_modeDeadline = now + kBodyTimeout;
        if (byte != 'F') {
            m_collected += byte;
            return;
        }
        m_mode = Mode::Idle;
        m_commands << "S" + m_collected + "F";
        {
            bool ok = false;
            const int seconds = m_collected.trimmed().toInt(&ok);
            if (ok && seconds >= 1 && seconds <= 240)
                m_interval = seconds;
        }
        m_collected.clear();
        answer("+^+" + QByteArray::number(m_interval).rightJustified(5, '0'), now);
        return;
    case Mode::Body:
        m_modeDeadline = now + kBodyTimeout;
        if (byte == kEsc) {
            endBody(now);
            return;
        }
        m_collected += byte;
        if (m_collected.size() > kMaxBody) {
            m_mode = Mode::Idle;
            m_collected.clear();
        }
        return;
    case Mode::DetailsLine:
        m_modeDeadline = now + kBodyTimeout;
        if (byte != '\n') {
            m_collected += byte;
            if (m_collected.size() > kMaxBody) {
                m_mode = Mode::Idle;
                m_collected.clear();
            }
            return;
        }
        m_mode = Mode::Idle;
        if (m_collected.endsWith('\r'))
            m_collected.chop(1);
        m_uploads[int(Upload::PersonalDetails)] = m_collected;
        m_collected.clear();
        answer("+++", now);
        return;
    }
}

// The reprogramming exchange. "1" shows the boot menu (which asks for "R"), then, in
// reprogramming mode, the status with the memories; "&" starts an image, which ends when no byte
// came for a while; every "&" after it gets the count (the sum of every byte from the image's
// first "&" on); "y" accepts the image and starts the final tasks (the memories erased and
// programmed one by one, then the shell's report of the new code's checksum); "n" rejects it;
// "Q" once programmed restarts into PC Link mode.
void InstrumentSim::takeReprogramming(char byte, Clock::time_point now)
{
    switch (m_boot) {
    case BootStage::Markers:
    case BootStage::Menu:
        m_boot = BootStage::Menu;
        if (byte == '1')
            answer("\r\nQK3 boot loader\r\nR, Enter reprog mode\r\n1, Status\r\n", now);
        else if (byte == 'R')
            m_boot = BootStage::ReprogMode;
        return;
    case BootStage::ReprogMode:
        if (byte == '1') {
            answer(bootStatus(), now);
        } else if (byte == '&') {
            m_boot = BootStage::Image;
            m_image = QByteArray(1, byte);
            m_imageLastByte = now;
            m_leadsAfterImage = 0;
            m_commands << "image";
        }
        return;
    case BootStage::Image:
        m_image += byte;
        m_imageLastByte = now;
        if (m_firmwareFault == FirmwareFault::SilentMidTransfer && m_image.size() >= m_silentAfterImageBytes)
            m_silent = true;
        return;
    case BootStage::AfterImage:
        if (byte == '&') {
            m_leadsAfterImage += 1;
            switch (m_firmwareFault) {
            case FirmwareFault::NoCount:
            case FirmwareFault::SilentMidTransfer:
                break;
            case FirmwareFault::WrongCount:
                answer(countLine(0x30), now);
                break;
            case FirmwareFault::LateCount:
                if (m_leadsAfterImage >= LateCountLead)
                    answer(countLine(m_firmwareCount), now);
                break;
            case FirmwareFault::None:
            case FirmwareFault::WrongChecksum:
            case FirmwareFault::Recovery:
                answer(countLine(m_firmwareCount), now);
                break;
            }
        } else if (byte == 'y') {
            m_commands << "y";
            startFinalTasks(now);
        } else if (byte == 'n') {
            m_commands << "n";
            m_boot = BootStage::ReprogMode;
        }
        return;
    case BootStage::FinalTasks:
    case BootStage::Programmed:
        if (byte == '1') {
            answer(bootStatus(), now);
        } else if (byte == 'Q' && m_boot == BootStage::Programmed) {
            m_commands << "Q";
            // Restarts with the new code, silent, and comes up in PC Link mode once the line
            // has been quiet for a while: the program's string of "Q"s ends inside the restart
            // however long the program takes to write it.
            m_state = State::Off;
            m_restartAt = now + std::chrono::milliseconds(RestartQuietMsecs);
        }
        return;
    }
}

void InstrumentSim::finishImage()
{
    m_boot = BootStage::AfterImage;
    m_firmwareCount = 0;
    for (const char c : m_image)
        m_firmwareCount += quint8(c);
    // The blocks: a lead "&" in front of a "*" image is not the image's; the first byte goes
    // alone and 129 bytes follow per block, so what does not fit that is the closing "&"s.
    QByteArray blocks = m_image;
    if (blocks.size() >= 2 && blocks.at(1) == '*')
        blocks.remove(0, 1);
    blocks.chop((blocks.size() - 1) % 129);
    m_firmwareImage = blocks;
    m_firmwareChecksum = trailerChecksum(imageInBlocks(blocks));
}

namespace {

constexpr int kBlock = 129;

// The byte the program's last block holds at `at` when the image ended before it: the byte of
// the block before at the same place, 0 in the first block.
char byteUnder(const QByteArray &bytes, qsizetype at)
{
    return at - kBlock >= 1 ? bytes.at(at - kBlock) : '\0';
}

} // namespace

QByteArray InstrumentSim::imageInBlocks(const QByteArray &blocks)
{
    if (blocks.size() <= 1)
        return blocks;
    const qsizetype lastBlock = blocks.size() - 1 - (blocks.size() - 2) % kBlock;
    qsizetype end = blocks.size();
    while (end > lastBlock + 1 && blocks.at(end - 1) == byteUnder(blocks, end - 1))
        --end;
    return blocks.left(end);
}

quint16 InstrumentSim::trailerChecksum(const QByteArray &image)
{
    if (image.size() < 2)
        return 0;
    return quint16((quint8(image.at(image.size() - 2)) << 8) | quint8(image.back()));
}

QByteArray InstrumentSim::makeImage(int length)
{
    length = qMax(3, length);
    QByteArray image(length, '\0');
    image[0] = '*';
    for (int i = 1; i < length - 2; ++i)
        image[i] = char((i * 73 + 19) % 256);
    // The checksum: the 16-bit sum of the bytes before it, one more where its low byte would
    // equal the byte the program repeats after the image (the instrument could not tell the
    // image's end then).
    quint16 checksum = 0;
    for (int i = 0; i < length - 2; ++i)
        checksum = quint16(checksum + quint8(image.at(i)));
    if (char(checksum & 0xFF) == byteUnder(image, length - 1))
        checksum = quint16(checksum + 1);
    image[length - 2] = char(checksum >> 8);
    image[length - 1] = char(checksum & 0xFF);
    return image;
}

void InstrumentSim::startFinalTasks(Clock::time_point now)
{
    m_boot = BootStage::Programmed;
    const std::chrono::milliseconds pace(m_finalTaskPace);
    Clock::time_point due = now;
    auto reprogramMemories = [&](std::chrono::milliseconds apart) {
        for (const char *line : {"MEMORY A Erased\r\n", "MEMORY B Erased\r\n", "MEMORY C Erased\r\n",
                                 "MEMORY A Programmed\r\n", "MEMORY B Programmed\r\n",
                                 "MEMORY C Programmed\r\n"}) {
            due += apart;
            answerAt(line, due);
        }
    };
    reprogramMemories(pace);
    due += pace;
    const bool wrong = m_firmwareFault == FirmwareFault::WrongChecksum
        || m_firmwareFault == FirmwareFault::Recovery;
    answerAt(shellLine(wrong ? quint16(m_firmwareChecksum ^ 0x1111) : m_firmwareChecksum), due);
    if (!wrong)
        return;
    std::chrono::milliseconds giveUpAfter = pace;
    if (m_firmwareFault == FirmwareFault::Recovery) {
        // The recovery: it does its reprogramming again, more slowly, before it gives up.
        giveUpAfter = pace * RecoveryPaceFactor;
        reprogramMemories(giveUpAfter);
    }
    // It gives up and waits for a new image.
    due += giveUpAfter;
    answerAt("OOOO\r\n", due);
    m_boot = BootStage::ReprogMode;
}

QByteArray InstrumentSim::bootStatus() const
{
    QByteArray status = "\r\nREPROG MODE\r\nqk3 boot loader ready\r\n";
    const bool programmed = m_boot == BootStage::Programmed || m_boot == BootStage::FinalTasks;
    for (const char memory : {'A', 'B', 'C'})
        status += QByteArray("MEMORY ") + memory + (programmed ? " Programmed\r\n" : " Erased\r\n");
    if (programmed)
        status += shellLine(m_firmwareChecksum);
    return status;
}

QByteArray InstrumentSim::countLine(quint32 count)
{
    // The count's 8 digits start 10 characters before "Prog".
    return "\r\n" + QByteArray::number(count, 16).toUpper().rightJustified(8, '0') + "  Prog count, image taken\r\n";
}

QByteArray InstrumentSim::shellLine(quint16 checksum)
{
    // The checksum starts 29 characters after "shell:".
    return QByteArray("shell:") + QByteArray(" firmware check sum =").leftJustified(23, ' ')
        + QByteArray::number(checksum, 16).toUpper().rightJustified(4, '0') + "\r\n";
}

void InstrumentSim::answerAt(const QByteArray &bytes, Clock::time_point due)
{
    if (m_silent || bytes.isEmpty())
        return;
    if (!m_out.empty() && m_out.back().due > due)
        due = m_out.back().due;
    m_out.push_back({bytes, due, false});
}

void InstrumentSim::setFirmwareFault(FirmwareFault fault)
{
    std::lock_guard lock(m_mutex);
    m_firmwareFault = fault;
}

void InstrumentSim::setFinalTaskPace(int msecs)
{
    std::lock_guard lock(m_mutex);
    m_finalTaskPace = qMax(0, msecs);
}

void InstrumentSim::setImageEndGap(int msecs)
{
    std::lock_guard lock(m_mutex);
    m_imageEndGap = qMax(1, msecs);
}

void InstrumentSim::setSilentAfterImageBytes(int bytes)
{
    std::lock_guard lock(m_mutex);
    m_silentAfterImageBytes = qMax(1, bytes);
}

InstrumentSim::BootStage InstrumentSim::bootStage() const
{
    std::lock_guard lock(m_mutex);
    return m_boot;
}

QByteArray InstrumentSim::firmwareImage() const
{
    std::lock_guard lock(m_mutex);
    return m_firmwareImage;
}

quint32 InstrumentSim::firmwareCount() const
{
    std::lock_guard lock(m_mutex);
    return m_firmwareCount;
}

quint16 InstrumentSim::firmwareChecksum() const
{
    std::lock_guard lock(m_mutex);
    return m_firmwareChecksum;
}

void InstrumentSim::takeIdle(char byte, Clock::time_point now)
{
    auto collect = [&](Mode mode, const char *echo) {
        m_mode = mode;
        m_collected.clear();
        m_modeDeadline = now + kBodyTimeout;
        if (echo)
            answer(echo, now);
    };
    auto body = [&](Upload kind, const char *echo) {
        m_commands << QByteArray(1, byte);
        m_bodyKind = kind;
        collect(Mode::Body, echo);
    };
    switch (byte) {
    case 'M':
        m_commands << "M";
        answer(m_listReply, now);
        break;
    case 'C':
        m_commands << "C";
        answer((m_dives.isEmpty() ? QByteArray() : m_dives.last().listBlock()) + "End", now);
        break;
    case 'D':
        collect(Mode::DiveNumber, nullptr);
        break;
    case 'N':
    case 'H':
        m_commands << QByteArray(1, byte);
        answer(m_productText + "  " + m_settingsRecord, now);
        break;
    case 'R':
        m_commands << "R";
        answer(intervalReply(), now);
        break;
    case 'S':
        collect(Mode::IntervalValue, "s");
        break;
    case 'L':
        body(Upload::Logo, "l");
        break;
    case 'B':
        body(Upload::Book, "b");
        break;
    case 'G':
        body(Upload::Setup, "g");
        break;
    case 'A':
        m_commands << "A";
        collect(Mode::DetailsLine, "a");
        break;
    case 'J':
        m_commands << "J";
        answer(readingsLine("R0000"), now);
        break;
    case 'Q':
        m_commands << "Q";
        answer("Wait..", now);
        // Stores its data and restarts out of PC Link mode: from now on it is quiet.
        m_state = State::Off;
        break;
    default:
        // Line ends, blanks, the book's closing " * * " and anything unknown.
        break;
    }
}

void InstrumentSim::endBody(Clock::time_point now)
{
    m_mode = Mode::Idle;
    m_uploads[int(m_bodyKind)] = m_collected;
    if (m_bodyKind == Upload::Setup) {
        // A settings record: 225 characters from its first "A", ending in "Z"; its ESC is
        // the one that ended the body.
        const int a = m_collected.indexOf('A');
        if (a >= 0 && m_collected.size() - a >= 225 && m_collected.at(a + 224) == 'Z')
            m_settingsRecord = m_collected.mid(a, 225) + kEsc;
        answer("+=+", now);
    } else {
        answer("+++", now);
    }
    m_collected.clear();
}

QByteArray InstrumentSim::intervalReply() const
{
    // "r", two characters, the interval in three digits; then the HUD brightness and the four
    // PO2 alarm levels, each a letter and three digits.
    return "r= " + QByteArray::number(m_interval).rightJustified(3, '0')
        + " A050 B040 C050 D150 E160\r\n";
}

QByteArray InstrumentSim::readingsLine(const char *marker) const
{
    QByteArray line = marker;
    for (const char *field : kReadingsFields)
        line += QByteArray(",") + field;
    return line + "\r\n";
}

} // namespace marlune::sim
