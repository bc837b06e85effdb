/*
 * Signs the user in and out and records the result in m_user and m_isLoggedIn, announcing it
 * through changed. Replies are judged by content: a uid means a user, and extractError finds the
 * text of a failure. The provider may be destroyed while a request is pending, so each coroutine
 * checks a QPointer before it touches members again.
 */
#include "core/providers/auth_provider.h"

#include "core/utils/json_text.h"

#include <QPointer>

#include <array>

namespace {

bool holdsUser(const QJsonObject &reply)
{
    return hasValue(reply, QLatin1StringView("uid"));
}

// Compares the whole trimmed text without regard to case; a text that is not one of the three
// known ones is returned trimmed but otherwise unchanged.
std::optional<QString> normalizeError(const QJsonValue &value)
{
    const QString text = jsonText(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QString lower = text.toLower();
    if (lower == QLatin1String("bad captcha"))
        return QStringLiteral("验证码错误");
    if (lower == QLatin1String("bad credentials"))
        return QStringLiteral("用户名或密码错误");
    if (lower == QLatin1String("network error"))
        return QStringLiteral("网络错误");
    return text;
}

} // namespace

AuthProvider::AuthProvider(ApiClient &client, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_api(client)
{}

std::optional<QString> AuthProvider::extractError(const QJsonObject &reply)
{
    // The order is the priority: the first key with text that is not blank wins.
    static constexpr std::array keys{"error", "msg", "message", "detail"};
    for (const char *key : keys) {
        if (auto text = normalizeError(reply.value(QLatin1StringView(key))))
            return text;
    }
    // Consulted only when no key above gave a text, so a lone code of 401 still counts as a
    // failure.
    const QString code = jsonText(reply.value(QLatin1StringView("code")));
    if (!code.isEmpty() && code != QLatin1String("0") && code != QLatin1String("200"))
        return QStringLiteral("登录失败");
    return std::nullopt;
}

QCoro::Task<> AuthProvider::checkLogin()
{
    QPointer self(this);
    m_isLoading = true;
    Q_EMIT changed();
    QJsonObject reply;
    try {
        reply = co_await m_api.me();
    } catch (const std::exception &) {
        reply = {};
    }
    if (!self)
        co_return;
    if (holdsUser(reply)) {
        m_user = User::fromJson(reply);
        m_isLoggedIn = true;
    }
    m_isLoading = false;
    Q_EMIT changed();
}

QCoro::Task<std::optional<QString>> AuthProvider::login(QString username, QString password,
                                                        QString captchaToken, QString captchaCode)
{
    QPointer self(this);
    // Lives in the coroutine's frame, so the second request below does not depend on this object
    // still existing.
    CfApi api(m_client);
    QJsonObject reply = co_await api.login(username, password, captchaToken, captchaCode);
    if (auto error = extractError(reply))
        co_return error;
    if (!holdsUser(reply)) {
        // A server may answer the sign-in with only a cookie: read the user from "me".
        reply = co_await api.me();
        if (!holdsUser(reply))
            co_return extractError(reply).value_or(QStringLiteral("登录失败"));
    }
    if (self)
        self->finishLogin(reply);
    co_return std::nullopt;
}

void AuthProvider::finishLogin(const QJsonObject &reply)
{
    m_user = User::fromJson(reply);
    m_isLoggedIn = true;
    Q_EMIT changed();
}

QCoro::Task<std::optional<QString>> AuthProvider::logout()
{
    QPointer self(this);
    // Taken before the first wait, so that the cookies are cleared even if the provider is gone by
    // then.
    ApiClient &client = m_client;
    const QJsonObject reply = co_await CfApi(client).logout();
    if (auto error = extractError(reply))
        co_return error;
    co_await client.clearCookies();
    if (!self)
        co_return std::nullopt;
    m_user.reset();
    m_isLoggedIn = false;
    Q_EMIT changed();
    co_return std::nullopt;
}
