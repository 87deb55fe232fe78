// The digests and ciphers plug-in scripts ask for by name: many music
// services sign their requests with them.
#pragma once

#include <string>
#include <string_view>

#include "music/result.h"

namespace vozo::plugin {

// The MD5 digest of `data` as 32 lower-case hex digits.
std::string md5Hex(std::string_view data);

// `data` padded by PKCS#7 (1 to 16 bytes, always) and encrypted block by
// block with AES in ECB mode under `key` (16, 24 or 32 bytes), as lower-case
// hex. Another key length fails.
Result<std::string> aesEcbEncryptHex(std::string_view key, std::string_view data);

}  // namespace vozo::plugin
