#include "platform/CommPort.h"

#include "platform/Guarded.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSerialPortInfo>
#include <QSocketNotifier>
#include <QThread>

#include <algorithm>
#include <poll.h>
#include <sys/ioctl.h>

namespace marlune {

qint64 CommPort::s_totalBytesWritten = 0;
qint64 CommPort::s_totalBytesRead = 0;

namespace {

// A wait while the port has no device looks for it again this often.
constexpr int ReattachSliceMsecs = 50;

// Marks code that runs inside the serial port's own signals.
class InPortSignal {
public:
    explicit InPortSignal(int &depth) : m_depth(depth) { ++m_depth; }
    ~InPortSignal() { --m_depth; }
    InPortSignal(const InPortSignal &) = delete;
    InPortSignal &operator=(const InPortSignal &) = delete;

private:
    int &m_depth;
};

// Names compared part by part, runs of digits as numbers: ttyS2 before ttyS10.
bool naturalLess(const QString &a, const QString &b)
{
    int i = 0;
    int j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            int iEnd = i;
            int jEnd = j;
            while (iEnd < a.size() && a.at(iEnd).isDigit())
                ++iEnd;
            while (jEnd < b.size() && b.at(jEnd).isDigit())
                ++jEnd;
            const qulonglong x = a.mid(i, iEnd - i).toULongLong();
            const qulonglong y = b.mid(j, jEnd - j).toULongLong();
            if (x != y)
                return x < y;
            i = iEnd;
            j = jEnd;
        } else {
            if (a.at(i) != b.at(j))
                return a.at(i) < b.at(j);
            ++i;
            ++j;
        }
    }
    return a.size() - i < b.size() - j;
}

// The link `comN` in the ports folder.
QString portLink(const QString &portsFolder, int number)
{
    return QDir(portsFolder).filePath(QStringLiteral("com%1").arg(number));
}

// The device at `place`, links followed; empty when there is none (exists() follows a link: a
// link to nothing is no device).
QString deviceAt(const QString &place)
{
    const QFileInfo info(place);
    return info.exists() ? info.canonicalFilePath() : QString();
}

bool isAdapter(const QString &name)
{
    return name.startsWith(QLatin1String("ttyUSB")) || name.startsWith(QLatin1String("ttyACM"));
}

struct LineSettings {
    qint32 baud;
    QSerialPort::Parity parity;
    QSerialPort::DataBits dataBits;
    QSerialPort::StopBits stopBits;
};

bool parseSettings(const QString &text, LineSettings *out)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    bool ok = false;
    const int baud = parts.at(0).trimmed().toInt(&ok);
    if (!ok || baud <= 0)
        return false;
    const QString parity = parts.at(1).trimmed().toUpper();
    static const QHash<QString, QSerialPort::Parity> parities = {
        {QStringLiteral("N"), QSerialPort::NoParity},   {QStringLiteral("E"), QSerialPort::EvenParity},
        {QStringLiteral("O"), QSerialPort::OddParity},  {QStringLiteral("M"), QSerialPort::MarkParity},
        {QStringLiteral("S"), QSerialPort::SpaceParity},
    };
    if (!parities.contains(parity))
        return false;
    const int dataBits = parts.at(2).trimmed().toInt(&ok);
    if (!ok || dataBits < 5 || dataBits > 8)
        return false;
    const QString stop = parts.at(3).trimmed();
    QSerialPort::StopBits stopBits;
    if (stop == QLatin1String("1"))
        stopBits = QSerialPort::OneStop;
    else if (stop == QLatin1String("1.5"))
        stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == QLatin1String("2"))
        stopBits = QSerialPort::TwoStop;
    else
        return false;
    *out = {baud, parities.value(parity), QSerialPort::DataBits(dataBits), stopBits};
    return true;
}

} // namespace

CommPort::CommPort(const QString &portsFolder, QObject *parent)
    : QObject(parent), m_portsFolder(portsFolder)
{
    m_gather.setSingleShot(true);
    // The gathering time is over: bytes that came meanwhile raise the signal at once.
    connectGuarded(&m_gather, &QTimer::timeout, this, [this] { watchPort(true); });
    connectGuarded(&m_port, &QSerialPort::readyRead, this, &CommPort::onReadyRead);
    connectGuarded(&m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        // The device went away (an adapter pulled out, the far side of a pseudo-terminal
        // closed): a read or write fails on a line that hung up. A hung-up line reads as its
        // end, which the serial port reports as a read error, or fails with an I/O error.
        const InPortSignal inSignal(m_inPortSignal);
        if ((error == QSerialPort::ResourceError || error == QSerialPort::ReadError
             || error == QSerialPort::WriteError)
            && m_port.isOpen() && hungUp())
            deviceGone();
    });
    m_reattach.setInterval(ReattachMsecs);
    connectGuarded(&m_reattach, &QTimer::timeout, this, [this] { reattach(); });
}

