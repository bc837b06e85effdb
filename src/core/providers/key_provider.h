// The active exchange key of each exchange, shared by the whole window and kept in memory only.
#pragma once

#include "core/models/api_key.h"
#include "core/models/user.h"
#include "core/services/cf_api.h"

#include <QObject>

#include <optional>

class KeyProvider final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeyProvider)

public:
    explicit KeyProvider(ApiClient &client = ApiClient::shared(), QObject *parent = nullptr);

    [[nodiscard]] const std::optional<ApiKey> &bnKey() const { return m_bnKey; }
    [[nodiscard]] const std::optional<ApiKey> &okxKey() const { return m_okxKey; }

    void setBnKey(std::optional<ApiKey> key);
    void setOkxKey(std::optional<ApiKey> key);

    // To be called at every sign-in, before `autoLoadKeys` and before any screen reads the
    // selection. The user who signed in last keeps their selection; for anyone else it is cleared
    // (and observers notified), since another user's key ids mean nothing to this session.
    void beginSession(const User &user);

    // Fills each selection that is still empty with the first listed key of its exchange, then
    // notifies, even when nothing changed. Failures end it silently.
    QCoro::Task<> autoLoadKeys();

Q_SIGNALS:
    // Also emitted when nothing changed: observers compare the ids they last used.
    void changed();

private:
    ApiClient &m_client;
    std::optional<ApiKey> m_bnKey;
    std::optional<ApiKey> m_okxKey;
    std::optional<User> m_owner; // who the selection was made for
};
