// AES (ECB, PKCS7) on bytes and on Base64 text, and MD5 digests as 32 lowercase hex digits: the
// framing that encrypted charts and stored best scores rely on, over OpenSSL's EVP interface.
#pragma once

#include "engine/Error.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// OpenSSL's digest state (EVP_MD_CTX).
struct evp_md_ctx_st;

namespace tovi {

// A key of the wrong length, text that is not Base64, or data that does not decrypt.
class CryptoError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "CryptoError"; }
};

class SecurityUtils {
public:
    // The key's length picks AES-128, AES-192 or AES-256 (16, 24 or 32 bytes). Encryption always
    // adds 1 to 16 padding bytes.
    static std::vector<uint8_t> AESEncrypt(std::span<const uint8_t> data, std::span<const uint8_t> key);
    // Raises CryptoError for a bad key length, a length that is not a whole number of blocks, or
    // padding that does not check out (a wrong key, or damaged data).
    static std::vector<uint8_t> AESDecrypt(std::span<const uint8_t> data, std::span<const uint8_t> key);

    // The UTF-8 bytes of the text under the UTF-8 bytes of the key, as standard Base64.
    static std::string AESEncrypt(std::string_view data, std::string_view key);
    // Strict Base64 (any character outside the alphabet, or misplaced padding, is an error), then
    // AES; the plaintext is decoded as UTF-8, invalid sequences becoming U+FFFD.
    static std::string AESDecrypt(std::string_view data, std::string_view key);

    static std::string Md5Sum(std::string_view strToEncrypt);
    static std::string Md5Sum(std::span<const uint8_t> bytesToEncrypt);

    static std::string ToBase64(std::span<const uint8_t> bytes);
    // Raises CryptoError for anything that is not canonical standard Base64 with padding.
    static std::vector<uint8_t> FromBase64(std::string_view text);
};

// Md5Sum of a text handed in pieces: the same digest as of the pieces joined.
class Md5Digest {
public:
    Md5Digest();
    void Add(std::string_view piece);
    // The digest as Md5Sum gives it; the digest is then spent.
    std::string Finish();

private:
    struct Free {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, Free> context_;
};

} // namespace tovi
