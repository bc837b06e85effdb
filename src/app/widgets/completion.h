// A one-shot result that a coroutine can await without a nested event loop: dialogs, sheets and
// pushed screens finish it, and the awaiting coroutine resumes on the next turn of the event loop.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

template <typename T> class Completion final
{
    struct State
    {
        bool done = false;
        T value{};
        std::coroutine_handle<> waiter;
    };

public:
    class Awaiter final
    {
    public:
        explicit Awaiter(std::shared_ptr<State> state)
            : m_state(std::move(state))
        {}
        [[nodiscard]] bool await_ready() const noexcept { return m_state->done; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { m_state->waiter = handle; }
        T await_resume() { return m_state->value; }

    private:
        std::shared_ptr<State> m_state;
    };

    Completion()
        : m_state(std::make_shared<State>())
    {}

    [[nodiscard]] bool isDone() const { return m_state->done; }

    // The first call decides the result; later calls are ignored. The waiter resumes from the
    // event loop, never from inside the caller (which may be a destructor).
    void finish(T value)
    {
        if (m_state->done)
            return;
        m_state->done = true;
        m_state->value = std::move(value);
        if (auto handle = std::exchange(m_state->waiter, {}))
            QMetaObject::invokeMethod(QCoreApplication::instance(), Resume(handle),
                                      Qt::QueuedConnection);
    }

    // Holds the shared state, not the owner: the owner may go away while a coroutine waits.
    [[nodiscard]] Awaiter wait() const { return Awaiter(m_state); }

private:
    // Resumes the waiter once: when the event loop runs the queued call, or else when the
    // application goes away with the call still queued (a screen closed just before the program
    // ends), so that no awaiting coroutine is left suspended with its frames never freed.
    class Resume final
    {
    public:
        explicit Resume(std::coroutine_handle<> handle)
            : m_handle(handle)
        {}
        Resume(Resume &&other) noexcept
            : m_handle(std::exchange(other.m_handle, {}))
        {}
        Resume(const Resume &) = delete;
        Resume &operator=(const Resume &) = delete;
        Resume &operator=(Resume &&) = delete;
        ~Resume() { (*this)(); }

        void operator()()
        {
            if (auto handle = std::exchange(m_handle, {}))
                handle.resume();
        }

    private:
        std::coroutine_handle<> m_handle;
    };

    std::shared_ptr<State> m_state;
};
