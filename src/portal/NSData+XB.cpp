/*
 * Implements the byte helpers: hex text, MD5 and SHA-1 digests through EVP_Digest, a hand-written
 * base64 reader beside an EVP_EncodeBlock writer, and DES-CBC encryption and decryption. Every
 * crypto call goes through cryptoLibrary(). The digest objects and the DES cipher are created on
 * first use and kept for the process; the cipher comes from its own library context with the
 * legacy provider loaded. The public functions share no other state and need no order of calls.
 */
#include "portal/NSData+XB.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "foundation/HexText.h"
#include "kits/CryptoLibrary.h"

namespace {

// Gives empty text when EVP_Digest fails; otherwise the digest's `length` bytes (16 for MD5, 20
// for SHA-1) as hex.
std::string digest(std::string_view data, const EVP_MD* md) {
  unsigned char bytes[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  if (cryptoLibrary().EVP_Digest(data.data(), data.size(), bytes, &length, md, nullptr) != 1) return {};
  return NSData_XB::hexString(std::string_view(reinterpret_cast<const char*>(bytes), length));
}

// The digests fetched from the providers once (the objects live for the
// process): given as EVP_md5() or EVP_sha1(), EVP_Digest looks the digest up
// again at every call. The built-in object where the fetch fails.
const EVP_MD* md5Digest() {
  const CryptoLibrary& crypto = cryptoLibrary();
  // The fetch runs once, on the first call; a null result stays cached, and each later call then
  // returns the built-in object instead.
  static const EVP_MD* const md5 = crypto.EVP_MD_fetch(nullptr, "MD5", nullptr);
  return md5 ? md5 : crypto.EVP_md5();
}
const EVP_MD* sha1Digest() {
  const CryptoLibrary& crypto = cryptoLibrary();
  static const EVP_MD* const sha1 = crypto.EVP_MD_fetch(nullptr, "SHA1", nullptr);
  return sha1 ? sha1 : crypto.EVP_sha1();
}

// Maps a character to its 6-bit base64 value 0–63, or -1 for anything else; '=' and white space
// also give -1, so the caller skips them before this call.
int base64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool isWhiteSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// DES lives in OpenSSL 3's legacy provider; it is loaded into a library
// context of its own so the rest of the process keeps the default set.
struct LegacyDES {
  OSSL_LIB_CTX* context = nullptr;
  EVP_CIPHER* cipher = nullptr;
  LegacyDES() {
    const CryptoLibrary& crypto = cryptoLibrary();
    context = crypto.OSSL_LIB_CTX_new();
    if (!context) return;
    // If either load fails, `cipher` stays null, so desCipher returns null and every DES call
    // gives absent.
    if (!crypto.OSSL_PROVIDER_load(context, "legacy") || !crypto.OSSL_PROVIDER_load(context, "default")) return;
    cipher = crypto.EVP_CIPHER_fetch(context, "DES-CBC", nullptr);
  }
};

const EVP_CIPHER* desCipher() {
  // Built on the first DES call; a failed build is not retried, because this same object is
  // returned every time.
  static LegacyDES* des = new LegacyDES();  // kept for the life of the process
  return des->cipher;
}

struct CipherContextDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { cryptoLibrary().EVP_CIPHER_CTX_free(ctx); }
};

// For encryption the padded size (n/8+1)*8 is checked before any work: 1023 bytes → 1024 is
// accepted, 1024 bytes → 1032 is refused.
constexpr std::size_t kMaximumOutput = 1024;

std::optional<std::string> des(std::string_view data, std::string_view key, bool encrypt) {
  // EVP_CipherInit_ex reads 8 key bytes from key.data(), so a shorter key is refused here.
  if (key.size() < 8) return std::nullopt;
  const EVP_CIPHER* cipher = desCipher();
  if (!cipher) return std::nullopt;
  if (encrypt && (data.size() / 8 + 1) * 8 > kMaximumOutput) return std::nullopt;
  // Ciphertext is whole 8-byte blocks and never empty, because padding always adds at least one
  // byte; any other length cannot decrypt.
  if (!encrypt && (data.size() % 8 != 0 || data.empty())) return std::nullopt;
  const CryptoLibrary& crypto = cryptoLibrary();
  std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> ctx(crypto.EVP_CIPHER_CTX_new());
  if (!ctx) return std::nullopt;
  const unsigned char iv[8] = {0};
  if (crypto.EVP_CipherInit_ex(ctx.get(), cipher, nullptr, reinterpret_cast<const unsigned char*>(key.data()), iv,
                               encrypt ? 1 : 0) != 1) {
    return std::nullopt;
  }
  // Leaves room beyond the input, since encryption adds up to 8 padding bytes and decryption
  // writes no more than it reads.
  std::string out(data.size() + 16, '\0');
  int written = 0, finalWritten = 0;
  auto* buffer = reinterpret_cast<unsigned char*>(out.data());
  if (crypto.EVP_CipherUpdate(ctx.get(), buffer, &written, reinterpret_cast<const unsigned char*>(data.data()),
                              static_cast<int>(data.size())) != 1 ||
      crypto.EVP_CipherFinal_ex(ctx.get(), buffer + written, &finalWritten) != 1) {
    return std::nullopt;
  }
  // Keeps only the bytes actually written: padding is added on encryption and stripped on
  // decryption.
  out.resize(static_cast<std::size_t>(written + finalWritten));
  // For decryption this is the only size check; for encryption it repeats the earlier one.
  if (out.size() > kMaximumOutput) return std::nullopt;
  return out;
}

}  // namespace

