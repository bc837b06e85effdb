// torvane-sandbox: runs the local stand-in server until SIGINT or SIGTERM.
#include "sandbox/run.h"

#include <string>
#include <vector>

int main(int argc, char **argv)
{
    return sandbox::run(std::vector<std::string>(argv + 1, argv + argc));
}
