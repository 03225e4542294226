// Guarded signal connections, the tick guard and the printer the dialog layer hands back.
#include "platform/Guarded.h"
#include "support/Fixture.h"

#include <QEventLoop>
#include <QPainter>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <stdexcept>

using namespace marlune;

namespace {

class Sender : public QObject {
    Q_OBJECT
signals:
    void changed(int value, const QString &text);
    void fired();
};

class Receiver : public QObject {
public:
    void take(int value, const QString &text)
    {
        values << value;
        if (value < 0)
            throw std::runtime_error(text.toStdString());
    }
    void tick() { ++ticks; }
    QList<int> values;
    int ticks = 0;
};

} // namespace

class TestGuarded : public QObject {
    Q_OBJECT
private slots:
    // A failing slot shows its text in a box, whether a member or a function object; the
    // arguments of the signal reach the slot.
    void failureShowsBox_data()
    {
        QTest::addColumn<bool>("member");
        QTest::newRow("member slot") << true;
        QTest::newRow("function object") << false;
    }
    void failureShowsBox()
    {
        QFETCH(bool, member);
        test::ProgramFolder folder;
        Sender sender;
        Receiver receiver;
        if (member)
            connectGuarded(&sender, &Sender::changed, &receiver, &Receiver::take);
        else
            connectGuarded(&sender, &Sender::changed, &receiver,
                           [&receiver](int value, const QString &text) { receiver.take(value, text); });
        emit sender.changed(3, QStringLiteral("unused"));
        folder.dialogs().expectBox(QStringLiteral("The disk is full."));
        emit sender.changed(-1, QStringLiteral("The disk is full."));
        QCOMPARE(receiver.values, QList<int>({3, -1}));
        QCOMPARE(folder.dialogs().boxes.size(), 1);
        QCOMPARE(folder.dialogs().boxes[0].icon, MsgIcon::Critical);
    }

    // A failure thrown inside the event loop (a timer's tick) is shown, and the loop goes on
    // to run what comes after it.
    void loopSurvivesFailure()
    {
        test::ProgramFolder folder;
        QTimer failing;
        failing.setSingleShot(true);
        failing.setInterval(0);
        connectGuarded(&failing, &QTimer::timeout, &failing,
                       [] { throw std::runtime_error("Tick failed"); });
        QEventLoop loop;
        bool after = false;
        folder.dialogs().expectBox(QStringLiteral("Tick failed"));
        failing.start();
        QTimer::singleShot(0, &loop, [&] {
            after = true;
            loop.quit();
        });
        loop.exec();
        QVERIFY(after);
        QCOMPARE(folder.dialogs().boxes.size(), 1);
    }

    // Something thrown that is no exception class is shown too.
    void unknownFailureShowsBox()
    {
        test::ProgramFolder folder;
        Sender sender;
        connectGuarded(&sender, &Sender::fired, &sender, [] { throw 42; });
        folder.dialogs().expectBox(QStringLiteral("Unexpected error"));
        emit sender.fired();
        QCOMPARE(folder.dialogs().boxes.size(), 1);
    }

    // The connection ends with its receiver (the context of a function object).
    void endsWithReceiver()
    {
        Sender sender;
        auto receiver = std::make_unique<Receiver>();
        int calls = 0;
        connectGuarded(&sender, &Sender::fired, receiver.get(), &Receiver::tick);
        connectGuarded(&sender, &Sender::fired, receiver.get(), [&calls] { ++calls; });
        emit sender.fired();
        QCOMPARE(receiver->ticks, 1);
        QCOMPARE(calls, 1);
        receiver.reset();
        emit sender.fired();
        QCOMPARE(calls, 1);
    }

    // A tick that comes while the same tick runs is skipped; the next one after it runs.
    void tickGuardSkipsReentry()
    {
        bool running = false;
        int entered = 0;
        int skipped = 0;
        std::function<void(int)> tick = [&](int depth) {
            const TickGuard guard(running);
            if (!guard.entered()) {
                ++skipped;
                return;
            }
            ++entered;
            if (depth > 0)
                tick(depth - 1);   // what a nested event loop would do
            QVERIFY(running);
        };
        tick(2);
        QCOMPARE(entered, 1);
        QCOMPARE(skipped, 1);
        QVERIFY(!running);
        tick(0);
        QCOMPARE(entered, 2);
        QVERIFY(!running);
    }

    // The tests' printer dialog hands back a printer writing a PDF; cancelling gives none.
    void printerDialogPrintsPdf()
    {
        test::ProgramFolder folder;
        const QString pdf = folder.file(QStringLiteral("dive.pdf"));
        folder.dialogs().expectPrinter(true, pdf);
        folder.dialogs().expectPrinter(false);
        const std::shared_ptr<QPrinter> printer = dialogs().printerDialog();
        QVERIFY(printer);
        QPainter painter;
        QVERIFY(painter.begin(printer.get()));
        painter.drawText(100, 100, QStringLiteral("Dive 1"));
        QVERIFY(painter.end());
        QVERIFY(test::readFile(pdf).startsWith("%PDF-"));
        QVERIFY(!dialogs().printerDialog());
    }
};

QTEST_MAIN(TestGuarded)
#include "tst_guarded.moc"
