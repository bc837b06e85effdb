// Owner-only state folder, secret files and the demo password's file.
#include "sandbox/store/state_dir.h"

#include "sandbox/common/crypto.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// Writes `text` to a temporary file beside `file` and renames it into place.
void replaceAtomically(const std::filesystem::path &file, std::string_view text)
{
    const std::filesystem::path temp = file.parent_path() / (file.filename().string() + ".tmp-" +
                                                             crypto::toHex(crypto::randomBytes(8)));
    try {
        {
            Fd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
            if (out.get() < 0)
                failErrno("cannot create", temp);
            writeAll(out.get(), text, temp);
            if (::fsync(out.get()) != 0)
                failErrno("cannot sync", temp);
        }
        if (::rename(temp.c_str(), file.c_str()) != 0)
            failErrno("cannot rename into", file);
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    // The rename itself lasts only once the folder is on disk too.
    Fd dir(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0 || ::fsync(dir.get()) != 0)
        failErrno("cannot sync", file.parent_path());
}

} // namespace

void prepareStateDir(const std::filesystem::path &dir)
{
    std::filesystem::create_directories(dir);
    if (::chmod(dir.c_str(), 0700) != 0)
        failErrno("cannot restrict", dir);
}

std::string loadOrCreateSecret(const std::filesystem::path &file, std::size_t size)
{
    Fd created(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (created.get() >= 0) {
        const std::string secret = crypto::randomBytes(size);
        try {
            writeAll(created.get(), secret, file);
        } catch (...) {
            ::unlink(file.c_str());
            throw;
        }
        if (::fsync(created.get()) != 0)
            failErrno("cannot sync", file);
        return secret;
    }
    if (errno != EEXIST)
        failErrno("cannot create", file);

    Fd existing(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (existing.get() < 0)
        failErrno("cannot open", file);
    struct stat info
    {};
    if (::fstat(existing.get(), &info) != 0)
        failErrno("cannot inspect", file);
    if (!S_ISREG(info.st_mode) || static_cast<std::size_t>(info.st_size) != size)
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
