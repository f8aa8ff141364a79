#pragma once
#include <string>
#include <string_view>

#include "engine/crypto/crypto_result.hpp"

namespace engine {

// Standard alphabet, "=" padding, no line breaks. Inputs over 512 MiB give the empty text.
std::string base64Encode(std::string_view bytes);

// Strict: anything but the standard alphabet with correct padding (no whitespace) is an error.
CryptoResult base64Decode(std::string_view text);

}  // namespace engine
