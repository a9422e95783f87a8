/*
 * Turns a level's chart effects and background videos into what the renderer draws at the current
 * game time. Take builds the lasting parts once for a set of effects: shader programs, decoders
 * and raw images. Show then runs each frame, evaluates the timeline into frame_ and refills the
 * screen effects and video pictures from it. The screen effects point into programs_ and values_,
 * so those two must not move or change between a Show and the drawing of its result.
 */
#include "app/ChartEffectsView.hpp"

#include "engine/Camera.hpp"
#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Screen.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/video/VideoDecoder.hpp"
#include "engine/video/VideoError.hpp"
#include "play/LevelController.hpp"
#include "play/LevelInfo.hpp"
#include "play/Play.hpp"

#include <algorithm>

namespace tovi {
namespace {

// Vec4 leaves the switch for the last return, which also serves a value outside the enum.
EffectUniformType UniformOf(ParameterType type) {
    switch (type) {
    case ParameterType::Float:
        return EffectUniformType::Float;
    case ParameterType::Int:
        return EffectUniformType::Int;
    case ParameterType::Vec2:
        return EffectUniformType::Vec2;
    case ParameterType::Vec4:
        break;
    }
    return EffectUniformType::Vec4;
}

EffectProgram ProgramOf(const EffectShader& shader) {
    EffectProgram program;
    // A built-in by its name, a chart's own by its path as the file writes it.
    program.name = shader.name;
    program.builtin = shader.builtin.has_value();
    program.source = shader.source;
    // The order of the shader's list is kept: the values Show hands on carry no names, so only
    // their position ties them to a parameter.
    for (const ShaderParameter& parameter : shader.parameters) {
        program.parameters.push_back({parameter.name, UniformOf(parameter.type)});
    }
    return program;
}

} // namespace

ChartEffectsView::ChartEffectsView() = default;
ChartEffectsView::~ChartEffectsView() = default;

void ChartEffectsView::Start() {
    exactVideoFrames = !Engine::Get().backend().realTime();
    Take(LevelEffects());
}

// Compares the pointers, not the contents, so an unchanged record costs nothing and a newly read
// one is taken even when its effects are equal.
void ChartEffectsView::Update() {
    // A preview reads the level again as it is edited: the effects follow its record.
    if (std::shared_ptr<const ChartEffects> now = LevelEffects(); now != effects_) {
        Take(std::move(now));
    }
    if (effects_) {
        Show(LevelController::nowTime);
    }
}

std::shared_ptr<const ChartEffects> ChartEffectsView::LevelEffects() {
    // The play is made with the controller, so it is there by the first frame.
    const LevelController* controller = LevelController::instance();
    // Effects that hold neither an effect nor a video count as none, which spares the view its
    // component and its work per frame.
    const LevelInfo* info = controller != nullptr ? controller->play().request().level.get() : nullptr;
    if (info == nullptr || !info->effects ||
        (info->effects->effects.empty() && info->effects->videos.empty())) {
        return nullptr;
    }
    return info->effects;
}

// Clears everything built from the old effects before the new ones come in, as frame_, programs_
// and the screen effects refer to them. With null it stops there and the view shows nothing. A
// level without effects from the start gets no ScreenEffects at all, so screen_ can still be null
// here.
void ChartEffectsView::Take(std::shared_ptr<const ChartEffects> effects) {
    for (Video& video : videos_) {
        if (ui::RawImage* image = video.image.get()) {
            Destroy(image->object());
        }
    }
    videos_.clear();
    programs_.clear();
    values_.clear();
    frame_.reset();
    if (screen_ != nullptr) {
        screen_->effects.clear();
    }
    effects_ = std::move(effects);
    if (!effects_) {
        return;
    }
    frame_.emplace(*effects_);
    programs_.reserve(effects_->shaders.size());
    for (const EffectShader& shader : effects_->shaders) {
        programs_.push_back(ProgramOf(shader));
    }
    size_t values = 0;
    for (const ChartEffect& effect : effects_->effects) {
        values += effect.values.size();
    }
    // Room for every effect at once, so the spans handed on never move within a frame.
    values_.reserve(values);
    // The component is made once and kept for later sets of effects; only its list is emptied.
    if (screen_ == nullptr) {
        screen_ = &object().AddComponent<ScreenEffects>();
    }
    screen_->effects.reserve(effects_->effects.size());

    for (const BackgroundVideo& about : effects_->videos) {
        // An entry is added even for a video that fails to open, because Show finds a video by its
        // index in the file's list.
        Video& video = videos_.emplace_back();
        try {
            video.decoder = std::make_unique<VideoDecoder>(about.file);
        } catch (const VideoError& e) {
            Log::Warning(std::string("Background video ") + about.name + " is left out: " + e.what());
            video.failed = true;
            continue;
        }
        // Without a canvas the entry has no image, and Show passes over it.
        if (backdrop == nullptr) {
            continue;
        }
        SceneObject& shown = SceneObject::Create("BackgroundVideo", backdrop);
        auto& place = shown.AddComponent<ui::RectTransform>();
        place.StretchToParent();
        auto& image = shown.AddComponent<ui::RawImage>();
        image.raycastTarget = false;
        // Hidden until Show has a decoded frame for it; before that the stream has no pixels to
        // draw.
        image.SetEnabled(false);
        video.picture = std::make_shared<StreamedPicture>();
        image.stream = video.picture;
        video.image = Ref<ui::RawImage>(image);
        video.place = Ref<ui::RectTransform>(place);
    }
    // Fills the lists at once, so that the frame in which the effects change already shows the new
    // ones.
    Show(LevelController::nowTime);
}

void ChartEffectsView::Show(double now) {
    EvaluateEffects(*effects_, now, *frame_);
    // Clearing keeps the room reserved in Take, so the pushes below do not reallocate and earlier
    // spans stay valid.
    values_.clear();
    screen_->effects.clear();
    screen_->time = now;
    for (const ActiveEffect& active : frame_->effects()) {
        const size_t first = values_.size();
        for (const EffectValue& value : active.values) {
            values_.push_back(value.v);
        }
        ScreenEffect effect;
        effect.program = &programs_[active.effect->shader];
        effect.global = active.effect->global;
        // The span covers this effect's own block: after an effect with 2 values, one with 3 gets
        // the entries 2 to 4.
        effect.values = std::span<const std::array<float, 4>>(values_.data() + first, active.values.size());
        screen_->effects.push_back(effect);
    }

    // All images are hidden first and only the active videos are shown again, so a video that is
    // no longer active disappears without a check of its own.
    for (Video& video : videos_) {
        if (ui::RawImage* image = video.image.get()) {
            image->SetEnabled(false);
        }
    }
    for (const ActiveVideo& active : frame_->videos()) {
        Video& video = videos_[active.index];
        ui::RawImage* image = video.image.get();
        if (video.failed || image == nullptr) {
            continue;
        }
        // Stays null when the decoder has no frame to give yet; the image then remains hidden for
        // this frame.
        const VideoFrame* shown = nullptr;
        try {
            shown = exactVideoFrames ? &video.decoder->WaitFrameAt(active.videoTime)
                                     : video.decoder->FrameAt(active.videoTime);
        } catch (const VideoError& e) {
            Log::Warning(std::string("Background video ") + active.video->name + " stops: " + e.what());
            // A video that fails while decoding is not tried again, so the warning is logged once
            // and the others play on.
            video.failed = true;
            continue;
        }
        // Place divides by the height, so an empty frame must not get that far.
        if (shown == nullptr || shown->width <= 0 || shown->height <= 0) {
            continue;
        }
        StreamedPicture& picture = *video.picture;
        // The pixels are not copied: the picture points at those of the frame the decoder
        // returned.
        picture.pixels = shown->pixels.data();
        picture.width = shown->width;
        picture.height = shown->height;
        picture.frame = shown->number;
        // The dim is a black cover over the video alone: the video's colour scaled down.
        const float lit = 1.0f - std::clamp(active.dim, 0.0f, 1.0f);
        // A dim of 0.3 leaves 0.7 of each colour channel and does not touch the opacity. At
        // opacity 0 the image is switched off.
        image->color = {lit, lit, lit, std::clamp(active.alpha, 0.0f, 1.0f)};
        image->SetEnabled(image->color.a > 0);
        Place(video, *active.video, shown->width, shown->height);
    }
}

// Sets anchors and uvRect anew for each frame shown, so a resized window or a changed aspect takes
// effect at once. Widths are fractions of the screen: with a screen of aspect 2.0 and a play area
// of 1.6, side is 0.1 and across is 0.8.
void ChartEffectsView::Place(Video& video, const BackgroundVideo& about, int width, int height) const {
    ui::RectTransform* place = video.place.get();
    ui::RawImage* image = video.image.get();
    if (place == nullptr || image == nullptr) {
        return;
    }
    // Fitted to the play area: the screen, or its middle where the chart keeps its aspect.
    const float screen =
        static_cast<float>(Screen::width()) / static_cast<float>(std::max(Screen::height(), 1));
    const float area = Camera::MainAspect();
    const float side = area < screen ? (1 - area / screen) / 2 : 0;
    const float across = 1 - 2 * side;
    const float picture = static_cast<float>(width) / static_cast<float>(height);
    place->StretchToParent();
    place->anchorMin = {side, 0};
    place->anchorMax = {1 - side, 1};
    image->uvRect = {0, 0, 1, 1};
    switch (about.scale) {
    // The anchors and the full uvRect set above already stretch the picture over the area,
    // whatever its own shape.
    case VideoScale::Fit:
        break;
    case VideoScale::CropCenter:
        // The part of the picture of the play area's shape, from its middle.
        if (picture > area) {
            // A picture of aspect 2.0 in an area of 1.6 shows 0.8 of its width, starting at 0.1.
            const float shown = area / picture;
            image->uvRect = {(1 - shown) / 2, 0, shown, 1};
        } else {
            const float shown = picture / area;
            image->uvRect = {0, (1 - shown) / 2, 1, shown};
        }
        break;
    case VideoScale::Inside:
        // The whole picture, in the middle of the play area, bars beside or above it.
        if (picture > area) {
            const float shown = area / picture;
            place->anchorMin = {side, (1 - shown) / 2};
            place->anchorMax = {1 - side, (1 + shown) / 2};
        } else {
            // A picture of aspect 1.2 in an area of 1.6 takes 0.75 of it; with side 0.1 and across
            // 0.8 the anchors are 0.2 and 0.8, which is 0.6 of the screen's width.
            const float shown = picture / area;
            place->anchorMin = {side + across * (1 - shown) / 2, 0};
            place->anchorMax = {side + across * (1 + shown) / 2, 1};
        }
        break;
    }
}

} // namespace tovi
