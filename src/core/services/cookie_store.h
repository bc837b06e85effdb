// The persistent cookie jar of the one HTTP client: session and dated cookies survive restarts
// in an owner-only folder, written atomically after every reply that changes them.
#pragma once

#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QString>

class CookieStore final : public QNetworkCookieJar
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CookieStore)

public:
    // Prepares the folder (created owner-only) and loads what it holds. Throws
    // std::runtime_error when the folder cannot be prepared; an unreadable or corrupt file reads
    // as an empty store.
    explicit CookieStore(QString directory, QObject *parent = nullptr);

    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url) override;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &url) const override;

    // Forgets every cookie, in memory and on disk.
    void clear();

    [[nodiscard]] QString filePath() const;
    [[nodiscard]] QList<QNetworkCookie> storedCookies() const { return allCookies(); }

private:
    void load();
    void save() const;
    void dropExpired();

    QString m_directory;
};
