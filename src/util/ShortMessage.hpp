// The program's one way of showing a short message to the player (chart errors, a missing music
// file, failed imports). The message always reaches the log; a front end that can show it on
// screen sets the hook.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

namespace tovi::Utils {

// A problem (a chart that cannot be read, a failed import) stays up until it has been read; word
// of work going on or done passes quickly.
enum class MessageKind { Problem, Progress };

struct ShortMessage {
    std::string_view text;
    MessageKind kind{MessageKind::Problem};

    // Hooks that want only the text take a string_view.
    operator std::string_view() const { return text; }
};

using ShortMessageHook = std::function<void(const ShortMessage& message)>;

// Writes the message to the log at information level, then hands it to the hook, if one is set.
void AndroidToastStringShow(std::string_view message, MessageKind kind = MessageKind::Problem);

// Numbers and other values are shown as their text.
template <class T>
requires std::is_arithmetic_v<T>
void AndroidToastStringShow(T value) {
    AndroidToastStringShow(std::string_view(std::to_string(value)));
}

// Replaces the hook (an empty one only logs); returns the previous one.
ShortMessageHook SetShortMessageHook(ShortMessageHook hook);

} // namespace tovi::Utils
