// The shared state holders of one window: the session (AuthProvider) and the key selection
// (KeyProvider), each created on its first use and kept as long as the window.
#pragma once

#include <QObject>

class AuthProvider;
class KeyProvider;
class QWidget;

class AppScope final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppScope)

public:
    explicit AppScope(QObject *parent = nullptr);

    // Created on first use; its creation starts the session check.
    [[nodiscard]] AuthProvider &auth();
    [[nodiscard]] KeyProvider &keys();

    // The scope of the window that shows `from`: the nearest scope among its ancestors, else the
    // process-wide one.
    [[nodiscard]] static AppScope &of(const QWidget *from);
    [[nodiscard]] static AppScope &shared();

private:
    AuthProvider *m_auth = nullptr;
    KeyProvider *m_keys = nullptr;
};

// Shorthands for screens.
[[nodiscard]] AuthProvider &authProvider(const QWidget *from);
[[nodiscard]] KeyProvider &keyProvider(const QWidget *from);
