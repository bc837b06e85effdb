// Path and method dispatch with honest 404 and 405 answers.
#include "sandbox/http/router.h"

#include "sandbox/common/refusals.h"

namespace sandbox {

// Keeps two route tables, one keyed by exact path and one a list of prefixes, where each entry
// maps methods to handlers. Dispatch tries the exact table first and scans the prefixes only when
// that finds nothing, then looks for the method within the one entry it settled on. Registering
// the same method and path again replaces the earlier handler.
void Router::add(const std::string &method, const std::string &path, Handler handler)
{
    m_exact[path][method] = std::move(handler);
}

void Router::addPrefix(const std::string &method, const std::string &prefix, Handler handler)
{
    for (auto &[existing, methods] : m_prefixes) {
        if (existing == prefix) {
            methods[method] = std::move(handler);
            return;
        }
    }
    m_prefixes.emplace_back(prefix, Methods{{method, std::move(handler)}});
}

Reply Router::dispatch(const HttpRequest &req) const
{
    const Methods *methods = nullptr;
    std::string_view tail;
    if (const auto it = m_exact.find(req.path); it != m_exact.end()) {
        methods = &it->second;
    } else {
        for (const auto &[prefix, candidates] : m_prefixes) {
            if (req.path.size() > prefix.size() && req.path.starts_with(prefix)) {
                methods = &candidates;
                tail = std::string_view(req.path).substr(prefix.size());
                // The first match wins, so prefixes count in the order they were added: with "/a/"
                // added before "/a/b/", a request for "/a/b/c" goes to "/a/" with the tail "b/c".
                break;
            }
        }
    }
    if (!methods)
        return error(404, statusText(404, req.path));

    // HEAD is answered like GET; the server leaves the body out.
    const std::string method = req.method == "HEAD" ? std::string("GET") : req.method;
    if (const auto handler = methods->find(method); handler != methods->end())
        return handler->second(req, tail);
    Reply refused = error(405, statusText(405, req.path));
    std::string allowed;
    for (const auto &[name, unused] : *methods)
        allowed += (allowed.empty() ? "" : ", ") + name;
    refused.headers.emplace_back("Allow", allowed);
    return refused;
}

} // namespace sandbox
