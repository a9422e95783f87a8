/*
 * Reads and writes best scores as encrypted text in the settings store. Both directions build the
 * entry's key with LevelScoreKey and use the chart digest as the cipher key, so digest, note count
 * and input must be the same for a score to be found again.
 */
#include "play/ScoreManager.hpp"

#include "engine/prefs/Prefs.hpp"
#include "engine/prefs/PrefsError.hpp"
#include "util/SecurityUtils.hpp"

#include <charconv>

#ifndef TOVI_SCORE_KEY_FACTOR
#error "TOVI_SCORE_KEY_FACTOR must be defined by the build"
#endif

namespace tovi {

// A factor of 0 would give every note count of a chart the same key.
static_assert(TOVI_SCORE_KEY_FACTOR > 0, "the best-score key factor is a positive integer");

int64_t ScoreManager::KeyFactor() {
    return TOVI_SCORE_KEY_FACTOR;
}

std::string ScoreManager::LevelScoreKey(std::string_view md5, int32_t noteCount, PlayInput input) {
    // Widened to 64 bits before multiplying, so a large count does not overflow int32_t.
    const std::string base = std::string(md5) + std::to_string(static_cast<int64_t>(noteCount) * KeyFactor());
    return SecurityUtils::Md5Sum(input == PlayInput::Keyboard ? base + ":keyboard" : base);
}

int32_t ScoreManager::GetLevelScore(std::string_view md5, int32_t noteCount, PlayInput input) {
    const std::string key = LevelScoreKey(md5, noteCount, input);
    if (!Prefs::HasKey(key)) {
        return 0;
    }
    const std::string stored = Prefs::GetString(key);
    std::string text;
    try {
        text = SecurityUtils::AESDecrypt(stored, md5);
    } catch (const CryptoError& e) {
        throw ScoreReadError("the stored best score does not decrypt: " + std::string(e.what()));
    }
    int32_t score = 0;
    const char* end = text.data() + text.size();
    const auto [at, problem] = std::from_chars(text.data(), end, score);
    // The whole text must be a number: "9500x" parses as 9500 but stops before the x, so it is
    // refused, as are empty text and values beyond int32_t.
    if (problem != std::errc() || at != end) {
        throw ScoreReadError("the stored best score is not a number");
    }
    return score;
}

void ScoreManager::SetLevelScore(std::string_view md5, int32_t noteCount, int32_t score, PlayInput input) {
    // Encrypted outside the try, so a CryptoError reaches the caller as it is and nothing is
    // written.
    const std::string value = SecurityUtils::AESEncrypt(std::to_string(score), md5);
    try {
        Prefs::SetString(LevelScoreKey(md5, noteCount, input), value);
    } catch (const PrefsError& e) {
        // Why the store keeps nothing says more to a player than the failed write of a hashed key.
        const std::string& notStored = Prefs::Store().NotStored();
        throw ScoreStoreError(notStored.empty() ? e.what() : notStored);
    }
}

} // namespace tovi
