/*
 * Turns a reply's bytes into a JSON value, plain text or a refusal. decodeBody picks the branch by
 * content type and runs shapeRefusal ahead of Qt's parser, so a refused body is never parsed.
 * decodeBodyAsync only chooses the thread that runs decodeBody, so the same bytes give the same
 * result either way. The functions share no mutable state.
 */
#include "core/services/reply_decoding.h"

#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPromise>
#include <QThreadPool>

#include <QCoro/QCoroFuture>

#include <memory>

namespace reply_decoding {

namespace {

bool isJsonContentType(const QString &contentType)
{
    // Parameters are cut off first: "Application/JSON; charset=utf-8" becomes "application/json".
    // The suffix test admits types such as "application/problem+json".
    const QString type = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    return type == QLatin1String("application/json") || type.endsWith(QLatin1String("+json")) ||
           type == QLatin1String("text/json");
}

} // namespace

QString tooLargeText()
{
    return QStringLiteral("服务器返回的数据过大");
}

QString tooDeepText()
{
    return QStringLiteral("服务器返回的数据层级过深");
}

// A single pass without recursion, so nesting costs no stack here. "[[1],[2]]" reaches depth 2 and
// counts 3 containers.
std::optional<QString> shapeRefusal(QByteArrayView json, int maxDepth, qsizetype maxContainers)
{
    int depth = 0;
    qsizetype containers = 0;
    bool inString = false;
    const char *p = json.data();
    const char *const end = p + json.size();
    for (; p < end; ++p) {
        const char c = *p;
        if (inString) {
            if (c == '\\')
                ++p; // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > maxDepth)
                return tooDeepText();
            // Unlike depth, this count never goes down, so it also bounds flat lists of many small
            // siblings.
            if (++containers > maxContainers)
                return tooLargeText();
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return std::nullopt;
}

Decoded decodeBody(const QByteArray &bytes, const QString &contentType)
{
    if (isJsonContentType(contentType)) {
        if (bytes.trimmed().isEmpty())
            return {};
        if (std::optional<QString> refusal = shapeRefusal(bytes))
            return Decoded{QJsonValue(QJsonValue::Undefined), std::move(refusal)};
        QJsonParseError error{};
        // Qt parses only arrays and objects at the top; wrapping admits a lone scalar too.
        const QJsonDocument doc = QJsonDocument::fromJson('[' + bytes + ']', &error);
        // The wrapping would also let "1,2" parse, as two elements; the size test sends it on to
        // be kept as text, just like a parse error.
        if (error.error == QJsonParseError::NoError && doc.array().size() == 1)
            return Decoded{doc.array().first(), std::nullopt};
    }
    if (bytes.isEmpty())
        return {};
    return Decoded{QString::fromUtf8(bytes), std::nullopt};
}

QCoro::Task<Decoded> decodeBodyAsync(QByteArray bytes, QString contentType)
{
    if (bytes.size() <= kWorkerThreshold)
        co_return decodeBody(bytes, contentType);
    // The pool takes a copyable task; the promise is shared with it.
    auto promise = std::make_shared<QPromise<Decoded>>();
    QFuture<Decoded> future = promise->future();
    // The values cross to this thread only when the worker is done with them; their sharing is
    // thread-safe.
    QThreadPool::globalInstance()->start(
        [promise, bytes = std::move(bytes), contentType = std::move(contentType)]() {
            // The order matters: the result must be in place before finish(), which is what lets
            // the awaiting coroutine resume and read it.
            promise->start();
            promise->addResult(decodeBody(bytes, contentType));
            promise->finish();
        });
    co_await future;
    co_return future.result();
}

} // namespace reply_decoding
