// A hold note: tapped as its head reaches the line and kept under a finger to its end. It draws
// a head, a body as long as the part of the hold still to come, and an end cap; shows an effect
// every half beat while held; fails when not tapped or let go too early; and reports one grade,
// the tap's, when its end passes the line.
#pragma once

#include "gameplay/Note.hpp"

namespace tovi {

class Hold final : public Note {
public:
    bool isHolding{false};
    bool missHold{false};
    float hitOffset{0};
    std::shared_ptr<const Sprite> HighlightHead;
    std::shared_ptr<const Sprite> HighlightBody;
    std::shared_ptr<const Sprite> HighlightEnd;
    Ref<SpriteRenderer> holdHead;
    Ref<SpriteRenderer> holdBody;
    Ref<SpriteRenderer> holdEnd;
    float holdEffectTimer{0};
    bool missedNote{false};
    HitACC holdFirstHit{HitACC::Miss};
    bool isJudged{false};

    void OnNoteStart() override;
    void Initialize() override;
    void SetNoteHighLight() override;
    void SetNoteVisible() override {}
    void Update() override;
    bool RightInput(const Finger& finger) override { return finger.isFirstClick(); }
    void HitNote(Finger& finger) override;

    // Area under the line's speed curve from max(now, start) to end.
    float GetHoldSize(double now, double start, double end);
    void UpdateHoldSize();
    void SetDirection();
    void UpdateHoldJudge();
    void SetHoldPosition();
    void OnClick();
    void MissHold();
    HitACC JudgeClick();
    // An effect at the hold without a sound.
    void OnHold(HitACC acc);

    static bool InJudgeTime(double time);

    // Half a beat of the line's tempo in effect now, in seconds.
    float HalfBeat() const;
};

} // namespace tovi
