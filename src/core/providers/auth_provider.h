// The session state of the window: who is signed in, and the sign-in and sign-out actions.
#pragma once

#include "core/models/user.h"
#include "core/services/cf_api.h"

#include <QObject>

#include <optional>

class AuthProvider final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuthProvider)

public:
    explicit AuthProvider(ApiClient &client = ApiClient::shared(), QObject *parent = nullptr);

    [[nodiscard]] const std::optional<User> &user() const { return m_user; }
    [[nodiscard]] bool isLoggedIn() const { return m_isLoggedIn; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }

    // The start-up session check; every failure ends signed out, silently.
    QCoro::Task<> checkLogin();
    // Absent on success, else the text to show.
    QCoro::Task<std::optional<QString>> login(QString username, QString password,
                                              QString captchaToken, QString captchaCode);
    QCoro::Task<std::optional<QString>> logout();

    // The error text of a sign-in or sign-out reply, or absent.
    [[nodiscard]] static std::optional<QString> extractError(const QJsonObject &reply);

Q_SIGNALS:
    void changed();

private:
    void finishLogin(const QJsonObject &reply);

    ApiClient &m_client;
    CfApi m_api;
    std::optional<User> m_user;
    bool m_isLoggedIn = false;
    bool m_isLoading = true;
};
