// The result screen, made with the finished play as a value (its request and its outcome): it
// shows the counts, accuracy, rank badge and the improvement on the stored best, stores a better
// score, plays the result sound of the difficulty class, and leads back to the menu or into a
// retry of the same request.
#pragma once

#include "engine/Component.hpp"
#include "engine/Routine.hpp"
#include "engine/Sprite.hpp"
#include "engine/Tween.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/ui/Graphic.hpp"
#include "play/PlayOutcome.hpp"
#include "play/ResultRank.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovi {

class OverUI final : public Behaviour {
public:
    // The play this shows; set by the scene builder from what the scene was loaded with.
    FinishedPlay finished;
    // The replay the play wrote, for its row in the play history.
    std::optional<std::filesystem::path> replayFile;

    // The level's title and its difficulty class name followed by "  Lv." (such as "IN  Lv.").
    std::string Level() const;
    std::string Harder() const;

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

    // What the screen worked out when it opened: the stored best before it, the rank, and that
    // it has opened.
    int32_t best() const { return best_; }
    // Why the play's better score did not reach the disk; empty when it was stored or there was
    // none to store.
    const std::string& bestNotStored() const { return bestNotStored_; }
    // Why the play was not kept in the play history; empty when it was, or is not one to keep.
    const std::string& playNotKept() const { return playNotKept_; }
    // None for a play that judged no note.
    std::optional<Rank> rank() const { return rank_; }
    bool shown() const { return shown_; }
    Ref<SceneObject>& Badge(Rank rank);

private:
    void Leave(bool retry);
    Routine LoadAfterCover(bool retry);

    int32_t best_{0};
    std::string bestNotStored_;
    std::string playNotKept_;
    std::optional<Rank> rank_;
    bool leaving_{false};
    bool shown_{false};
};

} // namespace tovi
