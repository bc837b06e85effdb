// Owner-only state folder, secret files and the demo password's file.
#include "sandbox/store/state_dir.h"

#include "sandbox/common/crypto.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace sandbox {

namespace {

[[noreturn]] void failErrno(const std::string &what, const std::filesystem::path &path)
{
    throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

class Fd final
{
public:
    explicit Fd(int fd)
        : m_fd(fd)
    {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    [[nodiscard]] int get() const { return m_fd; }

private:
    int m_fd;
};

constexpr std::size_t kMaxLineBytes = 1024;

void writeAll(int fd, std::string_view text, const std::filesystem::path &file)
{
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            failErrno("cannot write", file);
        written += static_cast<std::size_t>(n);
    }
}

std::filesystem::path tempNameFor(const std::filesystem::path &file)
{
    return file.parent_path() /
           (file.filename().string() + ".tmp-" + crypto::toHex(crypto::randomBytes(8)));
}

// Writes `text` to a new owner-only file at `temp` and flushes it to the disk.
void writeFlushed(const std::filesystem::path &temp, std::string_view text)
{
    Fd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.get() < 0)
        failErrno("cannot create", temp);
    writeAll(out.get(), text, temp);
    if (::fsync(out.get()) != 0)
        failErrno("cannot sync", temp);
}

// A rename or link lasts only once the folder is on disk too.
void syncFolderOf(const std::filesystem::path &file)
{
    Fd dir(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0 || ::fsync(dir.get()) != 0)
        failErrno("cannot sync", file.parent_path());
}

// Writes `text` to a temporary file beside `file` and renames it into place.
void replaceAtomically(const std::filesystem::path &file, std::string_view text)
{
    const std::filesystem::path temp = tempNameFor(file);
    try {
        writeFlushed(temp, text);
        if (::rename(temp.c_str(), file.c_str()) != 0)
            failErrno("cannot rename into", file);
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    syncFolderOf(file);
}

// Writes `text` to a temporary file beside `file` and links it into place unless `file` exists
// by then (another start made it first): false then, and `file` is left as it is.
bool createAtomically(const std::filesystem::path &file, std::string_view text)
{
    const std::filesystem::path temp = tempNameFor(file);
    bool created = true;
    try {
        writeFlushed(temp, text);
        if (::link(temp.c_str(), file.c_str()) != 0) {
            if (errno == EEXIST)
                created = false;
            else if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS)
                // A file system without hard links: a rename, which would replace a file made
                // meanwhile, is the best it offers.
                replaceAtomically(file, text);
            else
                failErrno("cannot link into", file);
        }
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    ::unlink(temp.c_str());
    if (created)
        syncFolderOf(file);
    return created;
}

// Temporary files of `file` that a crash left behind: whole or not, nothing uses them.
void removeLeftovers(const std::filesystem::path &file)
{
    const std::string prefix = file.filename().string() + ".tmp-";
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(file.parent_path(), ec)) {
        if (entry.path().filename().string().starts_with(prefix))
            std::filesystem::remove(entry.path(), ec);
    }
}

} // namespace

void prepareStateDir(const std::filesystem::path &dir)
{
    std::filesystem::create_directories(dir);
    if (::chmod(dir.c_str(), 0700) != 0)
        failErrno("cannot restrict", dir);
}

std::string loadOrCreateSecret(const std::filesystem::path &file, std::size_t size,
                               const std::function<bool()> &mayReplaceShort)
{
    removeLeftovers(file);
    Fd existing(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (existing.get() < 0) {
        if (errno != ENOENT)
            failErrno("cannot open", file);
        const std::string secret = crypto::randomBytes(size);
        if (createAtomically(file, secret))
            return secret;
        // Another start made it meanwhile: its secret is the one.
        return loadOrCreateSecret(file, size, mayReplaceShort);
    }
    struct stat info
    {};
    if (::fstat(existing.get(), &info) != 0)
        failErrno("cannot inspect", file);
    const auto length = static_cast<std::size_t>(info.st_size);
    if (S_ISREG(info.st_mode) && length < size && mayReplaceShort()) {
        std::fprintf(stderr,
                     "%s was never written whole (%zu of %zu bytes); a new one replaces it\n",
                     file.c_str(), length, size);
        const std::string secret = crypto::randomBytes(size);
        replaceAtomically(file, secret);
        return secret;
    }
    if (!S_ISREG(info.st_mode) || length != size)
        throw std::runtime_error(file.string() + " is not a " + std::to_string(size) +
                                 "-byte key file");
    if ((info.st_mode & 077) != 0 && ::fchmod(existing.get(), 0600) != 0)
        failErrno("cannot restrict", file);
    std::string secret(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(existing.get(), secret.data() + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            failErrno("cannot read", file);
        got += static_cast<std::size_t>(n);
    }
    return secret;
}

std::string loadOrCreateLine(const std::filesystem::path &file,
                             const std::function<std::string()> &make)
{
    Fd existing(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (existing.get() < 0) {
        if (errno != ENOENT)
            failErrno("cannot open", file);
        const std::string line = make();
        replaceAtomically(file, line + "\n");
        return line;
    }
    struct stat info
    {};
    if (::fstat(existing.get(), &info) != 0)
        failErrno("cannot inspect", file);
    if (!S_ISREG(info.st_mode) || static_cast<std::size_t>(info.st_size) > kMaxLineBytes)
        throw std::runtime_error(file.string() + " is not a file of one short line");
    if ((info.st_mode & 077) != 0 && ::fchmod(existing.get(), 0600) != 0)
        failErrno("cannot restrict", file);
    std::string text;
    char buffer[kMaxLineBytes + 1];
    for (;;) {
        const ssize_t n = ::read(existing.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failErrno("cannot read", file);
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > kMaxLineBytes)
            throw std::runtime_error(file.string() + " is not a file of one short line");
    }
    // One line, its end written by us or by an editor.
    if (text.ends_with('\n'))
        text.pop_back();
    if (text.ends_with('\r'))
        text.pop_back();
    if (text.empty() || text.find_first_of("\r\n") != std::string::npos)
        throw std::runtime_error(file.string() +
                                 " holds no single line of text; remove it to make a new one");
    return text;
}

} // namespace sandbox
