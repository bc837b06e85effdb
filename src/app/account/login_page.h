// The sign-in screen: user name, password and a picture captcha, signing in through the session
// state. Shown whenever nobody is signed in.
#pragma once

#include "core/services/cf_api.h"

#include <QWidget>

#include <QCoro/QCoroTask>

class CaptchaPreview;
class QLabel;
class QLineEdit;
class QPushButton;

class LoginPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginPage)

public:
    explicit LoginPage(QWidget *parent = nullptr);

    // The captcha text taken from the first text element of the SVG, without any white space;
    // "" when there is none.
    [[nodiscard]] static QString captchaPlainText(const QString &svg);

    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] QString errorText() const { return m_error; }
    [[nodiscard]] QString captchaToken() const { return m_captchaToken; }

private:
    QCoro::Task<> loadCaptcha();
    QCoro::Task<> doLogin();
    void redraw();

    CfApi m_api;
    QLabel *m_errorBox;
    QLineEdit *m_username;
    QLineEdit *m_password;
    QWidget *m_captchaRow;
    QLineEdit *m_captchaCode;
    CaptchaPreview *m_preview;
    QPushButton *m_signIn;
    QString m_captchaToken;
    QString m_captchaSvg;
    bool m_busy = false;
    QString m_error;
};
