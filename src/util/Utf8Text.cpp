/*
 * Replaces malformed UTF-8 by U+FFFD, for a whole string or for a text that arrives in pieces.
 * Both ways rest on SequenceAt to measure a well-formed sequence, and both drop the continuation
 * bytes behind a bad one. Between calls Utf8Repair carries the bytes of a cut sequence and whether
 * such a dropping run is still open. Finish has to come last: it turns a sequence that stayed cut
 * into a replacement and readies the object for another text.
 */
#include "util/Utf8Text.hpp"

#include "chart/JsonWriter.hpp"

#include <cstdint>

namespace tovi {
namespace {

// Length of the well-formed sequence at `i`, or 0.
size_t SequenceAt(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = byte(i);
    if (lead < 0x80) {
        return 1;
    }
    size_t length = 0;
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The range of the second byte depends on the lead: after E0 a byte under A0 would be an
        // overlong form, after ED one over 9F a surrogate.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After F0 a byte under 90 would be overlong, after F4 one over 8F would pass U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    if (byte(i + 1) < low || byte(i + 1) > high) {
        return 0;
    }
    for (size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// How many bytes the sequence `lead` starts has, 1 for a byte that cannot start one.
size_t LeadLength(uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 1;
}

bool IsContinuation(char c) {
    return (static_cast<uint8_t>(c) & 0xC0) == 0x80;
}

// Where a sequence starts that the end of `text` cuts short (text.size() when none does).
size_t CutSequenceStart(std::string_view text) {
    // A cut sequence holds at most three of its four bytes. For text ending in E2 82 the lead is
    // met at back 2, and its length of 3 exceeds 2, so the cut starts there.
    for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const size_t at = text.size() - back;
        if (!IsContinuation(text[at])) {
            return LeadLength(static_cast<uint8_t>(text[at])) > back ? at : text.size();
        }
    }
    return text.size();
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

} // namespace

std::string ReplaceInvalidUtf8(std::string text) {
    if (IsValidUtf8(text)) {
        return text;
    }
    std::string out;
    out.reserve(text.size() + 16);
    size_t i = 0;
    while (i < text.size()) {
        const size_t length = SequenceAt(text, i);
        if (length > 0) {
            out.append(text, i, length);
            i += length;
            continue;
        }
        out += "\xEF\xBF\xBD";
        // Skip the lead byte and any continuation bytes that belonged to the broken sequence.
        ++i;
        while (i < text.size() && (static_cast<uint8_t>(text[i]) & 0xC0) == 0x80) {
            ++i;
        }
    }
    return out;
}

std::string_view Utf8Repair::Add(std::string_view bytes, std::string& scratch) {
    scratch.clear();
    if (pending_.empty() && !skipping_) {
        const size_t cut = CutSequenceStart(bytes);
        if (IsValidUtf8(bytes.substr(0, cut))) {
            pending_.assign(bytes.substr(cut));
            return bytes.substr(0, cut);
        }
    }
    if (!pending_.empty()) {
        // Three more bytes finish any sequence the pending bytes start.
        const std::string_view more = bytes.substr(0, 3);
        const std::string joint = pending_ + std::string(more);
        const size_t used = Repair(joint, false, scratch);
        if (used < pending_.size()) {
            // Still cut short: all of `bytes` went into the joint.
            pending_ = joint.substr(used);
            return scratch;
        }
        // With E2 82 pending and AC 41 42 43 given, the joint is five bytes and used is 5, so
        // three bytes of the new piece are done and 43 remains.
        bytes.remove_prefix(used - pending_.size());
        pending_.clear();
    }
    const size_t used = Repair(bytes, false, scratch);
    pending_.assign(bytes.substr(used));
    return scratch;
}

std::string_view Utf8Repair::Finish(std::string& scratch) {
    scratch.clear();
    Repair(pending_, true, scratch);
    pending_.clear();
    skipping_ = false;
    return scratch;
}

size_t Utf8Repair::Repair(std::string_view text, bool last, std::string& out) {
    size_t i = 0;
    while (i < text.size()) {
        if (skipping_) {
            if (IsContinuation(text[i])) {
                ++i;
                continue;
            }
            skipping_ = false;
        }
        const auto lead = static_cast<uint8_t>(text[i]);
        if (lead < 0x80) {
            const size_t start = i;
            while (i < text.size() && static_cast<uint8_t>(text[i]) < 0x80) {
                ++i;
            }
            out.append(text, start, i - start);
            continue;
        }
        // With more text to come the lead waits in pending_; at the end SequenceAt returns 0 for
        // it and it is replaced.
        if (!last && i + LeadLength(lead) > text.size()) {
            return i;
        }
        const size_t length = SequenceAt(text, i);
        if (length > 0) {
            out.append(text, i, length);
            i += length;
            continue;
        }
        out += kReplacement;
        ++i;
        // Stays set past the end of this piece, so continuation bytes opening the next one are
        // dropped too.
        skipping_ = true;
    }
    return i;
}

} // namespace tovi
