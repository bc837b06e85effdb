// Owner-only state folder and secret files.
#include "state_dir.h"

#include "crypto.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sandbox {

namespace {

// Keeps secrets in files that only their owner can read or write. prepareStateDir makes the
// folder, and loadOrCreateSecret either creates a file of random bytes or reads back the one
// already there, so later calls return the same secret. Failed system calls end in failErrno,
// which must run while errno still holds the failed call's code.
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

} // namespace

void prepareStateDir(const std::filesystem::path &dir)
{
    std::filesystem::create_directories(dir);
    if (::chmod(dir.c_str(), 0700) != 0)
        failErrno("cannot restrict", dir);
}

std::string loadOrCreateSecret(const std::filesystem::path &file, std::size_t size)
{
    // O_EXCL lets just one caller create the file; another gets EEXIST and goes on to read it.
    Fd created(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (created.get() >= 0) {
        const std::string secret = crypto::randomBytes(size);
        std::size_t written = 0;
        while (written < secret.size()) {
            const ssize_t n =
                ::write(created.get(), secret.data() + written, secret.size() - written);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // unlink may overwrite errno, so the write error is kept across it. A partial file
                // left behind would fail the size check on the next call.
                const int saved = errno;
                ::unlink(file.c_str());
                errno = saved;
                failErrno("cannot write", file);
            }
            written += static_cast<std::size_t>(n);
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
    // Inspecting the descriptor rather than the path ties these checks to the very file that is
    // read below.
    if (::fstat(existing.get(), &info) != 0)
        failErrno("cannot inspect", file);
    if (!S_ISREG(info.st_mode) || static_cast<std::size_t>(info.st_size) != size)
        throw std::runtime_error(file.string() + " is not a " + std::to_string(size) +
                                 "-byte key file");
    // Mode 0644 masked with 077 gives 044, so the file is narrowed to 0600; 0600 and 0400 give 0
    // and stay unchanged.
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

} // namespace sandbox
