// What every window test shares: the bound on its waits, the process-wide client pointed at a
// loopback server, finding and tapping widgets by object name, the notices a window shows, and a
// window like the real one (key selection, navigator, notice area) to host a screen.
#pragma once

#include "support/await.h"

#include "core/providers/key_provider.h"
#include "core/services/api_client.h"
#include "app/utils/app_scope.h"
#include "app/widgets/keyboard_focus.h"
#include "app/widgets/navigator.h"
#include "app/widgets/notice_area.h"

#include <QApplication>
#include <QChildEvent>
#include <QLabel>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

// Every wait of the window tests ends after this long at most.
inline constexpr int kWaitMs = 10000;

// Points the process-wide client at `baseUrl`, once per program: later calls, and the start-up
// gates of the window, find it ready.
inline void initSharedClient(const QUrl &baseUrl, const QTemporaryDir &cookies)
{
    await(ApiClient::shared().init(ApiClientConfig{
        baseUrl, cookies.path() + QStringLiteral("/.cookies/"), std::chrono::milliseconds(5000)}));
}

// True once every request of the shared client has been answered and its reply handled: the
// awaiting coroutines resume as a reply finishes, and the reply is deleted only after that.
inline bool sharedClientIdle()
{
    return ApiClient::shared().findChildren<QNetworkReply *>().isEmpty();
}

// The descendant of `root` named `name`, or null.
template <typename T = QWidget> T *child(const QObject *root, const QString &name)
{
    return root->findChild<T *>(name);
}

// Clicks the middle of a widget, as a user would.
inline void tap(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// The widget the keyboard types into in `window`: the focus widget, or the window itself.
inline QWidget *keyTarget(QWidget *window)
{
    QWidget *focused = QApplication::focusWidget();
    return focused && focused->window() == window->window() ? focused : window;
}

// Presses a key as the keyboard does: on whatever has the focus.
inline void press(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(keyTarget(window), key, modifiers);
}

// Types `text` into whatever has the focus.
inline void typeKeys(QWidget *window, const QString &text)
{
    QTest::keyClicks(keyTarget(window), text);
}

// Presses Tab until `target` has the focus; false when a round of the window never reaches it.
inline bool tabTo(QWidget *window, const QWidget *target, int limit = 60)
{
    for (int i = 0; i < limit && QApplication::focusWidget() != target; ++i)
        press(window, Qt::Key_Tab);
    return QApplication::focusWidget() == target;
}

// The object names of the widgets `presses` Tabs go through, starting from the focus now.
inline QStringList tabOrder(QWidget *window, int presses)
{
    QStringList out;
    for (int i = 0; i < presses; ++i) {
        press(window, Qt::Key_Tab);
        out << keyTarget(window)->objectName();
    }
    return out;
}

// The text of the notice shown in the window of `from`, or "" when none is shown.
inline QString shownNotice(const QWidget *from)
{
    NoticeArea *area = NoticeArea::of(from);
    if (!area || !area->isVisible() || !area->currentNotice())
        return {};
    return area->currentNotice()->text();
}

// The kind ("success", "error") of the notice last shown in the window of `from`.
inline QString shownNoticeKind(const QWidget *from)
{
    NoticeArea *area = NoticeArea::of(from);
    return area && area->currentNotice() ? area->currentNotice()->property("kind").toString()
                                         : QString();
}

// Counts the notices shown in a window, also those replaced before anyone looked.
class NoticeLog final : public QObject
{
public:
    explicit NoticeLog(NoticeArea *area) { area->installEventFilter(this); }

    [[nodiscard]] QStringList all() const { return m_texts; }
    [[nodiscard]] qsizetype count() const { return m_texts.size(); }
    [[nodiscard]] QString last() const { return m_texts.isEmpty() ? QString() : m_texts.last(); }
    [[nodiscard]] QString lastKind() const
    {
        return m_kinds.isEmpty() ? QString() : m_kinds.last();
    }
    void clear()
    {
        m_texts.clear();
        m_kinds.clear();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A notice is polished once, when first shown: its text and kind are set by then.
        if (event->type() == QEvent::ChildPolished) {
            auto *label = qobject_cast<QLabel *>(static_cast<QChildEvent *>(event)->child());
            if (label && label->objectName() == QLatin1String("notice")) {
                m_texts << label->text();
                m_kinds << label->property("kind").toString();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QStringList m_texts;
    QStringList m_kinds;
};

// A window with its own key selection, a navigator over `root`, a notice area and the window's
// keyboard habits.
struct TestWindow
{
    explicit TestWindow(QWidget *rootPage = nullptr)
        : root(rootPage ? rootPage : new QWidget)
        , scope(new AppScope(&window))
        , navigator(new Navigator(root, &window))
        , notices(new NoticeArea(&window))
        , log(notices)
        , keyboard(new KeyboardFocus(&window))
    {
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(navigator);
        window.resize(420, 760);
    }

    void show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        Q_UNUSED(QTest::qWaitForWindowExposed(&window));
    }

    [[nodiscard]] KeyProvider &keys() const { return scope->keys(); }

    QWidget window;
    QWidget *root;
    AppScope *scope;
    Navigator *navigator;
    NoticeArea *notices;
    NoticeLog log;
    KeyboardFocus *keyboard;
};

// What a screen opened through the navigator handed back, once it has closed.
struct OpenedScreen
{
    bool done = false;
    Screen::Result result;
};

inline std::shared_ptr<OpenedScreen> openScreen(const TestWindow &w, Screen *screen)
{
    auto outcome = std::make_shared<OpenedScreen>();
    [](QCoro::Task<Screen::Result> task, std::shared_ptr<OpenedScreen> out) -> QCoro::Task<> {
        out->result = co_await std::move(task);
        out->done = true;
    }(Navigator::open(w.root, screen), outcome);
    return outcome;
}
