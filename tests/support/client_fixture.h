// An ApiClient of its own for each test, pointed at a loopback server, with its cookie folder in
// a temporary directory.
#pragma once

#include "support/await.h"

#include "core/services/api_client.h"

#include <QTemporaryDir>

#include <memory>

struct ClientFixture
{
    explicit ClientFixture(const QUrl &baseUrl)
        : baseUrl(baseUrl)
    {
        restart();
    }

    // A new client on the same cookie folder: what the next start of the program sees.
    void restart()
    {
        client = std::make_unique<ApiClient>();
        await(client->init(config()));
    }

    [[nodiscard]] ApiClientConfig config() const
    {
        return ApiClientConfig{baseUrl, cookieDir.path() + QStringLiteral("/.cookies/"),
                               std::chrono::milliseconds(15000)};
    }

    QUrl baseUrl;
    QTemporaryDir cookieDir;
    std::unique_ptr<ApiClient> client;
};
