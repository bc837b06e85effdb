// The HTTP layer over Boost.Beast. A request is read asynchronously under a deadline and refused
// as soon as a limit is passed (header lines and bytes, the body size of its path in any transfer
// coding, compressed bodies), so that no client makes the server keep more than those limits; only
// a complete request goes to a worker, and a slow or idle client costs a socket, not a thread. No
// address holds more than its share of the connections.
#include "sandbox/http/http_server.h"

#include "sandbox/common/refusals.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <list>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

namespace sandbox {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// The request line and every header line together; also bounds a single long line.
constexpr std::uint32_t kMaxHeaderBytes = 16 * 1024;
constexpr std::size_t kMaxHeaderLines = 100;
// Paths are matched with std::regex, whose matcher recurses per character; long paths are
// refused before they get there.
constexpr std::size_t kMaxPathLength = 1024;
// A request head must be complete this long after its first byte: a client that trickles it in
// is dropped instead of waited for.
constexpr auto kHeadDeadline = std::chrono::seconds(10);
// A connection with no request under way (a fresh one, or kept alive after a reply) is closed
// after this.
constexpr auto kIdleTimeout = std::chrono::seconds(5);
constexpr auto kBodyDeadline = std::chrono::seconds(30);
// Each write (a file goes out piece by piece) must be taken by the client within this.
constexpr auto kWriteDeadline = std::chrono::seconds(30);
constexpr unsigned kMaxRequestsPerConnection = 1000;
// Connections beyond this are closed as soon as they are accepted.
constexpr std::size_t kMaxConnections = 512;
// One address's share of them, so that a client that opens connections and holds them (unfinished
// request heads, or nothing sent at all) leaves the rest to the others. Above the load run's 100
// clients on one loopback address, which must all be served at once.
constexpr std::size_t kMaxConnectionsPerAddress = 128;
constexpr int kIoThreads = 2;
// Routes block on the state lock and on password hashing; this many can run at once, and the
// requests beyond wait in the pool's queue (at most one per connection). Enough that a burst of
// sign-ins, each hashing a password, leaves threads for the cheap requests beside them.
constexpr std::size_t kWorkerThreads = 32;
constexpr std::size_t kReadBytes = 16 * 1024;
constexpr std::size_t kFileChunkBytes = 64 * 1024;
// After a refusal the rest of what the client sends is read and dropped for a little while, so
// that it reads the refusal rather than a reset connection.
constexpr auto kLingerTime = std::chrono::seconds(2);
constexpr std::size_t kLingerBytes = 8 * 1024 * 1024;

// Query values that are safe and useful to see in the request log.
constexpr const char *kLoggedParams[] = {"instId", "symbol"};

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
void logRequest(const HttpRequest &req, int status, Clock::duration took)
{
    std::string line = req.method.empty()
                           ? std::string("- -")
                           : printable(req.method, 16) + " " + printable(req.path, 200);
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
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(took).count();
    char tail[48];
    std::snprintf(tail, sizeof tail, " %d %.1fms", status, static_cast<double>(micros) / 1000.0);
    line += tail;
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

std::string_view view(beast::string_view text)
{
    return {text.data(), text.size()};
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return !CaseInsensitiveLess()(a, b) && !CaseInsensitiveLess()(b, a);
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The comma-separated items of a header value, without blanks and empty items.
std::vector<std::string_view> listItems(std::string_view value)
{
    std::vector<std::string_view> items;
    while (true) {
        const std::size_t comma = value.find(',');
        if (const std::string_view item = trimmed(value.substr(0, comma)); !item.empty())
            items.push_back(item);
        if (comma == std::string_view::npos)
            return items;
        value.remove_prefix(comma + 1);
    }
}

// The largest body of the requests whose path starts with `pathPrefix`.
struct BodyLimit
{
    std::string pathPrefix;
    std::uint64_t maxBytes = 0;
};

// Reads one request into an HttpRequest. The HTTP library checks the syntax and the header and
// body sizes; this picks the body limit of the request's path, adds the count of header lines and
// turns away transfer and content codings whose decoding could not be bounded, before any body
// byte is read.
class RequestParser final : public bhttp::basic_parser<true>
{
public:
    explicit RequestParser(const std::vector<BodyLimit> &limits)
        : m_limits(limits)
    {
        header_limit(kMaxHeaderBytes);
        body_limit(HttpServer::kSmallBodyBytes);
    }

    HttpRequest request;
    int version = 11;
    // The status the HTTP layer answers with instead of a route, when a header line was refused.
    int refusal = 0;

private:
    void refuse(int status, beast::error_code &ec)
    {
        refusal = status;
        ec = bhttp::error::bad_field;
    }

    void on_request_impl(bhttp::verb, beast::string_view method, beast::string_view target,
                         int httpVersion, beast::error_code &) override
    {
        request.method = view(method);
        request.setTarget(view(target));
        version = httpVersion;
        // The start line comes before the fields, so the limit holds when the library weighs an
        // announced length against it at the end of the head, and for every chunk after.
        m_bodyLimit = HttpServer::kSmallBodyBytes;
        for (const BodyLimit &limit : m_limits) {
            if (request.path.starts_with(limit.pathPrefix))
                m_bodyLimit = limit.maxBytes;
        }
        body_limit(m_bodyLimit);
    }

    void on_response_impl(int, beast::string_view, int, beast::error_code &ec) override
    {
        ec = bhttp::error::bad_version; // a request parser never reads a status line
    }

    void on_field_impl(bhttp::field name, beast::string_view nameText, beast::string_view value,
                       beast::error_code &ec) override
    {
        if (++m_lines > kMaxHeaderLines)
            return refuse(431, ec);
        if (name == bhttp::field::transfer_encoding) {
            // Without "chunked" last the body would run until the connection closes (411); any
            // coding before it would have to be decoded without a bound (415).
            const std::vector<std::string_view> codings = listItems(view(value));
            if (codings.empty() || !equalsIgnoringCase(codings.back(), "chunked"))
                return refuse(411, ec);
            if (codings.size() > 1)
                return refuse(415, ec);
        } else if (name == bhttp::field::content_encoding) {
            for (const std::string_view coding : listItems(view(value))) {
                if (!equalsIgnoringCase(coding, "identity"))
                    return refuse(415, ec);
            }
        }
        request.headers.emplace(view(nameText), view(value));
    }

    void on_header_impl(beast::error_code &) override {}

    void on_body_init_impl(const boost::optional<std::uint64_t> &length,
                           beast::error_code &) override
    {
        if (length)
            request.body.reserve(static_cast<std::size_t>(std::min(*length, m_bodyLimit)));
    }

    std::size_t on_body_impl(beast::string_view piece, beast::error_code &) override
    {
        request.body.append(piece.data(), piece.size());
        return piece.size();
    }

    void on_chunk_header_impl(std::uint64_t, beast::string_view, beast::error_code &) override {}

    std::size_t on_chunk_body_impl(std::uint64_t, beast::string_view piece,
                                   beast::error_code &) override
    {
        request.body.append(piece.data(), piece.size());
        return piece.size();
    }

    void on_finish_impl(beast::error_code &) override {}

    const std::vector<BodyLimit> &m_limits;
    std::uint64_t m_bodyLimit = HttpServer::kSmallBodyBytes;
    std::size_t m_lines = 0;
};

class Connection;

struct ByteRange
{
    std::uint64_t first = 0;
    std::uint64_t length = 0;
};
struct WholeFile
{};
struct Unsatisfiable
{};

std::optional<std::uint64_t> parseCount(std::string_view text)
{
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// What the Range headers of a request ask of a file of `size` bytes. Only a single byte range
// is served: several ranges, or one that is malformed or outside the file, are refused; another
// unit is ignored and the whole file sent.
std::variant<WholeFile, ByteRange, Unsatisfiable> requestedRange(const HttpRequest &req,
                                                                 std::uint64_t size)
{
    const std::size_t headers = req.get_header_value_count("Range");
    if (headers == 0)
        return WholeFile{};
    if (headers > 1)
        return Unsatisfiable{};
    const std::string value = req.get_header_value("Range");
    std::string_view spec = trimmed(value);
    const std::size_t eq = spec.find('=');
    if (eq == std::string_view::npos || !equalsIgnoringCase(trimmed(spec.substr(0, eq)), "bytes"))
        return WholeFile{};
    spec = trimmed(spec.substr(eq + 1));
    const std::size_t dash = spec.find('-');
    if (dash == std::string_view::npos || spec.find(',') != std::string_view::npos)
        return Unsatisfiable{};
    const std::string_view from = trimmed(spec.substr(0, dash));
    const std::string_view to = trimmed(spec.substr(dash + 1));
    if (from.empty()) { // the last `to` bytes
        const auto suffix = parseCount(to);
        if (!suffix || *suffix == 0 || size == 0)
            return Unsatisfiable{};
        const std::uint64_t length = std::min(*suffix, size);
        return ByteRange{size - length, length};
    }
    const auto first = parseCount(from);
    if (!first || *first >= size)
        return Unsatisfiable{};
    std::uint64_t last = size - 1;
    if (!to.empty()) {
        const auto end = parseCount(to);
        if (!end || *end < *first)
            return Unsatisfiable{};
        last = std::min(*end, last);
    }
    return ByteRange{*first, last - *first + 1};
}

bool isHttpError(const beast::error_code &ec)
{
    return ec.category() == bhttp::make_error_code(bhttp::error::end_of_stream).category();
}

} // namespace

void setJson(HttpResponse &res, int status, const Json &body)
{
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

struct HttpServer::Core
{
    explicit Core(Responder respondWith)
        : respond(std::move(respondWith))
    {}

    // Runs the routes on a worker; a route that throws is answered with a 500.
    void answer(const HttpRequest &req, HttpResponse &res) const
    {
        try {
            respond(req, res);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "request failed: %s\n", e.what());
            res = HttpResponse();
            setJson(res, 500, Json{{"error", statusText(500, req.path)}});
        } catch (...) {
            std::fprintf(stderr, "request failed\n");
            res = HttpResponse();
            setJson(res, 500, Json{{"error", statusText(500, req.path)}});
        }
    }

    void accept();
    // Takes a place for a new connection from `address` (see Peer); false when it has none.
    bool admit(const std::string &address);

    // An address's connections. Those that wait for a request head (fresh ones, kept-alive ones
    // between requests, and those whose head is still arriving) are listed, longest waiting
    // first: when the address is at its share, the first of them gives way to the new
    // connection. A client that holds heads open then only closes its own oldest, and a request
    // from the same address still gets through; only when every connection of the address has a
    // request under way is the new one refused.
    struct Peer
    {
        std::size_t connections = 0;
        std::list<std::weak_ptr<Connection>> waiting;
    };

    Responder respond;
    std::vector<BodyLimit> bodyLimits; // filled before run(), read only after
    // Declared before the I/O context: connections still queued there give their places back and
    // count down when it goes.
    std::mutex peersMutex;
    std::unordered_map<std::string, Peer> peers;
    std::atomic<std::size_t> connections = 0;
    std::atomic<bool> running = false;
    std::atomic<bool> failed = false;
    asio::io_context io{kIoThreads};
    tcp::acceptor acceptor{io};
    asio::steady_timer acceptRetry{io};
    asio::thread_pool workers{kWorkerThreads};
};

namespace {

// One client connection. Every step runs on the connection's strand, except the route, which
// runs on a worker while nothing else touches the connection.
class Connection final : public std::enable_shared_from_this<Connection>
{
public:
    // `remoteAddr` has been admitted already (Core::admit); the connection gives its place back
    // when it ends.
    Connection(HttpServer::Core &core, tcp::socket socket, std::string remoteAddr)
        : m_core(core)
        , m_stream(std::move(socket))
        , m_remoteAddr(std::move(remoteAddr))
    {
        beast::error_code ec;
        m_stream.socket().set_option(tcp::no_delay(true), ec);
    }
    ~Connection()
    {
        {
            const std::lock_guard lock(m_core.peersMutex);
            if (m_holdsPlace) {
                const auto peer = m_core.peers.find(m_remoteAddr);
                if (m_waitingAt)
                    peer->second.waiting.erase(*m_waitingAt);
                if (--peer->second.connections == 0)
                    m_core.peers.erase(peer);
            }
        }
        --m_core.connections;
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void start()
    {
        asio::dispatch(m_stream.get_executor(),
                       [self = shared_from_this()] { self->awaitRequest(); });
    }

    // Called with the peers' lock held, on a connection of `peer`'s waiting list, for a new
    // connection of the same address that needs its place: it gives the place up and closes on
    // its own strand, and whatever its head brings meanwhile is dropped.
    void yieldPlace(HttpServer::Core::Peer &peer)
    {
        peer.waiting.erase(*m_waitingAt);
        m_waitingAt.reset();
        m_holdsPlace = false;
        asio::post(m_stream.get_executor(),
                   [self = shared_from_this()] { self->m_stream.close(); });
    }

private:
    // Lists the connection among its address's connections that wait for a request head.
    void startWaiting()
    {
        const std::lock_guard lock(m_core.peersMutex);
        if (m_holdsPlace && !m_waitingAt) {
            auto &waiting = m_core.peers.at(m_remoteAddr).waiting;
            m_waitingAt = waiting.insert(waiting.end(), weak_from_this());
        }
    }

    // The head is in: the connection is no longer one that may give way. False when it gave
    // way already, and is closing.
    bool stopWaiting()
    {
        const std::lock_guard lock(m_core.peersMutex);
        if (m_waitingAt) {
            m_core.peers.at(m_remoteAddr).waiting.erase(*m_waitingAt);
            m_waitingAt.reset();
        }
        return m_holdsPlace;
    }

    void awaitRequest()
    {
        startWaiting();
        m_parser.emplace(m_core.bodyLimits);
        m_parser->request.remote_addr = m_remoteAddr;
        m_started = Clock::now();
        if (m_buffer.size() > 0) // the client sent its next request already
            return readHead();
        m_stream.expires_after(kIdleTimeout);
        m_stream.async_read_some(m_buffer.prepare(kReadBytes),
                                 [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                     if (ec)
                                         return; // closed, or idle too long
                                     self->m_buffer.commit(n);
                                     self->m_started = Clock::now();
                                     self->readHead();
                                 });
    }

    void readHead()
    {
        m_stream.expires_after(kHeadDeadline);
        bhttp::async_read_header(
            m_stream, m_buffer, *m_parser,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHead(ec); });
    }

    void onHead(beast::error_code ec)
    {
        if (!stopWaiting())
            return;
        if (ec)
            return onReadFailed(ec);
        const HttpRequest &req = m_parser->request;
        if (!req.target.starts_with('/'))
            return refuse(400);
        if (req.path.size() > kMaxPathLength)
            return refuse(414);
        if (m_parser->is_done())
            return route();
        if (equalsIgnoringCase(trimmed(req.get_header_value("Expect")), "100-continue")) {
            static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            m_stream.expires_after(kWriteDeadline);
            asio::async_write(m_stream, asio::buffer(kContinue.data(), kContinue.size()),
                              [self = shared_from_this()](beast::error_code failed, std::size_t) {
                                  if (!failed)
                                      self->readBody();
                              });
            return;
        }
        readBody();
    }

    void readBody()
    {
        m_stream.expires_after(kBodyDeadline);
        bhttp::async_read(m_stream, m_buffer, *m_parser,
                          [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec)
                                  return self->onReadFailed(ec);
                              self->route();
                          });
    }

    void onReadFailed(const beast::error_code &ec)
    {
        if (m_parser->refusal != 0)
            return refuse(m_parser->refusal);
        if (ec == bhttp::error::header_limit)
            return refuse(431);
        if (ec == bhttp::error::body_limit)
            return refuse(413);
        // A client that went away or took too long is dropped without a word; anything else
        // the parser refused is a malformed request.
        if (isHttpError(ec) && ec != bhttp::error::end_of_stream &&
            ec != bhttp::error::partial_message)
            refuse(400);
    }

    void route()
    {
        asio::post(m_core.workers, [self = shared_from_this()] {
            HttpResponse res;
            self->m_core.answer(self->m_parser->request, res);
            asio::dispatch(self->m_stream.get_executor(),
                           [self, res = std::move(res)]() mutable { self->send(std::move(res)); });
        });
    }

    // A refusal of the HTTP layer: the connection closes after it.
    void refuse(int status)
    {
        HttpResponse res;
        setJson(res, status, Json{{"error", statusText(status, m_parser->request.path)}});
        m_refused = true;
        send(std::move(res));
    }

    void send(HttpResponse res)
    {
        const HttpRequest &req = m_parser->request;
        m_keepAlive = !m_refused && m_parser->is_done() && m_parser->keep_alive() &&
                      ++m_served < kMaxRequestsPerConnection;
        std::uint64_t length = res.body.size();
        m_file.reset();
        if (res.file) {
            res.set_header("Accept-Ranges", "bytes");
            const std::uint64_t size = res.file->size();
            const auto range = requestedRange(req, size);
            length = size;
            m_fileOffset = 0;
            if (const auto *part = std::get_if<ByteRange>(&range); part && res.status == 200) {
                res.status = 206;
                res.set_header("Content-Range", "bytes " + std::to_string(part->first) + "-" +
                                                    std::to_string(part->first + part->length - 1) +
                                                    "/" + std::to_string(size));
                m_fileOffset = part->first;
                length = part->length;
            }
            if (std::holds_alternative<Unsatisfiable>(range)) {
                res.file.reset();
                setJson(res, 416, Json{{"error", statusText(416, req.path)}});
                res.set_header("Content-Range", "bytes */" + std::to_string(size));
                length = res.body.size();
            }
            m_file = std::move(res.file);
        }
        logRequest(req, res.status, Clock::now() - m_started);

        const bool head = req.method == "HEAD";
        m_reply.emplace();
        m_reply->version(m_parser->version == 10 ? 10 : 11);
        m_reply->result(static_cast<unsigned>(res.status));
        for (const auto &[name, value] : res.headers)
            m_reply->insert(name, value);
        m_reply->content_length(length);
        m_reply->keep_alive(m_keepAlive);
        if (!head && !m_file)
            m_reply->body() = std::move(res.body);
        m_fileRemaining = head || !m_file ? 0 : length;

        m_stream.expires_after(kWriteDeadline);
        bhttp::async_write(m_stream, *m_reply,
                           [self = shared_from_this()](beast::error_code ec, std::size_t) {
                               if (!ec)
                                   self->writeFile();
                           });
    }

    void writeFile()
    {
        if (m_fileRemaining == 0)
            return replied();
        m_chunk.resize(
            static_cast<std::size_t>(std::min<std::uint64_t>(m_fileRemaining, kFileChunkBytes)));
        ssize_t n = 0;
        do {
            n = ::pread(m_file->fd(), m_chunk.data(), m_chunk.size(),
                        static_cast<off_t>(m_fileOffset));
        } while (n < 0 && errno == EINTR);
        if (n <= 0)
            return; // the file shrank or broke: end the connection, the reply is cut short
        m_fileOffset += static_cast<std::uint64_t>(n);
        m_fileRemaining -= static_cast<std::uint64_t>(n);
        m_stream.expires_after(kWriteDeadline);
        asio::async_write(m_stream, asio::buffer(m_chunk.data(), static_cast<std::size_t>(n)),
                          [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (!ec)
                                  self->writeFile();
                          });
    }

    void replied()
    {
        m_reply.reset();
        m_file.reset();
        if (m_refused)
            return linger();
        if (m_keepAlive)
            return awaitRequest();
        beast::error_code ec;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ec);
    }

    void linger()
    {
        beast::error_code ec;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ec);
        m_stream.expires_after(kLingerTime);
        m_chunk.resize(kReadBytes);
        drain();
    }

    void drain()
    {
        m_stream.async_read_some(asio::buffer(m_chunk),
                                 [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                     self->m_drained += n;
                                     if (!ec && self->m_drained < kLingerBytes)
                                         self->drain();
                                 });
    }

    HttpServer::Core &m_core;
    beast::tcp_stream m_stream;
    beast::flat_buffer m_buffer;
    std::string m_remoteAddr;
    std::optional<RequestParser> m_parser;
    Clock::time_point m_started;
    unsigned m_served = 0;
    bool m_keepAlive = false;
    bool m_refused = false;
    std::optional<bhttp::response<bhttp::string_body>> m_reply;
    std::shared_ptr<const FileBody> m_file;
    std::uint64_t m_fileOffset = 0;
    std::uint64_t m_fileRemaining = 0;
    std::vector<char> m_chunk; // a piece of a file on its way out, or bytes being dropped
    std::size_t m_drained = 0;
    // Under the peers' lock: whether the connection still counts among its address's, and where
    // it stands in the address's list of those waiting for a head (only while it counts).
    bool m_holdsPlace = true;
    std::optional<std::list<std::weak_ptr<Connection>>::iterator> m_waitingAt;
};

} // namespace

