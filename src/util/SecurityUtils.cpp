/*
 * Wraps OpenSSL's EVP functions for AES, MD5 and Base64 and turns their failures into CryptoError.
 * Both directions of AES run through RunCipher; the text overloads add Base64 around it, encoding
 * after encryption and decoding before decryption. MD5 comes as a single call or, through
 * Md5Digest, in pieces, and both end in the same hex text. FromBase64 checks its input strictly
 * before OpenSSL sees it.
 */
#include "util/SecurityUtils.hpp"

#include "util/Utf8Text.hpp"

#include <array>
#include <memory>
#include <openssl/evp.h>

namespace tovi {
namespace {

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// 32 lowercase hex digits.
std::string DigestText(const std::array<unsigned char, EVP_MAX_MD_SIZE>& digest, unsigned int length) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(32);
    for (unsigned int i = 0; i < length; ++i) {
        // The high half of each byte comes first: 0xA7 becomes "a7".
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 0x0F];
    }
    return text;
}

// The key's length alone selects the AES variant. ECB mode uses no initialisation vector, which is
// why RunCipher passes nullptr for it.
const EVP_CIPHER* CipherFor(size_t keyLength) {
    switch (keyLength) {
    case 16:
        return EVP_aes_128_ecb();
    case 24:
        return EVP_aes_192_ecb();
    case 32:
        return EVP_aes_256_ecb();
    default:
        throw CryptoError("an AES key has 16, 24 or 32 bytes, not " + std::to_string(keyLength));
    }
}

std::vector<uint8_t> RunCipher(std::span<const uint8_t> data, std::span<const uint8_t> key, bool encrypt) {
    const EVP_CIPHER* cipher = CipherFor(key.size());
    // EVP takes lengths as int; the margin of 32 leaves room for the padding within that range.
    if (data.size() > static_cast<size_t>(INT32_MAX) - 32) {
        throw CryptoError("the data is too large to encrypt");
    }
    // Padding makes even empty data one block long when encrypted, so an empty input cannot be a
    // result of encryption and is refused. Encrypting empty data is allowed and gives 16 bytes.
    if (!encrypt && (data.empty() || data.size() % 16 != 0)) {
        throw CryptoError("the encrypted data is " + std::to_string(data.size()) +
                          " bytes, not a whole number of 16-byte blocks");
    }
    const std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    if (!context ||
        EVP_CipherInit_ex(context.get(), cipher, nullptr, key.data(), nullptr, encrypt ? 1 : 0) != 1) {
        throw CryptoError("the cipher cannot be set up");
    }
    // Padding adds 1 to 16 bytes, so one spare block is enough in both directions.
    std::vector<uint8_t> out(data.size() + 16);
    int written = 0;
    if (EVP_CipherUpdate(context.get(), out.data(), &written, data.data(), static_cast<int>(data.size())) !=
        1) {
        throw CryptoError("the data cannot be processed");
    }
    int last = 0;
    // Completes the last block. Encrypting 20 bytes, the update writes 16 and this call 16 more,
    // padding included; decrypting those 32, the update writes 16 and this call the remaining 4
    // once the padding has been checked and taken off.
    if (EVP_CipherFinal_ex(context.get(), out.data() + written, &last) != 1) {
        throw CryptoError("the data does not decrypt under this key (the padding does not check out)");
    }
    out.resize(static_cast<size_t>(written) + static_cast<size_t>(last));
    return out;
}

// A view and not a copy: the text must outlive the span.
std::span<const uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The alphabet's order gives the value: 'A' is 0, 'a' is 26, '0' is 52. Anything else, '='
// included, gives -1.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

} // namespace

std::vector<uint8_t> SecurityUtils::AESEncrypt(std::span<const uint8_t> data, std::span<const uint8_t> key) {
    return RunCipher(data, key, true);
}

std::vector<uint8_t> SecurityUtils::AESDecrypt(std::span<const uint8_t> data, std::span<const uint8_t> key) {
    return RunCipher(data, key, false);
}

std::string SecurityUtils::AESEncrypt(std::string_view data, std::string_view key) {
    // The text grows twice: 20 bytes become 32 through padding and then 44 Base64 characters.
    return ToBase64(AESEncrypt(Bytes(data), Bytes(key)));
}

