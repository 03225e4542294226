#pragma once
// The serial port of the link and reprogramming windows: a port number 1 to 16, a settings text
// such as "9600,N,8,1", open and close, writes, a read of everything waiting, the count of bytes
// waiting and a receive signal.
//
// Port numbers: when the ports folder the port is given (the program folder's `ports`) exists,
// port N is the device that its link `comN` points to, and a number without a link has no port.
// Without that folder, port N is the N-th serial port of the system: USB and ACM adapters
// first, then the others, each group by name.
//
// An open port stays open when its device goes away (an adapter pulled out, the simulated
// instrument stopped): nothing arrives, writes go nowhere, and as soon as a device is found
// again where the port found its own (the link `comN`, or the system's device such as
// /dev/ttyUSB0) the port takes it up by itself.

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QSerialPort>
#include <QTimer>
#include <QString>
#include <QStringList>

namespace marlune {

class CommPort : public QObject {
    Q_OBJECT
public:
    static constexpr int FirstPort = 1;
    static constexpr int LastPort = 16;

    // `portsFolder`: the folder of `comN` links that stands in for the system's ports when it
    // exists.
    explicit CommPort(const QString &portsFolder, QObject *parent = nullptr);
    ~CommPort() override;

    // The number takes effect at the next open.
    void setPortNumber(int number);
    int portNumber() const;

    // "baud,parity,data bits,stop bits", for example "9600,N,8,1" or "38400,n,8,1". Returns
    // false, changing nothing, for a text that does not read that way. Applied at once when
    // the port is open.
    bool setSettings(const QString &settings);
    QString settings() const;

    // Opens the port of the current number. Fails when the number has no port, or the port
    // cannot be opened (missing, or in use: ports are opened exclusively).
    bool open();
    void close();
    // Open from open() to close(), whether its device is there or not.
    bool isOpen() const;
    // Whether the open port has its device; false while the device is away.
    bool hasDevice() const;
    QString errorString() const;
    // The device the open port is on; empty while its device is away.
    QString devicePath() const;

    // Writes the bytes and hands them to the device at once. -1 when the port is closed; while
    // its device is away the bytes go nowhere and count as written.
    qint64 write(const QByteArray &bytes);
    // Bytes every port of the program handed to a device so far, so that a test can wait until
    // the far side has taken them all.
    static qint64 totalBytesWritten();
    // Everything waiting, the bytes that reached the device since the last read included.
    QByteArray readAll();
    // Bytes every port of the program read so far, so that a test can wait until all the far
    // side sent has come (read, or waiting).
    static qint64 totalBytesRead();
    qint64 bytesWaiting();
    // Waits up to msecs for bytes to be waiting; true when there are. The receive signal is
    // held back during the wait, so that a loop waiting for bytes never runs the receive
    // reaction inside it; bytes that are still waiting after it raise the signal from the event
    // loop.
    bool waitForReadyRead(int msecs);

    // The device of port `number` (1 to 16), or an empty text when the number has no port.
    static QString deviceForPort(const QString &portsFolder, int number);
    // Serial port names in port-number order: names of USB ("ttyUSB") and ACM ("ttyACM")
    // adapters first, then the others, each group by name (numbers in names compare as numbers).
    static QStringList orderedPortNames(QStringList names);

    // Gathering: after a receive signal the port is not watched for `msecs`, so that a steady
    // stream (960 bytes a second at 9600 baud) wakes the program a few times per tick rather
    // than once per byte. The first byte after a quiet line is signalled at once, and a read
    // (readAll, bytesWaiting) always takes everything that has arrived, so a reader that reads
    // before it looks misses nothing. Off (0) unless set; GatherMsecs is the link's choice.
    static constexpr int GatherMsecs = 50;
    void setGatherMsecs(int msecs);

    // While its device is away the open port looks for it again this often, and at every read,
    // write and wait.
    static constexpr int ReattachMsecs = 500;

signals:
    // Bytes arrived, however few.
    void received();

private:
    // Opens `device` as the port's device.
    bool attach(const QString &device);
    // The device went away: the port lets go of it and stays open without one.
    void deviceGone();
    void detach();
    // Takes up the device found again where the port found its own; true when the port has a
    // device now.
    bool reattach();
    // The device hung up: it went away, while the port still holds it.
    bool hungUp() const;
    void pump();
    void onReadyRead();
    void notifyIfWaiting();
    void watchPort(bool on);
    void keepGathering();
    bool applySettings();

    static qint64 s_totalBytesWritten;
    static qint64 s_totalBytesRead;
    QSerialPort m_port;
    QString m_portsFolder;
    int m_number = 0;
    qint32 m_baud = 9600;
    QSerialPort::Parity m_parity = QSerialPort::NoParity;
    QSerialPort::DataBits m_dataBits = QSerialPort::Data8;
    QSerialPort::StopBits m_stopBits = QSerialPort::OneStop;
    QString m_settings = QStringLiteral("9600,N,8,1");
    QString m_error;
    QString m_device;
    bool m_open = false;
    // Where the port's device is found: the link `comN` in the ports folder, or the system's
    // device.
    QString m_devicePlace;
    QTimer m_reattach;
    int m_attachments = 0;   // devices taken up so far
    bool m_detachQueued = false;
    int m_inPortSignal = 0;  // depth of the serial port's own signals running
    bool m_holdSignal = false;
    bool m_signalHeld = false;
    // The port's own read watch, paused for the gathering time after each receive signal.
    QPointer<QSocketNotifier> m_readWatch;
    QTimer m_gather;
    int m_gatherMsecs = 0;
};

} // namespace marlune
