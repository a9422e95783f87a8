// The key of encrypted charts: a 32-character text whose UTF-8 bytes are the AES-256 key. It is
// a setting, read through one function; until a provider is set it is the build's value (the
// TOVI_ENCRYPT_CHART_KEY cache variable).
#pragma once

#include <functional>
#include <string>

namespace tovi {

std::string EncryptChartKey();

// The provider answers every later EncryptChartKey(); an empty one restores the build value.
void SetEncryptChartKeyProvider(std::function<std::string()> provider);

// The value the build was configured with.
std::string BuildEncryptChartKey();

} // namespace tovi
