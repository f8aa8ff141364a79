/*
 * Hashes the bytes with one OpenSSL EVP call, then writes each digest byte as two hex digits, high
 * half first, so 0x0A becomes "0a".
 */
#include "engine/crypto/md5.hpp"

#include <openssl/evp.h>

namespace engine {

std::string md5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(len * 2);
    for (unsigned int i = 0; i < len; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

}  // namespace engine
