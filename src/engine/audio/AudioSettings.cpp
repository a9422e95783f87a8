/*
 * Looks up the current output anew on each call, keeping nothing between calls, so the answers
 * follow a change of output.
 */
#include "engine/audio/AudioSettings.hpp"

#include "engine/audio/AudioOutput.hpp"

namespace tovi {

double AudioSettings::DspTime() {
    AudioOutput* output = AudioOutput::Current();
    return output != nullptr ? output->GetMixer().DspTime() : 0.0;
}

int AudioSettings::BufferSize() {
    AudioOutput* output = AudioOutput::Current();
    return output != nullptr ? output->BufferSize() : 0;
}

int AudioSettings::SampleRate() {
    AudioOutput* output = AudioOutput::Current();
    // Falls back to a usable rate rather than 0, because frame and time conversions divide by it
    // or multiply with it.
    return output != nullptr ? output->SampleRate() : kDefaultSampleRate;
}

double AudioSettings::SafeScheduleLead() {
    AudioOutput* output = AudioOutput::Current();
    return output != nullptr ? output->ScheduleLead() : 0.0;
}

void AudioSettings::RequestBufferSize(int frames) {
    if (AudioOutput* output = AudioOutput::Current()) {
        output->RequestBufferSize(frames);
    }
}

} // namespace tovi
