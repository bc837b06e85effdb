// The sandbox's HTTP listener: the HTTP library's server with the sandbox's limits, its request
// log and JSON bodies for the failures that the HTTP layer makes itself.
#pragma once

#include "sandbox/http/http_util.h"

#include <functional>
#include <memory>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace sandbox {

class HttpServer final
{
public:
    // Answers every request that passes the limits, whatever its method.
    using Responder = std::function<void(const httplib::Request &req, httplib::Response &res)>;

    explicit HttpServer(Responder respond);
    ~HttpServer();
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    // Binds the listening socket and returns the real port (`port` 0 picks a free one); throws
    // when it cannot.
    int bind(const std::string &host, int port);
    // Serves until stop(); returns false if the server failed rather than being stopped.
    bool run();
    // Safe from any thread.
    void stop();
    [[nodiscard]] bool isRunning() const;

private:
    std::unique_ptr<httplib::Server> m_http;
    Responder m_respond;
};

// Sets `body` as the response's JSON content with `status`.
void setJson(httplib::Response &res, int status, const Json &body);

} // namespace sandbox
