// Password hashing for the sandbox's accounts: salted PBKDF2-HMAC-SHA256.
#pragma once

#include "sandbox/store/database.h"

#include <string>

namespace sandbox {

struct PasswordHash
{
    std::string salt;
    std::string hash;
    int rounds = 0;
};

inline constexpr int kPasswordRounds = 210000;

[[nodiscard]] PasswordHash hashPassword(const std::string &password);
// Compares in constant time. With no record (unknown user) it still does the full hashing work,
// so response times do not reveal which user names exist.
[[nodiscard]] bool verifyPassword(const std::string &password, const PasswordRecord *record);

// A password that the demo account gets when none is given: 20 characters, about 100 bits.
[[nodiscard]] std::string generatePassword();

} // namespace sandbox
