// How far a render has got, on stderr: on a terminal a bar redrawn in place
//     [##########----------]  1234/2400 frames  61.2 fps  0:19 left
// elsewhere a plain line at every tenth of the work; nothing when quiet.
#pragma once

#include <chrono>
#include <iosfwd>
#include <string>

namespace tovi {

class RenderProgress {
public:
    enum class Style { Bar, Lines, Quiet };

    RenderProgress(std::ostream& err, Style style);

    // The bar or line for done of about total frames; total may grow as the work learns more.
    void Update(long done, long total);
    // Ends the bar's line.
    void Finish();

    // What a terminal shows: the bar for done of total at rate frames a second.
    static std::string BarText(long done, long total, double rate);

    // Bar on a terminal stderr, Lines elsewhere, Quiet when asked.
    static Style StyleFor(bool quiet);

private:
    std::ostream& err_;
    Style style_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDrawn_{};
    int lastTenth_{0};
    bool drawn_{false};
};

} // namespace tovi
