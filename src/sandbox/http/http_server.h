// The sandbox's HTTP/1.1 listener: asynchronous reads and writes on a few I/O threads, the routes
// on a bounded pool of workers, the limits enforced while a request is read (body sizes per path,
// connections per address), the request log, and JSON bodies for the refusals that the HTTP layer
// makes itself.
#pragma once

#include "sandbox/http/http_message.h"
#include "sandbox/http/http_util.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sandbox {

class HttpServer final
{
public:
    // Answers every request that passes the limits, whatever its method. Runs on a worker
    // thread and may block (on a lock, on password hashing) without holding up other clients.
    using Responder = std::function<void(const HttpRequest &req, HttpResponse &res)>;

    // The largest request body of a path that allowLargerBodies() names no other limit for:
    // enough for any sign-in, key or signing request, small enough that no client can make the
    // server read and parse much on its behalf.
    static constexpr std::uint64_t kSmallBodyBytes = 16 * 1024;

    explicit HttpServer(Responder respond);
    ~HttpServer();
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    // Requests whose path starts with `pathPrefix` may carry bodies of up to `maxBytes`. Bodies
    // above the limit are refused with 413 before they are read: from the announced length, or
    // as soon as the chunks passed it. Only before run().
    void allowLargerBodies(std::string pathPrefix, std::uint64_t maxBytes);

    // Binds the listening socket and returns the real port (`port` 0 picks a free one); throws
    // when it cannot.
    int bind(const std::string &host, int port);
    // Serves until stop(); returns false if the server failed rather than being stopped. A
    // stop() that came before makes it return at once.
    bool run();
    // Safe from any thread.
    void stop();
    [[nodiscard]] bool isRunning() const;

    struct Core;

private:
    std::unique_ptr<Core> m_core;
};

// Sets `body` as the response's JSON content with `status`.
void setJson(HttpResponse &res, int status, const Json &body);

} // namespace sandbox
