// Digests and random identifiers.
#pragma once

#include <string>
#include <string_view>

namespace vozo {

// Raw 32-byte SHA-256 digest.
std::string sha256(std::string_view data);
// Lower-case hex of the SHA-256 digest.
std::string sha256Hex(std::string_view data);
// An identifier: the first `digits` hex digits of the SHA-256 of `data`.
std::string shortId(std::string_view data, size_t digits);
// `bytes` bytes from the secure random generator, as lower-case hex.
std::string randomHex(size_t bytes);
// Lower-case hex of bytes.
std::string toHex(std::string_view bytes);

}  // namespace vozo
