// Blurs the picture of the raw image on its object step by step, spread over duration seconds of
// scaled time: step k of N (N = the time of the curve's last key) comes on the first frame at
// which k * duration / N seconds have passed since StartBlur, with the blur size the curve gives
// for k. In half-step mode each pass is a step of its own (2N of them, the curve read at k / 2).
// The element shows the blur as it goes and, after the last step, the finished picture.
#pragma once

#include "effects/Curve.hpp"
#include "effects/TextureBlur.hpp"
#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"

#include <memory>

namespace tovi {
namespace ui {
class RawImage;
}

class ImageBlurGPU final : public Behaviour {
public:
    Ref<ui::RawImage> image;
    std::unique_ptr<TextureBlur> blur;
    const BlurShader* blurShader{nullptr};
    float duration{1};
    Curve sizeWithIterationCurve;
    // The blur works on the picture shrunk by this factor (a blurred picture loses nothing by it,
    // and each halving makes the steps four times cheaper).
    int downSample{1};

    // The number of steps: the curve's last key time toward zero, doubled in half-step mode.
    int Iteration() const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Starts once; later calls do nothing.
    void StartBlur(bool halfStep);
    // Ends at once when the blur was never started or is done; otherwise at the first frame
    // that finds it done. Host it on this behaviour (or keep this behaviour alive while it runs).
    Routine WaitBlurDone();

    bool isStarted() const { return _started; }
    bool isDone() const { return _done; }
    int stepsDone() const { return _iter; }

private:
    // Scaled time at StartBlur.
    double _startTime{0};
    int _iter{0};
    bool _half{false};
    bool _started{false};
    bool _done{false};
};

} // namespace tovi