void HttpServer::Core::accept()
{
    acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted)
            return;
        if (!acceptor.is_open()) { // the listening socket broke: nothing more can be served
            failed = true;
            io.stop();
            return;
        }
        if (ec) {
            // Out of descriptors, say: try again shortly rather than spinning.
            acceptRetry.expires_after(std::chrono::milliseconds(100));
            acceptRetry.async_wait([this](beast::error_code) { accept(); });
            return;
        }
        beast::error_code peerFailed;
        const tcp::endpoint peer = socket.remote_endpoint(peerFailed);
        const std::string address = peerFailed ? std::string() : peer.address().to_string();
        if (peerFailed || connections.fetch_add(1) >= kMaxConnections) {
            if (!peerFailed)
                --connections;
            beast::error_code ignored;
            socket.close(ignored);
        } else if (!admit(address)) {
            --connections;
            beast::error_code ignored;
            socket.close(ignored);
        } else {
            std::make_shared<Connection>(*this, std::move(socket), address)->start();
        }
        accept();
    });
}

bool HttpServer::Core::admit(const std::string &address)
{
    // Let go after the lock: it may be the connection's last holder, and its destructor takes
    // the lock.
    std::shared_ptr<Connection> yielding;
    const std::lock_guard lock(peersMutex);
    Peer &peer = peers[address];
    if (peer.connections < kMaxConnectionsPerAddress) {
        ++peer.connections;
        return true;
    }
    // A waiting connection whose last holder has let go already is on its way out and gives
    // its place back by itself; the next one is asked.
    for (const std::weak_ptr<Connection> &waiting : peer.waiting) {
        yielding = waiting.lock();
        if (yielding) {
            yielding->yieldPlace(peer); // its place goes to the new connection
            return true;
        }
    }
    return false;
}

