// A load run against the sandbox: many clients at once, each signing in, taking an exchange key
// (the first client of each of the user's keys adds it; the sandbox keeps 50 keys a user),
// creating grid strategies through signed requests, listing keys and strategies and reading the
// funding rates of both exchanges. Every reply must be a success and everything a client created
// must be in its later lists. Prints the counts and the latency percentiles; exits non-zero on
// any error or loss. Not a test: the figures depend on the machine.
//
//   torvane_sandbox_load [--sandbox PATH] [--clients N] [--requests N] [--log FILE]
//
// --log keeps the sandbox's request log, with the server's own time for each request.
#include <QByteArray>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Goes both to the sandbox as its `--demo-password` and into the clients' sign-in posts, so the
// two ends agree on it.
constexpr const char *kPassword = "load-run-password";

// `clients` is the number of threads, `requests` the budget of each one. An empty `log` sends the
// sandbox's stderr to the null device.
struct Settings
{
    std::string sandbox = TORVANE_SANDBOX_PATH;
    int clients = 100;
    int requests = 100;
    QString log;
};

// One tally is shared by all client threads: the mutex guards the two vectors, the counters are
// atomic. `main` reads it without the lock, which holds only because the threads are joined by
// then.
struct Tally
{
    std::mutex mutex;
    std::vector<double> millis;       // every request
    std::vector<double> signInMillis; // the sign-in posts alone: each hashes a password
    std::atomic<int> errors = 0;
    // Counts sightings, not things: a strategy absent from three lists in a row adds three.
    std::atomic<int> lost = 0;
    std::atomic<int> sent = 0;
};

// The exchange keys the clients share: client n uses key n % kKeys, added by the first client
// that needs it while the others of the key wait.
constexpr int kKeys = 50;

// The mutex stays locked while the first client posts the key, so the other clients of that key
// block until `id` is settled. An `id` of -1 means that no post has succeeded yet.
struct SharedKey
{
    std::mutex mutex;
    qint64 id = -1;
};

std::string compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

// One client: its own connection, session and exchange key.
class Client final
{
public:
    // `tally` and `key` are kept as references and must outlive the client; `main` ensures this by
    // joining the threads before either goes out of scope.
    Client(const std::string &host, int port, int index, int requests, Tally &tally, SharedKey &key)
        : m_http(host, port)
        , m_key(key)
        , m_index(index)
        , m_requests(requests)
        , m_tally(tally)
    {
        // With these limits a server that stops answering turns into a counted error instead of
        // holding up the join in `main` for good.
        m_http.set_connection_timeout(std::chrono::seconds(15));
        m_http.set_read_timeout(std::chrono::seconds(15));
        m_http.set_write_timeout(std::chrono::seconds(15));
        // The connection is reused from request to request, so the latencies do not each include a
        // new TCP connect.
        m_http.set_keep_alive(true);
        // Without it the client's head and body wait on Nagle and the server's delayed ACK.
        m_http.set_tcp_nodelay(true);
    }

