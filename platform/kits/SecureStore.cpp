/*
 * Stores passwords in one JSON file of items keyed by service and account, each sealed with
 * AES-256-GCM under a 32-byte install key held in its own file. Every public operation takes one
 * process-wide mutex and reads the item file afresh, so setting or deleting rewrites the whole
 * list from its current contents. Setting creates the folder and key when they are missing;
 * reading never does, so a lost key leaves old items unreadable instead of replacing the key.
 * Secret and CipherContext tie key bytes and cipher contexts to scope, so early returns still wipe
 * or free them.
 */
#include "kits/SecureStore.h"

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <mutex>

#include <nlohmann/json.hpp>

#include "foundation/HexText.h"
#include "foundation/JSON.h"
#include "foundation/Sandbox.h"
#include "kits/CryptoLibrary.h"

namespace {

// The key file must be exactly this length, and stored nonces and tags are rejected unless they
// are 12 and 16 bytes.
constexpr std::size_t kKeyLength = 32;    // AES-256
constexpr std::size_t kNonceLength = 12;  // GCM's standard nonce
constexpr std::size_t kTagLength = 16;

// Serialises the read-modify-write of the item file across threads of this process.
std::mutex gSecureStoreMutex;

// A byte buffer that is wiped when it goes.
struct Secret {
  std::string bytes;
  Secret() = default;
  explicit Secret(std::string b) : bytes(std::move(b)) {}
  // Copying is deleted, so a Secret cannot be duplicated by accident; its bytes are cleansed when
  // it goes out of scope.
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;
  ~Secret() {
    if (!bytes.empty()) cryptoLibrary().OPENSSL_cleanse(bytes.data(), bytes.size());
  }
};

struct CipherContext {
  // The context can be null if allocation fails, so callers check ctx before using it.
  EVP_CIPHER_CTX* ctx = cryptoLibrary().EVP_CIPHER_CTX_new();
  CipherContext() = default;
  CipherContext(const CipherContext&) = delete;
  CipherContext& operator=(const CipherContext&) = delete;
  ~CipherContext() { cryptoLibrary().EVP_CIPHER_CTX_free(ctx); }
};

std::string keyPath() { return FileUtil::join(SecureStore::directory(), "install.key"); }
std::string itemsPath() { return FileUtil::join(SecureStore::directory(), "items.json"); }

bool ensureDirectory() {
  const std::string dir = SecureStore::directory();
  if (!FileUtil::createDirectories(dir)) return false;
  // The folder is restricted to its owner on every call, and a failing chmod counts as failure
  // even when the folder already exists.
  return ::chmod(dir.c_str(), 0700) == 0;
}

// The install key; made when missing (or unusable) and create is set.
bool loadKey(bool create, Secret& key) {
  std::string contents;
  // A key file of any other length is treated as missing.
  if (FileUtil::readFile(keyPath(), contents) && contents.size() == kKeyLength) {
    key.bytes = std::move(contents);
    return true;
  }
  // The unusable contents are wiped before they are dropped.
  if (!contents.empty()) cryptoLibrary().OPENSSL_cleanse(contents.data(), contents.size());
  // With create off (the read path), a missing key ends here. Otherwise the folder is prepared
  // before a key is made.
  if (!create || !ensureDirectory()) return false;
  Secret fresh(std::string(kKeyLength, '\0'));
  if (cryptoLibrary().RAND_bytes(reinterpret_cast<unsigned char*>(fresh.bytes.data()), static_cast<int>(kKeyLength)) !=
      1) {
    return false;
  }
  // The key is saved atomically with mode 0600 before it is used, so nothing is encrypted under a
  // key that was not stored.
  if (!FileUtil::writeFileAtomically(keyPath(), fresh.bytes, 0600)) return false;
  key.bytes = fresh.bytes;
  return true;
}

// Service and account are authenticated with the ciphertext.
std::string associatedData(const std::string& service, const std::string& account) {
  // The NUL separators keep the parts distinct: service "ab" with account "c" gives different
  // bytes from service "a" with account "bc".
  std::string aad = "orbenta-secure-store";
  aad += '\0';
  aad += service;
  aad += '\0';
  aad += account;
  return aad;
}

bool encrypt(const Secret& key, const std::string& aad, const std::string& plain, std::string& nonce,
             std::string& cipher, std::string& tag) {
  const CryptoLibrary& crypto = cryptoLibrary();
  // A fresh random nonce is drawn for each encryption, so storing the same password twice gives
  // different ciphertexts.
  nonce.assign(kNonceLength, '\0');
  if (crypto.RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), static_cast<int>(kNonceLength)) != 1)
    return false;
  CipherContext c;
  if (!c.ctx) return false;
  auto* k = reinterpret_cast<const unsigned char*>(key.bytes.data());
  auto* iv = reinterpret_cast<const unsigned char*>(nonce.data());
  // The cipher is chosen first and the IV length set before the key and nonce are supplied in a
  // second init call.
  if (crypto.EVP_EncryptInit_ex(c.ctx, crypto.EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1) return false;
  if (crypto.EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceLength), nullptr) != 1)
    return false;
  if (crypto.EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, k, iv) != 1) return false;
  int len = 0;
  // A null output buffer feeds the associated data into the tag without producing any ciphertext.
  if (crypto.EVP_EncryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(aad.data()),
                               static_cast<int>(aad.size())) != 1) {
    return false;
  }
  // GCM output is as long as its input; the extra 16 bytes are slack, trimmed by the resize to the
  // total actually written.
  cipher.assign(plain.size() + 16, '\0');
  int total = 0;
  if (crypto.EVP_EncryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(cipher.data()), &len,
                               reinterpret_cast<const unsigned char*>(plain.data()),
                               static_cast<int>(plain.size())) != 1) {
    return false;
  }
  total = len;
  if (crypto.EVP_EncryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(cipher.data()) + total, &len) != 1)
    return false;
  total += len;
  cipher.resize(static_cast<std::size_t>(total));
  tag.assign(kTagLength, '\0');
  // The tag can only be read after the final call.
  return crypto.EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagLength), tag.data()) == 1;
}

