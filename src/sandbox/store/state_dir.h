// The sandbox's state folder: created owner-only, holding the database and the secret key files.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace sandbox {

// Creates the folder (and missing parents) and restricts it to its owner (0700).
void prepareStateDir(const std::filesystem::path &dir);

// Reads a secret of exactly `size` bytes, or makes a random one on first use. The file is
// owner-only (0600) and written whole under a temporary name, flushed and linked into place
// with its folder flushed, so a crash leaves either no file or the whole secret.
//
// A shorter file is what an older sandbox left when it crashed between creating the file and
// writing it: no secret was ever read from it, so nothing was sealed or signed with one. It is
// replaced by a new secret if `mayReplaceShort()` agrees (the caller knows whether anything in
// the state could depend on it); otherwise, and for a file of any greater size, the start is
// refused rather than the file silently replaced, since that would make every stored secret
// unreadable.
[[nodiscard]] std::string loadOrCreateSecret(const std::filesystem::path &file, std::size_t size,
                                             const std::function<bool()> &mayReplaceShort);

// The one line of text kept in `file`, or, on first use, `make()` stored there. The file is
// owner-only (0600) and written whole under a temporary name, flushed and renamed into place,
// so a crash leaves either no file or the complete text. A file without text is refused rather
// than replaced: someone may have meant to write their own text there.
[[nodiscard]] std::string loadOrCreateLine(const std::filesystem::path &file,
                                           const std::function<std::string()> &make);

} // namespace sandbox
