// The result screen's arrival: its parts come in one after another (the level, the score counting
// up, the rank badge stamped, the accuracy and the counts, the buttons), all within 1.5 s. A tap
// shows everything at once. The screen's own texts are never changed: the counting is a copy
// over the score, which shows once the count is done.
#pragma once

#include "engine/Component.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"

#include <array>
#include <cstdint>

namespace tovi {

class ResultSequence final : public Behaviour {
public:
    static constexpr float kLength = 1.5f;
    // Each part fades in and slides home over this long.
    static constexpr float kArrive = 0.3f;
    static constexpr size_t kMaxParts = 32;

    // The part comes in at `at` seconds from `offset` away from its place.
    void Arrive(SceneObject& part, float at, Vector2 offset);

    // The score text, the copy that counts up over it, the score it counts to, and when the count
    // runs.
    Ref<ui::Text> score;
    int32_t finalScore{0};
    Ref<ui::Text> counter;
    float countFrom{0.15f};
    float countTo{0.85f};
    // The rank badges' holder, stamped down at `stampAt`.
    Ref<SceneObject> badges;
    float stampAt{0.9f};

    void Start() override;
    void Update() override;
    // Every part in its place now.
    void Skip();
    bool finished() const { return elapsed_ >= kLength; }
    float elapsed() const { return elapsed_; }

private:
    struct Part {
        Ref<ui::CanvasGroup> group;
        Ref<ui::RectTransform> rect;
        Vector2 home;
        Vector2 offset;
        float at{0};
    };
    void Pose();

    std::array<Part, kMaxParts> parts_{};
    size_t count_{0};
    Ref<ui::CanvasGroup> scoreGroup_;
    Ref<ui::CanvasGroup> badgeGroup_;
    int32_t target_{0};
    int32_t shownValue_{-1};
    float elapsed_{0};
};

} // namespace tovi
