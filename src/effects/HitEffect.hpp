// The burst that marks a judged note, alive for 0.5 s unless its look says otherwise. The
// hit-effect manager reuses these objects: Play starts the animation over each time one is shown
// again.
//
// A burst of Perfect or Good is a picture that grows, turns and fades, or a sheet of frames played
// once over its life, with sparks flying out and fading; it has no objects of its own beyond the
// effect's: the manager draws every burst on screen as one sprite batch. A Bad is the note's ghost
// on a sprite renderer, fading where it is.
#pragma once

#include "engine/Color.hpp"
#include "engine/Component.hpp"
#include "engine/SpriteBatch.hpp"
#include "engine/SpriteRenderer.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace tovi {

class HitEffect final : public Behaviour {
public:
    static constexpr float kLifetime = 0.5f;
    static constexpr size_t kMaxSparks = 6;

    // The ghost's renderer (Bad); bursts leave it unset.
    Ref<SpriteRenderer> renderer;
    // The burst's picture and its sparks', drawn through the manager's batch.
    std::shared_ptr<const Sprite> burst;
    std::shared_ptr<const Sprite> spark;
    size_t sparkCount{0};
    // Instead of the one picture: frames shown one after another over the effect's life, at their
    // own brightness (a sheet fades by its own frames).
    std::shared_ptr<const std::vector<std::shared_ptr<const Sprite>>> frames;
    // Seconds the effect is shown for.
    float lifetime{kLifetime};
    // A Perfect or Good shown on a line takes the line's turn.
    bool turnsWithLine{false};
    // The scale the effect is shown at (the manager sets it from the note size).
    float scale{1};
    // The picture's size at the start and at the end of its life, times `scale`.
    float growFrom{1};
    float growTo{1.35f};
    // Degrees the burst's picture turns over its life.
    float turn{0};
    // How far the sparks fly, in the effect's own units, and their size at the start.
    float sparkReach{1};
    float sparkSize{1};
    Color tint{1, 1, 1, 1};
    // The judged note's own effect colour, multiplied into `tint`; set on every hit, as effects
    // are reused.
    Color noteTint{1, 1, 1, 1};

    // `seed` picks the sparks' headings, so one hit always looks the same.
    void Play(uint32_t seed = 0);
    void Update() override;
    // Seconds since Play.
    float age() const { return age_; }
    // Shows the effect as it is `seconds` after Play (a still, such as a skin's preview).
    void Seek(float seconds);

    // The burst's quads now; `toBatch` takes world placements to the batch's own.
    void Draw(std::vector<SpriteBatch::Item>& items, const AffineMatrix& toBatch) const;

private:
    void Pose();

    float age_{0};
    std::array<Vector2, kMaxSparks> heading_{};
};

} // namespace tovi
