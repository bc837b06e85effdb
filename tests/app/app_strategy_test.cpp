// The strategy hub with its kind selector, and the refresh bar with its controller and its
// repaints (CTest runs those once more on a screen of twice the pixels per unit).
#include "support/account_support.h"

#include "app/home/strategy_page.h"
#include "app/home/strategy_selector.h"
#include "app/theme/app_theme.h"
#include "app/widgets/refresh_bar.h"

#include <QBackingStore>
#include <QImage>
#include <QMenu>
#include <QPaintEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

using namespace std::chrono_literals;

namespace {

StrategySelector *selectorOf(const StrategyPage &page)
{
    return page.body()->findChild<StrategySelector *>(QStringLiteral("strategySelector"));
}

void choose(const StrategyPage &page, int index)
{
    selectorOf(page)->kindMenu()->actions().at(index)->trigger();
}

// The labels of the menu items that carry the mark.
QStringList markedKinds(const StrategyPage &page)
{
    QStringList marked;
    for (QAction *action : selectorOf(page)->kindMenu()->actions()) {
        if (action->isChecked())
            marked << action->text();
    }
    return marked;
}

// The areas of the paint events a widget receives.
class PaintLog final : public QObject
{
public:
    explicit PaintLog(QWidget *widget) { widget->installEventFilter(this); }

    QList<QRect> rects;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            rects << static_cast<QPaintEvent *>(event)->rect();
        return QObject::eventFilter(watched, event);
    }
};

