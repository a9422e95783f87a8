/*
 * Turns a JSON script into per-slot and per-key queues and replays them a frame at a time. Parse
 * checks every entry in file order against the state the earlier ones left, then files the event's
 * index under its slot or key. Frame and HeldKeys walk those queues with cursors that only
 * advance, taking at most one due event per slot or key in a call. They are therefore meant to be
 * called once a frame, and each returns a reference to a buffer that its next call overwrites.
 */
#include "app/TouchScript.hpp"

#include "chart/ChartFormatError.hpp"
#include "chart/JsonMapper.hpp"

#include <limits>
#include <optional>

namespace tovi {
namespace {

// Fields are optional so that a missing one can be told from a zero and reported with the entry's
// index. Only flick may be left out; it then counts as false.
struct Entry {
    std::optional<double> time;
    std::optional<int32_t> slot;
    std::optional<std::string> phase;
    std::optional<float> x;
    std::optional<float> y;
    std::optional<bool> flick;
};

struct KeyEntry {
    std::optional<double> time;
    std::optional<std::string> key;
    std::optional<std::string> action;
};

struct Script {
    std::optional<std::vector<Entry>> touches;
    std::optional<std::vector<KeyEntry>> keys;
};

enum class KeyAction { Down, Up, Repeat };

std::optional<KeyAction> ActionNamed(std::string_view name) {
    if (name == "down") {
        return KeyAction::Down;
    }
    if (name == "up") {
        return KeyAction::Up;
    }
    if (name == "repeat") {
        return KeyAction::Repeat;
    }
    return std::nullopt;
}

// A letter (either case), a digit or "Space".
std::optional<KeyCode> KeyNamed(std::string_view name) {
    if (name == "Space") {
        return KeyCode::Space;
    }
    if (name.size() != 1) {
        return std::nullopt;
    }
    const char c = name.front();
    if (c >= 'A' && c <= 'Z') {
        // Relies on the letters' codes being consecutive: "C" and "c" both give KeyCode::A + 2.
        // The digits below need the same of Alpha0 onwards.
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - 'A'));
    }
    if (c >= 'a' && c <= 'z') {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - 'a'));
    }
    if (c >= '0' && c <= '9') {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (c - '0'));
    }
    return std::nullopt;
}

std::optional<ScriptPhase> PhaseNamed(std::string_view name) {
    static constexpr std::pair<std::string_view, ScriptPhase> kNames[] = {
        {"began", ScriptPhase::Began},           {"moved", ScriptPhase::Moved},
        {"stationary", ScriptPhase::Stationary}, {"ended", ScriptPhase::Ended},
        {"cancelled", ScriptPhase::Cancelled},
    };
    for (const auto& [text, phase] : kNames) {
        if (name == text) {
            return phase;
        }
    }
    return std::nullopt;
}

} // namespace

namespace json {

// These specialisations need the complete entry types and must come before Parse instantiates
// ReadDocument<Script>, which is why the unnamed namespace is closed here and opened again
// afterwards.
template <>
struct Record<Entry> {
    static constexpr auto fields =
        std::tuple{Field{"time", &Entry::time}, Field{"slot", &Entry::slot}, Field{"phase", &Entry::phase},
                   Field{"x", &Entry::x},       Field{"y", &Entry::y},       Field{"flick", &Entry::flick}};
};

template <>
struct Record<KeyEntry> {
    static constexpr auto fields = std::tuple{Field{"time", &KeyEntry::time}, Field{"key", &KeyEntry::key},
                                              Field{"action", &KeyEntry::action}};
};

template <>
struct Record<Script> {
    static constexpr auto fields =
        std::tuple{Field{"touches", &Script::touches}, Field{"keys", &Script::keys}};
};

} // namespace json

namespace {

std::vector<KeyScriptEvent> ReadKeys(const std::vector<KeyEntry>& entries) {
    std::vector<KeyScriptEvent> events;
    // Minus infinity lets the first entry have any time, even a negative one. Equal times are
    // accepted later on, since only a strictly earlier one is refused.
    double previous = -std::numeric_limits<double>::infinity();
    std::vector<bool> down(static_cast<size_t>(KeyCode::Count), false);
    for (size_t i = 0; i < entries.size(); ++i) {
        const KeyEntry& e = entries[i];
        const std::string where = "keys[" + std::to_string(i) + "]";
        // Always throws, so the code after a failed check can dereference the optionals it tested.
        auto fail = [&](const std::string& problem) -> void { throw ChartFormatError(where + problem); };
        if (!e.time || !e.key || !e.action) {
            fail(": needs time, key and action");
        }
        if (*e.time < previous) {
            fail(".time: earlier than the entry before it");
        }
        const auto key = KeyNamed(*e.key);
        if (!key) {
            fail(".key: \"" + *e.key + "\" is not a letter, a digit or Space");
        }
        const auto action = ActionNamed(*e.action);
        if (!action) {
            fail(".action: \"" + *e.action + "\" is not down, up or repeat");
        }
        // The key's code serves directly as an index, here and in keys_, both of which have
        // KeyCode::Count elements.
        const auto k = static_cast<size_t>(*key);
        const bool wasDown = down[k];
        if (*action == KeyAction::Down && wasDown) {
            fail(".action: " + *e.key + " is already down");
        }
        if (*action != KeyAction::Down && !wasDown) {
            fail(".action: " + *e.key + " is not down");
        }
        // Set before repeats are skipped, so a repeat still counts for the order: a repeat at 3.0
        // followed by an up at 2.5 is refused.
        previous = *e.time;
        if (*action == KeyAction::Repeat) {
            continue;
        }
        down[k] = *action == KeyAction::Down;
        events.push_back({*e.time, *key, down[k]});
    }
    return events;
}

} // namespace

