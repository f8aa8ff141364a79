/*
 * Encrypts and decrypts byte strings through one OpenSSL EVP routine, with the direction as a
 * flag. Sizes are checked before a context is made, and the result or the first error comes back
 * as a CryptoResult.
 */
#include "engine/crypto/aes_cbc.hpp"

#include <openssl/evp.h>

#include <memory>

namespace engine {
namespace {

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

CryptoResult run(bool encrypt, std::string_view input, std::string_view key, std::string_view iv) {
    if (key.size() != 32) return CryptoResult::failure("aes: the key must be 32 bytes");
    if (iv.size() != 16) return CryptoResult::failure("aes: the iv must be 16 bytes");
    // EVP_CipherUpdate takes its length as an int, so the limit must stay below that range.
    if (input.size() > (1u << 30)) return CryptoResult::failure("aes: input too long");
    if (!encrypt && input.size() % 16 != 0)
        return CryptoResult::failure("aes: ciphertext is not whole blocks");
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return CryptoResult::failure("aes: out of memory");
    auto k = reinterpret_cast<const unsigned char*>(key.data());
    auto v = reinterpret_cast<const unsigned char*>(iv.data());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1) {
        return CryptoResult::failure("aes: cannot start the cipher");
    }
    // Padding adds 1 to 16 bytes, so one spare block is enough: 20 bytes encrypt to 32, and empty
    // input to 16.
    std::string out(input.size() + 16, '\0');
    int n1 = 0;
    int n2 = 0;
    auto o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &n1, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1) {
        return CryptoResult::failure("aes: cipher failed");
    }
    // When decrypting, the last block is held back until here, where its padding is checked and
    // stripped: those 32 bytes give n1 = 16 and n2 = 4.
    if (EVP_CipherFinal_ex(ctx.get(), o + n1, &n2) != 1) {
        return CryptoResult::failure(encrypt ? "aes: cipher failed" : "aes: bad padding");
    }
    out.resize(static_cast<std::size_t>(n1 + n2));
    return CryptoResult::success(std::move(out));
}

}  // namespace

CryptoResult aes256CbcEncrypt(std::string_view plaintext, std::string_view key, std::string_view iv) {
    return run(true, plaintext, key, iv);
}

CryptoResult aes256CbcDecrypt(std::string_view ciphertext, std::string_view key, std::string_view iv) {
    return run(false, ciphertext, key, iv);
}

}  // namespace engine