std::string SecurityUtils::AESDecrypt(std::string_view data, std::string_view key) {
    // The key is checked first so that a bad key is reported as such, whatever the data.
    CipherFor(key.size());
    const std::vector<uint8_t> plain = AESDecrypt(FromBase64(data), Bytes(key));
    // Bytes that are not valid UTF-8 are replaced, so this overload suits text; the span overload
    // returns the decrypted bytes unchanged.
    return ReplaceInvalidUtf8(std::string(plain.begin(), plain.end()));
}

std::string SecurityUtils::Md5Sum(std::string_view strToEncrypt) {
    return Md5Sum(Bytes(strToEncrypt));
}

std::string SecurityUtils::Md5Sum(std::span<const uint8_t> bytesToEncrypt) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // The buffer has room for the longest digest OpenSSL knows, so the length is checked to be
    // MD5's 16 bytes before it is turned into text.
    if (EVP_Digest(bytesToEncrypt.data(), bytesToEncrypt.size(), digest.data(), &length, EVP_md5(),
                   nullptr) != 1 ||
        length != 16) {
        throw CryptoError("the MD5 digest cannot be computed");
    }
    return DigestText(digest, length);
}

void Md5Digest::Free::operator()(evp_md_ctx_st* context) const {
    EVP_MD_CTX_free(context);
}

Md5Digest::Md5Digest() : context_(EVP_MD_CTX_new()) {
    if (!context_ || EVP_DigestInit_ex(context_.get(), EVP_md5(), nullptr) != 1) {
        throw CryptoError("the MD5 digest cannot be computed");
    }
}

// Pieces are hashed in the order they are added, and where they are split makes no difference:
// "ab" then "c" gives the digest of "abc".
void Md5Digest::Add(std::string_view piece) {
    if (EVP_DigestUpdate(context_.get(), piece.data(), piece.size()) != 1) {
        throw CryptoError("the MD5 digest cannot be computed");
    }
}

// Ends the digest: the context is not set up again afterwards, so an object serves for one digest
// and Add must not follow.
std::string Md5Digest::Finish() {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context_.get(), digest.data(), &length) != 1 || length != 16) {
        throw CryptoError("the MD5 digest cannot be computed");
    }
    return DigestText(digest, length);
}

std::string SecurityUtils::ToBase64(std::span<const uint8_t> bytes) {
    // Each started group of 3 bytes takes 4 characters: 3 bytes give 4, 4 bytes give 8.
    // EVP_EncodeBlock also writes a closing NUL, which falls on the string's own terminator.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    if (bytes.empty()) {
        return text;
    }
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                        static_cast<int>(bytes.size()));
    text.resize(static_cast<size_t>(written));
    return text;
}

std::vector<uint8_t> SecurityUtils::FromBase64(std::string_view text) {
    if (text.size() % 4 != 0) {
        throw CryptoError("not Base64: the length " + std::to_string(text.size()) +
                          " is not a multiple of 4");
    }
    size_t padding = 0;
    if (!text.empty() && text.back() == '=') {
        // The length is a multiple of 4 and not 0 here, so there are at least two characters to
        // look at.
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    }
    // Needed because EVP_DecodeBlock itself tolerates white space around the text. Since only the
    // final one or two characters count as padding, an '=' further forward is refused here too.
    for (size_t i = 0; i < text.size() - padding; ++i) {
        if (Base64Value(text[i]) < 0) {
            throw CryptoError("not Base64: character " + std::to_string(i) + " is not in the alphabet");
        }
    }
    if (padding > 0) {
        // The bits that the padding leaves over must be zero, so every byte string has one text.
        const int lastValue = Base64Value(text[text.size() - padding - 1]);
        // With two '=' the last character carries 4 unused bits, with one it carries 2. "QQ=="
        // passes, since Q is 16 and 16 & 0x0F is 0; "QR==" is refused, since R is 17 and leaves 1.
        if ((padding == 2 && (lastValue & 0x0F) != 0) || (padding == 1 && (lastValue & 0x03) != 0)) {
            throw CryptoError("not Base64: the last character before the padding has bits left over");
        }
    }
    std::vector<uint8_t> bytes(text.size() / 4 * 3);
    if (text.empty()) {
        return bytes;
    }
    const int written = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<int>(text.size()));
    if (written < 0 || static_cast<size_t>(written) != bytes.size()) {
        throw CryptoError("not Base64");
    }
    // EVP_DecodeBlock decodes padding as zero bytes and counts them: "QQ==" comes back as 3 bytes,
    // of which the last 2 are cut off here.
    bytes.resize(bytes.size() - padding);
    return bytes;
}

} // namespace tovi
