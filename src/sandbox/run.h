// The sandbox as a process: reads the command line, serves until SIGINT or SIGTERM.
#pragma once

#include <string>
#include <vector>

namespace sandbox {

// Runs the server with the command-line arguments (the program name left out); returns the
// process's exit code.
[[nodiscard]] int run(const std::vector<std::string> &args);

} // namespace sandbox
