// Read-only static files for the client's update check and download.
#include "sandbox/http/update_folder.h"

#include "sandbox/http/http_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

namespace sandbox {

namespace {

namespace fs = std::filesystem;

// Answers GET and HEAD requests with files from one folder. The constructor stores the canonical
// root, which resolve relies on: it checks the request path segment by segment, follows links, and
// compares the outcome with that root. Then serve opens the resolved path, checks the open
// descriptor once more and passes it to the response as its body. Refusals go out as a small JSON
// object through setError.
void setError(HttpResponse &res, int status, std::string_view text)
{
    res.status = status;
    res.set_content(Json{{"error", text}}.dump(), "application/json");
}

std::string contentType(const fs::path &file)
{
    const std::string ext = file.extension().string();
    if (ext == ".json")
        return "application/json";
    if (ext == ".txt")
        return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

// True when `inner` lies strictly inside `outer`; both canonical.
bool isInside(const fs::path &outer, const fs::path &inner)
{
    // The comparison goes by path component, not by character. With outer /a/b, inner /a/b/c uses
    // up outer and leaves "c", so it is inside; /a/bc differs at the second name and is not,
    // though its text starts the same. The folder itself leaves nothing over and is refused.
    const auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return o == outer.end() && i != inner.end();
}

void writeIfMissing(const fs::path &file, std::string_view text)
{
    if (fs::exists(file))
        return;
    std::ofstream out(file, std::ios::binary);
    out << text;
    if (!out.flush())
        throw std::runtime_error("cannot write " + file.string());
}

} // namespace

UpdateFolder::UpdateFolder(const fs::path &root)
{
    std::error_code ec;
    m_root = fs::canonical(root, ec);
    if (ec || !fs::is_directory(m_root))
        throw std::runtime_error("update folder " + root.string() + " is not a folder");
}

fs::path UpdateFolder::prepareDefault(const fs::path &stateDir)
{
    const fs::path dir = stateDir / "updates";
    fs::create_directories(dir);
    writeIfMissing(dir / "update.json", R"({"version": "1.6.8", "buildNumber": 42})"
                                        "\n");
    writeIfMissing(dir / "version.txt", "1.6.8\n");
    return dir;
}

bool UpdateFolder::handles(std::string_view path)
{
    // Drops the closing slash, so the bare "/updates" is claimed as well; resolve finds no file
    // for it.
    const std::string_view folder = kPrefix.substr(0, kPrefix.size() - 1);
    return path == folder || path.starts_with(kPrefix);
}

std::optional<fs::path> UpdateFolder::resolve(std::string_view path) const
{
    if (!path.starts_with(kPrefix))
        return std::nullopt;
    std::string_view rest = path.substr(kPrefix.size());
    if (rest.empty())
        return std::nullopt; // no listings
    fs::path candidate = m_root;
    while (true) {
        // In the last round find gives npos and substr takes all that is left. A path ending in a
        // slash leaves an empty segment for one more round and is refused there.
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        // An empty segment would make the rest absolute; "." and ".." climb; a backslash is a
        // separator elsewhere; a NUL byte would cut the name short.
        if (segment.empty() || segment == "." || segment == ".." ||
            segment.find('\\') != std::string_view::npos ||
            segment.find('\0') != std::string_view::npos)
            return std::nullopt;
        candidate /= fs::path(std::string(segment));
        if (slash == std::string_view::npos)
            break;
        rest = rest.substr(slash + 1);
    }
    std::error_code ec;
    // Every symbolic link on the way is followed here, so a link out of the folder shows.
    const fs::path real = fs::canonical(candidate, ec);
    // A file that does not exist makes canonical set ec, so a missing name and a link out of the
    // folder end in the same empty answer.
    if (ec || !isInside(m_root, real) || !fs::is_regular_file(real, ec))
        return std::nullopt;
    return real;
}

void UpdateFolder::serve(const HttpRequest &req, HttpResponse &res) const
{
    if (req.method != "GET" && req.method != "HEAD") {
        res.set_header("Allow", "GET, HEAD");
        setError(res, 405, "method not allowed");
        return;
    }
    const std::optional<fs::path> file = resolve(req.path);
    if (!file) {
        setError(res, 404, "not found");
        return;
    }
    // O_NOFOLLOW: the resolved file must not have been swapped for a link since.
    const int fd = ::open(file->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        setError(res, 404, "not found");
        return;
    }
    struct stat info
    {};
    // Looks at the open descriptor, not the path, so the type checked here and the size sent below
    // belong to the very file that was opened.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        setError(res, 404, "not found");
        return;
    }
    res.status = 200;
    res.set_header("Cache-Control", "no-store");
    res.set_file(std::make_shared<const FileBody>(fd, static_cast<std::uint64_t>(info.st_size)),
                 contentType(*file));
}

} // namespace sandbox
