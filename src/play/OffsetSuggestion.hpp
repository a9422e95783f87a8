// The result screen's offer to move the music offset by what the play's hits say: when their mean
// is further than 10 ms from zero over at least 20 hits, "hits are N ms late/early on average"
// and a button that shifts the stored "MusicOffset" by it, once. Hit offsets are in chart time and
// the offset in music time: a practice at another speed has its offsets divided by that speed.
#pragma once

#include "engine/Component.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Graphic.hpp"
#include "gameplay/HitOffsets.hpp"

#include <span>
#include <string>

namespace tovi {

class OffsetSuggestion final : public Behaviour {
public:
    Ref<ui::Text> message;
    Ref<ui::Button> apply;
    Ref<ui::Text> applyLabel;

    // The offsets to judge by, chart-time ms (early negative), of a play at this speed; shows or
    // hides the offer.
    void Show(std::span<const float> offsetsMs, double speed = 1);
    // Shifts "MusicOffset" by the suggestion and says where it now stands.
    void Apply();

    // Seconds the offset moves by; 0 when there is nothing to suggest.
    double shift() const { return shift_; }

    // "hits are 30 ms late on average" (N rounded to a whole ms), in the menus' language.
    static std::string MessageFor(double meanMs);
    // The mean of a play at `speed`, in music time.
    static HitErrorSummary InMusicTime(HitErrorSummary chartTime, double speed);

private:
    double shift_{0};
    bool applied_{false};
};

} // namespace tovi
