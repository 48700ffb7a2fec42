#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// A password as the demo portal keeps it: PBKDF2-HMAC-SHA512 over a random
// salt of its own, never the password itself. The record says how it was
// made ({"scheme": "pbkdf2-sha512", "iterations": N, "salt": HEX, "hash": HEX}),
// so one made with another count still checks.
class PasswordHash {
 public:
  // The count a new record is made with: OWASP's for PBKDF2-HMAC-SHA512.
  static constexpr int kIterations = 210000;

  // A new record for the password, with a fresh salt; absent when no salt
  // or hash can be made.
  static std::optional<nlohmann::json> make(const std::string& password);
  // Whether the password is the one the record was made from; the hashes are
  // compared in constant time. A record that is not one is matched by nothing.
  static bool matches(const nlohmann::json& record, const std::string& password);
  // Whether two passwords are the same, compared in constant time (a
  // password of the sample data, which is not a record).
  static bool same(const std::string& typed, const std::string& kept);

  // Where a salt's random bytes come from: OpenSSL's RAND_bytes, unless a test
  // puts a failing source in its place (nullptr puts RAND_bytes back).
  using RandomSource = int (*)(unsigned char* bytes, int count);
  static void setRandomSourceForTesting(RandomSource source);
};
