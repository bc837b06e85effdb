// Command-line parsing: "--name value" or "--name=value"; anything unknown ends with the usage.
#include "sandbox/options.h"

#include <charconv>
#include <cstdlib>

namespace sandbox {

namespace {

// Turns the argument list into either Options or an Exit with a code and text. parseOptions()
// starts from the defaults, walks the arguments once, splits each option into name and value,
// checks the value and stores it, so an option given twice keeps the later one. The first bad
// argument ends the walk through bad(); --help ends it where it is met, so an earlier error wins.
// Nothing is printed or created here, and the environment is read only for the default state
// folder.
std::optional<long long> parseNumber(const std::string &text, long long low, long long high)
{
    long long value = 0;
    // from_chars stops at the first character it cannot use, so comparing its end with the end of
    // the text refuses "60s" instead of reading 60. It accepts no leading space or plus sign, and
    // reports overflow through ec.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < low ||
        value > high)
        return std::nullopt;
    return value;
}

bool validUserName(const std::string &name)
{
    if (name.empty() || name.size() > 64)
        return false;
    // The comparisons cover ASCII only, so accented letters fail on their UTF-8 bytes.
    for (const char c : name) {
        const bool fine = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!fine)
            return false;
    }
    return true;
}

// "HOST:PORT", "[IPv6]:PORT".
bool parseListen(const std::string &text, Options &out)
{
    // The last colon separates the port, so "[::1]:8640" splits into "[::1]" and "8640". Refusing
    // a colon at position 0 also guarantees a non-empty host for front() below.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    std::string host = text.substr(0, colon);
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']')
            return false;
        // The host is stored without brackets; run() puts them back when it prints an address
        // containing a colon.
        host = host.substr(1, host.size() - 2);
    }
    // An empty port fails in parseNumber(). The host is written only after this check, so refused
    // text leaves the options unchanged.
    const auto port = parseNumber(text.substr(colon + 1), 0, 65535);
    if (!port)
        return false;
    out.host = std::move(host);
    out.port = static_cast<int>(*port);
    return true;
}

std::filesystem::path defaultStateDir()
{
    // A relative XDG_STATE_HOME is ignored and HOME is tried next.
    if (const char *xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg == '/')
        return std::filesystem::path(xdg) / "torvane-sandbox";
    if (const char *home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "state" / "torvane-sandbox";
    // An empty path means no default was found; parseOptions() decides whether that matters.
    return {};
}

Exit bad(const std::string &why)
{
    // The non-zero code also makes run() print the text to stderr rather than stdout.
    return Exit{2, "torvane-sandbox: " + why + "\n\n" + usage()};
}

} // namespace

std::string usage()
{
    // The defaults and limits in this text are typed by hand. They repeat the initial values in
    // Options and the ranges checked in parseOptions(), so a change there must be made here too.
    return "Usage: torvane-sandbox [options]\n"
           "\n"
           "A local stand-in for the Torvane account and bot services.\n"
           "\n"
           "Options:\n"
           "  --listen HOST:PORT     address to listen on (default 127.0.0.1:8640; port 0 picks\n"
           "                         a free port, the real one is printed)\n"
           "  --state DIR            folder for the database and key files (default\n"
           "                         $XDG_STATE_HOME/torvane-sandbox or\n"
           "                         ~/.local/state/torvane-sandbox); created owner-only\n"
           "  --updates DIR          folder served read-only under /updates/ (update.json,\n"
           "                         version.txt, installers); default: \"updates\" in the\n"
           "                         state folder, naming the client's own release\n"
           "  --update-key FILE      Ed25519 private key (PEM) that signs the release in the\n"
           "                         update folder on start, as torvane-sign-updates does\n"
           "  --demo-user NAME       demo account, created when missing (default \"demo\");\n"
           "                         letters, digits, '.', '_' and '-'\n"
           "  --demo-password TEXT   password of the demo account for this run (not stored).\n"
           "                         Without it the password kept in DIR/demo-password is\n"
           "                         used and printed; the first start makes a random one\n"
           "                         there, owner-only. Existing sessions stay valid.\n"
           "  --envelope-ttl SECONDS lifetime of signed bot-request envelopes (default 60)\n"
           "  --market-tick-ms MS    interval between steps of the simulated market that the\n"
           "                         grid and DCA bots trade on (default 1000)\n"
           "  --dca-day-seconds S    length of a DCA \"1d\" period in seconds; a \"7d\"\n"
           "                         period lasts seven of them (default 86400); shorter\n"
           "                         periods let a period pass in minutes when trying it\n"
           "  --funding-coins N      made-up contracts in the funding-rate lists besides the\n"
           "                         real coins, 0 to 5000 (default 420); OKX lists five\n"
           "                         sevenths of them, Binance all but five twenty-firsts\n"
           "  --help                 show this text\n"
           "\n"
           "The first line on standard output is \"torvane-sandbox listening on "
           "http://HOST:PORT\";\n"
           "the next says how to sign in. SIGINT or SIGTERM stops the server.\n";
}

