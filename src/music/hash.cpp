/*
 * Computes SHA-256 digests and secure random identifiers with OpenSSL. The hex forms all pass
 * through toHex, which writes two lower-case digits per byte. The piecewise digest keeps its
 * OpenSSL context behind a pointer, and its constructor runs Reset so that the context is ready
 * before the first Add.
 */
#include "music/hash.h"

#include <cstdlib>
#include <vector>

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace vozo {

std::string sha256(std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(data.data(), data.size(), out, &len, EVP_sha256(), nullptr);
  return std::string(reinterpret_cast<const char*>(out), len);
}

struct Sha256::Ctx {
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  ~Ctx() { EVP_MD_CTX_free(md); }
};

Sha256::Sha256() : ctx_(std::make_unique<Ctx>()) { Reset(); }
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::Reset() {
  // Without a working digest no file could be checked at all.
  if (ctx_->md == nullptr || EVP_DigestInit_ex(ctx_->md, EVP_sha256(), nullptr) != 1) std::abort();
}

void Sha256::Add(std::string_view data) { EVP_DigestUpdate(ctx_->md, data.data(), data.size()); }

std::string Sha256::Hex() const {
  // EVP_DigestFinal_ex ends the context it is given, so a copy is finished and Add can go on with
  // the original.
  EVP_MD_CTX* copy = EVP_MD_CTX_new();
  if (copy == nullptr || EVP_MD_CTX_copy_ex(copy, ctx_->md) != 1) std::abort();
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_DigestFinal_ex(copy, out, &len);
  EVP_MD_CTX_free(copy);
  return toHex(std::string_view(reinterpret_cast<const char*>(out), len));
}

std::string toHex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    // The unsigned loop variable keeps the index in range: byte 0xAF gives 10, then 15, so "af".
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

std::string sha256Hex(std::string_view data) { return toHex(sha256(data)); }

// A digest has 64 hex digits, so a larger count yields all 64.
std::string shortId(std::string_view data, size_t digits) { return sha256Hex(data).substr(0, digits); }

std::string randomHex(size_t bytes) {
  std::vector<unsigned char> buf(bytes);
  // Zero bytes gives an empty string without calling the generator.
  if (bytes > 0 && RAND_bytes(buf.data(), static_cast<int>(bytes)) != 1) {
    // Without a working secure generator no identifier is safe to hand out.
    std::abort();
  }
  return toHex(std::string_view(reinterpret_cast<const char*>(buf.data()), buf.size()));
}

}  // namespace vozo
