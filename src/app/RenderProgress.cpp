/*
 * Reports a render's progress on a stream as a redrawn bar, as plain lines or not at all. Update
 * takes the average rate since construction, then either redraws the bar, at most five times a
 * second, or writes a line when a new tenth is reached.
 */
#include "app/RenderProgress.hpp"

#include "engine/NumberFormat.hpp"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <unistd.h>

namespace tovi {
namespace {

constexpr int kBarWidth = 24;

// Rounds to the nearest second and never goes below 0: 19.6 gives "0:20" and 3725 gives "1:02:05".
std::string Clock(double seconds) {
    const long whole = std::max(0L, static_cast<long>(seconds + 0.5));
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    }
    return text;
}

} // namespace

RenderProgress::RenderProgress(std::ostream& err, Style style)
    : err_(err), style_(style), start_(std::chrono::steady_clock::now()) {}

RenderProgress::Style RenderProgress::StyleFor(bool quiet) {
    if (quiet) {
        return Style::Quiet;
    }
    return ::isatty(STDERR_FILENO) != 0 ? Style::Bar : Style::Lines;
}

std::string RenderProgress::BarText(long done, long total, double rate) {
    // The total is an estimate that done can pass. Raising it to done, and to at least 1, avoids a
    // division by zero and keeps filled within the bar's width, without which the count of dashes
    // would go negative.
    total = std::max({total, done, 1L});
    const auto filled = static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * kBarWidth);
    std::string text = "[" + std::string(static_cast<size_t>(filled), '#') +
                       std::string(static_cast<size_t>(kBarWidth - filled), '-') + "]  " +
                       std::to_string(done) + "/" + std::to_string(total) + " frames  " +
                       FormatFixed(rate, 1) + " fps";
    // Without a rate there is nothing to divide by, so the time left is dropped.
    if (rate > 0) {
        text += "  " + Clock(static_cast<double>(total - done) / rate) + " left";
    }
    return text;
}

void RenderProgress::Update(long done, long total) {
    if (style_ == Style::Quiet) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
    if (style_ == Style::Bar) {
        // A few redraws a second are enough to read.
        if (drawn_ && now - lastDrawn_ < std::chrono::milliseconds(200)) {
            return;
        }
        lastDrawn_ = now;
        drawn_ = true;
        // The escape sequence clears to the end of the line, so a shorter text leaves no tail of
        // the last one.
        err_ << '\r' << BarText(done, total, rate) << "\x1b[K" << std::flush;
        return;
    }
    const long tenth = total > 0 ? std::min(10L, done * 10 / total) : 0;
    // A jump from the first tenth to the third writes one line. When total grows, the tenth can
    // fall back, and nothing is written until it passes the last one shown.
    if (tenth > lastTenth_) {
        lastTenth_ = static_cast<int>(tenth);
        err_ << "toviplayer: rendered " << done << " of about " << total << " frames ("
             << FormatFixed(rate, 1) << " fps)\n";
    }
}

void RenderProgress::Finish() {
    if (style_ == Style::Bar && drawn_) {
        err_ << "\r\x1b[K" << std::flush;
    }
}

} // namespace tovi
