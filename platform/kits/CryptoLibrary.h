#pragma once

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

// The functions of libcrypto that the program calls (digests of cache names
// and requests, the keychain's cipher, random bytes), loaded with dlopen on
// first use. Linked to the program, the library would be loaded and relocated
// before main in every start; loaded this way it comes during the launch
// screen's pause, with the HTTP library, which needs it too. The header gives
// the declarations, so every pointer has the exact type of the function it
// stands for.
struct CryptoLibrary {
#define ORBENTA_CRYPTO_FUNCTIONS(X)                                                                                   \
  X(EVP_Digest)                                                                                                       \
  X(EVP_md5) X(EVP_sha1) X(EVP_MD_fetch) X(EVP_EncodeBlock) X(RAND_bytes) X(OPENSSL_cleanse) X(OSSL_LIB_CTX_new)      \
      X(OSSL_PROVIDER_load) X(EVP_CIPHER_fetch) X(EVP_aes_256_gcm) X(EVP_CIPHER_CTX_new) X(EVP_CIPHER_CTX_free)       \
          X(EVP_CIPHER_CTX_ctrl) X(EVP_CipherInit_ex) X(EVP_CipherUpdate) X(EVP_CipherFinal_ex) X(EVP_EncryptInit_ex) \
              X(EVP_EncryptUpdate) X(EVP_EncryptFinal_ex) X(EVP_DecryptInit_ex) X(EVP_DecryptUpdate)                  \
                  X(EVP_DecryptFinal_ex)
#define ORBENTA_CRYPTO_MEMBER(name) decltype(&::name) name = nullptr;
  ORBENTA_CRYPTO_FUNCTIONS(ORBENTA_CRYPTO_MEMBER)
#undef ORBENTA_CRYPTO_MEMBER
};

// The loaded library (the first call loads it, once per process; any thread,
// the others wait). The library is part of the program's installation: when it
// or one of its functions is missing, the program says so and ends, as it
// would had the system's loader not found it at start.
const CryptoLibrary& cryptoLibrary();
