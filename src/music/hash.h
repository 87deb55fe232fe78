// Digests and random identifiers.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace vozo {

// Raw 32-byte SHA-256 digest.
std::string sha256(std::string_view data);
// A SHA-256 digest fed piece by piece, for data too large to hold at once.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;

  void Add(std::string_view data);
  // Lower-case hex of the digest of everything added so far; adding may go on.
  std::string Hex() const;
  // Starts over as a fresh digest.
  void Reset();

 private:
  struct Ctx;
  std::unique_ptr<Ctx> ctx_;
};

// Lower-case hex of the SHA-256 digest.
std::string sha256Hex(std::string_view data);
// An identifier: the first `digits` hex digits of the SHA-256 of `data`.
std::string shortId(std::string_view data, size_t digits);
// `bytes` bytes from the secure random generator, as lower-case hex.
std::string randomHex(size_t bytes);
// Lower-case hex of bytes.
std::string toHex(std::string_view bytes);

}  // namespace vozo
