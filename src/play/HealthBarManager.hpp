// The hyper-mode health bar: every Bad or Miss takes a share of health, and once the Bads and
// Misses reach a limit that depends on the chart's note count the play fails and every line and
// note breaks loose under 2D physics.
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

class HealthBarManager final : public Behaviour, public JudgementListener {
public:
    // Hyper mode is on for this play.
    static inline bool isEnabled{false};
    // Remaining health, 1 = full; below 0 once more judgements than the limit arrive.
    static inline float nowHP{1};
    static inline int32_t maxMissAndBad{10};
    // The bar of this play when hyper mode is on; absent otherwise.
    static HealthBarManager* instance();

    Ref<ui::Image> HPBar;
    Ref<ui::Text> HPText;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The failure limit for a chart of `numOfNotes` notes.
    static int32_t MaxMissAndBad(int32_t numOfNotes);

    void Decrease(float factor);
    // Every Bad and every Miss takes its share.
    void OnJudgement(const JudgementRecord& record, SceneObject* line) override;
    // Every note on screen and every line that still exists gets a physics body, a push and a
    // spin, fades out over 3 s and stops following the chart. The notes come as scene objects
    // made for the purpose, since a note is only drawn, not an object, while it plays.
    void HPZero(const std::vector<Ref<JudgementLine>>& judgelines, std::span<SceneObject* const> notes);

private:
    void BreakLoose(SceneObject& object);

    std::mt19937 random_{20261223};
};

} // namespace tovi
