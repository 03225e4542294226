// The window registry's names: every call that takes a name refuses one that no window is
// registered under, and a window reached through an interface must offer it.

#include "platform/WindowRegistry.h"

#include <QTest>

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
    }
    void cleanup() { WindowRegistry::instance().unloadAll(); }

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
