/*
 * Turns judgements into bursts and hit sounds. OnCreate builds the sound players and GameStart
 * tops up the burst pools; OnJudgement leads to ShowEffect, which takes a burst from its grade's
 * pool, places and starts it, and lists it in shown_ with a deadline. Update frees players whose
 * clip has run out and moves bursts past their deadline back to the pool they came from. A burst
 * is thus in an idle list or in shown_, not in both, and ChangeLook relies on this to destroy each
 * one once.
 */
#include "effects/HitEffectManager.hpp"

#include "chart/TimingUtils.hpp"
#include "effects/HitEffect.hpp"
#include "engine/Error.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "engine/audio/AudioClipRequest.hpp"
#include "engine/audio/AudioSettings.hpp"
#include "gameplay/PlayConfig.hpp"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdint>
#include <string_view>

namespace tovi {
namespace {

// Raised by ShowEffect for a grade that has no burst.
class EffectError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "EffectError"; }
};

// The decoder a hit sound's file name asks for.
AudioType AudioTypeOfFile(const std::string& path) {
    constexpr std::pair<std::string_view, AudioType> kTypes[] = {
        {".wav", AudioType::WAV},  {".ogg", AudioType::OGGVORBIS}, {".mp3", AudioType::MPEG},
        {".mp2", AudioType::MPEG}, {".aiff", AudioType::AIFF},     {".flac", AudioType::FLAC},
        {".vag", AudioType::VAG},
    };
    // Lowered first, so "Tap.OGG" matches ".ogg"; a name with none of these endings is tried as
    // WAV.
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [suffix, type] : kTypes) {
        if (lower.ends_with(suffix)) {
            return type;
        }
    }
    return AudioType::WAV;
}

} // namespace

// The stored soundID is one below the key in soundPool: the players under key 1 hold 0.
HitEffectManager::HitSoundPlayer::HitSoundPlayer(int SoundID, const AudioClipPtr& clip)
    : soundID(SoundID - 1) {
    player.SetVolume(PlayConfig::hitSoundsVolume);
    player.SetClip(clip);
    clipLength = clip ? clip->Length() : 0;
}

// The volume is read again on each play, so a changed setting reaches players made earlier. Stop
// comes first because PlayHitSoundById may restart a player that is still sounding.
void HitEffectManager::HitSoundPlayer::Play() {
    player.SetVolume(PlayConfig::hitSoundsVolume);
    player.Stop();
    player.Play();
    timer = 0;
    isPlaying = true;
}

void HitEffectManager::HitSoundPlayer::Update(double delta) {
    if (!isPlaying) {
        return;
    }
    timer += static_cast<float>(delta);
    // A player without a clip has length 0, so the first positive delta frees it.
    if (timer > clipLength) {
        isPlaying = false;
        player.Stop();
    }
}

void HitEffectManager::OnCreate() {
    const std::pair<int, int> streams[] = {
        {1, MaxTapSoundsStream}, {2, MaxDragSoundsStream}, {3, MaxFlickSoundsStream}};
    for (const auto& [id, count] : streams) {
        std::vector<HitSoundPlayer>& players = soundPool[id];
        players.reserve(static_cast<size_t>(count));
        // A missing clip still gets its players, with a null clip, so that SetHitSounds can fill
        // them later without adding any.
        const AudioClipPtr clip =
            static_cast<size_t>(id - 1) < hitSounds.size() ? hitSounds[static_cast<size_t>(id - 1)] : nullptr;
        for (int i = 0; i < count; ++i) {
            players.emplace_back(id, clip);
        }
    }
    shown_.reserve(512);
    object().MarkPersistent();
}

void HitEffectManager::GameStart() {
    const float size = PlayConfig::noteSize + PlayConfig::kNoteSizeOffset * Utils::ScreenDelta();
    perfectPool_.scale = size * kBurstScale;
    goodPool_.scale = perfectPool_.scale;
    // Ghosts take the note's own size, without the burst factor of 3.75: at a size of 0.2 a burst
    // is scaled by 0.75 and a ghost by 0.2.
    for (Pool& pool : badPools_) {
        pool.scale = size;
    }
    // Bursts made before play, enough for the densest passages (a few hundred hits within half a
    // second), so play reuses them instead of making new ones.
    Prepare(perfectPool_, perfectEffect, 256);
    Prepare(goodPool_, goodEffect, 64);
    for (size_t kind = 0; kind < badPools_.size(); ++kind) {
        Prepare(badPools_[kind], badEffects[kind], 16);
    }
}

