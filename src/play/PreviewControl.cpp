/*
 * Turns saves in the level folder and key presses into level swaps, seeks and pauses on the
 * controller. Each frame first gathers folder changes into a burst, which starts a reading when it
 * is due, then takes up a finished reading, then reads the keys and keeps the loop. songChanged_
 * carries the news of a saved song file over the frames between the change and the reading the
 * play accepts. The chosen speed is kept here as an index and handed over as an argument of each
 * seek.
 */
#include "play/PreviewControl.hpp"

#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/audio/AudioSettings.hpp"
#include "play/LevelController.hpp"
#include "play/LevelInfo.hpp"

#include <algorithm>
#include <chrono>

namespace tovi {
namespace {

// Names are lowered before they are compared, so entries in both lists must be lower case. A song
// ending has to stand in this list too, because TakeChanges drops a name that does not concern the
// level before it looks for a song.
constexpr std::string_view kLevelFileEndings[] = {".json", ".pec", ".bytes", ".csv", ".png", ".jpg", ".jpeg",
                                                  ".bmp",  ".gif", ".wav",   ".mp2", ".mp3", ".ogg", ".aiff",
                                                  ".vag",  ".mod", ".s3m",   ".it",  ".yml", ".txt", ".glsl",
                                                  ".frag", ".mp4", ".webm",  ".mkv", ".mov", ".avi"};
constexpr std::string_view kSongEndings[] = {".wav", ".mp2", ".mp3", ".ogg", ".aiff",
                                             ".vag", ".mod", ".s3m", ".it"};

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
        // Changes ASCII letters only, whatever the locale, so the bytes of other UTF-8 characters
        // in a name stay as they are.
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return lower;
}

bool EndsWithAny(std::string_view name, std::span<const std::string_view> endings) {
    const std::string lower = Lower(name);
    return std::any_of(endings.begin(), endings.end(),
                       [&lower](std::string_view ending) { return lower.ends_with(ending); });
}

// Seconds on a steady clock: the saves come in real time, whatever clock the play runs on.
double RealNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Presses of the key this frame; held keys repeat where `repeats` says so.
int Presses(KeyCode key, bool repeats) {
    int count = 0;
    for (const InputEvent& event : Input::events()) {
        if (event.kind == InputEvent::Kind::Key && event.key == key && event.phase == TouchPhase::Began &&
            (repeats || !event.repeat)) {
            ++count;
        }
    }
    return count;
}

bool ShiftHeld() {
    return Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
}

} // namespace

// Names beginning with a dot are refused before their ending is looked at, so ".chart.json" does
// not count. A name without a known ending counts only if it is a folder now; the error code form
// makes a vanished entry read as no folder instead of throwing.
bool PreviewControl::ConcernsLevel(const std::filesystem::path& folder, std::string_view name) {
    if (name.empty() || name.front() == '.') {
        return false;
    }
    if (EndsWithAny(name, kLevelFileEndings)) {
        return true;
    }
    std::error_code ec;
    return std::filesystem::is_directory(folder / name, ec);
}

void PreviewControl::Start() {
    const LevelController* controller = level.get();
    const LevelInfo* info = controller != nullptr ? controller->request.level.get() : nullptr;
    if (info == nullptr || !info->ResourcesPath) {
        return;
    }
    if (!watch_.Watch(*info->ResourcesPath)) {
        Log::Warning("The level folder " + *info->ResourcesPath +
                     " cannot be watched: saves are not followed");
    }
}

// The steps below use level without checking it again, so this guard has to stay ahead of them.
void PreviewControl::Update() {
    LevelController* controller = level.get();
    if (controller == nullptr || controller->failed()) {
        return;
    }
    TakeChanges();
    TakeReading();
    ReadKeys();
    KeepLoop();
}

void PreviewControl::TakeChanges() {
    const double now = RealNow();
    const FolderChanges changes = watch_.TakeChanges();
    for (const std::string& name : changes.names) {
        if (!ConcernsLevel(watch_.folder(), name)) {
            continue;
        }
        songChanged_ = songChanged_ || EndsWithAny(name, kSongEndings);
        burst_.Add(now);
    }
    if (changes.overflowed) {
        // Too much to tell apart: everything is read again.
        songChanged_ = true;
        burst_.Add(now);
    }
    // Asked on frames without changes too, since a burst falls due as time passes and not only
    // when another name arrives.
    if (burst_.TakeDue(now)) {
        rereader_.Start(level->play().request().level);
    }
}

