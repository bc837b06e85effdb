// Runs a coroutine to its end inside a test, with a bound: a hang fails the test instead of
// stalling the run.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace detail {

template <typename T> struct AwaitState
{
    bool done = false;
    std::optional<T> value;
    std::exception_ptr fault;
};

template <typename T>
QCoro::Task<> storeResult(QCoro::Task<T> task, std::shared_ptr<AwaitState<T>> state)
{
    try {
        state->value.emplace(co_await std::move(task));
    } catch (...) {
        state->fault = std::current_exception();
    }
    state->done = true;
}

inline QCoro::Task<> storeDone(QCoro::Task<> task, std::shared_ptr<AwaitState<bool>> state)
{
    try {
        co_await std::move(task);
        state->value = true;
    } catch (...) {
        state->fault = std::current_exception();
    }
    state->done = true;
}

template <typename State> void spin(const State &state, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    while (!state.done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    if (!state.done)
        throw std::runtime_error("timed out waiting for a coroutine");
    if (state.fault)
        std::rethrow_exception(state.fault);
}

} // namespace detail

// The task's result; rethrows what the task raised; throws when it does not finish in time.
template <typename T>
T await(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    auto state = std::make_shared<detail::AwaitState<T>>();
    detail::storeResult(std::move(task), state);
    detail::spin(*state, timeout);
    return std::move(*state->value);
}

inline void await(QCoro::Task<> task, std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    auto state = std::make_shared<detail::AwaitState<bool>>();
    detail::storeDone(std::move(task), state);
    detail::spin(*state, timeout);
}
