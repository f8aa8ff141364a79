#pragma once
#include <string>
#include <string_view>

#include "engine/crypto/crypto_result.hpp"

namespace engine {

// AES-256 in CBC mode with PKCS7 padding. key must be 32 bytes and iv 16; other sizes are errors.
CryptoResult aes256CbcEncrypt(std::string_view plaintext, std::string_view key, std::string_view iv);

// Fails on a wrong key or iv size, a ciphertext that is not whole blocks, or bad padding.
CryptoResult aes256CbcDecrypt(std::string_view ciphertext, std::string_view key, std::string_view iv);

}  // namespace engine
