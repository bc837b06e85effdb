// The shared pieces of the window: notices, the confirmation dialog, the bottom sheet, the
// navigator of pushed screens, pull-to-refresh and elided labels; the keys of the dialogs and
// sheets, and the ring that shows where Tab went.
#include "support/account_support.h"
#include "support/plain_text_checks.h"

#include "app/theme/app_theme.h"
#include "app/utils/notices.h"
#include "app/widgets/bottom_sheet.h"
#include "app/widgets/confirm_dialog.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/keyboard_focus.h"
#include "app/widgets/navigator.h"
#include "app/widgets/notice_area.h"
#include "app/widgets/pull_to_refresh.h"
#include "app/widgets/stat_row.h"
#include "app/widgets/summary_bar.h"

#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <QCoro/QCoroTimer>

#include <memory>

namespace {

// A window like the real one: a navigator over a root page, a notice area and the window's
// keyboard habits.
struct Window
{
    // The window is built before the widgets that are given its address. Everything the keyboard
    // tests need is in place when the constructor returns: the window is laid out, shown and
    // active.
    Window()
        : root(new QWidget)
        , navigator(new Navigator(root, &window))
        , keyboard(new KeyboardFocus(&window))
    {
        // The pointer is not kept. Tests reach the area again through NoticeArea::of() with any
        // widget of the window, such as the root page.
        new NoticeArea(&window);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(navigator);
        window.resize(400, 700);
        window.show();
        // Qt gives keyboard focus only inside the active window. Without this,
        // QApplication::focusWidget() could stay null, and the tests that compare it or send keys
        // to it would break.
        QApplication::setActiveWindow(&window);
        // The result is dropped on purpose of the macro, so running out of time here does not fail
        // a test by itself.
        Q_UNUSED(QTest::qWaitForWindowExposed(&window));
    }

    // Has to stay the first member: members are initialised in the order they are declared, and
    // the navigator and the keyboard object are handed its address.
    QWidget window;
    QWidget *root;
    Navigator *navigator;
    KeyboardFocus *keyboard;
};

// Presses the keys a row of a table names, one after the other: "Return", "Enter", "Escape",
// "Space", "Tab", "Backtab" (Shift+Tab).
void pressAll(QWidget *window, const QString &keys)
{
    // Built on the first call and shared by all later ones. Shift+Tab is sent as Key_Tab with the
    // Shift modifier, and the keypad's Enter carries KeypadModifier as a real keypad key does. A
    // new key name in a test table needs an entry here.
    static const QHash<QString, QPair<Qt::Key, Qt::KeyboardModifiers>> named = {
        {QStringLiteral("Return"), {Qt::Key_Return, Qt::NoModifier}},
        {QStringLiteral("Enter"), {Qt::Key_Enter, Qt::KeypadModifier}},
        {QStringLiteral("Escape"), {Qt::Key_Escape, Qt::NoModifier}},
        {QStringLiteral("Space"), {Qt::Key_Space, Qt::NoModifier}},
        {QStringLiteral("Tab"), {Qt::Key_Tab, Qt::NoModifier}},
        {QStringLiteral("Backtab"), {Qt::Key_Tab, Qt::ShiftModifier}}};
    for (const QString &key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // An unknown name is recorded as a failure, but the macro returns only from this helper.
        // The calling test goes on to its next check without the remaining keys.
        QVERIFY2(named.contains(key), qPrintable(key));
        press(window, named.value(key).first, named.value(key).second);
    }
}

// A pushed screen whose back action hands back a text of its own.
class BackCountingScreen final : public Screen
{
public:
    // The text handed to finish() is what goingBack() waits for. Seeing "went back" as the result
    // shows that the gesture came through this override and did not simply drop the screen.
    void back() override
    {
        ++backs;
        finish(QStringLiteral("went back"));
    }
    int backs = 0;
};

// Where a test and a running task meet. The value means something only once done is true: before
// that a bool reads false and an optional reads empty, which would pass for "no" or "nothing
// chosen". T has to be default constructible.
template <typename T> struct Outcome
{
    bool done = false;
    T value{};
};

// Starts `task` and records its result when it ends.
template <typename T> std::shared_ptr<Outcome<T>> start(QCoro::Task<T> task)
{
    // Shared by the test and the coroutine, so a test that returns early on a failed check leaves
    // valid memory for a task that ends later.
    auto outcome = std::make_shared<Outcome<T>>();
    // The lambda captures nothing and takes both values as parameters. Parameters are moved into
    // the coroutine's frame, while captures would vanish with the temporary lambda at the end of
    // this statement. QCoro starts a task at once and keeps it running after its Task object is
    // dropped, so on return from start() the task has already run to its first wait.
    [](QCoro::Task<T> t, std::shared_ptr<Outcome<T>> out) -> QCoro::Task<> {
        out->value = co_await std::move(t);
        // Set after the value, so whoever sees done also sees the result.
        out->done = true;
    }(std::move(task), outcome);
    return outcome;
}

} // namespace

