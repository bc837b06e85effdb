// Wiring of the sandbox: state, services, bot simulations, the market and the HTTP server.
#include "sandbox/server.h"

#include "sandbox/account/account_service.h"
#include "sandbox/account/envelope.h"
#include "sandbox/account/key_service.h"
#include "sandbox/account/passwords.h"
#include "sandbox/account/sessions.h"
#include "sandbox/bots/bot_service.h"
#include "sandbox/bots/dca/dca_bot.h"
#include "sandbox/bots/grid/grid_bot.h"
#include "sandbox/bots/simulation.h"
#include "sandbox/bots/whaleoi/whaleoi_bot.h"
#include "sandbox/common/clock.h"
#include "sandbox/common/crypto.h"
#include "sandbox/common/exchange.h"
#include "sandbox/http/http_server.h"
#include "sandbox/http/router.h"
#include "sandbox/http/update_folder.h"
#include "sandbox/http/update_signing.h"
#include "sandbox/market/funding_market.h"
#include "sandbox/market/market_clock.h"
#include "sandbox/market/market_sim.h"
#include "sandbox/store/database.h"
#include "sandbox/store/state_dir.h"

#include <random>

namespace sandbox {

namespace {

constexpr std::uint64_t kFundingSeed = 0x746f7276616e65ULL;
// A bot request is a signed envelope: it carries a body that the signing call took (at most
// HttpServer::kSmallBodyBytes) as a string, escaped once more, beside the signature.
constexpr std::uint64_t kEnvelopeBodyBytes = 4 * HttpServer::kSmallBodyBytes;

// The folder served under "/updates/", its release signed first when a key was given.
std::filesystem::path preparedUpdates(const Options &options)
{
    const std::filesystem::path folder =
        options.updatesDir ? *options.updatesDir : UpdateFolder::prepareDefault(options.stateDir);
    if (options.updateKey)
        signUpdateFolder(folder, *options.updateKey);
    return folder;
}

} // namespace

struct SandboxServer::Parts
{
    explicit Parts(const Options &options)
        : options(options)
        , db((prepareStateDir(options.stateDir), options.stateDir / "sandbox.db"))
        // An unfinished storage key is replaced only while no sealed secret is stored.
        , box(loadOrCreateSecret(options.stateDir / "storage.key", crypto::SecretBox::kKeySize,
                                 [this] { return !db.hasExchangeKeys(); }))
        // Envelopes live for seconds: a new envelope key costs at most the requests in flight.
        , signer(loadOrCreateSecret(options.stateDir / "envelope.key", 32, [] { return true; }),
                 options.envelopeTtl)
        , sessions(db)
        , accounts(db, sessions)
        , keys(db, sessions, box, signer)
        , bots(router, db, sessions, signer)
        , funding(kFundingSeed, static_cast<std::size_t>(options.fundingCoins))
        , market(std::random_device{}())
        , simulations(bots)
        // The market moves on its own thread and hands every step to the bots.
        , clock(options.marketTick, [this] { simulations.onMarketStep(market.step(unixNowMs())); })
        , updates(preparedUpdates(options))
        , http([this](const HttpRequest &req, HttpResponse &res) { respond(req, res); })
    {}

    void respond(const HttpRequest &req, HttpResponse &res)
    {
        if (UpdateFolder::handles(req.path)) {
            updates.serve(req, res);
            return;
        }
        Reply reply = router.dispatch(req);
        for (const auto &[name, value] : reply.headers)
            res.set_header(name.c_str(), value);
        setJson(res, reply.status, reply.body);
    }

    Options options;
    Database db;
    crypto::SecretBox box;
    EnvelopeSigner signer;
    Sessions sessions;
    Router router;
    AccountService accounts;
    KeyService keys;
    BotService bots;
    FundingMarket funding;
    SimMarket market; // what the bots trade on and read
    BotSimulations simulations;
    MarketClock clock;
    std::string signInHint;
    UpdateFolder updates;
    HttpServer http;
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
    m->funding.addRoutes(m->router);
    m->simulations.add(std::make_unique<GridBot>(m->db, m->market));
    m->simulations.add(std::make_unique<DcaBot>(m->db, m->market, m->options.dcaDay));
    m->simulations.add(std::make_unique<WhaleOiBot>(
        m->db, m->market, WhaleOiBook::Options{std::random_device{}(), unixNowMs(), true}));
    m->keys.onKeyDeleted([this](std::int64_t keyId) { m->simulations.dropKey(keyId); });
    for (const Exchange exchange : {Exchange::Binance, Exchange::Okx})
        m->http.allowLargerBodies(std::string(servicePrefix(exchange)) + "/", kEnvelopeBodyBytes);
}

SandboxServer::~SandboxServer() = default;

int SandboxServer::bind()
{
    return m->http.bind(m->options.host, m->options.port);
}

bool SandboxServer::run()
{
    // The market moves only while the server serves, and has stopped once run() returns.
    m->clock.start();
    const bool clean = m->http.run();
    m->clock.stop();
    return clean;
}

void SandboxServer::stop()
{
    m->http.stop();
}

bool SandboxServer::isRunning() const
{
    return m->http.isRunning();
}

const std::string &SandboxServer::signInHint() const
{
    return m->signInHint;
}

} // namespace sandbox
