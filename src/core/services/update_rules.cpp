/*
 * Turns the loosely typed members of an update manifest into versions, flags, addresses and file
 * names, and decides which of two releases is newer. A manifest's version is normalised by
 * parseVersionInfo, ordered by compareRelease and checked again before it becomes part of a file
 * name. Download addresses are resolved against a folder URL that has to end in "/", which
 * folderUri provides. The functions keep no state; apart from the clock used by withCacheBuster,
 * results depend on the arguments alone.
 */
#include "core/services/update_rules.h"

#include "core/utils/json_text.h"
#include "core/utils/number_text.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QStringList>
#include <QUrlQuery>

#include <array>
#include <cmath>
#include <limits>

namespace {

const QString kUnsafeVersion = QStringLiteral("Update version cannot be used as a file name");

// Only what a version number needs; anything else (separators, "..", drive colons, blanks)
// could carry the installer's name out of the updates folder or make it unusable on Windows.
bool isSafeVersionText(const QString &version)
{
    // The empty check also protects front() and back() at the end, which need at least one
    // character.
    if (version.isEmpty() || version.size() > 64 || version.contains(QLatin1String("..")))
        return false;
    for (const QChar c : version) {
        const char16_t u = c.unicode();
        const bool fine = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') ||
                          (u >= u'A' && u <= u'Z') || u == u'.' || u == u'-' || u == u'_' ||
                          u == u'+';
        if (!fine)
            return false;
    }
    // A trailing dot would run into the extension: "1.6." would become "torvane-1.6..exe".
    return version.front() != QLatin1Char('.') && version.back() != QLatin1Char('.');
}

// The number of one dotted part: its first run of digits; none, or too large, counts as 0.
qint64 partNumber(const QString &part)
{
    qsizetype i = 0;
    // isDigit() also accepts digits of other scripts, while the loop below takes only ASCII ones.
    // A run that starts with such a digit therefore ends at once and counts as 0. "rc12b3" gives
    // 12.
    while (i < part.size() && !part.at(i).isDigit())
        ++i;
    qint64 value = 0;
    bool any = false;
    for (; i < part.size(); ++i) {
        const QChar c = part.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        any = true;
        const int digit = c.unicode() - u'0';
        // Tested before multiplying, since signed overflow is undefined. With value
        // 922337203685477580, a next digit of 7 still fits and gives the qint64 maximum, while 8
        // returns 0.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    return any ? value : 0;
}

} // namespace

QString AppVersionInfo::releaseId() const
{
    return releaseIdOf(version, buildNumber);
}

QString AppUpdateInfo::releaseId() const
{
    return releaseIdOf(version, buildNumber);
}

QString releaseIdOf(const QString &version, qint64 buildNumber)
{
    return buildNumber < 1 ? version : version + QLatin1Char('+') + QString::number(buildNumber);
}

QString normalizeVersion(const QString &text)
{
    QString out = text.trimmed();
    // Only one letter goes, and the text is not trimmed again: "vv1" becomes "v1", and "v 1" keeps
    // its blank.
    if (out.startsWith(QLatin1Char('v')) || out.startsWith(QLatin1Char('V')))
        out.remove(0, 1);
    return out;
}

// Parts compare as numbers, not as text: "1.10" is above "1.9" because 10 > 9. "1.2" equals
// "1.2.0", and "1.2-beta" equals "1.2" because only the 2 of its last part is read.
int compareVersionStrings(const QString &a, const QString &b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    const qsizetype count = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 x = i < left.size() ? partNumber(left.at(i)) : 0;
        const qint64 y = i < right.size() ? partNumber(right.at(i)) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// The build only breaks ties: 1.6.9 build 1 is newer than 1.6.8 build 50.
int compareRelease(const QString &versionA, qint64 buildA, const QString &versionB, qint64 buildB)
{
    const int byVersion = compareVersionStrings(versionA, versionB);
    if (byVersion != 0)
        return byVersion;
    return buildA == buildB ? 0 : (buildA < buildB ? -1 : 1);
}

std::optional<qint64> manifestInt(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        // The limit lies just below 2^53, where a double still holds every whole number exactly,
        // so the cast neither rounds nor overflows. 42.0 gives 42; 42.5 gives none.
        if (d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return static_cast<qint64>(d);
        return std::nullopt;
    }
    if (value.isString())
        return parseInteger(value.toString());
    return std::nullopt;
}

bool manifestBool(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    // Any text other than these three reads as false, so an unrecognised flag stays off.
    const QString text = jsonText(value).trimmed().toLower();
    return text == QLatin1String("1") || text == QLatin1String("true") ||
           text == QLatin1String("yes");
}

AppVersionInfo parseVersionInfo(const QJsonObject &manifest, const QString &message)
{
    const QString version = normalizeVersion(jsonText(manifest.value(QLatin1String("version"))));
    // Tested after normalising, so a lone "v" also counts as no version. An unreadable build
    // number does not throw; it becomes 0, which releaseIdOf treats as no build.
    if (version.isEmpty())
        throw AppUpdateError(message);
    return AppVersionInfo{version,
                          manifestInt(manifest.value(QLatin1String("buildNumber"))).value_or(0)};
}

QUrl withCacheBuster(const QUrl &url, const std::optional<QString> &token)
{
    const QString value = token ? *token : QString::number(QDateTime::currentMSecsSinceEpoch());
    QUrlQuery query(url);
    // An earlier "t" is removed first, so applying this repeatedly does not pile up values; other
    // parameters stay.
    query.removeAllQueryItems(QStringLiteral("t"));
    // Percent-encoded in full, so a "+" in a release id is not read back as a blank.
    query.addQueryItem(QStringLiteral("t"), QString::fromLatin1(QUrl::toPercentEncoding(value)));
    QUrl out = url;
    out.setQuery(query);
    return out;
}

QUrl folderUri(const QUrl &baseUrl)
{
    // Without the final slash, resolving "a.exe" against "/updates" gives "/a.exe", because the
    // last segment is replaced; with it the result is "/updates/a.exe".
    QString text = baseUrl.toString(QUrl::FullyEncoded);
    if (!text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    return QUrl(text, QUrl::StrictMode);
}

QUrl resolveDownloadUrl(const QUrl &folder, const QJsonObject &manifest)
{
    // The first key with a non-blank text decides, even if that text turns out not to be a usable
    // URL; the second key is not a fallback for a bad first one.
    for (const char *key : {"windowsUrl", "windowsExe"}) {
        const QString text = jsonText(manifest.value(QLatin1String(key))).trimmed();
        if (text.isEmpty())
            continue;
        if (text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://")))
            return QUrl(text);
        return folder.resolved(QUrl(text));
    }
    // Not passed through normalizeVersion: "v1.6.8" leads to "Torvane-windows-v1.6.8.exe", so the
    // published file has to carry the same "v".
    const QString version = jsonText(manifest.value(QLatin1String("version"))).trimmed();
    if (version.isEmpty())
        return {};
    return folder.resolved(
        QUrl(QStringLiteral("Torvane-windows-") + version + QStringLiteral(".exe")));
}

// The version enters the name verbatim, so it is checked first. The build is joined with "-",
// unlike the "+" of a release id: "1.6.8" with build 42 gives "torvane-1.6.8-42.exe".
QString targetFileName(const QString &version, qint64 buildNumber)
{
    if (!isSafeVersionText(version))
        throw AppUpdateError(kUnsafeVersion);
    QString name = QStringLiteral("torvane-") + version;
    if (buildNumber >= 1)
        name += QLatin1Char('-') + QString::number(buildNumber);
    return name + QStringLiteral(".exe");
}

QString httpFailureMessage(int status, const QByteArray &body, const QString &description,
                           const QString &fallback)
{
    if (status != 0 && !body.isEmpty()) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
        if (error.error == QJsonParseError::NoError && doc.isObject()) {
            static constexpr std::array keys{"error", "msg", "message", "detail"};
            const QJsonObject object = doc.object();
            // The order of the keys is their priority; a blank or missing member passes the turn
            // to the next.
            for (const char *key : keys) {
                const QString text = jsonText(object.value(QLatin1String(key))).trimmed();
                if (!text.isEmpty())
                    return text;
            }
        }
        // Also reached by a JSON object without any of those members, so a short one is shown as
        // raw text. Texts of 400 characters or more, such as a whole HTML page, are passed over
        // for the description.
        const QString text = QString::fromUtf8(body).trimmed();
        if (!text.isEmpty() && text.size() < 400)
            return text;
    }
    const QString own = description.trimmed();
    return own.isEmpty() ? fallback : own;
}