std::optional<std::string> decrypt(const Secret& key, const std::string& aad, const std::string& nonce,
                                   const std::string& cipher, const std::string& tag) {
  const CryptoLibrary& crypto = cryptoLibrary();
  // Items with a nonce or tag of the wrong length are refused before any cipher work starts.
  if (nonce.size() != kNonceLength || tag.size() != kTagLength) return std::nullopt;
  CipherContext c;
  if (!c.ctx) return std::nullopt;
  auto* k = reinterpret_cast<const unsigned char*>(key.bytes.data());
  auto* iv = reinterpret_cast<const unsigned char*>(nonce.data());
  if (crypto.EVP_DecryptInit_ex(c.ctx, crypto.EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1) return std::nullopt;
  if (crypto.EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceLength), nullptr) != 1) {
    return std::nullopt;
  }
  if (crypto.EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, k, iv) != 1) return std::nullopt;
  int len = 0;
  if (crypto.EVP_DecryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(aad.data()),
                               static_cast<int>(aad.size())) != 1) {
    return std::nullopt;
  }
  // The plaintext buffer is a Secret, so it is wiped on every return from here.
  Secret plain(std::string(cipher.size() + 16, '\0'));
  if (crypto.EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(plain.bytes.data()), &len,
                               reinterpret_cast<const unsigned char*>(cipher.data()),
                               static_cast<int>(cipher.size())) != 1) {
    return std::nullopt;
  }
  int total = len;
  // Copied because the control call takes a writable pointer while the parameter is const.
  std::string tagCopy = tag;
  if (crypto.EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagLength), tagCopy.data()) != 1) {
    return std::nullopt;
  }
  if (crypto.EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(plain.bytes.data()) + total, &len) != 1) {
    return std::nullopt;  // wrong key, or the item was tampered with
  }
  total += len;
  return std::string(plain.bytes.data(), static_cast<std::size_t>(total));
}

