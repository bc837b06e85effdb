// The root of the window and its two gates: BootstrapGate prepares the HTTP client, AuthGate
// shows the login screen or the main tabs from the session state.
#pragma once

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class AppScope;
class AuthProvider;
class Navigator;
class NoticeArea;
class QLabel;
class QStackedLayout;

class TorvaneApp final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TorvaneApp)

public:
    explicit TorvaneApp(QWidget *parent = nullptr);

    [[nodiscard]] AppScope &scope() const { return *m_scope; }
    [[nodiscard]] Navigator *navigator() const { return m_navigator; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    AppScope *m_scope;
    Navigator *m_navigator;
    NoticeArea *m_notices;
};

// Shows a spinner while the HTTP client is prepared, then the AuthGate, or the start-up failure
// screen when that fails. The start-up job runs once, when the gate is first shown.
class BootstrapGate final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BootstrapGate)

public:
    explicit BootstrapGate(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> runStartup();
    void showFailure(const QString &reason);

    QStackedLayout *m_layout;
    bool m_started = false;
};

// Shows a spinner while the start-up session check runs, then the login screen or the main tabs;
// follows the session state from then on.
class AuthGate final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuthGate)

public:
    explicit AuthGate(QWidget *parent = nullptr);

    [[nodiscard]] bool updateCheckStarted() const { return m_updateCheckStarted; }
    [[nodiscard]] bool keysLoadedForThisSignIn() const { return m_keysLoaded; }
    // The login screen or main screen shown now (null while the session check runs).
    [[nodiscard]] QWidget *content() const { return m_content; }

Q_SIGNALS:
    // Once per run, right after the first session check has finished: the moment for the
    // automatic update check.
    void automaticUpdateCheckDue();

private:
    void rebuild();
    void startAutomaticUpdateCheck();
    void replaceContent(QWidget *next);

    AuthProvider &m_auth;
    QStackedLayout *m_layout;
    QWidget *m_spinnerPage;
    QPointer<QWidget> m_content;
    bool m_updateCheckStarted = false;
    bool m_keysLoaded = false;
};
