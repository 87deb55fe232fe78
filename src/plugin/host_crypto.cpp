/*
 * Computes MD5 digests and AES-ECB ciphertext with OpenSSL's EVP functions and returns both as hex
 * text. Input is taken as raw bytes, and calls share no state.
 */
#include "plugin/host_crypto.h"

#include <openssl/evp.h>

#include <memory>
#include <vector>

#include "music/format.h"
#include "music/hash.h"

namespace vozo::plugin {

std::string md5Hex(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(data.data(), data.size(), digest, &size, EVP_md5(), nullptr);
  return toHex(std::string_view(reinterpret_cast<const char*>(digest), size));
}

Result<std::string> aesEcbEncryptHex(std::string_view key, std::string_view data) {
  const EVP_CIPHER* cipher = nullptr;
  // OpenSSL is given only a pointer to the key and reads as many bytes as the cipher needs, so the
  // length has to pick the cipher here.
  switch (key.size()) {
    case 16: cipher = EVP_aes_128_ecb(); break;
    case 24: cipher = EVP_aes_192_ecb(); break;
    case 32: cipher = EVP_aes_256_ecb(); break;
    default: return Errorf("invalid AES key size %d", static_cast<int64_t>(key.size()));
  }
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  if (!ctx) return Error::New("AES: out of memory");
  // The cipher's own padding is PKCS#7 and adds a whole block to whole
  // blocks, which is what scripts expect.
  if (EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, reinterpret_cast<const unsigned char*>(key.data()), nullptr) != 1) {
    return Error::New("AES: the cipher refused the key");
  }
  // Padding adds at most one block of 16 bytes. For 20 bytes of data, the update writes 16 and the
  // final call another 16, so 32 of the 36 bytes reserved are used and the result has 64 hex
  // digits.
  std::vector<unsigned char> out(data.size() + 16);
  int written = 0;
  int last = 0;
  if (EVP_EncryptUpdate(ctx.get(), out.data(), &written, reinterpret_cast<const unsigned char*>(data.data()),
                        static_cast<int>(data.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), out.data() + written, &last) != 1) {
    return Error::New("AES: encryption failed");
  }
  return toHex(std::string_view(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(written + last)));
}

}  // namespace vozo::plugin
