// What a level's effects file shows in the play scene, frame by frame: the effects active at the
// game time, with their parameters' values, handed to the renderer in file order (ScreenEffects
// on this object), and the background videos, each a raw image above the backdrop's dim and below
// the chart, fitted to the screen as the file says (cropCenter, inside, fit), with its opacity and
// dim. A video shows its frame for the video time; before its start it is not drawn, past its
// last frame it holds that frame. Without a display (headless plays, screenshots, videos made of a
// play) every video frame is waited for, so pictures are the same on every run; in the window the
// newest frame decoded is shown.
//
// Put on an object of the play scene, with backdrop the canvas the videos go under; it reads the
// level's effects (LevelInfo) when it starts, and again when a preview's reading of the level
// brings others; it reads nothing while the level has none.
#pragma once

#include "chart/ChartEffects.hpp"
#include "chart/EffectTimeline.hpp"
#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/draw/ScreenEffects.hpp"
#include "engine/draw/StreamedPicture.hpp"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace tovi {

class SceneObject;
class VideoDecoder;
namespace ui {
class RawImage;
class RectTransform;
} // namespace ui

class ChartEffectsView final : public Behaviour {
public:
    // The canvas object the videos are placed under, after what it holds so far.
    SceneObject* backdrop{nullptr};
    // Wait for each video frame (on a virtual clock); otherwise show the newest decoded. Set
    // from the backend when it starts.
    bool exactVideoFrames{true};

    ChartEffectsView();
    ~ChartEffectsView() override;

    void Start() override;
    void Update() override;

    // The level's effects in use (none before Start or without any).
    const ChartEffects* effects() const { return effects_.get(); }

private:
    struct Video {
        std::unique_ptr<VideoDecoder> decoder;
        std::shared_ptr<StreamedPicture> picture;
        Ref<ui::RawImage> image;
        Ref<ui::RectTransform> place;
        bool failed{false};
    };

    // The effects of the play's level, if it has any.
    static std::shared_ptr<const ChartEffects> LevelEffects();
    // Shows these effects from now on (none: nothing), in place of those shown before.
    void Take(std::shared_ptr<const ChartEffects> effects);
    void Show(double now);
    void Place(Video& video, const BackgroundVideo& about, int width, int height) const;

    std::shared_ptr<const ChartEffects> effects_;
    std::optional<EffectFrame> frame_;
    std::vector<EffectProgram> programs_;
    // The values of the effects active this frame, one block of the shader's parameters each.
    std::vector<std::array<float, 4>> values_;
    std::vector<Video> videos_;
    ScreenEffects* screen_{nullptr};
};

} // namespace tovi