CommPort::~CommPort()
{
    close();
}

void CommPort::setPortNumber(int number)
{
    m_number = number;
}

int CommPort::portNumber() const
{
    return m_number;
}

bool CommPort::setSettings(const QString &settings)
{
    LineSettings parsed;
    if (!parseSettings(settings, &parsed))
        return false;
    m_baud = parsed.baud;
    m_parity = parsed.parity;
    m_dataBits = parsed.dataBits;
    m_stopBits = parsed.stopBits;
    m_settings = settings;
    if (m_port.isOpen())
        applySettings();
    return true;
}

QString CommPort::settings() const
{
    return m_settings;
}

bool CommPort::applySettings()
{
    // Each setter is tried; a pseudo-terminal refuses some line controls, which does no harm.
    bool ok = m_port.setBaudRate(m_baud);
    ok = m_port.setParity(m_parity) && ok;
    ok = m_port.setDataBits(m_dataBits) && ok;
    ok = m_port.setStopBits(m_stopBits) && ok;
    ok = m_port.setFlowControl(QSerialPort::NoFlowControl) && ok;
    return ok;
}

bool CommPort::open()
{
    if (m_open)
        return true;
    const QString device = deviceForPort(m_portsFolder, m_number);
    if (device.isEmpty()) {
        m_error = tr("Port %1 does not exist").arg(m_number);
        return false;
    }
    if (!attach(device))
        return false;
    m_open = true;
    m_devicePlace = QFileInfo(m_portsFolder).isDir() ? portLink(m_portsFolder, m_number) : device;
    return true;
}

bool CommPort::attach(const QString &device)
{
    m_port.setPortName(device);
    applySettings();
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_error = m_port.errorString();
        return false;
    }
    m_error.clear();
    m_device = device;
    ++m_attachments;
    // The serial port watches its device with a read notifier of its own; the gathering
    // pauses it. Without one found the port is simply watched all the time.
    m_readWatch.clear();
    for (QSocketNotifier *n : m_port.findChildren<QSocketNotifier *>()) {
        if (n->type() == QSocketNotifier::Read && n->socket() == m_port.handle())
            m_readWatch = n;
    }
    return true;
}

void CommPort::deviceGone()
{
    m_error = tr("The device of port %1 went away").arg(m_number);
    if (m_inPortSignal == 0) {
        detach();
        return;
    }
    // Inside the serial port's own reading or reporting the device is let go from the event
    // loop; a device taken up meanwhile is kept.
    if (m_detachQueued)
        return;
    m_detachQueued = true;
    const int attachment = m_attachments;
    QMetaObject::invokeMethod(this, [this, attachment] {
        m_detachQueued = false;
        if (attachment == m_attachments)
            detach();
    }, Qt::QueuedConnection);
}

void CommPort::detach()
{
    if (!m_port.isOpen())
        return;
    m_gather.stop();
    m_readWatch.clear();
    m_port.close();
    m_signalHeld = false;
    m_reattach.start();
}

bool CommPort::reattach()
{
    if (m_port.isOpen())
        return true;
    if (!m_open)
        return false;
    const QString device = deviceAt(m_devicePlace);
    if (device.isEmpty() || !attach(device))
        return false;
    m_reattach.stop();
    return true;
}

bool CommPort::hungUp() const
{
    pollfd line {m_port.handle(), POLLIN, 0};
    return ::poll(&line, 1, 0) > 0 && (line.revents & (POLLHUP | POLLNVAL)) != 0;
}

void CommPort::close()
{
    m_open = false;
    m_reattach.stop();
    m_gather.stop();
    m_readWatch.clear();
    if (m_port.isOpen())
        m_port.close();
    m_signalHeld = false;
}

void CommPort::setGatherMsecs(int msecs)
{
    m_gatherMsecs = qMax(0, msecs);
    m_gather.setInterval(m_gatherMsecs);
    if (m_gatherMsecs == 0 && m_gather.isActive()) {
        m_gather.stop();
        watchPort(true);
    }
}

void CommPort::keepGathering()
{
    // Reading and writing through the serial port turns its read watch back on.
    if (m_gather.isActive())
        watchPort(false);
}

void CommPort::watchPort(bool on)
{
    if (m_readWatch && m_port.isOpen())
        m_readWatch->setEnabled(on);
}

bool CommPort::isOpen() const
{
    return m_open;
}

