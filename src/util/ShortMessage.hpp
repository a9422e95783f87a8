// The program's one way of showing a short message to the player (chart errors, a missing music
// file, failed imports). The message always reaches the log; a front end that can show it on
// screen sets the hook.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

namespace tovi::Utils {

using ShortMessageHook = std::function<void(std::string_view message)>;

// Writes the message to the log at information level, then hands it to the hook, if one is set.
void AndroidToastStringShow(std::string_view message);

// Numbers and other values are shown as their text.
template <class T>
requires std::is_arithmetic_v<T>
void AndroidToastStringShow(T value) {
    AndroidToastStringShow(std::string_view(std::to_string(value)));
}

// Replaces the hook (an empty one only logs); returns the previous one.
ShortMessageHook SetShortMessageHook(ShortMessageHook hook);

} // namespace tovi::Utils
