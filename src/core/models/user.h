// The signed-in user as the account service describes it.
#pragma once

#include <QJsonObject>
#include <QString>

struct User
{
    QString uid;
    QString username;

    [[nodiscard]] static User fromJson(const QJsonObject &json);
    friend bool operator==(const User &, const User &) = default;
};
