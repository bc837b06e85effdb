// Signs the release an update folder offers, for the client's check of releases and their
// installers.
#include "sandbox/http/update_signing.h"

#include "sandbox/common/crypto.h"
#include "sandbox/http/http_util.h"
#include "sandbox/http/update_folder.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace sandbox {

namespace {

namespace fs = std::filesystem;

// A stateless deleter type keeps Pkey as small as a raw pointer, and the key is freed on every way
// out, exceptions included.
struct PkeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// `what` serves only the error text, so a failure tells whether the manifest, the key or the
// installer could not be read.
std::string readFile(const fs::path &file, std::string_view what)
{
    // Binary mode keeps the bytes as they are on disk; any newline translation would change the
    // installer's digest, size and signature.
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
    // The memory BIO reads `pem` in place without copying it, so `pem` is declared first and
    // outlives it.
    const std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
    // A failed BIO leaves the key null and so ends in the same error as unreadable PEM.
    Pkey key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    // The PEM reader also accepts RSA, EC and other keys, so the type is checked here, before
    // signEd25519 relies on it.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        throw std::runtime_error(file.string() + " holds no Ed25519 private key in PEM form");
    return key;
}

std::string signEd25519(EVP_PKEY *key, std::string_view message)
{
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(),
                                                                      &EVP_MD_CTX_free);
    // An Ed25519 signature is always 64 raw bytes. `length` goes in as the room available and
    // comes back as the bytes written, which must be equal.
    std::string signature(64, '\0');
    std::size_t length = signature.size();
    // An empty string_view may have a null data pointer; this byte gives the call a valid address,
    // and with size 0 it is not read.
    static const unsigned char empty = 0;
    const auto *bytes =
        message.empty() ? &empty : reinterpret_cast<const unsigned char *>(message.data());
    // The digest argument stays null because Ed25519 does its own hashing and takes the message in
    // one call, not in pieces. The context is tested first, so a failed allocation never reaches
    // the calls after it.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key) != 1 ||
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       bytes, message.size()) != 1 ||
        length != signature.size())
        throw std::runtime_error("signing failed");
    return signature;
}

std::string toBase64(std::string_view bytes)
{
    // Four characters for each started group of three bytes, plus one for the NUL that
    // EVP_EncodeBlock appends. A 64-byte signature gives 4 * 22 + 1 = 89, of which 88 are text.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                        reinterpret_cast<const unsigned char *>(bytes.data()),
                                        static_cast<int>(bytes.size()));
    // `written` does not count the NUL, so this cuts it off; otherwise it would end up in the
    // manifest's text.
    out.resize(static_cast<std::size_t>(written));
    return out;
}

