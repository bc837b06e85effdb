/*
 * Leads from an empty window to the right screen: the Navigator's root page is a BootstrapGate,
 * which awaits the HTTP client and then puts an AuthGate into its own stack. AuthGate reruns
 * rebuild() on each changed signal, reads the session state afresh and shows a login page, a main
 * page or its permanent spinner page. Two flags keep repeated signals from starting the update
 * check again or loading the keys twice for one sign-in. The order matters: client first, then
 * session, then the user's key selection, then the main screen that reads it.
 */
#include "app/torvane_app.h"

#include "core/providers/auth_provider.h"
#include "core/providers/key_provider.h"
#include "core/services/api_client.h"
#include "app/account/login_page.h"
#include "app/home/home_page.h"
#include "app/theme/app_theme.h"
#include "app/theme/icons.h"
#include "app/theme/style_sheets.h"
#include "app/update/app_update_flow.h"
#include "app/utils/app_scope.h"
#include "app/widgets/keyboard_focus.h"
#include "app/widgets/navigator.h"
#include "app/widgets/notice_area.h"
#include "app/widgets/spinner.h"
#include "app/widgets/text_label.h"

#include <QKeyEvent>
#include <QLabel>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A page holding only a centred spinner.
QWidget *spinnerPage(const QString &name)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    auto *column = new QVBoxLayout(page);
    column->addWidget(new Spinner(36), 0, Qt::AlignCenter);
    return page;
}

} // namespace

TorvaneApp::TorvaneApp(QWidget *parent)
    : QWidget(parent)
    , m_scope(new AppScope(this))
    , m_navigator(new Navigator(new BootstrapGate, this))
    , m_notices(new NoticeArea(this))
{
    setObjectName(QStringLiteral("torvaneApp"));
    setWindowTitle(QStringLiteral("Torvane"));
    new KeyboardFocus(this);
    setMinimumSize(360, 640);
    resize(440, 820);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, AppTheme::dark().colors.background);
    setPalette(p);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_navigator);
}

// Escape goes back only when pressed alone; Shift+Escape and other keys go on to the base class.
void TorvaneApp::keyPressEvent(QKeyEvent *event)
{
    // Escape reaches the window itself when no widget has the focus.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_navigator->back();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

BootstrapGate::BootstrapGate(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("bootstrapGate"));
    m_layout->addWidget(spinnerPage(QStringLiteral("startupSpinner")));
}

void BootstrapGate::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it reappears; the flag, set before the job starts,
    // keeps start-up to one run.
    if (m_started)
        return;
    m_started = true;
    runStartup();
}

// Runs detached: showEvent() drops the returned task, so no caller would see an exception. Both
// catch blocks therefore turn it into text for the failure page.
QCoro::Task<> BootstrapGate::runStartup()
{
    QPointer self(this);
    // The platform's system bars do not exist on the desktop; preparing the client is the job.
    QString failure;
    try {
        co_await ApiClient::shared().init();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("Unknown error");
    }
    // The gate may have been destroyed while init() was awaited, so no member may be touched
    // before this test.
    if (!self)
        co_return;
    // The client's own state decides, not the exception: once initialised, the gate moves on even
    // if init() threw, and the caught text is dropped.
    if (!ApiClient::shared().isInitialised()) {
        showFailure(failure);
        co_return;
    }
    auto *gate = new AuthGate(this);
    m_layout->addWidget(gate);
    m_layout->setCurrentWidget(gate);
}

void BootstrapGate::showFailure(const QString &reason)
{
    const AppTheme &theme = AppTheme::dark();
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("startupFailure"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addStretch(1);
    auto *icon = new TextLabel;
    icon->setPixmap(iconPixmap(IconGlyph::ErrorOutline, theme.colors.loss, 40));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *title = new TextLabel(QStringLiteral("App initialization failed"));
    title->setObjectName(QStringLiteral("startupFailureTitle"));
    title->setFont(theme.font(TextRole::heading, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *text = new TextLabel(reason);
    text->setObjectName(QStringLiteral("startupFailureText"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setFont(theme.font(TextRole::body));
    text->setStyleSheet(textColourSheet(theme.colors.mutedText));
    column->addWidget(text);
    column->addStretch(1);
    m_layout->addWidget(page);
    m_layout->setCurrentWidget(page);
}

AuthGate::AuthGate(QWidget *parent)
    : QWidget(parent)
    , m_auth(authProvider(parent)) // the first use creates the holder and starts the check
    , m_layout(new QStackedLayout(this))
    , m_spinnerPage(spinnerPage(QStringLiteral("sessionSpinner")))
{
    setObjectName(QStringLiteral("authGate"));
    m_layout->addWidget(m_spinnerPage);
    // Connected before the first rebuild(), which then reads whatever state the check has reached,
    // so no change is lost between the two.
    connect(&m_auth, &AuthProvider::changed, this, &AuthGate::rebuild);
    rebuild();
}

// Can run any number of times: a login or main page that already fits the state is kept, so a
// signal that changes nothing visible does not discard what the user has typed. A sign-in that
// finds m_keysLoaded false begins a key session and queues the key load; later signals find it
// true and skip both. Signing out resets it for the next user.
void AuthGate::rebuild()
{
    if (!m_updateCheckStarted && !m_auth.isLoading()) {
        m_updateCheckStarted = true;
        // After the current frame, and only while this gate is still shown.
        QTimer::singleShot(0, this, &AuthGate::startAutomaticUpdateCheck);
    }
    if (m_auth.isLoading()) {
        replaceContent(nullptr);
        return;
    }
    if (!m_auth.isLoggedIn()) {
        m_keysLoaded = false;
        if (!qobject_cast<LoginPage *>(m_content))
            replaceContent(new LoginPage(this));
        return;
    }
    const bool newSignIn = !m_keysLoaded;
    // Before the main screen reads the selection: one left by another user must not be used.
    if (newSignIn && m_auth.user())
        keyProvider(this).beginSession(*m_auth.user());
    if (!qobject_cast<HomePage *>(m_content))
        replaceContent(new HomePage(this));
    if (newSignIn) {
        m_keysLoaded = true;
        QTimer::singleShot(0, this, [this]() { keyProvider(this).autoLoadKeys(); });
    }
}

void AuthGate::startAutomaticUpdateCheck()
{
    Q_EMIT automaticUpdateCheckDue();
    AppUpdateFlow::check(this); // reports its own failures; the gate does not wait for it
}

void AuthGate::replaceContent(QWidget *next)
{
    if (QWidget *old = m_content) {
        m_layout->removeWidget(old);
        // Leaving the layout does not change the parent, so without this the old page could stay
        // visible until it is deleted.
        old->hide();
        // Deleted later: a coroutine of the old screen may be the one that changed the session.
        old->deleteLater();
    }
    m_content = next;
    if (next) {
        m_layout->addWidget(next);
        m_layout->setCurrentWidget(next);
    } else {
        // The spinner page never leaves the layout, so it can be raised again without being
        // rebuilt.
        m_layout->setCurrentWidget(m_spinnerPage);
    }
}