    // The budget is counted in requests, not steps: a look at the strategies, a creation and a
    // sign-in take two each. With a budget of 100 the loop stops at 98 or, when a two-request step
    // starts at 97, at 99; the last look then ends the run at 100 or 101.
    void run()
    {
        signIn();
        addKey();
        int step = 0;
        // The last two requests are the final look at the strategies.
        while (m_done < m_requests - 2) {
            switch (step++ % 8) {
            case 0:
                checkKeys();
                break;
            case 1:
                checkStrategies();
                break;
            case 2:
                call("GET", "/okxbot/v1/funding/rates", {});
                break;
            case 3:
                call("GET", "/bnbot/v1/funding/rates", {});
                break;
            case 4:
                // At most two strategies per client. `createStrategy` stores a key only when the
                // reply has one, so a failed creation is tried again eight steps later. The
                // default 100 clients over 50 keys give up to four strategies a key.
                if (m_strategies.size() < 2)
                    createStrategy();
                else
                    call("GET", "/cfapi/me", {});
                break;
            case 5:
                // One more sign-in in the second half of the budget, so that the later requests go
                // on under a renewed session. The flag is set before the attempt, so a failed one
                // is not repeated.
                if (m_done >= m_requests / 2 && !m_signedInAgain) {
                    m_signedInAgain = true;
                    signIn();
                } else {
                    call("GET", "/cfapi/me", {});
                }
                break;
            default:
                call("GET", "/okxbot/v1/funding/history?instId=BTC-USDT-SWAP", {});
                break;
            }
        }
        checkStrategies(); // the last word: nothing created is missing
    }

private:
    // Sends one request; its JSON reply, or nothing when it failed.
    std::optional<QJsonDocument> call(const std::string &method, const std::string &path,
                                      const std::string &body)
    {
        // Counted before sending, so failed requests use up the budget too and `run` ends even
        // when the server is gone.
        ++m_done;
        ++m_tally.sent;
        httplib::Headers headers;
        if (!m_cookie.empty())
            headers.emplace("Cookie", m_cookie);
        const auto started = Clock::now();
        httplib::Result result = method == "GET"
                                     ? m_http.Get(path, headers)
                                     : m_http.Post(path, headers, body, "application/json");
        const double millis =
            std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        {
            // The clock has stopped by now, so waiting for this lock is not part of the latency.
            // Failed requests are recorded as well. A sign-in goes into both vectors with the same
            // value, which the subtraction in `main` relies on.
            const std::lock_guard lock(m_tally.mutex);
            m_tally.millis.push_back(millis);
            if (path == "/cfapi/login")
                m_tally.signInMillis.push_back(millis);
        }
        // An empty result means that the transfer itself failed, and then there is no status to
        // print, only the library's error.
        if (!result || result->status != 200) {
            ++m_tally.errors;
            std::fprintf(stderr, "client %d: %s %s -> %s\n", m_index, method.c_str(), path.c_str(),
                         result ? std::to_string(result->status).c_str()
                                : httplib::to_string(result.error()).c_str());
            return {};
        }
        // Keeps the name and value and drops the attributes: `torvane_session=abc; Path=/` becomes
        // `torvane_session=abc`. Without a semicolon `find` gives `npos` and the whole value is
        // kept.
        for (const auto &[name, value] : result->headers) {
            if (name == "Set-Cookie" && value.starts_with("torvane_session="))
                m_cookie = value.substr(0, value.find(';'));
        }
        QJsonDocument reply = QJsonDocument::fromJson(QByteArray::fromStdString(result->body));
        // A reply with status 200 still fails when it has a non-zero numeric `code`. A reply
        // without one passes, such as the list of keys: it is an array, for which `object()` is
        // empty.
        const QJsonValue code = reply.object().value(QLatin1String("code"));
        if (code.isDouble() && code.toInt() != 0) {
            ++m_tally.errors;
            std::fprintf(stderr, "client %d: %s %s -> %s\n", m_index, method.c_str(), path.c_str(),
                         result->body.c_str());
            return {};
        }
        return reply;
    }

    // Takes two requests. If the captcha request fails, the login is still posted with empty
    // fields. The session cookie is picked up inside `call`.
    void signIn()
    {
        const QJsonObject captcha =
            call("GET", "/cfapi/captcha", {}).value_or(QJsonDocument()).object();
        // `[\s\S]` also matches line breaks, which a plain dot would not. The first text element
        // is used and its whitespace removed, so `A B 3` is sent as `AB3`.
        static const QRegularExpression text(QStringLiteral("<text[^>]*>([\\s\\S]*?)</text>"));
        const QString code = text.match(captcha.value(QLatin1String("svg")).toString())
                                 .captured(1)
                                 .remove(QRegularExpression(QStringLiteral("\\s+")));
        call("POST", "/cfapi/login",
             compact(QJsonObject{
                 {QStringLiteral("username"), QStringLiteral("demo")},
                 {QStringLiteral("password"), QLatin1String(kPassword)},
                 {QStringLiteral("captcha_token"), captcha.value(QLatin1String("token"))},
                 {QStringLiteral("captcha_code"), code}}));
    }