void HitEffectManager::OnJudgement(const JudgementRecord& record, SceneObject* line) {
    switch (record.kind) {
    case JudgementRecord::Kind::Judged:
        // Miss has to be stopped here, since ShowEffect throws for it.
        if (record.grade != HitACC::Miss) {
            ShowEffect(record.grade, record.place, line, record.soundID, record.type, record.effectTint);
        }
        return;
    case JudgementRecord::Kind::HoldTap:
        // Sound id 0 keeps ShowEffect silent; the next line plays the sound whatever the grade,
        // with id 0 falling back to the tap sound, 1.
        ShowEffect(record.grade, record.place, line, 0, NoteType::Hold, record.effectTint);
        PlayHitSoundById(record.soundID != 0 ? record.soundID : 1);
        return;
    case JudgementRecord::Kind::HoldTick:
        ShowEffect(record.grade, record.place, line, 0, NoteType::Hold, record.effectTint);
        return;
    case JudgementRecord::Kind::ComboBreak:
        return;
    }
}

void HitEffectManager::Prepare(Pool& pool, const Factory<HitEffect>& factory, size_t count) {
    // References to destroyed effects are removed first, so that size() counts usable ones: with
    // 200 left and a count of 256, 56 are made.
    std::erase_if(pool.idle, [](const Ref<HitEffect>& effect) { return !effect; });
    if (!factory) {
        return;
    }
    pool.idle.reserve(count * 2);
    while (pool.idle.size() < count) {
        HitEffect& effect = factory(nullptr);
        effect.object().SetActive(false);
        pool.idle.push_back(Ref<HitEffect>(effect));
    }
}

// Skips references whose effect has been destroyed, and makes a new effect when the pool runs dry,
// so a burst is shown however dense the passage.
HitEffect& HitEffectManager::Take(Pool& pool, const Factory<HitEffect>& factory) {
    while (!pool.idle.empty()) {
        Ref<HitEffect> ref = pool.idle.back();
        pool.idle.pop_back();
        if (HitEffect* effect = ref.get()) {
            return *effect;
        }
    }
    return factory(nullptr);
}

void HitEffectManager::ShowEffect(HitACC acc, Vector3 pos, SceneObject* parent, int soundID, NoteType type,
                                  Color tint) {
    if (acc != HitACC::Bad && soundID != 0) {
        PlayHitSoundById(soundID);
    }
    Pool* pool = nullptr;
    const Factory<HitEffect>* factory = nullptr;
    switch (acc) {
    case HitACC::Perfect:
        pool = &perfectPool_;
        factory = &perfectEffect;
        break;
    case HitACC::Good:
        pool = &goodPool_;
        factory = &goodEffect;
        break;
    case HitACC::Bad: {
        const auto kind = static_cast<size_t>(type);
        if (kind >= badEffects.size()) {
            return;
        }
        pool = &badPools_[kind];
        factory = &badEffects[kind];
        break;
    }
    default:
        throw EffectError("Invaild Accurate");
    }
    // Without a template no burst is shown, but the sound above has already been played.
    if (!*factory) {
        return;
    }
    HitEffect& effect = Take(*pool, *factory);
    SceneObject& object = effect.object();
    // Set on each showing, because a reused effect still carries the scale and tint of its last
    // one; a ghost goes back to plain white.
    effect.scale = pool->scale;
    effect.noteTint = acc != HitACC::Bad ? tint : Color{1, 1, 1, 1};
    // A reused ghost may still hang on the line of its last hit, so it is detached before its new
    // place and rotation are set.
    object.SetParent(nullptr, false);
    object.SetPosition(pos);
    object.SetRotation(acc != HitACC::Bad && effect.turnsWithLine && parent != nullptr ? parent->rotation()
                                                                                       : 0);
    if (acc == HitACC::Bad && parent != nullptr) {
        // Attached after it has been placed; the local rotation of 0 then gives the ghost the
        // line's own turn.
        object.SetParent(parent, true);
        object.SetLocalRotation(0);
    }
    object.SetActive(true);
    // The place picks the sparks' headings: a hit looks the same every time it is played.
    effect.Play(std::bit_cast<uint32_t>(pos.x) * 0x9e3779b1U ^ std::bit_cast<uint32_t>(pos.y));
    // The entry remembers its pool, so Update can return the burst without knowing its grade. The
    // pointer holds because the pools are members of the manager, not elements of a growing list.
    shown_.push_back({Ref<HitEffect>(effect), pool, Time::time() + effect.lifetime});
}

