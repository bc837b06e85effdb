// Start-up and shutdown of the sandbox process.
#include "sandbox/run.h"

#include "sandbox/options.h"
#include "sandbox/server.h"

#include <pthread.h>
#include <sys/stat.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <thread>

namespace sandbox {

namespace {

bool isLoopback(const std::string &host)
{
    return host == "localhost" || host == "::1" || host.starts_with("127.");
}

} // namespace

int run(const std::vector<std::string> &args)
{
    const auto parsed = parseOptions(args);
    if (const auto *exit = std::get_if<Exit>(&parsed)) {
        std::fputs(exit->text.c_str(), exit->code == 0 ? stdout : stderr);
        return exit->code;
    }
    const Options &options = std::get<Options>(parsed);

    // Everything the sandbox creates (database, journals, key files) is for its owner only.
    ::umask(077);

    // The signals are taken by one thread with sigwait; blocking them first means every
    // thread started later (the server's workers included) inherits the block.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    try {
        SandboxServer server(options);
        const int port = server.bind();
        const std::string host =
            options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
        std::cout << "torvane-sandbox listening on http://" << host << ":" << port << "\n"
                  << server.signInHint() << "\n"
                  << "state in " << options.stateDir.string() << std::endl;
        if (!isLoopback(options.host))
            std::cerr << "warning: listening beyond loopback over plain http; session cookies "
                         "and passwords cross the network unencrypted\n";

        std::atomic<bool> finished = false;
        std::thread watcher([&] {
            const timespec tick{0, 200'000'000};
            while (!finished) {
                if (sigtimedwait(&stopSignals, nullptr, &tick) > 0) {
                    // stop() does nothing until the server runs, so keep asking until it ends.
                    while (!finished) {
                        server.stop();
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    }
                }
            }
        });
        const bool clean = server.run();
        finished = true;
        watcher.join();
        std::cerr << "torvane-sandbox stopped\n";
        return clean ? 0 : 1;
    } catch (const std::exception &e) {
        std::cerr << "torvane-sandbox: " << e.what() << "\n";
        return 1;
    }
}

} // namespace sandbox