    // Clients 3 and 53 both come to `load-okx-key-3`. Whoever gets the lock first posts it; the
    // other takes over the id and spends no request. After a failed post the id is still -1, so
    // the next client in line tries again.
    void addKey()
    {
        m_apiKey = QStringLiteral("load-okx-key-%1").arg(m_index % kKeys);
        const std::lock_guard lock(m_key.mutex);
        if (m_key.id > 0) {
            m_keyId = m_key.id;
            return;
        }
        const QJsonObject added =
            call("POST", "/cfapi/torvane/keys",
                 compact(
                     QJsonObject{{QStringLiteral("name"), QStringLiteral("load %1").arg(m_index)},
                                 {QStringLiteral("exchange"), QStringLiteral("okx")},
                                 {QStringLiteral("api_key"), m_apiKey},
                                 {QStringLiteral("secret_key"), QStringLiteral("load-secret")},
                                 {QStringLiteral("passphrase"), QStringLiteral("load-pass")}}))
                .value_or(QJsonDocument())
                .object();
        m_keyId = added.value(QLatin1String("id")).toInteger(-1);
        m_key.id = m_keyId;
    }

    // Signs `data` for the client's key and posts the envelope to the OKX bot.
    QJsonObject bot(const std::string &path, const QJsonObject &data)
    {
        const QJsonObject signing =
            call("POST", "/cfapi/torvane/sign",
                 compact(QJsonObject{{QStringLiteral("key_id"), QString::number(m_keyId)},
                                     {QStringLiteral("data"), data}}))
                .value_or(QJsonDocument())
                .object();
        return call("POST", "/okxbot" + path,
                    compact(signing.value(QLatin1String("signed")).toObject()))
            .value_or(QJsonDocument())
            .object();
    }

    // The key is remembered only if the reply carries one, so a refused creation counts as an
    // error in `call` and not later as a loss.
    void createStrategy()
    {
        const QJsonObject config{{QStringLiteral("instId"), QStringLiteral("BTC-USDT-SWAP")},
                                 {QStringLiteral("instType"), QStringLiteral("SWAP")},
                                 {QStringLiteral("basePrice"), 1},
                                 {QStringLiteral("stepRatio"), 0.0005},
                                 {QStringLiteral("profitRatio"), 0.0005},
                                 {QStringLiteral("stepAmount"), 1},
                                 {QStringLiteral("maxPrice"), 1.5},
                                 {QStringLiteral("minPrice"), 0.5},
                                 {QStringLiteral("orderNum"), 2},
                                 {QStringLiteral("feeRatio"), 0.0002}};
        const QJsonObject created =
            bot("/v1/grid/create", QJsonObject{{QStringLiteral("config"), config}});
        const QString key =
            created.value(QLatin1String("data")).toObject().value(QLatin1String("key")).toString();
        if (!key.isEmpty())
            m_strategies.push_back(key);
    }

    // A failed request is already counted as an error and is not counted as a loss too. A client
    // whose key was never added holds -1, finds no match and counts a loss at each look.
    void checkKeys()
    {
        const auto reply = call("GET", "/cfapi/torvane/keys", {});
        if (!reply)
            return;
        const QJsonArray keys = reply->array();
        const bool found = std::any_of(keys.begin(), keys.end(), [this](const QJsonValue &k) {
            return k.toObject().value(QLatin1String("id")).toInteger() == m_keyId;
        });
        if (!found)
            ++m_tally.lost;
    }

    // Clients that share a key use the same `apiKey`, so the list may hold strategies of others;
    // only this client's own are looked for.
    void checkStrategies()
    {
        const QJsonObject reply =
            bot("/v1/grid/list", QJsonObject{{QStringLiteral("apiKey"), m_apiKey}});
        if (reply.isEmpty())
            return;
        const QJsonArray listed = reply.value(QLatin1String("data")).toArray();
        for (const QString &key : m_strategies) {
            const bool found = std::any_of(listed.begin(), listed.end(), [&](const QJsonValue &s) {
                return s.toObject().value(QLatin1String("key")).toString() == key;
            });
            if (!found)
                ++m_tally.lost;
        }
    }

    httplib::Client m_http;
    SharedKey &m_key;
    int m_index;
    int m_requests;
    Tally &m_tally;
    int m_done = 0;
    std::string m_cookie;
    QString m_apiKey;
    qint64 m_keyId = -1;
    std::vector<QString> m_strategies;
    bool m_signedInAgain = false;
};

