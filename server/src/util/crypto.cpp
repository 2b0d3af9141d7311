/*
 * Wraps libsodium for random values, digests, password hashes and secret comparison. crypto_init
 * must have run first. A password hash carries its own salt and cost, so verify_password needs no
 * settings and accepts hashes made with either the fast or the normal limits.
 */
#include "util/crypto.hpp"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace lanxi::util {

namespace {

// Not atomic: set it before other threads hash passwords, as the test program's main does.
bool fast_hashing = false;

std::string to_hex(const unsigned char* data, std::size_t size) {
  // One extra place for the NUL that sodium_bin2hex writes, removed again below: 2 bytes need 5
  // places and give 4 digits.
  std::string out(size * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), data, size);
  out.pop_back();
  return out;
}

}  // namespace

void crypto_init() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

std::string random_hex(std::size_t bytes) {
  std::vector<unsigned char> buf(bytes);
  randombytes_buf(buf.data(), buf.size());
  return to_hex(buf.data(), buf.size());
}

unsigned random_below(unsigned bound) { return randombytes_uniform(bound); }

std::string sha256_hex(std::string_view text) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return to_hex(digest, sizeof digest);
}

std::string hash_password(std::string_view password) {
  char out[crypto_pwhash_STRBYTES];
  // Interactive limits keep a sign-in well under a second on a small server.
  auto ops = fast_hashing ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
  auto mem = fast_hashing ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), ops, mem,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    throw std::runtime_error("out of memory while hashing a password");
  }
  return out;
}

bool verify_password(std::string_view hash, std::string_view password) {
  std::string h(hash);
  // A text too long to be a libsodium hash is refused before the call, as is an empty one.
  if (h.empty() || h.size() >= crypto_pwhash_STRBYTES) return false;
  return crypto_pwhash_str_verify(h.c_str(), password.data(), password.size()) == 0;
}

void use_fast_password_hashing() { fast_hashing = true; }

bool equal_secret(std::string_view a, std::string_view b) {
  // The sizes are compared first because sodium_memcmp reads the same count from both; only the
  // length can end the comparison early.
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace lanxi::util
