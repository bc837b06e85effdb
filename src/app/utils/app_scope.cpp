/*
 * Finds the session and key holders for a widget by climbing its parents until one has an AppScope
 * as a direct child; a null widget, or a tree without a scope, gets the process-wide one. Each
 * scope owns its holders as QObject children.
 */
#include "app/utils/app_scope.h"

#include "core/providers/auth_provider.h"
#include "core/providers/key_provider.h"

#include <QWidget>

AppScope::AppScope(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("appScope"));
}

AuthProvider &AppScope::auth()
{
    if (!m_auth) {
        m_auth = new AuthProvider(ApiClient::shared(), this);
        // m_auth is already set here, so a nested auth() call gets this provider instead of
        // creating a second.
        m_auth->checkLogin(); // started at once, not awaited
    }
    return *m_auth;
}

KeyProvider &AppScope::keys()
{
    if (!m_keys)
        m_keys = new KeyProvider(ApiClient::shared(), this);
    return *m_keys;
}

AppScope &AppScope::of(const QWidget *from)
{
    for (const QWidget *w = from; w; w = w->parentWidget()) {
        if (auto *scope = w->findChild<AppScope *>(QString(), Qt::FindDirectChildrenOnly))
            return *scope;
    }
    return shared();
}

AppScope &AppScope::shared()
{
    static AppScope *scope = new AppScope; // lives until the process ends
    return *scope;
}

AuthProvider &authProvider(const QWidget *from)
{
    return AppScope::of(from).auth();
}

KeyProvider &keyProvider(const QWidget *from)
{
    return AppScope::of(from).keys();
}
