/*
 * Keeps the HTTP client's cookies in the base jar's memory and mirrors them to one JSON file.
 * Construction secures the folder and fills the jar from the file; after that the file is
 * rewritten when a reply's cookies change the jar, and removed when the jar is cleared. Expired
 * cookies are filtered out on load, on every store and on every lookup. A failed write is silent,
 * and memory stays the source for the running session.
 */
#include "core/services/cookie_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QSaveFile>

#include <stdexcept>

namespace {

// A file with another version, or with none (which reads as 0), is ignored by load(), so raising
// this number discards the cookies stored so far.
constexpr int kFormatVersion = 1;
constexpr auto kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto kOwnerOnlyDir =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Name and value are raw bytes, which JSON text cannot carry unchanged, so they are stored as
// base64.
QJsonObject cookieToJson(const QNetworkCookie &c)
{
    QJsonObject o{
        {"name", QString::fromLatin1(c.name().toBase64())},
        {"value", QString::fromLatin1(c.value().toBase64())},
        {"domain", c.domain()},
        {"path", c.path()},
        {"secure", c.isSecure()},
        {"httpOnly", c.isHttpOnly()},
        {"sameSite", static_cast<int>(c.sameSitePolicy())},
    };
    // Session cookies have no expiry date. Leaving the member out is what makes cookieFromJson
    // restore them as session cookies.
    if (!c.isSessionCookie())
        o.insert("expires", c.expirationDate().toMSecsSinceEpoch());
    return o;
}

std::optional<QNetworkCookie> cookieFromJson(const QJsonObject &o)
{
    const QByteArray name = QByteArray::fromBase64(o.value("name").toString().toLatin1());
    if (name.isEmpty())
        return std::nullopt;
    QNetworkCookie c(name, QByteArray::fromBase64(o.value("value").toString().toLatin1()));
    c.setDomain(o.value("domain").toString());
    c.setPath(o.value("path").toString());
    c.setSecure(o.value("secure").toBool());
    c.setHttpOnly(o.value("httpOnly").toBool());
    // A missing member reads as 0, the default policy; a number outside the enum is not cast, and
    // the cookie keeps its default.
    const int sameSite = o.value("sameSite").toInt();
    if (sameSite >= 0 && sameSite <= static_cast<int>(QNetworkCookie::SameSite::Strict))
        c.setSameSitePolicy(static_cast<QNetworkCookie::SameSite>(sameSite));
    if (o.contains("expires"))
        c.setExpirationDate(
            QDateTime::fromMSecsSinceEpoch(o.value("expires").toInteger(), Qt::UTC));
    return c;
}

// A cookie whose expiry equals `now` already counts as expired; a session cookie never does.
bool isExpired(const QNetworkCookie &c, const QDateTime &now)
{
    return !c.isSessionCookie() && c.expirationDate() <= now;
}

} // namespace

CookieStore::CookieStore(QString directory, QObject *parent)
    : QNetworkCookieJar(parent)
    , m_directory(std::move(directory))
{
    if (m_directory.isEmpty() || !QDir().mkpath(m_directory))
        throw std::runtime_error("Cannot create the cookie folder " + m_directory.toStdString());
    // Set on every start, because mkpath() succeeds on an existing folder without touching its
    // permissions.
    if (!QFile::setPermissions(m_directory, kOwnerOnlyDir))
        throw std::runtime_error("Cannot protect the cookie folder " + m_directory.toStdString());
    load();
}

QString CookieStore::filePath() const
{
    return QDir(m_directory).filePath(QStringLiteral("cookies.json"));
}

void CookieStore::load()
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Corrupt text gives a null document, then an empty object, then version 0, so the check below
    // also covers damaged files.
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    if (root.value("version").toInt() != kFormatVersion)
        return;
    QList<QNetworkCookie> cookies;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QJsonValue &item : root.value("cookies").toArray()) {
        auto cookie = cookieFromJson(item.toObject());
        if (cookie && !isExpired(*cookie, now))
            cookies << *cookie;
    }
    setAllCookies(cookies);
}

void CookieStore::save() const
{
    QJsonArray items;
    for (const QNetworkCookie &c : allCookies())
        items.append(cookieToJson(c));
    const QJsonObject root{{"version", kFormatVersion}, {"cookies", items}};

    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return; // a cookie that cannot be written stays in memory for this run
    // Restricted before the content is written, so cookie values do not pass through a file with
    // wider permissions.
    file.setPermissions(kOwnerOnlyFile);
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    file.commit();
}

void CookieStore::dropExpired()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<QNetworkCookie> kept;
    for (const QNetworkCookie &c : allCookies()) {
        if (!isExpired(c, now))
            kept << c;
    }
    // `kept` is a subset in the same order, so equal sizes mean that nothing expired.
    if (kept.size() != allCookies().size())
        setAllCookies(kept);
}

bool CookieStore::setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url)
{
    // The base's return value cannot decide whether to save: a reply that only deletes a cookie
    // changes the jar but sets none. Comparing with this snapshot, after dropExpired() has run,
    // also catches cookies that merely ran out.
    const QList<QNetworkCookie> before = allCookies();
    const bool accepted = QNetworkCookieJar::setCookiesFromUrl(cookies, url);
    dropExpired();
    if (allCookies() != before)
        save();
    return accepted;
}

QList<QNetworkCookie> CookieStore::cookiesForUrl(const QUrl &url) const
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<QNetworkCookie> out;
    // This method is const, so expired cookies are only hidden here; dropExpired() removes them at
    // the next store.
    for (const QNetworkCookie &c : QNetworkCookieJar::cookiesForUrl(url)) {
        if (!isExpired(c, now))
            out << c;
    }
    return out;
}

void CookieStore::clear()
{
    setAllCookies({});
    QFile::remove(filePath());
}
