// The window registry's names: every call that takes a name refuses one that no window is
// registered under, and a window reached through an interface must offer it. A window unloaded
// while a message box runs its loop stays alive until the box has returned.

#include "platform/Dialogs.h"
#include "platform/QtDialogs.h"
#include "platform/WindowRegistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <QScreen>

#include <functional>

using namespace marlune;

namespace {

class Probe : public Form {
public:
    static constexpr const char *FormName = "probe";
    Probe() : Form(QString::fromLatin1(FormName)) {}
};

// An interface no registered window offers, under the probe's name.
class ProbePeer {
public:
    static constexpr const char *FormName = "probe";
    virtual ~ProbePeer() = default;
    virtual void poke() = 0;
};

// A window whose tick shows a box and then unloads itself, as the dive list does when it is
// empty; what it saw of itself once the box had returned.
class BoxProbe : public Form {
public:
    static constexpr const char *FormName = "boxprobe";
    BoxProbe() : Form(QString::fromLatin1(FormName)) {}
    void tick(int boxes)
    {
        const QPointer<BoxProbe> self(this);
        for (int i = 0; i < boxes; ++i)
            msgBox(QStringLiteral("Box %1").arg(i + 1));
        // Still here: the code after the box runs on a live window.
        if (!self)
            return;
        aliveAfterBoxes = true;
        hiddenAfterBoxes = isHidden();
        unloadMe();
    }
    bool aliveAfterBoxes = false;
    bool hiddenAfterBoxes = false;
};

// Where a window's edge ends up after it is shown: where it was put, flush with the screen
// area's far edge, or at the area's start.
enum class Edge { Kept, Flush, AreaStart };

// Presses OK on the message box that runs now (the real Qt one).
void pressOk()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    QVERIFY(box);
    box->button(QMessageBox::Ok)->click();
}

const QString kUnknown = QStringLiteral("prbe");
const QString kUnknownText = QStringLiteral("No window is registered under the name prbe");

} // namespace

Q_DECLARE_METATYPE(std::function<void()>)

