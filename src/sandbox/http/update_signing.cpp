// Signs the release an update folder offers, for the client's check of update packages.
#include "sandbox/http/update_signing.h"

#include "sandbox/common/crypto.h"
#include "sandbox/http/http_util.h"
#include "sandbox/http/update_folder.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace sandbox {

namespace {

namespace fs = std::filesystem;

// Signs the installer that update.json names and writes hash and signature back into that
// manifest. The work runs in one line through signUpdateFolder: parse the manifest, derive the
// installer's name, resolve it under the rules of UpdateFolder, load the key, then hash and sign
// the file's bytes. The manifest is replaced last, so a failure in an earlier step throws while it
// is still untouched. OpenSSL objects sit in unique_ptrs and are freed on those throws too.
struct PkeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

std::string readFile(const fs::path &file, std::string_view what)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read the " + std::string(what) + " " + file.string());
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        throw std::runtime_error("cannot read the " + std::string(what) + " " + file.string());
    return bytes;
}

Pkey loadPrivateKey(const fs::path &file)
{
    const std::string pem = readFile(file, "private key");
    const std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
    // If the buffer could not be made, the key stays null as well, so one check covers both
    // failures. Keys of another type, such as RSA, are refused here because signEd25519 counts on
    // a 64-byte signature.
    Pkey key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        throw std::runtime_error(file.string() + " holds no Ed25519 private key in PEM form");
    return key;
}

std::string signEd25519(EVP_PKEY *key, std::string_view message)
{
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(),
                                                                      &EVP_MD_CTX_free);
    std::string signature(64, '\0');
    std::size_t length = signature.size();
    // An empty view may carry a null pointer; this byte gives the call a valid address while the
    // length stays 0.
    static const unsigned char empty = 0;
    const auto *bytes =
        message.empty() ? &empty : reinterpret_cast<const unsigned char *>(message.data());
    // Ed25519 does its own hashing, so no digest is named at init, and the whole message has to go
    // through the one-shot call.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key) != 1 ||
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       bytes, message.size()) != 1 ||
        length != signature.size())
        throw std::runtime_error("signing failed");
    return signature;
}

std::string toBase64(std::string_view bytes)
{
    // Each started group of 3 bytes becomes 4 characters, and EVP_EncodeBlock adds a closing NUL,
    // hence the extra 1. A 64-byte signature needs 4 * 22 + 1 = 89; the resize to the returned 88
    // drops the NUL.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                        reinterpret_cast<const unsigned char *>(bytes.data()),
                                        static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

// The installer's name inside the folder, as the client finds it from the manifest.
std::string installerName(const Json &manifest)
{
    // The order matters: windowsUrl wins over windowsExe, and a missing or empty member falls
    // through to the next, then to the name built from the version.
    for (const char *member : {"windowsUrl", "windowsExe"}) {
        const std::optional<std::string> text = stringMember(manifest, member);
        if (!text || text->empty())
            continue;
        if (text->starts_with("http://") || text->starts_with("https://"))
            throw std::runtime_error(std::string(member) +
                                     " names an installer on another server; sign it there");
        // Cuts off a query or fragment, so "a.exe?x=1" becomes "a.exe"; with neither, npos keeps
        // the text whole.
        std::string name = text->substr(0, text->find_first_of("?#"));
        if (name.find('%') != std::string::npos)
            throw std::runtime_error(std::string(member) + " must name the installer unescaped");
        return name;
    }
    const std::optional<std::string> version = stringMember(manifest, "version");
    if (!version || version->empty())
        throw std::runtime_error("update.json names no installer and no version");
    return "Torvane-windows-" + *version + ".exe";
}

// Replaces the file whole: written beside it, then renamed over it.
void replaceFile(const fs::path &file, std::string_view text)
{
    // The suffix goes onto the full name, giving update.json.signing in the same folder, so the
    // rename need not cross file systems.
    const fs::path temporary = fs::path(file).concat(".signing");
    {
        // The enclosing block closes the stream before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush())
            throw std::runtime_error("cannot write " + temporary.string());
    }
    std::error_code ec;
    fs::rename(temporary, file, ec);
    if (ec) {
        fs::remove(temporary, ec);
        throw std::runtime_error("cannot replace " + file.string());
    }
}

} // namespace

SignedRelease signUpdateFolder(const fs::path &folder, const fs::path &privateKeyFile)
{
    const UpdateFolder updates(folder);
    const fs::path manifestFile = updates.root() / "update.json";
    // The false turns parse exceptions off: broken JSON yields a discarded value, which is no
    // object and fails the check below.
    Json manifest = Json::parse(readFile(manifestFile, "manifest"), nullptr, false);
    if (!manifest.is_object())
        throw std::runtime_error(manifestFile.string() + " is not a JSON object");

    const std::string name = installerName(manifest);
    // The same rules as serving: no climbing out of the folder, no links that lead out.
    const std::optional<fs::path> installer =
        updates.resolve(std::string(UpdateFolder::kPrefix) + name);
    if (!installer)
        throw std::runtime_error("the installer " + name + " is not a file inside " +
                                 updates.root().string());

    const Pkey key = loadPrivateKey(privateKeyFile);
    const std::string bytes = readFile(*installer, "installer");
    SignedRelease release;
    release.installer = *installer;
    release.sha256 = crypto::toHex(crypto::sha256(bytes));
    release.signature = toBase64(signEd25519(key.get(), bytes));

    manifest["sha256"] = release.sha256;
    manifest["signature"] = release.signature;
    replaceFile(manifestFile, manifest.dump(2) + "\n");
    return release;
}

} // namespace sandbox
