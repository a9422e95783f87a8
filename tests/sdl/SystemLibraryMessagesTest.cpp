// What the sound system and the Wayland client library say on their own goes to our log at debug
// level instead of stderr: a machine without sound card or runtime folder stays quiet.
#include "engine/sdl/SystemLibraryMessages.hpp"

#include "engine/Log.hpp"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace tovi {
namespace {

TEST(SystemLibraryMessages, AlsasComplaintsReachTheLogAtDebugLevelOnly) {
    RouteSystemLibraryMessages();
    std::vector<std::pair<LogLevel, std::string>> lines;
    const LogSubscription subscription([&lines](LogLevel level, std::string_view message) {
        lines.emplace_back(level, std::string(message));
    });

    testing::internal::CaptureStderr();
    snd_pcm_t* pcm = nullptr;
    // No machine has card 97: ALSA says "cannot find card" through its error handler.
    const int opened = snd_pcm_open(&pcm, "hw:97,0", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    const std::string printed = testing::internal::GetCapturedStderr();
    if (opened == 0) {
        snd_pcm_close(pcm);
    }

    EXPECT_LT(opened, 0);
    EXPECT_EQ(printed, "");
    ASSERT_FALSE(lines.empty());
    for (const auto& [level, message] : lines) {
        EXPECT_EQ(level, LogLevel::Debug) << message;
        EXPECT_TRUE(message.starts_with("ALSA ")) << message;
    }
}

} // namespace
} // namespace tovi