class TestWindowRegistry : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        WindowRegistry::instance().unloadAll();
        registerForm<Probe>();
        registerForm<BoxProbe>();
    }
    void cleanup()
    {
        WindowRegistry::instance().unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        installDialogs(nullptr);
    }

    void unknownNameRefused_data()
    {
        QTest::addColumn<std::function<void()>>("call");
        WindowRegistry &r = WindowRegistry::instance();
        QTest::newRow("load") << std::function<void()>([&r] { r.form(kUnknown); });
        QTest::newRow("show") << std::function<void()>([&r] { r.show(kUnknown); });
        QTest::newRow("unload") << std::function<void()>([&r] { r.unload(kUnknown); });
        QTest::newRow("is-loaded") << std::function<void()>([&r] { r.isLoaded(kUnknown); });
        QTest::newRow("loaded window") << std::function<void()>([&r] { r.loadedForm(kUnknown); });
    }
    void unknownNameRefused()
    {
        QFETCH(std::function<void()>, call);
        try {
            call();
            QFAIL("an unknown window name was taken");
        } catch (const UnknownWindowError &e) {
            QCOMPARE(QString::fromStdString(e.what()), kUnknownText);
        }
        // Nothing was loaded or recorded on the way.
        QVERIFY(WindowRegistry::instance().loadedNames().isEmpty());
    }

    void knownNameLoadsAndUnloads()
    {
        WindowRegistry &r = WindowRegistry::instance();
        const QString name = QString::fromLatin1(Probe::FormName);
        QVERIFY(!r.isLoaded(name));
        r.unload(name);   // not loaded: nothing happens
        Probe &p = form<Probe>();
        QVERIFY(r.isLoaded(name));
        QCOMPARE(r.loadedForm(name), &p);
        unloadForm<Probe>();
        QVERIFY(!isLoaded<Probe>());
    }

    // A window placed or grown past an edge of the screen comes back inside its available area,
    // moved only along the edge it crossed; one wider than the area keeps its left edge in view;
    // one inside stays where it was put.
    void windowsStayOnTheScreen_data()
    {
        QTest::addColumn<QRect>("placed");       // x, y, width, height in % of the area
        QTest::addColumn<int>("widthAfterShow"); // % of the area, 0: unchanged
        QTest::addColumn<int>("horizontal");     // Edge
        QTest::addColumn<int>("vertical");       // Edge
        const auto row = [](const char *name, QRect placed, int grow, Edge h, Edge v) {
            QTest::newRow(name) << placed << grow << int(h) << int(v);
        };
        row("inside stays", QRect(10, 10, 50, 50), 0, Edge::Kept, Edge::Kept);
        row("past the right edge", QRect(30, 10, 90, 50), 0, Edge::Flush, Edge::Kept);
        row("past the bottom edge", QRect(10, 70, 50, 50), 0, Edge::Kept, Edge::Flush);
        row("past both edges", QRect(60, 70, 50, 50), 0, Edge::Flush, Edge::Flush);
        row("wider than the screen", QRect(20, 10, 150, 50), 0, Edge::AreaStart, Edge::Kept);
        row("grows past the edge while shown", QRect(30, 10, 60, 50), 90, Edge::Flush, Edge::Kept);
    }
    void windowsStayOnTheScreen()
    {
        QFETCH(QRect, placed);
        QFETCH(int, widthAfterShow);
        QFETCH(int, horizontal);
        QFETCH(int, vertical);
        Probe &p = form<Probe>();
        const QRect area = p.screen()->availableGeometry();
        const QPoint at(area.left() + area.width() * placed.x() / 100, area.top() + area.height() * placed.y() / 100);
        p.resize(area.width() * placed.width() / 100, area.height() * placed.height() / 100);
        p.move(at);
        showForm<Probe>();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        if (widthAfterShow)
            p.resize(area.width() * widthAfterShow / 100, p.height());
        QCoreApplication::processEvents();
        const QRect frame = p.frameGeometry();
        switch (Edge(horizontal)) {
        case Edge::Kept: QCOMPARE(frame.left(), at.x()); break;
        case Edge::Flush: QCOMPARE(frame.right(), area.right()); break;
        case Edge::AreaStart: QCOMPARE(frame.left(), area.left()); break;
        }
        switch (Edge(vertical)) {
        case Edge::Kept: QCOMPARE(frame.top(), at.y()); break;
        case Edge::Flush: QCOMPARE(frame.bottom(), area.bottom()); break;
        case Edge::AreaStart: QCOMPARE(frame.top(), area.top()); break;
        }
        unloadForm<Probe>();
    }

    // A timer that fires inside the window's own box (the box's loop) unloads it: the window
    // leaves the registry and hides at once, its code after the box still runs on it, and it is
    // destroyed once the box has returned.
    void unloadUnderItsOwnBoxWaitsForTheBox_data()
    {
        QTest::addColumn<int>("boxes");
        QTest::addColumn<int>("unloadInBox");
        QTest::newRow("one box") << 1 << 1;
        QTest::newRow("second of two boxes") << 2 << 2;
        QTest::newRow("first of two boxes") << 2 << 1;
    }
    void unloadUnderItsOwnBoxWaitsForTheBox()
    {
        QFETCH(int, boxes);
        QFETCH(int, unloadInBox);
        installDialogs(std::make_unique<QtDialogs>());
        WindowRegistry &r = WindowRegistry::instance();
        const QString name = QString::fromLatin1(BoxProbe::FormName);
        showForm<BoxProbe>();
        QPointer<BoxProbe> probe(&form<BoxProbe>());
        const qsizetype unloadsBefore = r.journal().count(QStringLiteral("unload:") + name);

        // Each box, as it shows: in the chosen one a timer unloads the window, then OK.
        int shown = 0;
        bool goneInBox = false;
        bool loadedInBox = true;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!QApplication::activeModalWidget())
                return;
            ++shown;
            if (shown == unloadInBox) {
                QTimer::singleShot(0, [&] {
                    unloadForm<BoxProbe>();
                    loadedInBox = r.isLoaded(name);
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    goneInBox = probe.isNull();
                    pressOk();
                });
            } else {
                pressOk();
            }
            watch.stop();
            if (shown < boxes)
                QTimer::singleShot(0, [&watch] { watch.start(); });
        });
        watch.start();
        probe->tick(boxes);

        QCOMPARE(shown, boxes);
        QVERIFY(!loadedInBox);
        QVERIFY(!goneInBox);
        QVERIFY(probe);
        QVERIFY(probe->aliveAfterBoxes);
        QVERIFY(probe->hiddenAfterBoxes);
        QCOMPARE(r.journal().count(QStringLiteral("unload:") + name), unloadsBefore + 1);
        // Back from the box: the window goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(probe.isNull());
        QVERIFY(!r.isLoaded(name));
    }

    // Unloaded without a box, the window goes at the next pass of its loop, as before; one
    // loaded afresh while the old one waits for a box is a new window and stays.
    void unloadOutsideABoxAndReload()
    {
        WindowRegistry &r = WindowRegistry::instance();
        const QString name = QString::fromLatin1(BoxProbe::FormName);
        QPointer<BoxProbe> first(&form<BoxProbe>());
        unloadForm<BoxProbe>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());

        installDialogs(std::make_unique<QtDialogs>());
        QPointer<BoxProbe> old(&form<BoxProbe>());
        QPointer<BoxProbe> fresh;
        bool oldInBox = false;
        QTimer::singleShot(0, [&] {
            unloadForm<BoxProbe>();
            fresh = &form<BoxProbe>();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            oldInBox = !old.isNull();
            pressOk();
        });
        msgBox(QStringLiteral("Waiting"));
        QVERIFY(oldInBox);
        QVERIFY(old);
        QVERIFY(fresh);
        QVERIFY(fresh != old);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(old.isNull());
        QVERIFY(fresh);
        QCOMPARE(r.loadedForm(name), fresh.data());
    }

    void windowWithoutTheInterfaceRefused()
    {
        try {
            peer<ProbePeer>();
            QFAIL("a window without the interface was reached through it");
        } catch (const UnknownWindowError &e) {
            QCOMPARE(QString::fromStdString(e.what()),
                     QStringLiteral("The window probe does not offer the interface it is reached through"));
        }
    }
};

QTEST_MAIN(TestWindowRegistry)
#include "tst_windowregistry.moc"
