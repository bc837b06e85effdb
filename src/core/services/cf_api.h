// The account service under "/cfapi/": session, captcha, exchange keys and request signing.
#pragma once

#include "core/services/api_client.h"

class CfApi final
{
public:
    explicit CfApi(ApiClient &client = ApiClient::shared())
        : m_client(client)
    {}

    QCoro::Task<QJsonObject> me();
    QCoro::Task<QJsonObject> login(QString username, QString password, QString captchaToken,
                                   QString captchaCode);
    QCoro::Task<QJsonObject> logout();
    QCoro::Task<QJsonObject> getCaptcha();

    // The decoded key list as it is (normally a list). Raises HttpFailure on HTTP or network
    // failures.
    QCoro::Task<QJsonValue> listKeys();
    QCoro::Task<QJsonObject> addKey(QString apiKey, QString exchange, QString name,
                                    QString passphrase, QString secretKey);
    QCoro::Task<QJsonObject> deleteKey(QString id);

    // Asks the account service to sign `data` for the exchange key `keyId`.
    QCoro::Task<QJsonObject> sign(QString keyId, JsonBody data);
    // The same, with the reply's text as the service sent it: the envelope inside it is passed
    // on exactly as it was issued.
    QCoro::Task<ApiClient::Reply> signWithText(QString keyId, JsonBody data);

private:
    ApiClient &m_client;
};
