/*
 * Builds a mixer for each output and keeps a non-owning pointer to the output made last.
 */
#include "engine/audio/AudioOutput.hpp"

#include <stdexcept>

namespace tovi {
namespace {

AudioOutput* g_current = nullptr;

} // namespace

AudioOutput::AudioOutput(int sampleRate) {
    if (sampleRate <= 0) {
        throw std::invalid_argument("an audio output needs a positive sample rate");
    }
    mixer_ = std::make_shared<Mixer>(sampleRate);
    g_current = this;
}

AudioOutput::~AudioOutput() {
    // A newer output may have taken over, and destroying an older one must not unset it.
    if (g_current == this) {
        g_current = nullptr;
    }
}

AudioOutput* AudioOutput::Current() {
    return g_current;
}

} // namespace tovi
