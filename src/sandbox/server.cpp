// Wiring of the sandbox: state, services, routes, logging and the HTTP server's safety limits.
#include "server.h"

#include "account_service.h"
#include "bot_service.h"
#include "crypto.h"
#include "database.h"
#include "envelope.h"
#include "funding_market.h"
#include "grid_book.h"
#include "grid_routes.h"
#include "key_service.h"
#include "market_clock.h"
#include "market_sim.h"
#include "passwords.h"
#include "refusals.h"
#include "router.h"
#include "sessions.h"
#include "state_dir.h"
#include "strategy_placeholders.h"
#include "update_folder.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <random>

namespace sandbox {

namespace {

constexpr std::size_t kMaxBodyBytes = 1024 * 1024;
// Paths are matched with std::regex, whose matcher recurses per character; long paths are
// refused before they get there.
constexpr std::size_t kMaxPathLength = 1024;
constexpr std::size_t kWorkerThreads = 16;
constexpr std::uint64_t kMarketSeed = 0x746f7276616e65ULL;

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

void setJson(httplib::Response &res, int status, const Json &body)
{
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

} // namespace

struct SandboxServer::Parts
{
    explicit Parts(const Options &options)
        : options(options)
        , db((prepareStateDir(options.stateDir), options.stateDir / "sandbox.db"))
        , box(loadOrCreateSecret(options.stateDir / "storage.key", crypto::SecretBox::kKeySize))
        , signer(loadOrCreateSecret(options.stateDir / "envelope.key", 32), options.envelopeTtl)
        , sessions(db)
        , accounts(db, sessions)
        , keys(db, sessions, box, signer)
        , bots(router, db, sessions, signer)
        , market(kMarketSeed)
        , prices(std::random_device{}())
        , grid(db, prices)
        , clock(options.marketTick, [this] { grid.step(); })
        , updates(options.updatesDir ? *options.updatesDir
                                     : UpdateFolder::prepareDefault(options.stateDir))
    {}

    Options options;
    Database db;
    crypto::SecretBox box;
    EnvelopeSigner signer;
    Sessions sessions;
    Router router;
    AccountService accounts;
    KeyService keys;
    BotService bots;
    FundingMarket market;
    SimMarket prices; // what the grid bots trade on
    GridBook grid;
    MarketClock clock;
    httplib::Server http;
    std::string signInHint;
    UpdateFolder updates;
};

SandboxServer::SandboxServer(const Options &options)
    : m(std::make_unique<Parts>(options))
{
    // Without --demo-password the demo account keeps one password for the life of the state
    // folder, made on its first start, so a user who signs out can sign in again with the
    // password printed before. It is kept in clear, owner-only, because it is printed again at
    // every start; one given on the command line is not kept.
    const std::filesystem::path passwordFile = options.stateDir / kDemoPasswordFile;
    const std::string password = options.demoPassword
                                     ? *options.demoPassword
                                     : loadOrCreateLine(passwordFile, generatePassword);
    const PasswordHash hash = hashPassword(password);
    m->db.setPassword(options.demoUser, hash.salt, hash.hash, hash.rounds);
    m->signInHint =
        options.demoPassword
            ? "sign in as \"" + options.demoUser + "\" with the password given by --demo-password"
            : "sign in as \"" + options.demoUser + "\" with password \"" + password +
                  "\" (kept in " + passwordFile.string() + ")";

    m->accounts.addRoutes(m->router);
    m->keys.addRoutes(m->router);
    m->market.addRoutes(m->router);
    for (const Exchange exchange : {Exchange::Binance, Exchange::Okx}) {
        addGridRoutes(m->bots, exchange, m->grid, m->prices);
        addPlaceholderDca(m->bots, exchange);
    }
    addPlaceholderWhaleOi(m->bots);

    httplib::Server &http = m->http;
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
            respond(req, res);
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
        respond(req, res);
    };
    http.Get(".*", handler);
    http.Post(".*", handler);
    http.Put(".*", handler);
    http.Patch(".*", handler);
    http.Delete(".*", handler);
    http.Options(".*", handler);
}

SandboxServer::~SandboxServer() = default;

void SandboxServer::respond(const httplib::Request &req, httplib::Response &res)
{
    if (UpdateFolder::handles(req.path)) {
        m->updates.serve(req, res);
        return;
    }
    Reply reply = m->router.dispatch(req);
    for (const auto &[name, value] : reply.headers)
        res.set_header(name.c_str(), value);
    setJson(res, reply.status, reply.body);
}

int SandboxServer::bind()
{
    const std::string &host = m->options.host;
    const int port = m->options.port == 0
                         ? m->http.bind_to_any_port(host)
                         : (m->http.bind_to_port(host, m->options.port) ? m->options.port : -1);
    if (port < 0)
        throw std::runtime_error("cannot listen on " + host + ":" +
                                 std::to_string(m->options.port));
    return port;
}

bool SandboxServer::run()
{
    // The market moves only while the server serves, and has stopped once run() returns.
    m->clock.start();
    const bool clean = m->http.listen_after_bind();
    m->clock.stop();
    return clean;
}

void SandboxServer::stop()
{
    m->http.stop();
}

bool SandboxServer::isRunning() const
{
    return m->http.is_running();
}

const std::string &SandboxServer::signInHint() const
{
    return m->signInHint;
}

} // namespace sandbox
