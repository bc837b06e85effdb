// The static update folder under "/updates/": update.json, version.txt and installer files,
// served read-only from one folder that no request path can lead out of.
#pragma once

#include "sandbox/http/http_message.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace sandbox {

class UpdateFolder final
{
public:
    static constexpr std::string_view kPrefix = "/updates/";

    // Serves `root`; throws when it is not an existing folder.
    explicit UpdateFolder(const std::filesystem::path &root);

    // "updates" in the state folder, given a manifest of the client's own release (1.6.8,
    // build 42) when it has none, so that by default no update is offered.
    [[nodiscard]] static std::filesystem::path
    prepareDefault(const std::filesystem::path &stateDir);

    // True for "/updates" and every path below it.
    [[nodiscard]] static bool handles(std::string_view path);

    // Answers GET and HEAD with the file, 404 for anything that is not a regular file inside the
    // folder, 405 for other methods. `req.path` is the already percent-decoded path.
    void serve(const HttpRequest &req, HttpResponse &res) const;

    // The file a decoded request path names, or nothing when it names none inside the folder:
    // empty, "." or ".." segments, backslashes, NUL bytes, and symbolic links that lead out.
    [[nodiscard]] std::optional<std::filesystem::path> resolve(std::string_view path) const;

    [[nodiscard]] const std::filesystem::path &root() const { return m_root; }

private:
    std::filesystem::path m_root; // canonical
};

} // namespace sandbox
