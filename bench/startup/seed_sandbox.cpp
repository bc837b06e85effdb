// Prepares a sandbox account for the start-up figures: signs in through the captcha as the login
// screen does (the session cookie stays in the cookie folder the window reads at its next
// start), adds keys until each exchange has two, and creates grid strategies until each key has
// as many as the sandbox keeps per key. The server comes from TORVANE_PROBE_SERVER, the demo
// password from TORVANE_PROBE_PASSWORD.
#include "core/models/api_key.h"
#include "core/providers/auth_provider.h"
#include "core/services/api_client.h"
#include "core/services/bn_api.h"
#include "core/services/cf_api.h"
#include "core/services/okx_api.h"
#include "core/utils/api_feedback.h"
#include "core/utils/json_body.h"
#include "app/account/login_page.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstdio>

namespace {

// The sandbox's caps: 50 grid strategies per key and 200 per user, so four keys fill the account.
// The window lists the strategies of the chosen key of each exchange, 100 of them.
constexpr int kStrategiesPerKey = 50;
constexpr int kKeysPerExchange = 2;

JsonBody gridConfig(bool okx, int index)
{
    // Strategies that differ in their step, so that their cards do too.
    const double base = 65000;
    JsonBody config;
    // The two exchanges name the instrument with different fields; everything after this branch is
    // shared.
    if (okx) {
        config.insert(QStringLiteral("instId"), QStringLiteral("BTC-USDT-SWAP"));
        config.insert(QStringLiteral("instType"), QStringLiteral("SWAP"));
    } else {
        config.insert(QStringLiteral("symbol"), QStringLiteral("BTCUSDT"));
    }
    config.insertReal(QStringLiteral("basePrice"), base);
    config.insertReal(QStringLiteral("stepRatio"), 0.001 + 0.0001 * index);
    config.insertReal(QStringLiteral("profitRatio"), 0.002);
    config.insertReal(QStringLiteral("stepAmount"), 10);
    // Half the base price on either side: 97500 above and 32500 below for a base of 65000.
    config.insertReal(QStringLiteral("maxPrice"), base * 1.5);
    config.insertReal(QStringLiteral("minPrice"), base * 0.5);
    config.insert(QStringLiteral("orderNum"), 2);
    config.insertReal(QStringLiteral("feeRatio"), 0.0002);
    return config;
}

QCoro::Task<QString> seed()
{
    const QUrl server(QString::fromLocal8Bit(qgetenv("TORVANE_PROBE_SERVER")));
    ApiClientConfig config = ApiClientConfig::fromBuild();
    config.baseUrl = server;
    co_await ApiClient::shared().init(config);

    CfApi cf;
    const QJsonObject captcha = co_await cf.getCaptcha();
    AuthProvider auth;
    const std::optional<QString> failed = co_await auth.login(
        QStringLiteral("demo"), QString::fromLocal8Bit(qgetenv("TORVANE_PROBE_PASSWORD")),
        captcha.value(QStringLiteral("token")).toString(),
        LoginPage::captchaPlainText(captcha.value(QStringLiteral("svg")).toString()));
    if (failed)
        co_return QStringLiteral("sign-in failed: ") + *failed;

    QList<ApiKey> keys = ApiKey::listFromJson((co_await cf.listKeys()).toArray());
    for (const bool okx : {true, false}) {
        const QString exchange = okx ? QStringLiteral("okx") : QStringLiteral("binance");
        const auto have = std::count_if(
            keys.begin(), keys.end(), [&](const ApiKey &key) { return key.exchange == exchange; });
        for (auto n = have + 1; n <= kKeysPerExchange; ++n) {
            const QString number = QString::number(n);
            const QJsonObject added = co_await cf.addKey(
                (okx ? QStringLiteral("okx-bench-key-000") : QStringLiteral("bn-bench-key-000")) +
                    number,
                exchange,
                (okx ? QStringLiteral("OKX bench ") : QStringLiteral("BN bench ")) + number,
                okx ? QStringLiteral("okx-bench-pass") : QString(),
                (okx ? QStringLiteral("okx-bench-secret-") : QStringLiteral("bn-bench-secret-")) +
                    number);
            if (!isApiSuccess(added))
                co_return QStringLiteral("adding a key failed: ") + apiErrorMessage(added);
        }
    }
    keys = ApiKey::listFromJson((co_await cf.listKeys()).toArray());
    if (keys.size() < 2 * kKeysPerExchange)
        co_return QStringLiteral("the keys were not added");

    OkxApi okx;
    BnApi bn;
    for (const ApiKey &key : keys) {
        const bool isOkx = key.exchange == QLatin1String("okx");
        const BotApi &bot = isOkx ? static_cast<const BotApi &>(okx) : bn;
        const QJsonObject listed = co_await bot.listStrategies(key.id, key.apiKey);
        const int have = static_cast<int>(listed.value(QStringLiteral("data")).toArray().size());
        for (int i = have; i < kStrategiesPerKey; ++i) {
            JsonBody body;
            body.insert(QStringLiteral("config"), gridConfig(isOkx, i));
            const QJsonObject created = co_await bot.createStrategy(key.id, body);
            if (!isApiSuccess(created))
                co_return QStringLiteral("create failed: ") + apiErrorMessage(created);
        }
    }
    co_return QString();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The lambda runs once the task has finished, and ends the event loop with 0 for an empty
    // string or 1 for a failure.
    QCoro::connect(seed(), &app, [](const QString &failure) {
        if (!failure.isEmpty())
            std::fprintf(stderr, "seeding failed: %s\n", qPrintable(failure));
        QCoreApplication::exit(failure.isEmpty() ? 0 : 1);
    });
    return QCoreApplication::exec();
}