double percentile(const std::vector<double> &sorted, double p)
{
    if (sorted.empty())
        return 0;
    const auto at = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(at, sorted.size() - 1)];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Settings settings;
    const QStringList args = app.arguments();
    // Options are read in pairs: an unknown name is skipped with its value, and a last name
    // without a value is ignored. Text that is no number reads as 0 and is raised to the minimum,
    // 1 client or 10 requests.
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--sandbox"))
            settings.sandbox = args[i + 1].toStdString();
        else if (args[i] == QLatin1String("--clients"))
            settings.clients = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--requests"))
            settings.requests = std::max(10, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--log"))
            settings.log = args[i + 1];
    }

    // Declared before the process, so it is destroyed after it: the directory is removed only once
    // the sandbox no longer runs.
    QTemporaryDir state;
    QProcess sandbox;
    // Stdout must stay apart from the log, since its first line is parsed for the port.
    sandbox.setProcessChannelMode(QProcess::SeparateChannels);
    sandbox.setStandardErrorFile(settings.log.isEmpty() ? QProcess::nullDevice() : settings.log);
    // Port 0 lets the system choose a free port, so runs do not collide; the sandbox's first line
    // tells which one it got.
    sandbox.start(QString::fromStdString(settings.sandbox),
                  {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                   QStringLiteral("--state"), state.path() + QStringLiteral("/state"),
                   QStringLiteral("--demo-password"), QLatin1String(kPassword)});
    if (!sandbox.waitForStarted(10000) || !sandbox.waitForReadyRead(20000)) {
        std::fprintf(stderr, "the sandbox did not start: %s\n", settings.sandbox.c_str());
        return 2;
    }
    const QString first = QString::fromUtf8(sandbox.readLine());
    // The digits after the last colon of the line: an ending of `:41234` gives 41234. Without a
    // match the capture is empty, `toInt` gives 0 and the run stops with status 2.
    const auto port =
        QRegularExpression(QStringLiteral(":(\\d+)\\s*$")).match(first).captured(1).toInt();
    if (port <= 0) {
        std::fprintf(stderr, "unexpected first line: %s\n", qPrintable(first));
        return 2;
    }

    Tally tally;
    const auto started = Clock::now();
    std::vector<std::thread> threads;
    // Created at full size, because a mutex can be neither copied nor moved and the clients hold
    // references to the elements.
    std::vector<SharedKey> keys(kKeys);
    for (int c = 0; c < settings.clients; ++c) {
        // `c` is captured by value, as the loop changes it while the threads start.
        threads.emplace_back([&, c] {
            Client client("127.0.0.1", port, c, settings.requests, tally, keys[c % kKeys]);
            client.run();
        });
    }
    for (std::thread &t : threads)
        t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();

    // Asks the sandbox to end and forces it after 15 seconds.
    sandbox.terminate();
    if (!sandbox.waitForFinished(15000))
        sandbox.kill();

    std::vector<double> millis = std::move(tally.millis);
    std::sort(millis.begin(), millis.end());
    std::vector<double> signIns = std::move(tally.signInMillis);
    std::sort(signIns.begin(), signIns.end());
    // Every request but the sign-ins, whose password hashing dominates the tail.
    std::vector<double> others;
    // Needs both ranges sorted. Each sign-in removes one equal value, not all of them: {3, 3, 80}
    // less {3, 80} leaves {3}.
    std::set_difference(millis.begin(), millis.end(), signIns.begin(), signIns.end(),
                        std::back_inserter(others));
    std::printf("sandbox load: %d clients x %d requests, %d sent in %.1f s (%.0f/s)\n",
                settings.clients, settings.requests, tally.sent.load(), seconds,
                static_cast<double>(tally.sent.load()) / seconds);
    auto line = [](const char *what, const std::vector<double> &sorted) {
        std::printf("%-22s p50 %7.1f ms, p99 %7.1f ms, max %7.1f ms (%zu)\n", what,
                    percentile(sorted, 0.50), percentile(sorted, 0.99),
                    sorted.empty() ? 0.0 : sorted.back(), sorted.size());
    };
    line("all requests", millis);
    line("sign-in posts", signIns);
    line("all but sign-in posts", others);
    std::printf("errors %d, lost %d\n", tally.errors.load(), tally.lost.load());
    // Status 1 stands for errors or losses during the run, 2 for a sandbox that could not be
    // started or read.
    return tally.errors == 0 && tally.lost == 0 ? 0 : 1;
}
