// AES framing, strict Base64 and MD5 digests.
#include "util/SecurityUtils.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovi {
namespace {

// Checks the AES cipher, Base64 decoding and MD5 digests against known vectors, round trips and
// input that must be refused. The text form of the cipher carries its blocks as Base64, so a
// decryption can fail at the decoding, the key length, the block count or the final unpadding, and
// the failing cases here expect a CryptoError for each. Digests are taken both in one call and
// from text fed in pieces, which must agree.
const std::string kKey = "0123456789abcdef0123456789abcdef";

std::vector<uint8_t> Hex(const std::string& text) {
    std::vector<uint8_t> bytes;
    // Testing i + 1 against the size, not i against size() - 1, keeps empty text from wrapping the
    // unsigned size. An odd last digit is dropped: "0a1" gives the single byte 0x0a.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

TEST(SecurityUtils, BlockCipherIsPlainAesInEcbWithPadding) {
    // The AES-128 example block of the standard: the key is used as given, one block per block.
    const std::vector<uint8_t> key = Hex("000102030405060708090a0b0c0d0e0f");
    const std::vector<uint8_t> plain = Hex("00112233445566778899aabbccddeeff");
    const std::vector<uint8_t> cipher = SecurityUtils::AESEncrypt(plain, key);
    // This has to be an ASSERT: it ends the test before begin() + 16 below could run past a
    // shorter result.
    ASSERT_EQ(cipher.size(), 32u) << "a whole padding block follows a full block";
    EXPECT_EQ(std::vector<uint8_t>(cipher.begin(), cipher.begin() + 16),
              Hex("69c4e0d86a7b0430d8cdb78070b4c55a"));
    EXPECT_EQ(SecurityUtils::AESDecrypt(cipher, key), plain);

    // Lengths on both sides of a block boundary. Padding always adds 1 to 16 bytes, so 0 and 15
    // bytes give 16, 16 and 17 give 32, and 100 gives (6 + 1) * 16 = 112.
    for (const size_t length : {0u, 1u, 15u, 16u, 17u, 100u}) {
        const std::vector<uint8_t> data(length, 7);
        for (const size_t keyLength : {16u, 24u, 32u}) {
            const std::vector<uint8_t> k(keyLength, 3);
            const std::vector<uint8_t> encrypted = SecurityUtils::AESEncrypt(data, k);
            EXPECT_EQ(encrypted.size(), (length / 16 + 1) * 16) << length;
            EXPECT_EQ(SecurityUtils::AESDecrypt(encrypted, k), data) << length << " / " << keyLength;
        }
    }
}

TEST(SecurityUtils, TextCipher) {
    const std::string zero = SecurityUtils::AESEncrypt(std::string_view("0"), kKey);
    // One padded block is 16 bytes, which is five groups of three and one byte over: six Base64
    // groups, 24 characters, the last ending in "==".
    EXPECT_EQ(zero.size(), 24u);
    EXPECT_TRUE(zero.ends_with("=="));
    for (const std::string text : {"", "0", "chart text", "\xE8\xB0\xB1\xE9\x9D\xA2 \xF0\x9F\x8E\xB5"}) {
        EXPECT_EQ(SecurityUtils::AESDecrypt(SecurityUtils::AESEncrypt(text, kKey), kKey), text);
    }
    // Same text and key, same ciphertext: there is no initialisation vector.
    EXPECT_EQ(SecurityUtils::AESEncrypt(std::string_view("x"), kKey),
              SecurityUtils::AESEncrypt(std::string_view("x"), kKey));
}

TEST(SecurityUtils, DecryptionFailures) {
    const std::string sealed = SecurityUtils::AESEncrypt(std::string_view("a longer secret text"), kKey);
    // The 20-byte row is valid Base64 and so gets as far as the block check. Empty data is refused
    // too, although 0 is a multiple of 16, because even empty text encrypts to one block. The
    // wrong key is a fixed value since another one could leave well-formed padding by chance.
    const struct {
        const char* name;
        std::string data;
        std::string key;
        std::string message;
    } cases[] = {
        {"wrong key", sealed, "ffffffffffffffffffffffffffffffff", "does not decrypt"},
        {"short key", sealed, "short", "16, 24 or 32 bytes, not 5"},
        {"not base64", "@@@@", kKey, "not Base64"},
        {"not whole blocks", SecurityUtils::ToBase64(std::vector<uint8_t>(20, 1)), kKey,
         "not a whole number of 16-byte"},
        {"empty", "", kKey, "not a whole number of 16-byte"},
    };
    for (const auto& c : cases) {
        try {
            SecurityUtils::AESDecrypt(c.data, c.key);
            // Reached only when nothing was thrown. It does not end the test, so the remaining
            // cases still run.
            ADD_FAILURE() << c.name;
        } catch (const CryptoError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

TEST(SecurityUtils, Base64IsStrict) {
    EXPECT_EQ(SecurityUtils::ToBase64(std::vector<uint8_t>{'f', 'o', 'o', 'b'}), "Zm9vYg==");
    // Padding must complete the last group of four and end the text, and the bits it leaves over
    // must be zero. In "Zg==" the g is 32, binary 100000, with four zero bits spare; the h of
    // "Zh==" is 33 and sets one of them.
    const struct {
        std::string text;
        bool valid;
        // Compared only when valid is true.
        std::string bytes;
    } cases[] = {
        {"", true, ""},
        {"Zg==", true, "f"},
        {"Zm8=", true, "fo"},
        {"Zm9v", true, "foo"},
        {"+/+/", true, "\xFB\xFF\xBF"},
        {"Zm9", false, ""},
        {"Zm9v\n", false, ""},
        {" Zm9v", false, ""},
        {"Zm 9", false, ""},
        {"Zg=a", false, ""},
        {"Z===", false, ""},
        {"====", false, ""},
        {"Zh==", false, ""},
        {"Zm9=", false, ""},
        {"Zm-_", false, ""},
        {"Zg==Zg==", false, ""},
    };
    for (const auto& c : cases) {
        if (c.valid) {
            const std::vector<uint8_t> bytes = SecurityUtils::FromBase64(c.text);
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes) << c.text;
        } else {
            EXPECT_THROW(SecurityUtils::FromBase64(c.text), CryptoError) << c.text;
        }
    }
}

TEST(SecurityUtils, Md5IsLowercaseHex) {
    EXPECT_EQ(SecurityUtils::Md5Sum(std::string_view("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(SecurityUtils::Md5Sum(std::string_view("abc")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(SecurityUtils::Md5Sum(std::vector<uint8_t>{'a', 'b', 'c'}), "900150983cd24fb0d6963f7d28e17f72");
    // Leading zero bytes of the digest keep their "0".
    EXPECT_EQ(SecurityUtils::Md5Sum(std::string_view("363")), "00411460f7c92d2124a67ea0f4cb5f85");
}

TEST(SecurityUtils, Md5InPiecesIsTheWholeTextsDigest) {
    // Finishing without any Add gives the digest of empty text.
    EXPECT_EQ(Md5Digest().Finish(), "d41d8cd98f00b204e9800998ecf8427e");
    const std::string text(100000, 'x');
    Md5Digest digest;
    // 777 is 12 * 64 + 9, so the cuts drift across MD5's 64-byte blocks. The last piece has only
    // 544 bytes, as substr stops at the end of the text.
    for (size_t at = 0; at < text.size(); at += 777) {
        digest.Add(std::string_view(text).substr(at, 777));
    }
    EXPECT_EQ(digest.Finish(), SecurityUtils::Md5Sum(text));
}

} // namespace
} // namespace tovi
