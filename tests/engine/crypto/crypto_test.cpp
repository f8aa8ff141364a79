/*
 * Checks AES-256-CBC, MD5 and Base64 against published vectors, then against boundary lengths and
 * malformed input. Encryption and decoding return a result with an ok flag beside the bytes, so
 * bad input is reported through the flag rather than by an exception. Round trips cover data with
 * no published answer, including bytes that are not text.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/crypto/aes_cbc.hpp"
#include "engine/crypto/base64.hpp"
#include "engine/crypto/md5.hpp"

namespace {

std::string unhex(std::string_view h) {
    std::string out;
    // Takes two digits at a time, so "603d" becomes the bytes 0x60 and 0x3d. The i + 1 bound drops
    // an odd last digit instead of reading half a pair.
    for (std::size_t i = 0; i + 1 < h.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16));
    return out;
}

// NIST SP 800-38A, F.2.5 (CBC-AES256.Encrypt).
const std::string kNistKey = unhex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const std::string kNistIv = unhex("000102030405060708090a0b0c0d0e0f");
// Four blocks of 16 bytes, 64 in all.
const std::string kNistPlain = unhex(
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
const std::string kNistCipher = unhex(
    "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
    "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");

}  // namespace

TEST(Aes256Cbc, MatchesTheNistVectorAndAddsAFullPaddingBlock) {
    auto enc = engine::aes256CbcEncrypt(kNistPlain, kNistKey, kNistIv);
    ASSERT_TRUE(enc.ok) << enc.error;
    // The plain text already fills whole blocks, so the padding takes a further block of its own:
    // 64 + 16 = 80. The published vector has no padding, hence the comparison of just the first 64
    // bytes.
    ASSERT_EQ(enc.bytes.size(), 80u);
    EXPECT_EQ(enc.bytes.substr(0, 64), kNistCipher);
    auto dec = engine::aes256CbcDecrypt(enc.bytes, kNistKey, kNistIv);
    ASSERT_TRUE(dec.ok) << dec.error;
    EXPECT_EQ(dec.bytes, kNistPlain);
}

TEST(Aes256Cbc, PaddingLengths) {
    const std::string key(32, 'k');
    const std::string iv(16, '\0');
    // Padding adds 1 to 16 bytes, never none: 15 bytes still fit one block, while 16 need a
    // second. Without that rule the decrypter could not tell padding from data.
    struct Case {
        std::size_t plain, cipher;
    } cases[] = {{0, 16}, {1, 16}, {15, 16}, {16, 32}, {17, 32}};
    for (auto c : cases) {
        std::string p(c.plain, 'x');
        auto enc = engine::aes256CbcEncrypt(p, key, iv);
        ASSERT_TRUE(enc.ok);
        EXPECT_EQ(enc.bytes.size(), c.cipher) << c.plain;
        EXPECT_EQ(engine::aes256CbcDecrypt(enc.bytes, key, iv).bytes, p);
    }
    // The empty text enciphers to one block: 24 characters of Base64.
    EXPECT_EQ(engine::base64Encode(engine::aes256CbcEncrypt("", key, iv).bytes).size(), 24u);
}

TEST(Aes256Cbc, BadInputIsAnError) {
    // The first NIST block alone decrypts to a last byte of 0x2a, which is not a valid pad.
    EXPECT_FALSE(engine::aes256CbcDecrypt(kNistCipher.substr(0, 16), kNistKey, kNistIv).ok);
    // Cipher text must be a whole number of blocks and at least one: 15 bytes and no bytes are
    // both refused.
    EXPECT_FALSE(engine::aes256CbcDecrypt(kNistCipher.substr(0, 15), kNistKey, kNistIv).ok);
    EXPECT_FALSE(engine::aes256CbcDecrypt("", kNistKey, kNistIv).ok);
    // The key must be 32 bytes and the vector 16; shorter ones are an error, not filled up.
    EXPECT_FALSE(engine::aes256CbcEncrypt("x", kNistKey.substr(0, 31), kNistIv).ok);
    EXPECT_FALSE(engine::aes256CbcEncrypt("x", kNistKey, kNistIv.substr(0, 8)).ok);
    // A wrong key garbles the padding of the last block.
    auto enc = engine::aes256CbcEncrypt("hello", kNistKey, kNistIv);
    auto wrong = engine::aes256CbcDecrypt(enc.bytes, std::string(32, 'z'), kNistIv);
    // Either outcome is accepted, because garbled bytes can end in a valid pad by chance. What
    // must not happen is getting the original text back.
    EXPECT_TRUE(!wrong.ok || wrong.bytes != "hello");
}

TEST(Md5, KnownAnswers) {
    struct Case {
        const char* in;
        const char* hex;
    } cases[] = {{"", "d41d8cd98f00b204e9800998ecf8427e"},
                 {"abc", "900150983cd24fb0d6963f7d28e17f72"},
                 {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
                 {"http://cdn.example.com/banner/1.png", nullptr}};
    for (auto c : cases) {
        std::string h = engine::md5Hex(c.in);
        // A row without an expected digest is checked for its form alone: 32 lowercase hex digits.
        if (c.hex) {
            EXPECT_EQ(h, c.hex) << c.in;
        }
        EXPECT_EQ(h.size(), 32u);
        EXPECT_EQ(h.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
}

TEST(Base64, Rfc4648Vectors) {
    struct Case {
        const char* plain;
        const char* text;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
    for (auto c : cases) {
        EXPECT_EQ(engine::base64Encode(c.plain), c.text);
        auto d = engine::base64Decode(c.text);
        ASSERT_TRUE(d.ok) << c.text;
        EXPECT_EQ(d.bytes, c.plain);
    }
    // The explicit length is needed because the first byte is zero, and a plain C string would end
    // there.
    std::string binary("\0\xff\xfe\x80", 4);
    EXPECT_EQ(engine::base64Decode(engine::base64Encode(binary)).bytes, binary);
}

TEST(Base64, NoLineBreaksInLongText) {
    std::string text = engine::base64Encode(std::string(300, 'a'));
    // 300 bytes are 100 groups of three, each giving four characters. MIME-style line breaks would
    // make the text longer.
    EXPECT_EQ(text.size(), 400u);
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

TEST(Base64, BadTextIsAnError) {
    // Decoding is strict: the length must be a multiple of four, padding may stand only at the
    // very end and at most twice, and line breaks, spaces and the URL alphabet's - and _ are
    // refused.
    for (const char* bad :
         {"Zg=", "Z===", "Zm9v\n", "Zm=v", "Zm9v====", "Zg==Zg==", "@@@@", "Zm9", " Zm9v", "Zm9v-_=="}) {
        EXPECT_FALSE(engine::base64Decode(bad).ok) << bad;
    }
}