// A fixed ASCII set, so the result does not depend on the locale and bytes of UTF-8 text are never
// taken for spaces.
bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Returns a copy, not a view, because callers pass temporaries such as the string fetched from a
// JSON member. Text of spaces alone becomes empty.
std::string trimmed(std::string_view text)
{
    while (!text.empty() && isAsciiSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isAsciiSpace(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

// The statement is refused by the client when its texts could not be told apart line by line.
void checkStatementText(std::string_view text, std::string_view what)
{
    if (text.empty())
        throw std::runtime_error(std::string(what) + " is empty");
    for (const char c : text) {
        // Where char is signed, the bytes of non-ASCII UTF-8 are negative and would pass for
        // control characters without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            throw std::runtime_error(std::string(what) + " holds a control character");
    }
}

// The version as the client offers it: trimmed, without one leading "v"; only what a version
// number needs, as the client takes nothing else for the installer's file name.
std::string offeredVersion(const Json &manifest)
{
    const std::optional<std::string> text = stringMember(manifest, "version");
    if (!text)
        throw std::runtime_error("update.json holds no version text");
    std::string version = trimmed(*text);
    // Runs after trimming, so " v2.1 " becomes "2.1". Only one letter goes: "vv2" becomes "v2". A
    // lone "v" becomes empty and is refused below.
    if (!version.empty() && (version.front() == 'v' || version.front() == 'V'))
        version.erase(0, 1);
    // The emptiness test must come first, as front() and back() are undefined on an empty string.
    const bool fine =
        !version.empty() && version.size() <= 64 && version.find("..") == std::string::npos &&
        version.front() != '.' && version.back() != '.' &&
        version.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz"
                                  "ABCDEFGHIJKLMNOPQRSTUVWXYZ._+-") == std::string::npos;
    if (!fine)
        throw std::runtime_error("update.json's version \"" + *text + "\" is no usable version");
    return version;
}

// "buildNumber" as the client reads it: a whole number, or a text holding one; else 0.
std::int64_t buildNumberOf(const Json &manifest)
{
    constexpr double kLargest = 9.0e15; // beyond this the client's reading is not exact
    const auto member = manifest.find("buildNumber");
    if (member == manifest.end())
        return 0;
    // This is true for unsigned values too, so they are told apart inside: a value above the
    // signed range would otherwise turn negative when read as int64.
    if (member->is_number_integer()) {
        if (member->is_number_unsigned())
            return member->get<std::uint64_t>() < kLargest ? member->get<std::int64_t>() : 0;
        const std::int64_t value = member->get<std::int64_t>();
        // The absolute value is taken as a double because negating the smallest int64 would
        // overflow.
        return std::fabs(static_cast<double>(value)) < kLargest ? value : 0;
    }
    if (member->is_number_float()) {
        const double value = member->get<double>();
        // 42.0 gives 42 and 42.5 gives 0. The range is tested before the cast, since converting a
        // double that does not fit is undefined.
        return value == std::trunc(value) && std::fabs(value) < kLargest
                   ? static_cast<std::int64_t>(value)
                   : 0;
    }
    if (!member->is_string())
        return 0;
    std::string text = trimmed(member->get<std::string>());
    // std::from_chars accepts a leading minus but no plus, so "+42" is stripped to "42" first.
    const bool plus = !text.empty() && text.front() == '+';
    if (plus)
        text.erase(0, 1);
    // A second sign ("+-5") is no number to the client either.
    if (text.empty() || (plus && text.front() == '-'))
        return 0;
    std::int64_t value = 0;
    const char *end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // `at` must reach the end, so "42b" gives 0 instead of 42; a number too large for int64 sets
    // `error` and gives 0 as well.
    return error == std::errc() && at == end ? value : 0;
}

// "force" as the client reads it: a boolean as it is, else the text of the value, trimmed and in
// lower case, is "1", "true" or "yes".
bool forceOf(const Json &manifest)
{
    const auto member = manifest.find("force");
    if (member == manifest.end())
        return false;
    if (member->is_boolean())
        return member->get<bool>();
    // 1 and 1.0 both force, matching the text "1"; any other number does not.
    if (member->is_number()) {
        const double value = member->get<double>();
        return value == 1.0;
    }
    if (!member->is_string())
        return false;
    std::string text = trimmed(member->get<std::string>());
    for (char &c : text)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text == "1" || text == "true" || text == "yes";
}

// The installer's name inside the folder, as the client finds it from the manifest.
std::string installerName(const Json &manifest)
{
    // The order decides: "windowsUrl" wins over "windowsExe", and a missing or blank member falls
    // through to the next, then to the name built from the version.
    for (const char *member : {"windowsUrl", "windowsExe"}) {
        const std::optional<std::string> found = stringMember(manifest, member);
        const std::string text = found ? trimmed(*found) : std::string();
        if (text.empty())
            continue;
        if (text.starts_with("http://") || text.starts_with("https://"))
            throw std::runtime_error(std::string(member) +
                                     " names an installer on another server; sign it there");
        // Drops a query or fragment, so "app.exe?x=1" names "app.exe"; without either, the whole
        // text is kept.
        std::string name = text.substr(0, text.find_first_of("?#"));
        // UpdateFolder::resolve expects an already decoded path, so "%20" would be looked up
        // literally and not as a space.
        if (name.find('%') != std::string::npos)
            throw std::runtime_error(std::string(member) + " must name the installer unescaped");
        return name;
    }
    // The version is only trimmed here, unlike in offeredVersion: "v2.1" keeps its "v" in the file
    // name while the statement says "2.1".
    const std::optional<std::string> version = stringMember(manifest, "version");
    const std::string text = version ? trimmed(*version) : std::string();
    if (text.empty())
        throw std::runtime_error("update.json names no installer and no version");
    return "Torvane-windows-" + text + ".exe";
}

// Replaces the file whole: written beside it, then renamed over it.
void replaceFile(const fs::path &file, std::string_view text)
{
    // Being in the same folder keeps both names on one file system, which a rename needs. concat
    // extends the whole name, giving "update.json.signing".
    const fs::path temporary = fs::path(file).concat(".signing");
    {
        // The inner block closes the stream before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Output is buffered, so a full disk may show only at this flush; without the check a
        // cut-off manifest could replace the good one.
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

std::string releaseStatement(const ReleaseFacts &release)
{
    // Only these two are free text. A line break in either could add a line of its own, such as a
    // second "force=". The digest is not checked here; signUpdateFolder passes the output of
    // crypto::toHex.
    checkStatementText(release.version, "the version");
    checkStatementText(release.fileName, "the installer's file name");
    std::string text = "torvane-release/1\n";
    text += "version=" + release.version + '\n';
    text += "build=" + std::to_string(release.buildNumber) + '\n';
    text += std::string("force=") + (release.force ? "true" : "false") + '\n';
    text += "file=" + release.fileName + '\n';
    text += "sha256=" + release.sha256 + '\n';
    text += "size=" + std::to_string(release.size) + '\n';
    return text;
}

// Everything that can be refused is checked, read and signed first, and the manifest is replaced
// last, which is what leaves it untouched on a failure.
SignedRelease signUpdateFolder(const fs::path &folder, const fs::path &privateKeyFile)
{
    const UpdateFolder updates(folder);
    const fs::path manifestFile = updates.root() / "update.json";
    // With exceptions turned off, broken JSON yields a discarded value, which is no object either,
    // so the next test covers both cases.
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

    ReleaseFacts facts;
    // The manifest keeps its own spelling of the version; only the statement carries the
    // normalised one.
    facts.version = offeredVersion(manifest);
    facts.buildNumber = buildNumberOf(manifest);
    facts.force = forceOf(manifest);
    // The last segment of the name, as the client takes it from the installer's URL.
    facts.fileName = name.substr(name.find_last_of('/') + 1);

    const Pkey key = loadPrivateKey(privateKeyFile);
    // Read once: digest, size and signature all come from this one copy and so agree with each
    // other, even if the file changes meanwhile.
    const std::string bytes = readFile(*installer, "installer");
    facts.sha256 = crypto::toHex(crypto::sha256(bytes));
    facts.size = static_cast<std::int64_t>(bytes.size());
    SignedRelease release;
    release.installer = *installer;
    // The digest and size must be set in `facts` by now, as the statement includes them.
    release.statement = releaseStatement(facts);
    release.sha256 = facts.sha256;
    release.size = facts.size;
    release.signature = toBase64(signEd25519(key.get(), bytes));
    release.releaseSignature = toBase64(signEd25519(key.get(), release.statement));

    // Assigning adds a member or overwrites it, so signing a folder again replaces the earlier
    // values.
    manifest["sha256"] = release.sha256;
    manifest["size"] = release.size;
    manifest["signature"] = release.signature;
    manifest["releaseSignature"] = release.releaseSignature;
    replaceFile(manifestFile, manifest.dump(2) + "\n");
    return release;
}

} // namespace sandbox
