/*
 * Turns a JSON script of touches and key presses into input events and hands them out as the
 * play's clock moves on. Parse checks both lists, refusing a bad entry with a ChartFormatError
 * that names it, and MakePlayEvents merges them into one list in order of time. Due then walks
 * that list once, keeping its place in next_ and the keys now down in held_. The later steps make
 * no checks of their own: they rely on the order of times and the pairing of presses and releases
 * that parsing has established.
 */
#include "app/TouchScript.hpp"

#include "chart/ChartFormatError.hpp"
#include "chart/JsonMapper.hpp"

#include <limits>
#include <optional>

namespace tovi {
namespace {

// Every field is optional so that a missing one can be told from a zero. Parse insists on the
// first five and takes a missing flick or held as false.
struct Entry {
    std::optional<double> time;
    std::optional<int32_t> slot;
    std::optional<std::string> phase;
    std::optional<float> x;
    std::optional<float> y;
    std::optional<bool> flick;
    std::optional<bool> held;
};

struct KeyEntry {
    std::optional<double> time;
    std::optional<std::string> key;
    std::optional<std::string> action;
};

// Either list may be left out, but not both.
struct Script {
    std::optional<std::vector<Entry>> touches;
    std::optional<std::vector<KeyEntry>> keys;
};

// Repeat is accepted and checked like the others but makes no event, so a recording with key
// repeats can be read as it is.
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
        // Counts on the letters having consecutive key codes: 'C' and 'c' both give A + 2.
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

// These tables tie the JSON names to the members. They must stand in namespace json and before
// Parse, whose ReadDocument<Script> uses them, which is why the unnamed namespace is closed here
// and opened again below.
template <>
struct Record<Entry> {
    static constexpr auto fields =
        std::tuple{Field{"time", &Entry::time}, Field{"slot", &Entry::slot}, Field{"phase", &Entry::phase},
                   Field{"x", &Entry::x},       Field{"y", &Entry::y},       Field{"flick", &Entry::flick},
                   Field{"held", &Entry::held}};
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

// Each key must go down before it repeats or comes up, and come up before it goes down again. A
// key may still be down when the list ends.
std::vector<KeyScriptEvent> ReadKeys(const std::vector<KeyEntry>& entries) {
    std::vector<KeyScriptEvent> events;
    // Lower than any time, so the first entry may lie before 0.
    double previous = -std::numeric_limits<double>::infinity();
    std::vector<bool> down(static_cast<size_t>(KeyCode::Count), false);
    for (size_t i = 0; i < entries.size(); ++i) {
        const KeyEntry& e = entries[i];
        const std::string where = "keys[" + std::to_string(i) + "]";
        // Always throws, which is what allows the lines after each check to read the optional
        // values without testing them again.
        auto fail = [&](const std::string& problem) -> void { throw ChartFormatError(where + problem); };
        if (!e.time || !e.key || !e.action) {
            fail(": needs time, key and action");
        }
        // Equal times are allowed and keep the order of the list.
        if (*e.time < previous) {
            fail(".time: earlier than the entry before it");
        }
        const auto key = TouchScript::KeyOfName(*e.key);
        if (!key) {
            fail(".key: \"" + *e.key + "\" is not a letter, a digit or Space");
        }
        const auto action = ActionNamed(*e.action);
        if (!action) {
            fail(".action: \"" + *e.action + "\" is not down, up or repeat");
        }
        const auto k = static_cast<size_t>(*key);
        const bool wasDown = down[k];
        if (*action == KeyAction::Down && wasDown) {
            fail(".action: " + *e.key + " is already down");
        }
        if (*action != KeyAction::Down && !wasDown) {
            fail(".action: " + *e.key + " is not down");
        }
        // Set before repeats are skipped, so they count for the order too: after a down at 1.0 and
        // a repeat at 1.5, an up at 1.2 is refused.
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

// The keys are checked first, so a script with mistakes in both lists reports the one in the keys.
// A list that is present but empty is accepted and gives no events.
TouchScript TouchScript::Parse(std::string_view text) {
    const Script script = json::ReadDocument<Script>(text);
    if (!script.touches && !script.keys) {
        throw ChartFormatError("touches: missing; expected a list of touch events");
    }
    TouchScript result;
    result.keyEvents_ = ReadKeys(script.keys ? *script.keys : std::vector<KeyEntry>{});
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
        if (*e.slot < 0 || *e.slot >= kSlots) {
            fail(".slot: must be 0 to 9");
        }
        const auto phase = PhaseNamed(*e.phase);
        if (!phase) {
            fail(".phase: \"" + *e.phase + "\" is not began, moved, stationary, ended or cancelled");
        }
        // The range check above keeps this index within down.
        const auto slot = static_cast<size_t>(*e.slot);
        // A slot follows the same rule as a key: began, moved, ended, began is accepted, while a
        // moved after the ended is refused. Ended and cancelled both free the slot for another
        // touch.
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
        // Only a true value is refused here; "flick": false may stand on any phase.
        if (e.flick.value_or(false) && *phase != ScriptPhase::Began) {
            fail(".flick: only a touch that begins can be a flick");
        }
        if (e.held.value_or(false) && *phase != ScriptPhase::Began) {
            fail(".held: only a touch that begins can be held already");
        }
        result.events_.push_back(
            {*e.time,
             {static_cast<int>(slot), *phase, *e.x, *e.y, e.flick.value_or(false), e.held.value_or(false)}});
    }
    // Needs both lists complete, as it merges them.
    result.MakePlayEvents();
    // Due keeps each key in held_ at most once, so this is room enough for all of them and the
    // list need not grow during play.
    result.held_.reserve(static_cast<size_t>(KeyCode::Count));
    return result;
}

// Merges two lists that are each in order of time, a touch going before a key of the same time.
// Touches at 1.0 and 2.0 with keys at 1.0 and 1.5 come out as touch 1.0, key 1.0, key 1.5, touch
// 2.0.
void TouchScript::MakePlayEvents() {
    playEvents_.clear();
    playEvents_.reserve(events_.size() + keyEvents_.size());
    // The last place of each slot. Parsing makes a slot's first event a began, so the place is set
    // before a stationary event compares with it.
    std::vector<Vector2> last(kSlots);
    size_t k = 0;
    auto addKeysUpTo = [&](double time, bool inclusive) {
        while (k < keyEvents_.size() &&
               (inclusive ? keyEvents_[k].time <= time : keyEvents_[k].time < time)) {
            PlayInputEvent key;
            key.source = PlayInputEvent::Source::Key;
            key.phase = keyEvents_[k].down ? TouchPhase::Began : TouchPhase::Ended;
            // The id is a key code here and a slot number for touches, so it means something only
            // together with source. Due turns it back into a KeyCode.
            key.id = static_cast<int>(keyEvents_[k].key);
            key.time = keyEvents_[k].time;
            playEvents_.push_back(key);
            ++k;
        }
    };
    for (const TouchScriptEvent& e : events_) {
        addKeysUpTo(e.time, false);
        const ScriptedTouch& t = e.touch;
        const Vector2 place{t.x, t.y};
        PlayInputEvent touch;
        touch.id = t.slot;
        touch.time = e.time;
        touch.world = {t.x, t.y, 0};
        touch.pixel = place;
        switch (t.phase) {
        case ScriptPhase::Began:
            // A touch that was already held enters as a move, so that it does not count as a new
            // press.
            touch.phase = t.held ? TouchPhase::Moved : TouchPhase::Began;
            touch.pressFlick = t.flick;
            break;
        case ScriptPhase::Moved:
            touch.phase = TouchPhase::Moved;
            break;
        case ScriptPhase::Stationary:
            // Resting in place tells nothing new, so the event is dropped and the loop goes on to
            // the next touch. After a began at (1, 2), a stationary at (1, 2) vanishes, while one
            // at (1, 3) is kept and becomes the slot's last place.
            if (last[static_cast<size_t>(t.slot)] == place) {
                continue;
            }
            touch.phase = TouchPhase::Stationary;
            break;
        case ScriptPhase::Ended:
            touch.phase = TouchPhase::Ended;
            break;
        case ScriptPhase::Cancelled:
            touch.phase = TouchPhase::Canceled;
            break;
        }
        last[static_cast<size_t>(t.slot)] = place;
        playEvents_.push_back(touch);
    }
    // Adds the keys that come after the last touch, or all of them when there are no touches.
    addKeysUpTo(std::numeric_limits<double>::infinity(), true);
}

std::optional<KeyCode> TouchScript::KeyOfName(std::string_view name) {
    return KeyNamed(name);
}

// The reverse of KeyOfName, except that letters come back as capitals: "q" is read as the key Q
// and named "Q". A key that a script cannot name gives an empty text. The views point into
// constant text, so they stay valid.
std::string_view TouchScript::KeyName(KeyCode key) {
    static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static constexpr std::string_view kDigits = "0123456789";
    const int k = static_cast<int>(key);
    if (key == KeyCode::Space) {
        return "Space";
    }
    if (key >= KeyCode::A && key <= KeyCode::Z) {
        return kLetters.substr(static_cast<size_t>(k - static_cast<int>(KeyCode::A)), 1);
    }
    if (key >= KeyCode::Alpha0 && key <= KeyCode::Alpha9) {
        return kDigits.substr(static_cast<size_t>(k - static_cast<int>(KeyCode::Alpha0)), 1);
    }
    return {};
}

// Gives the events up to and including now that were not given before. With events at -1, 0.5 and
// 2, Due(0.5) gives the first two and a second Due(0.5) gives none. There is no way back: an
// earlier now gives an empty span. The span looks into playEvents_, so it holds only as long as
// that list is unchanged.
std::span<const PlayInputEvent> TouchScript::Due(double now) {
    const size_t from = next_;
    while (next_ < playEvents_.size() && playEvents_[next_].time <= now) {
        const PlayInputEvent& e = playEvents_[next_];
        if (e.source == PlayInputEvent::Source::Key) {
            const auto key = static_cast<KeyCode>(e.id);
            // Done for presses as well as releases, so a key is never listed twice; a press then
            // puts it last, which keeps held_ in the order of pressing.
            std::erase(held_, key);
            if (e.phase == TouchPhase::Began) {
                held_.push_back(key);
            }
        }
        ++next_;
    }
    return std::span(playEvents_).subspan(from, next_ - from);
}

} // namespace tovi
