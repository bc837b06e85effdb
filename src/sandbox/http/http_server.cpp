// Logging and safety limits of the HTTP server.
#include "sandbox/http/http_server.h"

#include "sandbox/common/refusals.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace sandbox {

namespace {

constexpr std::size_t kMaxBodyBytes = 1024 * 1024;
// Paths are matched with std::regex, whose matcher recurses per character; long paths are
// refused before they get there.
constexpr std::size_t kMaxPathLength = 1024;
constexpr std::size_t kWorkerThreads = 16;

// Query values that are safe and useful to see in the request log.
constexpr const char *kLoggedParams[] = {"instId", "symbol"};

thread_local std::optional<std::chrono::steady_clock::time_point> requestStart;

std::string printable(std::string_view text, std::size_t limit)
{
    std::string out;
    for (const char c : text.substr(0, limit)) {
        const auto b = static_cast<unsigned char>(c);
        out += (b < 0x20 || b == 0x7f) ? '?' : c;
    }
    if (text.size() > limit)
        out += "...";
    return out;
}

// Method, path and the harmless query values, status and duration; never a body, a cookie or
// any other header, so no password, secret, passphrase, session or envelope reaches the log.
void logRequest(const httplib::Request &req, const httplib::Response &res)
{
    std::string line = printable(req.method, 16) + " " + printable(req.path, 200);
    // The query is read from the request target itself: req.params also holds the fields of
    // form-encoded bodies, which must not reach the log.
    const std::size_t query = req.target.find('?');
    char separator = '?';
    for (std::string_view rest = query == std::string::npos
                                     ? std::string_view()
                                     : std::string_view(req.target).substr(query + 1);
         !rest.empty();) {
        const std::size_t end = rest.find('&');
        const std::string_view pair = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::size_t eq = pair.find('=');
        const std::string_view name = pair.substr(0, eq);
        bool shown = false;
        for (const char *safe : kLoggedParams)
            shown = shown || name == safe;
        line += separator + printable(name, 40);
        if (eq != std::string_view::npos)
            line += "=" + (shown ? printable(pair.substr(eq + 1), 60) : std::string("..."));
        separator = '&';
    }
    line += " " + std::to_string(res.status);
    if (requestStart) {
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now() - *requestStart)
                                .count();
        char duration[32];
        std::snprintf(duration, sizeof duration, " %.1fms", static_cast<double>(micros) / 1000.0);
        line += duration;
        requestStart.reset();
    }
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

} // namespace

void setJson(httplib::Response &res, int status, const Json &body)
{
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

HttpServer::HttpServer(Responder respond)
    : m_http(std::make_unique<httplib::Server>())
    , m_respond(std::move(respond))
{
    httplib::Server &http = *m_http;
    http.new_task_queue = [] {
        return new httplib::ThreadPool(kWorkerThreads);
    };
    http.set_payload_max_length(kMaxBodyBytes);
    http.set_logger(logRequest);
    http.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        requestStart = std::chrono::steady_clock::now();
        if (req.path.size() > kMaxPathLength) {
            setJson(res, 414, Json{{"error", statusText(414, req.path)}});
            return httplib::Server::HandlerResponse::Handled;
        }
        // Without a length or chunked encoding a request has no body, but the HTTP layer
        // would wait for one until its read time-out on POST, PUT, PATCH and DELETE. Such a
        // request is answered here, with its empty body, before that wait begins.
        if (!req.has_header("Content-Length") && !req.has_header("Transfer-Encoding")) {
            m_respond(req, res);
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Failures the HTTP layer produces itself (unparsable request, body too large) get a JSON
    // body too; replies that already have one are left alone.
    http.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request &req, httplib::Response &res) {
            if (!res.body.empty())
                return httplib::Server::HandlerResponse::Unhandled;
            setJson(res, res.status, Json{{"error", statusText(res.status, req.path)}});
            return httplib::Server::HandlerResponse::Handled;
        }));
    http.set_exception_handler(
        [](const httplib::Request &req, httplib::Response &res, std::exception_ptr ep) {
            try {
                if (ep)
                    std::rethrow_exception(ep);
            } catch (const std::exception &e) {
                std::fprintf(stderr, "request failed: %s\n", e.what());
            } catch (...) {
                std::fprintf(stderr, "request failed\n");
            }
            setJson(res, 500, Json{{"error", statusText(500, req.path)}});
        });

    auto handler = [this](const httplib::Request &req, httplib::Response &res) {
        m_respond(req, res);
    };
    http.Get(".*", handler);
    http.Post(".*", handler);
    http.Put(".*", handler);
    http.Patch(".*", handler);
    http.Delete(".*", handler);
    http.Options(".*", handler);
}

HttpServer::~HttpServer() = default;

int HttpServer::bind(const std::string &host, int port)
{
    const int bound =
        port == 0 ? m_http->bind_to_any_port(host) : (m_http->bind_to_port(host, port) ? port : -1);
    if (bound < 0)
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    return bound;
}

bool HttpServer::run()
{
    return m_http->listen_after_bind();
}

void HttpServer::stop()
{
    m_http->stop();
}

bool HttpServer::isRunning() const
{
    return m_http->is_running();
}

} // namespace sandbox
