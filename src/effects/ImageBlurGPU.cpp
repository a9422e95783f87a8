#include "effects/ImageBlurGPU.hpp"

#include "engine/Log.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Time.hpp"
#include "engine/ui/Graphic.hpp"

namespace tovi {

int ImageBlurGPU::Iteration() const {
    if (sizeWithIterationCurve.length() == 0) {
        return 0;
    }
    const int steps = static_cast<int>(sizeWithIterationCurve.keys().back().time);
    return _half ? steps * 2 : steps;
}

void ImageBlurGPU::Awake() {
    image = object().GetComponent<ui::RawImage>();
    TextureBlur::blurShader = blurShader;
}

void ImageBlurGPU::StartBlur(bool halfStep) {
    if (_started) {
        return;
    }
    _started = true;
    _half = halfStep;
    _iter = 0;
    ui::RawImage* element = image.get();
    if (element == nullptr || !element->texture) {
        Log::Warning("ImageBlurGPU on " + object().name() + " has no picture to blur");
        _done = true;
        return;
    }
    blur = std::make_unique<TextureBlur>(*element->texture, downSample, RenderTextureFormat::ARGBFloat,
                                         object().name());
    // The working image shows straight from where it is worked, until the read-back at the end.
    element->workingImage = blur->DestRenderTexture().image;
    _startTime = Time::time();
    // With no step to take (one key or none, or a last key before 1) the unblurred copy stays.
    if (sizeWithIterationCurve.length() <= 1 || Iteration() <= 0) {
        element->texture = blur->Texture();
        element->workingImage.reset();
        _done = true;
    }
}

void ImageBlurGPU::Update() {
    if (!_started || _done) {
        return;
    }
    const int iteration = Iteration();
    bool stepped = false;
    while (_iter < iteration) {
        // In double precision and met a hair early, like every deadline on the engine's clocks,
        // so step k lands on the frame at which k * duration / N seconds have passed.
        const double due = static_cast<double>(duration) / iteration * (_iter + 1);
        if (due > Time::time() - _startTime + Time::kDeadlineSlack) {
            break;
        }
        _iter += 1;
        const float at = static_cast<float>(_half ? _iter / 2 : _iter);
        const auto size = static_cast<int>(sizeWithIterationCurve.Evaluate(at));
        if (_half) {
            blur->StepHalf(size);
        } else {
            blur->Step(size);
        }
        stepped = true;
        if (_iter == iteration) {
            if (ui::RawImage* element = image.get()) {
                element->texture = blur->Texture();
                element->workingImage.reset();
            }
            blur->Dispose();
            _done = true;
            return;
        }
    }
    // Steps in between show too: a half step leaves the result in the other image.
    if (ui::RawImage* element = image.get(); stepped && element != nullptr) {
        element->workingImage = blur->DestRenderTexture().image;
    }
}

void ImageBlurGPU::OnDestroy() {
    if (blur) {
        if (ui::RawImage* element = image.get()) {
            element->workingImage.reset();
        }
        blur->Dispose();
    }
}

Routine ImageBlurGPU::WaitBlurDone() {
    while (_started && !_done) {
        co_await NextFrame{};
    }
}

} // namespace tovi
