// Sends a firmware image of 256 KB ("Send to QK") to the simulated instrument in its boot state
// at 38400 baud (3840 bytes a second), with the reprogramming window as a person has it. Prints,
// per run and as the median of the runs, the time from the button to the end of the send
// against the line time of every byte written plus the fixed idle time after the image.
//
//   bench_reprog [runs]      (default 3)
//   bench_reprog --quick     one run of an image of 19 records (2.6 KB)

#include "InstrumentSim.h"

#include "../BenchProgram.h"

#include "app/Forms.h"
#include "common/ProgramFolder.h"
#include "link/ComPortFile.h"
#include "platform/CommPort.h"
#include "platform/Dialogs.h"
#include "platform/WindowRegistry.h"
#include "reprog/ReprogSend.h"
#include "reprog/ReprogWindow.h"
#include "reprog/SogChecksum.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace marlune;
using marlune::sim::InstrumentSim;

namespace {

constexpr int kRecords = 1900;   // 1900 records of 138 bytes and the trailer: 262,202 bytes
constexpr int kQuickRecords = 19;
constexpr int kLineRate = 3840;

class BenchDialogs : public Dialogs {
public:
    MsgAnswer messageBox(const MsgBoxRequest &request) override
    {
        shown << request.text;
        return MsgAnswer::Ok;
    }
    QString openFile(const FileDialogRequest &) override { return {}; }
    QString saveFile(const FileDialogRequest &) override { return {}; }
    std::shared_ptr<QPrinter> printerDialog() override { return nullptr; }
    QStringList shown;
};

QByteArray firmware(int records)
{
    QByteArray bytes(138 * records, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 29 + 11) % 253);
    bytes[0] = '*';
    return bytes + QByteArray("\x12\x34", 2);
}

bool waitFor(const std::function<bool()> &done, int msecs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > msecs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    const bool quick = argc > 1 && QByteArray(argv[1]) == "--quick";
    const int runs = quick ? 1 : argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryDir home;
    qputenv("MARLUNE_HOME", home.path().toLocal8Bit());
    QDir::setCurrent(home.path());
    auto dialogs = std::make_unique<BenchDialogs>();
    BenchDialogs *boxes = dialogs.get();
    installDialogs(std::move(dialogs));
    registerForms();

    QDir().mkpath(reprogFolder());
    const QByteArray image = firmware(quick ? kQuickRecords : kRecords);
    QFile f(reprogFolder() + QStringLiteral("/hdcqk3chk.sog"));
    f.open(QIODevice::WriteOnly);
    f.write(image);
    f.close();
    writeComPortRecord(comPortFilePath(), QStringLiteral("1"));

    std::printf("image %lld bytes at 38400 baud (%d bytes/s)\n", qlonglong(image.size()), kLineRate);
    QList<double> ratios;
    for (int run = 1; run <= runs; ++run) {
        InstrumentSim instrument;
        instrument.setPresenceInterval(0);
        instrument.setFinalTaskPace(1000);
        instrument.enterReprogramming();
        if (!instrument.start(home.path(), 1)) {
            std::fprintf(stderr, "the simulated instrument did not start\n");
            return 1;
        }
        boxes->shown.clear();
        WindowRegistry::instance().show(QString::fromLatin1(ReprogWindow::FormName));
        ReprogWindow &w = form<ReprogWindow>();
        w.Check1->setChecked(false);
        // The watch's own ticks lead to reprogramming mode and the instrument's image.
        if (!waitFor([&] { return w.Label4[3]->text() == QStringLiteral("Ready to Send"); }, 20000)) {
            std::fprintf(stderr, "the window did not get ready to send\n");
            return 1;
        }
        const qint64 writtenBefore = CommPort::totalBytesWritten();
        QElapsedTimer clock;
        clock.start();
        w.Command2_Click();
        const qint64 elapsed = clock.elapsed();
        const qint64 written = CommPort::totalBytesWritten() - writtenBefore;
        const bool verified = w.screen().phase == 2;
        const double line = double(written) * 1000.0 / kLineRate + double(SendIdleMsecs);
        const double ratio = double(elapsed) / line;
        ratios << ratio;
        std::printf("run %d: %s, %lld bytes written, %lld ms against %.0f ms (line %.0f + waits %lld): %.3fx\n",
                    run, verified ? "verified" : "NOT verified", qlonglong(written), qlonglong(elapsed), line,
                    double(written) * 1000.0 / kLineRate, qlonglong(SendIdleMsecs), ratio);
        // The reprogramming window's closing shows the main window, which unloadAll closes too:
        // that asks the program to end.
        WindowRegistry::instance().unloadAll();
        bench::forgetProgramEnd();
        instrument.stop();
        // A send that was not verified measured no whole reprogramming.
        if (!verified)
            return 1;
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("median %.3fx (target 1.2x)\n", ratios.at(ratios.size() / 2));
    return 0;
}
