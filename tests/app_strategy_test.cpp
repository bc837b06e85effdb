// The strategy hub with its kind selector, and the refresh bar with its controller.
#include "app_account_support.h"

#include "app/home/strategy_page.h"
#include "app/home/strategy_selector.h"
#include "app/theme/app_theme.h"
#include "app/widgets/refresh_bar.h"

#include <QMenu>
#include <QPointer>

using namespace std::chrono_literals;

namespace {

// Drives the strategy page through its selector's menu, and the refresh bar through real, short
// intervals. The selector is looked up inside the page's current body on every call, because
// switching kinds replaces that body and a kept pointer could belong to the old one. The bar tests
// then cover both orders of destruction between a bar and its controller, and the handover from
// one controller to another.
StrategySelector *selectorOf(const StrategyPage &page)
{
    return page.body()->findChild<StrategySelector *>(QStringLiteral("strategySelector"));
}

// The index is the position in the menu: 0 is the grid, 1 is dca and 2 is whaleoi, the kind a new
// page opens with. Triggering the action takes the path of a user's click.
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

} // namespace

class StrategyTest final : public QObject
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
        // A QPointer turns null when its widget is destroyed, so the test can watch the old list
        // go without owning it.
        QPointer<QWidget> firstGrid = page.body();
        choose(page, 1);
        QCOMPARE(page.current(), StrategyType::dca);
        QCOMPARE(page.body()->objectName(), QStringLiteral("dcaListPage"));
        choose(page, 0);
        QVERIFY(page.body() != firstGrid.data());
        // Waiting runs the event loop, so a deletion put off until later still counts.
        QTRY_VERIFY_WITH_TIMEOUT(!firstGrid, kWaitMs); // the old list is discarded
    }

    void choosingTheShownKindKeepsTheList()
    {
        StrategyPage page;
        page.show();
        QWidget *before = page.body();
        // Chooses the kind already on screen, so the body must remain the very same widget, not an
        // equal new one.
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
        // Triggering a checked action could toggle its mark off, so the mark is read again after a
        // repeated choice.
        choose(page, 0);
        QCOMPARE(markedKinds(page), QStringList{QStringLiteral("网格")});
    }

    void theBarRunsItsRefreshAndStartsAgain()
    {
        int refreshes = 0;
        RefreshBarController controller;
        // The callback holds the counter by reference, so the counter is declared first and
        // outlives the bar.
        RefreshBar bar(
            50ms, [&refreshes]() { ++refreshes; }, &controller);
        QVERIFY(controller.isAttached());
        // Two refreshes are needed: a bar that ran once and stopped would also reach one.
        QTRY_VERIFY_WITH_TIMEOUT(refreshes >= 2, kWaitMs);
    }

    void aResetFillsTheBarAgain()
    {
        int refreshes = 0;
        RefreshBarController controller;
        RefreshBar bar(
            2s, [&refreshes]() { ++refreshes; }, &controller);
        // Waits until the bar has visibly run down, or the reset would have nothing to restore. At
        // an even pace, 0.9 of 2 s is reached after about 200 ms, well before a refresh is due.
        QTRY_VERIFY_WITH_TIMEOUT(bar.remainingFraction() < 0.9, kWaitMs);
        controller.reset();
        QVERIFY(bar.remainingFraction() > 0.99);
        // The reset refills the bar without running the refresh itself.
        QCOMPARE(refreshes, 0);
    }

    void aResetAfterTheBarIsGoneDoesNothing()
    {
        RefreshBarController controller;
        {
            // The inner scope destroys the bar while the controller lives on, and the controller
            // must notice.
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
        // The handover must detach the first controller as well as attach the second, so that only
        // one drives the bar.
        bar.setController(&second);
        QVERIFY(!first.isAttached());
        QVERIFY(second.isAttached());
        bar.setInterval(3s);
        QCOMPARE(bar.interval(), 3s);
    }

    void theBarMayOutliveItsController()
    {
        // Held by a unique_ptr so that the test can end its life before the bar's.
        auto controller = std::make_unique<RefreshBarController>();
        RefreshBar bar(
            10s, []() {}, controller.get());
        // This is the pointer's own reset: it destroys the controller and doesn't refill the bar
        // as the controller's reset does.
        controller.reset();
        bar.restart(); // must not touch the controller that is gone
    }
};

QTEST_MAIN(StrategyTest)
#include "app_strategy_test.moc"
