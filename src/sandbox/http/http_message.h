// The request and reply as the routes see them: the sandbox's own small types, independent of
// the library that speaks HTTP on the wire.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace sandbox {

// Orders header names without regard to case, as HTTP compares them.
struct CaseInsensitiveLess
{
    using is_transparent = void;
    [[nodiscard]] bool operator()(std::string_view a, std::string_view b) const;
};

using HttpHeaders = std::multimap<std::string, std::string, CaseInsensitiveLess>;
using HttpParams = std::multimap<std::string, std::string, std::less<>>;

struct HttpRequest
{
    std::string method;
    std::string target; // as received: path and query, still percent-encoded
    std::string path;   // percent-decoded, without the query
    HttpParams params;  // the decoded query values
    HttpHeaders headers;
    std::string body;
    std::string remote_addr; // the peer's IP address

    [[nodiscard]] bool has_header(std::string_view name) const;
    // The `index`-th value of header `name`, or "" when there are fewer.
    [[nodiscard]] std::string get_header_value(std::string_view name, std::size_t index = 0) const;
    [[nodiscard]] std::size_t get_header_value_count(std::string_view name) const;
    [[nodiscard]] bool has_param(std::string_view name) const;
    // The first value of query parameter `name`, or "".
    [[nodiscard]] std::string get_param_value(std::string_view name) const;

    // Splits `target` into the decoded `path` and `params`.
    void setTarget(std::string_view requestTarget);
};

// An open, read-only file sent as a reply body; closed when the last holder lets go.
class FileBody final
{
public:
    FileBody(int fd, std::uint64_t size);
    ~FileBody();
    FileBody(const FileBody &) = delete;
    FileBody &operator=(const FileBody &) = delete;

    [[nodiscard]] int fd() const { return m_fd; }
    [[nodiscard]] std::uint64_t size() const { return m_size; }

private:
    int m_fd;
    std::uint64_t m_size;
};

struct HttpResponse
{
    int status = 200;
    HttpHeaders headers;
    std::string body;
    // Sent instead of `body` when set. Only such replies honour a Range request.
    std::shared_ptr<const FileBody> file;

    // Adds a value of `name`; a header may repeat (Set-Cookie).
    void set_header(std::string_view name, std::string_view value);
    // Drops every earlier value of `name` first.
    void replaceHeader(std::string_view name, std::string_view value);
    [[nodiscard]] std::string get_header_value(std::string_view name) const;
    void set_content(std::string content, std::string_view contentType);
    void set_file(std::shared_ptr<const FileBody> content, std::string_view contentType);
};

// %XX escapes decoded; with `plusIsSpace` (query values) '+' reads as a space. A malformed
// escape stays as it is.
[[nodiscard]] std::string percentDecode(std::string_view text, bool plusIsSpace);

} // namespace sandbox