bool CommPort::hasDevice() const
{
    return m_port.isOpen();
}

QString CommPort::errorString() const
{
    return m_error;
}

QString CommPort::devicePath() const
{
    return m_port.isOpen() ? m_device : QString();
}

qint64 CommPort::write(const QByteArray &bytes)
{
    if (!m_open)
        return -1;
    // Nothing at the far end: the bytes are lost, as on a line with nothing plugged in.
    if (!reattach())
        return bytes.size();
    const qint64 written = m_port.write(bytes);
    // A loop that never yields must still get its bytes out.
    m_port.flush();
    keepGathering();
    if (written > 0)
        s_totalBytesWritten += written;
    return written;
}

qint64 CommPort::totalBytesWritten()
{
    return s_totalBytesWritten;
}

QByteArray CommPort::readAll()
{
    if (!reattach())
        return {};
    pump();
    if (!m_port.isOpen())
        return {};
    const QByteArray bytes = m_port.readAll();
    s_totalBytesRead += bytes.size();
    keepGathering();
    return bytes;
}

qint64 CommPort::totalBytesRead()
{
    return s_totalBytesRead;
}

qint64 CommPort::bytesWaiting()
{
    if (!reattach())
        return 0;
    pump();
    if (!m_port.isOpen())
        return 0;
    keepGathering();
    return m_port.bytesAvailable();
}

// Holds the receive signal back while the port is read from inside a wait.
class SignalHold {
public:
    SignalHold(bool &hold, bool &held, CommPort *port, void (CommPort::*notify)())
        : m_hold(hold), m_held(held), m_port(port), m_notify(notify), m_was(hold)
    {
        m_hold = true;
    }
    ~SignalHold()
    {
        m_hold = m_was;
        if (!m_hold && m_held) {
            m_held = false;
            QMetaObject::invokeMethod(m_port, m_notify, Qt::QueuedConnection);
        }
    }

private:
    bool &m_hold;
    bool &m_held;
    CommPort *m_port;
    void (CommPort::*m_notify)();
    bool m_was;
};

// Takes the bytes that reached the device into the port's buffer, without the event loop.
void CommPort::pump()
{
    int waiting = 0;
    if (::ioctl(m_port.handle(), FIONREAD, &waiting) != 0 || waiting <= 0) {
        // Nothing waiting on a line that hung up: its device has gone.
        if (hungUp())
            deviceGone();
        return;
    }
    SignalHold hold(m_holdSignal, m_signalHeld, this, &CommPort::notifyIfWaiting);
    m_port.waitForReadyRead(0);
}

bool CommPort::waitForReadyRead(int msecs)
{
    if (!m_open)
        return false;
    QDeadlineTimer deadline(qMax(0, msecs));
    // While the device is away nothing can arrive: the wait lasts its time, looking for the
    // device again now and then.
    while (!reattach()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(ulong(qMin<qint64>(deadline.remainingTime(), ReattachSliceMsecs)));
    }
    pump();
    if (!m_port.isOpen())
        return false;
    if (m_port.bytesAvailable() > 0)
        return true;
    {
        SignalHold hold(m_holdSignal, m_signalHeld, this, &CommPort::notifyIfWaiting);
        m_port.waitForReadyRead(int(deadline.remainingTime()));
    }
    keepGathering();
    return m_port.isOpen() && m_port.bytesAvailable() > 0;
}

void CommPort::onReadyRead()
{
    if (m_holdSignal) {
        m_signalHeld = true;
        return;
    }
    if (m_gatherMsecs > 0 && m_readWatch && !m_gather.isActive()) {
        watchPort(false);
        m_gather.start();
    }
    const InPortSignal inSignal(m_inPortSignal);
    emit received();
}

void CommPort::notifyIfWaiting()
{
    if (m_port.isOpen() && m_port.bytesAvailable() > 0)
        emit received();
}

QString CommPort::deviceForPort(const QString &portsFolder, int number)
{
    if (number < FirstPort || number > LastPort)
        return {};
    const QString &ports = portsFolder;
    if (QFileInfo(ports).isDir())
        return deviceAt(portLink(ports, number));
    QHash<QString, QString> locations;
    QStringList names;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos) {
        names << info.portName();
        locations.insert(info.portName(), info.systemLocation());
    }
    names = orderedPortNames(names);
    return number <= names.size() ? locations.value(names.at(number - 1)) : QString();
}

QStringList CommPort::orderedPortNames(QStringList names)
{
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const bool adapterA = isAdapter(a);
        const bool adapterB = isAdapter(b);
        if (adapterA != adapterB)
            return adapterA;
        return naturalLess(a, b);
    });
    return names;
}

} // namespace marlune
