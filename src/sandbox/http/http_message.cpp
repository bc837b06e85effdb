// Header lookup, target splitting and percent-decoding of the sandbox's request and reply.
#include "sandbox/http/http_message.h"

#include "sandbox/common/crypto.h"

#include <unistd.h>

#include <algorithm>

namespace sandbox {

namespace {

// Stores and looks up the parts of a request and a reply. Header names are ordered through this
// ASCII-only folding, so lookups ignore case, while query names stay case-sensitive. setTarget
// must run before path or params are read, and it decodes both through percentDecode. In a reply,
// set_content and set_file each clear what the other set, so the last call decides what is sent.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

// Names that differ only in case are equivalent here, so "Set-Cookie" and "set-cookie" fall into
// one range of the multimap.
bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lower(x) < lower(y); });
}

bool HttpRequest::has_header(std::string_view name) const
{
    return headers.find(name) != headers.end();
}

std::string HttpRequest::get_header_value(std::string_view name, std::size_t index) const
{
    auto [it, end] = headers.equal_range(name);
    // index counts down to the wanted value: with two values, index 1 returns the second and index
    // 2 runs out and gives "".
    for (; it != end; ++it, --index) {
        if (index == 0)
            return it->second;
    }
    return {};
}

std::size_t HttpRequest::get_header_value_count(std::string_view name) const
{
    const auto [begin, end] = headers.equal_range(name);
    return static_cast<std::size_t>(std::distance(begin, end));
}

bool HttpRequest::has_param(std::string_view name) const
{
    return params.find(name) != params.end();
}

std::string HttpRequest::get_param_value(std::string_view name) const
{
    const auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

void HttpRequest::setTarget(std::string_view requestTarget)
{
    target = requestTarget;
    const std::size_t question = requestTarget.find('?');
    // Without a '?' the position is npos and substr takes the whole target. A '+' in a path stays
    // a plus.
    path = percentDecode(requestTarget.substr(0, question), false);
    // Drops the values of an earlier target, also when the new one has no query.
    params.clear();
    if (question == std::string_view::npos)
        return;
    // Splits before decoding, so an escaped separator stays in its value: "a=1%262&&b" gives a the
    // value "1&2", skips the empty pair and gives b an empty value.
    for (std::string_view rest = requestTarget.substr(question + 1); !rest.empty();) {
        const std::size_t end = rest.find('&');
        const std::string_view pair = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (pair.empty())
            continue;
        // Only the first '=' separates, so "a=b=c" gives a the value "b=c".
        const std::size_t eq = pair.find('=');
        params.emplace(percentDecode(pair.substr(0, eq), true),
                       eq == std::string_view::npos ? std::string()
                                                    : percentDecode(pair.substr(eq + 1), true));
    }
}

// Takes over the descriptor, which the destructor closes; the caller must not close it too.
FileBody::FileBody(int fd, std::uint64_t size)
    : m_fd(fd)
    , m_size(size)
{}

FileBody::~FileBody()
{
    ::close(m_fd);
}

void HttpResponse::set_header(std::string_view name, std::string_view value)
{
    headers.emplace(name, value);
}

void HttpResponse::replaceHeader(std::string_view name, std::string_view value)
{
    const auto [begin, end] = headers.equal_range(name);
    headers.erase(begin, end);
    headers.emplace(name, value);
}

std::string HttpResponse::get_header_value(std::string_view name) const
{
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

void HttpResponse::set_content(std::string content, std::string_view contentType)
{
    body = std::move(content);
    // A file left set would be sent instead of the new body.
    file.reset();
    replaceHeader("Content-Type", contentType);
}

void HttpResponse::set_file(std::shared_ptr<const FileBody> content, std::string_view contentType)
{
    body.clear();
    file = std::move(content);
    replaceHeader("Content-Type", contentType);
}

std::string percentDecode(std::string_view text, bool plusIsSpace)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // An escape needs two more characters, so a '%' at the end is copied as it is, like one
        // before non-digits.
        if (c == '%' && i + 2 < text.size()) {
            const int high = crypto::hexDigitValue(text[i + 1]);
            const int low = crypto::hexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                // Skips the two digits, so decoded output is not decoded again: "%2541" becomes
                // "%41". An escaped plus also bypasses the space rule below.
                i += 2;
                continue;
            }
        }
        out += (plusIsSpace && c == '+') ? ' ' : c;
    }
    return out;
}

} // namespace sandbox
