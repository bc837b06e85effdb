// A guard of the toolchain. Debian 12's GCC 12 miscompiled two coroutine forms that the screens
// use: an aggregate argument built inside a `co_await` expression was destroyed while the
// coroutine it was passed to still read it after resuming (the pause dialog of the grid list read
// freed strings), and both awaits of a conditional expression ran. The build refuses GCC for this
// reason; these cases fail (under AddressSanitizer: heap-use-after-free) on a compiler that
// miscompiles them again.
#include "support/await.h"

#include <QObject>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <chrono>
#include <functional>

using namespace std::chrono_literals;

namespace {

// Shaped like the request of the confirmation dialog: four texts and a flag.
struct Request
{
    QString title;
    QString text;
    QString cancelLabel;
    QString confirmLabel;
    bool destructive = true;
};

// Texts on the heap, so that reading one after it was freed is caught by the sanitizer.
QString heapText(const char *word, int n)
{
    return QString::fromLatin1(word) + QLatin1Char(' ') + QString::number(n);
}

// Emits `ready` from the event loop, after the awaiting coroutine has suspended.
class Later final : public QObject
{
    Q_OBJECT

public:
    void emitSoon()
    {
        QTimer::singleShot(0, this, [this]() { Q_EMIT ready(); });
    }

Q_SIGNALS:
    void ready();
};

using Suspend = std::function<QCoro::Task<>()>;

// Reads every member of the request after the coroutine has suspended and resumed.
QCoro::Task<QStringList> readAfterResume(Request request, Suspend suspend)
{
    co_await suspend();
    co_return QStringList{request.title, request.text, request.cancelLabel, request.confirmLabel,
                          request.destructive ? QStringLiteral("yes") : QStringLiteral("no")};
}

// The request is a temporary of the co_await expression, as in the pause of the grid list.
QCoro::Task<QStringList> askWithTemporary(int n, Suspend suspend)
{
    co_return co_await readAfterResume(Request{.title = heapText("title", n),
                                               .text = heapText("text", n),
                                               .cancelLabel = heapText("cancel", n),
                                               .confirmLabel = heapText("confirm", n),
                                               .destructive = false},
                                       std::move(suspend));
}

QCoro::Task<int> countedCall(int &calls, int value)
{
    ++calls;
    co_await QCoro::sleepFor(0ms);
    co_return value;
}

} // namespace

class ToolchainTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void anAggregateArgumentOfAnAwaitLivesUntilTheCalleeEnds_data()
    {
        QTest::addColumn<int>("suspension");
        QTest::newRow("zero timer") << 0;
        QTest::newRow("sleepFor") << 1;
        QTest::newRow("signal") << 2;
    }

    void anAggregateArgumentOfAnAwaitLivesUntilTheCalleeEnds()
    {
        QFETCH(int, suspension);
        Later later;
        const Suspend suspend = [suspension, &later]() -> QCoro::Task<> {
            switch (suspension) {
            case 0: {
                QTimer timer;
                timer.setSingleShot(true);
                timer.start(0);
                co_await timer;
                break;
            }
            case 1:
                co_await QCoro::sleepFor(1ms);
                break;
            default:
                later.emitSoon();
                co_await qCoro(&later, &Later::ready);
                break;
            }
        };
        for (int n = 0; n < 20; ++n) {
            const QStringList got = await(askWithTemporary(n, suspend), 10s);
            QCOMPARE(got,
                     (QStringList{heapText("title", n), heapText("text", n), heapText("cancel", n),
                                  heapText("confirm", n), QStringLiteral("no")}));
        }
    }

    void aConditionalAwaitRunsOneBranch_data()
    {
        QTest::addColumn<bool>("first");
        QTest::newRow("first branch") << true;
        QTest::newRow("second branch") << false;
    }

    void aConditionalAwaitRunsOneBranch()
    {
        QFETCH(bool, first);
        int a = 0;
        int b = 0;
        // The condition picks the task, and one await follows.
        const int picked = await(
            [](bool first, int &a, int &b) -> QCoro::Task<int> {
                co_return co_await (first ? countedCall(a, 1) : countedCall(b, 2));
            }(first, a, b),
            10s);
        QCOMPARE(picked, first ? 1 : 2);
        QCOMPARE(a, first ? 1 : 0);
        QCOMPARE(b, first ? 0 : 1);

        // One await in each branch.
        a = 0;
        b = 0;
        const int awaited = await(
            [](bool first, int &a, int &b) -> QCoro::Task<int> {
                co_return first ? co_await countedCall(a, 1) : co_await countedCall(b, 2);
            }(first, a, b),
            10s);
        QCOMPARE(awaited, first ? 1 : 2);
        QCOMPARE(a, first ? 1 : 0);
        QCOMPARE(b, first ? 0 : 1);
    }
};

QTEST_GUILESS_MAIN(ToolchainTest)
#include "toolchain_test.moc"
