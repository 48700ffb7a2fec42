/*
 * Makes and checks the demo portal's password records with OpenSSL's PBKDF2-HMAC-SHA512. make
 * draws a 16-byte salt, derives a 64-byte hash at kIterations, and keeps the scheme, count, salt
 * and hash as hex. matches reads those fields back, turns away any record whose fields are
 * missing, mistyped or out of range, derives again with the record's own count and salt, and
 * compares. same compares two plain passwords through their SHA-256 digests. The random source is
 * an atomic pointer, so a test can swap it while request threads read it.
 */
#include "PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <atomic>
#include <cstdio>
#include <string_view>

#include "foundation/HexText.h"

namespace {

constexpr const char* kScheme = "pbkdf2-sha512";
constexpr std::size_t kSaltBytes = 16, kHashBytes = 64;
// A record asking for more work than this is not one of ours.
constexpr long kMostIterations = 10000000;

// Read by the portal's request threads.
std::atomic<PasswordHash::RandomSource> randomSource{nullptr};

// Fills the whole string in place; only a return of 1, as RAND_bytes gives on success, counts.
bool randomBytes(std::string& into) {
  const PasswordHash::RandomSource source = randomSource.load();
  auto* bytes = reinterpret_cast<unsigned char*>(into.data());
  const int count = static_cast<int>(into.size());
  return (source ? source(bytes, count) : RAND_bytes(bytes, count)) == 1;
}

// The array reference fixes the output at kHashBytes, so every derived hash has the length matches
// expects.
bool derive(const std::string& password, const std::string& salt, int iterations,
            unsigned char (&out)[kHashBytes]) {
  return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                           reinterpret_cast<const unsigned char*>(salt.data()),
                           static_cast<int>(salt.size()), iterations, EVP_sha512(), kHashBytes, out) == 1;
}

}  // namespace

std::optional<nlohmann::json> PasswordHash::make(const std::string& password) {
  std::string salt(kSaltBytes, '\0');
  unsigned char hash[kHashBytes];
  // Either failure gives no record at all.
  if (!randomBytes(salt) || !derive(password, salt, kIterations, hash)) {
    std::fprintf(stderr, "orbenta-demo: no random salt or hash to keep a password with\n");
    return std::nullopt;
  }
  return nlohmann::json{{"scheme", kScheme},
                        {"iterations", kIterations},
                        {"salt", HexText(salt)},
                        {"hash", HexText(std::string_view(reinterpret_cast<const char*>(hash), kHashBytes))}};
}

bool PasswordHash::matches(const nlohmann::json& record, const std::string& password) {
  if (!record.is_object() || record.value("scheme", "") != kScheme) return false;
  const auto iterations = record.find("iterations");
  const auto salt = record.find("salt");
  const auto hash = record.find("hash");
  if (iterations == record.end() || !iterations->is_number_integer() || salt == record.end() || !salt->is_string() ||
      hash == record.end() || !hash->is_string()) {
    return false;
  }
  // The count is bounded before it is cast to int below, so the cast keeps its value.
  const long count = iterations->get<long>();
  const auto saltBytes = BytesOfHexText(salt->get<std::string>());
  const auto expected = BytesOfHexText(hash->get<std::string>());
  // The hash must be exactly 64 bytes, so CRYPTO_memcmp reads within both buffers.
  if (count < 1 || count > kMostIterations || !saltBytes || saltBytes->empty() || !expected ||
      expected->size() != kHashBytes) {
    return false;
  }
  unsigned char computed[kHashBytes];
  if (!derive(password, *saltBytes, static_cast<int>(count), computed)) return false;
  return CRYPTO_memcmp(computed, expected->data(), kHashBytes) == 0;
}

bool PasswordHash::same(const std::string& typed, const std::string& kept) {
  // Digests of equal length, so the comparison takes as long whatever the lengths.
  unsigned char a[EVP_MAX_MD_SIZE], b[EVP_MAX_MD_SIZE];
  unsigned int aSize = 0, bSize = 0;
  if (EVP_Digest(typed.data(), typed.size(), a, &aSize, EVP_sha256(), nullptr) != 1 ||
      EVP_Digest(kept.data(), kept.size(), b, &bSize, EVP_sha256(), nullptr) != 1 || aSize != bSize) {
    return false;
  }
  return CRYPTO_memcmp(a, b, aSize) == 0;
}

void PasswordHash::setRandomSourceForTesting(RandomSource source) { randomSource.store(source); }
