// Signing a release in an update folder: update.json gets the installer's SHA-256 and size, the
// Ed25519 signature of the release statement (what is offered: version, build, force, the
// installer's file name, SHA-256 and size) and, for clients that check only the installer, the
// signature of the installer's bytes, all made with the release's private key.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace sandbox {

// What a release statement says, as the client reads it from update.json.
struct ReleaseFacts
{
    std::string version; // as offered: trimmed, without a leading "v"
    std::int64_t buildNumber = 0;
    bool force = false;
    std::string fileName; // the installer's file name, without its folder
    std::string sha256;   // lower-case hex
    std::int64_t size = 0;
};

// The exact bytes the release key signs, line by line in this order, each line ending in "\n":
// "torvane-release/1", "version=", "build=", "force=" ("true" or "false"), "file=", "sha256=",
// "size=". The client builds the same bytes from the manifest it reads. Throws
// std::runtime_error when the version or the file name is empty or holds a control character.
[[nodiscard]] std::string releaseStatement(const ReleaseFacts &release);

struct SignedRelease
{
    std::filesystem::path installer;
    std::string statement;        // what releaseSignature signs
    std::string sha256;           // lower-case hex
    std::int64_t size = 0;        // bytes
    std::string signature;        // base64 Ed25519 signature of the installer's bytes
    std::string releaseSignature; // base64 Ed25519 signature of `statement`
};

// Signs the release offered by `folder`/update.json with the Ed25519 private key in the PEM file
// `privateKeyFile`. The installer is the one the manifest names ("windowsUrl" or "windowsExe"
// relative to the folder, else "Torvane-windows-<version>.exe"). update.json is rewritten with
// "sha256", "size", "signature" and "releaseSignature"; its other members stay. Throws
// std::runtime_error with the reason when the folder, manifest, version, installer or key cannot
// be used; update.json is then left as it was.
SignedRelease signUpdateFolder(const std::filesystem::path &folder,
                               const std::filesystem::path &privateKeyFile);

} // namespace sandbox
