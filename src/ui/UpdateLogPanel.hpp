// The update-log panel "UpdateLog": the change log in the menus' language with its markers
// coloured, then the credits, built on the panel's first frame. The wheel and the arrow keys
// scroll it a line at a time; Escape goes back to the menu.
#pragma once

#include "engine/Object.hpp"
#include "engine/ui/Graphic.hpp"
#include "framework/BasePanel.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace tovi {

class UpdateLogPanel final : public BasePanel {
public:
    // The rich text that shows the log, in a box as tall as the view.
    Ref<ui::Text> text;
    // The change logs that ship with the program; the one chosen; the finished log.
    std::string txtZh;
    std::string txtEn;
    std::string txt;
    std::string log;

    void Awake() override;
    void Start() override;
    void Update() override;
    void ShowMe() override;

    void BackToMenu();
    // Moves the first line shown by lines, between the top and the first line from which the
    // rest of the log fits in the view.
    void ScrollBy(int lines);
    int firstLine() const { return firstLine_; }
    int lastFirstLine() const { return lastFirstLine_; }

private:
    // Where each line of log begins; every line of the log closes the tags it opens.
    std::vector<size_t> lineStarts_;
    int firstLine_{0};
    int lastFirstLine_{0};
};

// The height the log takes at the given size of its plain lines: each line as tall as the
// largest size on it, at the line spacing the font usually has.
float EstimatedLogHeight(std::string_view log, float fontSize);

} // namespace tovi
