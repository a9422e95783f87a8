#include "app/TouchScript.hpp"

#include "chart/ChartFormatError.hpp"
#include "chart/JsonMapper.hpp"

#include <limits>
#include <optional>

namespace tovi {
namespace {

struct Entry {
    std::optional<double> time;
    std::optional<int32_t> slot;
    std::optional<std::string> phase;
    std::optional<float> x;
    std::optional<float> y;
};

struct Script {
    std::optional<std::vector<Entry>> touches;
};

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

template <>
struct Record<Entry> {
    static constexpr auto fields =
        std::tuple{Field{"time", &Entry::time}, Field{"slot", &Entry::slot}, Field{"phase", &Entry::phase},
                   Field{"x", &Entry::x}, Field{"y", &Entry::y}};
};

template <>
struct Record<Script> {
    static constexpr auto fields = std::tuple{Field{"touches", &Script::touches}};
};

} // namespace json

TouchScript TouchScript::Parse(std::string_view text) {
    const Script script = json::ReadDocument<Script>(text);
    if (!script.touches) {
        throw ChartFormatError("touches: missing; expected a list of touch events");
    }
    TouchScript result;
    std::vector<bool> down(kSlots, false);
    // A time before 0 is before the play starts, and applies on the first frame of play.
    double previous = -std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < script.touches->size(); ++i) {
        const Entry& e = (*script.touches)[i];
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
        result.slots_[slot].pending.push_back(result.events_.size());
        result.events_.push_back({*e.time, {static_cast<int>(slot), *phase, *e.x, *e.y}});
    }
    result.frame_.reserve(kSlots);
    return result;
}

const std::vector<ScriptedTouch>& TouchScript::Frame(double now) {
    frame_.clear();
    for (Slot& slot : slots_) {
        if (slot.next < slot.pending.size() && events_[slot.pending[slot.next]].time <= now) {
            slot.last = events_[slot.pending[slot.next]].touch;
            ++slot.next;
            slot.down = slot.last.phase != ScriptPhase::Ended && slot.last.phase != ScriptPhase::Cancelled;
            frame_.push_back(slot.last);
        } else if (slot.down) {
            slot.last.phase = ScriptPhase::Stationary;
            frame_.push_back(slot.last);
        }
    }
    return frame_;
}

} // namespace tovi
