#include "app/EndSignals.h"

#include "app/GettingStarted.h"
#include "app/MainWindow.h"
#include "app/Splash.h"
#include "app/Startup.h"
#include "platform/Dialogs.h"
#include "reprog/ReprogWindow.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace marlune {

namespace {

int g_signalPipe[2] = {-1, -1};
bool g_askedFromOutside = false;

// Only what a signal handler may do: write one byte, keeping errno as it was.
void onEndSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

Form *loaded(const char *name)
{
    return WindowRegistry::instance().loadedForm(QString::fromLatin1(name));
}

// Runs endStep() from the event loop once a signal came, until the program ends.
class EndRequest : public QObject {
public:
    EndRequest()
        : QObject(QCoreApplication::instance()),
          m_notifier(g_signalPipe[0], QSocketNotifier::Read, this)
    {
        m_steps.setInterval(100);
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] {
            char bytes[16];
            while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
            }
            g_askedFromOutside = true;
            if (!m_steps.isActive()) {
                m_steps.start();
                step();
            }
        });
        connect(&m_steps, &QTimer::timeout, this, &EndRequest::step);
    }

private:
    // The step runs apart from this timer's own call: a box it opens runs a loop in which the
    // timer must go on, to close that box too.
    void step()
    {
        if (programEndRequested())
            m_steps.stop();
        else
            QTimer::singleShot(0, this, [] { endStep(); });
    }

    QSocketNotifier m_notifier;
    QTimer m_steps;
};

} // namespace

void endStep()
{
    // Set while a window this step closed is still closing (its unloading may open boxes).
    static bool closing = false;
    if (programEndRequested())
        return;
    // A box runs a loop of its own: the windows are closed once it has returned.
    if (QWidget *box = QApplication::activeModalWidget()) {
        box->close();
        return;
    }
    if (openDialogCount() > 0 || closing)
        return;
    closing = true;
    if (Form *main = loaded(MainWindow::FormName)) {
        main->close();
    } else if (Form *reprog = loaded(ReprogWindow::FormName)) {
        reprog->close();
    } else if (Form *wizard = loaded(GettingStartedWindow::FormName)) {
        wizard->close();
    } else if (loaded(SplashWindow::FormName)) {
        form<SplashWindow>().keyPressed();
    } else {
        requestProgramEnd();
    }
    closing = false;
}

bool endAskedFromOutside()
{
    return g_askedFromOutside;
}

void installEndSignals()
{
    if (g_signalPipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    new EndRequest;
    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    // The first signal asks the windows; a second one meets the default action and ends at once.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

} // namespace marlune
