// Captcha codes and their SVG pictures.
#include "sandbox/account/captcha.h"

#include "sandbox/common/crypto.h"

#include <algorithm>
#include <cctype>

namespace sandbox {

namespace {

// No 0/O, 1/I/L, 5/S, 2/Z or 8/B: every character reads one way only.
constexpr std::string_view kAlphabet = "ACDEFGHJKMNPQRTUVWXY34679";

// The lambda takes unsigned char because std::toupper is undefined for negative values, which a
// plain char can hold for non-ASCII input.
std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Both ends are included: randomIn(4, 5) draws below 2 and gives 4 or 5. Needs low <= high, or the
// unsigned span wraps or becomes zero.
int randomIn(int low, int high)
{
    return low + static_cast<int>(crypto::randomBelow(static_cast<std::uint32_t>(high - low + 1)));
}

std::string colour()
{
    static constexpr const char *palette[] = {"#1f6feb", "#8250df", "#bf3989", "#1a7f37",
                                              "#9a6700", "#cf222e", "#0969da", "#57606a"};
    return palette[crypto::randomBelow(std::size(palette))];
}

// The first <text> element carries the code, for clients that draw it themselves; the lines
// drawn after it are noise for anything that renders the picture.
std::string pictureOf(const std::string &code)
{
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="40" )"
                      R"(viewBox="0 0 120 40"><rect width="120" height="40" fill="#f6f8fa"/>)";
    // The code goes into the markup unescaped, which works because its alphabet holds only letters
    // and digits; a character such as < or & there would break the picture.
    svg += R"(<text x="60" y="28" text-anchor="middle" font-family="monospace" font-size="24" )"
           R"(font-weight="bold" letter-spacing="3" fill=")" +
           colour() + "\" transform=\"rotate(" + std::to_string(randomIn(-6, 6)) + " 60 20)\">" +
           code + "</text>";
    // Each line starts at x 0 to 40 and ends at x 80 to 120, so all five cross the middle, where
    // the text is centred at x 60.
    for (int i = 0; i < 5; ++i) {
        svg += R"(<line x1=")" + std::to_string(randomIn(0, 40)) + R"(" y1=")" +
               std::to_string(randomIn(0, 40)) + R"(" x2=")" + std::to_string(randomIn(80, 120)) +
               R"(" y2=")" + std::to_string(randomIn(0, 40)) + R"(" stroke=")" + colour() +
               R"(" stroke-width="1.2" opacity="0.7"/>)";
    }
    svg += "</svg>";
    return svg;
}

} // namespace

// The random text is made before the lock is taken and the picture drawn after it is released, so
// other requests wait only for the work on the map.
Captcha CaptchaStore::issue()
{
    const std::string code = crypto::randomText(randomIn(4, 5), kAlphabet);
    const std::string token = crypto::toHex(crypto::randomBytes(16));
    const auto now = std::chrono::steady_clock::now();
    {
        const std::lock_guard lock(m_mutex);
        dropExpired(now);
        // Expired entries went first, so a live captcha is given up only when 10000 live ones
        // remain. Removing one before the insert keeps the map at its limit.
        if (m_pending.size() >= kMaxPending) {
            // Still full of live captchas: give up the one closest to expiring.
            const auto oldest = std::min_element(
                m_pending.begin(), m_pending.end(),
                [](const auto &a, const auto &b) { return a.second.expires < b.second.expires; });
            m_pending.erase(oldest);
        }
        m_pending[token] = Pending{code, now + kLifetime};
    }
    return Captcha{token, pictureOf(code)};
}

// The entry is taken out under the lock before its expiry or code is looked at, so of two requests
// racing with one token only one can find it.
bool CaptchaStore::redeem(const std::string &token, const std::string &code)
{
    Pending pending;
    {
        const std::lock_guard lock(m_mutex);
        const auto it = m_pending.find(token);
        if (it == m_pending.end())
            return false;
        pending = std::move(it->second);
        m_pending.erase(it);
    }
    if (std::chrono::steady_clock::now() > pending.expires)
        return false;
    // Only the typed code is raised to upper case; the stored one already is, as its alphabet has
    // no small letters. "ac3k" thus matches "AC3K".
    return crypto::equalConstantTime(upper(code), pending.code);
}

// The caller must hold m_mutex, which is not recursive, so locking it again here would not work.
// An entry whose expiry equals now stays, in line with redeem, which still accepts it.
void CaptchaStore::dropExpired(std::chrono::steady_clock::time_point now)
{
    std::erase_if(m_pending, [now](const auto &entry) { return entry.second.expires < now; });
}

} // namespace sandbox
