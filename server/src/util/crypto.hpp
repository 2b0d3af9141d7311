// Secrets: random tokens, digests and password hashes (libsodium).
#pragma once

#include <string>
#include <string_view>

namespace lanxi::util {

// Initialises libsodium; call once before any other function here.
void crypto_init();
// `bytes` random bytes as lower-case hex.
std::string random_hex(std::size_t bytes);
// A uniformly random integer in [0, bound).
unsigned random_below(unsigned bound);
// SHA-256 of `text` as lower-case hex: how tokens and one-time codes are stored.
std::string sha256_hex(std::string_view text);
// Argon2id hash in the self-describing libsodium string form.
std::string hash_password(std::string_view password);
bool verify_password(std::string_view hash, std::string_view password);
// Test programs only: cheapest Argon2id parameters, so fixtures seed accounts quickly.
void use_fast_password_hashing();
// Equal-time comparison of two texts of the same length.
bool equal_secret(std::string_view a, std::string_view b);

}  // namespace lanxi::util