// Counts the timer events of the whole program: each is a wake of its event loop.
class TimerLog final : public QObject
{
public:
    TimerLog() { qApp->installEventFilter(this); }
    ~TimerLog() override { qApp->removeEventFilter(this); }
    Q_DISABLE_COPY_MOVE(TimerLog)

    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class StrategyHubTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::dark().apply(*qApp); }

    void theHubOpensOnWhaleOi()
    {
        StrategyPage page;
        page.show();
        QCOMPARE(page.current(), StrategyType::whaleoi);
        QCOMPARE(selectorOf(page)->text(), QStringLiteral("持仓分析"));
        QStringList labels;
        for (QAction *action : selectorOf(page)->kindMenu()->actions())
            labels << action->text();
        QCOMPARE(labels, (QStringList{QStringLiteral("网格"), QStringLiteral("定投"),
                                      QStringLiteral("持仓分析")}));
    }

    void switchingKindsCreatesAFreshList()
    {
        StrategyPage page;
        page.resize(400, 600);
        page.show();
        choose(page, 0);
        QCOMPARE(page.current(), StrategyType::grid);
        QCOMPARE(selectorOf(page)->text(), QStringLiteral("网格"));
        QPointer<QWidget> firstGrid = page.body();
        choose(page, 1);
        QCOMPARE(page.current(), StrategyType::dca);
        QCOMPARE(page.body()->objectName(), QStringLiteral("dcaListPage"));
        choose(page, 0);
        QVERIFY(page.body() != firstGrid.data());
        QTRY_VERIFY_WITH_TIMEOUT(!firstGrid, kWaitMs); // the old list is discarded
    }

    void choosingTheShownKindKeepsTheList()
    {
        StrategyPage page;
        page.show();
        QWidget *before = page.body();
        choose(page, 2);
        QCOMPARE(page.body(), before);
    }

    // The menu marks the kind on screen and no other, also after the shown kind is chosen again.
    void theMenuMarksTheShownKind()
    {
        StrategyPage page;
        page.show();
        QCOMPARE(markedKinds(page), QStringList{QStringLiteral("持仓分析")});
        choose(page, 2);
        QCOMPARE(markedKinds(page), QStringList{QStringLiteral("持仓分析")});
        choose(page, 0);
        QCOMPARE(markedKinds(page), QStringList{QStringLiteral("网格")});
        choose(page, 0);
        QCOMPARE(markedKinds(page), QStringList{QStringLiteral("网格")});
    }

    void theBarRunsItsRefreshAndStartsAgain()
    {
        int refreshes = 0;
        RefreshBarController controller;
        RefreshBar bar(
            50ms, [&refreshes]() { ++refreshes; }, &controller);
        QVERIFY(controller.isAttached());
        QTRY_VERIFY_WITH_TIMEOUT(refreshes >= 2, kWaitMs);
    }

    void aResetFillsTheBarAgain()
    {
        int refreshes = 0;
        RefreshBarController controller;
        RefreshBar bar(
            2s, [&refreshes]() { ++refreshes; }, &controller);
        QTRY_VERIFY_WITH_TIMEOUT(bar.remainingFraction() < 0.9, kWaitMs);
        controller.reset();
        QVERIFY(bar.remainingFraction() > 0.99);
        QCOMPARE(refreshes, 0);
    }

    void aResetAfterTheBarIsGoneDoesNothing()
    {
        RefreshBarController controller;
        {
            RefreshBar bar(
                10s, []() {}, &controller);
            QVERIFY(controller.isAttached());
        }
        QVERIFY(!controller.isAttached());
        controller.reset();
    }

    void aNewControllerTakesOver()
    {
        RefreshBarController first;
        RefreshBarController second;
        RefreshBar bar(
            10s, []() {}, &first);
        bar.setController(&second);
        QVERIFY(!first.isAttached());
        QVERIFY(second.isAttached());
        bar.setInterval(3s);
        QCOMPARE(bar.interval(), 3s);
    }

    void theBarRepaintsOnlyWhereItsEndMoved_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::newRow("a wide bar, the first tenth") << 400 << 0.0 << 0.1;
        QTest::newRow("a narrow bar, near the end") << 120 << 0.8 << 0.95;
    }

    void theBarRepaintsOnlyWhereItsEndMoved()
    {
        QFETCH(int, width);
        QFETCH(double, from);
        QFETCH(double, to);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto *bar = new RefreshBar(
            10s, []() {}, nullptr);
        column->addWidget(bar);
        column->addStretch(1);
        window.resize(width, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(bar->width(), width);
        auto *countdown = bar->findChild<RefreshCountdown *>();
        countdown->pause();
        const int duration = countdown->duration();
        countdown->setCurrentTime(int(duration * from));
        QCoreApplication::processEvents();

        // Many more steps than the end moves device pixels, as the display's frames come.
        const PaintLog log(bar);
        const qreal ratio = bar->devicePixelRatioF();
        constexpr int kSteps = 2000;
        for (int i = 1; i <= kSteps; ++i) {
            countdown->setCurrentTime(int(duration * (from + (to - from) * i / kSteps)));
            QCoreApplication::processEvents();
        }
        const int moved = int(std::lround(width * ratio * (to - from)));
        QVERIFY2(log.rects.size() <= moved + 1,
                 qPrintable(QStringLiteral("%1 repaints for %2 device pixels")
                                .arg(log.rects.size())
                                .arg(moved)));
        QVERIFY(log.rects.size() >= moved / 2);
        for (const QRect &rect : log.rects)
            QVERIFY2(rect.width() <= 2, qPrintable(QStringLiteral("%1 wide").arg(rect.width())));

        // The strips add up to the bar as a full repaint draws it: filled to the new end only.
        auto *image = dynamic_cast<QImage *>(window.backingStore()->paintDevice());
        QVERIFY(image);
        const int end = int(std::lround(width * ratio * (1 - to)));
        const int y = int(bar->mapTo(&window, QPoint(0, 1)).y() * ratio);
        const QRgb fill = image->pixel(0, y);
        const QRgb empty = image->pixel(image->width() - 1, y);
        QVERIFY(fill != empty);
        QCOMPARE(image->pixel(end - 1, y), fill);
        QCOMPARE(image->pixel(end + 1, y), empty);
    }

    // The countdown wakes the program when the bar's end has moved a device pixel and at the end
    // of its round, and a bar out of sight only at the end: not at every frame of the display.
    void theCountdownWakesOnlyWhenTheEndMoves_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("a shown bar") << true;
        QTest::newRow("a bar out of sight") << false;
    }

    void theCountdownWakesOnlyWhenTheEndMoves()
    {
        QFETCH(bool, shown);
        int refreshes = 0;
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto *holder = new QWidget;
        auto *line = new QVBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        auto *bar = new RefreshBar(
            1500ms, [&refreshes]() { ++refreshes; }, nullptr);
        line->addWidget(bar);
        column->addWidget(holder);
        column->addStretch(1);
        window.resize(24, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (!shown)
            holder->hide();
        const int pixels = shown ? int(std::lround(bar->width() * bar->devicePixelRatioF())) : 0;

        // One whole round, from one refresh to the next.
        QTRY_COMPARE_WITH_TIMEOUT(refreshes, 1, kWaitMs);
        const TimerLog timers;
        QTRY_COMPARE_WITH_TIMEOUT(refreshes, 2, kWaitMs);
        QVERIFY2(
            timers.count <= pixels + 3,
            qPrintable(
                QStringLiteral("%1 wakes for %2 device pixels").arg(timers.count).arg(pixels)));
    }

    void theBarMayOutliveItsController()
    {
        auto controller = std::make_unique<RefreshBarController>();
        RefreshBar bar(
            10s, []() {}, controller.get());
        controller.reset();
        bar.restart(); // must not touch the controller that is gone
    }
};

QTEST_MAIN(StrategyHubTest)
#include "app_strategy_test.moc"
