// The hyper-mode health bar, a view of the play's health (HyperHealth.hpp): every Bad or Miss
// takes a share of it, and once the Bads and Misses reach a limit that depends on the chart's note
// count the play fails and every line and note breaks loose under 2D physics.
#pragma once

#include "engine/Component.hpp"
#include "engine/ui/Graphic.hpp"
#include "gameplay/JudgementRecord.hpp"

#include <cstdint>
#include <random>
#include <span>
#include <vector>

namespace tovi {

class JudgementLine;
class LevelController;

class HealthBarManager final : public Behaviour, public JudgementListener {
public:
    // Views of the play being played under their Part names (before a play: none, full health).
    // Hyper mode is on for this play.
    struct EnabledView {
        operator bool() const;
    };
    static constexpr EnabledView isEnabled{};
    // Remaining health, 1 = full; below 0 once more judgements than the limit arrive.
    struct HealthView {
        operator float() const;
    };
    static constexpr HealthView nowHP{};
    struct LimitView {
        operator int32_t() const;
    };
    static constexpr LimitView maxMissAndBad{};
    // The bar of this play when hyper mode is on; absent otherwise.
    static HealthBarManager* instance();

    Ref<ui::Image> HPBar;
    Ref<ui::Text> HPText;
    // The play this shows; set by the scene builder.
    Ref<LevelController> level;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The failure limit for a chart of `numOfNotes` notes.
    static int32_t MaxMissAndBad(int32_t numOfNotes);

    // The bar follows the play's health.
    void Decrease(float factor);
    // Every Bad and every Miss takes its share.
    void OnJudgement(const JudgementRecord& record, SceneObject* line) override;
    // Every note on screen and every line that still exists gets a physics body, a push and a
    // spin, fades out over 3 s and stops following the chart. The notes come as scene objects
    // made for the purpose, since a note is only drawn, not an object, while it plays.
    void HPZero(const std::vector<Ref<JudgementLine>>& judgelines, std::span<SceneObject* const> notes);

private:
    void BreakLoose(SceneObject& object);
    bool enabled_{false};

    std::mt19937 random_{20261223};
};

} // namespace tovi
