// Downloads dives of several sizes ("Get All Dives") from the simulated instrument, sending at
// the line rate of 9600 baud (960 bytes a second), with every timer of the program running as it
// does for a person. The end of a dive is noticed at the 500 ms watcher tick, so the time a dive
// adds to its line time lies between 0 and 0.5 s with where its reply ends against the ticks: the
// sizes are chosen so that their ends fall at spread places between two ticks. Prints, per run
// and as the median of the runs:
// - per dive size, the time from the last byte of the reply to the next request (for the last
//   dive, to the count message) against its floor (0 s) and the target (at most 0.5 s);
// - the time from the button to the count message against the line time (reply bytes / 960);
// - the CPU time the program used (all its threads, the instrument's thread left out) against
//   the line time, and the target (under 5 % of one core).
// Ends with status 0 when every run ended, also after the program's windows have closed.
//
//   bench_download [runs]      (default 3)
//   bench_download --quick     one run of the smallest dive alone

#include "InstrumentSim.h"

#include "app/Forms.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "link/LinkWindow.h"
#include "platform/Dialogs.h"
#include "platform/Grid.h"
#include "platform/WindowRegistry.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iterator>

using namespace marlune;
using marlune::sim::InstrumentSim;
using marlune::sim::LogEntry;

namespace {

// The dives' line times in seconds: sizes from about 2 KB to 20 KB whose replies last 0.05 s,
// 0.15 s, 0.25 s, 0.35 s and 0.45 s past a whole half second. The watcher's ticks count from the
// request, so each reply ends at a different place between two ticks (the instrument's reaction
// time shifts them all alike), and each dive adds a different share of a tick.
constexpr double kLineTimes[] = {2.05, 5.15, 10.25, 15.35, 20.45};
constexpr int kAllDives = int(std::size(kLineTimes));
constexpr double kTick = 0.5;

// Answers every box as a person who reads the count and declines the import would.
class BenchDialogs : public Dialogs {
public:
    MsgAnswer messageBox(const MsgBoxRequest &request) override
    {
        if (request.text.endsWith(QLatin1String("  Dives Downloaded.")))
            countShownAt = clock ? clock->elapsed() : 0;
        return request.buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    }
    QString openFile(const FileDialogRequest &) override { return {}; }
    QString saveFile(const FileDialogRequest &) override { return {}; }
    std::shared_ptr<QPrinter> printerDialog() override { return nullptr; }

