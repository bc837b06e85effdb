// What a screen makes of a bot service's reply: the records it holds, or the text to show. The
// success rule and the error text are those of every screen (isApiSuccess, apiErrorMessage,
// exceptionMessage); a load is a call to one of these readers.
#pragma once

#include "core/models/strategy.h"
#include "core/utils/api_feedback.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

template <typename Records> struct BotReply
{
    Records records{};            // what the reply holds; empty when it failed
    std::optional<QString> error; // set when the reply failed: the text to show

    [[nodiscard]] bool ok() const { return !error.has_value(); }

    [[nodiscard]] static BotReply failure(QString text)
    {
        BotReply reply;
        reply.error = std::move(text);
        return reply;
    }
};

using StrategyListReply = BotReply<QList<Strategy>>;
using DCAListReply = BotReply<QList<DCAStrategy>>;
using OrderListReply = BotReply<QList<OrderInfo>>;
using StrategyDetailReply = BotReply<Strategy>;
// An operation's outcome (start, pause, delete, create, update): whether it succeeded.
using ActionReply = BotReply<bool>;

// Whether one item of a DCA list is a DCA strategy.
using DCAItemFilter = std::function<bool(const QJsonObject &item)>;

// A list reply's grid strategies: the JSON-object items of "data", in order. A reply that fails
// isApiSuccess, or whose "data" is not a list, gives apiErrorMessage(reply, fallback).
[[nodiscard]] StrategyListReply strategyListOf(const QJsonObject &reply, const QString &fallback);

// A list reply's DCA strategies: the JSON-object items of "data" that `keep` accepts (all when
// there is no filter). An item of the wrong shape fails the whole reply with its text.
[[nodiscard]] DCAListReply dcaListOf(const QJsonObject &reply, const QString &fallback,
                                     const DCAItemFilter &keep = {});

// A history reply's orders, in the order sent.
[[nodiscard]] OrderListReply orderListOf(const QJsonObject &reply, const QString &fallback);

// A detail reply's strategy: "data" must be an object. A blank "key" in it is taken to be
// `strategyKey`, the strategy the screen asked for.
[[nodiscard]] StrategyDetailReply
strategyDetailOf(const QJsonObject &reply, const QString &fallback, const QString &strategyKey);

// An operation's reply: success, or apiErrorMessage(reply, fallback).
[[nodiscard]] ActionReply actionOutcomeOf(const QJsonObject &reply, const QString &fallback);

// Awaits `request` and reads its reply with `read` (one of the readers above, or a lambda around
// one); a request that throws gives exceptionMessage(fault, fallback). Never throws.
template <typename Read>
auto fetchReply(QCoro::Task<QJsonObject> request, QString fallback, Read read)
    -> QCoro::Task<std::invoke_result_t<Read &, const QJsonObject &, const QString &>>
{
    using Reply = std::invoke_result_t<Read &, const QJsonObject &, const QString &>;
    QJsonObject reply;
    try {
        reply = co_await std::move(request);
    } catch (...) {
        co_return Reply::failure(exceptionMessage(std::current_exception(), fallback));
    }
    co_return read(reply, fallback);
}
