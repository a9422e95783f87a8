// The practice panel "Practice": the chosen level played from a start time, to an end time or
// the music's end, at a speed from 0.5 to 2.0 in steps of 0.05, once or looped until the player
// leaves. Escape goes back to the menu, Enter starts. A section without a note to judge is refused
// here, by the chart that is read in the background while the panel is open.
#pragma once

#include "chart/Chart.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Toggle.hpp"
#include "framework/BasePanel.hpp"
#include "play/PracticeOptions.hpp"

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tovi {

class PracticeCtrl final : public BasePanel {
public:
    Ref<ui::InputField> from;
    Ref<ui::InputField> to;
    Ref<ui::Text> speed;
    Ref<ui::Toggle> loop;
    // Why the fields cannot be practised.
    Ref<ui::Text> status;

    void Start() override;
    void Update() override;
    void ShowMe() override;

    void Slower();
    void Faster();
    void StartPractice();
    void BackToMenu();

    // What the fields ask for, or what is wrong with them.
    std::variant<PracticeOptions, std::string> ReadFields() const;
    const PracticeOptions& shown() const { return shown_; }

private:
    void ShowSpeed();
    // Why the section cannot be practised in the chosen level's chart, or nothing.
    std::optional<std::string> SectionProblem(const PracticeOptions& options);

    // The last practice asked for, shown again the next time the panel opens.
    PracticeOptions shown_;
    // The chosen level's chart, being read; nothing when it cannot be read (the level's own load
    // then says why).
    std::shared_future<std::shared_ptr<const Chart>> chart_;
};

// The text of a practice time field as seconds: a finite number of at least 0, nothing
// otherwise. Empty text is nothing too.
std::optional<double> ParsePracticeTime(std::string_view text);

} // namespace tovi
