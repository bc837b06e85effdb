// Which URLs the client may talk to in clear text: only loopback ones.
#pragma once

#include <QString>
#include <QUrl>

[[nodiscard]] bool isLoopbackHost(const QString &host);

// https anywhere, http only to a loopback host; nothing else.
[[nodiscard]] bool isSecureOrLoopback(const QUrl &url);
