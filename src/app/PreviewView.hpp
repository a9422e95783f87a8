// What a live preview shows over the play: a time bar with the notes' density over the song, the
// place played and the loop section; the time, the speed and whether it is paused; why the last
// save could not be read (its file, line and column) until one can, or what a read passed over;
// a moment's word that a save was read; and the keys.
#pragma once

#include "engine/Component.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tovi {

struct Chart;
class LevelController;
class PreviewControl;

class PreviewView final : public Behaviour {
public:
    // Spans of the density bar.
    static constexpr size_t kBins = 200;

    Ref<LevelController> level;
    Ref<PreviewControl> preview;
    Ref<ui::RectTransform> head;
    Ref<ui::RectTransform> loop;
    std::vector<Ref<ui::RectTransform>> bins;
    Ref<ui::Text> time;
    Ref<ui::Text> state;
    Ref<ui::Text> speed;
    Ref<ui::Text> loopText;
    Ref<ui::Text> read;
    // The panel telling of a save that could not be read, or of what a read passed over.
    Ref<SceneObject> notice;
    Ref<ui::Text> noticeTitle;
    Ref<ui::Text> noticeText;

    void Start() override;
    void Update() override;

private:
    void ShowDensity(const Chart& chart, double length);
    void ShowNotice();

    // The table's texts with a value to fill in, cut at their "{}", so that a frame's texts are
    // put together in place.
    std::vector<std::string> timePieces_;
    std::vector<std::string> speedPieces_;
    std::string paused_;
    std::string scratch_;
    const Chart* densityOf_{nullptr};
    double densityLength_{-1};
    int readingsShown_{-1};
    double shownSpeed_{-1};
    // The loop marks the loop text was put together for, once it has been.
    std::pair<std::optional<double>, std::optional<double>> shownMarks_;
    bool loopShown_{false};
    float readFor_{0};
};

// The preview's part of the play scene's heads-up display.
void BuildPreviewView(SceneObject& hud, LevelController& level, PreviewControl& preview);

} // namespace tovi
