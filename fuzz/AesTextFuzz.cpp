// Any text given to the AES text decryption ends in a text or a CryptoError; Base64 that decodes
// is the one canonical text of its bytes.
#include "util/SecurityUtils.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        tovi::SecurityUtils::AESDecrypt(text, "0123456789abcdef0123456789abcdef");
    } catch (const tovi::CryptoError&) {
    }
    try {
        const std::vector<uint8_t> bytes = tovi::SecurityUtils::FromBase64(text);
        if (tovi::SecurityUtils::ToBase64(bytes) != text) {
            std::abort();
        }
    } catch (const tovi::CryptoError&) {
    }
    return 0;
}
