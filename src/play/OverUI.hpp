// The result screen. Its static hand-over record is filled by the play scene (title, difficulty
// text and pictures at play start, the grade counts as notes are judged, score and longest combo
// at the end) and read when the result scene opens: the screen shows the counts, accuracy, rank
// badge and the improvement on the stored best, stores a better score, plays the result sound of
// the difficulty class, and leads back to the menu or into a replay.
#pragma once

#include "engine/Component.hpp"
#include "engine/Routine.hpp"
#include "engine/Sprite.hpp"
#include "engine/Tween.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/ui/Graphic.hpp"
#include "play/ResultRank.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovi {

class OverUI final : public Behaviour {
public:
    static inline std::string Level;
    // The difficulty class name followed by "  Lv.", such as "IN  Lv.".
    static inline std::string Harder;
    static inline std::shared_ptr<const Sprite> Illustration;
    static inline std::shared_ptr<const Sprite> IllustrationBlur;
    static inline bool IsAuto{false};
    // The play was played with keys as fingers: its best is kept apart from touch plays.
    static inline bool IsKeyboard{false};
    // A replay is being played back: it stores no best (set for the whole run).
    static inline bool IsReplay{false};
    static inline int32_t PerfectCount{0};
    static inline int32_t GoodCount{0};
    static inline int32_t BadCount{0};
    static inline int32_t MissCount{0};
    static inline int32_t GoodEarly{0};
    static inline int32_t GoodLate{0};
    static inline int32_t NewScore{0};
    static inline int32_t MAXCombo{0};
    // The play's timed hits, ms from their notes (early negative), handed over at its end.
    static inline std::vector<float> HitOffsetsMs;
    // Why the better score of the play shown did not reach the disk; empty when it was stored or
    // there was none to store.
    static inline std::string BestNotStored;

    // Every count, the score and the combo to 0, IsKeyboard off; IsAuto as given.
    static void Initialize(bool isAuto);

    // The score the screen shows: the full score when every judged note was Perfect, else NewScore.
    static int32_t FinalScore();

    // How many result screens have opened in this run.
    static inline int shownCount{0};

    // Screen elements, set by the scene builder.
    Ref<ui::Text> levelName;
    Ref<ui::Text> levelHarder;
    Ref<ui::Text> score;
    Ref<ui::Text> increaseScore;
    Ref<ui::Text> accurate;
    Ref<ui::Text> combo;
    Ref<ui::Text> perfect;
    Ref<ui::Text> good;
    Ref<ui::Text> bad;
    Ref<ui::Text> miss;
    Ref<ui::Text> early;
    Ref<ui::Text> late;
    Ref<ui::Text> HyperText;
    Ref<ui::Image> levelHarderImage;
    Ref<ui::Image> IlluShower;
    Ref<ui::Image> HyperBar;
    // The full-screen illustration, and the black cover that closes the screen.
    Ref<ui::Image> backGround;
    Ref<ui::Image> blackCover;
    // Badge pictures of the difficulty classes: EZ, HD, IN, AT, SP.
    std::array<std::shared_ptr<const Sprite>, 5> levelHarderTexture;
    // The rank badges, each shown or hidden.
    Ref<SceneObject> tovi;
    Ref<SceneObject> fc;
    Ref<SceneObject> v;
    Ref<SceneObject> s;
    Ref<SceneObject> a;
    Ref<SceneObject> b;
    Ref<SceneObject> c;
    Ref<SceneObject> f;
    AudioSource audioSource;
    // Result sounds: EZ, HD, IN, and AT or SP.
    std::array<AudioClipPtr, 4> resultAudioClips;
    TweenHandle _tween;

    void Awake() override;
    void Start() override;

    // Back to the menu.
    void ClickBack();
    // The same level again.
    void ClickRetry();
    // Shows or hides the full-screen illustration.
    void ChangeBackGround();

    // What the screen worked out when it opened.
    int32_t best() const { return best_; }
    // None for a play that judged no note.
    std::optional<Rank> rank() const { return rank_; }
    Ref<SceneObject>& Badge(Rank rank);

private:
    void Leave(bool retry);
    Routine LoadAfterCover(bool retry);

    int32_t best_{0};
    std::optional<Rank> rank_;
    bool leaving_{false};
};

} // namespace tovi
