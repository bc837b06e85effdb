// How a reply body becomes a JSON value, and the bounds that keep a broken or hostile server from
// costing the client gigabytes or seconds: a byte cap checked while the body arrives, a nesting
// cap checked before Qt's parser (which recurses) sees the text, and a worker thread for bodies
// too large to parse within a frame.
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace reply_decoding {

// The largest body any reply of the servers needs: the biggest honest one, a Whale OI detail
// with a day of bars, is well under 1 MiB.
inline constexpr qint64 kMaxBytes = 4LL * 1024 * 1024;
// Far deeper than any reply (the deepest honest one nests about five levels).
inline constexpr int kMaxDepth = 64;
// Lists and objects in one body: each costs Qt's parser some hundred bytes, so 4 MiB of "[]," would
// cost hundreds of MiB. The largest honest reply, a Whale OI detail, holds about 2,000.
inline constexpr qsizetype kMaxContainers = 100'000;
// Bodies above this are parsed on a worker thread. A detail reply of a day of bars (260 KB) parses
// in under 2 ms, the worst bodies the bounds admit (3 MB of bars) take about 30: far beyond a
// frame.
inline constexpr qsizetype kWorkerThreshold = 128 * 1024;

// The failure texts of a refused body.
[[nodiscard]] QString tooLargeText();
[[nodiscard]] QString tooDeepText();

struct Decoded
{
    QJsonValue value{QJsonValue::Undefined}; // undefined when there is no body
    std::optional<QString> refusal;          // set when the body was refused
};

// Why `json` is refused before it is parsed: lists and objects nested deeper than `maxDepth`
// (tooDeepText), or more than `maxContainers` of them (tooLargeText). Brackets inside strings do
// not count; the text is not otherwise checked.
[[nodiscard]] std::optional<QString> shapeRefusal(QByteArrayView json, int maxDepth = kMaxDepth,
                                                  qsizetype maxContainers = kMaxContainers);

// A JSON reply (by its content type) decodes to its value, an empty one to nothing; anything else,
// or JSON that does not parse, is kept as text. JSON that shapeRefusal refuses is refused.
[[nodiscard]] Decoded decodeBody(const QByteArray &bytes, const QString &contentType);

// As decodeBody, on a worker thread when the body is larger than kWorkerThreshold, so that the
// interface thread keeps drawing meanwhile.
[[nodiscard]] QCoro::Task<Decoded> decodeBodyAsync(QByteArray bytes, QString contentType);

} // namespace reply_decoding