// QTest runs each private slot as a test and feeds it the rows of the slot with the same name plus
// "_data". Tests that need a window build their own Window, so no notice, dialog or pushed screen
// carries over to the next. The asynchronous ones share a pattern: start the task, make the
// gesture, wait for done, then compare the value.
class WidgetsTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests. The ring test takes its expected colour from this same dark
    // theme.
    void initTestCase() { AppTheme::dark().apply(*qApp); }

    void notices_data()
    {
        QTest::addColumn<bool>("success");
        // The rows stream plain literals, which QTest converts to the QString this column
        // declares. QFETCH has to name that same type.
        QTest::addColumn<QString>("kind");
        QTest::newRow("success notice") << true << "success";
        QTest::newRow("error notice") << false << "error";
    }

    void notices()
    {
        QFETCH(bool, success);
        QFETCH(QString, kind);
        Window w;
        if (success)
            showSuccessNotice(w.root, QStringLiteral("API key saved"));
        else
            showErrorNotice(w.root, QStringLiteral("Failed to load API keys"));
        QCOMPARE(shownNotice(w.root), success ? QStringLiteral("API key saved")
                                              : QStringLiteral("Failed to load API keys"));
        QCOMPARE(shownNoticeKind(w.root), kind);
        // The notice sits above the bottom edge, inside the window.
        NoticeArea *area = NoticeArea::of(w.root);
        // With the window at 700 pixels high, the bottom edge may be at 699 at most, and the next
        // check wants the top edge below 350.
        QVERIFY(area->geometry().bottom() < w.window.height());
        QVERIFY(area->geometry().top() > w.window.height() / 2);
    }

    void aSecondNoticeReplacesTheFirst()
    {
        Window w;
        // Both notices are raised without a turn of the event loop between them, so the second has
        // to take over at once and not wait for the first one's time to run out.
        showErrorNotice(w.root, QStringLiteral("first"));
        showErrorNotice(w.root, QStringLiteral("second"));
        QCOMPARE(shownNotice(w.root), QStringLiteral("second"));
        // findChildren() also returns hidden labels and labels waiting for deleteLater(). A first
        // notice that was merely hidden would make this 2.
        QCOMPARE(w.window.findChildren<QLabel *>(QStringLiteral("notice")).size(), 1);
    }

    void aNoticeGoesAwayByItself()
    {
        Window w;
        showSuccessNotice(w.root, QStringLiteral("策略已暂停"));
        auto *timer = child<QTimer>(&w.window, QStringLiteral("noticeTimer"));
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 4000);
        // The timer runs in real time here, so the limit has to be longer than its 4000 ms
        // interval.
        QTRY_VERIFY_WITH_TIMEOUT(shownNotice(w.root).isEmpty(), kWaitMs);
    }

    void aNoticeWithoutAWindowIsDropped()
    {
        QWidget lonely;
        showErrorNotice(&lonely, QStringLiteral("nobody sees this"));
        showSuccessNotice(nullptr, QStringLiteral("nor this"));
        // A notice raised from a widget with no area around it must not create one on the way.
        QCOMPARE(NoticeArea::of(&lonely), nullptr);
    }

    void confirmation_data()
    {
        // The names are matched by the chain of conditions in confirmation(), where anything
        // unknown falls through to the click on the veil. A new gesture needs a branch of its own
        // there.
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes button") << "confirm" << true;
        QTest::newRow("no button") << "cancel" << false;
        QTest::newRow("Escape") << "escape" << false;
        QTest::newRow("tap on the veil") << "veil" << false;
    }

    void confirmation()
    {
        QFETCH(QString, gesture);
        QFETCH(bool, answer);
        Window w;
        auto outcome = start(confirmAction(
            w.root, ConfirmRequest{QStringLiteral("Delete API key"),
                                   QStringLiteral("Delete this API key from the app?"),
                                   QStringLiteral("Cancel"), QStringLiteral("Delete"), true}));
        // Looked up without turning the event loop: the dialog has to exist by the time the task
        // reaches its first wait inside start().
        auto *dialog = child(&w.window, QStringLiteral("confirmDialog"));
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(child<QLabel>(dialog, QStringLiteral("dialogTitle"))->text(),
                 QStringLiteral("Delete API key"));
        // The dialog widget covers the veil as well as the box, so the last branch clicks the
        // dialog itself at (5, 5), a corner the box must leave free. Escape goes to whatever holds
        // the focus, as a real key would.
        if (gesture == QLatin1String("confirm"))
            QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("dialogConfirm")),
                              Qt::LeftButton);
        else if (gesture == QLatin1String("cancel"))
            QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("dialogCancel")),
                              Qt::LeftButton);
        else if (gesture == QLatin1String("escape"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, kWaitMs);
        QCOMPARE(outcome->value, answer);
        // The answer may arrive before the dialog is gone, so its removal is waited for
        // separately.
        QTRY_VERIFY_WITH_TIMEOUT(!child(&w.window, QStringLiteral("confirmDialog")), kWaitMs);
    }

    void confirmationByKeyboard_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("answer");
        QTest::newRow("Enter confirms what was just asked for") << "Return" << true;
        QTest::newRow("the keypad's Enter too") << "Enter" << true;
        QTest::newRow("Space on the focused confirm") << "Space" << true;
        QTest::newRow("Escape cancels") << "Escape" << false;
        QTest::newRow("Shift+Tab reaches cancel") << "Backtab Return" << false;
        QTest::newRow("Tab reaches cancel") << "Tab Space" << false;
        // Traced from the confirm button, which has the focus at the start: the first Tab goes to
        // cancel, the second back to confirm, and Return answers yes. If the focus could slip to
        // the field below, this row would not get its answer.
        QTest::newRow("Tab goes round the two buttons only") << "Tab Tab Return" << true;
    }

    void confirmationByKeyboard()
    {
        QFETCH(QString, keys);
        QFETCH(bool, answer);
        Window w;
        auto *field = new QLineEdit(w.root); // what had the focus before the dialog opened
        // A child added to a window that is already visible stays hidden until it is shown, and a
        // hidden field cannot take the focus.
        field->show();
        field->setFocus();
        auto outcome = start(confirmAction(
            w.root, ConfirmRequest{QStringLiteral("暂停策略"), QStringLiteral("确认暂停 A 吗？"),
                                   QStringLiteral("取消"), QStringLiteral("暂停"), true}));
        auto *dialog = child(&w.window, QStringLiteral("confirmDialog"));
        QVERIFY(dialog && dialog->isVisible());
        // The rows of the table are all counted from this starting point, so a dialog that focused
        // cancel first would turn their answers round.
        QCOMPARE(QApplication::focusWidget(), child(dialog, QStringLiteral("dialogConfirm")));
        pressAll(&w.window, keys);
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, kWaitMs);
        QCOMPARE(outcome->value, answer);
        QVERIFY(field->text().isEmpty()); // no key went through to the screen below
        // The focus has to return to the field that had it, though it may do so only after the
        // answer is out.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), field, kWaitMs);
    }

    void aHeldEnterDoesNotAnswerTheDialogItOpened()
    {
        Window w;
        auto *ask = new QPushButton(QStringLiteral("暂停"), w.root);
        ask->show();
        std::shared_ptr<Outcome<bool>> outcome;
        // The captures are references to locals of this test, which live until it returns. The
        // task is started from inside the click, so the dialog opens while the key press is still
        // being delivered.
        connect(ask, &QPushButton::clicked, ask, [&]() {
            outcome = start(confirmAction(w.root, ConfirmRequest{QStringLiteral("暂停策略"),
                                                                 QStringLiteral("确认暂停 A 吗？"),
                                                                 QStringLiteral("取消"),
                                                                 QStringLiteral("暂停"), true}));
        });
        ask->setFocus(Qt::TabFocusReason);
        QTest::keyPress(ask, Qt::Key_Return); // the press opens the dialog
        // Still empty if the button reacted only to the release of the key, which has not been
        // sent yet.
        QVERIFY(outcome);
        // The key is still held: its repeats reach the dialog's focused confirm button.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                         true);
        // The event is built by hand because its last argument marks it as an auto-repeat. The
        // target is asked for anew, since the focus has moved from the button to the dialog after
        // the press.
        QApplication::sendEvent(keyTarget(&w.window), &repeat);
        QVERIFY(!outcome->done);
        QTest::keyRelease(keyTarget(&w.window), Qt::Key_Return);
        press(&w.window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, kWaitMs);
        // Had the repeat or the release confirmed the dialog, this would be true. The answer has
        // to come from Escape.
        QCOMPARE(outcome->value, false);
    }

    void aConfirmationForAClosedScreenAnswersNo()
    {
        Window w;
        auto *screen = new QWidget(w.root);
        auto outcome = start(confirmAction(
            screen, ConfirmRequest{QStringLiteral("暂停策略"), QStringLiteral("确认暂停 A 吗？"),
                                   QStringLiteral("取消"), QStringLiteral("暂停"), true}));
        // The asking widget goes away while the dialog is open. The waiting task must still end,
        // or its caller would hang, and it must end with no rather than yes.
        delete screen;
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, kWaitMs);
        QCOMPARE(outcome->value, false);
    }

    void serverTextIsShownAsTyped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("bold tags") << "<b>X</b>";
        QTest::newRow("a picture") << R"(<img src="data:image/png;base64,AAAA" width="300">)";
        QTest::newRow("a link") << R"(<a href="https://example.com/">BTC</a>)";
        // Holds no tag, only an entity. It has to show as its separate characters and not as one
        // bracket.
        QTest::newRow("an escaped bracket") << "BTC &lt;3";
    }

    // Market names, key names and server messages reach the screen through the shared pieces;
    // whatever they hold, they show as typed.
    void serverTextIsShownAsTyped()
    {
        QFETCH(QString, name);
        Window w;
        // Puts the name in the middle of a sentence, so text that does not start with markup is
        // covered too.
        const QString question = QStringLiteral("确认暂停 ") + name + QStringLiteral(" 吗？");
        auto answer =
            start(confirmAction(w.root, ConfirmRequest{name, question, QStringLiteral("取消"),
                                                       QStringLiteral("暂停"), true}));
        auto *dialog = child(&w.window, QStringLiteral("confirmDialog"));
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(shownText(child<QLabel>(dialog, QStringLiteral("dialogText"))), question);
        QCOMPARE(shownText(child<QLabel>(dialog, QStringLiteral("dialogTitle"))), name);
        // Searches the whole window, so a label that is not looked up by name above is caught as
        // well. An empty list means none was found.
        QCOMPARE(labelsReadingMarkup(&w.window), QStringList());
        QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("dialogCancel")),
                          Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(answer->done, kWaitMs);

        showErrorNotice(w.root, name);
        QCOMPARE(shownText(NoticeArea::of(w.root)->currentNotice()), name);

        auto *row = new StatRow(name, name, {}, w.root);
        auto *summary =
            new SummaryBar({SummaryItem{name, name, std::nullopt}}, std::nullopt, w.root);
        auto choice = start(chooseFromSheet(w.root, name, {SheetChoice{name, name, {}, {}}}));
        auto *sheet = child(&w.window, QStringLiteral("bottomSheet"));
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(shownText(child<QLabel>(sheet, QStringLiteral("sheetTitle"))), name);
        QCOMPARE(labelsReadingMarkup(row), QStringList());
        QCOMPARE(labelsReadingMarkup(summary), QStringList());
        // Done while the sheet is open, so it takes in the sheet together with the row and the
        // summary built on the root page.
        QCOMPARE(labelsReadingMarkup(&w.window), QStringList());
        // Closes the sheet so that its task ends before the window is destroyed.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY_WITH_TIMEOUT(choice->done, kWaitMs);
    }

    void bottomSheet_data()
    {
        QTest::addColumn<int>("tapped"); // -1: the veil
        QTest::newRow("second row") << 1;
        QTest::newRow("closed without a choice") << -1;
    }

    void bottomSheet()
    {
        QFETCH(int, tapped);
        Window w;
        const AppTheme &theme = AppTheme::dark();
        auto outcome = start(chooseFromSheet(
            w.root, QStringLiteral("选择要创建策略的账户"),
            {SheetChoice{QStringLiteral("OKX main"), QStringLiteral("ab12****"),
                         QStringLiteral("OKX"), theme.tintChip(theme.colors.accent, 0.10)},
             SheetChoice{QStringLiteral("BN main"), QStringLiteral("cd34****"),
                         QStringLiteral("BN"), theme.tintChip(theme.colors.amber, 0.14)}}));
        auto *sheet = child(&w.window, QStringLiteral("bottomSheet"));
        QVERIFY(sheet && sheet->isVisible());
        // The names line up although "OKX" makes a wider chip than "BN".
        auto titleLeft = [sheet](int row) {
            // The title is the row's first text, above the masked key.
            const auto texts =
                child(sheet, QStringLiteral("sheetRow%1").arg(row))->findChildren<ElidedLabel *>();
            // Positions are mapped to the sheet because a label's own x is relative to its parent,
            // and the two labels have different parents.
            return texts.isEmpty() ? -1 : texts.first()->mapTo(sheet, QPoint(0, 0)).x();
        };
        QCOMPARE(titleLeft(0), titleLeft(1));
        // Row numbers start at 0, so only a negative number means the veil.
        if (tapped >= 0)
            QTest::mouseClick(child(sheet, QStringLiteral("sheetRow%1").arg(tapped)),
                              Qt::LeftButton);
        else
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, kWaitMs);
        // An empty optional keeps "closed" apart from a choice of row 0. The wait for done comes
        // first because the value is also empty while the sheet is open.
        QCOMPARE(outcome->value, tapped >= 0 ? std::optional<int>(tapped) : std::nullopt);
    }

    void sheetByKeyboard_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("chosen"); // -1: closed without a choice
        // The focus starts on row 0 of two. "Tab Tab Enter" goes 0, 1, 0 and takes row 0, while
        // "Backtab Return" wraps from 0 to 1 and takes row 1.
        QTest::newRow("Enter takes the first row") << "Return" << 0;
        QTest::newRow("Tab and Space take the second") << "Tab Space" << 1;
        QTest::newRow("Tab goes round the rows only") << "Tab Tab Enter" << 0;
        QTest::newRow("Shift+Tab from the first reaches the last") << "Backtab Return" << 1;
        QTest::newRow("Escape closes without a choice") << "Escape" << -1;
    }

    void sheetByKeyboard()
    {
        QFETCH(QString, keys);
        QFETCH(int, chosen);
        Window w;
        auto outcome = start(chooseFromSheet(
            w.root, QStringLiteral("选择要创建策略的账户"),
            {SheetChoice{QStringLiteral("OKX main"), QStringLiteral("ab12****"), {}, {}},
             SheetChoice{QStringLiteral("BN main"), QStringLiteral("cd34****"), {}, {}}}));
        auto *sheet = child(&w.window, QStringLiteral("bottomSheet"));
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(QApplication::focusWidget(), child(sheet, QStringLiteral("sheetRow0")));
        pressAll(&w.window, keys);
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, kWaitMs);
        QCOMPARE(outcome->value, chosen >= 0 ? std::optional<int>(chosen) : std::nullopt);
    }

    // The ring marks what Tab reached; a text field frames itself, and a click shows no ring.
    void theRingFollowsTab()
    {
        Window w;
        auto *column = new QVBoxLayout(w.root);
        auto *field = new QLineEdit;
        field->setObjectName(QStringLiteral("field"));
        auto *button = new QPushButton(QStringLiteral("保存"));
        button->setObjectName(QStringLiteral("button"));
        column->addWidget(field);
        column->addWidget(button);
        // The layout shows its children on a posted event. Until then Tab would skip them, as Qt
        // passes over hidden widgets.
        QTRY_VERIFY_WITH_TIMEOUT(button->isVisible(), kWaitMs);
        QVERIFY(tabTo(&w.window, field));
        QCOMPARE(w.keyboard->ringTarget(), nullptr);
        press(&w.window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button);
        QCOMPARE(w.keyboard->ringTarget(), button);
        // The ring is looked for in the button's own rendering. The middle column comes from the
        // width of the image, which is in device pixels, so it stays the middle on a scaled
        // display. For an image 200 wide, the pixel read is (100, 1), close to the top edge.
        const QImage shot = button->grab().toImage();
        const QColor accent = AppTheme::dark().focusRing.colour;
        QCOMPARE(shot.pixelColor(shot.width() / 2, 1).rgb(), accent.rgb());
        QTest::mouseClick(field, Qt::LeftButton);
        QCOMPARE(w.keyboard->ringTarget(), nullptr);
        // The same button carried the ring a moment ago when Tab reached it, so the way the focus
        // arrived decides, not the widget.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(w.keyboard->ringTarget(), nullptr);
    }

    void enterPressesTheFocusedButton()
    {
        Window w;
        auto *button = new QPushButton(QStringLiteral("保存"), w.root);
        button->show();
        QSignalSpy clicks(button, &QPushButton::clicked);
        QVERIFY(tabTo(&w.window, button));
        press(&w.window, Qt::Key_Return);
        press(&w.window, Qt::Key_Enter, Qt::KeypadModifier);
        // One click for Return and one for the keypad's Enter. A key that clicked on both press
        // and release would give more.
        QCOMPARE(clicks.size(), 2);
        button->setEnabled(false);
        // Sent straight to the button, because a disabled widget loses the focus and a key sent by
        // focus would no longer reach it.
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(clicks.size(), 2);
    }

    void aPushedScreenHandsItsTextBack()
    {
        Window w;
        auto *screen = new Screen;
        // Finds the navigator from a widget inside it, where goingBack() calls push() on the
        // navigator directly.
        auto outcome = start(Navigator::open(w.root, screen));
        QCOMPARE(w.navigator->top(), screen);
        QVERIFY(screen->isVisible());
        QVERIFY(!w.root->isVisible());
        screen->finish(QStringLiteral("策略已删除"));
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, kWaitMs);
        QCOMPARE(outcome->value, std::optional<QString>(QStringLiteral("策略已删除")));
        // The depth counts pushed screens only, so with just the root page left it is 0.
        QCOMPARE(w.navigator->depth(), 0);
        QVERIFY(w.root->isVisible());
    }

    void goingBack_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("mouse back button") << "mouse";
        QTest::newRow("navigator back") << "call";
    }

    void goingBack()
    {
        QFETCH(QString, gesture);
        Window w;
        auto *screen = new BackCountingScreen;
        // Gives the mouse row a child to press on. The back button has to work wherever the
        // pointer is, not just on the bare screen.
        auto *inner = new QPushButton(QStringLiteral("inner"), screen);
        auto outcome = start(w.navigator->push(screen));
        // The mouse branch sends a press without a release, so going back has to act on the press.
        if (gesture == QLatin1String("escape"))
            QTest::keyClick(screen, Qt::Key_Escape);
        else if (gesture == QLatin1String("mouse"))
            QTest::mousePress(inner, Qt::BackButton);
        else
            w.navigator->back();
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, kWaitMs);
        QCOMPARE(outcome->value, std::optional<QString>(QStringLiteral("went back")));
    }

    void backWithNothingPushedIsLeftToTheMainScreen()
    {
        Window w;
        QSignalSpy spy(w.navigator, &Navigator::rootBackRequested);
        w.navigator->back();
        QCOMPARE(spy.size(), 1);
    }

    void aScreenWithoutNavigatorReturnsNothing()
    {
        QWidget lonely;
        auto outcome = start(Navigator::open(&lonely, new Screen));
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, kWaitMs);
        // The task has to end with an empty result, not wait for a screen that can never be closed
        // by its user.
        QVERIFY(!outcome->value);
    }

    void pullToRefresh_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("wheel past the top") << "wheel";
        QTest::newRow("F5") << "f5";
        QTest::newRow("drag down past the top") << "drag";
    }

    void pullToRefresh()
    {
        QFETCH(QString, gesture);
        Window w;
        auto *column = new QVBoxLayout(w.root);
        auto *area = new QScrollArea;
        auto *content = new QWidget;
        // Far taller than the 700-pixel window, so the area has something to scroll and its top
        // edge is a real limit.
        content->setMinimumHeight(2000);
        area->setWidget(content);
        column->addWidget(area);
        // The layout shows the area on a posted event; then the content gives it its range.
        QTRY_VERIFY_WITH_TIMEOUT(area->isVisible() && area->verticalScrollBar()->maximum() > 0,
                                 kWaitMs);

        int reloads = 0;
        auto release = std::make_shared<bool>(false);
        // The body is a coroutine that reads its captures from the lambda object after every
        // sleep, so that object has to outlive the reload.
        auto *pull = new PullToRefresh(area, [&reloads, release]() -> QCoro::Task<> {
            ++reloads;
            // Keeps the reload running until the test sets the flag, looking again every 10 ms.
            // This leaves time to check the busy state and to try a second pull.
            while (!*release)
                co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        });
        auto *indicator = child(area, QStringLiteral("refreshIndicator"));
        auto act = [&]() {
            if (gesture == QLatin1String("wheel")) {
                // Two upward notches of 120 each, 240 in all, while the list is already at its
                // top. Together they must count as one pull.
                for (int i = 0; i < 2; ++i) {
                    QWheelEvent wheel(
                        QPointF(50, 50), area->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                        QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                    QApplication::sendEvent(area->viewport(), &wheel);
                }
            } else if (gesture == QLatin1String("f5")) {
                // Goes to the window and not to the scroll area, so the shortcut has to work
                // without the list having the focus.
                QTest::keyClick(&w.window, Qt::Key_F5);
            } else {
                // A drag 100 pixels down, from y = 20 to y = 120, beginning and ending in the
                // viewport.
                QTest::mousePress(area->viewport(), Qt::LeftButton, {}, QPoint(50, 20));
                QTest::mouseMove(area->viewport(), QPoint(50, 120));
                QTest::mouseRelease(area->viewport(), Qt::LeftButton, {}, QPoint(50, 120));
            }
        };
        act();
        // Checked without turning the event loop, so the reload has to start during the gesture
        // itself.
        QCOMPARE(reloads, 1);
        QVERIFY(pull->isRefreshing());
        QVERIFY(indicator->isVisible());
        act(); // a second pull while the reload runs starts nothing
        QCOMPARE(reloads, 1);
        *release = true;
        QTRY_VERIFY_WITH_TIMEOUT(!pull->isRefreshing(), kWaitMs);
        QVERIFY(!indicator->isVisible());
    }

    void aWheelInsideTheListOnlyScrolls()
    {
        Window w;
        auto *column = new QVBoxLayout(w.root);
        auto *area = new QScrollArea;
        auto *content = new QWidget;
        content->setMinimumHeight(2000);
        area->setWidget(content);
        column->addWidget(area);
        // The layout shows the area on a posted event; then the content gives it its range.
        QTRY_VERIFY_WITH_TIMEOUT(area->isVisible() && area->verticalScrollBar()->maximum() > 0,
                                 kWaitMs);
        // Away from the top, the wheel has room to scroll and must not be taken for a pull.
        area->verticalScrollBar()->setValue(500);
        int reloads = 0;
        new PullToRefresh(area, [&reloads]() -> QCoro::Task<> {
            ++reloads;
            co_return;
        });
        // One event of 240, the same total as the two notches that do start a reload in
        // pullToRefresh(). Only the starting position differs.
        QWheelEvent wheel(QPointF(50, 50), area->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, 240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area->viewport(), &wheel);
        QCOMPARE(reloads, 0);
    }

    void longTextsAreCutWithAnEllipsis()
    {
        ElidedLabel label(QStringLiteral("A very long account name that cannot fit"));
        // The label is never shown, and Qt holds back the resize event of a hidden widget until it
        // is. The shown text therefore has to follow the current width without that event.
        label.resize(80, 20);
        QVERIFY(label.shownText().endsWith(QStringLiteral("…")));
        QVERIFY(label.shownText().size() < label.text().size());
        label.resize(2000, 20);
        QCOMPARE(label.shownText(), label.text());
    }
};

// Creates the QApplication before the test object runs, which is why initTestCase() can use qApp.
// The include below is needed because the class with Q_OBJECT is defined in a source file, not a
// header.
QTEST_MAIN(WidgetsTest)
#include "app_widgets_test.moc"
