// torvane-sign-updates: signs the release an update folder offers (its statement and its
// installer) with the release's private key.
//   torvane-sign-updates --key release-key.pem DIR
#include "sandbox/http/update_signing.h"

#include <exception>
#include <iostream>
#include <string_view>

int main(int argc, char **argv)
{
    if (argc != 4 || std::string_view(argv[1]) != "--key") {
        std::cerr << "usage: torvane-sign-updates --key PRIVATE_KEY.pem UPDATE_FOLDER\n";
        return 2;
    }
    try {
        const sandbox::SignedRelease release = sandbox::signUpdateFolder(argv[3], argv[2]);
        std::cout << "signed " << release.installer.string() << "\nsha256 " << release.sha256
                  << "\nsize " << release.size << "\nrelease statement\n"
                  << release.statement << "releaseSignature " << release.releaseSignature
                  << "\nsignature " << release.signature << '\n';
    } catch (const std::exception &error) {
        std::cerr << "torvane-sign-updates: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
