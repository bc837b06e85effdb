// PBKDF2 password hashes with per-user random salts.
#include "sandbox/account/passwords.h"

#include "sandbox/common/crypto.h"

namespace sandbox {

namespace {

// A password is hashed with a fresh salt, and the salt and round count are kept beside the hash,
// so checking repeats the work with the record's own values. Raising the round count therefore
// leaves older records valid, while another hash length would make them all fail.
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

} // namespace

PasswordHash hashPassword(const std::string &password)
{
    PasswordHash out;
    out.salt = crypto::randomBytes(kSaltBytes);
    out.rounds = kPasswordRounds;
    out.hash = crypto::pbkdf2Sha256(password, out.salt, out.rounds, kHashBytes);
    return out;
}

bool verifyPassword(const std::string &password, const PasswordRecord *record)
{
    // Made once per process, on first use; its value does not matter, as the result is thrown
    // away.
    static const std::string decoySalt = crypto::randomBytes(kSaltBytes);
    // A record with unusable rounds or hash length is treated like an unknown user.
    if (!record || record->rounds <= 0 || record->hash.size() != kHashBytes) {
        (void)crypto::pbkdf2Sha256(password, decoySalt, kPasswordRounds, kHashBytes);
        return false;
    }
    const std::string computed =
        crypto::pbkdf2Sha256(password, record->salt, record->rounds, kHashBytes);
    return crypto::equalConstantTime(computed, record->hash);
}

std::string generatePassword()
{
    // Leaves out l, o, I, O, 0 and 1, which are easily confused when copied by hand.
    return crypto::randomText(20, "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
}

} // namespace sandbox