std::variant<Options, Exit> parseOptions(const std::vector<std::string> &args)
{
    Options options;
    options.stateDir = defaultStateDir();
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        // Splitting at the first '=' keeps later ones in the value: "--demo-password=a=b" gives
        // "a=b". "--state=" yields an empty value, which differs from none, so the next argument
        // is not consumed.
        if (const std::size_t eq = name.find('=');
            name.starts_with("--") && eq != std::string::npos) {
            // The value must be copied out before the name is shortened.
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        // "--help=x" does not count as help and ends as an unknown option.
        if (name == "--help" && !value)
            return Exit{0, usage()};
        const bool known = name == "--listen" || name == "--state" || name == "--demo-user" ||
                           name == "--demo-password" || name == "--envelope-ttl" ||
                           name == "--market-tick-ms" || name == "--dca-day-seconds" ||
                           name == "--funding-coins";
        // Tested before a value is fetched, so a mistyped last option is reported as unknown
        // rather than as lacking a value.
        if (!known && name != "--updates" && name != "--update-key")
            return bad("unknown option " + name);
        if (!value) {
            if (i + 1 >= args.size())
                return bad(name + " needs a value");
            // The next argument is taken as it stands, even when it begins with "--", and the
            // increment keeps the loop from reading it again as an option.
            value = args[++i];
        }
        if (name == "--updates") {
            // The default folder is chosen by leaving the option out, so an empty value is an
            // error and not a way to ask for it.
            if (value->empty())
                return bad("--updates needs a folder");
            options.updatesDir = *value;
            continue;
        }
        if (name == "--update-key") {
            if (value->empty())
                return bad("--update-key needs a key file");
            options.updateKey = *value;
            continue;
        }
        if (name == "--listen") {
            if (!parseListen(*value, options))
                return bad("--listen wants HOST:PORT, got " + *value);
        } else if (name == "--state") {
            if (value->empty())
                return bad("--state needs a folder");
            options.stateDir = *value;
        } else if (name == "--demo-user") {
            if (!validUserName(*value))
                return bad("--demo-user must be 1-64 letters, digits, '.', '_' or '-'");
            options.demoUser = *value;
        } else if (name == "--demo-password") {
            if (value->empty())
                return bad("--demo-password must not be empty");
            options.demoPassword = *value;
        } else if (name == "--market-tick-ms") {
            // The lower limit of 1 keeps the market clock's interval from being zero.
            const auto tick = parseNumber(*value, 1, 60000);
            if (!tick)
                return bad("--market-tick-ms wants whole milliseconds from 1 to 60000");
            options.marketTick = std::chrono::milliseconds(*tick);
        } else if (name == "--dca-day-seconds") {
            const auto day = parseNumber(*value, 1, 86400);
            if (!day)
                return bad("--dca-day-seconds wants whole seconds from 1 to 86400");
            options.dcaDay = std::chrono::seconds(*day);
        } else if (name == "--funding-coins") {
            const auto coins = parseNumber(*value, 0, 5000);
            if (!coins)
                return bad("--funding-coins wants a whole number from 0 to 5000");
            options.fundingCoins = static_cast<int>(*coins);
        } else {
            // Reached by elimination: --envelope-ttl is the only accepted name without a branch of
            // its own. A new name added to the known list needs its own branch above, or its value
            // would be stored as the envelope lifetime.
            const auto ttl = parseNumber(*value, 1, 86400);
            if (!ttl)
                return bad("--envelope-ttl wants whole seconds from 1 to 86400");
            options.envelopeTtl = std::chrono::seconds(*ttl);
        }
    }
    // Checked after the loop because --state can supply the folder when the environment gives
    // none.
    if (options.stateDir.empty())
        return bad("no --state given and neither XDG_STATE_HOME nor HOME is set");
    return options;
}

} // namespace sandbox
