// Shows the burst of a judged note and plays the hit sounds from a fixed pool of players, 16 tap,
// 32 drag and 16 flick, each timed on the DSP clock: a player is free again once its clip's
// length has passed. One manager lives for the whole run; later copies remove themselves.
//
// Bursts are objects made from the scene's templates and shown for 0.5 s; the manager keeps the
// ones that have had their time and shows them again. Enough are made before play for the
// densest passages, so a play makes no new objects.
#pragma once

#include "chart/Chart.hpp"
#include "engine/Factory.hpp"
#include "engine/SceneObject.hpp"
#include "engine/SpriteBatch.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "framework/Singleton.hpp"
#include "gameplay/JudgementRecord.hpp"
#include "gameplay/NoteJudgement.hpp"

#include <array>
#include <map>
#include <vector>

namespace tovi {

class HitEffect;

class HitEffectManager final : public SceneSingleton<HitEffectManager>, public JudgementListener {
public:
    static constexpr int MaxTapSoundsStream = 16;
    static constexpr int MaxDragSoundsStream = 32;
    static constexpr int MaxFlickSoundsStream = 16;
    // The scale of a Perfect or Good burst for a note scale of 1: its 1.6-unit picture then spans
    // about 0.6 of a note at its largest, so a dense passage stays readable.
    static constexpr float kBurstScale = 10 * 0.6f / 1.6f;

    class HitSoundPlayer {
    public:
        HitSoundPlayer(int SoundID, const AudioClipPtr& clip);
        void Play();
        void Update(double deltaDspTime);

        AudioSource player;
        int soundID{0};
        bool isPlaying{false};
        float timer{0};
        float clipLength{0};
    };

    double deltaDspTime{0};
    double lastDspTime{0};
    Factory<HitEffect> perfectEffect;
    Factory<HitEffect> goodEffect;
    // One per note kind, by NoteType.
    std::array<Factory<HitEffect>, 4> badEffects;
    std::map<int, std::vector<HitSoundPlayer>> soundPool;
    // The clip of sound id n at n - 1: tap, drag, flick.
    std::vector<AudioClipPtr> hitSounds;
    // Notes' own hit sounds by file.
    std::map<std::string, int> customSounds;

    void OnCreate() override;
    void Update() override;

    // Makes the bursts from other templates (a skin's) from now on: the bursts made before are
    // dropped, those on screen too. Nothing changes while `look` is the look already worn.
    void ChangeLook(const void* look, Factory<HitEffect> perfect, Factory<HitEffect> good,
                    std::array<Factory<HitEffect>, 4> bad);
    // Gives the pooled players of sound ids 1, 2 and 3 these clips (a missing one keeps its
    // clip); no player is added.
    void SetHitSounds(const std::array<AudioClipPtr, 3>& clips);

    // The sound id of a note's own hit sound, its players made the first time the file is asked
    // for (ids from 4 on); 0 when the file cannot be played.
    int CustomHitSound(const std::string& path);
    static constexpr int kCustomSoundStreams = 8;

    // Sizes the bursts for the note size of the level that starts.
    void GameStart();
    // A judged note's burst and sound (none for a Miss); a hold's tap with the tap sound, and its
    // effect every half beat while held.
    void OnJudgement(const JudgementRecord& record, SceneObject* line) override;
    // Plays the sound (unless Bad or id 0) and shows the burst: Perfect and Good where the hit
    // happened, Bad on the line (parent) so it moves with it. Any other grade raises an error
    // after the sound.
    void ShowEffect(HitACC acc, Vector3 pos, SceneObject* parent, int soundID, NoteType type,
                    Color tint = {1, 1, 1, 1});
    void PlayHitSoundById(int soundID);

    // Bursts on screen now, for tests.
    int shownEffects() const { return static_cast<int>(shown_.size()); }
    // The quads of every burst on screen, for a sprite batch on the manager's object.
    void DrawBursts(std::vector<SpriteBatch::Item>& items) const;

private:
    struct Pool {
        float scale{1};
        std::vector<Ref<HitEffect>> idle;
    };
    struct Shown {
        Ref<HitEffect> effect;
        Pool* pool{nullptr};
        double until{0};
    };
    HitEffect& Take(Pool& pool, const Factory<HitEffect>& factory);
    static void Prepare(Pool& pool, const Factory<HitEffect>& factory, size_t count);

    const void* look_{nullptr};
    Pool perfectPool_;
    Pool goodPool_;
    std::array<Pool, 4> badPools_;
    std::vector<Shown> shown_;
};

} // namespace tovi
