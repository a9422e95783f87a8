/*
 * Writes a play as JSON text and reads such text back, checked. FormatReplay puts out the header,
 * the touches and the keys. ReadReplay goes over the same text twice: the Record tables map the
 * header into entries of optionals, which are checked and copied into a ReplayHeader, and then
 * TouchScript::Parse takes the script. The table kResultFields is shared by writing, reading and
 * CompareReplayResult, so the three agree on which result fields count and in what order.
 */
#include "app/Replay.hpp"

#include "chart/ChartFormatError.hpp"
#include "chart/JsonMapper.hpp"
#include "chart/JsonWriter.hpp"
#include "engine/Error.hpp"
#include "engine/Files.hpp"
#include "play/ReplayRecorder.hpp"

#include <optional>

namespace tovi {
namespace {

// Far more than hours of touches take.
constexpr uintmax_t kMaxReplayBytes = uintmax_t{256} << 20;

// The result as the file gives it. ReadReplay takes a missing count as 0 and does not refuse the
// file for it.
struct ResultEntry {
    std::optional<int32_t> score, perfect, good, bad, miss, early, late, maxCombo;
};

// Only the end may be left out, for a section without one; ReadReplay demands from and speed.
struct PracticeEntry {
    std::optional<double> from;
    std::optional<double> to;
    std::optional<double> speed;
};

// Everything is optional here so that ReadReplay can tell a missing field from a zero and name it.
// It demands format, chartMd5, musicOffset, noteSize, hyper and fps; the others have fallbacks.
struct HeaderEntry {
    std::optional<int32_t> format;
    std::optional<std::string> version;
    std::optional<std::string> chartMd5;
    std::optional<float> musicOffset;
    std::optional<float> noteSize;
    std::optional<float> speed;
    std::optional<bool> hyper;
    std::optional<int32_t> fps;
    std::optional<bool> keyboard;
    std::optional<ResultEntry> result;
    std::optional<PracticeEntry> practice;
};

// The outermost object, of which only the header is mapped here; the touches and keys are left to
// TouchScript::Parse.
struct ReplayDocument {
    std::optional<HeaderEntry> replay;
};

// The file spells "cancelled" with two l's, unlike the enumerator. The last return covers a value
// outside the enum.
const char* PhaseName(TouchPhase phase) {
    switch (phase) {
    case TouchPhase::Began:
        return "began";
    case TouchPhase::Moved:
        return "moved";
    case TouchPhase::Stationary:
        return "stationary";
    case TouchPhase::Ended:
        return "ended";
    case TouchPhase::Canceled:
        return "cancelled";
    }
    return "cancelled";
}

// The result fields a playback reproduces, in the file's order.
std::array<std::pair<const char*, int32_t PlayResult::*>, 8> kResultFields{{
    {"score", &PlayResult::score},
    {"perfect", &PlayResult::perfect},
    {"good", &PlayResult::good},
    {"bad", &PlayResult::bad},
    {"miss", &PlayResult::miss},
    {"early", &PlayResult::early},
    {"late", &PlayResult::late},
    {"maxCombo", &PlayResult::maxCombo},
}};

} // namespace

namespace json {

// The Record tables pair each JSON key with the member it fills. They have to stand before
// ReadReplay, whose call of ReadDocument makes use of them.
template <>
struct Record<ResultEntry> {
    static constexpr auto fields =
        std::tuple{Field{"score", &ResultEntry::score}, Field{"perfect", &ResultEntry::perfect},
                   Field{"good", &ResultEntry::good},   Field{"bad", &ResultEntry::bad},
                   Field{"miss", &ResultEntry::miss},   Field{"early", &ResultEntry::early},
                   Field{"late", &ResultEntry::late},   Field{"maxCombo", &ResultEntry::maxCombo}};
};

template <>
struct Record<PracticeEntry> {
    static constexpr auto fields =
        std::tuple{Field{"from", &PracticeEntry::from}, Field{"to", &PracticeEntry::to},
                   Field{"speed", &PracticeEntry::speed}};
};

template <>
struct Record<HeaderEntry> {
    static constexpr auto fields =
        std::tuple{Field{"format", &HeaderEntry::format},     Field{"version", &HeaderEntry::version},
                   Field{"chartMd5", &HeaderEntry::chartMd5}, Field{"musicOffset", &HeaderEntry::musicOffset},
                   Field{"noteSize", &HeaderEntry::noteSize}, Field{"speed", &HeaderEntry::speed},
                   Field{"hyper", &HeaderEntry::hyper},       Field{"fps", &HeaderEntry::fps},
                   Field{"keyboard", &HeaderEntry::keyboard}, Field{"result", &HeaderEntry::result},
                   Field{"practice", &HeaderEntry::practice}};
};

template <>
struct Record<ReplayDocument> {
    static constexpr auto fields = std::tuple{Field{"replay", &ReplayDocument::replay}};
};

} // namespace json

std::string FormatReplay(const ReplayHeader& header, std::span<const ReplayTouch> touches,
                         std::span<const ReplayKey> keys) {
    JsonWriter out;
    out.BeginObject();
    out.Key("replay");
    out.BeginObject();
    out.Key("format");
    // The constant, not header.format: the text below is laid out as kFormat whatever format the
    // header was read from.
    out.Int(ReplayHeader::kFormat);
    out.Key("version");
    out.String(header.version);
    out.Key("chartMd5");
    out.String(header.chartMd5);
    out.Key("musicOffset");
    out.Number(header.musicOffset);
    out.Key("noteSize");
    out.Number(header.noteSize);
    out.Key("speed");
    out.Number(header.speed);
    out.Key("hyper");
    out.Bool(header.hyper);
    out.Key("fps");
    out.Int(header.fps);
    out.Key("keyboard");
    out.Bool(header.keyboard);
    out.Key("result");
    out.BeginObject();
    for (const auto& [key, member] : kResultFields) {
        out.Key(key);
        out.Int(header.result.*member);
    }
    out.EndObject();
    // Practice's loop count is not written, since a replay holds a single pass; ReadReplay sets it
    // to 1.
    if (header.practice) {
        out.Key("practice");
        out.BeginObject();
        out.Key("from");
        out.Number(header.practice->from);
        // No "to" key stands for a section with no end of its own, which ReadReplay gives back as
        // an empty optional.
        if (header.practice->to) {
            out.Key("to");
            out.Number(*header.practice->to);
        }
        out.Key("speed");
        out.Number(header.practice->speed);
        out.EndObject();
    }
    out.EndObject();
    out.Key("touches");
    out.BeginArray();
    for (const ReplayTouch& touch : touches) {
        out.BeginObject();
        out.Key("time");
        out.Number(touch.time);
        out.Key("slot");
        out.Int(touch.slot);
        out.Key("phase");
        out.String(PhaseName(touch.phase));
        out.Key("x");
        out.Number(touch.x);
        out.Key("y");
        out.Number(touch.y);
        // This key and "held" are written only when true, so an ordinary touch carries neither.
        if (touch.flick) {
            out.Key("flick");
            out.Bool(true);
        }
        if (touch.held) {
            out.Key("held");
            out.Bool(true);
        }
        out.EndObject();
    }
    out.EndArray();
    // A play without keys gets no "keys" array at all, not an empty one.
    if (!keys.empty()) {
        out.Key("keys");
        out.BeginArray();
        for (const ReplayKey& key : keys) {
            out.BeginObject();
            out.Key("time");
            out.Number(key.time);
            out.Key("key");
            // Keys are stored by name, not by number, so the file does not depend on the values of
            // KeyCode.
            out.String(TouchScript::KeyName(static_cast<KeyCode>(key.key)));
            out.Key("action");
            out.String(key.down ? "down" : "up");
            out.EndObject();
        }
        out.EndArray();
    }
    out.EndObject();
    return out.Take() + "\n";
}

Replay ReadReplay(const std::filesystem::path& file) {
    const std::string name = file.string();
    // The limit is 256 << 20, or 268435456 bytes, and is handed to the read itself.
    const std::string text = ReadAllText(file, {kMaxReplayBytes, "a replay"});
    ReplayDocument document;
    try {
        document = json::ReadDocument<ReplayDocument>(text);
    } catch (const ChartFormatError& e) {
        // Text that is not even JSON is no replay of ours; JSON that breaks inside one is damaged.
        const bool looksLikeReplay = text.find("\"replay\"") != std::string::npos;
        throw FileError(name + (looksLikeReplay ? ": damaged replay: " : ": not a replay: ") + e.what(),
                        e.Detail());
    }
    if (!document.replay) {
        throw FileError(name + ": not a replay: it has no \"replay\" header");
    }
    const HeaderEntry& h = *document.replay;
    // Checked ahead of the other fields, so a replay of another format is refused for its format
    // and not for a field that it may lack. A missing format is refused as well.
    if (!h.format || *h.format < ReplayHeader::kOldestFormat || *h.format > ReplayHeader::kFormat) {
        throw FileError(name + ": not a replay this version can play: replay.format is " +
                        (h.format ? std::to_string(*h.format) : std::string("missing")) + ", expected " +
                        std::to_string(ReplayHeader::kOldestFormat) + " to " +
                        std::to_string(ReplayHeader::kFormat));
    }
    // Always throws, which is why the code after each check can dereference the optionals it
    // tested.
    auto damaged = [&](const std::string& problem) -> void {
        throw FileError(name + ": damaged replay: replay." + problem);
    };
    if (!h.chartMd5 || h.chartMd5->empty()) {
        damaged("chartMd5: missing");
    }
    if (!h.fps || *h.fps <= 0 || *h.fps > 10000) {
        damaged("fps: missing or not 1 to 10000");
    }
    if (!h.musicOffset || !h.noteSize || !h.hyper) {
        damaged("musicOffset, noteSize and hyper: needed");
    }
    // A missing speed is allowed and becomes 1 below. The negated comparison also refuses NaN,
    // which a test for speed <= 0 would let through.
    if (h.speed && !(*h.speed > 0)) {
        damaged("speed: must be more than 0");
    }
    Replay replay{{}, {}};
    ReplayHeader& header = replay.header;
    header.format = *h.format;
    header.version = h.version.value_or("");
    header.chartMd5 = *h.chartMd5;
    header.musicOffset = *h.musicOffset;
    header.noteSize = *h.noteSize;
    header.speed = h.speed.value_or(1.0f);
    header.hyper = *h.hyper;
    header.fps = *h.fps;
    header.keyboard = h.keyboard.value_or(false);
    if (h.practice) {
        const PracticeEntry& p = *h.practice;
        // From 20 to 30 at 0.75 passes; from 20 to 20 does not, as the end must come later than
        // the start. As above, the negated comparisons refuse NaN.
        if (!p.from || !(*p.from >= 0) || (p.to && !(*p.to > *p.from)) || !p.speed ||
            !IsPracticeSpeed(*p.speed)) {
            damaged("practice: needs from (0 or more), a later to if any, and a speed of 0.5 to 2.0");
        }
        // The 1 is the single pass. The practice's speed then replaces the header's own, so the
        // two cannot differ after reading.
        header.practice = PracticeOptions{*p.from, p.to, 1, *p.speed};
        header.speed = static_cast<float>(*p.speed);
    }
    if (h.result) {
        // Has to keep the order of kResultFields, because the loop pairs the two by index: entry 0
        // is score in both. A field added to one table must be added at the same place in the
        // other.
        const std::optional<int32_t> ResultEntry::*entries[] = {
            &ResultEntry::score, &ResultEntry::perfect, &ResultEntry::good, &ResultEntry::bad,
            &ResultEntry::miss,  &ResultEntry::early,   &ResultEntry::late, &ResultEntry::maxCombo};
        for (size_t i = 0; i < kResultFields.size(); ++i) {
            header.result.*kResultFields[i].second = ((*h.result).*entries[i]).value_or(0);
        }
    }
    try {
        // The header was accepted by now, so a failure here is told as damage, not as a file that
        // is no replay.
        replay.script = TouchScript::Parse(text);
    } catch (const ChartFormatError& e) {
        throw FileError(name + ": damaged replay: " + e.what(), e.Detail());
    }
    return replay;
}

// Stops at the first difference in the table's order, so a play that differs in both perfect and
// miss is told by perfect alone. Fields outside the table, such as chartMd5, are not compared.
std::string CompareReplayResult(const PlayResult& recorded, const PlayResult& played) {
    for (const auto& [key, member] : kResultFields) {
        if (recorded.*member != played.*member) {
            return std::string(key) + " " + std::to_string(played.*member) + ", recorded " +
                   std::to_string(recorded.*member);
        }
    }
    return {};
}

} // namespace tovi