void PreviewControl::TakeReading() {
    std::optional<LevelReread> read = rereader_.Take();
    if (!read) {
        return;
    }
    ++readings_;
    LevelController& controller = *level;
    // songChanged_ is left set here and when the swap is refused, so the next reading that is
    // accepted still reloads the music.
    if (read->problem) {
        Log::Warning("The level could not be read again: " + DescribeReadProblem(*read->problem));
        problem_ = std::move(read->problem);
        return;
    }
    // Taken before the swap, because the swapped-in chart may bring another offset to compare
    // with.
    const double offsetBefore = controller.play().musicOffset();
    if (std::optional<std::string> refused = controller.SwapLevel(read->level)) {
        problem_ = ReadProblem{{}, std::nullopt, std::nullopt, *refused};
        return;
    }
    problem_.reset();
    warnings_ = std::move(read->warnings);
    Play& play = controller.play();
    if (std::exchange(songChanged_, false)) {
        controller.ReloadMusic();
    } else if (play.musicOffset() != offsetBefore) {
        // The chart's offset moved it against the music: the music goes on from the new place.
        controller.SeekTo(play.state().nowTime, speed());
    }
}

void PreviewControl::ReadKeys() {
    if (Presses(KeyCode::Escape, false) > 0 && leave) {
        leave();
        return;
    }
    // Each press toggles in turn, so two in one frame pause and go on again.
    for (int i = Presses(KeyCode::Space, false); i > 0; --i) {
        TogglePause();
    }
    const double seek = ShiftHeld() ? kLongSeek : kSeek;
    // Opposite presses cancel and repeats add up: three Right and one Left with Shift held make
    // one seek of 2 x 5 = 10 s.
    const int moves = Presses(KeyCode::RightArrow, true) - Presses(KeyCode::LeftArrow, true);
    if (moves != 0) {
        SeekBy(moves * seek);
    }
    const int frames = Presses(KeyCode::Period, true) - Presses(KeyCode::Comma, true);
    if (frames != 0 && level->play().state().IsPause() && level->play().phase() != PlayPhase::Waiting) {
        SeekBy(frames * frameStep);
    }
    const int faster = Presses(KeyCode::UpArrow, true) - Presses(KeyCode::DownArrow, true);
    if (faster != 0) {
        const auto last = static_cast<int>(kSpeeds.size()) - 1;
        // The sum is made in int because the index is unsigned: Down at index 0 gives -1, which
        // the clamp brings back to 0. Two Up from index 2 (speed 1) give index 4, speed 1.5.
        speedIndex_ = static_cast<size_t>(std::clamp(static_cast<int>(speedIndex_) + faster, 0, last));
        // Seeking to the present time is what hands the new speed to the level; the index alone
        // changes nothing in the play.
        SeekTo(level->play().state().nowTime);
    }
    const double now = level->play().state().nowTime;
    if (Presses(KeyCode::LeftBracket, false) > 0) {
        loopStart_ = now;
        // Keeps the rule that a set end lies after a set start, which KeepLoop needs to jump
        // backwards.
        if (loopEnd_ && *loopEnd_ <= now) {
            loopEnd_.reset();
        }
    }
    if (Presses(KeyCode::RightBracket, false) > 0) {
        // Without a start the section begins at 0, so an end set at 12 s loops 0 to 12. The start
        // is stored as well, so an end is never held without one.
        if (now > loopStart_.value_or(0)) {
            loopStart_ = loopStart_.value_or(0);
            loopEnd_ = now;
        } else {
            loopStart_.reset();
            loopEnd_.reset();
        }
    }
    // An even number of presses in one frame would leave the line numbers as they were, so only an
    // odd one switches them.
    if (Presses(KeyCode::L, false) % 2 == 1) {
        level->ShowLineNumbers(!level->showLineNumbers);
    }
}

void PreviewControl::TogglePause() {
    Play& play = level->play();
    const double dsp = AudioSettings::DspTime();
    if (play.phase() == PlayPhase::Running || play.phase() == PlayPhase::Resuming) {
        play.Pause(dsp, AudioSettings::SafeScheduleLead());
        return;
    }
    if (play.phase() != PlayPhase::Paused && play.phase() != PlayPhase::CountingDown) {
        return;
    }
    // Going on from the end would leave nothing to play, so the play is first put back to the
    // loop's start, or to 0 without one.
    if (play.AtEnd()) {
        SeekTo(loopStart_.value_or(0));
    }
    play.Continue(dsp, 0);
}

void PreviewControl::SeekBy(double seconds) {
    SeekTo(level->play().state().nowTime + seconds);
}

// The keys and the loop seek through here, so each of their seeks carries the current speed.
void PreviewControl::SeekTo(double gameTime) {
    const Play& play = level->play();
    const double end = play.musicLength() > 0 ? std::max(0.0, play.EndTime()) : gameTime;
    level->SeekTo(std::clamp(gameTime, 0.0, end), speed());
}

// Runs after ReadKeys, so setting the loop's end while the play runs jumps back in the same frame.
// A paused play may stand past the end until it runs again.
void PreviewControl::KeepLoop() {
    const Play& play = level->play();
    if (loopEnd_ && play.state().IsRunning() && play.state().nowTime >= *loopEnd_) {
        SeekTo(loopStart_.value_or(0));
    }
}

} // namespace tovi