void HitEffectManager::ChangeLook(const void* look, Factory<HitEffect> perfect, Factory<HitEffect> good,
                                  std::array<Factory<HitEffect>, 4> bad) {
    // A null look is not compared, so passing null rebuilds the bursts each time.
    if (look == look_ && look != nullptr) {
        return;
    }
    look_ = look;
    perfectEffect = std::move(perfect);
    goodEffect = std::move(good);
    badEffects = std::move(bad);
    const auto drop = [](const Ref<HitEffect>& effect) {
        if (HitEffect* made = effect.get()) {
            Destroy(made->object());
        }
    };
    for (Pool* pool :
         {&perfectPool_, &goodPool_, &badPools_[0], &badPools_[1], &badPools_[2], &badPools_[3]}) {
        std::for_each(pool->idle.begin(), pool->idle.end(), drop);
        pool->idle.clear();
    }
    for (const Shown& entry : shown_) {
        drop(entry.effect);
    }
    // Emptied along with the idle lists, so Update cannot hand a burst of the old look back to a
    // pool.
    shown_.clear();
}

void HitEffectManager::SetHitSounds(const std::array<AudioClipPtr, 3>& clips) {
    for (int id = 1; id <= 3; ++id) {
        const AudioClipPtr& clip = clips[static_cast<size_t>(id - 1)];
        const auto found = soundPool.find(id);
        if (!clip || found == soundPool.end()) {
            continue;
        }
        for (HitSoundPlayer& player : found->second) {
            // Players that already have the clip are left alone and may go on sounding; the others
            // are marked free at once, as their timer belonged to the old clip.
            if (player.player.Clip() != clip) {
                player.player.SetClip(clip);
                player.clipLength = clip->Length();
                player.isPlaying = false;
                player.timer = 0;
            }
        }
    }
}

void HitEffectManager::DrawBursts(std::vector<SpriteBatch::Item>& items) const {
    // Worked out once for all bursts: it takes world placements into the space of the manager's
    // object, where the batch sits.
    const AffineMatrix toBatch = object().worldToLocal();
    for (const Shown& entry : shown_) {
        if (const HitEffect* effect = entry.effect.get()) {
            effect->Draw(items, toBatch);
        }
    }
}

void HitEffectManager::PlayHitSoundById(int soundID) {
    if (PlayConfig::hitSoundsVolume <= 0) {
        return;
    }
    const auto found = soundPool.find(soundID);
    if (found == soundPool.end() || found->second.empty()) {
        return;
    }
    std::vector<HitSoundPlayer>& players = found->second;
    for (HitSoundPlayer& player : players) {
        if (!player.isPlaying) {
            player.Play();
            return;
        }
    }
    // With all players busy the first is restarted, cutting off what it was playing, rather than
    // the new hit going unheard.
    players.front().Play();
}

int HitEffectManager::CustomHitSound(const std::string& path) {
    if (const auto found = customSounds.find(path); found != customSounds.end()) {
        return found->second;
    }
    const AudioClipRequest request = AudioClipRequest::Load(path, AudioTypeOfFile(path));
    // Waited for on the spot, so that Clip() below finds the outcome and not a load under way.
    AudioClipRequest::WaitForAll();
    int id = 0;
    if (const AudioClipPtr clip = request.Clip()) {
        // The map is sorted, so its last key is the highest id in use: after 1, 2 and 3 comes 4,
        // then 5. The floor of 4 keeps the built-in ids free even when the pool is empty.
        id = soundPool.empty() ? 4 : std::max(4, soundPool.rbegin()->first + 1);
        std::vector<HitSoundPlayer>& players = soundPool[id];
        players.reserve(kCustomSoundStreams);
        for (int i = 0; i < kCustomSoundStreams; ++i) {
            players.emplace_back(id, clip);
        }
    } else {
        Log::Warning("Hit sound " + path + " cannot be played: " + request.ErrorText());
    }
    // A failure is remembered too, as id 0, so asking for the same file again neither reloads it
    // nor repeats the warning.
    customSounds.emplace(path, id);
    return id;
}

void HitEffectManager::Update() {
    for (auto& [id, players] : soundPool) {
        for (HitSoundPlayer& player : players) {
            player.Update(deltaDspTime);
        }
    }
    const double dsp = AudioSettings::DspTime();
    deltaDspTime = dsp - lastDspTime;
    lastDspTime = dsp;

    // Bursts that have had their half second go back to their pool.
    const double now = Time::time();
    std::erase_if(shown_, [&](Shown& entry) {
        HitEffect* effect = entry.effect.get();
        // The effect was destroyed while on screen; its entry goes without being returned to the
        // pool.
        if (effect == nullptr) {
            return true;
        }
        // A burst shown at 10.0 with a lifetime of 0.5 is due at 10.5, and the slack lets a frame
        // a hair before that count as on time.
        if (now + Time::kDeadlineSlack < entry.until) {
            return false;
        }
        // Hidden but not detached: a ghost keeps its line as parent until ShowEffect uses it
        // again.
        effect->object().SetActive(false);
        entry.pool->idle.push_back(entry.effect);
        return true;
    });
}

} // namespace tovi
