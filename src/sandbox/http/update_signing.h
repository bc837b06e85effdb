// Signing a release in an update folder: the installer that update.json names gets its SHA-256
// and its Ed25519 signature written into update.json, made with the release's private key.
#pragma once

#include <filesystem>
#include <string>

namespace sandbox {

struct SignedRelease
{
    std::filesystem::path installer;
    std::string sha256;    // lower-case hex
    std::string signature; // base64 of the 64-byte Ed25519 signature
};

// Signs the installer named by `folder`/update.json ("windowsUrl" or "windowsExe" relative to the
// folder, else "Torvane-windows-<version>.exe") with the Ed25519 private key in the PEM file
// `privateKeyFile`, and rewrites update.json with "sha256" and "signature"; its other members
// stay. Throws std::runtime_error with the reason when the folder, manifest, installer or key
// cannot be used; update.json is then left as it was.
SignedRelease signUpdateFolder(const std::filesystem::path &folder,
                               const std::filesystem::path &privateKeyFile);

} // namespace sandbox