HttpServer::HttpServer(Responder respond)
    : m_core(std::make_unique<Core>(std::move(respond)))
{}

HttpServer::~HttpServer() = default;

void HttpServer::allowLargerBodies(std::string pathPrefix, std::uint64_t maxBytes)
{
    m_core->bodyLimits.push_back(BodyLimit{std::move(pathPrefix), maxBytes});
}

int HttpServer::bind(const std::string &host, int port)
{
    beast::error_code ec;
    tcp::resolver resolver(m_core->io);
    const auto endpoints = resolver.resolve(
        host, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    tcp::acceptor &acceptor = m_core->acceptor;
    for (const auto &entry : endpoints) {
        beast::error_code failed;
        acceptor.open(entry.endpoint().protocol(), failed);
        if (!failed)
            acceptor.set_option(asio::socket_base::reuse_address(true), failed);
        if (!failed)
            acceptor.bind(entry.endpoint(), failed);
        if (!failed)
            acceptor.listen(asio::socket_base::max_listen_connections, failed);
        if (!failed)
            return acceptor.local_endpoint().port();
        beast::error_code ignored;
        acceptor.close(ignored);
    }
    throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
}

bool HttpServer::run()
{
    Core &core = *m_core;
    core.running = true;
    core.accept();
    // A step of one connection that throws ends that connection, not the server.
    auto serve = [&core] {
        while (true) {
            try {
                core.io.run();
                return;
            } catch (const std::exception &e) {
                std::fprintf(stderr, "connection failed: %s\n", e.what());
            }
        }
    };
    std::vector<std::thread> threads;
    for (int i = 1; i < kIoThreads; ++i)
        threads.emplace_back(serve);
    serve();
    for (std::thread &t : threads)
        t.join();
    // Routes under way finish; queued ones are dropped with their connections.
    core.workers.stop();
    core.workers.join();
    core.running = false;
    return !core.failed;
}

void HttpServer::stop()
{
    m_core->io.stop();
}

bool HttpServer::isRunning() const
{
    return m_core->running;
}

} // namespace sandbox