namespace NSData_XB {

std::string hexString(std::string_view data) { return HexText(data); }

std::string md5Hash(std::string_view data) { return digest(data, md5Digest()); }

std::string sha1Hash(std::string_view data) { return digest(data, sha1Digest()); }

std::optional<std::string> dataWithBase64EncodedString(std::string_view text) {
  std::string out;
  unsigned group = 0;
  int count = 0;
  for (unsigned char c : text) {
    if (c >= 0x80) return std::nullopt;  // not plain ASCII
    if (isWhiteSpace(c) || c == '=') continue;
    const int value = base64Value(c);
    if (value < 0) return std::nullopt;
    // Each character adds 6 bits; four make 24 bits, written high byte first. Example: "TWFu" →
    // 19, 22, 5, 46 → 0x4D616E → "Man".
    group = (group << 6) | static_cast<unsigned>(value);
    if (++count == 4) {
      out += static_cast<char>((group >> 16) & 0xFF);
      out += static_cast<char>((group >> 8) & 0xFF);
      out += static_cast<char>(group & 0xFF);
      group = 0;
      count = 0;
    }
  }
  // One leftover character holds only 6 bits, too few for a byte. Two leftovers (12 bits) give
  // their top 8 bits as one byte: "TQ" → 19<<6|16 = 1232, >>4 = 77 = 'M'. Three leftovers (18
  // bits) give two bytes.
  if (count == 1) return std::nullopt;
  if (count == 2) out += static_cast<char>((group >> 4) & 0xFF);
  if (count == 3) {
    out += static_cast<char>((group >> 10) & 0xFF);
    out += static_cast<char>((group >> 2) & 0xFF);
  }
  return out;
}

std::string base64Encoding(std::string_view data) {
  std::string out;
  // EVP_EncodeBlock takes an int count: longer data goes in whole groups of
  // three bytes at a time.
  constexpr std::size_t kChunk = 3 * 1024 * 1024;
  // The chunk is a multiple of 3, so only the last piece can end in '=' padding, and the joined
  // pieces match one encoding of the whole.
  for (std::size_t at = 0; at < data.size(); at += kChunk) {
    const std::size_t n = std::min(kChunk, data.size() - at);
    const std::size_t written = out.size();
    // Allows four characters per started group of three bytes, plus the terminating NUL that
    // EVP_EncodeBlock writes: n = 4 → 2 groups → 8 + 1.
    out.resize(written + (n + 2) / 3 * 4 + 1);
    const int length =
        cryptoLibrary().EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + written),
                                        reinterpret_cast<const unsigned char*>(data.data() + at), static_cast<int>(n));
    // Drops the NUL; the returned length does not count it.
    out.resize(written + static_cast<std::size_t>(length));
  }
  return out;
}

std::optional<std::string> EncrypteWithKey(std::string_view data, std::string_view key) { return des(data, key, true); }

std::optional<std::string> DecyptedWithKey(std::string_view data, std::string_view key) {
  return des(data, key, false);
}

}  // namespace NSData_XB
