// The start of every window test against the sandbox: the shared client pointed at it, with a
// cookie folder of its own, and its demo user signed in through the captcha as the login screen
// does.
#pragma once

#include "support/await.h"
#include "support/sandbox_http.h"
#include "support/sandbox_process.h"

#include "core/providers/auth_provider.h"
#include "core/services/api_client.h"
#include "core/services/cf_api.h"

#include <QJsonObject>
#include <QString>

#include <chrono>
#include <optional>

// Why the sign-in failed, or nothing once the demo user is signed in.
[[nodiscard]] inline std::optional<QString> signInSharedClient(const SandboxProcess &sandbox,
                                                               const QString &cookieDir)
{
    await(ApiClient::shared().init(ApiClientConfig{
        sandbox.baseUrl(), cookieDir + QStringLiteral("/c/"), std::chrono::milliseconds(10000)}));
    CfApi cf;
    const QJsonObject captcha = await(cf.getCaptcha());
    AuthProvider auth;
    return await(auth.login(sandbox.demoUser(), sandbox.demoPassword(),
                            captcha.value(QStringLiteral("token")).toString(),
                            captchaCode(captcha.value(QStringLiteral("svg")).toString())));
}
