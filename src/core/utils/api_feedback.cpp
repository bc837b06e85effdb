/*
 * Judges a reply as success or failure and picks the text to show for a failure. exceptionMessage
 * unpacks a caught fault and passes the body of an HttpFailure to apiErrorMessage, so both routes
 * search the same keys in the same order. Neither message function keeps state; each returns the
 * caller's fallback when it finds nothing better.
 */
#include "core/utils/api_feedback.h"

#include "core/services/http_failure.h"
#include "core/utils/json_text.h"

#include <array>

bool isApiSuccess(const QJsonObject &reply)
{
    // Only a failed request carries an HTTP status outside 200-299 (the client adds it): a body
    // such as {"msg": "busy"} or {"code": 0} on a 503 is still a failure.
    const QJsonValue status = reply.value(QLatin1StringView("statusCode"));
    if (status.isDouble() && (status.toDouble() < 200 || status.toDouble() >= 300))
        return false;
    // A present code decides alone: {"code": 0, "error": "x"} succeeds. A null code counts as
    // absent.
    if (hasValue(reply, QLatin1StringView("code"))) {
        const QString code = jsonText(reply.value(QLatin1StringView("code")));
        return code == QLatin1String("200") || code == QLatin1String("0");
    }
    return !hasValue(reply, QLatin1StringView("error"));
}

QString apiErrorMessage(const std::optional<QJsonObject> &reply, const QString &fallback)
{
    if (!reply)
        return fallback;
    // The first key with non-blank text wins. Objects and lists read as "", so {"error": {},
    // "msg": "busy"} gives "busy".
    static constexpr std::array keys{"error", "msg", "message", "detail"};
    for (const char *key : keys) {
        const QString text = jsonText(reply->value(QLatin1StringView(key))).trimmed();
        if (!text.isEmpty())
            return text;
    }
    const QString code = jsonText(reply->value(QLatin1StringView("code")));
    if (code.isEmpty() || code == QLatin1String("200") || code == QLatin1String("0"))
        return fallback;
    // With the default fallback, {"code": 1001} gives "Request failed (1001)".
    return fallback + QStringLiteral(" (") + code + QLatin1Char(')');
}

QString exceptionMessage(const std::exception_ptr &fault, const QString &fallback)
{
    if (!fault)
        return fallback;
    try {
        std::rethrow_exception(fault);
    } catch (const HttpFailure &failure) {
        // The failure's own description outranks the caller's fallback, but any text in the body
        // outranks both.
        const QString ownFallback =
            failure.description().isEmpty() ? fallback : failure.description();
        return apiErrorMessage(asMap(failure.body()), ownFallback);
    } catch (const std::exception &e) {
        QString text = QString::fromUtf8(e.what());
        const auto at = text.indexOf(QLatin1String("Exception: "));
        // Removes the first occurrence only; 11 is the length of the searched text.
        if (at >= 0)
            text.remove(at, 11);
        text = text.trimmed();
        return text.isEmpty() ? fallback : text;
    } catch (...) {
        return fallback;
    }
}