// The item list of the file; empty when missing or unreadable.
nlohmann::json loadItems() {
  std::string contents;
  // Any failure to read or parse the file, or to find an "items" array, yields an empty list, so
  // the next set overwrites a damaged file.
  if (!FileUtil::readFile(itemsPath(), contents)) return nlohmann::json::array();
  auto parsed = JSON::parse(contents);
  if (!parsed || !parsed->is_object()) return nlohmann::json::array();
  const nlohmann::json* items = JSON::objectOrNil(*parsed, "items");
  if (!items || !items->is_array()) return nlohmann::json::array();
  return *items;
}

bool saveItems(const nlohmann::json& items) {
  if (!ensureDirectory()) return false;
  // Wraps the list as the "items" member of an object, the shape loadItems expects.
  const nlohmann::json file = {{"items", items}};
  return FileUtil::writeFileAtomically(itemsPath(), file.dump(), 0600);
}

bool matches(const nlohmann::json& item, const std::string& service, const std::string& account) {
  // Entries that are not objects never match.
  return item.is_object() && JSON::stringValue(JSON::objectOrNil(item, "service")) == service &&
         JSON::stringValue(JSON::objectOrNil(item, "account")) == account;
}

}  // namespace

std::string SecureStore::directory() { return FileUtil::join(Sandbox::root(), "Library/Keychain"); }

void SecureStore::removeLeftoverTemporaryFiles() {
  // An earlier build's were named after the two files (".items.json.XXXXXX").
  const std::string key = std::filesystem::path(keyPath()).filename().string();
  const std::string items = std::filesystem::path(itemsPath()).filename().string();
  FileUtil::removeLeftoverTemporaryFiles(directory(),
                                         [&](const std::string& name) { return name == key || name == items; });
}

std::optional<std::string> SecureStore::passwordForService(const std::string& service, const std::string& account) {
  std::lock_guard lock(gSecureStoreMutex);
  // The first matching item decides: if that match has a missing or non-hex field, the answer is
  // absent and no later item is tried.
  const nlohmann::json items = loadItems();
  for (const auto& item : items) {
    if (!matches(item, service, account)) continue;
    auto field = [&](const char* key) -> std::optional<std::string> {
      auto text = JSON::stringValue(JSON::objectOrNil(item, key));
      return text ? BytesOfHexText(*text) : std::nullopt;
    };
    auto nonce = field("nonce");
    auto cipher = field("ciphertext");
    auto tag = field("tag");
    if (!nonce || !cipher || !tag) return std::nullopt;
    Secret key;
    // The key is loaded with create off and only after a match, so reading never creates a key
    // file.
    if (!loadKey(false, key)) return std::nullopt;
    // The associated data is rebuilt from the requested names, so an item whose service or account
    // was edited in the file fails authentication.
    return decrypt(key, associatedData(service, account), *nonce, *cipher, *tag);
  }
  return std::nullopt;
}

bool SecureStore::setPassword(const std::string& password, const std::string& service, const std::string& account) {
  std::lock_guard lock(gSecureStoreMutex);
  Secret key;
  // The key is obtained before the items are touched, so a key failure leaves the file unchanged.
  if (!loadKey(true, key)) return false;
  std::string nonce, cipher, tag;
  if (!encrypt(key, associatedData(service, account), password, nonce, cipher, tag)) return false;
  nlohmann::json items = nlohmann::json::array();
  // Drops any earlier item for the same pair and then appends, so each pair keeps a single item,
  // now last in the list.
  for (const auto& item : loadItems()) {
    if (!matches(item, service, account)) items.push_back(item);
  }
  items.push_back({{"service", service},
                   {"account", account},
                   {"nonce", HexText(nonce)},
                   {"ciphertext", HexText(cipher)},
                   {"tag", HexText(tag)}});
  return saveItems(items);
}

bool SecureStore::deletePassword(const std::string& service, const std::string& account) {
  std::lock_guard lock(gSecureStoreMutex);
  const nlohmann::json items = loadItems();
  nlohmann::json kept = nlohmann::json::array();
  for (const auto& item : items) {
    if (!matches(item, service, account)) kept.push_back(item);
  }
  // When nothing matched, the file is not rewritten and the answer is true.
  if (kept.size() == items.size()) return true;
  return saveItems(kept);
}
