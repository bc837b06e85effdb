// The sandbox's command line.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace sandbox {

struct Options
{
    std::string host = "127.0.0.1";
    int port = 8640;
    std::filesystem::path stateDir;
    // The static update folder served under "/updates/"; without it, one in the state folder.
    std::optional<std::filesystem::path> updatesDir;
    // The release's Ed25519 private key (PEM); given, the update folder is signed on start.
    std::optional<std::filesystem::path> updateKey;
    std::string demoUser = "demo";
    std::optional<std::string> demoPassword;
    std::chrono::seconds envelopeTtl{60};
    // One step of the simulated market; shorter steps make the grid bots trade faster.
    std::chrono::milliseconds marketTick{1000};
    // How long a DCA "1d" period lasts; shorter days let a period pass while trying the bot.
    std::chrono::seconds dcaDay{86400};
    // Made-up perpetual contracts listed besides the real coins; more make a longer rates list.
    int fundingCoins = 420;
};

// What to do instead of running: print `text` (to stdout for --help, else stderr) and exit.
struct Exit
{
    int code = 0;
    std::string text;
};

[[nodiscard]] std::variant<Options, Exit> parseOptions(const std::vector<std::string> &args);
[[nodiscard]] std::string usage();

} // namespace sandbox