    const QElapsedTimer *clock = nullptr;
    qint64 countShownAt = -1;
};

// A dive text file whose reply (the file without its 14 leading blanks and closing line end) is
// `replyBytes` long: header, gases, tissues, samples every 10 s, "End". The last sample line is
// padded with blanks to the exact length.
QByteArray diveFile(int n, int replyBytes)
{
    const qint64 start = 995278354 + qint64(n) * 86400;
    QByteArray body = "ver= V3.1\r\nRecint=10\r\n SN=QK30001234567AB\r\n";
    body += "Start     , " + QByteArray::number(start) + "\r\n";
    body += "Finish     , " + QByteArray::number(start + 3600) + "\r\n";
    body += "Status     , 0\r\nDescend prob     , 0\r\nDAtmos     , 1013\r\nDStack     , 120\r\n"
            "DUsage     , 35\r\nMaxD     , 30.2\r\nOTU     , 12\r\nHPCylinder     , 2345\r\n";
    body += "Gas 0001, 79, 0, 567, 1\r\nTissue 0001, 140, 14\r\nProfile\r\n";
    const QByteArray end = "End\r\n";
    for (int i = 0;; ++i) {
        const QByteArray line = QByteArray::number(i * 10) + ","
            + QByteArray::number(200 + (i * 7) % 280) + ",1,130,M0,T21,C2,B650\r\n";
        if (body.size() + line.size() + end.size() > replyBytes)
            break;
        body += line;
    }
    const qsizetype padding = qMax<qsizetype>(0, replyBytes - end.size() - body.size());
    body.insert(body.size() - 2, QByteArray(padding, ' '));
    body += end;
    return QByteArray(14, ' ') + body + "\r\n";
}

double cpuSeconds(clockid_t clock)
{
    timespec t {};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// CPU time of the program in seconds: every thread of the process (the main thread and the
// worker threads the toolkit starts for painting) less the instrument's own thread.
double programCpuSeconds(const InstrumentSim &instrument)
{
    return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - instrument.threadCpuSeconds();
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    if (n == 0)
        return 0;
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// Runs the event loop until `done` or the deadline; false on the deadline. The loop sleeps
// until an event comes (the program's timers and port, or the deadline), and `done` is looked
// at after each, so the wait itself adds no wake-ups and the figures are the program's.
template <class F> bool runUntil(F done, int msecs)
{
    const QDeadlineTimer deadline(msecs);
    QTimer end;
    end.setSingleShot(true);
    end.start(msecs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    const bool quick = argc > 1 && QByteArray(argv[1]) == "--quick";
    const int runs = quick ? 1 : argc > 1 ? qMax(1, atoi(argv[1])) : 3;
    const int dives = quick ? 1 : kAllDives;

    QTemporaryDir home;
    QTemporaryDir divesDir;
    qputenv("MARLUNE_HOME", home.path().toLocal8Bit());
    if (!layOutProgramFolder()) {
        std::fprintf(stderr, "cannot lay out the program folder\n");
        return 1;
    }
    QDir(home.path()).mkpath(QStringLiteral("ports"));
    QDir::setCurrent(home.path());
    auto dialogs = std::make_unique<BenchDialogs>();
    BenchDialogs *answers = dialogs.get();
    installDialogs(std::move(dialogs));
    registerForms();

    QStringList files;
    QList<int> diveBytes;
    qint64 replyBytes = 0;
    for (int n = 1; n <= dives; ++n) {
        const QString path = QDir(divesDir.path()).filePath(QStringLiteral("dive%1.txt").arg(n, 2, 10, QLatin1Char('0')));
        const int bytes = qRound(kLineTimes[n - 1] * InstrumentSim::LineRate9600);
        const QByteArray file = diveFile(n, bytes);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
            return 1;
        files << path;
        diveBytes << bytes;
        replyBytes += bytes;
    }

    InstrumentSim instrument;
    QString error;
    instrument.setLineRate(InstrumentSim::LineRate9600);
    if (!instrument.setDives(files, &error) || !instrument.start(home.path(), 1, &error)) {
        std::fprintf(stderr, "instrument: %s\n", qPrintable(error));
        return 1;
    }

    // The program as a person starts it: the main window, then the link window shown.
    form<MainWindow>();
    app().LinkMode = QStringLiteral("Dive");
    showForm<LinkWindow>();
    LinkWindow *w = &form<LinkWindow>();
    std::printf("waiting for the port search, the dive list and the settings record...\n");
    std::fflush(stdout);
    QElapsedTimer since;
    since.start();
    qint64 lastReport = 0;
    const auto listed = [&] {
        if (since.elapsed() - lastReport >= 5000) {
            lastReport = since.elapsed();
            QStringList commands;
            for (const QByteArray &c : instrument.commands())
                commands << QString::fromLatin1(c.left(4));
            std::printf("  %3llds: status %s, %d rows, commands %s\n",
                        static_cast<long long>(lastReport / 1000), qPrintable(w->AFLabel3->text()),
                        int(w->Mgrid->rows()), qPrintable(commands.join(QLatin1Char(' '))));
            std::fflush(stdout);
        }
        return w->Mgrid->rows() == dives + 1 && !w->Timer2->isActive();
    };
    if (!runUntil(listed, 120000)) {
        std::fprintf(stderr, "the dive list did not come (status %s)\n", qPrintable(w->AFLabel3->text()));
        return 1;
    }
    runUntil([] { return false; }, 3000);   // the interval reply lands

    const double lineTime = double(replyBytes) / InstrumentSim::LineRate9600;
    std::printf("%d dives of %d to %d bytes, %lld reply bytes, line time %.2f s (bytes / 960)\n",
                dives, diveBytes.first(), diveBytes.last(), static_cast<long long>(replyBytes),
                lineTime);
    QList<double> totals;
    QList<double> cpuShares;
    QList<QList<double>> added(dives);   // per dive, one figure a run
    for (int run = 1; run <= runs; ++run) {
        instrument.clearLog();
        QElapsedTimer clock;
        answers->clock = &clock;
        answers->countShownAt = -1;
        const double mainBefore = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double cpuBefore = programCpuSeconds(instrument);
        clock.start();
        w->cmddownloadall_Click();
        if (!runUntil([&] { return answers->countShownAt >= 0; }, int(lineTime * 1000) + 120000)) {
            std::fprintf(stderr, "run %d did not end\n", run);
            return 1;
        }
        const double cpu = programCpuSeconds(instrument) - cpuBefore;
        const double mainCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - mainBefore;
        const double total = answers->countShownAt / 1000.0;
        totals << total;
        cpuShares << cpu / lineTime * 100.0;

        // Per dive, on the instrument's clock: from the last byte of its reply (the last byte
        // sent before the next request) to the next request, and for the last dive to the count
        // message. The first request went out as the button's click started the program's
        // clock, which places the message on the instrument's clock.
        QList<double> runAdded(dives, -1);
        int dive = 0;
        qint64 firstRequest = -1;
        qint64 lastSent = -1;
        for (const LogEntry &e : instrument.log()) {
            if (e.direction == LogEntry::Direction::ToProgram) {
                lastSent = e.msecs;
            } else if (e.bytes.size() == 2 && e.bytes.at(0) == 'D') {
                if (firstRequest < 0)
                    firstRequest = e.msecs;
                if (dive >= 1 && dive <= dives && lastSent >= 0)
                    runAdded[dive - 1] = (e.msecs - lastSent) / 1000.0;
                dive = e.bytes.at(1) - 47;
            }
        }
        if (dive >= 1 && dive <= dives && lastSent >= 0 && firstRequest >= 0)
            runAdded[dive - 1] = (firstRequest + answers->countShownAt - lastSent) / 1000.0;
        std::printf("run %d:", run);
        for (int d = 0; d < dives; ++d) {
            added[d] << runAdded.at(d);
            std::printf("%s%d B %.3f s", d ? ", " : " added a dive: ", diveBytes.at(d),
                        runAdded.at(d));
        }
        std::printf("; total %.2f s (%.2f s above the line time); program CPU %.2f s (main "
                    "thread %.2f s), %.1f %% of one core over the line time\n",
                    total, total - lineTime, cpu, mainCpu, cpuShares.last());
        std::fflush(stdout);
    }

    std::printf("median of %d runs:\n", runs);
    for (int d = 0; d < dives; ++d)
        std::printf("  dive of %5d bytes (line time %5.2f s, %.2f s past a half second): "
                    "added %.3f s (floor 0 s, target at most %.1f s)\n",
                    diveBytes.at(d), diveBytes.at(d) / double(InstrumentSim::LineRate9600),
                    std::fmod(diveBytes.at(d) / double(InstrumentSim::LineRate9600), kTick),
                    median(added.at(d)), kTick);
    const double medianTotal = median(totals);
    std::printf("  download of %d dives: %.2f s against the line time %.2f s (floor), %.3f s a "
                "dive above it (target at most %.1f s a dive)\n",
                dives, medianTotal, lineTime, (medianTotal - lineTime) / dives, kTick);
    std::printf("  program CPU: %.1f %% of one core over the line time (floor 0 %%, target under "
                "5 %%)\n",
                median(cpuShares));

    WindowRegistry::instance().unloadAll();
    releaseInstanceLock();
    instrument.stop();
    return 0;
}
