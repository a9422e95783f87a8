// Loading clips through the background request from files the tests write themselves: every
// format the player reads, and the bad files a loading routine must see fail.
#include "AudioTestSupport.hpp"
#include "engine/audio/AudioClipRequest.hpp"
#include "engine/audio/AudioDecoder.hpp"
#include "engine/audio/SndfileDecoder.hpp"
#include "engine/audio/VorbisDecoder.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <string>

// The Vorbis encoder leaks a block of its set-up for six channels (5.1); the tests only write
// such files, so that one leak is not ours to find.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this hook by its exact C name. The string holds patterns matched against
    // the function names in a leak's stack, so a leak whose stack lacks this one is still
    // reported.
    return "leak:vorbis_encode_setup_init\n";
}

namespace tovi {
namespace {

// Loads and blocks, so callers can read the clip or the error at once. A failed load must be done
// as well, which is why the bad-file tests come through here too. The check is an EXPECT because
// the fatal ASSERT macros need a function returning void.
AudioClipRequest LoadAndWait(const std::filesystem::path& file, AudioType type) {
    AudioClipRequest request = AudioClipRequest::Load(file, type);
    AudioClipRequest::WaitForAll();
    EXPECT_TRUE(request.IsDone());
    return request;
}

// One format seen from both sides: `format` is what libsndfile is told to write, `type` is what
// the player is told it gets. `lossless` picks how tightly the decoded sound is held to the
// source.
struct FormatCase {
    const char* file;
    int format;
    AudioType type;
    bool lossless;
};

// BadFilesFailTheRequestWithAClearError picks rows by index (0 WAV, 1 AIFF, 2 FLAC, 3 Ogg, 4 MP3),
// so a new format goes at the end.
const FormatCase kFormats[] = {
    {"song.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, AudioType::WAV, true},
    {"song.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, AudioType::AIFF, true},
    {"song.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, AudioType::FLAC, true},
    {"song.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, AudioType::OGGVORBIS, false},
    {"song.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, AudioType::MPEG, false},
};

// Half a second of 440 Hz at 44.1 kHz in the given format.
std::string Encoded(const test::TempFolder& dir, const FormatCase& format) {
    // The prefix keeps the encoder's file apart from the one a test writes under the plain name,
    // since both live in the same folder.
    const auto file = dir / (std::string("source-") + format.file);
    EXPECT_TRUE(test::WriteSound(file, format.format, test::Sine(440, 0.5, 44100, 2))) << format.file;
    return test::ReadBytes(file);
}

TEST(AudioDecoding, EveryFormatLoadsAtTheOutputRate) {
    test::TempFolder dir;
    for (const FormatCase& format : kFormats) {
        SCOPED_TRACE(format.file);
        test::WriteBytes(dir / format.file, Encoded(dir, format));
        // Each file is loaded twice: with its type named, then as Unknown, where the loader must
        // find the format by itself.
        for (const AudioType type : {format.type, AudioType::Unknown}) {
            const AudioClipRequest request = LoadAndWait(dir / format.file, type);
            ASSERT_TRUE(request.Clip()) << request.ErrorText();
            EXPECT_EQ(request.ErrorText(), "");
            const AudioClip& clip = *request.Clip();
            EXPECT_EQ(clip.Name(), format.file);
            EXPECT_EQ(clip.SampleRate(), 48000);
            EXPECT_EQ(clip.Channels(), 2);
            const std::vector<float> samples(clip.Samples().begin(), clip.Samples().end());
            if (format.lossless) {
                // Half a second at 44.1 kHz is 22050 frames; at 48 kHz it becomes 22050 × 48000 /
                // 44100 = 24000. A clip merely relabelled with the new rate would keep 22050 and
                // fail here.
                EXPECT_NEAR(static_cast<double>(clip.Frames()), 24000, 2);
                // 440 Hz for half a second is 220 cycles, whatever the rate.
                EXPECT_NEAR(test::Cycles(samples, 2), 220, 1);
                // A sine with a peak of 0.5 has an RMS of 0.5 / √2, about 0.354, so a change of
                // level shows here.
                EXPECT_NEAR(test::Rms(samples), 0.5 / std::sqrt(2.0), 0.01);
            } else {
                // Lossy coders add a little silence at the ends.
                EXPECT_NEAR(clip.Length(), 0.5, 0.08);
                EXPECT_NEAR(test::Cycles(samples, 2), 220, 3);
                EXPECT_NEAR(test::Rms(samples), 0.5 / std::sqrt(2.0), 0.05);
            }
        }
    }
}

TEST(AudioDecoding, SoundAtTheOutputRateIsTakenAsItIs) {
    test::TempFolder dir;
    const test::Sound sine = test::Sine(1000, 0.25, 48000, 1);
    // Float samples already at 48 kHz need neither rounding nor rate conversion, so the check
    // below can ask for exact equality.
    ASSERT_TRUE(test::WriteSound(dir / "beat.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, sine));
    const AudioClipRequest request = LoadAndWait(dir / "beat.wav", AudioType::WAV);
    ASSERT_TRUE(request.Clip()) << request.ErrorText();
    EXPECT_EQ(request.Clip()->Channels(), 1);
    // With both end iterators given, std::equal also fails when the lengths differ.
    EXPECT_TRUE(std::equal(request.Clip()->Samples().begin(), request.Clip()->Samples().end(),
                           sine.samples.begin(), sine.samples.end()));
}

TEST(AudioDecoding, TrackerModulesRenderOnceThrough) {
    for (const AudioType type : {AudioType::MOD, AudioType::Unknown}) {
        const AudioClipRequest request = AudioClipRequest::FromBytes("tiny.mod", test::TinyModule(), type);
        AudioClipRequest::WaitForAll();
        ASSERT_TRUE(request.Clip()) << request.ErrorText();
        EXPECT_EQ(request.Clip()->Channels(), 2);
        EXPECT_EQ(request.Clip()->SampleRate(), 48000);
        // 64 rows of 6 ticks of 20 ms, and the short tail the library renders after the last row.
        EXPECT_GE(request.Clip()->Length(), 7.68f);
        // The upper bound catches a module that starts over: a second pass would bring it to about
        // 15.4 s.
        EXPECT_LE(request.Clip()->Length(), 7.9f);
        EXPECT_GT(test::Rms({request.Clip()->Samples().begin(), request.Clip()->Samples().end()}), 0.01);
    }
}

// `file` is both the name the bytes are written under and the name the error must begin with.
struct BadCase {
    const char* file;
    AudioType type;
    std::string bytes;
    const char* reason; // part of the error text; empty where the library words it
};

// A sine under a tone that rises, another in each channel: a join that slipped by a frame, or a
// channel folded to the wrong side, would show.
test::Sound RisingTones(double seconds, int rate, int channels) {
    test::Sound sound = test::Sine(440, seconds, rate, channels);
    for (size_t i = 0; i < sound.samples.size(); ++i) {
        // Samples are interleaved, so the remainder gives the channel and the quotient the frame:
        // in stereo, sample 5 is channel 1 of frame 2.
        const auto channel = static_cast<int>(i % static_cast<size_t>(channels));
        const double t = static_cast<double>(i / static_cast<size_t>(channels)) / rate;
        // The phase grows with 60 t², so the pitch rises by 120 Hz a second: channel 0 goes from
        // 100 Hz to 2500 Hz in 20 s, and each further channel lies 200 Hz higher. No two moments
        // sound alike, which a steady tone could not offer.
        sound.samples[i] += static_cast<float>(0.3 * std::sin(2 * M_PI * (100 + 60 * t + 200 * channel) * t));
    }
    return sound;
}

TEST(AudioDecoding, ALongStreamDecodedInPiecesIsTheWholeStreamAtTheWantedRate) {
    // Ogg Vorbis and MP3, 20 s of rising tones: long enough to be decoded in pieces side by side, and every
    // frame of it, across the joins, is what a reader from the start gives, folded and converted in one pass.
    test::TempFolder dir;
    constexpr int kOgg = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    constexpr int kMp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    // `rate` is the rate asked of the decoder; the files are all written at 44.1 kHz. The first
    // row therefore needs no conversion, and the three-channel row needs folding to stereo.
    const struct {
        int format;
        int channels;
        int rate;
    } cases[] = {{kOgg, 2, 44100}, {kOgg, 2, 48000}, {kOgg, 1, 48000}, {kOgg, 3, 48000}, {kMp3, 2, 48000}};
    for (const auto& c : cases) {
        SCOPED_TRACE((c.format == kOgg ? "Ogg, " : "MP3, ") + std::to_string(c.channels) + " channels to " +
                     std::to_string(c.rate));
        const test::Sound sound = RisingTones(20, 44100, c.channels);
        const std::filesystem::path file = dir / (c.format == kOgg ? "long.ogg" : "long.mp3");
        ASSERT_TRUE(test::WriteSound(file, c.format, sound));
        // The reference is the file read back, not `sound`, because lossy coding has already
        // changed the samples.
        const test::Sound read = test::ReadSound(file);
        // The clip a one-pass decode makes.
        const AudioClipPtr expected = AudioClip::Create("long", read.samples, c.channels, 44100, c.rate);
        const DecodedAudio decoded = DecodeWithSndfile(test::ReadBytes(file), c.rate);
        EXPECT_EQ(decoded.channels, std::min(c.channels, 2));
        EXPECT_EQ(decoded.sampleRate, c.rate);
        // This must stop the test on a mismatch: the std::equal below takes no end for the second
        // range and would read past a shorter clip.
        ASSERT_EQ(decoded.samples.size(), expected->Samples().size());
        // Equality is exact, so a rate converter that started afresh at a join would fail even
        // where the difference is too small to hear.
        EXPECT_TRUE(std::equal(decoded.samples.begin(), decoded.samples.end(), expected->Samples().begin()));
    }
}

TEST(AudioDecoding, ALongVorbisStreamDecodedInPiecesIsTheOnePassDecodeConverted) {
    // 25 s: three pieces at any rate, so two joins. Every frame, across the joins, is what the
    // decoder gives reading from the start, folded and converted in one pass.
    test::TempFolder dir;
    // The rows cover streams with and without rate conversion, mono, stereo, and six channels that
    // must fold to two.
    const struct {
        int rate;
        int channels;
        int to;
    } cases[] = {
        {44100, 2, 48000}, {48000, 2, 48000}, {22050, 1, 48000}, {44100, 6, 48000}, {48000, 1, 48000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels from " + std::to_string(c.rate) + " to " +
                     std::to_string(c.to));
        const std::filesystem::path file = dir / "long.ogg";
        ASSERT_TRUE(
            test::WriteSound(file, SF_FORMAT_OGG | SF_FORMAT_VORBIS, RisingTones(25, c.rate, c.channels)));
        const std::string bytes = test::ReadBytes(file);
        // Without a target rate the decoder keeps the stream's own rate and all its channels, six
        // included; folding and conversion are left to AudioClip::Create.
        const DecodedAudio whole = DecodeVorbis(bytes);
        ASSERT_EQ(whole.sampleRate, c.rate);
        ASSERT_EQ(whole.channels, c.channels);
        const AudioClipPtr expected = AudioClip::Create("long", whole.samples, c.channels, c.rate, c.to);
        const DecodedAudio pieces = DecodeVorbis(bytes, c.to);
        EXPECT_EQ(pieces.channels, std::min(c.channels, 2));
        EXPECT_EQ(pieces.sampleRate, c.to);
        ASSERT_EQ(pieces.samples.size(), expected->Samples().size());
        EXPECT_TRUE(std::equal(pieces.samples.begin(), pieces.samples.end(), expected->Samples().begin()));
    }
}

TEST(AudioDecoding, ALongDamagedVorbisStreamStillTellsWhatIsWrong) {
    test::TempFolder dir;
    ASSERT_TRUE(
        test::WriteSound(dir / "long.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, RisingTones(25, 44100, 2)));
    const std::string ogg = test::ReadBytes(dir / "long.ogg");
    std::string damaged = ogg;
    // Replaces 200 bytes with as many others, so the length stays and only the content is wrong.
    // Two thirds of the way in lies well past the first piece, so the error has to come out of a
    // later one.
    damaged.replace(damaged.size() * 2 / 3, 200, 200, '\x5A');
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"damaged.ogg", damaged, "the file is damaged"},
        {"cut.ogg", ogg.substr(0, ogg.size() * 2 / 3), "cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Called directly rather than through a request, so the failure arrives as an
            // exception instead of an error text.
            DecodeAudioClip(c.name, c.bytes, AudioType::OGGVORBIS, 48000);
            ADD_FAILURE() << "decoded";
        } catch (const AudioLoadError& e) {
            const std::string error = e.what();
            // Searching backwards from position 0 can only match at the very start, so this asks
            // whether the error begins with those words.
            EXPECT_EQ(error.rfind(std::string("Cannot load ") + c.name, 0), 0u) << error;
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
    }
}

TEST(AudioDecoding, BadFilesFailTheRequestWithAClearError) {
    test::TempFolder dir;
    const std::string text = "This is a note about the level, not a sound file.\n";
    auto half = [](const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); };
    const std::string wav = Encoded(dir, kFormats[0]);
    const std::string ogg = Encoded(dir, kFormats[3]);
    // Bytes overwritten from `at` on, the file's length kept.
    auto damaged = [](std::string bytes, size_t at, size_t count) {
        bytes.replace(at, count, count, '\x5A');
        return bytes;
    };
    // The "header.wav" row keeps 44 bytes, the size of a plain PCM header, which promises samples
    // that do not follow. "damaged-header.ogg" overwrites bytes 30 to 49, inside the first Vorbis
    // header packet. The "damaged-sound" rows hit the middle of the stream, once with the type
    // named and once as Unknown, as both ways must report it.
    const BadCase cases[] = {
        {"empty.wav", AudioType::WAV, "", "the file is empty"},
        {"empty.mod", AudioType::MOD, "", "the file is empty"},
        {"empty.vag", AudioType::VAG, "", "the file is empty"},
        {"text.wav", AudioType::WAV, text, "Format not recognised"},
        {"text.mp3", AudioType::MPEG, text, ""},
        {"text.ogg", AudioType::OGGVORBIS, text, ""},
        {"text.aiff", AudioType::AIFF, text, ""},
        {"text.mod", AudioType::MOD, text, "not a module"},
        {"text.s3m", AudioType::S3M, text, "not a module"},
        {"text.it", AudioType::IT, text, "not a module"},
        {"text.vag", AudioType::VAG, text, "not a VAG file"},
        {"text.bin", AudioType::Unknown, text, ""},
        {"cut.wav", AudioType::WAV, half(wav), "cut short"},
        {"header.wav", AudioType::WAV, wav.substr(0, 44), "cut short"},
        {"cut.aiff", AudioType::AIFF, half(Encoded(dir, kFormats[1])), "cut short"},
        {"cut.flac", AudioType::FLAC, half(Encoded(dir, kFormats[2])), "cut short"},
        {"cut.ogg", AudioType::OGGVORBIS, half(ogg), "cut short"},
        {"cut-page.ogg", AudioType::OGGVORBIS, ogg.substr(0, ogg.size() - 10), "cut short"},
        {"damaged-header.ogg", AudioType::OGGVORBIS, damaged(ogg, 30, 20), ""},
        {"damaged-sound.ogg", AudioType::OGGVORBIS, damaged(ogg, ogg.size() / 2, 200), "damaged"},
        {"damaged-sound.bin", AudioType::Unknown, damaged(ogg, ogg.size() / 2, 200), "damaged"},
        {"cut.mp3", AudioType::MPEG, half(Encoded(dir, kFormats[4])), "cut short"},
        {"cut.mod", AudioType::MOD, test::TinyModule().substr(0, 600), "not a module"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.file);
        test::WriteBytes(dir / c.file, c.bytes);
        const AudioClipRequest request = LoadAndWait(dir / c.file, c.type);
        EXPECT_FALSE(request.Clip());
        const std::string error = request.ErrorText();
        // The error names the file alone, without its folder.
        EXPECT_EQ(error.rfind(std::string("Cannot load ") + c.file, 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(AudioDecoding, SoundOverAnHourIsRefusedBeforeItIsDecoded) {
    // A second over the hour at a low rate keeps the file small; its header tells the length.
    test::TempFolder dir;
    // 3601 s at 1000 one-byte samples a second is about 3.6 MB.
    ASSERT_TRUE(
        test::WriteSound(dir / "long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, test::Sine(100, 3601, 1000, 1)));
    const AudioClipRequest request = LoadAndWait(dir / "long.wav", AudioType::WAV);
    EXPECT_FALSE(request.Clip());
    // 3601 s is just over 60 minutes and is rounded up to 61; rounded down, the message would call
    // 60 minutes more than 60.
    EXPECT_NE(
        request.ErrorText().find("the sound lasts 61 minutes, more than the 60 minutes a song may have"),
        std::string::npos)
        << request.ErrorText();
}

TEST(AudioDecoding, AMissingFileFailsTheRequest) {
    test::TempFolder dir;
    // The file is never written. The failure has to arrive through the request, which still
    // becomes done.
    const AudioClipRequest request = LoadAndWait(dir / "gone.ogg", AudioType::OGGVORBIS);
    EXPECT_FALSE(request.Clip());
    EXPECT_NE(request.ErrorText().find("gone.ogg"), std::string::npos) << request.ErrorText();

    // A request that never loaded anything counts as done and failed, so code polling IsDone()
    // does not wait forever and finds an error text to show.
    const AudioClipRequest never;
    EXPECT_TRUE(never.IsDone());
    EXPECT_FALSE(never.Clip());
    EXPECT_FALSE(never.ErrorText().empty());
}

} // namespace
} // namespace tovi