TouchScript TouchScript::Parse(std::string_view text) {
    const Script script = json::ReadDocument<Script>(text);
    // An empty list counts as present: {"touches": []} is a valid script with no events, while {}
    // is refused.
    if (!script.touches && !script.keys) {
        throw ChartFormatError("touches: missing; expected a list of touch events");
    }
    TouchScript result;
    // Keys are read first, so a script with mistakes in both lists reports the one in keys.
    result.keyEvents_ = ReadKeys(script.keys ? *script.keys : std::vector<KeyEntry>{});
    for (size_t i = 0; i < result.keyEvents_.size(); ++i) {
        result.keys_[static_cast<size_t>(result.keyEvents_[i].key)].pending.push_back(i);
    }
    std::vector<bool> down(kSlots, false);
    // A time before 0 is before the play starts, and applies on the first frame of play.
    double previous = -std::numeric_limits<double>::infinity();
    const std::vector<Entry> none;
    const std::vector<Entry>& touches = script.touches ? *script.touches : none;
    for (size_t i = 0; i < touches.size(); ++i) {
        const Entry& e = touches[i];
        const std::string where = "touches[" + std::to_string(i) + "]";
        auto fail = [&](const std::string& problem) -> void { throw ChartFormatError(where + problem); };
        if (!e.time || !e.slot || !e.phase || !e.x || !e.y) {
            fail(": needs time, slot, phase, x and y");
        }
        if (*e.time < previous) {
            fail(".time: earlier than the entry before it");
        }
        // Checked while the number is still signed, because below it becomes an unsigned index
        // into down and slots_.
        if (*e.slot < 0 || *e.slot >= kSlots) {
            fail(".slot: must be 0 to 9");
        }
        const auto phase = PhaseNamed(*e.phase);
        if (!phase) {
            fail(".phase: \"" + *e.phase + "\" is not began, moved, stationary, ended or cancelled");
        }
        const auto slot = static_cast<size_t>(*e.slot);
        if (*phase == ScriptPhase::Began) {
            if (down[slot]) {
                fail(".phase: slot " + std::to_string(slot) + " is already down");
            }
            down[slot] = true;
        } else {
            if (!down[slot]) {
                fail(".phase: slot " + std::to_string(slot) + " is not down");
            }
            if (*phase == ScriptPhase::Ended || *phase == ScriptPhase::Cancelled) {
                down[slot] = false;
            }
        }
        previous = *e.time;
        // The size before the push_back below is the index this event will get. If the flick check
        // throws in between, the half-built result is discarded with it.
        result.slots_[slot].pending.push_back(result.events_.size());
        if (e.flick.value_or(false) && *phase != ScriptPhase::Began) {
            fail(".flick: only a touch that begins can be a flick");
        }
        result.events_.push_back(
            {*e.time, {static_cast<int>(slot), *phase, *e.x, *e.y, e.flick.value_or(false)}});
    }
    // A frame holds at most one touch per slot and one entry per key, so neither buffer has to
    // grow during play.
    result.frame_.reserve(kSlots);
    result.held_.reserve(result.keys_.size());
    return result;
}

const std::vector<KeyCode>& TouchScript::HeldKeys(double now) {
    held_.clear();
    for (size_t k = 0; k < keys_.size(); ++k) {
        Key& key = keys_[k];
        // One event a frame, so a key let go at once is still held in the frame it went down.
        if (key.next < key.pending.size() && keyEvents_[key.pending[key.next]].time <= now) {
            key.down = keyEvents_[key.pending[key.next]].down;
            ++key.next;
        }
        // Held keys come out in the order of their codes, not in the order they were pressed.
        if (key.down) {
            held_.push_back(static_cast<KeyCode>(k));
        }
    }
    return held_;
}

const std::vector<ScriptedTouch>& TouchScript::Frame(double now) {
    frame_.clear();
    for (Slot& slot : slots_) {
        // A late event waits its turn. With began at 1.00 and ended at 1.01, a first frame at 1.02
        // reports began, the next frame ended, and the one after that nothing.
        if (slot.next < slot.pending.size() && events_[slot.pending[slot.next]].time <= now) {
            slot.last = events_[slot.pending[slot.next]].touch;
            ++slot.next;
            // An ended or cancelled touch is still reported in this frame; clearing down keeps it
            // out of the following ones.
            slot.down = slot.last.phase != ScriptPhase::Ended && slot.last.phase != ScriptPhase::Cancelled;
            frame_.push_back(slot.last);
        } else if (slot.down) {
            // Only the phase changes, so the touch stays at the position of its last event.
            slot.last.phase = ScriptPhase::Stationary;
            frame_.push_back(slot.last);
        }
    }
    return frame_;
}

} // namespace tovi
