// The sandbox server: opens the state folder, wires the services to the HTTP server and runs it.
#pragma once

#include "sandbox/options.h"

#include <memory>
#include <string>

namespace sandbox {

// The demo account's password in the state folder, when none is given on the command line.
inline constexpr const char *kDemoPasswordFile = "demo-password";

class SandboxServer final
{
public:
    // Opens (or creates) the state and makes sure the demo account exists with a known password:
    // the one given, else the one kept in the state folder (made on first start).
    explicit SandboxServer(const Options &options);
    ~SandboxServer();
    SandboxServer(const SandboxServer &) = delete;
    SandboxServer &operator=(const SandboxServer &) = delete;

    // Binds the listening socket and returns the real port; throws when it cannot.
    int bind();
    // Serves until stop(); returns false if the server failed rather than being stopped.
    bool run();
    // Safe from any thread.
    void stop();
    [[nodiscard]] bool isRunning() const;

    // How to sign in, for the start-up message; names the password unless it was given.
    [[nodiscard]] const std::string &signInHint() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m;
};

} // namespace sandbox
